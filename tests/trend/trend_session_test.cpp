// The trend session against a scripted in-memory line: values and points, failed channels,
// the schedule, a prompt stop, the port lock beside multidrop polling, pruning and the
// recording as the viewer reads it.
#include "trend/trend_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "base/files.h"
#include "graphdata/graph_file.h"
#include "link/frames.h"
#include "sio/memory_serial.h"
#include "support/scratch_dir.h"
#include "trend/trend_fixture.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Controllers on the scripted line: each register read answers with the register's word;
// a silent address answers nothing. Every request is logged in the order it was written.
class ScriptedLine {
  public:
    std::vector<sio::MemorySerialLibrary::Chunk> Reply(const std::string& request) {
        std::lock_guard<std::mutex> guard(mutex_);
        log_.push_back(request.substr(1, request.size() >= 3 ? request.size() - 3 : 0));
        if (request.size() < 14 || request.substr(3, 3) != "DRR")
            return {};
        const int address = std::stoi(request.substr(1, 2));
        if (silent_.count(address))
            return {};
        std::string reply = "\x02" + request.substr(1, 2) + "DRR,OK";
        // One field per register named in the request (",%04d" after the count).
        for (std::size_t at = 9; at + 5 <= request.size() && request[at] == ','; at += 5) {
            const int reg = std::stoi(request.substr(at + 1, 4));
            reply += "," + words_[{address, reg}];
        }
        reply += "\r\n";
        return {{replyDelay, reply}};
    }
    void SetWord(int address, int reg, const std::string& word) {
        std::lock_guard<std::mutex> guard(mutex_);
        words_[{address, reg}] = word;
    }
    void SetSilent(int address, bool silent) {
        std::lock_guard<std::mutex> guard(mutex_);
        if (silent)
            silent_.insert(address);
        else
            silent_.erase(address);
    }
    std::vector<std::string> Log() {
        std::lock_guard<std::mutex> guard(mutex_);
        return log_;
    }

    std::chrono::milliseconds replyDelay{0};

  private:
    std::mutex mutex_;
    std::map<std::pair<int, int>, std::string> words_;
    std::set<int> silent_;
    std::vector<std::string> log_;
};

class TrendSessionTest : public testing::Test {
  protected:
    void SetUp() override {
        serial.SetResponder([this](const std::string& r) { return line.Reply(r); });
        settings.TxDelay = 0;
        settings.RxWait = 2;  // a silent controller costs 60 ms
        ASSERT_EQ(link.OpenCommPort(), 1);
    }

    std::unique_ptr<TrendSession> MakeSession() {
        auto session = std::make_unique<TrendSession>(link, portLock, flags.Refs(), sink);
        session->endPause = 0ms;
        return session;
    }

    int CountOf(const std::vector<std::string>& log, const std::string& request) {
        return static_cast<int>(std::count(log.begin(), log.end(), request));
    }

    ScriptedLine line;
    sio::MemorySerialLibrary serial;
    CommSettings settings;
    RecordingMessageSink linkMessages;
    ControllerLink link{serial, settings, linkMessages};
    TurnLock portLock;
    TestFlags flags;
    RecordingTrendSink sink;
    ScratchDir dir;
};

TEST_F(TrendSessionTest, ChannelsOfTwoControllersGiveValuesPointsAndARecordingTheViewerReads) {
    line.SetWord(1, 1, "01F4");    // 500 -> 50.0 of 0.0..100.0: half way
    line.SetWord(2, 5, "FFFF");    // -1: below the range
    line.SetWord(1, 300, "7FFF");  // 32767: above the range
    TrendSettings setup = SetupOf({{1, 1}, {2, 5}, {1, 300}});
    setup.enabled[3] = 0;  // a row left off between is not a channel
    auto session = MakeSession();
    session->periodOverride = 30ms;
    const std::string path = dir.File("oven.GRT");
    ASSERT_TRUE(session->Prepare(setup, path));
    EXPECT_EQ(flags.graphFileOpen, 1);
    ASSERT_EQ(session->Frames().size(), 3u);
    EXPECT_EQ(session->Frames()[0],
              "\x02"
              "01DRR,01,0001\r\n");
    EXPECT_EQ(session->Frames()[2],
              "\x02"
              "01DRR,01,0300\r\n");

    ASSERT_TRUE(session->Start(640));
    EXPECT_EQ(flags.trendActive, 1);
    ASSERT_TRUE(sink.WaitFor([&] { return sink.repaints >= 4; }));
    session->RequestStop();
    ASSERT_TRUE(sink.WaitFor([&] { return sink.ended == 1; }));
    session->Join();
    EXPECT_EQ(flags.trendActive, 0);
    EXPECT_EQ(flags.trendRun, 0);
    EXPECT_EQ(sink.Read(sink.beeps), 0);

    const auto points = session->Points().Snapshot();
    ASSERT_GE(points.size(), 4u);
    const PixelMapping m = TrendWindowMapping(640);
    EXPECT_EQ(points[0].y[0], m.bottom - m.height / 2);
    EXPECT_EQ(points[0].y[1], m.bottom + 10);
    EXPECT_EQ(points[0].y[2], 40);
    EXPECT_EQ(points[0].date.size(), 10u);
    EXPECT_EQ(points[0].time.size(), 8u);

    // Still in use until the recording is closed; then the viewer's reader takes it.
    RecordingMessageSink viewerMessages;
    EXPECT_FALSE(ReadGraphSummary(path, GraphKind::Trend, viewerMessages).has_value());
    session->CloseRecording();
    EXPECT_EQ(flags.graphFileOpen, 0);
    viewerMessages.records.clear();
    const auto summary = ReadGraphSummary(path, GraphKind::Trend, viewerMessages);
    ASSERT_TRUE(summary.has_value());
    EXPECT_EQ(summary->trend.channelCount, 3);
    EXPECT_EQ(summary->trend.title, "Oven line");
    EXPECT_EQ(summary->trend.samplingSeconds, 1);
    EXPECT_EQ(summary->trend.addresses[1], 2);
    EXPECT_EQ(summary->trend.registers[2], 300);
    EXPECT_EQ(summary->trend.tags[1], "CH2");
    EXPECT_EQ(summary->trend.frHigh[0], 1000);
    EXPECT_EQ(summary->trend.colours[1], setup.colours[1]);
    EXPECT_EQ(summary->sampleCount, static_cast<std::int64_t>(points.size()));
    EXPECT_EQ(summary->startTime, points.front().time);

    const auto bytes = ReadFileBytes(path);
    ASSERT_TRUE(bytes.has_value());
    const GraphSample first = DecodeGraphSample(bytes->data(), 60);
    EXPECT_EQ(first.values[0], 500);
    EXPECT_EQ(first.values[1], -1);
    EXPECT_EQ(first.values[2], 32767);

    std::array<ChannelScale, kGraphValueSlots> scales{};
    for (std::size_t i = 0; i < 3; ++i)
        scales[i] = {summary->trend.frLow[i], summary->trend.frHigh[i]};
    GraphPointList loaded;
    ASSERT_TRUE(LoadGraphWindow(path, 0, 100, 1, 3, scales, m, loaded, viewerMessages));
    const auto again = loaded.Snapshot();
    ASSERT_EQ(again.size(), points.size());
    EXPECT_EQ(again[1].y, points[1].y);
    EXPECT_EQ(again[1].time, points[1].time);
}

TEST_F(TrendSessionTest, AFailedChannelDropsTheCycleWithOneBeepAndTheCycleIsRepeatedAtOnce) {
    line.SetWord(1, 1, "0010");
    line.SetWord(2, 1, "0015");
    line.SetWord(3, 1, "0020");
    line.SetSilent(2, true);
    auto session = MakeSession();
    const std::string path = dir.File("gap.GRT");
    ASSERT_TRUE(session->Prepare(SetupOf({{1, 1}, {2, 1}, {3, 1}}, 60), path));
    ASSERT_TRUE(session->Start(800));
    // With a 60 s sampling time, four cycles within seconds are cycles back to back.
    ASSERT_TRUE(sink.WaitFor([&] { return sink.beeps >= 4; }, 10s));
    auto log = line.Log();
    EXPECT_EQ(CountOf(log, "03DRR,01,0001"), 0) << "channel 3 is not asked after channel 2 failed";
    EXPECT_EQ(session->Points().Count(), 0u);
    EXPECT_EQ(sink.Read(sink.repaints), 0);

    // Once the controller answers again, points come back.
    line.SetSilent(2, false);
    ASSERT_TRUE(sink.WaitFor([&] { return sink.repaints >= 1; }, 10s));
    session->RequestStop();
    ASSERT_TRUE(sink.WaitFor([&] { return sink.ended == 1; }));
    session->Join();
    log = line.Log();
    const int beeps = sink.Read(sink.beeps);
    // One beep per failed cycle: every request to the silent controller but the last (which
    // was answered) failed a cycle.
    EXPECT_EQ(beeps, CountOf(log, "02DRR,01,0001") - 1);
    EXPECT_EQ(CountOf(log, "03DRR,01,0001"), 1);
    session->CloseRecording();
    EXPECT_EQ(FileSize(path), std::optional<std::uint64_t>(60));  // only the good cycle
}

TEST_F(TrendSessionTest, AStopDuringALongIntervalEndsAtOnceWithoutAnotherCycle) {
    line.SetWord(1, 1, "0001");
    auto session = MakeSession();
    ASSERT_TRUE(session->Prepare(SetupOf({{1, 1}}, 9999), ""));
    EXPECT_EQ(flags.graphFileOpen, 0);
    ASSERT_TRUE(session->Start(1024));
    ASSERT_TRUE(sink.WaitFor([&] { return sink.repaints == 1; }));
    std::this_thread::sleep_for(50ms);
    const auto asked = Clock::now();
    session->RequestStop();
    ASSERT_TRUE(sink.WaitFor([&] { return sink.ended == 1; }, 5s));
    EXPECT_LT(sink.Read(sink.endedAt) - asked, 2s);
    session->Join();
    EXPECT_EQ(line.Log().size(), 1u);
    EXPECT_EQ(session->Points().Count(), 1u);
}

TEST_F(TrendSessionTest, CyclesFollowTheScheduleWithoutDrift) {
    line.SetWord(1, 1, "0001");
    auto session = MakeSession();
    session->periodOverride = 100ms;
    ASSERT_TRUE(session->Prepare(SetupOf({{1, 1}}), ""));
    const auto started = Clock::now();
    ASSERT_TRUE(session->Start(640));
    ASSERT_TRUE(sink.WaitFor([&] { return sink.repaints >= 11; }));
    const auto elapsed = Clock::now() - started;
    session->RequestStop();
    ASSERT_TRUE(sink.WaitFor([&] { return sink.ended == 1; }));
    // Eleven cycles are ticks 0 to 10: at least 1 s, and far less than ten periods plus ten
    // exchanges of drift would need on a slow machine.
    EXPECT_GE(elapsed, 1000ms);
    EXPECT_LT(elapsed, 5000ms);
}

TEST_F(TrendSessionTest, BesideMultidropEachCycleHoldsThePortLockAndTheTwoTakeTurns) {
    for (int reg = 1; reg <= 4; ++reg)
        line.SetWord(1, reg, "0002");
    line.SetWord(7, 17, "0000");
    line.SetWord(7, 9, "0000");
    flags.multidropActive = 1;
    line.replyDelay = 1ms;
    auto session = MakeSession();
    ASSERT_TRUE(session->Prepare(SetupOf({{1, 1}, {1, 2}, {1, 3}, {1, 4}}, 9999), ""));

    // A stand-in for the multidrop thread: a whole polling cycle (three stations) inside the
    // port lock, over and over, through the same link.
    std::atomic<bool> polling{true};
    std::atomic<int> multidropCycles{0};
    std::thread multidrop([&] {
        while (polling) {
            std::lock_guard<TurnLock> hold(portLock);
            for (int station = 0; station < 3; ++station) {
                const int regs[] = {17, 9};
                const int length = BuildRegisterRead(link.TxFrame, 7, regs);
                link.ExchangeFrame(length, 1);
            }
            ++multidropCycles;
        }
    });
    ASSERT_TRUE(session->Start(640));
    // A sampling time of 9999 s is ignored: cycles come back to back.
    // Both sides go on: forty trend cycles and forty polls after the trend began.
    const int pollsBefore = multidropCycles;
    ASSERT_TRUE(
        sink.WaitFor([&] { return multidropCycles >= pollsBefore + 40 && sink.repaints >= 40; }));
    session->RequestStop();
    ASSERT_TRUE(sink.WaitFor([&] { return sink.ended == 1; }));
    session->Join();
    polling = false;
    multidrop.join();

    // Split the log into runs of one side. Each trend run must be whole cycles of four
    // frames in channel order and each multidrop run whole polls of three: no frame of one
    // side falls inside a cycle of the other. And the two sides take turns many times: the
    // trend does not wait for its interval and neither side starves the other. (How many
    // cycles one side gets in a row depends on the machine's scheduling, so it is not fixed.)
    const auto log = line.Log();
    std::vector<std::pair<bool, std::vector<std::string>>> runs;
    for (const std::string& r : log) {
        const bool trend = r.substr(0, 2) == "01";
        if (runs.empty() || runs.back().first != trend)
            runs.push_back({trend, {}});
        runs.back().second.push_back(r);
    }
    int trendRuns = 0;
    for (std::size_t k = 0; k < runs.size(); ++k) {
        const auto& [trend, frames] = runs[k];
        if (!trend) {
            EXPECT_EQ(frames.size() % 3, 0u) << "multidrop run " << k;
            continue;
        }
        ++trendRuns;
        // The trend's last cycle may be cut short by the stop between two channels.
        if (k + 2 < runs.size()) {
            EXPECT_EQ(frames.size() % 4, 0u) << "trend run " << k;
        }
        for (std::size_t i = 0; i < frames.size(); ++i)
            EXPECT_EQ(frames[i], "01DRR,01,000" + std::to_string(i % 4 + 1));
    }
    EXPECT_GE(trendRuns, 5);
    EXPECT_EQ(sink.Read(sink.beeps), 0);
}

TEST_F(TrendSessionTest, AStopWhileWaitingForTheLineBehindALongMultidropCycleEndsAtOnce) {
    line.SetWord(1, 1, "0001");
    flags.multidropActive = 1;
    auto session = MakeSession();
    ASSERT_TRUE(session->Prepare(SetupOf({{1, 1}}, 9999), ""));
    // The multidrop stand-in holds the line for a long cycle (silent stations).
    std::atomic<bool> release{false};
    std::atomic<bool> holding{false};
    std::thread multidrop([&] {
        std::lock_guard<TurnLock> hold(portLock);
        holding = true;
        while (!release)
            std::this_thread::sleep_for(5ms);
    });
    while (!holding)
        std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(session->Start(640));
    std::this_thread::sleep_for(100ms);  // the trend now waits for its turn
    const auto asked = Clock::now();
    session->RequestStop();
    ASSERT_TRUE(sink.WaitFor([&] { return sink.ended == 1; }, 5s));
    EXPECT_LT(sink.Read(sink.endedAt) - asked, 1s);
    session->Join();
    EXPECT_TRUE(line.Log().empty());
    EXPECT_EQ(sink.Read(sink.beeps), 0);
    release = true;
    multidrop.join();
    // The given-up turn does not block the line afterwards.
    EXPECT_TRUE(portLock.try_lock());
    portLock.unlock();
}

TEST_F(TrendSessionTest, AFullListDropsTheFiftyOldestWhilePaintsWalkIt) {
    line.SetWord(1, 1, "0100");
    auto session = MakeSession();
    session->periodOverride = 1ms;
    ASSERT_TRUE(session->Prepare(SetupOf({{1, 1}}), ""));
    std::atomic<bool> painting{true};
    std::atomic<std::size_t> longest{0};
    // A painter walking the list as the window does while the thread appends and prunes.
    std::thread painter([&] {
        while (painting) {
            std::size_t n = 0;
            session->Points().ForEach([&](std::size_t, const GraphPoint& p) { n += p.y[0] > 0; });
            longest = std::max<std::size_t>(longest, n);
        }
    });
    std::vector<std::size_t> countsAtErase;
    sink.onRepaint = [&] {
        if (sink.repaints == 500) {
            EXPECT_EQ(session->Points().Count(), 500u);
        }
        if (sink.repaints == 501)
            countsAtErase.push_back(session->Points().Count());
        if (sink.repaints == 501)
            session->RequestStop();
    };
    ASSERT_TRUE(session->Start(640));
    ASSERT_TRUE(sink.WaitFor([&] { return sink.ended == 1; }, 60s));
    painting = false;
    painter.join();
    ASSERT_EQ(countsAtErase.size(), 1u);
    EXPECT_EQ(countsAtErase[0], 451u);
    EXPECT_EQ(sink.Read(sink.erases), 1);
    EXPECT_LE(longest.load(), 500u);
}

TEST_F(TrendSessionTest, ARecordingThatCannotBeWrittenIsToldOnceAndTheTrendGoesOn) {
    line.SetWord(1, 1, "0001");
    auto session = MakeSession();
    session->periodOverride = 5ms;
    ASSERT_TRUE(session->Prepare(SetupOf({{1, 1}}), dir.File("no/such/folder/x.GRT")));
    ASSERT_TRUE(session->Start(640));
    ASSERT_TRUE(sink.WaitFor([&] { return sink.repaints >= 5; }));
    session->RequestStop();
    ASSERT_TRUE(sink.WaitFor([&] { return sink.ended == 1; }));
    const auto messages = sink.Read(sink.messages);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, kTrendRecordFailTitle);
    EXPECT_EQ(messages[0].text, kTrendRecordFailText);
}

TEST_F(TrendSessionTest, NoEnabledRowPreparesNothingAndASessionNeverStartedLeavesNoHeaderInUse) {
    auto session = MakeSession();
    const std::string path = dir.File("none.GRT");
    EXPECT_FALSE(session->Prepare(TrendSettings::Defaults(), path));
    EXPECT_FALSE(FileSize(path).has_value());

    {
        auto prepared = MakeSession();
        ASSERT_TRUE(prepared->Prepare(SetupOf({{1, 1}}), path));
        const auto header = ReadFileBytes(GraphHeaderPath(path, GraphKind::Trend));
        ASSERT_TRUE(header.has_value());
        EXPECT_EQ(DecodeTrendGraphHeader(header->data(), header->size()).inUse, 1);
    }  // the start was abandoned: the session goes, and with it the header's in-use mark
    const auto header = ReadFileBytes(GraphHeaderPath(path, GraphKind::Trend));
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(DecodeTrendGraphHeader(header->data(), header->size()).inUse, 0);
    EXPECT_EQ(flags.graphFileOpen, 0);
}

TEST_F(TrendSessionTest, AValueThatIsNotHexadecimalFailsItsChannel) {
    line.SetWord(1, 1, "12G4");
    auto session = MakeSession();
    ASSERT_TRUE(session->Prepare(SetupOf({{1, 1}}, 60), ""));
    ASSERT_TRUE(session->Start(640));
    ASSERT_TRUE(sink.WaitFor([&] { return sink.beeps >= 2; }, 10s));
    session->RequestStop();
    ASSERT_TRUE(sink.WaitFor([&] { return sink.ended == 1; }));
    EXPECT_EQ(session->Points().Count(), 0u);
}

}  // namespace
