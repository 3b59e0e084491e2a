// The parameter catalogue and the working parameter set.
//
// Every controller holds the same 104 setting parameters at fixed registers. One constant
// descriptor table per series (DR, GM, VS) describes them; the working set keeps 104 entries
// indexed like the tables. The descriptor index (0-103) is a parameter's identity everywhere,
// the register number its address on the link.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

constexpr int kParamCount = 104;

// ---- Descriptor flags ---------------------------------------------------------------------
// Bits 0-7: RangeKind, how the plain rule derives the limits.
enum RangeKind : std::uint32_t {
    kRangeTable = 0x01,    // table limits
    kRangePercent = 0x02,  // table limits (percentage quantities)
    kRangeInput = 0x04,    // the current input range L ... H
    kRangeAlarm = 0x08,    // absolute alarm range L - S ... H
    kRangeWidth = 0x10,    // width 0 ... S
    kRangeBias = 0x20,     // bias -S ... S
};
constexpr std::uint32_t kRangeKindMask = 0xFF;
constexpr int kDecimalsShift = 8;                  // bits 8-9: fixed decimals
constexpr std::uint32_t kFlagRange = 0x1000;       // tag R: limits follow the input range
constexpr std::uint32_t kFlagOutput = 0x2000;      // tag O: applicability follows OUT
constexpr std::uint32_t kFlagDecimalsDP = 0x4000;  // decimals follow DP-P
constexpr std::uint32_t kFlagRule = 0x8000;        // tag X: own rule instead of the plain rule
constexpr int kOptionShift = 16;                   // bits 16-31: required option bits

// One constant 32-byte record per parameter. (`register` is a C++ keyword, hence `reg`.)
struct ParamDescriptor {
    char mnemonic[8];           // ASCII, NUL-padded ("WZ " keeps its trailing blank)
    std::uint32_t reg;          // register number; low 16 bits used, sent as %04d
    std::int32_t defaultValue;  // factory default in scaled units
    std::int32_t low;           // table lower limit
    std::int32_t high;          // table upper limit
    std::uint32_t flags;        // RangeKind | decimals << 8 | R/O/DP/X bits | options << 16
    std::uint32_t modelMask;    // model bits of the series that have the parameter

    std::uint32_t Kind() const { return flags & kRangeKindMask; }
    int FixedDecimals() const { return static_cast<int>((flags >> kDecimalsShift) & 3); }
    std::uint16_t RequiredOptions() const {
        return static_cast<std::uint16_t>(flags >> kOptionShift);
    }
    std::string_view Mnemonic() const;  // up to the first NUL
};

using ParamDescriptorTable = std::array<ParamDescriptor, kParamCount>;

extern const ParamDescriptorTable DrParamTable;
extern const ParamDescriptorTable GmParamTable;
extern const ParamDescriptorTable VsParamTable;

// The table of the series in `modelWord` (0x100 DR, 0x200 GM, 0x400 VS); nullptr for none.
const ParamDescriptorTable* DescriptorTableFor(int modelWord);

// Presence of index `index` on the model and options: model bit in the mask and, when the
// descriptor requires option bits, at least one of them in `optionWord`. False without a series.
bool IsParamPresent(int modelWord, int optionWord, int index);
// Register number of `index` in the series' table (low 16 bits); -1 without a series.
int RegisterOf(int modelWord, int index);

// ---- Working records ----------------------------------------------------------------------
// The working record of one parameter: six 32-bit fields, stored exactly so in the .par file.
struct ParamEntry {
    std::int32_t value = 0;
    std::int32_t low = 0;
    std::int32_t high = 0;
    std::int32_t decimals = 0;
    std::int32_t active = 0;   // 0/1: applies under the present settings
    std::int32_t present = 0;  // 0/1: exists on this model with these options

    friend bool operator==(const ParamEntry&, const ParamEntry&) = default;
};

using ParamStore = std::array<ParamEntry, kParamCount>;
using ParamEditBuffer = std::array<ParamEntry, kParamCount>;

// The measuring range: display range, and for linear inputs the electrical (raw) range.
struct InputRange {
    std::int32_t high = 0;
    std::int32_t low = 0;
    std::int32_t decimals = 0;
    std::int32_t rawHigh = 0;
    std::int32_t rawLow = 0;
    std::int32_t rawDecimals = 0;

    friend bool operator==(const InputRange&, const InputRange&) = default;
};

// The current parameter set as a whole. The program keeps one; every operation takes it by
// reference, so tests and the transfer code can use their own.
struct ParamSet {
    int ModelWord = 0;        // series bit (0x100/0x200/0x400) | model bit
    int OptionWord = 0;       // option hardware bits, 0x8000 = heating/cooling type
    int OptionCode = 0;       // chosen entry of the model's option list (layout by series)
    int ModelIndex = 0;       // 1-10, model folder; 0 = none
    std::string ModelName;    // shown in dialog titles and printouts
    int InputType = 0;        // input type code in force (value of INP after a rebuild)
    InputRange ActiveRange;   // belongs to the store
    InputRange PendingRange;  // belongs to the edit buffer while LEVEL 3 is open
    ParamStore store{};
    ParamEditBuffer buffer{};
};

// ---- Level groups -------------------------------------------------------------------------
enum LevelGroupId { kLevel3 = 0, kLevel2_1 = 1, kLevel2_2 = 2, kLevel1_1 = 3, kLevel1_2 = 4 };

struct LevelGroup {
    const char* title;             // "LEVEL 3" ...
    const char* name;              // "Input, Output and Remote Group" ...
    std::span<const int> indices;  // ascending visiting order (1-1: 41-45 then 74-77)
};

extern const std::array<LevelGroup, 5> LevelGroups;

// ---- Named indices used by the rules and other subsystems -----------------------------------
// clang-format off
enum ParamIndex : int {
    kINP = 0, kUNIT = 1, kFRH = 2, kFRL = 3, kDPP = 4, kSLH = 5, kSLL = 6, kFILT = 7, kBIAS = 8,
    kBOUT = 9, kOUT = 10, kOACT = 11, kCT = 12, kCTc = 13, kHYS = 14, kPO = 15, kPOc = 16,
    kOLH = 17, kOLL = 18, kRINH = 19, kRINL = 20, kRSH = 21, kRSL = 22, kRFL = 23, kRBS = 24,
    kA1TY = 25, kA2TY = 26, kA3TY = 27, kA1DB = 28, kA2DB = 29, kA3DB = 30, kAL1 = 31,
    kAL2 = 32, kAL3 = 33, kHBA1 = 34, kHBA2 = 35, kH1DB = 36, kH2DB = 37, kRET = 38,
    kRETH = 39, kRETL = 40, kZONE = 41, kFUZY = 42, kUPRT = 43, kDNRT = 44, kDIS = 45,
    kARW = 46, k1P = 47, k1I = 48, k1D = 49, k1MR = 50, k1RP = 55, k2RP = 64, kATM = 73,
    kSVNO = 74, kSV1 = 75, kSV2 = 76, kSV3 = 77, kTMU = 78, kWZ = 79, kWTM = 80, kSSV = 81,
    kSTC = 82, kTSV1 = 83, kTM1 = 84, kTSVA = 101, kTMA = 102, kJC = 103,
};
// clang-format on

// ---- Text conversions ---------------------------------------------------------------------
// decimals 0: "%d"; 1-3: "%.Nf" of value / 10^N. Any other decimals count leaves `text`
// unchanged (the second form then returns an empty text).
void FormatScaled(std::int32_t value, int decimals, std::string& text);
std::string FormatScaled(std::int32_t value, int decimals);
// value >= 0: "%2d.%02d" of value / 60 and value % 60; negative: "-1".
std::string FormatTime(std::int32_t value);
// Converts a decimal number text to a scaled integer (x 10^decimals for 1-3, truncated toward
// zero). A text that converts to 0 must be "0", "0.0", "0.00" or "0.000"; otherwise it is
// rejected (false), which is how non-numeric text is caught.
bool ParseScaled(std::string_view text, int decimals, std::int32_t& value);

// Unit label of the input from the edit buffer: INP 30/31 "V", 32/33 "mV", else UNIT 0 "℃",
// 1 "℉" (UTF-8 in memory; code page 949 when written to a file).
std::string UnitLabel(const ParamEditBuffer& buffer);
// TMU of the edit buffer: 0 "hh.mm", otherwise "mm.ss".
std::string TimeUnitLabel(const ParamEditBuffer& buffer);
// "%s (%s)": the window title (at most 80 characters) followed by the model name.
std::string TitleWithModel(std::string_view title, std::string_view modelName);
