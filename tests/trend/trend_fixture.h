// Pieces shared by the trend session tests: a sink that records what the session tells its
// window, the activity flags, and setups of a few channels.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "trend/trend_session.h"
#include "trend/trend_settings.h"

class RecordingTrendSink : public TrendSink {
  public:
    void Beep() override {
        std::lock_guard<std::mutex> guard(mutex_);
        ++beeps;
        changed_.notify_all();
    }
    void Repaint(bool erase) override {
        std::lock_guard<std::mutex> guard(mutex_);
        ++repaints;
        if (erase)
            ++erases;
        if (onRepaint)
            onRepaint();
        changed_.notify_all();
    }
    void Message(MsgIcon icon, const std::string& title, const std::string& text) override {
        std::lock_guard<std::mutex> guard(mutex_);
        messages.push_back({icon, title, text});
        changed_.notify_all();
    }
    void Ended() override {
        std::lock_guard<std::mutex> guard(mutex_);
        ++ended;
        endedAt = std::chrono::steady_clock::now();
        changed_.notify_all();
    }

    // Waits (up to `limit`) until `done` holds; the sink's counters may be read inside it.
    bool WaitFor(const std::function<bool()>& done,
                 std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        std::unique_lock<std::mutex> guard(mutex_);
        return changed_.wait_for(guard, limit, done);
    }
    template <class T>
    T Read(const T& field) {
        std::lock_guard<std::mutex> guard(mutex_);
        return field;
    }

    int beeps = 0;
    int repaints = 0;
    int erases = 0;
    int ended = 0;
    std::chrono::steady_clock::time_point endedAt;
    std::vector<RecordingMessageSink::Record> messages;
    std::function<void()> onRepaint;  // runs on the sampling thread under the sink's lock

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
};

struct TestFlags {
    std::atomic<int> trendActive{0};
    std::atomic<int> trendRun{0};
    std::atomic<int> multidropActive{0};
    std::atomic<int> graphFileOpen{0};
    TrendFlags Refs() { return TrendFlags{trendActive, trendRun, multidropActive, graphFileOpen}; }
};

struct ChannelSpec {
    int address;
    int reg;
    std::int32_t frLow = 0;
    std::int32_t frHigh = 1000;
    int dot = 1;
};

// A setup with the given channels on rows 1, 2, ... and the remaining rows off.
inline TrendSettings SetupOf(const std::vector<ChannelSpec>& channels, int samplingSeconds = 1) {
    TrendSettings s = TrendSettings::Defaults();
    s.title = "Oven line";
    s.samplingSeconds = samplingSeconds;
    for (std::size_t i = 0; i < channels.size(); ++i) {
        s.enabled[i] = 1;
        s.addresses[i] = channels[i].address;
        s.tags[i] = "CH" + std::to_string(i + 1);
        s.registers[i] = channels[i].reg;
        s.frLow[i] = channels[i].frLow;
        s.frHigh[i] = channels[i].frHigh;
        s.dotPosition[i] = channels[i].dot;
        s.colours[i] = 0x000000FFu << (8 * (i % 3));
    }
    s.enabledCount = static_cast<std::int32_t>(channels.size());
    return s;
}
