// The termios backend on a pseudo-terminal: the COMn path rule, opening errors, the software
// modem lines of a device without them, and byte transfer with the blocking wait.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/files.h"
#include "base/messages.h"
#include "link/transport.h"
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

// An unplugged adapter leaves its COM link pointing nowhere. The link still names the port:
// opening fails with the missing device's error instead of falling back to /dev/ttyS<n>.
TEST_F(PosixSerialTest, ADanglingComLinkIsStillThePort) {
    int gone = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(gone, 0);
    grantpt(gone);
    unlockpt(gone);
    const std::string pts = ptsname(gone);
    fs::create_symlink(pts, dir / "COM1");
    close(gone);  // the pseudo-terminal disappears with its master
    ASSERT_FALSE(fs::exists(dir / "COM1"));
    fs::create_symlink("ttyUSB7", dir / "COM2");  // relative target, also missing

    EXPECT_EQ(sio::PortDevicePath(0), (dir / "COM1").string());
    EXPECT_EQ(sio::PortDeviceDescription(0), "COM1 -> " + pts + " (missing)");
    EXPECT_EQ(sio::PortDevicePath(1), (dir / "COM2").string());
    EXPECT_EQ(sio::PortDeviceDescription(1),
              "COM2 -> " + (dir / "ttyUSB7").string() + " (missing)");
    // Only where no entry of that name exists does the fixed serial device stand in.
    EXPECT_EQ(sio::PortDevicePath(2), "/dev/ttyS2");
    EXPECT_EQ(sio::PortDeviceDescription(2), "/dev/ttyS2");

    auto lib = sio::MakeSystemSerialLibrary();
    CommSettings settings;  // COM1
    RecordingMessageSink sink;
    ControllerLink link(*lib, settings, sink);
    EXPECT_EQ(link.OpenCommPort(), 0);
    EXPECT_FALSE(link.PortOpen());
    ASSERT_FALSE(sink.records.empty());
    EXPECT_EQ(sink.records[0].title, "Sio Error");
    EXPECT_EQ(sink.records[0].text, "COM port hardware not present");
    EXPECT_EQ(lib->LastSystemError(), ENOENT);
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

namespace {

// Read system calls this process has made so far.
long ReadCalls() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long value = 0;
    while (io >> key >> value) {
        if (key == "syscr:")
            return value;
    }
    return -1;
}

// Counts the waits the transport asks for, passing everything to the real library.
class CountingLibrary final : public sio::SerialLibrary {
  public:
    explicit CountingLibrary(sio::SerialLibrary& inner) : in(inner) {}
    int Open(int p, int rx, int tx) override { return in.Open(p, rx, tx); }
    int SetBaud(int p, int b) override { return in.SetBaud(p, b); }
    int SetFraming(int p, int a, int s, int d) override { return in.SetFraming(p, a, s, d); }
    int Close(int p) override { return in.Close(p); }
    int Dtr(int p, char c) override { return in.Dtr(p, c); }
    int Rts(int p, char c) override { return in.Rts(p, c); }
    int Write(int p, const char* d, int n) override { return in.Write(p, d, n); }
    int TakeByte(int p) override { return in.TakeByte(p); }
    int Waiting(int p) override { return in.Waiting(p); }
    int ClearRx(int p) override { return in.ClearRx(p); }
    int ClearTx(int p) override { return in.ClearTx(p); }
    int LastSystemError() override { return in.LastSystemError(); }
    int WaitForByte(int p, int ms) override {
        ++waits;
        if (ms == 0)
            ++zeroWaits;
        return in.WaitForByte(p, ms);
    }
    sio::SerialLibrary& in;
    int waits = 0;
    int zeroWaits = 0;
};

}  // namespace

// A wait never ends before its time: the time left is rounded up to whole milliseconds, so the
// caller is not left with a fraction of a millisecond to spin through with zero time-outs.
TEST_F(PosixSerialTest, WaitForByteNeverEndsEarly) {
    LinkCom(1);
    auto lib = sio::MakeSystemSerialLibrary();
    ASSERT_EQ(lib->Open(0, 512, 512), 0);
    for (int ms : {1, 2, 5, 13, 20}) {
        for (int round = 0; round < 5; ++round) {
            const auto t0 = std::chrono::steady_clock::now();
            EXPECT_EQ(lib->WaitForByte(0, ms), 0);
            EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(ms))
                << ms << " ms";
        }
    }
}

// Waiting for a reply from a silent controller is one blocking wait (or a few), never a run of
// zero time-outs at the end of the first-byte deadline.
TEST_F(PosixSerialTest, SilentReplyWaitDoesNotSpinAtItsEnd) {
    LinkCom(1);
    auto real = sio::MakeSystemSerialLibrary();
    CountingLibrary lib(*real);
    CommSettings settings;
    RecordingMessageSink sink;
    for (int rxWait : {0, 1, 4}) {
        settings.RxWait = rxWait;
        ControllerLink link(lib, settings, sink);
        ASSERT_EQ(link.OpenCommPort(), 1);
        for (int round = 0; round < 5; ++round) {
            lib.waits = lib.zeroWaits = 0;
            EXPECT_EQ(link.ReceiveFrame(), -1);
            EXPECT_EQ(lib.zeroWaits, 0) << "RxWait " << rxWait;
            EXPECT_LE(lib.waits, 3) << "RxWait " << rxWait;
        }
        link.CloseCommPort();
    }
}

// Bytes that are already waiting are taken from the device in one read, however many.
TEST_F(PosixSerialTest, WaitingBytesAreReadInOneCall) {
    LinkCom(1);
    auto lib = sio::MakeSystemSerialLibrary();
    ASSERT_EQ(lib->Open(0, 512, 512), 0);
    const std::string reply =
        "\x02"
        "01WHOOK,RE9 ,0031,0000,0000,0000\r\n";
    ASSERT_EQ(write(master, reply.data(), reply.size()), static_cast<ssize_t>(reply.size()));
    for (int i = 0; i < 1000 && lib->Waiting(0) < static_cast<int>(reply.size()); ++i)
        usleep(1000);
    ASSERT_EQ(lib->Waiting(0), static_cast<int>(reply.size()));

    const long before = ReadCalls();
    ASSERT_GE(before, 0);
    std::string got;
    for (int b; (b = lib->TakeByte(0)) >= 0;)
        got.push_back(static_cast<char>(b));
    const long calls = ReadCalls() - before;
    EXPECT_EQ(got, reply);
    EXPECT_LE(calls, 4) << "read calls for " << reply.size() << " bytes";
    // What was read stays counted and cleared like the device's own queue.
    ASSERT_EQ(write(master, "AB", 2), 2);
    EXPECT_EQ(lib->WaitForByte(0, 1000), 1);
    for (int i = 0; i < 1000 && lib->Waiting(0) < 2; ++i)
        usleep(1000);
    EXPECT_EQ(lib->TakeByte(0), 'A');
    EXPECT_EQ(lib->Waiting(0), 1);
    EXPECT_EQ(lib->WaitForByte(0, 0), 1);
    EXPECT_EQ(lib->ClearRx(0), 0);
    EXPECT_EQ(lib->Waiting(0), 0);
    EXPECT_EQ(lib->TakeByte(0), sio::kNoData);

    // The transport collects a reply that is waiting in full with a handful of reads.
    CommSettings settings;
    RecordingMessageSink sink;
    lib->Close(0);
    ControllerLink link(*lib, settings, sink);
    ASSERT_EQ(link.OpenCommPort(), 1);
    ASSERT_EQ(write(master, reply.data(), reply.size()), static_cast<ssize_t>(reply.size()));
    for (int i = 0; i < 1000 && lib->Waiting(0) < static_cast<int>(reply.size()); ++i)
        usleep(1000);
    const long start = ReadCalls();
    EXPECT_EQ(link.ReceiveFrame(), 1);
    EXPECT_LE(ReadCalls() - start, 4);
    EXPECT_EQ(link.Reply(), reply);
}
