// A single monitoring run: one controller polled on a thread of its own at the sampling time
// of the setup. The run identifies the controller (WHO), registers its monitor list once
// (DMS), then polls all values with one short request (DMC) per sampling tick, shows them,
// adds a graph point, records a sample and carries out the operator's commands (mode,
// program run/stop, SV number, set value). It talks to the window only through SingleSink.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/messages.h"
#include "graphdata/graph_file.h"
#include "graphdata/graph_points.h"
#include "link/transport.h"
#include "monitor/single_setup.h"

// What the operator may do with the connected series, from the WHO reply.
struct SeriesCaps {
    bool modeList = false;
    bool programList = false;
    bool svNumberList = false;
    int svNumberEntries = 0;         // "SV1".."SV3" entries of the SV number list
    std::array<bool, 3> svShown{};   // SV1..SV3 values shown
    std::array<bool, 3> svButton{};  // "Set SV1".."Set SV3" and their value boxes usable
};
// Searches the reply for "DR", "GM" and "VS" in that order.
SeriesCaps SeriesCapsFromReply(std::string_view reply);

// Fixed registers every poll reads after the user registers.
constexpr std::array<int, 7> kSingleFixedRegisters = {100, 18, 300, 301, 302, 303, 614};
// Bit of the status register (0018) that is set while the controller's program runs.
constexpr int kProgramRunsBit = 0x200;

// The values of one good poll (16-bit words widened to 32 bits).
struct SinglePoll {
    std::vector<std::int32_t> user;  // the N user values, in monitor list order
    int mode = 0;                    // 0 LOCAL, 1 PROGRAM, 2 REMOTE
    int status = 0;
    int svNumber = 0;  // 1..3
    std::array<std::int32_t, 3> sv{};
    int svDot = 0;
    std::string date, time;
};
// Decodes the reply to DMC: N user fields, then the seven fixed ones. Nothing when a field
// is missing or is not four upper-case hex digits.
std::optional<SinglePoll> DecodeMonitorReply(std::string_view reply, int userCount);

// The operator lists of the display.
enum class SingleList { Mode, Program, SvNumber };

// What the display shows after a good poll. Lists change only where a field is set.
struct SingleDisplayUpdate {
    std::vector<std::string> digitalTexts;  // one per active digital item
    std::vector<std::string> graphTexts;    // one per graph channel
    std::optional<int> modeSelection;       // the mode list was refreshed to this entry
    // After a mode refresh: the program list (and its label) and the SV number list are
    // enabled or disabled; a disabled list loses its selection.
    std::optional<bool> programEnabled;
    std::optional<bool> svNumberEnabled;
    std::optional<int> programSelection;   // 0 OFF, 1 ON
    std::optional<int> svNumberSelection;  // entry (SV number - 1)
    std::array<std::optional<std::string>, 3> svTexts;
    SinglePoll poll;  // the controller's state, for the questions
};

// The list selections the display remembers between polls. Refresh requests (after the
// operator answered No, or after a command was carried out) make the next poll set the
// list again.
class SingleListTracker {
  public:
    void Reset() { *this = SingleListTracker(); }
    void RequestRefresh(SingleList list);
    SingleDisplayUpdate Update(const SinglePoll& poll, const SeriesCaps& caps,
                               const std::vector<int>& digitalDots,
                               const std::vector<int>& graphDots);

  private:
    int mode_ = -1;
    int running_ = -1;
    int svNumber_ = -1;
    std::array<bool, 3> refresh_{};
};

// The value text of a scaled integer: value / 10^dot with exactly dot decimals.
std::string ScaledValueText(std::int32_t value, int dot);

// How a run reaches the window. Every call comes from the run's thread.
class SingleSink {
  public:
    virtual ~SingleSink() = default;
    // Fills the operator lists for the connected series.
    virtual void ShowSeries(const SeriesCaps& caps) = 0;
    virtual void ShowValues(const SingleDisplayUpdate& update) = 0;
    // "C_Err" in every digital and graph value.
    virtual void ShowCommError() = 0;
    virtual void Beep() = 0;
    // The graph changed; `erase` when the oldest points were dropped.
    virtual void Repaint(bool erase) = 0;
    // A message box; returns when it has been closed.
    virtual void Message(MsgIcon icon, const std::string& title, const std::string& text) = 0;
    // The run has ended (after its one-second pause).
    virtual void Ended() = 0;
};

// The active items and the register list of a run, built from the setup.
struct SinglePlan {
    std::vector<DigitalDataItem> digital;
    std::vector<GraphDataItem> graph;
    std::vector<int> monitorList;  // user registers then the fixed ones
    int address = 1;
    std::chrono::seconds period{10};
};
SinglePlan MakeSinglePlan(const SingleMoniSetup& setup);
// The header of a recording of this setup: the graph channels packed from index 0.
SingleGraphHeader MakeSingleGraphHeader(const SingleMoniSetup& setup);

class SingleSession {
  public:
    struct Timing {
        std::chrono::milliseconds endPause{1000};  // between the end of polling and Ended()
        // Replaces the sampling time of the setup (tests run fast sessions with it).
        std::optional<std::chrono::milliseconds> period;
    };

    SingleSession(ControllerLink& link, SingleSink& sink, GraphPointList& points);
    ~SingleSession();  // stops the run and waits for its thread
    SingleSession(const SingleSession&) = delete;
    SingleSession& operator=(const SingleSession&) = delete;

    void SetTiming(Timing timing) { timing_ = timing; }

    // Starts a run of `setup`. With a `recordPath` the register file is created and its
    // header written with inUse 1 first. False (nothing running, any header closed again)
    // when the thread could not be started.
    bool Start(const SingleMoniSetup& setup, const std::string& recordPath);

    // Asks the run to end: it wakes at once, finishes the exchange in flight and ends.
    void RequestStop();
    // Operator commands, carried out by the run's thread as soon as it is free.
    void RequestMode(int mode);
    void RequestProgram(int run);
    void RequestSvNumber(int position);
    void RequestSvWrite(int index, std::int32_t value);
    // The list is set back to the controller's state at the next good poll.
    void RequestRefresh(SingleList list);

    // Rewrites the recording's header with inUse 0; later samples are not appended.
    void CloseRecording();
    bool Recording() const { return recorder_.IsOpen(); }
    // True from Start until the thread has left its loop and reported Ended().
    bool Running() const { return running_.load(); }
    // Waits for the thread (after RequestStop).
    void Join();

    const SinglePlan& Plan() const { return plan_; }
    const SeriesCaps& Caps() const { return caps_; }

  private:
    struct Requests {
        bool mode = false, program = false, svNumber = false, svWrite = false;
        int modeValue = 0, programValue = 0, svNumberValue = 0, svIndex = 0;
        std::int32_t svValue = 0;
        bool Any() const { return mode || program || svNumber || svWrite; }
    };

    void Run();
    bool Exchange(int length, int attempts);
    bool Poll();
    // Sends the monitor list (DMS) of the run; false when the controller did not take it.
    bool RegisterMonitorList();
    bool registerAgain_ = false;
    void CarryOutRequests();
    void AddPoint(const SinglePoll& poll);
    void WarnRecordingOnce();
    // Waits until `until`, a stop or an operator request; true when stopping.
    bool WaitUntil(std::chrono::steady_clock::time_point until);
    bool StopRequested();
    void Finish();

    ControllerLink& link_;
    SingleSink& sink_;
    GraphPointList& points_;
    Timing timing_;
    SinglePlan plan_;
    SeriesCaps caps_;
    GraphRecorder recorder_;
    bool recordWarned_ = false;
    bool recordCreateFailed_ = false;
    std::chrono::milliseconds period_{10000};
    int dmcLength_ = 0;
    char dmcFrame_[kFrameSize] = {};

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    Requests requests_;
    SingleListTracker tracker_;  // touched by the thread; refresh requests under mutex_
    std::array<bool, 3> refreshPending_{};

    std::thread thread_;
    std::atomic<bool> running_{false};
};
