// The serial line settings and their file "VE485.dat": seven 32-bit little-endian signed
// integers, 28 bytes, in the order of the fields below.
#pragma once

#include <cstdint>
#include <string>

#include "base/bytes.h"
#include "base/messages.h"

struct CommSettings {
    std::int32_t Port = 0;      // 0 = COM1 ... 14 = COM15
    std::int32_t BaudCode = 5;  // 2 = 1200, 3 = 2400, 4 = 4800, 5 = 9600 baud
    std::int32_t Parity = 0;    // 0 none, 1 odd, 2 even
    std::int32_t StopBits = 0;  // 0 = 1 stop bit, 2 = 2 stop bits
    std::int32_t DataBits = 8;  // 7 or 8
    std::int32_t TxDelay = 20;  // ms the line stays in transmit direction after a request
    std::int32_t RxWait = 40;   // first-byte wait of a reply, in 20 ms ticks

    bool operator==(const CommSettings&) const = default;
};

constexpr const char* kCommSettingsFileName = "VE485.dat";
constexpr std::size_t kCommSettingsFileSize = 28;
// Ends every request frame.
constexpr const char FrameTrailer[3] = {'\r', '\n', '\0'};

Bytes EncodeCommSettings(const CommSettings& settings);
// Reads the record as it is: no field is checked; fields beyond a short file stay 0.
CommSettings DecodeCommSettings(const Bytes& bytes);

// Loads "VE485.dat" from `folder`. When it cannot be read, `settings` gets the defaults and
// the file is created with them (a failure to create it is ignored).
void LoadCommSettings(CommSettings& settings, const std::string& folder);

// Replaces "VE485.dat" in `folder` atomically. On failure shows "Could Not Save
// Configuration File !" through `sink` and returns false; the settings stay in effect.
bool SaveCommSettings(const CommSettings& settings, const std::string& folder, MessageSink& sink);
