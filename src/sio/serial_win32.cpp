// Win32 comm API backend: port n opens \\.\COM<n+1>. Reads are non-blocking (the read
// time-outs return at once) and fill a receive queue with everything the driver holds;
// WaitForByte checks the driver's count in short sleeps until its deadline.
#include <windows.h>

#include <array>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "sio/serial.h"

namespace sio {

namespace {

struct PortState {
    HANDLE handle = INVALID_HANDLE_VALUE;
    bool dtr = false;
    bool rts = false;
    bool softLines = false;  // the device has no modem lines: DTR and RTS are kept in software
    // The receive queue: bytes read from the driver and not yet taken. When it runs empty, one
    // ReadFile takes everything the driver holds (up to the queue's size).
    std::vector<unsigned char> rx;
    std::size_t rxHead = 0;
    std::size_t rxTail = 0;

    int Queued() const { return static_cast<int>(rxTail - rxHead); }
    void ClearQueue() { rxHead = rxTail = 0; }
};

class Win32SerialLibrary final : public SerialLibrary {
  public:
    ~Win32SerialLibrary() override {
        for (auto& p : ports_) {
            if (p.handle != INVALID_HANDLE_VALUE)
                CloseHandle(p.handle);
        }
    }

    int Open(int port, int rxQueue, int txQueue) override {
        if (port < 0 || port >= kMaxPorts)
            return kInvalidPort;
        if (rxQueue <= 0 || txQueue <= 0)
            return kRangeError;
        PortState& p = ports_[port];
        if (p.handle != INVALID_HANDLE_VALUE)
            return kAlreadyOpen;
        const std::string path = PortDevicePath(port);
        HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            lastError_ = static_cast<int>(GetLastError());
            return lastError_ == ERROR_FILE_NOT_FOUND ? kNoHardware : kCannotOpen;
        }
        if (!SetupComm(h, static_cast<DWORD>(rxQueue), static_cast<DWORD>(txQueue))) {
            lastError_ = static_cast<int>(GetLastError());
            CloseHandle(h);
            return kNoMemory;
        }
        COMMTIMEOUTS t{};
        t.ReadIntervalTimeout = MAXDWORD;  // ReadFile returns at once with what is there
        t.WriteTotalTimeoutConstant = 5000;
        SetCommTimeouts(h, &t);
        SetCommMask(h, EV_RXCHAR);
        p.rx.assign(static_cast<std::size_t>(rxQueue), 0);
        p.ClearQueue();
        p.handle = h;
        return 0;
    }

    int SetBaud(int port, int baudCode) override {
        PortState* p = Get(port);
        if (!p)
            return kInvalidPort;
        const int rate = BaudRateOfCode(baudCode);
        if (rate == 0)
            return kBadBaud;
        DCB dcb{};
        dcb.DCBlength = sizeof dcb;
        if (!GetCommState(p->handle, &dcb))
            return SystemFailure();
        dcb.BaudRate = static_cast<DWORD>(rate);
        dcb.fBinary = TRUE;
        if (!SetCommState(p->handle, &dcb))
            return SystemFailure();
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
        DCB dcb{};
        dcb.DCBlength = sizeof dcb;
        if (!GetCommState(p->handle, &dcb))
            return SystemFailure();
        dcb.ByteSize = static_cast<BYTE>(dataBits);
        dcb.Parity = parity == 0 ? NOPARITY : parity == 1 ? ODDPARITY : EVENPARITY;
        dcb.fParity = parity != 0;
        dcb.StopBits = stopBits == 2 ? TWOSTOPBITS : ONESTOPBIT;
        if (!SetCommState(p->handle, &dcb))
            return SystemFailure();
        return 0;
    }

    int Close(int port) override {
        PortState* p = Get(port);
        if (!p)
            return kInvalidPort;
        CloseHandle(p->handle);
        *p = PortState{};
        return 0;
    }

    int Dtr(int port, char cmd) override { return Line(port, cmd, true); }
    int Rts(int port, char cmd) override { return Line(port, cmd, false); }

    int Write(int port, const char* data, int length) override {
        PortState* p = Get(port);
        if (!p)
            return kInvalidPort;
        if (length < 0)
            return kRangeError;
        DWORD written = 0;
        if (!WriteFile(p->handle, data, static_cast<DWORD>(length), &written, nullptr)) {
            return SystemFailure();
        }
        // Return only when the bytes have left the port.
        FlushFileBuffers(p->handle);
        return static_cast<int>(written);
    }

    int TakeByte(int port) override {
        PortState* p = Get(port);
        if (!p)
            return kInvalidPort;
        if (p->Queued() == 0) {
            p->ClearQueue();
            DWORD n = 0;
            if (!ReadFile(p->handle, p->rx.data(), static_cast<DWORD>(p->rx.size()), &n, nullptr) ||
                n == 0)
                return kNoData;
            p->rxTail = n;
        }
        return p->rx[p->rxHead++];
    }

    int Waiting(int port) override {
        PortState* p = Get(port);
        if (!p)
            return kInvalidPort;
        COMSTAT st{};
        DWORD errors = 0;
        if (!ClearCommError(p->handle, &errors, &st))
            return SystemFailure();
        return p->Queued() + static_cast<int>(st.cbInQue);
    }

    int ClearRx(int port) override {
        PortState* p = Get(port);
        if (!p)
            return kInvalidPort;
        p->ClearQueue();
        PurgeComm(p->handle, PURGE_RXCLEAR | PURGE_RXABORT);
        return 0;
    }

    int ClearTx(int port) override {
        PortState* p = Get(port);
        if (!p)
            return kInvalidPort;
        PurgeComm(p->handle, PURGE_TXCLEAR | PURGE_TXABORT);
        return 0;
    }

    int LastSystemError() override { return lastError_; }

    int WaitForByte(int port, int timeoutMs) override {
        PortState* p = Get(port);
        if (!p)
            return kInvalidPort;
        // The port is opened without overlapped I/O, so wait in short sleeps on the queue
        // count; 2 ms keeps the latency far below the 20 ms tick at negligible CPU cost.
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
        for (;;) {
            const int n = Waiting(port);
            if (n != 0)
                return n > 0 ? 1 : n;
            if (std::chrono::steady_clock::now() >= deadline)
                return 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

  private:
    PortState* Get(int port) {
        if (port < 0 || port >= kMaxPorts || ports_[port].handle == INVALID_HANDLE_VALUE) {
            return nullptr;
        }
        return &ports_[port];
    }

    int SystemFailure() {
        lastError_ = static_cast<int>(GetLastError());
        return kSystemError;
    }

    int Line(int port, char cmd, bool dtr) {
        PortState* p = Get(port);
        if (!p)
            return kInvalidPort;
        bool& state = dtr ? p->dtr : p->rts;
        if (cmd == 'R')
            return state ? 1 : 0;
        if (cmd != 'S' && cmd != 'C')
            return kRangeError;
        const DWORD fn = dtr ? (cmd == 'S' ? SETDTR : CLRDTR) : (cmd == 'S' ? SETRTS : CLRRTS);
        if (!p->softLines && !EscapeCommFunction(p->handle, fn)) {
            // Ports without modem lines (some virtual and network COM ports, a pseudo-terminal
            // behind Wine) refuse the request: keep the line as a software state, as the
            // POSIX backend does, so that the direction switching still completes.
            const DWORD error = GetLastError();
            if (error != ERROR_NOT_SUPPORTED && error != ERROR_INVALID_FUNCTION &&
                error != ERROR_INVALID_PARAMETER)
                return SystemFailure();
            p->softLines = true;
        }
        state = cmd == 'S';
        return 0;
    }

    std::array<PortState, kMaxPorts> ports_{};
    int lastError_ = 0;
};

}  // namespace

std::unique_ptr<SerialLibrary> MakeSystemSerialLibrary() {
    return std::make_unique<Win32SerialLibrary>();
}

std::string PortDevicePath(int port) {
    if (port < 0 || port >= kMaxPorts)
        return {};
    return "\\\\.\\COM" + std::to_string(port + 1);
}

std::string PortDeviceDescription(int port) {
    return PortDevicePath(port);
}

}  // namespace sio
