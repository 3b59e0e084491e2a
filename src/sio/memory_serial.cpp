/*
 * Simulates a serial port in memory. Writes are recorded and handed to the responder, whose reply
 * chunks, like injected bytes, become timestamped bytes in a time-ordered queue; reads take only
 * bytes whose time has come. One mutex guards all state, and the condition variable wakes
 * WaitForByte whenever new bytes are scheduled. Only one port is open at a time; calls that take a
 * port, other than Open, return kInvalidPort unless it is the open one.
 */
#include "sio/memory_serial.h"

#include <algorithm>

namespace sio {

void MemorySerialLibrary::SetResponder(Responder responder) {
    std::lock_guard lock(mutex_);
    responder_ = std::move(responder);
}

void MemorySerialLibrary::Inject(std::chrono::milliseconds delay, const std::string& bytes) {
    std::lock_guard lock(mutex_);
    // A single chunk, so all the bytes arrive together at now plus delay.
    Schedule(Clock::now(), {{delay, bytes}});
    // Wakes a waiting WaitForByte so it recomputes its wake time, since the new bytes may be due
    // before the time it is waiting for.
    cv_.notify_all();
}

void MemorySerialLibrary::Schedule(Clock::time_point start, const std::vector<Chunk>& chunks) {
    // The caller holds mutex_. Delays accumulate from start: chunks {10 ms, "AB"} and {5 ms, "C"}
    // put A and B at start+10 ms and C at start+15 ms.
    const auto byTime = [](const Timed& a, const Timed& b) { return a.at < b.at; };
    const std::size_t before = queue_.size();
    Clock::time_point t = start;
    for (const Chunk& c : chunks) {
        t += c.delay;
        for (char ch : c.bytes)
            queue_.push_back({t, static_cast<unsigned char>(ch)});
    }
    // The queue stays ordered by arrival time, bytes of the same time in the order given.
    // New bytes mostly come after all the queued ones; only then is nothing moved.
    const auto mid = queue_.begin() + static_cast<std::ptrdiff_t>(before);
    // The new tail can be out of order only when a chunk delay is negative; the stable sort keeps
    // bytes of equal time in the order written.
    if (!std::is_sorted(mid, queue_.end(), byTime))
        std::stable_sort(mid, queue_.end(), byTime);
    // Merging is needed only when the first new byte is due before the last queued one, e.g. an
    // Inject with no delay while a reply is scheduled 50 ms out; the merge is stable, so queued
    // bytes stay ahead of new bytes of the same time.
    if (mid != queue_.begin() && mid != queue_.end() && byTime(*mid, *(mid - 1)))
        std::inplace_merge(queue_.begin(), mid, queue_.end(), byTime);
}

int MemorySerialLibrary::ArrivedLocked(Clock::time_point now) const {
    // Relies on the queue being ordered by time: the binary search finds the first byte not yet
    // due, and its offset is the count of due bytes.
    const auto arrived =
        std::partition_point(queue_.begin(), queue_.end(), [&](const Timed& t) { return t.at <= now; });
    return static_cast<int>(arrived - queue_.begin());
}

std::vector<std::string> MemorySerialLibrary::Written() const {
    std::lock_guard lock(mutex_);
    return written_;
}
int MemorySerialLibrary::OpenCalls() const {
    std::lock_guard lock(mutex_);
    return openCalls_;
}
bool MemorySerialLibrary::IsOpen(int port) const {
    std::lock_guard lock(mutex_);
    return Usable(port);
}
bool MemorySerialLibrary::Dtr() const {
    std::lock_guard lock(mutex_);
    return dtr_;
}
bool MemorySerialLibrary::Rts() const {
    std::lock_guard lock(mutex_);
    return rts_;
}

int MemorySerialLibrary::Open(int port, int, int) {
    std::lock_guard lock(mutex_);
    ++openCalls_;
    // The port range is checked before openResult, so an out-of-range port reports kInvalidPort
    // even when a failure is forced; openCalls_ counts rejected calls too.
    if (port < 0 || port >= kMaxPorts)
        return kInvalidPort;
    if (openResult < 0)
        return openResult;
    if (open_)
        return kAlreadyOpen;
    open_ = true;
    port_ = port;
    return 0;
}

int MemorySerialLibrary::SetBaud(int port, int baudCode) {
    std::lock_guard lock(mutex_);
    if (!Usable(port))
        return kInvalidPort;
    if (baudResult != 0)
        return baudResult;
    // Unknown codes such as 1 or 6 give 0 from BaudRateOfCode and so kBadBaud.
    return BaudRateOfCode(baudCode) ? 0 : kBadBaud;
}

int MemorySerialLibrary::SetFraming(int port, int, int, int) {
    std::lock_guard lock(mutex_);
    if (!Usable(port))
        return kInvalidPort;
    // The framing values are not checked; only framingResult decides.
    return framingResult;
}

int MemorySerialLibrary::Close(int port) {
    std::lock_guard lock(mutex_);
    if (!Usable(port))
        return kInvalidPort;
    open_ = false;
    // Queued bytes and written frames are kept, so bytes still queued can be taken after the port
    // is opened again.
    dtr_ = rts_ = false;
    return 0;
}

int MemorySerialLibrary::Dtr(int port, char cmd) {
    std::lock_guard lock(mutex_);
    if (!Usable(port))
        return kInvalidPort;
    if (cmd == 'R')
        return dtr_ ? 1 : 0;
    // Any command other than 'R' and 'S' lowers the line; with linesStuck, set and clear still
    // return 0 but change nothing.
    if (!linesStuck)
        dtr_ = cmd == 'S';
    return 0;
}

int MemorySerialLibrary::Rts(int port, char cmd) {
    std::lock_guard lock(mutex_);
    if (!Usable(port))
        return kInvalidPort;
    if (cmd == 'R')
        return rts_ ? 1 : 0;
    if (!linesStuck)
        rts_ = cmd == 'S';
    return 0;
}

int MemorySerialLibrary::Write(int port, const char* data, int length) {
    Responder responder;
    std::string frame(data, static_cast<std::size_t>(length));
    {
        std::lock_guard lock(mutex_);
        if (!Usable(port))
            return kInvalidPort;
        written_.push_back(frame);
        responder = responder_;
    }
    // The responder runs on a copy outside the lock, so it may call Inject or SetResponder without
    // deadlocking on the non-recursive mutex; its chunk delays count from when it returns.
    if (responder) {
        const auto chunks = responder(frame);
        std::lock_guard lock(mutex_);
        Schedule(Clock::now(), chunks);
        cv_.notify_all();
    }
    return length;
}

int MemorySerialLibrary::TakeByte(int port) {
    std::lock_guard lock(mutex_);
    if (!Usable(port))
        return kInvalidPort;
    // The front byte is always the earliest due, so no other byte can be ready when it is not.
    if (queue_.empty() || queue_.front().at > Clock::now())
        return kNoData;
    const unsigned char b = queue_.front().byte;
    queue_.pop_front();
    // Returned as an unsigned char, so the value is 0..255 and never collides with a negative
    // code.
    return b;
}

int MemorySerialLibrary::Waiting(int port) {
    std::lock_guard lock(mutex_);
    if (!Usable(port))
        return kInvalidPort;
    return ArrivedLocked(Clock::now());
}

int MemorySerialLibrary::ClearRx(int port) {
    std::lock_guard lock(mutex_);
    if (!Usable(port))
        return kInvalidPort;
    // Clears only bytes already due; a reply still scheduled for later stays queued.
    if (clearRxResult < 0)
        return clearRxResult;
    const int n = ArrivedLocked(Clock::now());
    queue_.erase(queue_.begin(), queue_.begin() + n);
    return 0;
}

int MemorySerialLibrary::ClearTx(int port) {
    std::lock_guard lock(mutex_);
    return Usable(port) ? 0 : kInvalidPort;
}

int MemorySerialLibrary::LastSystemError() {
    // Returned as set, whether or not any call has failed.
    return lastSystemError;
}

int MemorySerialLibrary::WaitForByte(int port, int timeoutMs) {
    std::unique_lock lock(mutex_);
    if (!Usable(port))
        return kInvalidPort;
    // A negative time-out becomes 0: one check, then 0 if nothing is due.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        const auto now = Clock::now();
        if (ArrivedLocked(now) > 0)
            return 1;
        if (now >= deadline)
            return 0;
        auto until = deadline;
        // Sleeps until the deadline or the next scheduled byte, whichever is earlier; a Schedule
        // call or a spurious wake just loops back to the check.
        if (!queue_.empty() && queue_.front().at < until)
            until = queue_.front().at;
        cv_.wait_until(lock, until);
    }
}

}  // namespace sio
