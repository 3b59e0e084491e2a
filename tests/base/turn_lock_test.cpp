#include "base/turn_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Two threads that each take the lock for a "cycle" and ask for it again at once: with a
// turn-keeping lock their cycles alternate once both are waiting, so neither starves.
TEST(TurnLock, TwoGreedyThreadsAlternate) {
    TurnLock lock;
    std::mutex logMutex;
    std::vector<int> log;
    std::atomic<bool> stop{false};
    std::atomic<int> ready{0};

    auto worker = [&](int id) {
        ++ready;
        while (ready < 2)
            std::this_thread::yield();
        while (!stop) {
            std::unique_lock<TurnLock> hold(lock);
            {
                std::lock_guard<std::mutex> g(logMutex);
                log.push_back(id);
                if (log.size() >= 200)
                    stop = true;
            }
            std::this_thread::sleep_for(200us);  // the cycle's exchanges
        }
    };
    std::thread a(worker, 1), b(worker, 2);
    a.join();
    b.join();

    // Once the second thread has queued, no thread holds the lock twice in a row.
    size_t first = 0;
    while (first + 1 < log.size() && log[first] == log[first + 1])
        ++first;
    int repeats = 0;
    for (size_t i = first + 1; i < log.size(); ++i)
        if (log[i] == log[i - 1])
            ++repeats;
    EXPECT_EQ(repeats, 0) << "cycles after the first hand-over: " << log.size() - first;
}

TEST(TurnLock, TryLockFailsWhileHeldOrAwaited) {
    TurnLock lock;
    ASSERT_TRUE(lock.try_lock());
    EXPECT_FALSE(lock.try_lock());
    std::atomic<bool> got{false};
    std::thread waiter([&] {
        std::lock_guard<TurnLock> hold(lock);
        got = true;
    });
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(got);
    lock.unlock();
    waiter.join();
    EXPECT_TRUE(got);
    EXPECT_TRUE(lock.try_lock());
    lock.unlock();
}

// A waiter that gives up leaves the queue: the next one in line gets the lock when the holder
// lets go, and a waiter that did not give up is not disturbed by wake().
TEST(TurnLock, AWaiterThatGivesUpIsPassedOver) {
    TurnLock lock;
    lock.lock();
    std::atomic<bool> cancel{false};
    std::atomic<int> result{-1};
    std::thread quitter([&] { result = lock.lock_unless([&] { return cancel.load(); }) ? 1 : 0; });
    std::this_thread::sleep_for(20ms);  // the quitter draws its ticket first
    std::atomic<bool> got{false};
    std::thread patient([&] {
        std::lock_guard<TurnLock> hold(lock);
        got = true;
    });
    std::this_thread::sleep_for(20ms);
    lock.wake();  // nothing to give up yet
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(result, -1);
    cancel = true;
    lock.wake();
    quitter.join();
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(got);
    lock.unlock();
    patient.join();
    EXPECT_TRUE(got);
    // Afterwards the lock is free again.
    EXPECT_TRUE(lock.try_lock());
    lock.unlock();
    // When its turn comes first, lock_unless takes the lock.
    EXPECT_TRUE(lock.lock_unless([] { return false; }));
    lock.unlock();
}

}  // namespace
