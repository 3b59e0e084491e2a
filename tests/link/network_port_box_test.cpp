// The "Network" choice of the communication dialog: choosing it opens the network connection,
// keeps the COM port and the 28-byte "VE485.dat", and keeps host and port in "VE485net.ini".
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <filesystem>

#include "base/files.h"
#include "editor/modal_script.h"
#include "link/comm_config_dialog.h"
#include "link/network_settings.h"
#include "sio/memory_serial.h"
#include "support/message_recorder.h"
#include "support/scratch_dir.h"

namespace {

// A listening socket on 127.0.0.1: connections complete in its backlog.
struct Listener {
    Listener() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed address means port 0, so bind lets the kernel pick a free loopback port, and
        // getsockname reads back which one; nothing ever calls accept, and the backlog of 4 lets
        // connects complete anyway.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd, 4);
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
    }
    // Closing the socket ends the listening, which the refused-connection test depends on.
    ~Listener() { ::close(fd); }
    int fd = -1;
    int port = 0;
};

class NetworkChoiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetStartupDir(dir.Path().string());
        LoadCommSettings(settings, dir.Path().string());
        // Port 2 shows as the COM3 button, which the dialog is expected to show as chosen while
        // the network is off.
        settings.Port = 2;  // COM3
    }
    void Type(ComConfigDlg& dlg, const char* name, const QString& text) {
        auto* edit = dlg.findChild<QLineEdit*>(name);
        ASSERT_NE(edit, nullptr) << name;
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    ScratchDir dir;
    MessageRecorder recorder;
    CommSettings settings;
    RecordingMessageSink sink;
    // The router wraps an in-memory serial library, so COM opens need no device, and its line
    // status tells whether the network is in use.
    sio::LineRouter router{std::make_unique<sio::MemorySerialLibrary>()};
    // Declared after router, settings and sink, because the link is constructed from all three.
    ControllerLink link{router, settings, sink};
};

TEST_F(NetworkChoiceTest, ChoosingNetworkOpensItAndKeepsTheComPortAndBothFiles) {
    Listener server;
    ComConfigDlg dlg(settings, link, sink);
    dlg.AddNetworkChoice(router);
    dlg.show();
    auto* network = dlg.findChild<QRadioButton*>("Network");
    ASSERT_NE(network, nullptr);
    EXPECT_FALSE(network->isChecked());
    EXPECT_TRUE(dlg.findChild<QRadioButton*>("COM3")->isChecked());
    network->click();
    EXPECT_FALSE(dlg.findChild<QRadioButton*>("COM3")->isChecked());
    Type(dlg, "Host", "127.0.0.1");
    Type(dlg, "TCP Port", QString::number(server.port));
    SaveShot(&dlg, "comm_dialog_network");
    // After accept, the link is open over the network while settings.Port and VE485.dat still say
    // COM3.
    dlg.accept();

    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(sink.records.empty());
    EXPECT_TRUE(link.PortOpen());
    EXPECT_TRUE(router.LineStatus().network);
    EXPECT_EQ(settings.Port, 2);
    const auto dat = ReadFileBytes(JoinPath(dir.Path().string(), "VE485.dat"));
    ASSERT_TRUE(dat.has_value());
    EXPECT_EQ(dat->size(), 28u);
    EXPECT_EQ(DecodeCommSettings(*dat).Port, 2);
    const sio::NetworkSettings saved = LoadNetworkSettings(dir.Path().string());
    EXPECT_TRUE(saved.enabled);
    EXPECT_EQ(saved.host, "127.0.0.1");
    EXPECT_EQ(saved.port, server.port);

    // Opened again, the dialog shows the network chosen; choosing a COM port turns it off.
    link.CloseCommPort();
    // The port was closed just before, so the open checked after this dialog's accept comes from
    // the second dialog.
    ComConfigDlg again(settings, link, sink);
    again.AddNetworkChoice(router);
    EXPECT_TRUE(again.findChild<QRadioButton*>("Network")->isChecked());
    EXPECT_FALSE(again.findChild<QRadioButton*>("COM3")->isChecked());
    EXPECT_EQ(again.findChild<QLineEdit*>("TCP Port")->text(), QString::number(server.port));
    // Choosing COM3 unchecks Network; on accept the line leaves the network and the saved network
    // settings are turned off.
    again.findChild<QRadioButton*>("COM3")->click();
    again.accept();
    EXPECT_TRUE(link.PortOpen());
    EXPECT_FALSE(router.LineStatus().network);
    EXPECT_FALSE(LoadNetworkSettings(dir.Path().string()).enabled);
}

TEST_F(NetworkChoiceTest, ARefusedNetworkKeepsTheDialogOpenWithTheReason) {
    // This port was listened on and then closed, so connecting to it is expected to be refused.
    int unused;
    {
        Listener gone;
        unused = gone.port;
    }
    ComConfigDlg dlg(settings, link, sink);
    dlg.AddNetworkChoice(router);
    dlg.findChild<QRadioButton*>("Network")->click();
    Type(dlg, "Host", "127.0.0.1");
    Type(dlg, "TCP Port", QString::number(unused));
    dlg.accept();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_FALSE(link.PortOpen());
    ASSERT_FALSE(sink.records.empty());
    EXPECT_EQ(sink.records[0].title, "Sio Error");
    // The system's reason follows the host and port in the message.
    EXPECT_EQ(sink.records[0].text,
              "Cannot connect to 127.0.0.1:" + std::to_string(unused) + ": Connection refused");
    // The general link failure message comes last, after the specific reason.
    EXPECT_EQ(sink.records.back().text, "On Line Failure!\nCheck Communication Condition");
}

}  // namespace
