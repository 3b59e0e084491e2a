// The operating system's mark of a live recording writer.
//
// While a session records, it holds an advisory lock on the register file. The lock goes
// with the writer's process, so a recording whose header still says "in use" but whose lock
// nobody holds was left by a program that ended while recording (killed, crashed, power
// lost): its samples are on disk and it can be opened as it is. A recording whose lock is
// held is being written right now and is refused as before.
#pragma once

#include <cstdint>
#include <string>

class RecordingLock {
  public:
    RecordingLock() = default;
    ~RecordingLock() { Release(); }
    RecordingLock(const RecordingLock&) = delete;
    RecordingLock& operator=(const RecordingLock&) = delete;

    // Takes the lock on `registerPath` without waiting; false when the file cannot be opened
    // or another writer holds it. A lock already held by this object is released first.
    bool Acquire(const std::string& registerPath);
    void Release();
    bool Held() const { return handle_ != kNoHandle; }

  private:
    static constexpr std::intptr_t kNoHandle = -1;
    std::intptr_t handle_ = kNoHandle;  // a file descriptor, or a Windows HANDLE
};

// True when a live writer (in this or another process) holds the lock of `registerPath`.
// A missing or unreadable file has no writer.
bool RecordingLockHeld(const std::string& registerPath);
