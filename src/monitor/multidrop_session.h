// The multidrop run: a thread that polls every row of the multidrop table in turn, over and
// over, and reports each row's values, input state and alarm lamps to a sink.
//
// A cycle over the rows holds the port lock from its first request to its last reply and
// releases it before the next cycle, so that a trend run sharing the line samples between two
// cycles. A stop is seen before every request: the lock is released at once and the thread
// ends after its closing pause.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/turn_lock.h"
#include "link/frames.h"
#include "link/transport.h"
#include "monitor/multidrop_table.h"

// What the run reports. Calls come from the run's thread; the UI carries them over to its own
// thread, where a call for a panel that is gone has no effect.
class MultidropSink {
  public:
    virtual ~MultidropSink() = default;
    // The two value texts of a row: values, state texts, or "Comm " / "Error ".
    virtual void ShowValues(int row, const std::string& value1, const std::string& value2) = 0;
    // The row's alarm bits changed (bit n lights lamp n + 1); not called when they did not.
    virtual void ShowLamps(int row, int alarmBits) = 0;
    // The warning sound for a row that gave no good reply.
    virtual void Beep() = 0;
    // Polling begins (after the start-up pause).
    virtual void Started() = 0;
    // The thread has ended (after the closing pause).
    virtual void Ended() = 0;
};

// One decoded reply.
struct MultidropReading {
    std::string value1;
    std::string value2;
    int alarmBits = 0;
};

// The state text of an input fault (register 0017 bits 0..3), checked in the order RJC,
// burn-out, +over, -over; false when no fault bit is set.
bool MultidropFaultTexts(int inputState, std::string& value1, std::string& value2);
// A register value as the panel shows it: divided by 10 to the power of the dot position
// (0..3; other positions count as the nearest of them), that many decimals, one blank.
std::string FormatMultidropValue(int value, int dotPosition);
// Decodes a reply with "OK" to the request of `row`: input state, alarm bits, then one or two
// values. False when a field the row needs is not four uppercase hexadecimal digits.
bool DecodeMultidropReply(const std::string& reply, const MultiDropRow& row,
                          MultidropReading& reading);

class MultidropSession {
  public:
    struct Timing {
        // Before polling begins, and before the end is reported.
        std::chrono::milliseconds startPause{2000};
        std::chrono::milliseconds endPause{1000};
    };

    // `run` and `active` are the shared MultidropRun and MultidropActive flags: the session
    // sets both when polling begins and clears `active` when it ends; only the window clears
    // `run`.
    MultidropSession(ControllerLink& link, TurnLock& portLock, std::atomic<int>& run,
                     std::atomic<int>& active, MultidropSink& sink, Timing timing);
    MultidropSession(ControllerLink& link, TurnLock& portLock, std::atomic<int>& run,
                     std::atomic<int>& active, MultidropSink& sink)
        : MultidropSession(link, portLock, run, active, sink, Timing{}) {}
    // Ends the run without its pauses and waits for its thread (the program is closing).
    ~MultidropSession();
    MultidropSession(const MultidropSession&) = delete;
    MultidropSession& operator=(const MultidropSession&) = delete;

    // Builds one request per row of the table and starts the thread. False when the table
    // has no rows or a run was already started.
    bool Start(const MultiDropTable& table);
    // Clears `run`, as the window's stop does: the thread sees it before its next request,
    // releases the port lock, pauses and reports its end. Callable from any thread.
    void Stop();
    // Waits for the thread to end.
    void Join();
    bool Running() const { return thread_.joinable() && !finished_.load(); }

    // Completed cycles over all rows (for tests and measurements).
    long Cycles() const { return cycles_.load(); }

  private:
    void Run();
    // Waits `pause`, or less when the session is being destroyed; true when it passed.
    bool Pause(std::chrono::milliseconds pause);
    void PollRow(std::size_t row);

    ControllerLink& link_;
    TurnLock& portLock_;
    std::atomic<int>& run_;
    std::atomic<int>& active_;
    MultidropSink& sink_;
    Timing timing_;

    std::vector<MultiDropRow> rows_;
    std::vector<std::string> requests_;  // built once, copied into TxFrame for each poll
    std::vector<int> shownAlarms_;

    std::mutex mutex_;
    std::condition_variable wake_;
    bool abort_ = false;
    std::atomic<bool> finished_{false};
    std::atomic<long> cycles_{0};
    std::thread thread_;
};
