// The termios backend on a pseudo-terminal: the COMn path rule, opening errors, the software
// modem lines of a device without them, and byte transfer with the blocking wait.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "base/files.h"
#include "sio/serial.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class PosixSerialTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetStartupDir(dir.string());
        master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        grantpt(master);
        unlockpt(master);
    }
    void TearDown() override { close(master); }
    void LinkCom(int n) { fs::create_symlink(ptsname(master), dir / ("COM" + std::to_string(n))); }

    ScratchDir scratch;
    fs::path dir = scratch.Path();
    int master = -1;
};

}  // namespace

TEST_F(PosixSerialTest, PortNumberOpensTheComLinkInTheStartupFolderElseTtyS) {
    EXPECT_EQ(sio::PortDevicePath(2), "/dev/ttyS2");
    LinkCom(3);
    EXPECT_EQ(sio::PortDevicePath(2), (dir / "COM3").string());
    EXPECT_EQ(sio::PortDeviceDescription(2), std::string("COM3 -> ") + ptsname(master));
    EXPECT_EQ(sio::PortDeviceDescription(1), "/dev/ttyS1");
    EXPECT_EQ(sio::PortDevicePath(0), "/dev/ttyS0");
    EXPECT_EQ(sio::PortDevicePath(15), "");
}

TEST_F(PosixSerialTest, OpeningErrorsKeepTheirCodes) {
    auto lib = sio::MakeSystemSerialLibrary();
    EXPECT_EQ(lib->Open(-1, 512, 512), sio::kInvalidPort);
    EXPECT_EQ(lib->Open(15, 512, 512), sio::kInvalidPort);
    // A COM link to nothing: the hardware is not there.
    fs::create_symlink(dir / "nothing", dir / "COM5");
    EXPECT_EQ(lib->Open(4, 512, 512), sio::kNoHardware);
    // A regular file is no serial device.
    {
        std::FILE* f = std::fopen((dir / "COM6").string().c_str(), "w");
        std::fclose(f);
    }
    EXPECT_EQ(lib->Open(5, 512, 512), sio::kNoHardware);
    // Operations on a port that is not open.
    EXPECT_EQ(lib->Dtr(4, 'S'), sio::kInvalidPort);
    EXPECT_EQ(lib->Write(4, "x", 1), sio::kInvalidPort);
    EXPECT_EQ(lib->WaitForByte(4, 10), sio::kInvalidPort);
}

TEST_F(PosixSerialTest, PseudoTerminalKeepsModemLinesInSoftwareAndMovesBytes) {
    LinkCom(1);
    auto lib = sio::MakeSystemSerialLibrary();
    ASSERT_EQ(lib->Open(0, 512, 512), 0);
    EXPECT_EQ(lib->Open(0, 512, 512), sio::kAlreadyOpen);
    EXPECT_EQ(lib->SetBaud(0, sio::kBaud9600), 0);
    EXPECT_EQ(lib->SetBaud(0, 7), sio::kBadBaud);
    EXPECT_EQ(lib->SetFraming(0, 0, 0, 8), 0);
    EXPECT_EQ(lib->SetFraming(0, 0, 0, 6), sio::kBadByteSize);

    for (auto line : {&sio::SerialLibrary::Dtr, &sio::SerialLibrary::Rts}) {
        EXPECT_EQ(((*lib).*line)(0, 'S'), 0);
        EXPECT_EQ(((*lib).*line)(0, 'R'), 1);
        EXPECT_EQ(((*lib).*line)(0, 'C'), 0);
        EXPECT_EQ(((*lib).*line)(0, 'R'), 0);
        EXPECT_EQ(((*lib).*line)(0, 'X'), sio::kRangeError);
    }

    EXPECT_EQ(lib->Write(0,
                         "\x02"
                         "01WHO\r\n",
                         8),
              8);
    char buf[16] = {};
    ASSERT_EQ(read(master, buf, sizeof buf), 8);

    // Nothing waiting: the wait blocks for its time-out and reports 0.
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(lib->WaitForByte(0, 60), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - t0, 55ms);
    EXPECT_EQ(lib->TakeByte(0), sio::kNoData);

    ASSERT_EQ(write(master, "OK\xFF", 3), 3);
    EXPECT_EQ(lib->WaitForByte(0, 1000), 1);
    for (int i = 0; i < 100 && lib->Waiting(0) < 3; ++i)
        usleep(1000);
    EXPECT_EQ(lib->Waiting(0), 3);
    EXPECT_EQ(lib->TakeByte(0), 'O');
    EXPECT_EQ(lib->ClearRx(0), 0);
    EXPECT_EQ(lib->Waiting(0), 0);
    EXPECT_EQ(lib->Close(0), 0);
    EXPECT_EQ(lib->Close(0), sio::kInvalidPort);
}
