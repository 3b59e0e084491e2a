// Recording lock on POSIX systems: flock() on the register file.
//
// flock() belongs to the open file description, not to the process: a probe through a
// second descriptor in the same process sees the writer's lock, and the writer's own
// open-append-close of each sample does not drop it (fcntl() record locks would be lost at
// the first close of any descriptor of the file).
#include "graphdata/record_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

bool RecordingLock::Acquire(const std::string& registerPath) {
    Release();
    const int fd = ::open(registerPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    handle_ = fd;
    return true;
}

void RecordingLock::Release() {
    if (handle_ == kNoHandle)
        return;
    const int fd = static_cast<int>(handle_);
    ::flock(fd, LOCK_UN);
    ::close(fd);
    handle_ = kNoHandle;
}

bool RecordingLockHeld(const std::string& registerPath) {
    const int fd = ::open(registerPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool held = false;
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0)
        held = (errno == EWOULDBLOCK);
    ::close(fd);  // also drops the shared probe lock
    return held;
}
