// An in-memory serial library for tests: every written frame is passed to a responder,
// whose scripted reply chunks arrive in the receive queue at their scheduled times.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "sio/serial.h"

namespace sio {

class MemorySerialLibrary final : public SerialLibrary {
  public:
    struct Chunk {
        std::chrono::milliseconds delay;  // after the previous chunk (the first: after the write)
        std::string bytes;
    };
    using Responder = std::function<std::vector<Chunk>(const std::string& request)>;

    void SetResponder(Responder responder);
    // Puts bytes into the receive path `delay` from now, as if a controller had sent them.
    void Inject(std::chrono::milliseconds delay, const std::string& bytes);

    // Results the next calls return (0 = success).
    int openResult = 0;
    int baudResult = 0;
    int framingResult = 0;
    int clearRxResult = 0;
    int lastSystemError = 0;
    // When set, DTR and RTS never report a changed state (a broken driver).
    bool linesStuck = false;

    // What happened, for the test to check.
    std::vector<std::string> Written() const;
    int OpenCalls() const;
    bool IsOpen(int port) const;
    bool Dtr() const;
    bool Rts() const;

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
    int WaitForByte(int port, int timeoutMs) override;

  private:
    using Clock = std::chrono::steady_clock;
    struct Timed {
        Clock::time_point at;
        unsigned char byte;
    };
    bool Usable(int port) const { return open_ && port == port_; }
    void Schedule(Clock::time_point start, const std::vector<Chunk>& chunks);
    int ArrivedLocked(Clock::time_point now) const;

    mutable std::mutex mutex_;
    std::condition_variable cv_;
    Responder responder_;
    std::deque<Timed> queue_;
    std::vector<std::string> written_;
    bool open_ = false;
    int port_ = -1;
    int openCalls_ = 0;
    bool dtr_ = false;
    bool rts_ = false;
};

}  // namespace sio
