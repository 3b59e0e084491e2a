// Winsock for the network serial backend.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <chrono>
#include <mutex>
#include <system_error>

#include "sio/tcp_socket.h"

namespace sio::net {

namespace {

using Clock = std::chrono::steady_clock;

// Clamps the remaining time at 0, as in the POSIX file, so WSAPoll never receives a negative,
// infinite time-out.
int MsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(left);
}

void StartWinsock() {
    static std::once_flag once;
    // call_once ensures Winsock is started a single time, even when several threads connect for
    // the first time together.
    std::call_once(once, [] {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    });
}

// Waits for the socket to become writable (connect finished or send buffer free).
int WaitWritable(SOCKET s, int timeoutMs) {
    // Passes a time-out (0) or poll error (negative) straight through. POLLERR or POLLHUP gives
    // -1, which is how a refused connect shows here before SO_ERROR is read.
    WSAPOLLFD p{};
    p.fd = s;
    p.events = POLLWRNORM;
    const int r = WSAPoll(&p, 1, timeoutMs);
    if (r <= 0)
        return r;
    return (p.revents & (POLLERR | POLLHUP)) ? -1 : 1;
}

}  // namespace

// Follows the POSIX Connect, except that resolver failures already return a Winsock code, which is
// stored directly.
Handle Connect(const std::string& host, int port, int timeoutMs, int& error,
               std::string& errorText) {
    StartWinsock();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    const int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
    if (rc != 0) {
        error = rc;
        errorText = ErrorText(rc);
        return kNoSocket;
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    error = WSAETIMEDOUT;
    for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
        SOCKET s = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (s == INVALID_SOCKET) {
            error = WSAGetLastError();
            continue;
        }
        u_long nonBlocking = 1;
        ioctlsocket(s, FIONBIO, &nonBlocking);
        int r = connect(s, a->ai_addr, static_cast<int>(a->ai_addrlen));
        // WSAEWOULDBLOCK is how Winsock reports a non-blocking connect still in progress.
        if (r != 0 && WSAGetLastError() == WSAEWOULDBLOCK) {
            const int ready = WaitWritable(s, MsLeft(deadline));
            int soError = 0;
            int len = sizeof soError;
            getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&soError), &len);
            if (ready == 1 && soError == 0) {
                r = 0;
            } else {
                // With no SO_ERROR but no readiness either (time-out or poll failure),
                // WSAETIMEDOUT is reported. Example: WaitWritable returning 0 at the deadline
                // gives WSAETIMEDOUT.
                WSASetLastError(soError != 0 ? soError : WSAETIMEDOUT);
                r = -1;
            }
        }
        if (r == 0) {
            BOOL one = TRUE;
            setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one),
                       sizeof one);
            freeaddrinfo(found);
            error = 0;
            errorText.clear();
            return static_cast<Handle>(s);
        }
        // This reads back the code set just above, or the code connect failed with.
        error = WSAGetLastError();
        closesocket(s);
        if (MsLeft(deadline) == 0)
            break;
    }
    freeaddrinfo(found);
    errorText = ErrorText(error);
    return kNoSocket;
}

// The deadline covers all partial sends together. The result of WaitWritable is not checked; the
// next send reports any real error.
int Send(Handle h, const char* data, int length, int timeoutMs, int& error) {
    const SOCKET s = static_cast<SOCKET>(h);
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    int done = 0;
    while (done < length) {
        const int n = send(s, data + done, length - done, 0);
        if (n > 0) {
            done += n;
            continue;
        }
        const int code = WSAGetLastError();
        // A zero count, WSAEWOULDBLOCK and WSAEINTR all fall through to waiting.
        if (n < 0 && code != WSAEWOULDBLOCK && code != WSAEINTR) {
            error = code;
            return -1;
        }
        const int left = MsLeft(deadline);
        if (left == 0) {
            error = WSAETIMEDOUT;
            return -1;
        }
        WaitWritable(s, left);
    }
    return done;
}

// One call only: -1 means WSAEWOULDBLOCK, and any other failure is -2 with its code.
int Receive(Handle h, char* buffer, int size, int& error) {
    const int n = recv(static_cast<SOCKET>(h), buffer, size, 0);
    if (n >= 0)
        return n;
    const int code = WSAGetLastError();
    if (code == WSAEWOULDBLOCK)
        return -1;
    error = code;
    return -2;
}

int WaitReadable(Handle h, int timeoutMs, int& error) {
    WSAPOLLFD p{};
    p.fd = static_cast<SOCKET>(h);
    p.events = POLLRDNORM;
    // A negative time-out becomes 0, which makes this a single immediate check.
    const int r = WSAPoll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs);
    if (r < 0) {
        error = WSAGetLastError();
        return -1;
    }
    return r > 0 ? 1 : 0;
}

void Close(Handle h) {
    if (h != kNoSocket)
        closesocket(static_cast<SOCKET>(h));
}

std::string ErrorText(int error) {
    // system_category, because Winsock codes are Windows system error codes.
    return std::system_category().message(error);
}

int ConnectionResetCode() {
    return WSAECONNRESET;
}

}  // namespace sio::net
