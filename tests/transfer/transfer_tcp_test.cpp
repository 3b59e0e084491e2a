// Upload, download and a monitoring exchange over the network backend, against the controller
// simulator served on a TCP port of 127.0.0.1 as a device server would serve a real line; and
// the failures a network brings: a refused connection, a server that closes mid-transfer, a
// server that restarts between two transfers.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

#include "link/frames.h"
#include "link/network_settings.h"
#include "sim_fixture.h"
#include "sio/memory_serial.h"
#include "sio/network_serial.h"
#include "tcp_bridge.h"
#include "transfer/download.h"
#include "transfer/line_scan.h"
#include "transfer/upload.h"

using namespace std::chrono_literals;

namespace {

// Same flattening as in the simulator test: "title|text" per message, so message sequences compare
// as one vector.
std::vector<std::string> Summary(const RecordingMessageSink& sink) {
    std::vector<std::string> out;
    for (const auto& r : sink.records)
        out.push_back(r.title + "|" + r.text);
    return out;
}

// A port of 127.0.0.1 where nobody listens: bound once to learn a free one, then released.
int UnusedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

// Replaces the fixture's COM link with a ControllerLink over a LineRouter whose network route
// points at a TCP bridge in front of the simulator's device.
class TcpLineTest : public SimLineTest {
  protected:
    void SetUp() override {
        SimLineTest::SetUp();
        link.reset();  // the fixture's COM1 link is not used here
        std::string error;
        ASSERT_TRUE(bridge.Start(simulator->DevicePath(), 0, &error)) << error;
        network.enabled = true;
        // The port is read from the bridge after Start, so the router dials whatever port the
        // bridge actually got.
        network.port = bridge.Port();
        router = std::make_unique<sio::LineRouter>(std::make_unique<sio::MemorySerialLibrary>());
        router->SetNetwork(network);
        tcpLink = std::make_unique<ControllerLink>(*router, settings, linkMessages);
    }
    // tcpLink is destroyed first because it was built over the router and the fixture's settings;
    // then the bridge stops, and only then does the base fixture tear down the simulator.
    void TearDown() override {
        tcpLink.reset();
        bridge.Stop();
        SimLineTest::TearDown();
    }

    sim::TcpBridge bridge;
    sio::NetworkSettings network;
    std::unique_ptr<sio::LineRouter> router;
    std::unique_ptr<ControllerLink> tcpLink;
};

TEST_F(TcpLineTest, DownloadUploadAndAMonitoringReadWorkAsOverAComPort) {
    const ConnectedModel id = AddController(7, "RE9", 0, 0x33);
    // OpenCommPort returns 1 on success; LineStatus then shows the line open and routed to the
    // network.
    ASSERT_EQ(tcpLink->OpenCommPort(), 1);
    EXPECT_TRUE(router->LineStatus().open);
    EXPECT_TRUE(router->LineStatus().network);

    ParamSet written = FreshSetFor(id);
    written.store[kSV1].value = 1234;
    written.store[k1P].value = 77;
    RecordingProgressSink progress;
    RecordingMessageSink messages;
    ASSERT_EQ(DownloadParameters(*tcpLink, written, 7, kAllGroups, progress, messages, 20ms), 1);
    EXPECT_EQ(Summary(messages), std::vector<std::string>{"DownLoad OK|DownLoad Success !"});
    EXPECT_EQ(simulator->Register(7, RegisterOf(written.ModelWord, kSV1)), 1234);

    ParamSet read;
    messages.records.clear();
    ASSERT_EQ(UploadParameters(*tcpLink, read, 7, progress, messages), 1);
    EXPECT_EQ(Summary(messages), std::vector<std::string>{"UpLoad OK|Upload Success!"});
    EXPECT_EQ(read.ModelWord, written.ModelWord);
    for (int i = 0; i < kParamCount; ++i) {
        if (written.store[i].present) {
            EXPECT_EQ(read.store[i].value, written.store[i].value) << "index " << i;
        }
    }

    // The process value, as single monitoring reads it.
    simulator->SetRegister(7, 1, 456);
    const int regs[] = {1};
    const int length = BuildRegisterRead(tcpLink->TxFrame, 7, regs);
    // Sends the raw read frame built into TxFrame and expects the reply to carry 456 as a hex
    // word; linkMessages must stay empty throughout.
    ASSERT_TRUE(tcpLink->ExchangeFrame(length, 1));
    EXPECT_NE(tcpLink->Reply().find(HexWord(456)), std::string::npos) << tcpLink->Reply();
    EXPECT_TRUE(linkMessages.records.empty());
}

TEST_F(TcpLineTest, ARefusedConnectionSaysWhichServerAndWhyWithoutWaiting) {
    // Pointing the router at a port with no listener makes the open fail with a refused
    // connection.
    network.port = UnusedPort();
    router->SetNetwork(network);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(tcpLink->OpenCommPort(), 0);
    // The open must fail well under 10 s, on the refusal, without waiting out a timeout.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    ASSERT_EQ(linkMessages.records.size(), 1u);
    EXPECT_EQ(linkMessages.records[0].title, "Sio Error");
    EXPECT_EQ(
        linkMessages.records[0].text,
        "Cannot connect to 127.0.0.1:" + std::to_string(network.port) + ": Connection refused");
    const auto status = router->LineStatus();
    EXPECT_FALSE(status.open);
    // The failure is recorded on the line as a system error whose text equals the message shown.
    EXPECT_EQ(status.failureCode, sio::kSystemError);
    EXPECT_EQ(status.failureText, linkMessages.records[0].text);
}

TEST_F(TcpLineTest, AServerThatClosesMidTransferEndsTheUploadWithClearMessages) {
    const ConnectedModel id = AddController(3, "GM7", 1, 0x0B);
    // The controller hears the first group request but never answers it; meanwhile the
    // server goes away for good.
    simulator->AddFault({3, sim::Fault::Silent, "DRR", 0, -1});
    settings.RxWait = 100;  // 2 s: the drop surely falls into the first wait
    ASSERT_EQ(tcpLink->OpenCommPort(), 1);
    ParamSet set = FreshSetFor(id);
    const ParamSet before = set;
    RecordingProgressSink progress;
    RecordingMessageSink messages;
    // The upload runs on its own thread so that this one can close the server while the upload
    // waits.
    auto upload = std::async(
        std::launch::async, [&] { return UploadParameters(*tcpLink, set, 3, progress, messages); });
    // Polls for up to 500 × 10 ms = 5 s until the first DRR has reached the simulator.
    for (int i = 0; i < 500 && RequestsOf(3, "DRR").empty(); ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_FALSE(RequestsOf(3, "DRR").empty());
    // Listening stops before the client is dropped, so that the link's attempt to connect again is
    // refused.
    bridge.StopListening();
    bridge.DropClient();
    ASSERT_EQ(upload.wait_for(30s), std::future_status::ready) << "the upload hangs";
    EXPECT_EQ(upload.get(), 0);
    EXPECT_EQ(Summary(messages),
              std::vector<std::string>{"UpLoad Error !|UpLoad Failure ! - No Response\nPlease "
                                       "Check Your Communication Line !"});
    ASSERT_EQ(linkMessages.records.size(), 1u);
    EXPECT_EQ(linkMessages.records[0].text,
              "The connection to 127.0.0.1:" + std::to_string(network.port) +
                  " was closed by the other end; connecting again failed: Connection refused");
    // A failed upload leaves the set's entries as they were.
    EXPECT_EQ(set.store, before.store);
}

TEST_F(TcpLineTest, AServerThatDroppedTheConnectionBetweenTransfersIsConnectedAgain) {
    const ConnectedModel id = AddController(12, "RO7", 1, 0x53);
    ASSERT_EQ(tcpLink->OpenCommPort(), 1);
    // The pause gives the drop time to take effect before the upload's first request.
    bridge.DropClient();
    std::this_thread::sleep_for(100ms);
    ParamSet set;
    RecordingProgressSink progress;
    RecordingMessageSink messages;
    // The upload reconnects without reporting anything: it returns 1 and leaves linkMessages
    // empty.
    EXPECT_EQ(UploadParameters(*tcpLink, set, 12, progress, messages), 1);
    EXPECT_EQ(set.ModelWord, id.modelWord);
    EXPECT_TRUE(linkMessages.records.empty());
}

TEST_F(TcpLineTest, AScanStopsAtTheFirstRequestALostServerCannotTakeWithOneMessage) {
    AddController(2, "RE9", 0, 0x31);
    AddController(60, "RE9", 0, 0x31);
    ASSERT_EQ(tcpLink->OpenCommPort(), 1);
    // The observer drops the server while address 10 is probed; last records the highest address
    // probed.
    struct DropAt : ScanObserver {
        void Probing(int address) override {
            last = address;
            if (address == 10) {
                bridge->StopListening();
                bridge->DropClient();
            }
        }
        void Found(const ScanHit&) override {}
        sim::TcpBridge* bridge = nullptr;
        int last = 0;
    } observer;
    observer.bridge = &bridge;
    std::atomic<bool> cancel{false};
    bool failed = false;
    // The scan covers 1..99; failed must come back true, and the controller at 60 is never
    // reached.
    const auto hits = ScanLine(*tcpLink, 1, 99, cancel, &observer, &failed);
    EXPECT_TRUE(failed);
    // At most three more addresses after 10 may be probed before the scan notices that the server
    // is gone.
    EXPECT_LE(observer.last, 13);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].address, 2);
    ASSERT_EQ(linkMessages.records.size(), 1u);
    EXPECT_EQ(linkMessages.records[0].title, "Sio Error");
}

TEST(LineRouterTest, APortKeepsTheRouteItWasOpenedWith) {
    auto memory = std::make_unique<sio::MemorySerialLibrary>();
    sio::MemorySerialLibrary* local = memory.get();
    std::vector<sio::NetworkSettings> made;
    // The factory records each network setting it is asked for and hands back a fresh in-memory
    // port, so the test can see when a network route is made.
    sio::LineRouter router(std::move(memory), [&](const sio::NetworkSettings& s) {
        made.push_back(s);
        return std::make_unique<sio::MemorySerialLibrary>();
    });
    EXPECT_EQ(router.Open(0, 512, 512), 0);
    EXPECT_TRUE(local->IsOpen(0));
    sio::NetworkSettings network;
    network.enabled = true;
    network.host = "10.1.2.3";
    // The route is changed while port 0 is open over the local library.
    router.SetNetwork(network);
    // Still the COM port until it is opened again.
    EXPECT_EQ(router.Write(0, "x", 1), 1);
    EXPECT_EQ(local->Written().size(), 1u);
    EXPECT_EQ(router.Close(0), 0);
    // Reopening applies the new route: the factory is called once with the host, and the next
    // write no longer reaches the local library.
    EXPECT_EQ(router.Open(0, 512, 512), 0);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].host, "10.1.2.3");
    EXPECT_EQ(router.Write(0, "y", 1), 1);
    EXPECT_EQ(local->Written().size(), 1u);
    EXPECT_TRUE(router.LineStatus().network);
    // No port was set, so the target carries the default port 4001.
    EXPECT_EQ(router.LineStatus().target, "10.1.2.3:4001");
}

TEST(NetworkSettingsTest, FileTextRoundTripsAndBadLinesKeepTheDefaults) {
    sio::NetworkSettings s;
    s.enabled = true;
    s.host = "plant-gw.local";
    s.port = 10001;
    s.connectTimeoutMs = 1500;
    s.ioTimeoutMs = 800;
    // Encoding then decoding must give back an equal settings value, including the two timeouts.
    EXPECT_EQ(DecodeNetworkSettings(EncodeNetworkSettings(s)), s);

    struct Case {
        const char* text;
        sio::NetworkSettings expected;
    };
    const sio::NetworkSettings defaults;
    sio::NetworkSettings hostOnly;
    hostOnly.host = "192.168.0.9";
    const Case cases[] = {
        {"", defaults},
        {"Network=2\nPort=0\nPort=70000\nIoTimeout=x\nConnectTimeout=5\n", defaults},
        {"garbage\n Host = 192.168.0.9 \r\nUnknown=1\n", hostOnly},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeNetworkSettings(c.text), c.expected) << c.text;
}

}  // namespace
