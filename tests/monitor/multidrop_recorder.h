// A multidrop sink that records what the run reports, for the session tests.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "monitor/multidrop_session.h"

class RecordingMultidropSink : public MultidropSink {
  public:
    struct Event {
        enum Kind { Values, Lamps, Beep, Started, Ended } kind;
        int row = -1;
        std::string value1, value2;
        int alarms = 0;
    };

    void ShowValues(int row, const std::string& v1, const std::string& v2) override {
        Add({Event::Values, row, v1, v2, 0});
    }
    void ShowLamps(int row, int bits) override { Add({Event::Lamps, row, {}, {}, bits}); }
    void Beep() override { Add({Event::Beep, -1, {}, {}, 0}); }
    void Started() override { Add({Event::Started, -1, {}, {}, 0}); }
    void Ended() override { Add({Event::Ended, -1, {}, {}, 0}); }

    std::vector<Event> Events() const {
        std::lock_guard<std::mutex> guard(mutex_);
        return events_;
    }

    // Waits until `done` holds for the events so far; false after `limit` (a generous bound
    // that only a hang reaches).
    bool WaitFor(const std::function<bool(const std::vector<Event>&)>& done,
                 std::chrono::seconds limit = std::chrono::seconds(30)) {
        // Also checked every few milliseconds, for conditions that no event announces.
        const auto deadline = std::chrono::steady_clock::now() + limit;
        std::unique_lock<std::mutex> guard(mutex_);
        while (!done(events_)) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            changed_.wait_for(guard, std::chrono::milliseconds(5));
        }
        return true;
    }
    bool WaitForEnd() {
        return WaitFor([](const std::vector<Event>& events) {
            return !events.empty() && events.back().kind == Event::Ended;
        });
    }

    // The last texts shown for `row` (empty when none yet).
    std::pair<std::string, std::string> LastValues(int row) const {
        std::lock_guard<std::mutex> guard(mutex_);
        for (auto it = events_.rbegin(); it != events_.rend(); ++it) {
            if (it->kind == Event::Values && it->row == row)
                return {it->value1, it->value2};
        }
        return {};
    }

    // Called (outside the lock) on every event, from the run's thread.
    std::function<void(const Event&)> onEvent;

  private:
    void Add(Event e) {
        if (onEvent)
            onEvent(e);
        {
            std::lock_guard<std::mutex> guard(mutex_);
            events_.push_back(std::move(e));
        }
        changed_.notify_all();
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Event> events_;
};

inline int CountValues(const std::vector<RecordingMultidropSink::Event>& events, int row) {
    int n = 0;
    for (const auto& e : events)
        n += e.kind == RecordingMultidropSink::Event::Values && e.row == row;
    return n;
}
