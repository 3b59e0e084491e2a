#include "base/turn_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A thread that releases the lock and asks for it again at once must queue behind a thread
// that was already waiting: the waiting one always gets its turn in between. (A plain mutex
// may hand the lock straight back to the releasing thread.)
TEST(TurnLock, AWaitingThreadGetsItsTurnBeforeTheGreedyOneComesRound) {
    TurnLock lock;
    std::mutex logMutex;
    std::vector<char> log;
    auto note = [&](char who) {
        std::lock_guard<std::mutex> g(logMutex);
        log.push_back(who);
    };
    for (int round = 0; round < 50; ++round) {
        log.clear();
        lock.lock();  // the greedy thread holds the line
        std::thread waiter([&] {
            std::lock_guard<TurnLock> hold(lock);
            note('W');
        });
        while (lock.Waiting() < 1)
            std::this_thread::yield();
        lock.unlock();
        lock.lock();  // at once again
        note('G');
        lock.unlock();
        waiter.join();
        ASSERT_EQ(log, (std::vector<char>{'W', 'G'})) << "round " << round;
    }
    EXPECT_EQ(lock.Waiting(), 0u);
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
