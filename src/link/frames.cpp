/*
 * Formats each command frame with snprintf into the caller's kFrameSize buffer, through one helper
 * that also turns snprintf's result into the length actually written. Replies are parsed by
 * locating the "ER"/"OK" markers and reading fixed-width four-digit uppercase hex fields. Values
 * travel as their low 16 bits in hex, and HexToSigned reads them back as two's complement.
 */
#include "link/frames.h"

#include <cstdio>
#include <string>

namespace {

// Formats into the kFrameSize buffer and returns the frame length (the text length).
template <typename... Args>
int Format(char* tx, const char* format, Args... args) {
    const int n = std::snprintf(tx, kFrameSize, format, args...);
    // snprintf returns the length it would have written: a negative result gives 0, and a text of
    // 528 or more is cut to 527, the bytes kept before the terminator.
    return n < 0 ? 0 : (n >= kFrameSize ? kFrameSize - 1 : n);
}

}  // namespace

std::string HexWord(std::int32_t value) {
    char buf[16];
    // The unsigned cast prints negatives in two's complement: -1 gives "FFFFFFFF" and then "FFFF";
    // 0x12345 gives "2345".
    std::snprintf(buf, sizeof buf, "%08X", static_cast<unsigned>(value));
    return std::string(buf + 4, 4);
}

int BuildWho(char* tx, int address) {
    return Format(tx, "%c%02dWHO%s", STX, address, "\r\n");
}

int BuildRegisterRead(char* tx, int address, std::span<const int> registers) {
    std::string list;
    char item[16];
    for (int reg : registers) {
        std::snprintf(item, sizeof item, ",%04d", reg);
        list += item;
    }
    // Address 1 with registers 100 and 18 gives STX "01DRR,02,0100,0018" CR LF.
    return Format(tx, "%c%02dDRR,%02d%s%s", STX, address, static_cast<int>(registers.size()),
                  list.c_str(), "\r\n");
}

int BuildRegisterWrite(char* tx, int address, std::span<const RegisterWrite> writes) {
    std::string list;
    char item[16];
    for (const RegisterWrite& w : writes) {
        std::snprintf(item, sizeof item, ",%04d,", w.reg);
        list += item;
        list += HexWord(w.value);
    }
    return Format(tx, "%c%02dDWR,%02d%s%s", STX, address, static_cast<int>(writes.size()),
                  list.c_str(), "\r\n");
}

int BuildTrendRead(char* tx, int address, int reg) {
    return Format(tx, "%c%02dDRR,01,%04d%c%c", STX, address, reg, '\r', '\n');
}

int BuildMultidropRead(char* tx, std::string_view address, std::string_view reg1) {
    const std::string a(address.substr(0, 2)), r(reg1.substr(0, 4));
    // The texts are cut to 2 and 4 characters and right-aligned with spaces when shorter: address
    // "1" prints as " 1".
    return Format(tx, "%c%2sDRR,03,0017,0009,%4s%s", STX, a.c_str(), r.c_str(), "\r\n");
}

int BuildMultidropRead(char* tx, std::string_view address, std::string_view reg1,
                       std::string_view reg2) {
    const std::string a(address.substr(0, 2)), r1(reg1.substr(0, 4)), r2(reg2.substr(0, 4));
    return Format(tx, "%c%2sDRR,04,0017,0009,%4s,%4s%s", STX, a.c_str(), r1.c_str(), r2.c_str(),
                  "\r\n");
}

int BuildModeWrite(char* tx, int address, int value) {
    return Format(tx, "%c%02dDWS,01,0100,%04d%c%c", STX, address, value, '\r', '\n');
}

int BuildRunStopWrite(char* tx, int address, int value) {
    return Format(tx, "%c%02dDWS,01,0101,%04d%c%c", STX, address, value, '\r', '\n');
}

int BuildSvNumberWrite(char* tx, int address, int value) {
    return Format(tx, "%c%02dDWS,01,0300,%04d%c%c", STX, address, value, '\r', '\n');
}

int BuildSvWrite(char* tx, int address, int slot, std::int32_t value) {
    // Slot 0 writes register 0301, and slot 2 writes register 0303.
    return Format(tx, "%c%02dDWS,01,%04d,%s%c%c", STX, address, 301 + slot, HexWord(value).c_str(),
                  '\r', '\n');
}

int BuildMonitorList(char* tx, int address, std::span<const int> userRegisters) {
    std::string list;
    char item[16];
    for (int reg : userRegisters) {
        std::snprintf(item, sizeof item, ",%04d", reg);
        list += item;
    }
    list += ",0100,0018,0300,0301,0302,0303,0614";
    // Two user registers give the count "09".
    return Format(tx, "%c%02dDMS,%02d%s%c%c", STX, address,
                  static_cast<int>(userRegisters.size()) + 7, list.c_str(), '\r', '\n');
}

int BuildMonitorRead(char* tx, int address) {
    return Format(tx, "%c%02dDMC%c%c", STX, address, '\r', '\n');
}

bool HexDigitValue(char c, int& value) {
    if (c >= '0' && c <= '9') {
        value = c - '0';
    } else if (c >= 'A' && c <= 'F') {
        value = c - 'A' + 10;
    } else {
        return false;
    }
    return true;
}

namespace {

bool HexDigits(std::string_view text, int& value) {
    if (text.size() != 4)
        return false;
    int v = 0;
    for (char c : text) {
        int d = 0;
        if (!HexDigitValue(c, d))
            return false;
        // Four digits give at most 65535, so v cannot overflow.
        v = v * 16 + d;
    }
    value = v;
    return true;
}

}  // namespace

bool HexToUnsigned(std::string_view text, int& value) {
    return HexDigits(text, value);
}

bool HexToSigned(std::string_view text, int& value) {
    int v = 0;
    if (!HexDigits(text, v))
        return false;
    // "FFFF" (65535) becomes -1 and "8000" becomes -32768; on any failure, value is left as it
    // was.
    value = v >= 32768 ? v - 65536 : v;
    return true;
}

int ClassifyReply(std::string_view reply) {
    // "ER" is tested first, so a reply holding both markers counts as an error.
    if (reply.find("ER") != std::string_view::npos)
        return 2;
    if (reply.find("OK") != std::string_view::npos)
        return 1;
    return 3;
}

std::string ReplyField(std::string_view reply, int k) {
    const auto ok = reply.find("OK");
    if (ok == std::string_view::npos || k < 0)
        return {};
    // Skips "OK" and the separator after it, then five characters per field: with "OK" at 10,
    // field 1 starts at 18.
    const std::size_t start = ok + 3 + 5 * static_cast<std::size_t>(k);
    if (start >= reply.size())
        return {};
    return std::string(reply.substr(start, 4));
}
