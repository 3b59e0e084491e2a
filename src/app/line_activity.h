// What is using the line right now, for the status bar: each activity says when it begins
// and ends ("Upload from address 5", "Single monitoring of address 5", "Multidrop of 12
// controllers", "Trend"). Callable from any thread; the status bar reads it on a timer.
#pragma once

#include <mutex>
#include <string>
#include <vector>

class LineActivity {
  public:
    // Begins an activity; several may run at once (multidrop beside a trend) and are shown
    // together in the order they began.
    void Begin(const std::string& text) {
        std::lock_guard lock(mutex_);
        running_.push_back(text);
    }
    // Ends the activity begun with that text (the latest one of that text).
    void End(const std::string& text) {
        std::lock_guard lock(mutex_);
        for (auto it = running_.rbegin(); it != running_.rend(); ++it) {
            if (*it == text) {
                running_.erase(std::next(it).base());
                return;
            }
        }
    }
    std::vector<std::string> Running() const {
        std::lock_guard lock(mutex_);
        return running_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> running_;
};

// Begins an activity for the lifetime of a scope.
class ScopedLineActivity {
  public:
    ScopedLineActivity(LineActivity& activity, std::string text)
        : activity_(activity), text_(std::move(text)) {
        activity_.Begin(text_);
    }
    ~ScopedLineActivity() { activity_.End(text_); }
    ScopedLineActivity(const ScopedLineActivity&) = delete;
    ScopedLineActivity& operator=(const ScopedLineActivity&) = delete;

  private:
    LineActivity& activity_;
    std::string text_;
};
