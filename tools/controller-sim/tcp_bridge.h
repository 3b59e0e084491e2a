// Puts the simulated line on a TCP port of 127.0.0.1, as an Ethernet serial device server in
// raw TCP mode puts a real RS-485 line on the network: the bytes of one client connection go
// to the simulator's pseudo-terminal and its replies come back. A new client replaces the
// previous one, as such servers do.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace sim {

class TcpBridge {
  public:
    TcpBridge() = default;
    ~TcpBridge();  // stops
    TcpBridge(const TcpBridge&) = delete;
    TcpBridge& operator=(const TcpBridge&) = delete;

    // Opens `devicePath` (the simulator's DevicePath()) and listens on 127.0.0.1:`port`
    // (0: a free port, see Port()). False with `error` filled when it cannot.
    bool Start(const std::string& devicePath, int port, std::string* error);
    void Stop();
    // The port it listens on while running.
    int Port() const { return port_; }
    // Closes the present client's connection, as a device server that restarts does.
    void DropClient();
    // Stops accepting new connections (they are refused); the present client stays.
    void StopListening();

  private:
    void Run();
    void Relay(int from, int to, bool toClient);
    void Wake();

    int device_ = -1;
    int listen_ = -1;
    int client_ = -1;
    int wake_[2] = {-1, -1};
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> dropClient_{false};
    std::atomic<bool> stopListening_{false};
};

}  // namespace sim
