// A mutex that hands itself over in the order it was asked for.
//
// Multidrop polling and trend sampling share the line: each holds the port for one whole
// cycle and asks for it again at once. A plain std::mutex may give it straight back to the
// thread that just released it, so the other activity can wait for ever. Here every lock()
// draws a ticket and waits until its number is served, so a thread that is already waiting
// always gets its turn before the releasing thread comes round again.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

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

    // Like lock(), but gives up as soon as `cancelled()` returns true; it is asked when the
    // wait begins and each time wake() is called, under the lock's own mutex (so it must not
    // take this lock). A ticket given up is passed over when its turn comes. Returns true
    // when the lock was taken. A stop request uses it, so that a thread waiting for the line
    // behind a long cycle of another does not have to wait for that cycle to end.
    template <class Cancelled>
    bool lock_unless(Cancelled cancelled) {
        std::unique_lock<std::mutex> guard(mutex_);
        const std::uint64_t ticket = next_++;
        turn_.wait(guard, [&] { return serving_ == ticket || cancelled(); });
        if (serving_ == ticket)
            return true;
        abandoned_.push_back(ticket);
        return false;
    }

    // Makes the waiters of lock_unless ask their condition again.
    void wake() {
        { std::lock_guard<std::mutex> guard(mutex_); }
        turn_.notify_all();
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
            // Tickets given up are passed over.
            for (auto it = std::find(abandoned_.begin(), abandoned_.end(), serving_);
                 it != abandoned_.end();
                 it = std::find(abandoned_.begin(), abandoned_.end(), serving_)) {
                abandoned_.erase(it);
                ++serving_;
            }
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
    std::uint64_t next_ = 0;                // the ticket the next lock() draws
    std::uint64_t serving_ = 0;             // the ticket that holds the lock (or may take it)
    std::vector<std::uint64_t> abandoned_;  // tickets given up by lock_unless, not yet passed
};
