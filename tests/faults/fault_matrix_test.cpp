// Every activity that uses the line, against every fault a controller can show and against
// a line that disappears in the middle of the activity. In each case the activity must say
// what failed, end within its bound (never hang), leave the files saved before it as they
// were, and work again once the controller answers or the line is back.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "base/turn_lock.h"
#include "catalogue/param_file.h"
#include "graphdata/graph_file.h"
#include "monitor/multidrop_session.h"
#include "monitor/single_session.h"
#include "transfer/download.h"
#include "transfer/sim_fixture.h"
#include "transfer/upload.h"
#include "trend/trend_session.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The five activities under test. Upload and Download share RunTransfer, and the other three each
// have their own Run method.
enum class Activity { Upload, Download, Single, Multidrop, Trend };
// The first six troubles are injected into the simulator through Inject. LineGone is not injected;
// the simulator is stopped partway through the activity instead. Fails treats HighBit as the one
// trouble an activity gets through.
enum class Trouble { Silent, Refuse, Cut, HighBit, Slow, Flood, LineGone };

// Gives the label used in SCOPED_TRACE, so a failed expectation names its activity and trouble.
// "?" is returned only for a value outside the enum.
const char* Name(Activity a) {
    switch (a) {
        case Activity::Upload: return "upload";
        case Activity::Download: return "download";
        case Activity::Single: return "single monitoring";
        case Activity::Multidrop: return "multidrop";
        case Activity::Trend: return "trend";
    }
    return "?";
}

const char* Name(Trouble t) {
    switch (t) {
        case Trouble::Silent: return "silent";
        case Trouble::Refuse: return "refuse";
        case Trouble::Cut: return "cut";
        case Trouble::HighBit: return "highbit";
        case Trouble::Slow: return "slow";
        case Trouble::Flood: return "flood";
        case Trouble::LineGone: return "line gone";
    }
    return "?";
}

// What one run of an activity showed: the boxes, the values and texts, whether it worked.
struct Seen {
    // Guards every field below. Session threads write them through the sinks while the test thread
    // reads them and waits on them.
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> messages;  // "title|text"
    int goodSamples = 0;                // values or points that arrived
    int failures = 0;                   // "C_Err", "Comm ", failed cycles
    // Set by a sink's Ended. RunSingle sets it back to false before it starts a replacement
    // session.
    bool ended = false;

    // Every sink update goes through Note, so a WaitFor predicate sees each change. The notify
    // comes after the guard is released, so a woken waiter does not block at once on the lock the
    // notifier still holds.
    void Note(const std::function<void()>& change) {
        {
            std::lock_guard<std::mutex> g(lock);
            change();
        }
        changed.notify_all();
    }
    // Returns a copy of one field, taken under the lock, so the test thread never reads a value
    // while a session thread is halfway through writing it.
    template <class T>
    T Read(const T& field) {
        std::lock_guard<std::mutex> g(lock);
        return field;
    }
    // The predicate is checked under the lock before any wait and again on each wake. The result
    // is false only when the bound runs out with the predicate still false.
    bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds bound) {
        std::unique_lock<std::mutex> g(lock);
        return changed.wait_for(g, bound, done);
    }
};

// Message sink for the transfers, recording each box as "title|text". AskYesNo records the
// question and then always answers yes, so a transfer that asks something never blocks the test.
class SeenMessages : public MessageSink {
  public:
    explicit SeenMessages(Seen& seen) : seen_(seen) {}
    void Show(MsgIcon, const std::string& title, const std::string& text) override {
        seen_.Note([&] { seen_.messages.push_back(title + "|" + text); });
    }
    bool AskYesNo(const std::string& title, const std::string& text) override {
        Show(MsgIcon::Question, title, text);
        return true;
    }

  private:
    Seen& seen_;
};

// Each values update counts as a good sample and each comm error as a failure. Series, beeps and
// repaints are ignored.
class SingleRecorder : public SingleSink {
  public:
    explicit SingleRecorder(Seen& seen) : seen_(seen) {}
    void ShowSeries(const SeriesCaps&) override {}
    void ShowValues(const SingleDisplayUpdate&) override {
        seen_.Note([&] { ++seen_.goodSamples; });
    }
    void ShowCommError() override { seen_.Note([&] { ++seen_.failures; }); }
    void Beep() override {}
    void Repaint(bool) override {}
    void Message(MsgIcon, const std::string& title, const std::string& text) override {
        seen_.Note([&] { seen_.messages.push_back(title + "|" + text); });
    }
    void Ended() override { seen_.Note([&] { seen_.ended = true; }); }

  private:
    Seen& seen_;
};

// A first value of "Comm " marks a failed cycle; any other value counts as a good sample.
class MultidropRecorder : public MultidropSink {
  public:
    explicit MultidropRecorder(Seen& seen) : seen_(seen) {}
    void ShowValues(int, const std::string& value1, const std::string&) override {
        seen_.Note([&] {
            if (value1 == "Comm ")
                ++seen_.failures;
            else
                ++seen_.goodSamples;
        });
    }
    void ShowLamps(int, int) override {}
    void Beep() override {}
    void Started() override {}
    void Ended() override { seen_.Note([&] { seen_.ended = true; }); }

  private:
    Seen& seen_;
};

// For trend, a beep is the only failure signal and a repaint is the only sign a point arrived, so
// the trend cases judge the run by these two counts.
class TrendRecorder : public TrendSink {
  public:
    explicit TrendRecorder(Seen& seen) : seen_(seen) {}
    void Beep() override { seen_.Note([&] { ++seen_.failures; }); }
    void Repaint(bool) override { seen_.Note([&] { ++seen_.goodSamples; }); }
    void Message(MsgIcon, const std::string& title, const std::string& text) override {
        seen_.Note([&] { seen_.messages.push_back(title + "|" + text); });
    }
    void Ended() override { seen_.Note([&] { seen_.ended = true; }); }

  private:
    Seen& seen_;
};

const std::string kUploadNoResponse =
    "UpLoad Error !|UpLoad Failure ! - No Response\nPlease Check Your Communication Line !";

class FaultMatrixTest : public SimLineTest {
  protected:
    // Saves a fresh set to KEPT.PAR and keeps its bytes, so the test body can compare the file
    // after every case. comPath is the name under which the simulator comes back after the line is
    // cut.
    void SetUp() override {
        SimLineTest::SetUp();
        identity = AddController(1, "RE9", 0, 0x33);
        set = FreshSetFor(identity);
        // A set saved before the trouble: it must come through unchanged.
        parPath = (scratch.Path() / "KEPT.PAR").string();
        // A fatal failure here means the test body is not run.
        ASSERT_TRUE(SaveParamFile(set, parPath, linkMessages));
        parBytes = *ReadFileBytes(parPath);
        comPath = (std::filesystem::path(StartupDir()) / "COM1").string();
    }

    // No caller passes LineGone here, since each Run method skips Inject for it. LineGone would
    // otherwise fall through to Flood.
    void Inject(Trouble trouble) {
        const sim::Fault fault = trouble == Trouble::Silent    ? sim::Fault::Silent
                                 : trouble == Trouble::Refuse  ? sim::Fault::Refuse
                                 : trouble == Trouble::Cut     ? sim::Fault::CutReply
                                 : trouble == Trouble::HighBit ? sim::Fault::HighBitBytes
                                 : trouble == Trouble::Slow    ? sim::Fault::SlowReply
                                                               : sim::Fault::Flood;
        // Slow: the first byte comes well after the reply wait ((RxWait + 1) x 20 ms).
        simulator->SetSlowReplyDelay(600);
        simulator->AddFault({1, fault, "", 0, -1});
    }

    // The line goes away (the simulator ends, its device and link with it), then comes back
    // as a new device under the same name.
    void CutTheLine() { simulator->Stop(); }
    // The controller is added again after the restart, so that address 1 answers on the new
    // device.
    void BringTheLineBack() {
        std::string error;
        // A failed assertion here returns only from this helper. The caller goes on, and the later
        // expectations then fail.
        ASSERT_TRUE(simulator->Start(comPath, &error)) << error;
        AddController(1, "RE9", 0, 0x33);
    }

    void RunCase(Activity activity, Trouble trouble);
    void RunTransfer(Activity activity, Trouble trouble);
    void RunSingle(Trouble trouble);
    void RunMultidrop(Trouble trouble);
    void RunTrend(Trouble trouble);

    // Before the line is cut in the middle of a transfer, the replies are slowed (well within
    // the reply wait) so that the cut falls between the transfer's requests.
    void SlowDownTransfer() {
        // 60 ms per reply keeps each reply inside the reply wait but makes a transfer last long
        // enough for the cut to land between its requests.
        simulator->SetSlowReplyDelay(60);
        simulator->AddFault({1, sim::Fault::SlowReply, "", 0, -1});
    }
    // Polls every 2 ms until the simulator has logged n requests to address 1, or 20 s have
    // passed. Running out of time is not a failure here, and the caller cuts the line either way.
    void WaitForRequests(std::size_t n) {
        const auto deadline = Clock::now() + 20s;
        while (simulator->Requests(1).size() < n && Clock::now() < deadline)
            std::this_thread::sleep_for(2ms);
    }

    // The order matters. Faults are cleared first, so the drained slow replies stay the last slow
    // ones; the line comes back last, after the clearing.
    void Heal(Trouble trouble) {
        simulator->ClearFaults();
        // Replies of a slow controller still on their way arrive while nobody asks: the next
        // request must not take them for its reply.
        if (trouble == Trouble::Slow)
            std::this_thread::sleep_for(1500ms);
        if (trouble == Trouble::LineGone)
            BringTheLineBack();
    }

    ScratchDir scratch;
    ConnectedModel identity;
    ParamSet set;
    std::string parPath;
    Bytes parBytes;
    std::string comPath;
    // Shared with the multidrop and trend sessions. After each of those ends, RunMultidrop checks
    // that the session left it free.
    TurnLock portLock;
};

// Runs `work` with a bound: the test fails instead of hanging when it does not end.
template <class F>
auto Bounded(F work, std::chrono::seconds bound) {
    auto done = std::async(std::launch::async, std::move(work));
    const bool inTime = done.wait_for(bound) == std::future_status::ready;
    EXPECT_TRUE(inTime) << "did not end within " << bound.count() << " s";
    // The future from std::async blocks in its destructor until the work ends. Returning or
    // throwing would therefore hang as well, and aborting is the only way out.
    if (!inTime)
        std::abort();  // a hang: stop here rather than block the whole run
    return done.get();
}

// Bytes with the high bit set are dropped by the link, so such a reply still counts.
bool Fails(Trouble trouble) {
    // For example, Silent gives true, so a transfer must return 0 and show a box. HighBit gives
    // false, so the transfer must return 1.
    return trouble != Trouble::HighBit;
}

// Every wait in the matrix uses this same 30 s bound, so no case can hang the run for longer.
constexpr auto kBound = 30s;

void FaultMatrixTest::RunCase(Activity activity, Trouble trouble) {
    // The request log is cleared so that WaitForRequests counts only this case's requests. Faults
    // are cleared again at the end, so the next case starts clean even when an assertion returned
    // early from the Run method.
    simulator->ClearRequests();
    switch (activity) {
        case Activity::Upload:
        case Activity::Download:
            RunTransfer(activity, trouble);
            break;
        case Activity::Single:
            RunSingle(trouble);
            break;
        case Activity::Multidrop:
            RunMultidrop(trouble);
            break;
        case Activity::Trend:
            RunTrend(trouble);
            break;
    }
    simulator->ClearFaults();
}

void FaultMatrixTest::RunTransfer(Activity activity, Trouble trouble) {
    // The same lambda serves the troubled run and the run after healing. An upload works on a copy
    // of set. The result is 1 when the transfer worked and 0 when it failed.
    auto transfer = [this, activity](Seen& seen) {
        SeenMessages messages(seen);
        RecordingProgressSink progress;
        if (activity == Activity::Upload) {
            ParamSet scratchSet = set;
            return UploadParameters(*link, scratchSet, 1, progress, messages);
        }
        return DownloadParameters(*link, set, 1, kAllGroups, progress, messages, 20ms);
    };
    Seen seen;
    // The transfer runs on its own thread, the test waits for three requests and then cuts the
    // line, so the cut falls in the middle of the transfer.
    if (trouble == Trouble::LineGone) {
        SlowDownTransfer();
        auto running = std::async(std::launch::async, transfer, std::ref(seen));
        WaitForRequests(3);
        CutTheLine();
        ASSERT_EQ(running.wait_for(kBound), std::future_status::ready) << "hangs";
        EXPECT_EQ(running.get(), 0);
    } else {
        Inject(trouble);
        const int result = Bounded([&] { return transfer(seen); }, kBound);
        EXPECT_EQ(result, Fails(trouble) ? 0 : 1);
    }
    // The prefix test uses rfind at position 0. An upload must name "UpLoad Error !" first; a
    // download may name either title.
    if (Fails(trouble)) {
        ASSERT_FALSE(seen.messages.empty()) << "says nothing";
        const std::string& first = seen.messages.front();
        const bool named = first.rfind("UpLoad Error !|", 0) == 0 ||
                           (activity == Activity::Download && first.rfind("DownLoad Error !|", 0) == 0);
        EXPECT_TRUE(named) << first;
    }
    // After healing, a fresh Seen and the same lambda must give 1. This shows that the link
    // recovers without being reopened here.
    Heal(trouble);
    Seen again;
    EXPECT_EQ(Bounded([&] { return transfer(again); }, kBound), 1) << "does not work again";
}

void FaultMatrixTest::RunSingle(Trouble trouble) {
    SingleMoniSetup setup;
    setup.address = 1;
    setup.samplingSeconds = 1;
    setup.digital[0] = {1, "PV", 1, 0, 0};
    setup.digitalCount = 1;
    setup.graph[0] = {1, "PV", 1, 0, 1000, 0, 0, 0x0000FF};
    setup.graphCount = 1;
    const std::string record = (scratch.Path() / "S.GRS").string();

    Seen seen;
    SingleRecorder sink(seen);
    GraphPointList points;
    auto session = std::make_unique<SingleSession>(*link, sink, points);
    session->SetTiming({50ms, 100ms});
    // For LineGone nothing is injected. The session must first deliver two good samples, so that
    // the cut happens during a working run.
    if (trouble != Trouble::LineGone)
        Inject(trouble);
    ASSERT_TRUE(session->Start(setup, record));
    if (trouble == Trouble::LineGone) {
        ASSERT_TRUE(seen.WaitFor([&] { return seen.goodSamples >= 2; }, kBound));
        CutTheLine();
        // After the cut only a comm error is required; the session is not required to end.
        EXPECT_TRUE(seen.WaitFor([&] { return seen.failures >= 1; }, kBound)) << "no C_Err";
    } else if (Fails(trouble)) {
        // The controller fails from the start: the run says so and ends.
        EXPECT_TRUE(seen.WaitFor([&] { return seen.ended; }, kBound)) << "does not end";
        EXPECT_FALSE(seen.messages.empty()) << "says nothing";
    } else {
        EXPECT_TRUE(seen.WaitFor([&] { return seen.goodSamples >= 2; }, kBound));
    }
    Heal(trouble);
    // A session that ended is replaced by a new one on the same sink, points and record path.
    // ended is reset so its old value is not mistaken for the new session's end.
    if (seen.Read(seen.ended)) {
        session = std::make_unique<SingleSession>(*link, sink, points);
        session->SetTiming({50ms, 100ms});
        seen.Note([&] { seen.ended = false; });
        ASSERT_TRUE(session->Start(setup, record));
    }
    // The count is taken after healing, so two samples from before the trouble cannot satisfy the
    // wait; for example, 5 before requires 7.
    const int before = seen.Read(seen.goodSamples);
    EXPECT_TRUE(seen.WaitFor([&] { return seen.goodSamples >= before + 2; }, kBound))
        << "does not work again";
    // The session must stop within the bound. The record file, written across any restart, must
    // then read back with at least two samples.
    session->RequestStop();
    Bounded([&] { session->Join(); return 0; }, kBound);
    RecordingMessageSink reader;
    const auto summary = ReadGraphSummary(record, GraphKind::Single, reader);
    ASSERT_TRUE(summary) << "the recording is not readable";
    EXPECT_GE(summary->sampleCount, 2);
}

void FaultMatrixTest::RunMultidrop(Trouble trouble) {
    MultiDropTable table;
    table.rows[0] = {"01", "Furnace", "0001", "PV", 0, "", "", 0, 0};
    table.count = 1;
    // The session gets both counters by reference. run is set to 0 before Stop.
    std::atomic<int> run{0}, active{0};
    Seen seen;
    MultidropRecorder sink(seen);
    MultidropSession session(*link, portLock, run, active, sink, {0ms, 20ms});
    if (trouble != Trouble::LineGone)
        Inject(trouble);
    ASSERT_TRUE(session.Start(table));
    if (trouble == Trouble::LineGone) {
        ASSERT_TRUE(seen.WaitFor([&] { return seen.goodSamples >= 2; }, kBound));
        CutTheLine();
    }
    // LineGone counts as failing too, so every case except HighBit must show at least one "Comm "
    // cycle.
    if (Fails(trouble)) {
        EXPECT_TRUE(seen.WaitFor([&] { return seen.failures >= 1; }, kBound)) << "no \"Comm \"";
    }
    Heal(trouble);
    const int before = seen.Read(seen.goodSamples);
    EXPECT_TRUE(seen.WaitFor([&] { return seen.goodSamples >= before + 2; }, kBound))
        << "does not work again";
    run = 0;
    session.Stop();
    Bounded([&] { session.Join(); return 0; }, kBound);
    // try_lock succeeds only if the ended session let go of portLock. The lock is released right
    // away so the next case can take it.
    EXPECT_TRUE(portLock.try_lock()) << "the line is left taken";
    portLock.unlock();
}

void FaultMatrixTest::RunTrend(Trouble trouble) {
    TrendSettings settings = TrendSettings::Defaults();
    settings.samplingSeconds = 1;
    settings.enabled[0] = 1;
    settings.addresses[0] = 1;
    settings.tags[0] = "PV";
    settings.registers[0] = 1;
    settings.frLow[0] = 0;
    settings.frHigh[0] = 1000;
    settings.enabledCount = 1;
    const std::string record = (scratch.Path() / "T.GRT").string();
    // The four flags go to the session by reference through TrendFlags.
    std::atomic<int> active{0}, run{0}, multidrop{0}, fileOpen{0};
    Seen seen;
    TrendRecorder sink(seen);
    TrendSession session(*link, portLock, TrendFlags{active, run, multidrop, fileOpen}, sink);
    session.periodOverride = 100ms;
    session.endPause = 20ms;
    if (trouble != Trouble::LineGone)
        Inject(trouble);
    ASSERT_TRUE(session.Prepare(settings, record));
    ASSERT_TRUE(session.Start(640));
    if (trouble == Trouble::LineGone) {
        ASSERT_TRUE(seen.WaitFor([&] { return seen.goodSamples >= 2; }, kBound));
        CutTheLine();
    }
    if (Fails(trouble)) {
        EXPECT_TRUE(seen.WaitFor([&] { return seen.failures >= 1; }, kBound)) << "no beep";
    }
    Heal(trouble);
    const int before = seen.Read(seen.goodSamples);
    EXPECT_TRUE(seen.WaitFor([&] { return seen.goodSamples >= before + 2; }, kBound))
        << "does not work again";
    session.RequestStop();
    Bounded([&] { session.Join(); return 0; }, kBound);
    // The recording is closed after Join, before its file is read back for the sample count.
    session.CloseRecording();
    RecordingMessageSink reader;
    const auto summary = ReadGraphSummary(record, GraphKind::Trend, reader);
    ASSERT_TRUE(summary) << "the recording is not readable";
    EXPECT_GE(summary->sampleCount, 2);
}

// Runs 5 activities against 7 troubles, 35 cases, in order, on one simulator and link. After every
// case the saved set must still match its bytes from SetUp. The loop stops at the first fatal
// failure, because later cases would start on a line left in an unknown state.
TEST_F(FaultMatrixTest, EveryActivitySaysWhatFailedNeverHangsKeepsFilesAndRecovers) {
    const Activity activities[] = {Activity::Upload, Activity::Download, Activity::Single,
                                   Activity::Multidrop, Activity::Trend};
    const Trouble troubles[] = {Trouble::Silent, Trouble::Refuse, Trouble::Cut,
                                Trouble::HighBit, Trouble::Slow, Trouble::Flood,
                                Trouble::LineGone};
    for (const Activity activity : activities) {
        for (const Trouble trouble : troubles) {
            SCOPED_TRACE(std::string(Name(activity)) + " / " + Name(trouble));
            RunCase(activity, trouble);
            EXPECT_EQ(*ReadFileBytes(parPath), parBytes) << "the saved set is untouched";
            if (HasFatalFailure())
                return;
        }
    }
}

}  // namespace
