// BSD sockets for the network serial backend.
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>

#include "sio/tcp_socket.h"

namespace sio::net {

namespace {

using Clock = std::chrono::steady_clock;

// Clamps the remaining time at 0, so poll never receives a negative, infinite time-out. Example: a
// deadline passed by 3 ms gives 0.
int MsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(left);
}

}  // namespace

// Resolves the host, then tries each address in order with a non-blocking connect. All attempts
// share one deadline. The first success returns a socket that stays non-blocking, as Receive
// needs, and has TCP_NODELAY set. On failure, `error` holds the code of the last attempt.
Handle Connect(const std::string& host, int port, int timeoutMs, int& error,
               std::string& errorText) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
    if (rc != 0) {
        // Resolver failures other than EAI_SYSTEM carry no errno, so EHOSTUNREACH supplies a code
        // while the text comes from gai_strerror.
        error = rc == EAI_SYSTEM ? errno : EHOSTUNREACH;
        errorText = rc == EAI_SYSTEM ? ErrorText(errno) : ::gai_strerror(rc);
        return kNoSocket;
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    error = ETIMEDOUT;
    for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
        // SOCK_CLOEXEC keeps the socket from being inherited by programs started with exec.
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            error = errno;
            continue;
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        int r = ::connect(fd, a->ai_addr, a->ai_addrlen);
        if (r != 0 && errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            int ready;
            do {
                // An interrupted poll is retried with the remaining time recomputed.
                ready = ::poll(&p, 1, MsLeft(deadline));
            } while (ready < 0 && errno == EINTR);
            if (ready == 1) {
                int soError = 0;
                socklen_t len = sizeof soError;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len);
                r = soError == 0 ? 0 : -1;
                errno = soError;
            } else {
                // A return of 0 is the time-out; a negative return keeps poll's own errno.
                errno = ready == 0 ? ETIMEDOUT : errno;
                r = -1;
            }
        }
        if (r == 0) {
            // Requests are small and the reply waits for them: send each at once.
            int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            ::freeaddrinfo(found);
            error = 0;
            errorText.clear();
            return fd;
        }
        error = errno;
        ::close(fd);
        // Once the shared deadline is spent, the remaining addresses are not tried.
        if (MsLeft(deadline) == 0)
            break;
    }
    ::freeaddrinfo(found);
    errorText = ErrorText(error);
    return kNoSocket;
}

// The deadline covers all partial sends together. MSG_NOSIGNAL turns a write to a closed
// connection into an EPIPE error instead of a SIGPIPE signal. Example: with timeoutMs 1000 and the
// buffer never draining, the call returns -1 with ETIMEDOUT after about one second.
int Send(Handle s, const char* data, int length, int timeoutMs, int& error) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    int done = 0;
    while (done < length) {
        const ssize_t n = ::send(static_cast<int>(s), data + done,
                                 static_cast<size_t>(length - done), MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<int>(n);
            continue;
        }
        // A zero count, EAGAIN and EINTR all fall through to waiting for writability.
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            error = errno;
            return -1;
        }
        const int left = MsLeft(deadline);
        if (left == 0) {
            error = ETIMEDOUT;
            return -1;
        }
        pollfd p{static_cast<int>(s), POLLOUT, 0};
        ::poll(&p, 1, left);
    }
    return done;
}

int Receive(Handle s, char* buffer, int size, int& error) {
    for (;;) {
        // A return of 0 is the other end's orderly close and is passed on as such.
        const ssize_t n = ::recv(static_cast<int>(s), buffer, static_cast<size_t>(size), 0);
        if (n >= 0)
            return static_cast<int>(n);
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return -1;
        error = errno;
        return -2;
    }
}

int WaitReadable(Handle s, int timeoutMs, int& error) {
    pollfd p{static_cast<int>(s), POLLIN, 0};
    for (;;) {
        const int r = ::poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0) {
            error = errno;
            return -1;
        }
        // poll also counts POLLHUP and POLLERR as ready, so a closed or failed socket reads as
        // readable, and the next Receive reports it.
        return r > 0 ? 1 : 0;
    }
}

void Close(Handle s) {
    if (s != kNoSocket)
        ::close(static_cast<int>(s));
}

std::string ErrorText(int error) {
    // generic_category, because these codes are POSIX errno values.
    return std::generic_category().message(error);
}

int ConnectionResetCode() {
    return ECONNRESET;
}

}  // namespace sio::net
