#include "trend/trend_session.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <system_error>

#include "link/frames.h"

const char* const kTrendRecordFailTitle = "Graph Data File Error !";
const char* const kTrendRecordFailText =
    "Could Not Write On Graph Data File !\nSamples May Be Missing From The File .";

namespace {

// How long a wait may last before the run flag is looked at again, for a stop that clears
// the flag without waking the thread.
constexpr std::chrono::milliseconds kFlagPoll{200};

}  // namespace

TrendSession::TrendSession(ControllerLink& link, TurnLock& portLock, TrendFlags flags,
                           TrendSink& sink)
    : link_(link), portLock_(portLock), flags_(flags), sink_(sink) {}

TrendSession::~TrendSession() {
    Shutdown();
    CloseRecording();
}

bool TrendSession::Prepare(const TrendSettings& settings, const std::string& registerPath) {
    settings_ = settings;
    channels_ = TrendChannels(settings);
    if (channels_.empty())
        return false;
    if (channels_.size() > static_cast<std::size_t>(kTrendGraphChannels))
        channels_.resize(kTrendGraphChannels);

    frames_.clear();
    for (std::size_t n = 0; n < channels_.size(); ++n) {
        const TrendChannel& c = channels_[n];
        char tx[kFrameSize];
        const int length = BuildTrendRead(tx, c.address, c.reg);
        frames_.emplace_back(tx, static_cast<std::size_t>(length));
        scales_[n] = ChannelScale{c.frLow, c.frHigh};
    }

    if (!registerPath.empty()) {
        TrendGraphHeader header;
        header.channelCount = static_cast<std::int32_t>(channels_.size());
        header.title = settings.title;
        header.samplingSeconds = settings.samplingSeconds;
        for (std::size_t n = 0; n < channels_.size(); ++n) {
            const TrendChannel& c = channels_[n];
            header.addresses[n] = c.address;
            header.tags[n] = c.tag;
            header.registers[n] = c.reg;
            header.frLow[n] = c.frLow;
            header.frHigh[n] = c.frHigh;
            header.dotPosition[n] = c.dotPosition;
            header.colours[n] = c.colour;
        }
        const bool written = recorder_.Start(registerPath, header);
        flags_.graphFileOpen = 1;
        if (!written) {
            recordFailTold_ = true;
            sink_.Message(MsgIcon::Exclamation, kTrendRecordFailTitle, kTrendRecordFailText);
        }
    }
    return true;
}

bool TrendSession::Start(int screenWidth) {
    capacity_ = TrendCapacity(screenWidth);
    mapping_ = TrendWindowMapping(screenWidth);
    points_.Clear();
    period_ = periodOverride.count() > 0
                  ? periodOverride
                  : std::chrono::milliseconds(std::int64_t{settings_.samplingSeconds} * 1000);
    if (period_.count() <= 0)
        period_ = std::chrono::milliseconds(1000);
    {
        std::lock_guard<std::mutex> guard(mutex_);
        stop_ = false;
        shutdown_ = false;
    }
    // The flags are set here rather than on the thread, so that a stop asked for before the
    // thread has begun is not undone by it.
    flags_.trendRun = 1;
    flags_.trendActive = 1;
    try {
        thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        flags_.trendRun = 0;
        flags_.trendActive = 0;
        CloseRecording();
        return false;
    }
    return true;
}

void TrendSession::RequestStop() {
    flags_.trendRun = 0;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    portLock_.wake();  // a cycle waiting for the line gives up its turn
}

void TrendSession::Shutdown() {
    flags_.trendRun = 0;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        stop_ = true;
        shutdown_ = true;
    }
    wake_.notify_all();
    portLock_.wake();
    Join();
}

void TrendSession::Join() {
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

void TrendSession::CloseRecording() {
    // The flag is shared with single monitoring: only a recording of this session clears it.
    if (!recorder_.IsOpen())
        return;
    recorder_.Close();
    flags_.graphFileOpen = 0;
}

bool TrendSession::Stopping() const {
    return stop_ || flags_.trendRun == 0;
}

bool TrendSession::WaitUntil(Clock::time_point until) {
    std::unique_lock<std::mutex> guard(mutex_);
    while (!Stopping()) {
        const auto now = Clock::now();
        if (now >= until)
            return false;
        wake_.wait_until(guard, std::min(until, now + kFlagPoll));
    }
    return true;
}

void TrendSession::Run() {
    start_ = Clock::now();
    // The next sampling tick; a cycle "consumes" every tick that has passed when it begins.
    Clock::time_point nextTick = start_;
    values_.fill(0);
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            if (Stopping())
                break;
        }
        const auto cycleStart = Clock::now();
        // Ticks that passed up to now are consumed by this cycle; the next one is the first
        // tick after its beginning.
        const auto elapsed = cycleStart - start_;
        const auto ticks = elapsed / period_;
        nextTick = start_ + (ticks + 1) * period_;

        const bool ok = Cycle();
        if (ok == false && flags_.trendActive == 0)
            break;  // the point list could not grow

        if (flags_.multidropActive) {
            // The next cycle asks for the port at once. The port lock hands the line over in
            // the order it was asked for, so a multidrop cycle that waits goes first.
            continue;
        } else if (ok) {
            if (WaitUntil(nextTick))
                break;
        } else {
            if (WaitUntil(cycleStart + failedCycleFloor))
                break;
        }
    }

    flags_.trendRun = 0;
    flags_.trendActive = 0;
    {
        std::unique_lock<std::mutex> guard(mutex_);
        wake_.wait_for(guard, endPause, [this] { return shutdown_; });
        if (shutdown_)
            return;
    }
    sink_.Ended();
}

bool TrendSession::Cycle() {
    std::unique_lock<TurnLock> portGuard;
    if (flags_.multidropActive) {
        // A stop while the multidrop cycle before this one still holds the line ends the
        // wait: the cycle is dropped without a point and without a beep.
        if (!portLock_.lock_unless([this] { return Stopping(); }))
            return true;
        portGuard = std::unique_lock<TurnLock>(portLock_, std::adopt_lock);
    }

    GraphSample sample;
    LocalDateTimeTexts(sample.date, sample.time);

    bool ok = true;
    bool stopped = false;
    for (std::size_t n = 0; n < frames_.size(); ++n) {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            if (Stopping()) {
                stopped = true;
                break;
            }
        }
        const std::string& frame = frames_[n];
        std::memcpy(link_.TxFrame, frame.data(), frame.size());
        link_.TxFrame[frame.size()] = '\0';
        int value = 0;
        bool answered = false;
        if (link_.SendFrame(static_cast<int>(frame.size())) == 1 && link_.ReceiveFrame() >= 1) {
            const std::string reply = link_.Reply();
            // A value that is not four hexadecimal digits is no reading: the cycle fails
            // rather than storing a made-up number.
            answered =
                reply.find("OK") != std::string::npos && HexToSigned(ReplyField(reply, 0), value);
        }
        if (!answered) {
            ok = false;
            break;
        }
        values_[n] = value;
    }
    if (portGuard.owns_lock())
        portGuard.unlock();

    if (stopped)
        return true;  // a stop between two channels: no point, no beep, the loop ends
    if (!ok) {
        sink_.Beep();
        return false;
    }

    sample.values = values_;
    const AddPointResult added =
        AddGraphPoint(points_, capacity_, sample.date, sample.time, values_,
                      static_cast<int>(channels_.size()), scales_, mapping_);
    if (added == AddPointResult::NoMemory) {
        flags_.trendRun = 0;
        flags_.trendActive = 0;
        sink_.Message(MsgIcon::Error, "Memory Allocation Error",
                      "Memory Fault !\nNo More Progress");
        sink_.Repaint(true);  // the emptied list leaves the window empty
        return false;
    }
    if (recorder_.IsOpen() && !recorder_.Append(sample) && recorder_.IsOpen() && !recordFailTold_) {
        recordFailTold_ = true;
        sink_.Message(MsgIcon::Exclamation, kTrendRecordFailTitle, kTrendRecordFailText);
    }
    sink_.Repaint(added == AddPointResult::AddedPruned);
    return true;
}
