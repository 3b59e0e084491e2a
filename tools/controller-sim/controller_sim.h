// Controller simulator: answers on a pseudo-terminal as one or more panel controllers of
// the RS-485 line, so that the setting tool and the link tests can run without hardware.
//
// Each simulated controller has an address, a model, a heating/cooling type (DR, VS) or
// control code (GM), option bits and a map of registers 0000..9999 holding 16-bit words.
// The simulator answers WHO, DRR, DWR, DWS, DMS and DMC; it ignores requests for addresses
// it does not simulate and refuses ("ER") malformed requests and unknown commands for an
// address it does simulate. A background step moves the process value towards the set
// value in use, keeps the input-state and alarm registers in step with it and runs the
// program when told to. Faults can be injected per address, command and register.
//
// Registers the simulation computes:
//   0001 process value (PV), 0002 set value in use, 0003 output (0..1000 = 0.0..100.0 %),
//   0004 program segment (1..10, 0 when no program runs), 0005 time left in the segment,
//   0009 alarm outputs (bits 0..2 = alarms 1..3), 0017 input state (bit 2 over the range,
//   bit 3 under it; bits 0 and 1 are kept as set), 0018 status (bit 9 = program runs).
// Registers that steer it: 0100 mode (0 LOCAL, 1 PROGRAM, 2 REMOTE), 0101 program run (1)
// and stop (0), 0300 SV number, 0301..0303 SV1..SV3, 0612/0613 range high/low, 0614 decimal
// places, 0410..0412 alarm types, 0413..0415 alarm dead bands, 0416..0418 alarm values,
// 0202 program start SV, 0203..0222 segment SV and time pairs, 0223 end action, 0224 unit.
// Program time runs at one time unit (minute or second) per second, so that a demonstration
// shows it move.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sim {

// One simulated controller. `model` is one of "RE9", "RO7", "DR3", "DR2", "DR4" (DR series),
// "RI9", "GM7", "GM3", "GM2", "GM4" (GM series), "ZI100", "DE100" (VS series). `typeCode` is
// the heating/cooling type (0 or 1) of the DR and VS models, or the control code (0..12) of
// a GM model. `optionBits` are the option hardware bits the controller reports.
struct ControllerSpec {
    int address = 1;
    std::string model;
    int typeCode = 0;
    unsigned optionBits = 0;
};

// True when the model is one of the twelve names above.
bool IsKnownModel(const std::string& model);
// Option bits of the first entry of the model's option list: what a controller without a
// given fit reports.
unsigned DefaultOptionBits(const std::string& model);
// The 20-character identification text a controller answers to WHO (after "OK" and one
// separator), CR LF included. Empty for an unknown model.
std::string IdentificationText(const ControllerSpec& spec);

enum class Fault {
    None,
    Silent,        // no answer at all
    Refuse,        // answers "ER"
    CutReply,      // sends the first half of its reply and never its LF
    HighBitBytes,  // mixes bytes 0x80..0xFF into a good reply
    SlowReply,     // a good reply whose first byte comes after the slow-reply delay
    Flood,         // a reply of 2000 bytes without LF
};

// Applies to requests to `address` whose command matches `command` (empty = any) and, when
// `reg` is not 0, that name register `reg`. `remaining` counts the requests it still applies
// to (-1 = forever). When several rules match, the one added first applies.
struct FaultRule {
    int address = 0;
    Fault fault = Fault::None;
    std::string command;
    int reg = 0;
    int remaining = -1;
};

// Length of the reply a Flood fault sends.
constexpr int kFloodLength = 2000;

struct SimulatorOptions {
    // 0 = replies go out at once; else the baud rate whose byte time (10 bits per byte)
    // paces each reply byte.
    int baud = 0;
    // Delay before the first byte of a reply under the SlowReply fault.
    int slowReplyMs = 1000;
    // Period of the simulation step; 0 freezes the process (registers change only by
    // requests and SetRegister).
    int tickMs = 500;
    // How many requests Requests() keeps per address: -1 all of them, n the last n (a
    // long-running program keeps none, so that its memory does not grow).
    int requestHistory = -1;
};

class Simulator {
  public:
    explicit Simulator(const SimulatorOptions& options = {});
    ~Simulator();  // stops
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Opens a pseudo-terminal, links `linkPath` to its slave side (replacing an existing
    // symbolic link there) and answers on a thread of its own. False with `error` filled
    // when it cannot (already started, no pseudo-terminal, the path is taken by a file).
    bool Start(const std::string& linkPath, std::string* error);
    // Stops answering, closes the pseudo-terminal and removes the link. Safe to call twice.
    void Stop();
    bool Running() const;
    // The slave device path while running (for example /dev/pts/3).
    std::string DevicePath() const;

    // Adds a controller (or replaces the one at that address) with its registers seeded by
    // the initial-register function. False for an unknown model or an address outside 1..99.
    bool AddController(const ControllerSpec& spec);
    void AddFault(const FaultRule& rule);
    void ClearFaults();
    void SetSlowReplyDelay(int ms);

    // Register value as a signed 16-bit word (0 for an unknown address or register).
    int Register(int address, int reg) const;
    // Sets a register (its low 16 bits). A register the simulation computes keeps the value
    // given here from then on, so tests can hold an input state or alarm pattern; writing
    // 0101 starts (1) or stops (0) the program as a DWS would.
    void SetRegister(int address, int reg, int value);
    // Every request seen for that address, in order, without STX and CR LF.
    std::vector<std::string> Requests(int address) const;
    void ClearRequests();
    // Seeds a controller's registers when it is added; without it registers start at 0.
    void SetInitialRegisters(
        std::function<std::vector<std::pair<int, int>>(const ControllerSpec&)> seed);

    // Advances the simulation by one second at once (for tests that run with tickMs 0).
    void Step();

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

// Parses "ADDR:MODEL[:TYPE[:BITS]]" (BITS decimal or hex like 0x33; TYPE decimal, or one
// hex digit for a GM control code). Missing BITS take DefaultOptionBits.
bool ParseControllerArg(const std::string& text, ControllerSpec* spec, std::string* error);
// Parses "ADDR:KIND[:CMD[:REG]]" with KIND silent|refuse|cut|highbit|slow|flood.
bool ParseFaultArg(const std::string& text, FaultRule* rule, std::string* error);

}  // namespace sim
