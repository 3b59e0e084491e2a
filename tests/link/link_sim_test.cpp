// The link end to end against the controller simulator on a pseudo-terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <vector>

#include "base/files.h"
#include "catalogue/models.h"
#include "controller_sim.h"
#include "link/transport.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class LinkSimTest : public ::testing::Test {
  protected:
    // The simulator's terminal is created as COM1 in the scratch startup directory, and the
    // settings keep their default port for the link to open; a zero tick setting, no Tx delay and
    // a short Rx wait keep each exchange quick.
    void SetUp() override {
        SetStartupDir(dir.string());
        sim::SimulatorOptions options;
        options.tickMs = 0;
        simulator = std::make_unique<sim::Simulator>(options);
        std::string error;
        ASSERT_TRUE(simulator->Start((dir / "COM1").string(), &error)) << error;
        settings.TxDelay = 0;
        settings.RxWait = 10;
        // The system serial library is used here, not the in-memory one, so the bytes really pass
        // through the pseudo-terminal.
        lib = sio::MakeSystemSerialLibrary();
        link = std::make_unique<ControllerLink>(*lib, settings, sink);
        ASSERT_EQ(link->OpenCommPort(), 1);
    }
    void TearDown() override {
        // The link and its open port are released before the simulator stops.
        link.reset();
        simulator->Stop();
    }

    // Returns ReceiveFrame's code, which these tests read as 1 for a complete reply, 2 for a
    // refusal, 0 for an incomplete reply and -1 for a timeout.
    int Exchange(int length) {
        EXPECT_EQ(link->SendFrame(length), 1);
        return link->ReceiveFrame();
    }

    ScratchDir scratch;
    fs::path dir = scratch.Path();
    std::unique_ptr<sim::Simulator> simulator;
    CommSettings settings;
    RecordingMessageSink sink;
    std::unique_ptr<sio::SerialLibrary> lib;
    // The link is declared last, so it is destroyed before lib, settings and sink, which it was
    // built on.
    std::unique_ptr<ControllerLink> link;
};

// One simulated controller: its model name, type code and option bits, and the ConnectedModel that
// identification is expected to produce.
struct IdentityCase {
    const char* model;
    int typeCode;
    unsigned bits;
    ConnectedModel expected;
};

}  // namespace

TEST_F(LinkSimTest, EveryDrAndGmModelIdentifiesItself) {
    const IdentityCase cases[] = {
        {"RE9", 0, 0x33, {0x101, 0x33, 0x0001, 1}},   {"RO7", 1, 0x53, {0x102, 0x8053, 0x800F, 2}},
        {"DR3", 0, 0x31, {0x104, 0x31, 0x0000, 4}},   {"DR2", 1, 0x31, {0x108, 0x8031, 0x8000, 4}},
        {"RI9", 6, 0x7F, {0x201, 0x807F, 0x0627, 5}}, {"GM7", 1, 0x0B, {0x202, 0x0B, 0x0116, 6}},
        {"GM4", 1, 0x18, {0x210, 0x18, 0x0102, 7}},   {"GM3", 0, 0x60, {0x204, 0x60, 0x0003, 8}},
        {"GM2", 2, 0x01, {0x208, 0x01, 0x0204, 8}},
    };
    int address = 1;
    // Each model gets a new address, so every identification talks to the controller just added.
    for (const IdentityCase& c : cases) {
        ASSERT_TRUE(simulator->AddController({address, c.model, c.typeCode, c.bits}));
        ConnectedModel got;
        RecordingProgressSink progress;
        ASSERT_TRUE(IdentifyController(*link, address, progress, sink, got)) << c.model;
        EXPECT_EQ(got, c.expected) << c.model;
        ++address;
    }
    // DR4 is accepted with any option bits.
    ASSERT_TRUE(simulator->AddController({address, "DR4", 0, 0x5A}));
    ConnectedModel got;
    RecordingProgressSink progress;
    ASSERT_TRUE(IdentifyController(*link, address, progress, sink, got));
    EXPECT_EQ(got.modelWord, 0x110);
    EXPECT_EQ(got.modelIndex, 3);
    EXPECT_TRUE(sink.records.empty());
}

TEST_F(LinkSimTest, ReadsTwentyEightRegistersInRequestOrder) {
    ASSERT_TRUE(simulator->AddController({7, "RE9", 0, 0x31}));
    std::vector<int> regs;
    for (int i = 0; i < 28; ++i) {
        regs.push_back(700 + i);
        // The values run from −1000 to 1700 in steps of 100, so the negatives exercise signed
        // conversion and the distinct values show field order.
        simulator->SetRegister(7, 700 + i, i * 100 - 1000);
    }
    const int n = BuildRegisterRead(link->TxFrame, 7, regs);
    ASSERT_TRUE(link->ExchangeFrame(n, 2));
    for (int i = 0; i < 28; ++i) {
        int v = 0;
        // Field i of the reply must hold register 700 + i, which shows the reply keeps the request
        // order.
        ASSERT_TRUE(HexToSigned(ReplyField(link->RxFrame, i), v)) << i << ": " << link->RxFrame;
        EXPECT_EQ(v, i * 100 - 1000);
    }
}

TEST_F(LinkSimTest, WritesRegisters) {
    ASSERT_TRUE(simulator->AddController({12, "GM7", 1, 0x0B}));
    const std::vector<RegisterWrite> writes = {{610, 100}, {612, -200}, {613, 32767}};
    const int n = BuildRegisterWrite(link->TxFrame, 12, writes);
    ASSERT_TRUE(link->ExchangeFrame(n, 2));
    EXPECT_EQ(simulator->Register(12, 610), 100);
    EXPECT_EQ(simulator->Register(12, 612), -200);
    EXPECT_EQ(simulator->Register(12, 613), 32767);
    // The simulator records the request text without STX and line end, so the frame layout is
    // checked as well as its effect.
    EXPECT_EQ(simulator->Requests(12).back(), "12DWR,03,0610,0064,0612,FF38,0613,7FFF");
}

TEST_F(LinkSimTest, RefusedRequestIsReportedAsRefusal) {
    ASSERT_TRUE(simulator->AddController({3, "RO7", 0, 0x10}));
    // The fault targets DRR requests to address 3; the WHO exchange at the end is not affected.
    simulator->AddFault({3, sim::Fault::Refuse, "DRR", 0, -1});
    const std::vector<int> regs = {610};
    const int n = BuildRegisterRead(link->TxFrame, 3, regs);
    EXPECT_EQ(Exchange(n), 2);
    EXPECT_NE(std::strstr(link->RxFrame, "ER"), nullptr);
    // ExchangeFrame treats a refusal as a failure.
    EXPECT_FALSE(link->ExchangeFrame(n, 2));
    // Other commands still work.
    EXPECT_EQ(Exchange(BuildWho(link->TxFrame, 3)), 1);
}

TEST_F(LinkSimTest, SilentAddressTimesOut) {
    ASSERT_TRUE(simulator->AddController({1, "RE9", 0, 0x31}));
    const auto t0 = std::chrono::steady_clock::now();
    // No controller answers address 42, so the receive waits out its whole limit.
    EXPECT_EQ(Exchange(BuildWho(link->TxFrame, 42)), -1);
    const auto elapsed = std::chrono::steady_clock::now() - t0;
    EXPECT_GE(elapsed, 215ms);  // (RxWait + 1) ticks
    EXPECT_LT(elapsed, 1000ms);
}

TEST_F(LinkSimTest, ReplyCutInTheMiddleIsIncompleteAndKeepsItsPart) {
    ASSERT_TRUE(simulator->AddController({4, "RE9", 0, 0x31}));
    simulator->AddFault({4, sim::Fault::CutReply, "WHO", 0, 1});
    // The cut reply leaves some bytes but no line feed, and the missing line feed is what marks
    // the reply incomplete.
    EXPECT_EQ(Exchange(BuildWho(link->TxFrame, 4)), 0);
    EXPECT_GT(std::strlen(link->RxFrame), 0u);
    EXPECT_EQ(std::strchr(link->RxFrame, '\n'), nullptr);
    // The fault was for one request only: the next one is complete.
    EXPECT_EQ(Exchange(BuildWho(link->TxFrame, 4)), 1);
}

TEST_F(LinkSimTest, FloodWithoutLineFeedIsBoundedAndTheLineRecovers) {
    ASSERT_TRUE(simulator->AddController({5, "GM4", 0, 0x00}));
    simulator->AddFault({5, sim::Fault::Flood, "WHO", 0, 1});
    EXPECT_EQ(Exchange(BuildWho(link->TxFrame, 5)), 0);
    // The flood without a line feed stops filling RxFrame at two bytes short of the frame size.
    EXPECT_LE(std::strlen(link->RxFrame), static_cast<std::size_t>(kFrameSize - 2));
    // The next request gets a clean reply, so none of the flood leftovers are mixed into it.
    EXPECT_EQ(Exchange(BuildWho(link->TxFrame, 5)), 1);
    ConnectedModel got;
    EXPECT_TRUE(DecodeIdentification(link->RxFrame, got)) << link->RxFrame;
}

TEST_F(LinkSimTest, HighBitNoiseInsideAReplyIsDropped) {
    ASSERT_TRUE(simulator->AddController({6, "RE9", 0, 0x33}));
    simulator->AddFault({6, sim::Fault::HighBitBytes, "WHO", 0, 1});
    EXPECT_EQ(Exchange(BuildWho(link->TxFrame, 6)), 1);
    // No byte with the high bit set remains: each one is positive when read as a signed char.
    for (const char* p = link->RxFrame; *p; ++p)
        EXPECT_GT(static_cast<signed char>(*p), 0);
    ConnectedModel got;
    EXPECT_TRUE(DecodeIdentification(link->RxFrame, got)) << link->RxFrame;
}
