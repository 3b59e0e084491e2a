// The status bar's texts: the port and where it leads, the line settings, open / closed /
// failed with the reason, the activities running and the last good reply.
#include "shell/line_status_bar.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QDateTime>
#include <filesystem>

#include "base/files.h"
#include "editor/modal_script.h"
#include "link/frames.h"
#include "shell/main_window.h"
#include "sio/memory_serial.h"
#include "support/message_recorder.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

TEST(LineStatusTextTest, SettingsReadAsBaudDataBitsParityAndStopBits) {
    struct Case {
        int baudCode, dataBits, parity, stopBits;
        const char* text;
    };
    const Case cases[] = {
        {5, 8, 0, 0, "9600 8N1"},
        {2, 7, 2, 2, "1200 7E2"},
        {4, 8, 1, 0, "4800 8O1"},
        {9, 8, 0, 0, "? 8N1"},
    };
    for (const Case& c : cases) {
        CommSettings s;
        s.BaudCode = c.baudCode;
        s.DataBits = c.dataBits;
        s.Parity = c.parity;
        s.StopBits = c.stopBits;
        EXPECT_EQ(LineSettingsText(s), c.text);
    }
    EXPECT_EQ(LineActivityText({}), "Idle");
    EXPECT_EQ(LineActivityText({"Multidrop of 12 controllers", "Trend"}),
              "Multidrop of 12 controllers + Trend");
    EXPECT_EQ(LastReplyText(0), "No reply yet");
}

class LineStatusBarTest : public testing::Test {
  protected:
    void SetUp() override { SetStartupDir(folder.Path().string()); }

    // A window whose line goes through a router over an in-memory COM port that answers
    // every request with a good reply.
    std::unique_ptr<MainWindow> MakeWindow(int openResult = 0) {
        auto memory = std::make_unique<sio::MemorySerialLibrary>();
        memory->openResult = openResult;
        memory->SetResponder([](const std::string&) {
            return std::vector<sio::MemorySerialLibrary::Chunk>{{0ms, "01DRR,OK,0001\r\n"}};
        });
        MainWindow::Options options;
        options.serial = std::make_unique<sio::LineRouter>(std::move(memory));
        options.screenWidth = 800;
        auto window = std::make_unique<MainWindow>(std::move(options));
        bar = window->findChild<LineStatusBar*>();
        return window;
    }

    ScratchDir folder;
    MessageRecorder recorder;
    LineStatusBar* bar = nullptr;
};

TEST_F(LineStatusBarTest, ClosedOpenAndFailedPortsAndEachActivity) {
    fs::create_symlink("/dev/null", folder.Path() / "COM1");
    auto window = MakeWindow();
    ASSERT_NE(bar, nullptr);
    AppState& state = window->State();
    EXPECT_EQ(bar->PortText(), "COM1 -> /dev/null");
    EXPECT_EQ(bar->SettingsText(), "9600 8N1");
    EXPECT_EQ(bar->StateText(), "Open");
    EXPECT_EQ(bar->ActivityText(), "Idle");
    EXPECT_EQ(bar->ReplyText(), "No reply yet");

    const struct {
        std::vector<std::string> running;
        const char* text;
    } activities[] = {
        {{"Upload from address 5"}, "Upload from address 5"},
        {{"Download to address 5"}, "Download to address 5"},
        {{"Single monitoring of address 5"}, "Single monitoring of address 5"},
        {{"Multidrop of 12 controllers"}, "Multidrop of 12 controllers"},
        {{"Trend"}, "Trend"},
        {{"Multidrop of 12 controllers", "Trend"}, "Multidrop of 12 controllers + Trend"},
    };
    for (const auto& a : activities) {
        for (const std::string& text : a.running)
            state.activity.Begin(text);
        bar->Refresh();
        EXPECT_EQ(bar->ActivityText(), a.text);
        for (const std::string& text : a.running)
            state.activity.End(text);
    }
    bar->Refresh();
    EXPECT_EQ(bar->ActivityText(), "Idle");

    // A good reply stamps its time.
    const int regs[] = {1};
    const auto before = QDateTime::currentDateTime().addSecs(-1);
    ASSERT_TRUE(state.link.ExchangeFrame(BuildRegisterRead(state.link.TxFrame, 1, regs), 1));
    bar->Refresh();
    const QString stamp = bar->ReplyText().mid(QString("Last good reply ").size());
    ASSERT_TRUE(bar->ReplyText().startsWith("Last good reply ")) << bar->ReplyText().toStdString();
    const QTime time = QTime::fromString(stamp, "HH:mm:ss");
    EXPECT_TRUE(time.isValid());
    EXPECT_GE(QDateTime(before.date(), time), QDateTime(before.date(), before.time().addSecs(-1)));

    state.activity.Begin("Single monitoring of address 5");
    bar->Refresh();
    window->resize(800, 300);
    window->show();
    QApplication::processEvents();
    SaveShot(window.get(), "status_bar");
    state.activity.End("Single monitoring of address 5");

    state.link.CloseCommPort();
    bar->Refresh();
    EXPECT_EQ(bar->StateText(), "Closed");
}

TEST_F(LineStatusBarTest, AFailedOpenShowsItsReason) {
    auto window = MakeWindow(sio::kNoHardware);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->PortText(), "COM1 -> /dev/ttyS0");
    EXPECT_EQ(bar->StateText(), "Failed: COM port hardware not present");

    // The network chosen: its target, and the backend's own reason.
    int unused = 0;
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        unused = ntohs(addr.sin_port);
        ::close(fd);
    }
    sio::NetworkSettings network;
    network.enabled = true;
    network.port = unused;
    window->State().router->SetNetwork(network);
    bar->Refresh();
    const QString target = "127.0.0.1:" + QString::number(unused);
    EXPECT_EQ(bar->PortText(), "Network -> " + target);
    EXPECT_EQ(window->State().link.OpenCommPort(), 0);
    bar->Refresh();
    EXPECT_EQ(bar->StateText(), "Failed: Cannot connect to " + target + ": Connection refused");
}

TEST_F(LineStatusBarTest, AnOpenNetworkLineShowsItsServer) {
    // A listening socket: the connection completes in its backlog.
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::listen(server, 4);
    socklen_t len = sizeof addr;
    ::getsockname(server, reinterpret_cast<sockaddr*>(&addr), &len);
    const int port = ntohs(addr.sin_port);

    auto window = MakeWindow();
    AppState& state = window->State();
    state.link.CloseCommPort();
    sio::NetworkSettings network;
    network.enabled = true;
    network.port = port;
    state.router->SetNetwork(network);
    ASSERT_EQ(state.link.OpenCommPort(), 1);
    state.activity.Begin("Multidrop of 12 controllers");
    state.activity.Begin("Trend");
    bar->Refresh();
    EXPECT_EQ(bar->PortText(), "Network -> 127.0.0.1:" + QString::number(port));
    EXPECT_EQ(bar->StateText(), "Open");
    EXPECT_EQ(bar->ActivityText(), "Multidrop of 12 controllers + Trend");
    window->resize(800, 300);
    window->show();
    QApplication::processEvents();
    SaveShot(window.get(), "status_bar_network");
    state.link.CloseCommPort();
    ::close(server);
}

}  // namespace
