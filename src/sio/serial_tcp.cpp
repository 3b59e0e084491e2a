// The TCP backend of the serial library and the router between COM ports and the network.
#include <chrono>
#include <deque>

#include "sio/network_serial.h"
#include "sio/tcp_socket.h"

namespace sio {

namespace {

using Clock = std::chrono::steady_clock;

// Serves at most one port number at a time over a single TCP connection to the configured target.
// Baud rate and framing calls only check their arguments. DTR and RTS are only kept as flags in
// this object.
class TcpSerialLibrary final : public SerialLibrary {
  public:
    explicit TcpSerialLibrary(const NetworkSettings& settings) : settings_(settings) {}
    // Both net::Close implementations ignore kNoSocket, so destroying a library that never
    // connected or has already disconnected closes nothing.
    ~TcpSerialLibrary() override { net::Close(socket_); }

    // The checks run in a fixed order: port range, then queue sizes, then already open, then the
    // connection. The queue sizes only have to be positive, because the receive queue is a growing
    // deque. Any second Open, whatever its port number, answers kAlreadyOpen. port_ is set only
    // after a successful connect, so a failed Open leaves the library closed, with the reason in
    // lastError_ and lastText_.
    int Open(int port, int rxQueue, int txQueue) override {
        if (port < 0 || port >= kMaxPorts)
            return kInvalidPort;
        if (rxQueue <= 0 || txQueue <= 0)
            return kRangeError;
        if (port_ >= 0)
            return kAlreadyOpen;
        if (!Connect("Cannot connect to " + NetworkTarget(settings_) + ": "))
            return kSystemError;
        port_ = port;
        dtr_ = rts_ = false;
        return 0;
    }

    int SetBaud(int port, int baudCode) override {
        if (!Usable(port))
            return kInvalidPort;
        // A code is accepted whenever BaudRateOfCode maps it to a nonzero rate; the rate itself is
        // not used.
        return BaudRateOfCode(baudCode) == 0 ? kBadBaud : 0;
    }

    int SetFraming(int port, int parity, int stopBits, int dataBits) override {
        if (!Usable(port))
            return kInvalidPort;
        // These are the same ranges the Win32 backend accepts: parity 0 to 2, and stop bits 0 or
        // 2.
        if (parity < 0 || parity > 2 || (stopBits != 0 && stopBits != 2))
            return kRangeError;
        if (dataBits != 7 && dataBits != 8)
            return kBadByteSize;
        return 0;
    }

    int Close(int port) override {
        if (!Usable(port))
            return kInvalidPort;
        Disconnect();
        port_ = -1;
        return 0;
    }

    // Both lines share Line; each passes the flag it acts on.
    int Dtr(int port, char cmd) override { return Line(port, cmd, dtr_); }
    int Rts(int port, char cmd) override { return Line(port, cmd, rts_); }

    int Write(int port, const char* data, int length) override {
        if (!Usable(port))
            return kInvalidPort;
        if (length < 0)
            return kRangeError;
        // Pumping first notices a close by the other end that has already arrived, so the
        // reconnect below happens before the send rather than after it fails.
        Pump();
        if (socket_ == net::kNoSocket) {
            // The other end closed the connection (a device server drops idle clients and
            // restarts): connect once more before giving up.
            if (!Connect("The connection to " + NetworkTarget(settings_) +
                         " was closed by the other end; connecting again failed: ")) {
                return kSystemError;
            }
        }
        int error = 0;
        const int sent = net::Send(socket_, data, length, settings_.ioTimeoutMs, error);
        if (sent < 0) {
            Fail(error, "Sending to " + NetworkTarget(settings_) + " failed: ");
            // After this, socket_ is kNoSocket, so the next Write takes the reconnect branch
            // above.
            Disconnect();
            return kSystemError;
        }
        return sent;
    }

    // Pumps only when the queue is empty, so queued bytes are served without a socket call. rx_
    // holds unsigned char, so a received 0xFF comes back as 255 and can never be mistaken for a
    // negative error code.
    int TakeByte(int port) override {
        if (!Usable(port))
            return kInvalidPort;
        if (rx_.empty())
            Pump();
        if (rx_.empty())
            return kNoData;
        const int b = rx_.front();
        rx_.pop_front();
        return b;
    }

    // Bytes that arrived before the other end closed stay counted here after the disconnect.
    int Waiting(int port) override {
        if (!Usable(port))
            return kInvalidPort;
        Pump();
        return static_cast<int>(rx_.size());
    }

    int ClearRx(int port) override {
        if (!Usable(port))
            return kInvalidPort;
        // Pumping first also discards bytes the system has received but not yet handed over, not
        // just those already queued.
        Pump();
        rx_.clear();
        return 0;
    }

    // Write sends at once, so nothing is ever held back to clear.
    int ClearTx(int port) override { return Usable(port) ? 0 : kInvalidPort; }

    int LastSystemError() override { return lastError_; }
    std::string LastErrorText() override { return lastText_; }

    // Returns 1 when a byte is queued, 0 at the deadline, and kSystemError once the connection is
    // gone. A negative timeout acts as 0, so there is one Pump and one check. Example: with
    // timeoutMs 50 and data arriving after 20 ms, the first pass finds nothing and waits 50 ms;
    // the wait wakes at about 20 ms, and the next Pump fills rx_, so the call returns 1.
    int WaitForByte(int port, int timeoutMs) override {
        if (!Usable(port))
            return kInvalidPort;
        const auto deadline =
            Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
        for (;;) {
            Pump();
            if (!rx_.empty())
                return 1;
            if (socket_ == net::kNoSocket) {
                // Nothing can arrive on a closed connection; say so at once instead of
                // letting the caller wait.
                return kSystemError;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                    .count();
            if (left <= 0)
                return 0;
            int error = 0;
            // A time-out (0) and readiness (1) both loop. On the next pass, Pump takes the data or
            // notices the close, or the deadline check returns 0.
            if (net::WaitReadable(socket_, static_cast<int>(left), error) < 0) {
                Fail(error, "Receiving from " + NetworkTarget(settings_) + " failed: ");
                Disconnect();
                return kSystemError;
            }
        }
    }

  private:
    // port_ is -1 while closed, so no port number is usable then.
    bool Usable(int port) const { return port_ >= 0 && port == port_; }

    // On failure socket_ is left at kNoSocket, and `what` becomes the start of the stored error
    // text.
    bool Connect(const std::string& what) {
        int error = 0;
        std::string text;
        socket_ =
            net::Connect(settings_.host, settings_.port, settings_.connectTimeoutMs, error, text);
        if (socket_ == net::kNoSocket) {
            lastError_ = error;
            lastText_ = what + text;
            return false;
        }
        return true;
    }

    void Fail(int error, const std::string& what) {
        lastError_ = error;
        lastText_ = what + net::ErrorText(error);
    }

    void Disconnect() {
        net::Close(socket_);
        socket_ = net::kNoSocket;
    }

    // Moves whatever has arrived into the receive queue; notes a closed connection.
    void Pump() {
        // The loop reads in 512-byte chunks until Receive reports nothing waiting (-1). A return
        // of 0 means the other end closed; it is recorded as a connection reset. -2 is a socket
        // error. In both of those cases the socket is dropped, while bytes already queued stay in
        // rx_.
        if (socket_ == net::kNoSocket)
            return;
        char buffer[512];
        for (;;) {
            int error = 0;
            const int n = net::Receive(socket_, buffer, sizeof buffer, error);
            if (n > 0) {
                rx_.insert(rx_.end(), buffer, buffer + n);
                continue;
            }
            if (n == -1)
                return;
            if (n == 0) {
                lastError_ = net::ConnectionResetCode();
                lastText_ = "The connection to " + NetworkTarget(settings_) +
                            " was closed by the other end";
            } else {
                Fail(error, "Receiving from " + NetworkTarget(settings_) + " failed: ");
            }
            Disconnect();
            return;
        }
    }

    int Line(int port, char cmd, bool& state) {
        if (!Usable(port))
            return kInvalidPort;
        // 'R' reads the flag, 'S' sets it and 'C' clears it. Example: after Dtr(p, 'S'), Dtr(p,
        // 'R') returns 1.
        switch (cmd) {
            case 'R':
                return state ? 1 : 0;
            case 'S':
            case 'C':
                state = cmd == 'S';
                return 0;
            default:
                return kRangeError;
        }
    }

    NetworkSettings settings_;
    // kNoSocket while there is no connection. This can also happen while a port is open, after a
    // failed send or receive.
    net::Handle socket_ = net::kNoSocket;
    int port_ = -1;
    std::deque<unsigned char> rx_;
    bool dtr_ = false;
    bool rts_ = false;
    // These hold the last failure and are not cleared by later successful calls.
    int lastError_ = 0;
    std::string lastText_;
};

}  // namespace

std::string NetworkTarget(const NetworkSettings& settings) {
    // A host containing ':' is bracketed so the port separator stays unambiguous. Example: host
    // "a:b" with port 23 gives "[a:b]:23".
    const bool v6 = settings.host.find(':') != std::string::npos;
    return (v6 ? "[" + settings.host + "]" : settings.host) + ":" + std::to_string(settings.port);
}

std::unique_ptr<SerialLibrary> MakeTcpSerialLibrary(const NetworkSettings& settings) {
    return std::make_unique<TcpSerialLibrary>(settings);
}

// ---- LineRouter -----------------------------------------------------------------------------

LineRouter::LineRouter(std::unique_ptr<SerialLibrary> local, TcpFactory tcp)
    : local_(std::move(local)), makeTcp_(std::move(tcp)), lastUsed_(local_.get()) {}

void LineRouter::SetNetwork(const NetworkSettings& settings) {
    std::lock_guard lock(mutex_);
    // Only later opens see the change, because Open picks a port's route only while that port is
    // not open.
    network_ = settings;
}

NetworkSettings LineRouter::Network() const {
    std::lock_guard lock(mutex_);
    return network_;
}

LineRouter::Status LineRouter::LineStatus() const {
    std::lock_guard lock(mutex_);
    return status_;
}

// The network backend is chosen only for an in-range port that was marked for the network at its
// last open, and only while a TCP library exists. Everything else goes to the local library.
// lastUsed_ records the choice, so LastSystemError and LastErrorText report the backend of the
// latest routed call.
SerialLibrary& LineRouter::Route(int port) {
    SerialLibrary* lib = local_.get();
    if (port >= 0 && port < kMaxPorts && viaNetwork_[static_cast<std::size_t>(port)] && tcp_)
        lib = tcp_.get();
    lastUsed_ = lib;
    return *lib;
}

int LineRouter::Open(int port, int rxQueue, int txQueue) {
    const NetworkSettings network = Network();
    const bool valid = port >= 0 && port < kMaxPorts;
    // An out-of-range port reads slot 0 only to keep array accesses in bounds; each use is also
    // gated on valid.
    const auto index = static_cast<std::size_t>(valid ? port : 0);
    // An open port keeps its route (and answers "already open" from its backend).
    if (valid && !open_[index]) {
        viaNetwork_[index] = network.enabled;
        if (network.enabled)
            tcp_ = makeTcp_(network);
    }
    SerialLibrary& lib = Route(port);
    const int result = lib.Open(port, rxQueue, txQueue);
    if (valid && result >= 0)
        open_[index] = true;
    // Only the status update takes the lock; the backend calls above run without it.
    std::lock_guard lock(mutex_);
    status_.network = valid && viaNetwork_[index];
    status_.target = NetworkTarget(network);
    // kAlreadyOpen still means the port is in use, so it is reported as open.
    if (result < 0 && result != kAlreadyOpen) {
        status_.open = false;
        status_.failureCode = result;
        status_.systemError = lib.LastSystemError();
        status_.failureText = lib.LastErrorText();
    } else {
        status_.open = true;
        status_.failureCode = 0;
        status_.systemError = 0;
        status_.failureText.clear();
    }
    return result;
}

int LineRouter::SetBaud(int port, int baudCode) {
    return Route(port).SetBaud(port, baudCode);
}
int LineRouter::SetFraming(int port, int parity, int stopBits, int dataBits) {
    return Route(port).SetFraming(port, parity, stopBits, dataBits);
}
int LineRouter::Close(int port) {
    const int result = Route(port).Close(port);
    // open_ is cleared whatever the backend returned, so the next Open picks the route again.
    if (port >= 0 && port < kMaxPorts)
        open_[static_cast<std::size_t>(port)] = false;
    std::lock_guard lock(mutex_);
    status_.open = false;
    return result;
}
int LineRouter::Dtr(int port, char cmd) {
    return Route(port).Dtr(port, cmd);
}
int LineRouter::Rts(int port, char cmd) {
    return Route(port).Rts(port, cmd);
}
int LineRouter::Write(int port, const char* data, int length) {
    return Route(port).Write(port, data, length);
}
int LineRouter::TakeByte(int port) {
    return Route(port).TakeByte(port);
}
int LineRouter::Waiting(int port) {
    return Route(port).Waiting(port);
}
int LineRouter::ClearRx(int port) {
    return Route(port).ClearRx(port);
}
int LineRouter::ClearTx(int port) {
    return Route(port).ClearTx(port);
}
int LineRouter::LastSystemError() {
    return lastUsed_->LastSystemError();
}
std::string LineRouter::LastErrorText() {
    return lastUsed_->LastErrorText();
}
int LineRouter::WaitForByte(int port, int timeoutMs) {
    return Route(port).WaitForByte(port, timeoutMs);
}

}  // namespace sio
