// Serial lines reached over the network: an Ethernet serial device server in raw TCP mode
// passes the bytes of one TCP connection to and from its RS-485 port. The TCP backend speaks
// to such a server through the same operations as a COM port; the line router sends every
// operation of a port either to the platform's COM ports or to the network.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "sio/serial.h"

namespace sio {

struct NetworkSettings {
    bool enabled = false;            // true: the port opens the network connection
    std::string host = "127.0.0.1";  // device server name or address
    int port = 4001;                 // its raw TCP port
    int connectTimeoutMs = 3000;     // how long opening waits for the connection
    int ioTimeoutMs = 5000;          // how long a write waits while the network is stalled

    bool operator==(const NetworkSettings&) const = default;
};

// "host:port" as the user reads it.
std::string NetworkTarget(const NetworkSettings& settings);

// The TCP backend. Whatever port number opens it connects to the settings' host and port;
// baud rate and framing are checked and kept (the device server's serial side is set up on
// the server itself); DTR and RTS are software lines. A connection the other end has closed
// is opened again once on the next write, as a device server that restarted expects.
// Failures return kSystemError, with the system's code in LastSystemError() and a text that
// names the server in LastErrorText().
std::unique_ptr<SerialLibrary> MakeTcpSerialLibrary(const NetworkSettings& settings);

// Sends each port's operations to the COM port library or, while the network is chosen, to a
// TCP backend made at Open with the network settings of that moment. A port keeps its route
// until it is opened again, so changing the settings never redirects an open port.
class LineRouter final : public SerialLibrary {
  public:
    using TcpFactory = std::function<std::unique_ptr<SerialLibrary>(const NetworkSettings&)>;
    explicit LineRouter(std::unique_ptr<SerialLibrary> local,
                        TcpFactory tcp = MakeTcpSerialLibrary);

    void SetNetwork(const NetworkSettings& settings);
    NetworkSettings Network() const;

    // The state of the line for a status display (callable from any thread).
    struct Status {
        bool open = false;        // a port is open
        bool network = false;     // ... over the network
        std::string target;       // "host:port" of the open or last tried network connection
        int failureCode = 0;      // of the last failed Open (0: the last Open succeeded)
        int systemError = 0;      // the system's code with it
        std::string failureText;  // the backend's own text for it, when it has one
    };
    Status LineStatus() const;

    int Open(int port, int rxQueue, int txQueue) override;
    int SetBaud(int port, int baudCode) override;
    int SetFraming(int port, int parity, int stopBits, int dataBits) override;
    int Close(int port) override;
    int Dtr(int port, char cmd) override;
    int Rts(int port, char cmd) override;
    int Write(int port, const char* data, int length) override;
    int TakeByte(int port) override;
    int Waiting(int port) override;
    int ClearRx(int port) override;
    int ClearTx(int port) override;
    int LastSystemError() override;
    std::string LastErrorText() override;
    int WaitForByte(int port, int timeoutMs) override;

  private:
    SerialLibrary& Route(int port);

    std::unique_ptr<SerialLibrary> local_;
    TcpFactory makeTcp_;
    std::unique_ptr<SerialLibrary> tcp_;
    std::array<bool, kMaxPorts> viaNetwork_{};
    std::array<bool, kMaxPorts> open_{};
    SerialLibrary* lastUsed_;
    mutable std::mutex mutex_;  // guards network_ and status_ (read by the UI thread)
    NetworkSettings network_;
    Status status_;
};

}  // namespace sio
