/*
 * Runs single monitoring of one controller on a worker thread and turns its replies into display
 * updates, graph points and recorded samples. Start builds a SinglePlan from the setup, builds the
 * DMC poll frame once, and launches Run. Run identifies the series with WHO, registers the user
 * registers with DMS, then alternates Poll and CarryOutRequests on a drift-free schedule until a
 * stop. Operator calls from other threads only set stop_, requests_ or refreshPending_ under
 * mutex_ and signal wake_, so every exchange over link_ is made by the run's thread. Poll decodes
 * the reply, lets SingleListTracker decide which lists to set, hands the result to SingleSink and
 * then stores the point through AddPoint.
 */
#include "monitor/single_session.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <system_error>

#include "link/frames.h"

using Clock = std::chrono::steady_clock;

namespace {

// WarnRecordingOnce shows this at most once per run, whether the recording could not be created or
// a later append failed.
constexpr const char* kRecordTitle = "Graph Data File Save Failure!";
constexpr const char* kRecordText =
    "Could Not Save Graph Data On File !\nSingle Monitoring goes on without Saving.";

}  // namespace

// Takes the first code found in the order DR, GM, VS, so a reply holding both "DR" and "GM" counts
// as DR. GM gets three SV number entries and buttons but shows no SV values. VS gets one entry and
// SV1 only. Any other reply leaves every capability off.
SeriesCaps SeriesCapsFromReply(std::string_view reply) {
    SeriesCaps caps;
    if (reply.find("DR") != std::string_view::npos) {
        caps.modeList = caps.programList = caps.svNumberList = true;
        caps.svNumberEntries = 3;
        caps.svShown = {true, true, true};
        caps.svButton = {true, true, true};
    } else if (reply.find("GM") != std::string_view::npos) {
        caps.svNumberList = true;
        caps.svNumberEntries = 3;
        caps.svButton = {true, true, true};
    } else if (reply.find("VS") != std::string_view::npos) {
        caps.svNumberList = true;
        caps.svNumberEntries = 1;
        caps.svShown = {true, false, false};
        caps.svButton = {true, false, false};
    }
    return caps;
}

std::optional<SinglePoll> DecodeMonitorReply(std::string_view reply, int userCount) {
    const int total = userCount + static_cast<int>(kSingleFixedRegisters.size());
    std::vector<int> fields(static_cast<std::size_t>(total));
    for (int k = 0; k < total; ++k) {
        if (!HexToSigned(ReplyField(reply, k), fields[static_cast<std::size_t>(k)]))
            return std::nullopt;
    }
    SinglePoll poll;
    poll.user.assign(fields.begin(), fields.begin() + userCount);
    // fixed points at the first fixed field, so its indices follow the order of
    // kSingleFixedRegisters.
    const int* fixed = fields.data() + userCount;
    poll.mode = fixed[0];
    poll.status = fixed[1];
    poll.svNumber = fixed[2];
    poll.sv = {fixed[3], fixed[4], fixed[5]};
    poll.svDot = fixed[6];
    return poll;
}

std::string ScaledValueText(std::int32_t value, int dot) {
    return FormatScaledEntry(value, dot);
}

void SingleListTracker::RequestRefresh(SingleList list) {
    refresh_[static_cast<std::size_t>(list)] = true;
}

// Digital texts come from the first digitalDots.size() user values and graph texts from the values
// after them, each bounded by poll.user. A list selection is emitted only when the series has that
// list and either its value changed or the mode list was just set, or when a refresh was
// requested.
SingleDisplayUpdate SingleListTracker::Update(const SinglePoll& poll, const SeriesCaps& caps,
                                              const std::vector<int>& digitalDots,
                                              const std::vector<int>& graphDots) {
    SingleDisplayUpdate u;
    u.poll = poll;
    const std::size_t digitalCount = digitalDots.size();
    for (std::size_t i = 0; i < digitalCount && i < poll.user.size(); ++i)
        u.digitalTexts.push_back(ScaledValueText(poll.user[i], digitalDots[i]));
    for (std::size_t i = 0; i < graphDots.size() && digitalCount + i < poll.user.size(); ++i)
        u.graphTexts.push_back(ScaledValueText(poll.user[digitalCount + i], graphDots[i]));

    bool modeRefreshed = false;
    // mode_ is -1 after Reset, so a first poll that reads mode 0, 1 or 2 sets the mode list when
    // the series has one.
    if ((caps.modeList && poll.mode != mode_) || refresh_[0]) {
        u.modeSelection = poll.mode;
        modeRefreshed = true;
        // Mode 1 enables the program list and disables the SV number list; modes 0 and 2 do the
        // reverse. Any other mode value leaves both enable fields unset.
        if (poll.mode == 1) {
            u.programEnabled = true;
            u.svNumberEnabled = false;
            running_ = -1;
        } else if (poll.mode == 0 || poll.mode == 2) {
            u.programEnabled = false;
            u.svNumberEnabled = true;
        }
        mode_ = poll.mode;
    }
    if (poll.mode == 1) {
        // In mode 1, status 0x0200 gives running 1 (ON) and status 0x0000 gives 0 (OFF).
        const int running = (poll.status & kProgramRunsBit) ? 1 : 0;
        if ((caps.programList && (modeRefreshed || running != running_)) || refresh_[1])
            u.programSelection = running;
        running_ = running;
    } else {
        // The list entry is zero-based, so SV number 2 selects entry 1.
        if ((caps.svNumberList && (modeRefreshed || poll.svNumber != svNumber_)) || refresh_[2])
            u.svNumberSelection = poll.svNumber - 1;
        svNumber_ = poll.svNumber;
    }
    // The refresh flags are cleared by every Update, so each request affects a single poll.
    refresh_ = {};
    // All three SV texts use the one dot position svDot; slots the series does not show stay
    // empty.
    for (std::size_t i = 0; i < 3; ++i) {
        if (caps.svShown[i])
            u.svTexts[i] = ScaledValueText(poll.sv[i], poll.svDot);
    }
    return u;
}

// Keeps only items whose enabled field is exactly 1, digital before graph, and builds monitorList
// in that same order followed by the fixed registers. DecodeMonitorReply, Update and AddPoint
// index poll.user by this order. A sampling time of zero or less becomes one second.
SinglePlan MakeSinglePlan(const SingleMoniSetup& setup) {
    SinglePlan plan;
    plan.address = setup.address;
    plan.period = std::chrono::seconds(setup.samplingSeconds > 0 ? setup.samplingSeconds : 1);
    for (const DigitalDataItem& d : setup.digital) {
        if (d.enabled == 1)
            plan.digital.push_back(d);
    }
    for (const GraphDataItem& g : setup.graph) {
        if (g.enabled == 1)
            plan.graph.push_back(g);
    }
    for (const DigitalDataItem& d : plan.digital)
        plan.monitorList.push_back(d.reg);
    for (const GraphDataItem& g : plan.graph)
        plan.monitorList.push_back(g.reg);
    for (int reg : kSingleFixedRegisters)
        plan.monitorList.push_back(reg);
    return plan;
}

// Enabled channels are packed in setup order. With graph slots 1 and 4 enabled, they land at
// indices 0 and 1 and channelCount is 2.
SingleGraphHeader MakeSingleGraphHeader(const SingleMoniSetup& setup) {
    SingleGraphHeader h;
    h.inUse = 1;
    h.title = setup.title;
    h.address = setup.address;
    h.samplingSeconds = setup.samplingSeconds;
    int n = 0;
    for (const GraphDataItem& g : setup.graph) {
        if (g.enabled != 1)
            continue;
        h.tags[n] = g.contents;
        h.registers[n] = g.reg;
        h.frHigh[n] = g.frHigh;
        h.frLow[n] = g.frLow;
        h.dotPosition[n] = g.dotPosition;
        h.unitIndex[n] = g.unitIndex;
        h.colours[n] = g.lineColour;
        ++n;
    }
    h.channelCount = n;
    return h;
}

SingleSession::SingleSession(ControllerLink& link, SingleSink& sink, GraphPointList& points)
    : link_(link), sink_(sink), points_(points) {}

// The thread is joined before the recording is closed, so the run cannot append after the close.
SingleSession::~SingleSession() {
    RequestStop();
    Join();
    CloseRecording();
}

// Refuses while a thread is still joinable or a run is still marked running, so a finished run
// must be joined before the next Start.
bool SingleSession::Start(const SingleMoniSetup& setup, const std::string& recordPath) {
    if (thread_.joinable() || running_)
        return false;
    plan_ = MakeSinglePlan(setup);
    caps_ = SeriesCaps{};
    {
        // Commands and refresh requests left over from an earlier run are discarded under the
        // lock, because operator threads write these fields.
        std::lock_guard<std::mutex> guard(mutex_);
        stop_ = false;
        requests_ = Requests{};
        refreshPending_ = {};
    }
    tracker_.Reset();
    recordWarned_ = false;
    recordCreateFailed_ = false;
    // The DMC frame depends only on the address, so it is built once and copied into the transmit
    // buffer before each poll.
    dmcLength_ = BuildMonitorRead(dmcFrame_, plan_.address);
    // A Timing period overrides the setup; otherwise the sampling seconds are converted, so 10 s
    // becomes 10000 ms.
    period_ = timing_.period ? *timing_.period
                             : std::chrono::duration_cast<std::chrono::milliseconds>(plan_.period);

    // A failed create does not stop the run; Run reports it once at its start.
    if (!recordPath.empty())
        recordCreateFailed_ = !recorder_.Start(recordPath, MakeSingleGraphHeader(setup));

    // Set before the thread exists so that Running() is already true when Start returns true.
    // Finish clears it, and so does a failed thread creation.
    running_ = true;
    try {
        thread_ = std::thread(&SingleSession::Run, this);
    } catch (const std::system_error&) {
        running_ = false;
        recorder_.Close();
        return false;
    }
    return true;
}

// Only raises the flag. The run sees it in StopRequested or WaitUntil and leaves after the
// exchange it is making.
void SingleSession::RequestStop() {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
}

// A second call made before the run picks up the first replaces its value, so only the last
// request of each kind is carried out.
void SingleSession::RequestMode(int mode) {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        requests_.modeValue = mode;
        requests_.mode = true;
    }
    wake_.notify_all();
}

void SingleSession::RequestProgram(int run) {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        requests_.programValue = run;
        requests_.program = true;
    }
    wake_.notify_all();
}

void SingleSession::RequestSvNumber(int position) {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        requests_.svNumberValue = position;
        requests_.svNumber = true;
    }
    wake_.notify_all();
}

void SingleSession::RequestSvWrite(int index, std::int32_t value) {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        requests_.svIndex = index;
        requests_.svValue = value;
        requests_.svWrite = true;
    }
    wake_.notify_all();
}

// Does not signal wake_, because a refresh is applied only at the next good poll, not acted on at
// once.
void SingleSession::RequestRefresh(SingleList list) {
    std::lock_guard<std::mutex> guard(mutex_);
    refreshPending_[static_cast<std::size_t>(list)] = true;
}

void SingleSession::CloseRecording() {
    recorder_.Close();
}

// Joining from the run's own thread would throw, so that case is skipped.
void SingleSession::Join() {
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

bool SingleSession::StopRequested() {
    std::lock_guard<std::mutex> guard(mutex_);
    return stop_;
}

// Also returns early when a command is queued, so it can be carried out before the tick. The
// predicate also guards against spurious wakeups.
bool SingleSession::WaitUntil(Clock::time_point until) {
    std::unique_lock<std::mutex> guard(mutex_);
    wake_.wait_until(guard, until, [&] { return stop_ || requests_.Any(); });
    return stop_;
}

bool SingleSession::Exchange(int length, int attempts) {
    return link_.ExchangeFrame(length, attempts);
}

void SingleSession::WarnRecordingOnce() {
    if (recordWarned_)
        return;
    recordWarned_ = true;
    sink_.Message(MsgIcon::Exclamation, kRecordTitle, kRecordText);
}

void SingleSession::Run() {
    if (recordCreateFailed_)
        WarnRecordingOnce();

    // WHO gets two attempts. Its reply sets the series caps before the monitor list is sent.
    bool ok = Exchange(BuildWho(link_.TxFrame, plan_.address), 2);
    if (ok) {
        caps_ = SeriesCapsFromReply(link_.Reply());
        sink_.ShowSeries(caps_);
        ok = RegisterMonitorList();
    }
    // A failure of WHO or of the DMS registration ends the run before any poll.
    if (!ok) {
        sink_.ShowCommError();
        sink_.Message(MsgIcon::Error, "Communication Error !",
                      "Communication Error Occured !\nSingle Monitoring will be Stoped !");
        Finish();
        return;
    }

    const Clock::time_point start = Clock::now();
    while (!StopRequested()) {
        // Commands are carried out after every poll, good or bad, so a failing controller does not
        // hold them back.
        const bool good = Poll();
        CarryOutRequests();
        if (!good)
            continue;  // a failed poll is repeated at once
        // The next tick of the schedule start + k x period, so that samples do not drift.
        const auto sinceStart = Clock::now() - start;
        // Example: with a period of 10000 ms and 23.5 s since start, k = 2 + 1 = 3, so the next
        // poll is due at start + 30 s. A poll that overran a tick skips it instead of firing
        // twice.
        const auto k = sinceStart / period_ + 1;
        const Clock::time_point next = start + k * period_;
        bool stopping = false;
        // A wake for a command carries the command out and resumes the wait, so commands do not
        // shift the schedule.
        while (true) {
            if (WaitUntil(next)) {
                stopping = true;
                break;
            }
            CarryOutRequests();
            if (Clock::now() >= next)
                break;
        }
        if (stopping)
            break;
    }
    Finish();
}

// running_ is cleared before Ended, so Running() is already false while the sink handles Ended.
void SingleSession::Finish() {
    recorder_.Close();
    std::this_thread::sleep_for(timing_.endPause);
    running_ = false;
    sink_.Ended();
}

// monitorList always ends with the fixed registers (see MakeSinglePlan), and only the user
// registers before them are sent.
bool SingleSession::RegisterMonitorList() {
    std::vector<int> user(plan_.monitorList.begin(),
                          plan_.monitorList.end() - kSingleFixedRegisters.size());
    return Exchange(BuildMonitorList(link_.TxFrame, plan_.address, user), 3);
}

bool SingleSession::Poll() {
    // A controller that refused the last poll may have lost its monitor list (it was
    // switched off and on, or replaced): it gets the list again before the next poll.
    if (registerAgain_) {
        // On failure registerAgain_ stays set, so the next poll tries the registration again
        // first.
        if (!RegisterMonitorList()) {
            sink_.Beep();
            sink_.ShowCommError();
            return false;
        }
        registerAgain_ = false;
    }
    // The stamp is taken before the exchange, so the sample carries the time the poll was sent.
    std::string date, time;
    LocalDateTimeTexts(date, time);
    // Other commands also use the transmit buffer, so the prebuilt DMC frame is copied back before
    // each poll.
    std::memcpy(link_.TxFrame, dmcFrame_, sizeof dmcFrame_);
    std::optional<SinglePoll> poll;
    const int userCount = static_cast<int>(plan_.digital.size() + plan_.graph.size());
    // A failed exchange whose reply ClassifyReply rates as 2 asks for a new DMS before the next
    // poll. Any failure, including a reply that cannot be decoded, counts as a bad poll.
    if (Exchange(dmcLength_, 2))
        poll = DecodeMonitorReply(link_.Reply(), userCount);
    else if (ClassifyReply(link_.Reply()) == 2)
        registerAgain_ = true;
    if (!poll) {
        sink_.Beep();
        sink_.ShowCommError();
        return false;
    }
    poll->date = date;
    poll->time = time;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        for (std::size_t i = 0; i < refreshPending_.size(); ++i) {
            if (refreshPending_[i])
                tracker_.RequestRefresh(static_cast<SingleList>(i));
        }
        refreshPending_ = {};
    }
    // Dot positions follow plan order, which matches the order of the user values in the reply.
    std::vector<int> digitalDots, graphDots;
    for (const DigitalDataItem& d : plan_.digital)
        digitalDots.push_back(d.dotPosition);
    for (const GraphDataItem& g : plan_.graph)
        graphDots.push_back(g.dotPosition);
    sink_.ShowValues(tracker_.Update(*poll, caps_, digitalDots, graphDots));
    AddPoint(*poll);
    return true;
}

// Graph values are the user values that follow the digital ones. Channels beyond kGraphValueSlots
// are dropped, and unused slots stay zero.
void SingleSession::AddPoint(const SinglePoll& poll) {
    std::array<std::int32_t, kGraphValueSlots> values{};
    std::array<ChannelScale, kGraphValueSlots> scales{};
    const std::size_t first = plan_.digital.size();
    for (std::size_t k = 0; k < plan_.graph.size() && k < values.size(); ++k) {
        values[k] = poll.user[first + k];
        scales[k] = {plan_.graph[k].frLow, plan_.graph[k].frHigh};
    }
    const AddPointResult result =
        AddGraphPoint(points_, kSingleMonitorCapacity, poll.date, poll.time, values,
                      static_cast<int>(plan_.graph.size()), scales, SingleMonitorMapping());
    // Running out of memory stops the run, and no sample is recorded for this poll.
    if (result == AddPointResult::NoMemory) {
        sink_.Repaint(true);
        sink_.Message(MsgIcon::Error, "Memory Allocation Error",
                      "Memory Fault !\nNo More Progress");
        RequestStop();
        return;
    }
    if (recorder_.IsOpen()) {
        GraphSample sample;
        sample.date = poll.date;
        sample.time = poll.time;
        sample.values = values;
        // A failed append warns, at most once per run, only if the recorder is still open
        // afterwards.
        if (!recorder_.Append(sample) && recorder_.IsOpen())
            WarnRecordingOnce();
    }
    // erase is true only when AddGraphPoint pruned the oldest points.
    sink_.Repaint(result == AddPointResult::AddedPruned);
}

// Takes a snapshot and clears the queued commands under the lock, so exchanges run without holding
// mutex_. Requests made meanwhile wait for the next call. Commands run in the fixed order mode,
// program, SV number, then SV write.
void SingleSession::CarryOutRequests() {
    Requests r;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        r = requests_;
        requests_ = Requests{};
    }
    constexpr const char* kModeTitle = "Change Mode Error";
    constexpr const char* kModeText =
        "Could Not Change Mode !\nPlease Check Your Communication Line or Controller.";
    const int address = plan_.address;
    // After a command, carried out or not, the list shows the controller's state again at
    // the next good poll rather than the choice the operator made.
    if (r.mode) {
        if (!Exchange(BuildModeWrite(link_.TxFrame, address, r.modeValue), 2))
            sink_.Message(MsgIcon::Error, kModeTitle, kModeText);
        RequestRefresh(SingleList::Mode);
    }
    if (r.program) {
        if (!Exchange(BuildRunStopWrite(link_.TxFrame, address, r.programValue), 2))
            sink_.Message(MsgIcon::Error, kModeTitle, kModeText);
        RequestRefresh(SingleList::Program);
    }
    if (r.svNumber) {
        // The position is zero-based, so list position 1 is written as SV number 2.
        if (!Exchange(BuildSvNumberWrite(link_.TxFrame, address, r.svNumberValue + 1), 2))
            sink_.Message(MsgIcon::Error, kModeTitle, kModeText);
        RequestRefresh(SingleList::SvNumber);
    }
    // An SV write requests no list refresh, whether it succeeds or not.
    if (r.svWrite) {
        if (!Exchange(BuildSvWrite(link_.TxFrame, address, r.svIndex, r.svValue), 2)) {
            sink_.Message(MsgIcon::Error, "Change SV Error",
                          "Could Not Change SV !\nPlease Check Your Communication Line or "
                          "Controller.");
        }
    }
}
