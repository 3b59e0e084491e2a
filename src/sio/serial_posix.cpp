// POSIX termios backend. Port n opens "COM<n+1>" in the startup folder when that entry
// exists (a link to a real device such as /dev/ttyUSB0, or to the simulator's
// pseudo-terminal; a link whose target is missing still names the port and fails to open),
// else /dev/ttyS<n>. Devices without modem lines (pseudo-terminals answer
// the modem ioctls with ENOTTY) keep DTR and RTS as a software state, so that the direction
// switching of the link still completes.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "base/files.h"
#include "sio/serial.h"

namespace sio {

namespace {

struct PortState {
    int fd = -1;
    // The name it was opened by and the settings last applied, so that a device that went
    // away and came back under that name can be opened again as it was.
    std::string path;
    termios tio{};
    bool softLines = false;
    bool softDtr = false;
    bool softRts = false;
    // The receive queue: bytes read from the device and not yet taken. When it runs empty,
    // one read takes everything the device holds (up to the queue's size), so a reply costs
    // one system call per burst instead of one per byte.
    std::vector<unsigned char> rx;
    std::size_t rxHead = 0;
    std::size_t rxTail = 0;

    int Queued() const { return static_cast<int>(rxTail - rxHead); }
    void ClearQueue() { rxHead = rxTail = 0; }
};

// Whole milliseconds from now until `deadline`, rounded up: a wait never ends before its time
// and never asks for a zero time-out while time is left.
int MsLeft(std::chrono::steady_clock::time_point deadline) {
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero())
        return 0;
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

speed_t SpeedOf(int baudCode) {
    switch (baudCode) {
        case kBaud1200:
            return B1200;
        case kBaud2400:
            return B2400;
        case kBaud4800:
            return B4800;
        case kBaud9600:
            return B9600;
        default:
            return B0;
    }
}

class PosixSerialLibrary final : public SerialLibrary {
  public:
    ~PosixSerialLibrary() override {
        for (auto& p : ports_) {
            if (p.fd >= 0)
                ::close(p.fd);
        }
    }

    int Open(int port, int rxQueue, int txQueue) override {
        if (port < 0 || port >= kMaxPorts)
            return kInvalidPort;
        if (rxQueue <= 0 || txQueue <= 0)
            return kRangeError;
        PortState& p = ports_[port];
        if (p.fd >= 0)
            return kAlreadyOpen;
        const std::string path = PortDevicePath(port);
        const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            lastError_ = errno;
            return (errno == ENOENT || errno == ENXIO || errno == ENODEV) ? kNoHardware
                                                                          : kCannotOpen;
        }
        termios tio{};
        if (::tcgetattr(fd, &tio) != 0) {
            lastError_ = errno;
            ::close(fd);
            return kNoHardware;  // not a serial device
        }
        ::cfmakeraw(&tio);
        tio.c_cflag |= CLOCAL | CREAD;
        tio.c_cc[VMIN] = 0;
        tio.c_cc[VTIME] = 0;
        if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
            lastError_ = errno;
            ::close(fd);
            return kBadDefaults;
        }
        int lines = 0;
        p.softLines = ::ioctl(fd, TIOCMGET, &lines) != 0;
        p.softDtr = p.softRts = false;
        p.tio = tio;
        p.path = path;
        p.rx.assign(static_cast<std::size_t>(rxQueue), 0);
        p.ClearQueue();
        p.fd = fd;
        return 0;
    }

    int SetBaud(int port, int baudCode) override {
        PortState* p = Get(port);
        if (!p)
            return kInvalidPort;
        const speed_t speed = SpeedOf(baudCode);
        if (speed == B0)
            return kBadBaud;
        termios tio{};
        if (::tcgetattr(p->fd, &tio) != 0)
            return SystemFailure();
        ::cfsetispeed(&tio, speed);
        ::cfsetospeed(&tio, speed);
        if (::tcsetattr(p->fd, TCSANOW, &tio) != 0)
            return SystemFailure();
        p->tio = tio;
        return 0;
    }

    int SetFraming(int port, int parity, int stopBits, int dataBits) override {
        PortState* p = Get(port);
        if (!p)
            return kInvalidPort;
        if (parity < 0 || parity > 2 || (stopBits != 0 && stopBits != 2))
            return kRangeError;
        if (dataBits != 7 && dataBits != 8)
            return kBadByteSize;
        termios tio{};
        if (::tcgetattr(p->fd, &tio) != 0)
            return SystemFailure();
        tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB);
        tio.c_cflag |= dataBits == 7 ? CS7 : CS8;
        if (parity != 0)
            tio.c_cflag |= PARENB;
        if (parity == 1)
            tio.c_cflag |= PARODD;
        if (stopBits == 2)
            tio.c_cflag |= CSTOPB;
        if (::tcsetattr(p->fd, TCSANOW, &tio) != 0)
            return SystemFailure();
        p->tio = tio;
        return 0;
    }

    int Close(int port) override {
        PortState* p = Get(port);
        if (!p)
            return kInvalidPort;
        ::close(p->fd);
        *p = PortState{};
        return 0;
    }

    int Dtr(int port, char cmd) override { return Line(port, cmd, TIOCM_DTR); }
    int Rts(int port, char cmd) override { return Line(port, cmd, TIOCM_RTS); }

    int Write(int port, const char* data, int length) override {
        PortState* p = Get(port);
        if (!p)
            return kInvalidPort;
        if (length < 0)
            return kRangeError;
        int done = 0;
        bool reopened = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (done < length) {
            const ssize_t n = ::write(p->fd, data + done, static_cast<size_t>(length - done));
            if (n > 0) {
                done += static_cast<int>(n);
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EINTR) {
                const int error = errno;
                // The device went away (an adapter unplugged, a simulator restarted). When
                // the port's name leads to a device again, carry on with that one; the
                // request starts again from its first byte.
                if (!reopened && DeviceGone(error) && Reopen(*p)) {
                    reopened = true;
                    done = 0;
                    continue;
                }
                errno = error;
                return SystemFailure();
            }
            if (std::chrono::steady_clock::now() > deadline)
                return kAborted;
            pollfd pfd{p->fd, POLLOUT, 0};
            ::poll(&pfd, 1, 50);
        }
        // Return only when the bytes have left the port, so the caller's Tx delay counts
        // from the last character.
        ::tcdrain(p->fd);
        return done;
    }

    int TakeByte(int port) override {
        PortState* p = Get(port);
        if (!p)
            return kInvalidPort;
        if (p->Queued() == 0) {
            p->ClearQueue();
            const ssize_t n = ::read(p->fd, p->rx.data(), p->rx.size());
            if (n <= 0)
                return kNoData;
            p->rxTail = static_cast<std::size_t>(n);
        }
        return p->rx[p->rxHead++];
    }

    int Waiting(int port) override {
        PortState* p = Get(port);
        if (!p)
            return kInvalidPort;
        int n = 0;
        if (::ioctl(p->fd, FIONREAD, &n) != 0)
            return SystemFailure();
        return p->Queued() + n;
    }

    int ClearRx(int port) override {
        PortState* p = Get(port);
        if (!p)
            return kInvalidPort;
        p->ClearQueue();
        ::tcflush(p->fd, TCIFLUSH);
        return 0;
    }

    int ClearTx(int port) override {
        PortState* p = Get(port);
        if (!p)
            return kInvalidPort;
        ::tcflush(p->fd, TCOFLUSH);
        return 0;
    }

    int LastSystemError() override { return lastError_; }

    int WaitForByte(int port, int timeoutMs) override {
        PortState* p = Get(port);
        if (!p)
            return kInvalidPort;
        if (p->Queued() > 0)
            return 1;
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
        for (;;) {
            const int left = MsLeft(deadline);
            pollfd pfd{p->fd, POLLIN, 0};
            const int r = ::poll(&pfd, 1, left);
            if (r < 0 && errno == EINTR)
                continue;
            if (r < 0)
                return SystemFailure();
            if (r == 0)
                return 0;
            if (pfd.revents & POLLIN)
                return 1;
            // Hang-up without data (the other end of a pseudo-terminal is closed): nothing can
            // arrive, so sleep out the wait instead of spinning on poll.
            if (left > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(left));
            return 0;
        }
    }

  private:
    static bool DeviceGone(int error) {
        return error == EIO || error == ENXIO || error == ENODEV || error == EBADF ||
               error == EPIPE;
    }

    // Opens the port's device again, by the name it was first opened by (never another
    // device standing in for it) and with the settings it had; false when nothing is there.
    static bool Reopen(PortState& p) {
        const int fd = ::open(p.path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        if (::tcsetattr(fd, TCSANOW, &p.tio) != 0) {
            ::close(fd);
            return false;
        }
        ::close(p.fd);
        p.fd = fd;
        p.ClearQueue();
        int lines = 0;
        p.softLines = ::ioctl(fd, TIOCMGET, &lines) != 0;
        if (!p.softLines) {
            // The direction lines of the new device start as the link left them: raised
            // for the request being written.
            int both = TIOCM_DTR | TIOCM_RTS;
            ::ioctl(fd, TIOCMBIS, &both);
        } else {
            p.softDtr = p.softRts = true;
        }
        return true;
    }

    PortState* Get(int port) {
        if (port < 0 || port >= kMaxPorts || ports_[port].fd < 0)
            return nullptr;
        return &ports_[port];
    }

    int SystemFailure() {
        lastError_ = errno;
        return kSystemError;
    }

    int Line(int port, char cmd, int bit) {
        PortState* p = Get(port);
        if (!p)
            return kInvalidPort;
        bool& soft = bit == TIOCM_DTR ? p->softDtr : p->softRts;
        if (cmd == 'R') {
            if (p->softLines)
                return soft ? 1 : 0;
            int lines = 0;
            if (::ioctl(p->fd, TIOCMGET, &lines) != 0)
                return SystemFailure();
            return (lines & bit) ? 1 : 0;
        }
        if (cmd != 'S' && cmd != 'C')
            return kRangeError;
        if (p->softLines) {
            soft = cmd == 'S';
            return 0;
        }
        if (::ioctl(p->fd, cmd == 'S' ? TIOCMBIS : TIOCMBIC, &bit) != 0) {
            if (errno == ENOTTY || errno == EINVAL) {
                p->softLines = true;
                soft = cmd == 'S';
                return 0;
            }
            return SystemFailure();
        }
        return 0;
    }

    std::array<PortState, kMaxPorts> ports_{};
    int lastError_ = 0;
};

}  // namespace

std::unique_ptr<SerialLibrary> MakeSystemSerialLibrary() {
    return std::make_unique<PosixSerialLibrary>();
}

namespace {

std::string ComLinkPath(int port) {
    return JoinPath(StartupDir(), "COM" + std::to_string(port + 1));
}

// True when the folder holds an entry of that name, also a link whose target is gone: such a
// link still names the port (an unplugged adapter), it never lets another device stand in.
bool EntryExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

}  // namespace

std::string PortDevicePath(int port) {
    if (port < 0 || port >= kMaxPorts)
        return {};
    const std::string link = ComLinkPath(port);
    if (EntryExists(link))
        return link;
    return "/dev/ttyS" + std::to_string(port);
}

std::string PortDeviceDescription(int port) {
    const std::string path = PortDevicePath(port);
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_symlink(path, ec))
        return path;
    const std::string name = std::filesystem::path(path).filename().string();
    const auto target = std::filesystem::canonical(path, ec);
    if (!ec)
        return name + " -> " + target.string();
    // The link dangles: show where it points, so the user sees which device is missing.
    std::filesystem::path to = std::filesystem::read_symlink(path, ec);
    if (ec)
        return name + " -> (missing)";
    if (to.is_relative())
        to = std::filesystem::path(path).parent_path() / to;
    return name + " -> " + to.lexically_normal().string() + " (missing)";
}

}  // namespace sio
