#include "tcp_bridge.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sim {

namespace {

void SetNonBlocking(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// Writes all bytes to a non-blocking descriptor, waiting up to a second while it is full.
bool WriteAll(int fd, const char* data, size_t size, bool socket) {
    // MSG_NOSIGNAL turns a vanished client into an EPIPE error instead of a SIGPIPE that would end
    // the process.
    while (size > 0) {
        const ssize_t n = socket ? ::send(fd, data, size, MSG_NOSIGNAL) : ::write(fd, data, size);
        if (n > 0) {
            data += n;
            size -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return false;
        pollfd p{fd, POLLOUT, 0};
        // A side still full after a second, or a poll error, gives up on the rest of the bytes.
        if (::poll(&p, 1, 1000) <= 0)
            return false;
    }
    return true;
}

// Resets the member to -1, which poll ignores, so a closed client or listener drops out of Run's
// poll set.
void CloseFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

}  // namespace

TcpBridge::~TcpBridge() {
    Stop();
}

bool TcpBridge::Start(const std::string& devicePath, int port, std::string* error) {
    // errno is read when fail runs, so it must be called straight after the failing call.
    auto fail = [&](const std::string& what) {
        if (error)
            *error = what + ": " + std::strerror(errno);
        CloseFd(device_);
        CloseFd(listen_);
        CloseFd(wake_[0]);
        CloseFd(wake_[1]);
        return false;
    };
    if (thread_.joinable()) {
        if (error)
            *error = "the bridge is already running";
        return false;
    }
    // Non-blocking, so that Relay's read loop ends on EAGAIN once the device is drained.
    device_ = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (device_ < 0)
        return fail("open " + devicePath);
    termios tio{};
    if (::tcgetattr(device_, &tio) == 0) {
        ::cfmakeraw(&tio);
        tio.c_cflag |= CLOCAL | CREAD;
        ::tcsetattr(device_, TCSANOW, &tio);
    }
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_ < 0)
        return fail("socket");
    int one = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        return fail("bind 127.0.0.1:" + std::to_string(port));
    if (::listen(listen_, 4) != 0)
        return fail("listen");
    socklen_t len = sizeof addr;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    SetNonBlocking(listen_);
    if (::pipe(wake_) != 0)
        return fail("pipe");
    SetNonBlocking(wake_[0]);
    SetNonBlocking(wake_[1]);
    stopping_ = false;
    thread_ = std::thread([this] { Run(); });
    return true;
}

void TcpBridge::Wake() {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_[1], &c, 1);
}

// Descriptors are closed only after the join, because Run polls and reads them until it returns.
void TcpBridge::Stop() {
    if (!thread_.joinable())
        return;
    stopping_ = true;
    Wake();
    thread_.join();
    CloseFd(client_);
    CloseFd(listen_);
    CloseFd(device_);
    CloseFd(wake_[0]);
    CloseFd(wake_[1]);
    port_ = 0;
}

// Only requests the drop; the thread closes client_, so it is never closed under its own poll.
void TcpBridge::DropClient() {
    dropClient_ = true;
    Wake();
}

void TcpBridge::StopListening() {
    stopListening_ = true;
    Wake();
}

void TcpBridge::Relay(int from, int to, bool toClient) {
    char buffer[512];
    for (;;) {
        const ssize_t n =
            toClient ? ::read(from, buffer, sizeof buffer) : ::recv(from, buffer, sizeof buffer, 0);
        if (n > 0) {
            // A failed write to the client closes it; to then becomes -1, so the rest of the
            // device input is read and discarded. A failed write to the device is ignored.
            if (to >= 0 && !WriteAll(to, buffer, static_cast<size_t>(n), toClient) && toClient)
                CloseFd(client_);
            to = toClient ? client_ : to;
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return;
        // The client went away (n == 0 or an error on the socket); a device error is passing.
        if (!toClient)
            CloseFd(client_);
        return;
    }
}

void TcpBridge::Run() {
    while (!stopping_) {
        if (dropClient_.exchange(false))
            CloseFd(client_);
        if (stopListening_.exchange(false))
            CloseFd(listen_);
        pollfd p[4] = {{wake_[0], POLLIN, 0},
                       {device_, POLLIN, 0},
                       {listen_, POLLIN, 0},
                       {client_, POLLIN, 0}};
        // Any poll error other than EINTR ends the relay thread.
        if (::poll(p, 4, -1) < 0 && errno != EINTR)
            break;
        // Drain the pipe and loop back, so the flags and stopping_ are checked before anything
        // else.
        if (p[0].revents & POLLIN) {
            char c[16];
            while (::read(wake_[0], c, sizeof c) > 0) {
            }
            continue;
        }
        if (listen_ >= 0 && (p[2].revents & POLLIN)) {
            const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd >= 0) {
                CloseFd(client_);
                client_ = fd;
                int one = 1;
                ::setsockopt(client_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                // Replies meant for the previous client are not this one's.
                ::tcflush(device_, TCIFLUSH);
            }
        }
        if (client_ >= 0 && (p[3].revents & (POLLIN | POLLHUP | POLLERR)))
            Relay(client_, device_, false);
        if (p[1].revents & POLLIN)
            Relay(device_, client_, true);
        else if (p[1].revents & (POLLHUP | POLLERR))
            ::poll(nullptr, 0, 20);  // the simulator's side is gone: do not spin
    }
}

}  // namespace sim
