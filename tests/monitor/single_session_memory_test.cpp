// The single monitoring run against a scripted controller on the in-memory line: decoding,
// failed polls, operator commands, stopping, the graph points and the recording.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/files.h"
#include "graphdata/graph_file.h"
#include "monitor/single_session.h"
#include "single_fixtures.h"
#include "support/scratch_dir.h"
#include "viewer/viewer_document.h"

using Clock = std::chrono::steady_clock;

namespace {

class SingleMemoryTest : public testing::Test {
  protected:
    void SetUp() override {
        // Every frame the link writes goes to the scripted controller, which answers only address
        // 01.
        serial.SetResponder([this](const std::string& r) { return controller.Reply(r); });
        settings.TxDelay = 0;
        settings.RxWait = 3;  // a silent controller costs 80 ms per attempt
        // OpenCommPort returns 1 when the in-memory port opens.
        ASSERT_EQ(link.OpenCommPort(), 1);
        // A short end pause makes each stop finish quickly. The wake-up test measures its stop
        // against this pause.
        timing.endPause = 50ms;
    }

    std::unique_ptr<SingleSession> StartRun(const SingleMoniSetup& setup,
                                            const std::string& record = {}) {
        // Every session shares the fixture's link, sink and point list, so what one run shows
        // stays visible to the test.
        auto session = std::make_unique<SingleSession>(link, sink, points);
        session->SetTiming(timing);
        EXPECT_TRUE(session->Start(setup, record));
        return session;
    }

    // There is one ShowValues call per good poll, so the count of shown values is the count of
    // good polls.
    int Polls() {
        return sink.Read<int>([&] { return static_cast<int>(sink.values.size()); });
    }

    // Join comes after Ended has been seen, so the session's thread has already left its loop when
    // it is joined.
    void StopAndWait(SingleSession& session) {
        session.RequestStop();
        EXPECT_TRUE(sink.WaitFor([&] { return sink.ended == 1; }));
        session.Join();
    }

    ScriptedSingleController controller;
    sio::MemorySerialLibrary serial;
    CommSettings settings;
    RecordingMessageSink linkMessages;
    ControllerLink link{serial, settings, linkMessages};
    RecordingSingleSink sink;
    GraphPointList points;
    SingleSession::Timing timing;
};

TEST_F(SingleMemoryTest, ValuesAreDecodedAsSignedWordsAndShownWithTheirDecimals) {
    // Two digital items use registers 1 and 2, and one graph item uses register 3, each with one
    // decimal.
    const SingleMoniSetup setup = MakeSetup(2, 1);
    controller.Set(1, 0xFFFF);  // -1 -> "-0.1"
    controller.Set(2, 0x8000);  // -32768 -> "-3276.8"
    controller.Set(3, 253);     // graph 25.3
    controller.Set(100, 0);
    controller.Set(300, 2);
    controller.Set(301, 0xFFFB);  // SV1 -5 -> "-0.05" with svDot 2
    controller.Set(302, 1234);
    // Register 614 set to 2 gives the SV texts below their two decimals.
    controller.Set(614, 2);
    auto session = StartRun(setup);
    ASSERT_TRUE(sink.WaitFor([&] { return !sink.values.empty(); }));
    StopAndWait(*session);

    EXPECT_EQ(controller.Requests().at(0), "01WHO");
    // The DMS list gives the count 10, then the three item registers in slot order, then the fixed
    // registers 0100, 0018, 0300 to 0303 and 0614.
    EXPECT_EQ(controller.Requests().at(1),
              "01DMS,10,0001,0002,0003,0100,0018,0300,0301,0302,0303,0614");
    EXPECT_EQ(controller.Requests().at(2), "01DMC");
    const SingleDisplayUpdate& u = sink.values.front();
    // Words are read as signed 16-bit values: 0xFFFF gives -1 and 0x8000 gives -32768.
    EXPECT_EQ(u.poll.user, (std::vector<std::int32_t>{-1, -32768, 253}));
    EXPECT_EQ(u.digitalTexts, (std::vector<std::string>{"-0.1", "-3276.8"}));
    EXPECT_EQ(u.graphTexts, (std::vector<std::string>{"25.3"}));
    EXPECT_EQ(u.svTexts[0], "-0.05");
    EXPECT_EQ(u.svTexts[1], "12.34");
    EXPECT_EQ(u.modeSelection, 0);
    EXPECT_EQ(u.programEnabled, false);
    EXPECT_EQ(u.svNumberEnabled, true);
    // SV number 2 in register 0300 is selected as list entry 1, one less than the number.
    EXPECT_EQ(u.svNumberSelection, 1);
    EXPECT_FALSE(u.programSelection);
    ASSERT_EQ(sink.series.size(), 1u);
    EXPECT_TRUE(sink.series[0].modeList);
    EXPECT_EQ(sink.commErrors, 0);
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_GE(points.Count(), 1u);
    EXPECT_EQ(points.Snapshot().front().y[0], 230 - 50);  // 25.3 of 0..100.0
}

TEST_F(SingleMemoryTest, ListsFollowTheControllerOnlyWhenItChangesOrARefreshIsAsked) {
    SingleListTracker tracker;
    SeriesCaps dr = SeriesCapsFromReply("01WHO,OK,DR9 0 0031 RE9");
    SinglePoll p;
    p.mode = 1;
    // With the program-runs bit set, the program list is enabled and selected, and the SV number
    // list is disabled and left unselected.
    p.status = kProgramRunsBit;
    p.svNumber = 1;
    auto u = tracker.Update(p, dr, {}, {});
    EXPECT_EQ(u.modeSelection, 1);
    EXPECT_EQ(u.programEnabled, true);
    EXPECT_EQ(u.svNumberEnabled, false);
    EXPECT_EQ(u.programSelection, 1);
    EXPECT_FALSE(u.svNumberSelection);
    u = tracker.Update(p, dr, {}, {});  // nothing changed: no list is touched
    EXPECT_FALSE(u.modeSelection);
    EXPECT_FALSE(u.programSelection);
    // A refresh request forces the program list to be selected again on the next update, even
    // though nothing changed.
    tracker.RequestRefresh(SingleList::Program);
    u = tracker.Update(p, dr, {}, {});
    EXPECT_EQ(u.programSelection, 1);
    p.status = 0;
    // Once the program stops, its list goes back to entry 0.
    u = tracker.Update(p, dr, {}, {});
    EXPECT_EQ(u.programSelection, 0);
    p.mode = 2;
    p.svNumber = 3;
    // Mode 2 selects mode entry 2. SV number 3 selects entry 2. A stopped program disables the
    // program list.
    u = tracker.Update(p, dr, {}, {});
    EXPECT_EQ(u.modeSelection, 2);
    EXPECT_EQ(u.programEnabled, false);
    EXPECT_EQ(u.svNumberSelection, 2);

    // GM: mode and program lists never change, SV values are not shown.
    SeriesCaps gm = SeriesCapsFromReply("01WHO,OK,GM7 3 0000 GM7    ");
    EXPECT_FALSE(gm.modeList);
    EXPECT_FALSE(gm.programList);
    EXPECT_TRUE(gm.svNumberList);
    EXPECT_EQ(gm.svShown, (std::array<bool, 3>{false, false, false}));
    EXPECT_EQ(gm.svButton, (std::array<bool, 3>{true, true, true}));
    SingleListTracker gmTracker;
    p.mode = 0;
    // A series without a mode list never gets a mode selection, even on its first update. Because
    // svShown is false, svTexts[0] stays unset.
    u = gmTracker.Update(p, gm, {}, {});
    EXPECT_FALSE(u.modeSelection);
    EXPECT_EQ(u.svNumberSelection, 2);
    EXPECT_FALSE(u.svTexts[0]);

    // A VS series has one SV number entry and only the first SV button.
    const SeriesCaps vs = SeriesCapsFromReply("01WHO,OK,VS1 0 0009 ZI100  ");
    EXPECT_EQ(vs.svNumberEntries, 1);
    EXPECT_EQ(vs.svButton, (std::array<bool, 3>{true, false, false}));
    // An unknown series gets no SV number list and no SV buttons.
    const SeriesCaps none = SeriesCapsFromReply("01WHO,OK,XX1 0 0009 ??     ");
    EXPECT_FALSE(none.svNumberList);
    EXPECT_EQ(none.svButton, (std::array<bool, 3>{false, false, false}));
}

TEST_F(SingleMemoryTest, ASilentControllerShowsCErrWithPollsBackToBackAndComesBackWithoutANewDms) {
    auto session = StartRun(MakeSetup(1, 1, 1), {});
    ASSERT_TRUE(sink.WaitFor([&] { return sink.values.size() == 1; }));
    // The controller goes silent only after the first good poll, so the session already holds its
    // register list.
    controller.SetSilent(true);
    ASSERT_TRUE(sink.WaitFor([&] { return sink.commErrors >= 3; }));
    const int errors = sink.Read<int>([&] { return sink.commErrors; });
    // Every C_Err comes with at least one beep.
    EXPECT_GE(sink.Read<int>([&] { return sink.beeps; }), errors);
    controller.SetSilent(false);
    ASSERT_TRUE(sink.WaitFor([&] { return sink.values.size() >= 2; }));
    StopAndWait(*session);
    // When the controller comes back, polling resumes with DMC alone: no second WHO or DMS.
    EXPECT_EQ(controller.Count("DMS"), 1);
    EXPECT_EQ(controller.Count("WHO"), 1);
    EXPECT_TRUE(sink.messages.empty());
    // A failed poll adds no point; the next good one does.
    EXPECT_EQ(points.Count(), sink.values.size());
}

TEST_F(SingleMemoryTest, AReplyFieldThatIsNotHexCountsAsAFailedPoll) {
    // Every DMC reply gets its last field replaced with one that is not hex.
    controller.badField = "00g1";
    auto session = StartRun(MakeSetup(1, 0));
    ASSERT_TRUE(sink.WaitFor([&] { return sink.commErrors >= 2; }));
    {
        // The session thread reads badField inside Reply under this mutex, so it is cleared under
        // the same lock.
        std::lock_guard<std::mutex> guard(controller.mutex);
        controller.badField.clear();
    }
    ASSERT_TRUE(sink.WaitFor([&] { return !sink.values.empty(); }));
    StopAndWait(*session);
}

TEST_F(SingleMemoryTest, NoAnswerAtTheStartEndsTheRunWithItsMessageAndClosesTheRecording) {
    struct Case {
        const char* name;
        const char* refused;
    };
    for (const Case c : {Case{"WHO", "WHO"}, Case{"DMS", "DMS"}}) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        // The controller and sink are shared by both cases, so their state from the previous case
        // is reset here.
        controller.refuse.clear();
        controller.refuse[c.refused] = true;
        sink.messages.clear();
        sink.ended = 0;
        sink.commErrors = 0;
        const std::string path = dir.File("RUN.GRS");
        auto session = StartRun(MakeSetup(1, 1), path);
        ASSERT_TRUE(sink.WaitFor([&] { return sink.ended == 1; }));
        session->Join();
        ASSERT_EQ(sink.messages.size(), 1u);
        EXPECT_EQ(sink.messages[0].icon, MsgIcon::Error);
        EXPECT_EQ(sink.messages[0].title, "Communication Error !");
        EXPECT_EQ(sink.messages[0].text,
                  "Communication Error Occured !\nSingle Monitoring will be Stoped !");
        // A failed start shows exactly one C_Err along with its error message.
        EXPECT_EQ(sink.commErrors, 1);
        EXPECT_FALSE(session->Running());
        EXPECT_FALSE(session->Recording());
        // The header of the failed start is not left marked as in use.
        RecordingMessageSink reader;
        // The header written at the start is still readable after the failure, with no samples in
        // it.
        const auto summary = ReadGraphSummary(path, GraphKind::Single, reader);
        ASSERT_TRUE(summary);
        EXPECT_EQ(summary->sampleCount, 0);
    }
    // In the WHO case no DMS is ever sent. In the DMS case it is tried three times.
    EXPECT_EQ(controller.Count("DMS"), 3);  // WHO refused: no DMS; DMS refused: three tries
    EXPECT_EQ(controller.Count("WHO"), 2 + 1);
}

TEST_F(SingleMemoryTest, AStopWakesARunThatWaitsForALongSamplingTime) {
    auto session = StartRun(MakeSetup(1, 0, 60));
    ASSERT_TRUE(sink.WaitFor([&] { return sink.values.size() == 1; }));
    const auto asked = Clock::now();
    session->RequestStop();
    ASSERT_TRUE(sink.WaitFor([&] { return sink.ended == 1; }));
    // The end pause is 50 ms here; anything near the 60 s tick would be a missed wake-up.
    EXPECT_LT(sink.endedAt - asked, 5s);
    session->Join();
    // The stop arrived before the 60 s tick, so only the first DMC was sent.
    EXPECT_EQ(controller.Count("DMC"), 1);
}

TEST_F(SingleMemoryTest, OperatorCommandsAreSentWithoutWaitingForTheNextTick) {
    controller.Set(100, 0);
    controller.Set(300, 1);
    auto session = StartRun(MakeSetup(1, 0, 60));
    ASSERT_TRUE(sink.WaitFor([&] { return sink.values.size() == 1; }));
    const auto asked = Clock::now();
    // All four requests are queued together. Each one is sent as its own DWS in the order it was
    // asked.
    session->RequestMode(1);
    session->RequestProgram(1);
    session->RequestSvNumber(2);
    session->RequestSvWrite(1, -5);
    ASSERT_TRUE(PollUntil([&] { return controller.Count("DWS") == 4; }));
    EXPECT_LT(Clock::now() - asked, 5s);
    const auto requests = controller.Requests();
    const std::vector<std::string> dws(requests.end() - 4, requests.end());
    // RequestSvNumber(2) writes 3 to 0300, one more than the entry. RequestSvWrite(1, -5) writes
    // register 0302 as the 16-bit hex word FFFB. The mode and program writes go to 0100 and 0101
    // in decimal.
    EXPECT_EQ(dws, (std::vector<std::string>{"01DWS,01,0100,0001", "01DWS,01,0101,0001",
                                             "01DWS,01,0300,0003", "01DWS,01,0302,FFFB"}));
    EXPECT_EQ(controller.Count("DMC"), 1);  // the display follows at the next tick
    StopAndWait(*session);
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(SingleMemoryTest, AFailedCommandIsToldOnceAndTheListIsSetBackAtTheNextPoll) {
    controller.Set(100, 0);
    controller.refuse["DWS"] = true;
    // A 100 ms period lets several polls follow the failures quickly.
    timing.period = 100ms;
    auto session = StartRun(MakeSetup(1, 0));
    ASSERT_TRUE(sink.WaitFor([&] { return sink.values.size() == 1; }));
    session->RequestMode(2);
    session->RequestSvWrite(0, 10);
    ASSERT_TRUE(sink.WaitFor([&] { return sink.messages.size() == 2; }));
    const int before = Polls();
    // The test waits for two more polls so that the poll after the failures is certainly recorded
    // at index `before`.
    ASSERT_TRUE(sink.WaitFor([&] { return static_cast<int>(sink.values.size()) > before + 1; }));
    StopAndWait(*session);
    EXPECT_EQ(sink.messages[0].title, "Change Mode Error");
    EXPECT_EQ(sink.messages[0].text,
              "Could Not Change Mode !\nPlease Check Your Communication Line or Controller.");
    EXPECT_EQ(sink.messages[1].title, "Change SV Error");
    EXPECT_EQ(sink.messages[1].text,
              "Could Not Change SV !\nPlease Check Your Communication Line or Controller.");
    // Two attempts each, no retry later.
    EXPECT_EQ(controller.Count("DWS"), 4);
    // The poll after the failure selects the controller's mode (0) again.
    EXPECT_EQ(sink.values[static_cast<std::size_t>(before)].modeSelection, 0);
}

TEST_F(SingleMemoryTest, AFullGraphDropsItsOldestFiftyPointsAndRepaintsWithErasing) {
    // 499 points plus the first sample reach 500, which drops the oldest 50 and leaves 450.
    for (int i = 0; i < 499; ++i)
        points.Append(GraphPoint{"2026-01-01", "00:00:00", {}});
    auto session = StartRun(MakeSetup(0, 2, 60));
    // Waiting for the repaint as well as the values makes sure the prune has happened before
    // stopping.
    ASSERT_TRUE(sink.WaitFor([&] { return sink.values.size() == 1 && sink.repaints == 1; }));
    StopAndWait(*session);
    EXPECT_EQ(points.Count(), 450u);
    EXPECT_EQ(sink.erasingRepaints, 1);
}

TEST_F(SingleMemoryTest, EverySampleIsInTheRecordingAsSoonAsItIsShownAndTheReaderOpensIt) {
    ScratchDir dir;
    const std::string path = dir.File("OVEN.GRS");
    SingleMoniSetup setup = MakeSetup(1, 2);
    setup.graph[1].frLow = -500;
    setup.graph[1].dotPosition = 2;
    // With register 1 taken by the digital item, G1 reads register 2 as 100 and G2 reads register
    // 3 as -2.
    controller.Set(2, 100);
    controller.Set(3, 0xFFFE);
    // The period only shortens the wait between polls. The header still records the setup's
    // sampling time of 1 s.
    timing.period = 20ms;
    auto session = StartRun(setup, path);
    ASSERT_TRUE(sink.WaitFor([&] { return sink.values.size() >= 3; }));
    session->RequestStop();
    ASSERT_TRUE(sink.WaitFor([&] { return sink.ended == 1; }));
    session->Join();

    RecordingMessageSink reader;
    const auto summary = ReadGraphSummary(path, GraphKind::Single, reader);
    ASSERT_TRUE(summary) << (reader.records.empty() ? "" : reader.records[0].text);
    // Every shown sample is in the file, so its count equals the number of ShowValues calls.
    EXPECT_EQ(summary->sampleCount, static_cast<std::int64_t>(sink.values.size()));
    const SingleGraphHeader& h = summary->single;
    EXPECT_EQ(h.inUse, 0);
    EXPECT_EQ(h.channelCount, 2);
    EXPECT_EQ(h.title, "Test Oven");
    EXPECT_EQ(h.address, 1);
    EXPECT_EQ(h.samplingSeconds, 1);
    EXPECT_EQ(h.tags[0], "G1");
    EXPECT_EQ(h.tags[1], "G2");
    // G2's register is 3, the one after D1 and G1.
    EXPECT_EQ(h.registers[1], 3);
    EXPECT_EQ(h.frLow[1], -500);
    EXPECT_EQ(h.frHigh[1], 1000);
    EXPECT_EQ(h.dotPosition[1], 2);
    EXPECT_EQ(h.colours[1], setup.graph[1].lineColour);
    EXPECT_EQ(summary->startDate, sink.values.front().poll.date);
    EXPECT_EQ(summary->endTime, sink.values.back().poll.time);

    GraphPointList loaded;
    std::array<ChannelScale, kGraphValueSlots> scales{};
    scales[0] = {0, 1000};
    scales[1] = {-500, 1000};
    // Scales equal to the setup's ranges must reproduce the live points' pixels exactly.
    ASSERT_TRUE(
        LoadGraphWindow(path, 0, 100, 1, 2, scales, SingleMonitorMapping(), loaded, reader));
    const auto live = points.Snapshot();
    const auto back = loaded.Snapshot();
    ASSERT_EQ(back.size(), live.size());
    for (std::size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(back[i].y, live[i].y);
        EXPECT_EQ(back[i].time, live[i].time);
    }
    const auto bytes = ReadFileBytes(path);
    ASSERT_TRUE(bytes);
    // The graph values 100 and -2 are stored in the file as 32-bit little-endian words at offsets
    // 20 and 24.
    EXPECT_EQ(GetI32LE(bytes->data() + 20), 100);
    EXPECT_EQ(GetI32LE(bytes->data() + 24), -2);

    // The graph viewer opens it with the same channels, names, ranges and values.
    ViewerDocument viewer(ChooseViewerScreen(800));
    ASSERT_TRUE(viewer.Open(path, GraphKind::Single, reader));
    viewer.PrepareFirstView(reader);
    EXPECT_TRUE(reader.records.empty());
    EXPECT_EQ(viewer.Title(), "Test Oven");
    ASSERT_EQ(viewer.ChannelCount(), 2);
    EXPECT_EQ(viewer.Channels()[0].tag, "G1");
    EXPECT_EQ(viewer.Channels()[1].frLow, -500);
    EXPECT_EQ(viewer.Channels()[1].frHigh, 1000);
    EXPECT_EQ(viewer.Channels()[1].colour, setup.graph[1].lineColour);
    EXPECT_EQ(viewer.Total(), static_cast<std::int64_t>(live.size()));
    const auto shown = viewer.Points().Snapshot();
    ASSERT_FALSE(shown.empty());
    const PixelMapping m = ChooseViewerScreen(800).Mapping();
    // The viewer computes pixels with ValueToPixelY from each channel's range and its own screen
    // mapping.
    EXPECT_EQ(shown[0].y[0], ValueToPixelY(100, 0, 1000, m));
    EXPECT_EQ(shown[0].y[1], ValueToPixelY(-2, -500, 1000, m));
}

TEST_F(SingleMemoryTest, PaintingWhileTheRunAppendsAndPrunesSeesWholePointsOnly) {
    SingleMoniSetup setup = MakeSetup(0, 3);
    controller.Set(1, 500);
    // A 1 ms period fills the list fast, so appends and prunes overlap with the walks below.
    timing.period = 1ms;
    auto session = StartRun(setup);
    // The window thread's paint: walk the list under its lock, as the display does.
    std::size_t walks = 0;
    bool whole = true;
    // The loop walks the list until three prunes have happened, each marked by an erasing repaint.
    while (sink.Read<int>([&] { return sink.erasingRepaints; }) < 3) {
        points.ForEach([&](std::size_t j, const GraphPoint& p) {
            // Register 1 is 500, which maps to pixel 130 on every point. A point seen
            // half-written, or an index past the capacity, fails this check.
            whole = whole && j < kSingleMonitorCapacity && p.time.size() == 8 && p.y[0] == 130;
        });
        ++walks;
    }
    StopAndWait(*session);
    EXPECT_TRUE(whole);
    EXPECT_GT(walks, 0u);
    // Pruning at 500 leaves 450, so the count stays between 450 and 499.
    EXPECT_LE(points.Count(), 499u);
    EXPECT_GE(points.Count(), 450u);
}

TEST_F(SingleMemoryTest, ARecordingThatCannotBeWrittenIsToldOnceAndTheRunGoesOn) {
    ScratchDir dir;
    // The recording's folder does not exist, so writing the recording fails from the start.
    const std::string path = (dir.Path() / "missing" / "RUN.GRS").string();
    timing.period = 20ms;
    auto session = StartRun(MakeSetup(0, 1), path);
    ASSERT_TRUE(sink.WaitFor([&] { return sink.values.size() >= 3; }));
    StopAndWait(*session);
    // Three or more samples go unwritten, but the failure is told only once.
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(sink.messages[0].title, "Graph Data File Save Failure!");

    // A recording that starts well and then loses its folder is told once as well.
    sink.messages.clear();
    sink.ended = 0;
    sink.values.clear();
    std::filesystem::create_directories(dir.Path() / "gone");
    const std::string later = (dir.Path() / "gone" / "RUN.GRS").string();
    auto second = StartRun(MakeSetup(0, 1), later);
    ASSERT_TRUE(sink.WaitFor([&] { return sink.values.size() >= 1; }));
    std::error_code ec;
    // The error_code overload reports a removal that fails instead of throwing.
    std::filesystem::remove_all(dir.Path() / "gone", ec);
    if (ec) {
        // Windows keeps the folder of a file that is open (the recording's lock) from being
        // removed: the recording goes on, nothing to tell.
        StopAndWait(*second);
        EXPECT_TRUE(sink.messages.empty());
        return;
    }
    const std::size_t seen = sink.Read<std::size_t>([&] { return sink.values.size(); });
    // Three more polls after the folder is gone give several failed writes, and there must still
    // be a single message.
    ASSERT_TRUE(sink.WaitFor([&] { return sink.values.size() >= seen + 3; }));
    StopAndWait(*second);
    EXPECT_EQ(sink.messages.size(), 1u);
}

}  // namespace
