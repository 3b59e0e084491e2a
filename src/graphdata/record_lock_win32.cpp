// Recording lock on Windows: LockFileEx on one byte far beyond any data.
//
// Windows locks are mandatory for the bytes they cover, so the writer locks a byte at an
// offset no register file reaches; its own appends and the viewer's reads are never
// blocked, and the lock still marks the live writer. A handle closed by the end of its
// process, however it ended, releases the lock.
#include "graphdata/record_lock.h"

#include <windows.h>

namespace {

constexpr DWORD kLockOffsetLow = 0;
constexpr DWORD kLockOffsetHigh = 0x7FFFFFF0;  // 2^62 bytes and more: never data

HANDLE OpenForLock(const std::string& path) {
    return CreateFileA(path.c_str(), GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool LockByte(HANDLE h, DWORD flags) {
    OVERLAPPED at{};
    at.Offset = kLockOffsetLow;
    at.OffsetHigh = kLockOffsetHigh;
    return LockFileEx(h, flags | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0;
}

void UnlockByte(HANDLE h) {
    OVERLAPPED at{};
    at.Offset = kLockOffsetLow;
    at.OffsetHigh = kLockOffsetHigh;
    UnlockFileEx(h, 0, 1, 0, &at);
}

}  // namespace

bool RecordingLock::Acquire(const std::string& registerPath) {
    Release();
    HANDLE h = OpenForLock(registerPath);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    if (!LockByte(h, LOCKFILE_EXCLUSIVE_LOCK)) {
        CloseHandle(h);
        return false;
    }
    handle_ = reinterpret_cast<std::intptr_t>(h);
    return true;
}

void RecordingLock::Release() {
    if (handle_ == kNoHandle)
        return;
    HANDLE h = reinterpret_cast<HANDLE>(handle_);
    UnlockByte(h);
    CloseHandle(h);
    handle_ = kNoHandle;
}

bool RecordingLockHeld(const std::string& registerPath) {
    HANDLE h = OpenForLock(registerPath);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    bool held = false;
    if (LockByte(h, 0))
        UnlockByte(h);
    else
        held = GetLastError() == ERROR_LOCK_VIOLATION;
    CloseHandle(h);
    return held;
}
