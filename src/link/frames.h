// Request frames of every command, reply classification and field conversion.
//
// A request is STX, a two-digit address, a three-letter command, comma-introduced
// parameters and CR LF. Each builder formats its frame into `tx` (which holds
// kFrameSize bytes) and returns the frame length.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

constexpr int kFrameSize = 528;
constexpr char STX = 2;

struct RegisterWrite {
    int reg;
    std::int32_t value;  // only its low 16 bits travel
};

int BuildWho(char* tx, int address);
// DRR with one ",%04d" per register.
int BuildRegisterRead(char* tx, int address, std::span<const int> registers);
// DWR with ",%04d,XXXX" per register (the last four digits of the value's "%08X").
int BuildRegisterWrite(char* tx, int address, std::span<const RegisterWrite> writes);
// DRR of one register for trending; ends with CR LF written literally.
int BuildTrendRead(char* tx, int address, int reg);
// DRR of registers 0017, 0009 and one or two user registers for multidrop polling.
// The address and registers are the texts the multidrop table holds.
int BuildMultidropRead(char* tx, std::string_view address, std::string_view reg1);
int BuildMultidropRead(char* tx, std::string_view address, std::string_view reg1,
                       std::string_view reg2);
// Operator writes of single monitoring: register 0100 (mode), 0101 (run/stop), 0300
// (SV number) with a "%04d" value, and 0301 + slot (set values) with a hex value.
int BuildModeWrite(char* tx, int address, int value);
int BuildRunStopWrite(char* tx, int address, int value);
int BuildSvNumberWrite(char* tx, int address, int value);
int BuildSvWrite(char* tx, int address, int slot, std::int32_t value);
// DMS: the user registers followed by the fixed tail 0100,0018,0300,0301,0302,0303,0614;
// the count is the number of user registers + 7.
int BuildMonitorList(char* tx, int address, std::span<const int> userRegisters);
int BuildMonitorRead(char* tx, int address);

// The four hex digits of a value as it travels: the low 16 bits, uppercase.
std::string HexWord(std::int32_t value);

// One character '0'-'9' / 'A'-'F' (uppercase only). Returns false on anything else.
bool HexDigitValue(char c, int& value);
// Four characters '0'-'9' / 'A'-'F' (uppercase only). Returns false on anything else.
bool HexToSigned(std::string_view text, int& value);
bool HexToUnsigned(std::string_view text, int& value);

// Classifies a complete reply: 2 when it contains "ER", else 1 when it contains "OK",
// else 3.
int ClassifyReply(std::string_view reply);

// The four characters of data field k (0-based) of a reply: they start 3 + 5k characters
// after the "O" of the first "OK". Shorter (possibly empty) when the reply ends earlier.
std::string ReplyField(std::string_view reply, int k);
