// The single monitoring run end to end against the controller simulator on a pseudo-terminal.
#include <gtest/gtest.h>

#include "monitor/single_session.h"
#include "single_fixtures.h"
#include "transfer/sim_fixture.h"

using Clock = std::chrono::steady_clock;

namespace {

// Fixture over the simulator line: each run uses the fixture's link, and its results are collected
// by `sink` and `points`, which all the tests below then inspect.
class SingleSimTest : public SimLineTest {
  protected:
    // Builds a session on the shared link, sink and point list and starts it with `setup`; a
    // failed Start is recorded, but the session is still returned so the test can stop it.
    std::unique_ptr<SingleSession> StartRun(const SingleMoniSetup& setup) {
        auto session = std::make_unique<SingleSession>(*link, sink, points);
        // Timing must be set before Start so the first poll already uses it.
        session->SetTiming(timing);
        EXPECT_TRUE(session->Start(setup, {}));
        return session;
    }
    // The sink's single end report is awaited before Join, so Join never waits on a run whose end
    // has not been reported.
    void StopAndWait(SingleSession& session) {
        session.RequestStop();
        EXPECT_TRUE(sink.WaitFor([&] { return sink.ended == 1; }));
        session.Join();
    }

    RecordingSingleSink sink;
    GraphPointList points;
    // A 50 ms poll period and no end pause, so runs start and stop quickly.
    SingleSession::Timing timing{std::chrono::milliseconds(50), std::nullopt};
};

// Ten items give a DMS of seventeen registers: the ten item registers 0001..0010 followed by seven
// more (0100, 0018, 0300..0303, 0614), and the count field reads 17.
TEST_F(SingleSimTest, TenItemsRegisterSeventeenEntriesAndTheirValuesAreShown) {
    AddController(1, "RE9", 0, 0x31);
    SingleMoniSetup setup = MakeSetup(5, 5);
    // Registers 1..10; register 1 is the process value, the others are set here.
    for (int reg = 2; reg <= 10; ++reg)
        simulator->SetRegister(1, reg, reg * 10);
    // Raw words are read as signed 16-bit: 0xFFFF becomes -1 in user[6] and 0x8000 becomes -32768
    // in user[7].
    simulator->SetRegister(1, 7, 0xFFFF);
    simulator->SetRegister(1, 8, 0x8000);
    auto session = StartRun(setup);
    // At least one poll must reach the sink before stopping, or `values.front()` below would be
    // empty.
    ASSERT_TRUE(sink.WaitFor([&] { return !sink.values.empty(); }));
    StopAndWait(*session);

    // Registration happens once per run, so a single DMS is expected.
    const auto dms = RequestsOf(1, "DMS");
    ASSERT_EQ(dms.size(), 1u);
    EXPECT_EQ(dms[0],
              "01DMS,17,0001,0002,0003,0004,0005,0006,0007,0008,0009,0010,0100,0018,0300,0301,"
              "0302,0303,0614");
    const SingleDisplayUpdate& u = sink.values.front();
    ASSERT_EQ(u.poll.user.size(), 10u);
    EXPECT_EQ(u.poll.user[1], 20);
    EXPECT_EQ(u.poll.user[6], -1);
    EXPECT_EQ(u.poll.user[7], -32768);
    EXPECT_EQ(u.digitalTexts.size(), 5u);
    EXPECT_EQ(u.graphTexts.size(), 5u);
    EXPECT_EQ(u.graphTexts[1], "-0.1");  // register 7 with one decimal
    EXPECT_EQ(u.digitalTexts[2], "3.0");
    // One capability report per run; an RE9 controller offers both the mode and the program list.
    ASSERT_EQ(sink.series.size(), 1u);
    EXPECT_TRUE(sink.series[0].modeList);
    EXPECT_TRUE(sink.series[0].programList);
}

TEST_F(SingleSimTest, AControllerThatGoesSilentShowsCErrAndComesBackWithoutANewDms) {
    AddController(1, "RE9", 0, 0x31);
    // A longer period spaces the polls out while the fault is active.
    timing.period = 100ms;
    auto session = StartRun(MakeSetup(1, 1));
    ASSERT_TRUE(sink.WaitFor([&] { return sink.values.size() == 1; }));
    // The controller stops answering DMC requests for a while, so the following polls fail.
    simulator->AddFault({1, sim::Fault::Silent, "DMC", 0, 4});
    ASSERT_TRUE(sink.WaitFor([&] { return sink.commErrors >= 2; }));
    // A value after the errors shows polling recovered on its own.
    ASSERT_TRUE(sink.WaitFor([&] { return sink.values.size() >= 2; }));
    StopAndWait(*session);
    EXPECT_EQ(sink.commErrors, 2);  // two silent polls of two attempts each
    // Each communication error beeps once.
    EXPECT_EQ(sink.beeps, 2);
    // Recovery keeps the original registration: no second DMS is sent.
    EXPECT_EQ(RequestsOf(1, "DMS").size(), 1u);
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(SingleSimTest, OperatorCommandsReachTheControllersRegisters) {
    AddController(1, "RE9", 0, 0x31);
    simulator->SetRegister(1, 100, 0);
    simulator->SetRegister(1, 300, 1);
    simulator->SetRegister(1, 614, 0);
    auto session = StartRun(MakeSetup(1, 0, 60));
    ASSERT_TRUE(sink.WaitFor([&] { return sink.values.size() == 1; }));
    // The SV number index is zero-based on the request side: index 1 lands as 2 in register 300.
    session->RequestSvNumber(1);
    // SV index 2 writes register 0303; -5 goes out as the 16-bit word FFFB, as `dws[1]` checks
    // below.
    session->RequestSvWrite(2, -5);
    ASSERT_TRUE(PollUntil([&] { return simulator->Register(1, 303) == -5; }));
    EXPECT_EQ(simulator->Register(1, 300), 2);
    // Mode goes to register 100 and program to register 101.
    session->RequestMode(1);
    session->RequestProgram(1);
    ASSERT_TRUE(PollUntil([&] { return simulator->Register(1, 101) == 1; }));
    EXPECT_EQ(simulator->Register(1, 100), 1);
    session->RequestProgram(0);
    // Five writes in all: SV number, SV value, mode, program on and program off.
    ASSERT_TRUE(PollUntil([&] { return RequestsOf(1, "DWS").size() == 5; }));
    EXPECT_EQ(simulator->Register(1, 101), 0);
    StopAndWait(*session);
    const auto dws = RequestsOf(1, "DWS");
    ASSERT_EQ(dws.size(), 5u);
    EXPECT_EQ(dws[1], "01DWS,01,0303,FFFB");
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(SingleSimTest, AGmControllerHasNoModeOrProgramListAndShowsNoSetValues) {
    // A GM controller reports no mode or program list, yet it keeps the SV number list and all
    // three Set SV buttons.
    AddController(1, "GM7", 3, 0);
    auto session = StartRun(MakeSetup(1, 0, 60));
    ASSERT_TRUE(sink.WaitFor([&] { return sink.values.size() == 1; }));
    StopAndWait(*session);
    ASSERT_EQ(sink.series.size(), 1u);
    const SeriesCaps& caps = sink.series[0];
    EXPECT_FALSE(caps.modeList);
    EXPECT_FALSE(caps.programList);
    EXPECT_TRUE(caps.svNumberList);
    EXPECT_EQ(caps.svButton, (std::array<bool, 3>{true, true, true}));
    const SingleDisplayUpdate& u = sink.values.front();
    // With no mode list the update carries no mode selection and no SV texts.
    EXPECT_FALSE(u.modeSelection);
    EXPECT_FALSE(u.svTexts[0] || u.svTexts[1] || u.svTexts[2]);
}

TEST_F(SingleSimTest, AStopWithSixtySecondSamplingEndsAfterTheOneSecondPause) {
    AddController(1, "RE9", 0, 0x31);
    // The end pause sets how long a stop takes when the next poll is a full sampling period away.
    timing.endPause = 1000ms;
    auto session = StartRun(MakeSetup(2, 2, 60));
    ASSERT_TRUE(sink.WaitFor([&] { return sink.values.size() == 1; }));
    // The time is measured from the stop request to the moment the sink saw the end.
    const auto asked = Clock::now();
    session->RequestStop();
    ASSERT_TRUE(sink.WaitFor([&] { return sink.ended == 1; }));
    const auto took = sink.endedAt - asked;
    // Roughly the one-second pause, with slack for scheduling, and well short of the 60-second
    // sampling period.
    EXPECT_GE(took, 900ms);
    EXPECT_LT(took, 5s);
    session->Join();
    // The stop came before a second poll, so only the first DMC was sent.
    EXPECT_EQ(RequestsOf(1, "DMC").size(), 1u);
}

}  // namespace
