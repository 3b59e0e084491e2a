// The serial library: the operations the controller link needs, addressed by port number
// (0 = COM1 ... 14 = COM15). Results follow one convention: a negative value is one of the
// error codes below; set/clear of DTR and RTS return 0 on success; reading a line returns
// 1 when it is raised and 0 when it is down.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace sio {

// Error codes. Their meaning and the texts the link shows for them are fixed.
constexpr int kInvalidPort = -1;    // "Invalid COM port"
constexpr int kAlreadyOpen = -2;    // "COM port already open"
constexpr int kCannotOpen = -3;     // "Cannot open COM port"
constexpr int kNoMemory = -4;       // "Cannot allocate memory"
constexpr int kBadDefaults = -5;    // "Error in default parameters"
constexpr int kNoHardware = -10;    // "COM port hardware not present"
constexpr int kBadByteSize = -11;   // "Unsupported byte size"
constexpr int kBadBaud = -12;       // "Unsupported baud rate"
constexpr int kNoData = -100;       // "No Data"
constexpr int kRangeError = -101;   // "Parameter out of range"
constexpr int kAborted = -102;      // "Aborted"
constexpr int kSystemError = -103;  // the operating system's own text for LastSystemError()

constexpr int kMaxPorts = 15;

// Baud codes as stored in the settings file.
constexpr int kBaud1200 = 2;
constexpr int kBaud2400 = 3;
constexpr int kBaud4800 = 4;
constexpr int kBaud9600 = 5;
int BaudRateOfCode(int baudCode);  // 0 for an unknown code

class SerialLibrary {
  public:
    virtual ~SerialLibrary() = default;

    // Opens (resets) the port with receive and transmit queues of the given sizes.
    virtual int Open(int port, int rxQueue, int txQueue) = 0;
    // Sets the baud rate from a baud code (2..5).
    virtual int SetBaud(int port, int baudCode) = 0;
    // Sets parity (0 none, 1 odd, 2 even), stop bits (0 = one, 2 = two) and data bits (7, 8).
    virtual int SetFraming(int port, int parity, int stopBits, int dataBits) = 0;
    virtual int Close(int port) = 0;
    // cmd 'S' raises, 'C' drops, 'R' reads the line.
    virtual int Dtr(int port, char cmd) = 0;
    virtual int Rts(int port, char cmd) = 0;
    // Writes the bytes and returns once they have left the port. Returns the count written.
    virtual int Write(int port, const char* data, int length) = 0;
    // Takes one received byte (0..255), or kNoData when none is waiting.
    virtual int TakeByte(int port) = 0;
    // Number of bytes waiting in the receive queue.
    virtual int Waiting(int port) = 0;
    virtual int ClearRx(int port) = 0;
    virtual int ClearTx(int port) = 0;
    // The operating system's error code of the last failed system call.
    virtual int LastSystemError() = 0;
    // A text of the last failure that says more than the system's code alone (which server,
    // what was being done); empty when the backend has none.
    virtual std::string LastErrorText() { return {}; }
    // Blocks up to `timeoutMs` for a received byte. Returns 1 when one is waiting, 0 on
    // time-out, or a negative code.
    virtual int WaitForByte(int port, int timeoutMs) = 0;
};

// The library of this platform (termios on POSIX, the Win32 comm API on Windows).
std::unique_ptr<SerialLibrary> MakeSystemSerialLibrary();

// The device a port number opens on this platform.
std::string PortDevicePath(int port);
// The same for showing to the user: a link in the startup folder is shown with the device it
// resolves to ("COM1 -> /dev/ttyUSB0").
std::string PortDeviceDescription(int port);

}  // namespace sio
