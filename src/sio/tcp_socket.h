// The few socket calls the network serial backend needs, one file per platform (BSD sockets
// on POSIX, Winsock on Windows), so that the backend itself stays free of platform headers.
#pragma once

#include <cstdint>
#include <string>

namespace sio::net {

using Handle = std::intptr_t;
constexpr Handle kNoSocket = -1;

// Connects to `host`:`port` (a name or a numeric address) within `timeoutMs`. Returns the
// connected, non-blocking socket, or kNoSocket with the system error code in `error` and a
// text for the user in `errorText`.
Handle Connect(const std::string& host, int port, int timeoutMs, int& error,
               std::string& errorText);

// Sends all `length` bytes, waiting up to `timeoutMs` in total while the send buffer is full.
// Returns the count sent, or -1 with `error` set (a time-out gives the system's time-out code).
int Send(Handle s, const char* data, int length, int timeoutMs, int& error);

// Takes what has arrived without blocking: > 0 bytes read, 0 the other end closed the
// connection, -1 nothing waiting, -2 an error (in `error`).
int Receive(Handle s, char* buffer, int size, int& error);

// Waits up to `timeoutMs` until the socket is readable (data or the other end's close):
// 1 readable, 0 time-out, -1 error.
int WaitReadable(Handle s, int timeoutMs, int& error);

void Close(Handle s);

// The system's text for an error code of the calls above.
std::string ErrorText(int error);
// The code of a connection reset by the other end, as the system names it.
int ConnectionResetCode();

}  // namespace sio::net
