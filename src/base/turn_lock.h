// A mutex that hands itself over in the order it was asked for.
//
// Multidrop polling and trend sampling share the line: each holds the port for one whole
// cycle and asks for it again at once. A plain std::mutex may give it straight back to the
// thread that just released it, so the other activity can wait for ever. Here every lock()
// draws a ticket and waits until its number is served, so a thread that is already waiting
// always gets its turn before the releasing thread comes round again.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

class TurnLock {
  public:
    TurnLock() = default;
    TurnLock(const TurnLock&) = delete;
    TurnLock& operator=(const TurnLock&) = delete;

    void lock() {
        std::unique_lock<std::mutex> guard(mutex_);
        const std::uint64_t ticket = next_++;
        turn_.wait(guard, [&] { return serving_ == ticket; });
    }

    // Takes the lock only when nobody holds it and nobody waits for it.
    bool try_lock() {
        std::lock_guard<std::mutex> guard(mutex_);
        if (serving_ != next_)
            return false;
        ++next_;
        return true;
    }

    void unlock() {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            ++serving_;
        }
        turn_.notify_all();
    }

    // How many lock() calls wait for their turn (the holder not counted).
    std::uint64_t Waiting() {
        std::lock_guard<std::mutex> guard(mutex_);
        return next_ - serving_ - (next_ != serving_ ? 1 : 0);
    }

  private:
    std::mutex mutex_;
    std::condition_variable turn_;
    std::uint64_t next_ = 0;     // the ticket the next lock() draws
    std::uint64_t serving_ = 0;  // the ticket that holds the lock (or may take it)
};
