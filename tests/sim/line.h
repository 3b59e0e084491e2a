// Test side of the simulator's line: opens the link path with plain POSIX calls, as any
// program on the PC would, writes request frames and collects what comes back.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace simtest {

using Clock = std::chrono::steady_clock;

// A fresh folder for the link of one test.
inline std::filesystem::path TempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "controller-sim-test-XXXXXX").string();
    const char* made = ::mkdtemp(pattern.data());
    return made ? std::filesystem::path(made) : std::filesystem::path();
}

struct Received {
    std::string bytes;
    int firstByteMs = -1;  // time from the end of the write to the first byte; -1 = none
    int lastByteMs = -1;   // ... to the last byte
    bool complete() const { return !bytes.empty() && bytes.back() == '\n'; }
};

class Line {
  public:
    explicit Line(const std::string& path) {
        fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd_ >= 0) {
            termios tio{};
            ::tcgetattr(fd_, &tio);
            ::cfmakeraw(&tio);
            ::tcsetattr(fd_, TCSANOW, &tio);
            ::tcflush(fd_, TCIOFLUSH);
        }
    }
    ~Line() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;

    bool ok() const { return fd_ >= 0; }

    // Writes the bytes as they are.
    void WriteRaw(const std::string& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
            if (n > 0)
                done += static_cast<size_t>(n);
        }
    }

    // Collects bytes until LF, until no byte came for `quietMs`, or until `limitMs` passed.
    Received Collect(int quietMs = 300, int limitMs = 5000) {
        Received r;
        const auto start = Clock::now();
        auto last = start;
        while (true) {
            const auto now = Clock::now();
            const auto ms = [&](Clock::time_point t) {
                return static_cast<int>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(t - start).count());
            };
            const int sinceLast = r.bytes.empty() ? 0 : ms(now) - ms(last);
            int wait = r.bytes.empty() ? limitMs - ms(now) : quietMs - sinceLast;
            wait = std::min(wait, limitMs - ms(now));
            if (wait <= 0)
                break;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, wait) <= 0) {
                if (!r.bytes.empty() || ms(Clock::now()) >= limitMs)
                    break;
                continue;
            }
            char buf[4096];
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n <= 0)
                continue;
            last = Clock::now();
            if (r.firstByteMs < 0)
                r.firstByteMs = ms(last);
            r.lastByteMs = ms(last);
            r.bytes.append(buf, static_cast<size_t>(n));
            if (r.complete())
                break;
        }
        return r;
    }

    // Sends STX, the text and CR LF, then collects the reply. A request that gets no reply
    // waits `silenceMs` for one.
    Received Exchange(const std::string& text, int silenceMs = 2000) {
        WriteRaw("\x02" + text + "\r\n");
        return Collect(300, silenceMs);
    }

  private:
    int fd_ = -1;
};

// Number of times `needle` occurs in `text`.
inline int Count(const std::string& text, const std::string& needle) {
    int n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

}  // namespace simtest
