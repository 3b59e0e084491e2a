// A trend session: samples the enabled channels of a trend setup once per sampling interval
// on a thread of its own (TrendThread), keeps the recent points for the trend window and,
// when asked, records every sample into a ".GRT"/".hdt" recording.
//
// Each cycle reads one register per channel with a single DRR exchange, in channel order;
// the first channel that fails drops the cycle (one beep, no point, no sample) and the cycle
// is repeated. Cycles follow a steady-clock schedule, tick k at start + k x period, so the
// samples do not drift. While multidrop polling runs, a whole cycle holds the port lock and
// cycles follow each other back to back, as the sampling time cannot be kept then.
//
// The session talks to its window only through TrendSink.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/messages.h"
#include "base/turn_lock.h"
#include "graphdata/graph_file.h"
#include "graphdata/graph_points.h"
#include "link/transport.h"
#include "trend/trend_settings.h"

// What the session tells its window. Called on the sampling thread; an implementation must
// not block it for long (the UI queues each call to its own thread).
class TrendSink {
  public:
    virtual ~TrendSink() = default;
    // A cycle failed: one beep.
    virtual void Beep() = 0;
    // A point was added; `erase` when the oldest points were dropped first, so that the
    // whole graph must be drawn again.
    virtual void Repaint(bool erase) = 0;
    // A message box owned by the main window (memory failure, a recording not written).
    virtual void Message(MsgIcon icon, const std::string& title, const std::string& text) = 0;
    // The sampling thread has finished (UM_TREND_ENDED). The last call of the thread.
    virtual void Ended() = 0;
};

// The flags the session shares with the main window.
struct TrendFlags {
    std::atomic<int>& trendActive;      // the thread samples
    std::atomic<int>& trendRun;         // the thread keeps going while set
    std::atomic<int>& multidropActive;  // multidrop polling runs beside the trend
    std::atomic<int>& graphFileOpen;    // a recording is open
};

// Texts of the message a recording that cannot be written gives, once per session.
extern const char* const kTrendRecordFailTitle;
extern const char* const kTrendRecordFailText;

class TrendSession {
  public:
    TrendSession(ControllerLink& link, TurnLock& portLock, TrendFlags flags, TrendSink& sink);
    // Stops the thread (without the end pause) and closes the recording.
    ~TrendSession();
    TrendSession(const TrendSession&) = delete;
    TrendSession& operator=(const TrendSession&) = delete;

    // Builds the channel list and the request frames from the enabled rows and, when
    // `registerPath` is not empty, creates the recording (header with inUse 1). False when
    // no row is enabled; nothing is created then.
    bool Prepare(const TrendSettings& settings, const std::string& registerPath);
    // Creates the point list for a screen `screenWidth` pixels wide and starts the sampling
    // thread. False when the thread cannot be created; the recording is then closed.
    bool Start(int screenWidth);
    // Asks the thread to stop: it wakes at once and ends after the exchange in flight.
    void RequestStop();
    // Stops the thread at once (no end pause, no end report) and waits for it.
    void Shutdown();
    // Waits for a thread that has reported its end.
    void Join();
    // Rewrites the header with inUse 0 and stops appending. Later calls do nothing.
    void CloseRecording();

    bool Recording() const { return recorder_.IsOpen(); }
    // True until a stop was asked for or the thread ended by itself.
    bool Running() const { return flags_.trendRun != 0; }
    const TrendSettings& Settings() const { return settings_; }
    const std::vector<TrendChannel>& Channels() const { return channels_; }
    const std::vector<std::string>& Frames() const { return frames_; }
    GraphPointList& Points() { return points_; }
    const GraphPointList& Points() const { return points_; }
    int SamplingSeconds() const { return settings_.samplingSeconds; }

    // Pause before the end report (one second); tests make it shorter.
    std::chrono::milliseconds endPause{1000};
    // The shortest time from the start of a failed cycle to the start of the next, so that
    // a line that fails at once (a closed port) does not spin the processor or beep without
    // pause.
    std::chrono::milliseconds failedCycleFloor{100};
    // Replaces the sampling period (tests run many cycles fast).
    std::chrono::milliseconds periodOverride{0};

  private:
    using Clock = std::chrono::steady_clock;
    void Run();
    // One cycle; true when every channel answered.
    bool Cycle();
    // Waits until `until` or a stop; true when stopped.
    bool WaitUntil(Clock::time_point until);
    bool Stopping() const;

    ControllerLink& link_;
    TurnLock& portLock_;
    TrendFlags flags_;
    TrendSink& sink_;

    TrendSettings settings_;
    std::vector<TrendChannel> channels_;
    std::vector<std::string> frames_;
    std::array<ChannelScale, kGraphValueSlots> scales_{};
    std::array<std::int32_t, kGraphValueSlots> values_{};
    GraphPointList points_;
    std::size_t capacity_ = 0;
    PixelMapping mapping_{};
    GraphRecorder recorder_;
    bool recordFailTold_ = false;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::atomic<bool> stop_{false};  // set under mutex_, so that a wait cannot miss it
    bool shutdown_ = false;  // under mutex_
    std::thread thread_;
    Clock::time_point start_;
    std::chrono::milliseconds period_{1000};
};
