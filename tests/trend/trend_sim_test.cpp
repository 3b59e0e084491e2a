// The trend session end to end against the controller simulator on a pseudo-terminal: ten
// channels over three controllers, a controller that falls silent, turns with a multidrop
// poller on the same line, and a prompt stop.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "base/files.h"
#include "controller_sim.h"
#include "graphdata/graph_file.h"
#include "link/frames.h"
#include "support/scratch_dir.h"
#include "trend/trend_fixture.h"
#include "viewer/viewer_document.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// The system's serial library with a log of every frame written, in the order it went out
// on the line, whichever thread wrote it.
class LoggingSerial : public sio::SerialLibrary {
  public:
    explicit LoggingSerial(std::unique_ptr<sio::SerialLibrary> inner) : inner_(std::move(inner)) {}
    int Open(int p, int rx, int tx) override { return inner_->Open(p, rx, tx); }
    int SetBaud(int p, int code) override { return inner_->SetBaud(p, code); }
    int SetFraming(int p, int parity, int stop, int data) override {
        return inner_->SetFraming(p, parity, stop, data);
    }
    int Close(int p) override { return inner_->Close(p); }
    int Dtr(int p, char c) override { return inner_->Dtr(p, c); }
    int Rts(int p, char c) override { return inner_->Rts(p, c); }
    int Write(int p, const char* data, int length) override {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            // Without STX and CR LF, as the simulator logs requests.
            std::string frame(data, static_cast<std::size_t>(length));
            if (frame.size() >= 3)
                frame = frame.substr(1, frame.size() - 3);
            log_.push_back(frame);
        }
        return inner_->Write(p, data, length);
    }
    int TakeByte(int p) override { return inner_->TakeByte(p); }
    int Waiting(int p) override { return inner_->Waiting(p); }
    int ClearRx(int p) override { return inner_->ClearRx(p); }
    int ClearTx(int p) override { return inner_->ClearTx(p); }
    int LastSystemError() override { return inner_->LastSystemError(); }
    int WaitForByte(int p, int ms) override { return inner_->WaitForByte(p, ms); }

    std::vector<std::string> Log() {
        std::lock_guard<std::mutex> guard(mutex_);
        return log_;
    }

  private:
    std::unique_ptr<sio::SerialLibrary> inner_;
    std::mutex mutex_;
    std::vector<std::string> log_;
};

// Ten channels over three controllers; channel 2 is on controller 2, channel 3 on 3.
const std::vector<ChannelSpec> kTenChannels = {
    {1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}, {1, 3}, {2, 3}, {3, 3}, {1, 300},
};

class TrendSimTest : public testing::Test {
  protected:
    void SetUp() override {
        SetStartupDir(dir.Path().string());
        sim::SimulatorOptions options;
        options.tickMs = 0;  // registers change only when the test sets them
        simulator = std::make_unique<sim::Simulator>(options);
        std::string error;
        ASSERT_TRUE(simulator->Start(dir.File("COM1"), &error)) << error;
        for (int address = 1; address <= 3; ++address) {
            ASSERT_TRUE(simulator->AddController({address, "RE9", 0, 0}));
            for (int reg = 1; reg <= 3; ++reg)
                simulator->SetRegister(address, reg, 100 * address + reg);
        }
        simulator->SetRegister(1, 300, -5);
        ASSERT_TRUE(simulator->AddController({7, "DR4", 0, 0}));
        settings.TxDelay = 0;
        settings.RxWait = 10;  // a silent controller costs 220 ms
        auto logging = std::make_unique<LoggingSerial>(sio::MakeSystemSerialLibrary());
        serial = logging.get();
        library = std::move(logging);
        link = std::make_unique<ControllerLink>(*library, settings, linkMessages);
        ASSERT_EQ(link->OpenCommPort(), 1);
    }

    void TearDown() override {
        session.reset();
        link.reset();
        simulator->Stop();
    }

    void MakeSession() {
        session = std::make_unique<TrendSession>(*link, portLock, flags.Refs(), sink);
        session->endPause = 0ms;
    }

    void StopAndWait() {
        session->RequestStop();
        ASSERT_TRUE(sink.WaitFor([&] { return sink.ended == 1; }));
        session->Join();
    }

    // Requests of an address that read register `reg` alone (the trend's reads).
    int TrendReads(int address, int reg) {
        char frame[32];
        std::snprintf(frame, sizeof frame, "%02dDRR,01,%04d", address, reg);
        int n = 0;
        for (const std::string& r : simulator->Requests(address))
            n += r == frame;
        return n;
    }

    ScratchDir dir;
    std::unique_ptr<sim::Simulator> simulator;
    CommSettings settings;
    RecordingMessageSink linkMessages;
    std::unique_ptr<sio::SerialLibrary> library;
    LoggingSerial* serial = nullptr;
    std::unique_ptr<ControllerLink> link;
    TurnLock portLock;
    TestFlags flags;
    RecordingTrendSink sink;
    std::unique_ptr<TrendSession> session;
};

TEST_F(TrendSimTest, TenChannelsOverThreeControllersAndASilentControllerInTheMiddle) {
    MakeSession();
    const std::string path = dir.File("line.GRT");
    ASSERT_TRUE(session->Prepare(SetupOf(kTenChannels, 1), path));
    ASSERT_TRUE(session->Start(800));
    ASSERT_TRUE(sink.WaitFor([&] { return sink.repaints >= 2; }));
    EXPECT_EQ(sink.Read(sink.beeps), 0);

    // Controller 2 falls silent: cycles fail at channel 2, one beep each, back to back (far
    // more often than once a second), and channel 3 is not asked.
    simulator->AddFault({2, sim::Fault::Silent, "", 0, -1});
    const std::size_t pointsBefore = session->Points().Count();
    const int channel3Before = TrendReads(3, 1);
    const int beepsBefore = sink.Read(sink.beeps);
    const int asked2Before = TrendReads(2, 1);
    const auto silentFrom = Clock::now();
    ASSERT_TRUE(sink.WaitFor([&] { return sink.beeps >= beepsBefore + 6; }, 30s));
    const auto silentFor = Clock::now() - silentFrom;
    // At most one cycle was under way when the fault came; after it no point is added.
    EXPECT_LE(session->Points().Count(), pointsBefore + 1);
    EXPECT_LE(TrendReads(3, 1), channel3Before + 1);
    const std::size_t pointsSilent = session->Points().Count();
    const int channel3Silent = TrendReads(3, 1);
    simulator->ClearFaults();
    ASSERT_TRUE(sink.WaitFor(
        [&] { return static_cast<std::size_t>(sink.repaints) >= pointsSilent + 2; }, 30s));
    StopAndWait();
    EXPECT_LT(silentFor, 6s) << "six failed cycles of 220 ms came back to back";
    // Each failed cycle asked controller 2 once and beeped once.
    const int beeps = sink.Read(sink.beeps);
    const int asked2 = TrendReads(2, 1) - asked2Before;
    EXPECT_GE(asked2, beeps - beepsBefore);
    EXPECT_LE(asked2, beeps - beepsBefore + 3);
    EXPECT_GT(TrendReads(3, 1), channel3Silent);

    session->CloseRecording();
    RecordingMessageSink viewer;
    const auto summary = ReadGraphSummary(path, GraphKind::Trend, viewer);
    ASSERT_TRUE(summary.has_value());
    EXPECT_EQ(summary->trend.channelCount, 10);
    EXPECT_EQ(summary->sampleCount, static_cast<std::int64_t>(session->Points().Count()));
    const auto bytes = ReadFileBytes(path);
    ASSERT_TRUE(bytes.has_value());
    const GraphSample first = DecodeGraphSample(bytes->data(), 60);
    const std::array<std::int32_t, 10> expected = {101, 201, 301, 102, 202, 302, 103, 203, 303, -5};
    for (std::size_t i = 0; i < 10; ++i)
        EXPECT_EQ(first.values[i], expected[i]) << "channel " << i + 1;
}

TEST_F(TrendSimTest, TheRecordingOpensInTheViewerWithTheSameChannelsAndValues) {
    TrendSettings setup = SetupOf(kTenChannels, 2);
    setup.title = "Line \xEC\x98\xA8\xEB\x8F\x84";  // Korean characters travel too
    for (std::size_t i = 0; i < 10; ++i) {
        setup.tags[i] = "Zone " + std::to_string(i + 1);
        setup.frLow[i] = -100 * static_cast<int>(i);
        setup.frHigh[i] = 400 + 10 * static_cast<int>(i);
        setup.dotPosition[i] = static_cast<int>(i % 4);
    }
    setup.enabled[5] = 0;  // nine channels, packed
    MakeSession();
    session->periodOverride = 50ms;
    const std::string path = dir.File("viewer.GRT");
    ASSERT_TRUE(session->Prepare(setup, path));
    ASSERT_TRUE(session->Start(1024));
    ASSERT_TRUE(sink.WaitFor([&] { return sink.repaints >= 3; }));
    StopAndWait();
    session->CloseRecording();

    RecordingMessageSink messages;
    ViewerDocument doc(ChooseViewerScreen(1024));
    ASSERT_TRUE(doc.Open(path, GraphKind::Trend, messages));
    doc.PrepareFirstView(messages);
    EXPECT_TRUE(messages.records.empty());
    EXPECT_EQ(doc.Title(), setup.title);
    EXPECT_EQ(doc.SamplingSeconds(), 2);
    ASSERT_EQ(doc.ChannelCount(), 9);
    EXPECT_EQ(doc.Total(), static_cast<std::int64_t>(session->Points().Count()));
    const auto channels = TrendChannels(setup);
    for (std::size_t n = 0; n < 9; ++n) {
        SCOPED_TRACE(n);
        const ViewerChannel& v = doc.Channels()[n];
        EXPECT_EQ(v.tag, channels[n].tag);
        EXPECT_EQ(v.address, channels[n].address);
        EXPECT_EQ(v.registerNo, channels[n].reg);
        EXPECT_EQ(v.frLow, channels[n].frLow);
        EXPECT_EQ(v.frHigh, channels[n].frHigh);
        EXPECT_EQ(v.dotPosition, channels[n].dotPosition);
        EXPECT_EQ(v.colour, channels[n].colour);
    }
    // The first point the viewer draws is the first sample, mapped with the viewer's scale.
    const auto points = doc.Points().Snapshot();
    ASSERT_FALSE(points.empty());
    const PixelMapping m = doc.Screen().Mapping();
    for (std::size_t n = 0; n < 9; ++n) {
        const int value = simulator->Register(channels[n].address, channels[n].reg);
        EXPECT_EQ(points[0].y[n], ValueToPixelY(value, channels[n].frLow, channels[n].frHigh, m))
            << "channel " << n + 1;
    }
    EXPECT_EQ(points[0].time, session->Points().Snapshot()[0].time);
}

TEST_F(TrendSimTest, BesideMultidropPollingCyclesAreWholeAndTakeTurns) {
    flags.multidropActive = 1;
    MakeSession();
    ASSERT_TRUE(session->Prepare(SetupOf({{1, 1}, {2, 1}, {3, 1}}, 30), ""));
    // A stand-in for the multidrop thread: two stations per polling cycle, the whole cycle
    // inside the port lock.
    std::atomic<bool> polling{true};
    std::atomic<int> multidropCycles{0};
    std::thread multidrop([&] {
        while (polling) {
            std::lock_guard<TurnLock> hold(portLock);
            for (int station = 0; station < 2; ++station) {
                const int length = BuildMultidropRead(link->TxFrame, "07", "0001");
                link->ExchangeFrame(length, 2);
            }
            ++multidropCycles;
        }
    });
    ASSERT_TRUE(session->Start(640));
    // With a sampling time of 30 s, forty trend points within seconds came back to back.
    const auto started = Clock::now();
    const int pollsBefore = multidropCycles;
    ASSERT_TRUE(sink.WaitFor(
        [&] { return multidropCycles >= pollsBefore + 40 && sink.repaints >= 40; }, 60s));
    EXPECT_LT(Clock::now() - started, 50s);
    StopAndWait();
    polling = false;
    multidrop.join();
    EXPECT_GE(multidropCycles.load(), 1);

    // The line's log split into runs of one side: whole cycles only, and many turns.
    std::vector<std::pair<bool, std::vector<std::string>>> runs;
    for (const std::string& frame : serial->Log()) {
        const bool trend = frame.rfind("07", 0) != 0;
        if (runs.empty() || runs.back().first != trend)
            runs.push_back({trend, {}});
        runs.back().second.push_back(frame);
    }
    int trendRuns = 0;
    for (std::size_t k = 0; k < runs.size(); ++k) {
        const auto& [trend, frames] = runs[k];
        if (!trend) {
            EXPECT_EQ(frames.size() % 2, 0u) << "multidrop run " << k;
            continue;
        }
        ++trendRuns;
        if (k + 2 < runs.size()) {
            EXPECT_EQ(frames.size() % 3, 0u) << "trend run " << k;
        }
        for (std::size_t i = 0; i < frames.size(); ++i) {
            char expected[32];
            std::snprintf(expected, sizeof expected, "%02dDRR,01,0001",
                          static_cast<int>(i % 3) + 1);
            EXPECT_EQ(frames[i], expected);
        }
    }
    // How often the two sides alternate depends on the scheduler (a side that is not yet
    // waiting when the other lets go is passed over); that a waiting side always gets its
    // turn is the lock's own test. Here it is enough that they took turns.
    EXPECT_GE(trendRuns, 2);
    EXPECT_EQ(sink.Read(sink.beeps), 0);
}

TEST_F(TrendSimTest, AStopDuringALongIntervalEndsAtOnce) {
    MakeSession();
    ASSERT_TRUE(session->Prepare(SetupOf(kTenChannels, 600), ""));
    ASSERT_TRUE(session->Start(640));
    ASSERT_TRUE(sink.WaitFor([&] { return sink.repaints == 1; }));
    std::this_thread::sleep_for(200ms);
    const auto asked = Clock::now();
    session->RequestStop();
    ASSERT_TRUE(sink.WaitFor([&] { return sink.ended == 1; }, 10s));
    EXPECT_LT(sink.Read(sink.endedAt) - asked, 2s);
    session->Join();
    EXPECT_EQ(TrendReads(1, 1), 1);
}

}  // namespace
