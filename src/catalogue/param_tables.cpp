// The three descriptor tables (DR, GM, VS) of the 104 parameters.
//
// All three share mnemonic, register, default, limits, kind, decimals and tags; they differ in
// the model mask, the required option bits and two limits (OUT high 5 in VS, DI.S high 1 in GM
// and VS). So the list below holds each parameter once, one line per index in the order of the
// parameter list, with a (mask, options) column per series; the tables are built from it at
// compile time.
#include <cstring>

#include "catalogue/models.h"
#include "catalogue/param_set.h"

namespace {

// Decimals column: a fixed count, or DP (decimals follow DP-P).
constexpr int DP = -1;
// Tags.
constexpr std::uint32_t R = kFlagRange, O = kFlagOutput, X = kFlagRule;
// These are combined tag sets for the Tags column. Each is the OR of single tags, so a row can
// carry any mix of R, O and X.
constexpr std::uint32_t RX = R | X, OX = O | X, ROX = R | O | X;

// Model masks of the DR and GM series: 9 = 0x01, 7 = 0x02, 3 = 0x04, 2 = 0x08, 4 = 0x10.
constexpr std::uint32_t ALL = 0x1F, M974 = 0x13, M9432 = 0x1D, M94 = 0x11;
// VS series: ZI100 = 0x01, DE100 = 0x02.
constexpr std::uint32_t BOTH = 0x03, ZI = 0x01;
// Option bits. DR: RET 0x01, COM 0x02, HB1 0x04, HB2 0x08, AL2 0x10, DI 0x20, REM 0x40.
// GM: RET 0x01, COM 0x02, HB1 0x04, AL1 0x08, AL2 0x10, DI1 0x20, DI2 0x40. VS: RET 0x01,
// COM 0x02, AL1 0x08. Every series: HC 0x8000.
constexpr std::uint32_t RET = 0x01, HB1 = 0x04, HB2 = 0x08, REM = 0x40, DI = 0x20;
// GM and VS put AL1 at 0x08, where DR has HB2, so these bits need series-specific names. GM_DI12
// is DI1 | DI2, and either input is enough.
constexpr std::uint32_t GM_AL1 = 0x08, GM_AL2 = 0x10, GM_DI12 = 0x60, VS_AL1 = 0x08;
// Once shifted by kOptionShift, HC lands in the top bit of the flags word: 0x8000 << 16 =
// 0x80000000.
constexpr std::uint32_t HC = 0x8000;

// Describes how one parameter fits one series: the model bits that have it and the option bits it
// needs.
struct Fit {
    std::uint32_t mask;     // 0 = absent from the series' table
    // Any one of these bits suffices.
    std::uint32_t options;  // required option bits (any of them), 0 = none
};
// NONE gives modelMask 0. IsParamPresent then finds no model bit, so the parameter is absent for
// every model of that series.
constexpr Fit NONE{0, 0};
// Leaving out the options argument means no option hardware is needed, so F(ALL) is present on
// every model of the series.
constexpr Fit F(std::uint32_t mask, std::uint32_t options = 0) {
    return {mask, options};
}

// One line of the shared list. BuildTable turns it into one ParamDescriptor per series at the same
// index.
struct Row {
    const char* mnemonic;
    int reg;
    // Default and limits are in scaled units and are copied unchanged, except where kHighOverrides
    // applies.
    int def, low, high;
    // RangeKind bits, which may combine. HYS uses 0x12, width plus percent.
    std::uint32_t kind;
    // Either a fixed count (0-2 in the rows below) or DP. The flags keep a fixed count in two
    // bits, so 0-3 fit.
    int dec;
    // The R, O and X bits, ORed into the flags as they stand.
    std::uint32_t tags;
    // One Fit per series. BuildTable takes the column of the series it is building.
    Fit dr, gm, vs;
};

// clang-format off
constexpr Row kRows[kParamCount] = {
//   Mnemonic  Reg   Default  Low    High   Kind  Dec Tags  DR                 GM                    VS
    {"INP",    610,     1,     1,     33,  0x01, 0,  X,    F(ALL),            F(ALL),               F(BOTH)},       //   0
    {"UNIT",   611,     0,     0,      1,  0x01, 0,  0,    F(ALL),            F(ALL),               F(BOTH)},       //   1
    {"FR-H",   612,  1370,  -200,   1370,  0x04, 0,  RX,   F(ALL),            F(ALL),               F(BOTH)},       //   2
    {"FR-L",   613,  -200,  -200,   1370,  0x04, 0,  RX,   F(ALL),            F(ALL),               F(BOTH)},       //   3
    {"DP-P",   614,     0,     0,      3,  0x01, 0,  X,    F(ALL),            F(ALL),               F(BOTH)},       //   4
    {"SL-H",   615,  1000, -1999,   9999,  0x01, DP, RX,   F(ALL),            F(ALL),               F(BOTH)},       //   5
    {"SL-L",   616,     0, -1999,   9999,  0x01, DP, RX,   F(ALL),            F(ALL),               F(BOTH)},       //   6
    {"FILT",   617,     0,     0,    120,  0x01, 0,  0,    F(ALL),            F(ALL),               F(BOTH)},       //   7
    {"BIAS",   618,     0, -1570,   1570,  0x20, DP, R,    F(ALL),            F(ALL),               F(BOTH)},       //   8
    {"BOUT",   619,     1,     0,      2,  0x01, 0,  0,    F(ALL),            F(ALL),               F(BOTH)},       //   9
    {"OUT",    600,     1,     0,     12,  0x01, 0,  X,    F(ALL),            F(ALL),               F(ZI)},         //  10 (VS high 5)
    {"O.ACT",  601,     0,     0,      0,  0x01, 0,  OX,   F(ALL),            F(ALL),               F(ZI)},         //  11
    {"CT",     602,    30,     1,   1000,  0x01, 0,  OX,   F(ALL),            F(ALL),               F(ZI)},         //  12
    {"CTc",    603,    30,     1,   1000,  0x01, 0,  OX,   F(ALL, HC),        F(ALL, HC),           F(ZI, HC)},     //  13
    {"HYS",    604,     8,     0,   1570,  0x12, DP, ROX,  F(ALL),            F(ALL),               F(ZI)},         //  14
    {"PO",     605,     0,   -50,   1050,  0x02, 1,  OX,   F(ALL),            F(ALL),               F(ZI)},         //  15
    {"POc",    606,     0,     0,   1050,  0x02, 1,  OX,   F(ALL, HC),        F(ALL, HC),           F(ZI, HC)},     //  16
    {"OL-H",   607,  1000,    -1,   1050,  0x02, 1,  OX,   F(ALL),            F(ALL),               F(ZI)},         //  17
    {"OL-L",   608,     0,   -50,     -1,  0x02, 1,  OX,   F(ALL),            F(ALL),               F(ZI)},         //  18
    {"R.INH",  520,  5000,  1000,   5000,  0x01, 3,  0,    F(M974, REM),      NONE,                 NONE},          //  19
    {"R.INL",  521,  1000,  1000,   5000,  0x01, 3,  0,    F(M974, REM),      NONE,                 NONE},          //  20
    {"R.SH",   522,  1370,  -200,   1370,  0x01, DP, RX,   F(M974, REM),      NONE,                 NONE},          //  21
    {"R.SL",   523,  -200,  -200,   1370,  0x01, DP, RX,   F(M974, REM),      NONE,                 NONE},          //  22
    {"R.FL",   524,     0,     0,    120,  0x01, 0,  0,    F(M974, REM),      NONE,                 NONE},          //  23
    {"R.BS",   525,     0, -1570,   1570,  0x20, DP, R,    F(M974, REM),      NONE,                 NONE},          //  24
    {"A1TY",   410,     1,     0,     22,  0x01, 0,  0,    F(ALL),            F(ALL, GM_AL1),       F(BOTH, VS_AL1)}, // 25
    {"A2TY",   411,     2,     0,     22,  0x01, 0,  0,    F(ALL),            F(ALL, GM_AL2),       NONE},          //  26
    {"A3TY",   412,     1,     0,     22,  0x01, 0,  OX,   F(M9432),          NONE,                 NONE},          //  27
    {"A1DB",   413,     8,     0,   1570,  0x10, DP, RX,   F(ALL),            F(ALL, GM_AL1),       F(BOTH, VS_AL1)}, // 28
    {"A2DB",   414,     8,     0,   1570,  0x10, DP, RX,   F(ALL),            F(ALL, GM_AL2),       NONE},          //  29
    {"A3DB",   415,     8,     0,   1570,  0x10, DP, ROX,  F(M9432),          NONE,                 NONE},          //  30
    {"AL-1",   416,  1370, -1770,   1370,  0x28, DP, RX,   F(ALL),            F(ALL, GM_AL1),       F(BOTH, VS_AL1)}, // 31
    {"AL-2",   417,  -200, -1770,   1370,  0x28, DP, RX,   F(ALL),            F(ALL, GM_AL2),       NONE},          //  32
    {"AL-3",   418,  1370, -1770,   1370,  0x28, DP, ROX,  F(M9432),          NONE,                 NONE},          //  33
    {"HBA1",   400,    -1,    -1,     50,  0x01, 0,  0,    F(M974, HB1|HB2),  F(M974, HB1),         NONE},          //  34
    {"HBA2",   403,    -1,    -1,     50,  0x01, 0,  0,    F(M94, HB1|HB2),   NONE,                 NONE},          //  35
    {"H1.DB",  401,     1,     0,     50,  0x01, 0,  0,    F(M974, HB1|HB2),  F(M974, HB1),         NONE},          //  36
    {"H2.DB",  404,     1,     0,     50,  0x01, 0,  0,    F(M94, HB1|HB2),   NONE,                 NONE},          //  37
    {"RET",    500,     0,     0,      3,  0x01, 0,  0,    F(ALL, RET),       F(ALL, RET),          F(BOTH, RET)},  //  38
    {"RET.H",  501,  1370,  -200,   1370,  0x04, DP, RX,   F(ALL, RET),       F(ALL, RET),          F(BOTH, RET)},  //  39
    {"RET.L",  502,  -200,  -200,   1370,  0x04, DP, RX,   F(ALL, RET),       F(ALL, RET),          F(BOTH, RET)},  //  40
    {"ZONE",   102,     0,     0,      1,  0x01, 0,  OX,   F(ALL),            F(ALL),               NONE},          //  41
    {"FUZY",   103,     0,     0,      1,  0x01, 0,  OX,   F(ALL),            F(ALL),               F(ZI)},         //  42
    {"UP.RT",  108,     0,     0,   1570,  0x10, DP, R,    NONE,              F(ALL),               NONE},          //  43
    {"DN.RT",  109,     0,     0,   1570,  0x10, DP, R,    NONE,              F(ALL),               NONE},          //  44
    {"DI.S",   106,     0,     0,      3,  0x01, 0,  0,    F(ALL, DI),        F(ALL, GM_DI12),      NONE},          //  45 (GM, VS high 1)
    {"ARW",    104,     0,   500,   2000,  0x02, 1,  OX,   F(ALL),            F(ALL),               F(ZI)},         //  46
    {"1.P",    310,    50,     0,   9999,  0x02, 1,  OX,   F(ALL),            F(ALL),               F(ZI)},         //  47
    {"1.I",    311,   240,     0,   6000,  0x01, 0,  OX,   F(ALL),            F(ALL),               F(ZI)},         //  48
    {"1.D",    312,    60,     0,   6000,  0x01, 0,  OX,   F(ALL),            F(ALL),               F(ZI)},         //  49
    {"1.MR",   313,   500,   -50,   1050,  0x02, 1,  OX,   F(ALL),            F(ALL),               F(ZI)},         //  50
    {"1.Pc",   314,    50,     0,   9999,  0x02, 1,  OX,   F(ALL, HC),        F(ALL, HC),           F(ZI, HC)},     //  51
    {"1.Ic",   315,   240,     0,   6000,  0x01, 0,  OX,   F(ALL, HC),        F(ALL, HC),           F(ZI, HC)},     //  52
    {"1.Dc",   316,    60,     0,   6000,  0x01, 0,  OX,   F(ALL, HC),        F(ALL, HC),           F(ZI, HC)},     //  53
    {"1.DB",   317,    30, -1000,    500,  0x02, 1,  OX,   F(ALL, HC),        F(ALL, HC),           F(ZI, HC)},     //  54
    {"1.RP",   318,  1370,  -200,   1370,  0x04, DP, ROX,  F(ALL),            F(ALL),               NONE},          //  55
    {"2.P",    320,    50,     0,   9999,  0x02, 1,  OX,   F(ALL),            F(ALL),               NONE},          //  56
    {"2.I",    321,   240,     0,   6000,  0x01, 0,  OX,   F(ALL),            F(ALL),               NONE},          //  57
    {"2.D",    322,    60,     0,   6000,  0x01, 0,  OX,   F(ALL),            F(ALL),               NONE},          //  58
    {"2.MR",   323,   500,   -50,   1050,  0x02, 1,  OX,   F(ALL),            F(ALL),               NONE},          //  59
    {"2.Pc",   324,    50,     0,   9999,  0x02, 1,  OX,   F(ALL, HC),        F(ALL, HC),           NONE},          //  60
    {"2.Ic",   325,   240,     0,   6000,  0x01, 0,  OX,   F(ALL, HC),        F(ALL, HC),           NONE},          //  61
    {"2.Dc",   326,    60,     0,   6000,  0x01, 0,  OX,   F(ALL, HC),        F(ALL, HC),           NONE},          //  62
    {"2.DB",   327,    30, -1000,    500,  0x02, 1,  OX,   F(ALL, HC),        F(ALL, HC),           NONE},          //  63
    {"2.RP",   328,  1370,  -200,   1370,  0x04, DP, ROX,  F(ALL),            F(ALL),               NONE},          //  64
    {"3.P",    330,    50,     0,   9999,  0x02, 1,  OX,   F(ALL),            F(ALL),               NONE},          //  65
    {"3.I",    331,   240,     0,   6000,  0x01, 0,  OX,   F(ALL),            F(ALL),               NONE},          //  66
    {"3.D",    332,    60,     0,   6000,  0x01, 0,  OX,   F(ALL),            F(ALL),               NONE},          //  67
    {"3.MR",   333,   500,   -50,   1050,  0x02, 1,  OX,   F(ALL),            F(ALL),               NONE},          //  68
    {"3.Pc",   334,    50,     0,   9999,  0x02, 1,  OX,   F(ALL, HC),        F(ALL, HC),           NONE},          //  69
    {"3.Ic",   335,   240,     0,   6000,  0x01, 0,  OX,   F(ALL, HC),        F(ALL, HC),           NONE},          //  70
    {"3.Dc",   336,    60,     0,   6000,  0x01, 0,  OX,   F(ALL, HC),        F(ALL, HC),           NONE},          //  71
    {"3.DB",   337,    30, -1000,    500,  0x02, 1,  OX,   F(ALL, HC),        F(ALL, HC),           NONE},          //  72
    {"AT.M",   305,     0,     0,      1,  0x01, 0,  X,    F(ALL),            F(ALL),               F(ZI)},         //  73
    {"SV.NO",  300,     1,     1,      3,  0x01, 0,  0,    F(ALL),            F(ALL),               NONE},          //  74
    {"SV1",    301,  -200,  -200,   1370,  0x04, DP, R,    F(ALL),            F(ALL),               F(ZI)},         //  75
    {"SV2",    302,  -200,  -200,   1370,  0x04, DP, R,    F(ALL),            F(ALL),               NONE},          //  76
    {"SV3",    303,  -200,  -200,   1370,  0x04, DP, R,    F(ALL),            F(ALL),               NONE},          //  77
    {"TMU",    224,     0,     0,      1,  0x01, 0,  0,    F(ALL),            NONE,                 NONE},          //  78
    {"WZ ",    200,     0,     0,     -1,  0x00, DP, RX,   F(ALL),            NONE,                 NONE},          //  79
    {"WTM",    201,     0,     0,   5999,  0x01, 2,  0,    F(ALL),            NONE,                 NONE},          //  80
    {"SSV",    202,  -200,  -200,   1370,  0x04, DP, R,    F(ALL),            NONE,                 NONE},          //  81
    {"STC",    225,     0,     0,      2,  0x01, 0,  0,    F(ALL),            NONE,                 NONE},          //  82
    {"TSV1",   203,  -200,  -200,   1370,  0x04, DP, R,    F(ALL),            NONE,                 NONE},          //  83
    {"TM1",    204,    -1,    -1,   5999,  0x01, 2,  0,    F(ALL),            NONE,                 NONE},          //  84
    {"TSV2",   205,  -200,  -200,   1370,  0x04, DP, R,    F(ALL),            NONE,                 NONE},          //  85
    {"TM2",    206,    -1,    -1,   5999,  0x01, 2,  0,    F(ALL),            NONE,                 NONE},          //  86
    {"TSV3",   207,  -200,  -200,   1370,  0x04, DP, R,    F(ALL),            NONE,                 NONE},          //  87
    {"TM3",    208,    -1,    -1,   5999,  0x01, 2,  0,    F(ALL),            NONE,                 NONE},          //  88
    {"TSV4",   209,  -200,  -200,   1370,  0x04, DP, R,    F(ALL),            NONE,                 NONE},          //  89
    {"TM4",    210,    -1,    -1,   5999,  0x01, 2,  0,    F(ALL),            NONE,                 NONE},          //  90
    {"TSV5",   211,  -200,  -200,   1370,  0x04, DP, R,    F(ALL),            NONE,                 NONE},          //  91
    {"TM5",    212,    -1,    -1,   5999,  0x01, 2,  0,    F(ALL),            NONE,                 NONE},          //  92
    {"TSV6",   213,  -200,  -200,   1370,  0x04, DP, R,    F(ALL),            NONE,                 NONE},          //  93
    {"TM6",    214,    -1,    -1,   5999,  0x01, 2,  0,    F(ALL),            NONE,                 NONE},          //  94
    {"TSV7",   215,  -200,  -200,   1370,  0x04, DP, R,    F(ALL),            NONE,                 NONE},          //  95
    {"TM7",    216,    -1,    -1,   5999,  0x01, 2,  0,    F(ALL),            NONE,                 NONE},          //  96
    {"TSV8",   217,  -200,  -200,   1370,  0x04, DP, R,    F(ALL),            NONE,                 NONE},          //  97
    {"TM8",    218,    -1,    -1,   5999,  0x01, 2,  0,    F(ALL),            NONE,                 NONE},          //  98
    {"TSV9",   219,  -200,  -200,   1370,  0x04, DP, R,    F(ALL),            NONE,                 NONE},          //  99
    {"TM9",    220,    -1,    -1,   5999,  0x01, 2,  0,    F(ALL),            NONE,                 NONE},          // 100
    {"TSVA",   221,  -200,  -200,   1370,  0x04, DP, R,    F(ALL),            NONE,                 NONE},          // 101
    {"TMA",    222,    -1,    -1,   5999,  0x01, 2,  0,    F(ALL),            NONE,                 NONE},          // 102
    {"JC",     223,     0,     0,      3,  0x01, 0,  0,    F(ALL),            NONE,                 NONE},          // 103
};
// clang-format on

// The two limits that differ by series.
struct HighOverride {
    int index;
    int series;
    int high;
};
// Each entry replaces the table high limit of one index in one series. OUT gets 5 instead of 12 in
// VS, and DI.S gets 1 instead of 3 in GM and VS.
constexpr HighOverride kHighOverrides[] = {
    {kOUT, kSeriesVS, 5},
    {kDIS, kSeriesGM, 1},
    {kDIS, kSeriesVS, 1},
};

// Evaluated at compile time, once per series. Row i becomes descriptor i, so descriptor index, row
// index and the trailing comment number of the row all agree.
constexpr ParamDescriptorTable BuildTable(int series) {
    // Value-initialised, so every field starts at zero before the loop fills it.
    ParamDescriptorTable t{};
    for (int i = 0; i < kParamCount; ++i) {
        const Row& r = kRows[i];
        ParamDescriptor& d = t[i];
        // All eight bytes are cleared first, then at most seven characters are copied. The eighth
        // byte is therefore always NUL. "WZ " keeps its trailing blank because only a NUL ends the
        // copy.
        for (int k = 0; k < 8; ++k)
            d.mnemonic[k] = 0;
        for (int k = 0; k < 7 && r.mnemonic[k] != 0; ++k)
            d.mnemonic[k] = r.mnemonic[k];
        d.reg = static_cast<std::uint32_t>(r.reg);
        d.defaultValue = r.def;
        d.low = r.low;
        d.high = r.high;
        // Every (index, series) pair appears once in kHighOverrides, so at most one override
        // changes a given descriptor.
        for (const HighOverride& o : kHighOverrides) {
            if (o.index == i && o.series == series)
                d.high = o.high;
        }
        // Any series value other than DR or GM takes the VS column. The three table definitions
        // below pass only the three series constants.
        const Fit& fit = series == kSeriesDR ? r.dr : series == kSeriesGM ? r.gm : r.vs;
        // For example, CTc in DR has kind 0x01, tags OX (0xA000) and options HC, so the flags
        // start as 0x01 | 0xA000 | 0x80000000.
        std::uint32_t flags = r.kind | r.tags | (fit.options << kOptionShift);
        // DP sets kFlagDecimalsDP and leaves bits 8-9 at 0. A fixed count goes into bits 8-9
        // instead. For example, PO (kind 0x02, 1 decimal, OX) ends as 0x02 | 0x100 | 0xA000 =
        // 0xA102, and FixedDecimals() reads back 1.
        if (r.dec == DP) {
            flags |= kFlagDecimalsDP;
        } else {
            flags |= static_cast<std::uint32_t>(r.dec) << kDecimalsShift;
        }
        // For example, HYS with kind 0x12, tags ROX (0xB000) and DP (0x4000) ends as 0xF012, with
        // no option bits.
        d.flags = flags;
        // Only model bits of the chosen series go in here. The series itself is given by which
        // table holds the descriptor.
        d.modelMask = fit.mask;
    }
    return t;
}

}  // namespace

// constinit requires these to be constant-initialised, so the tables are complete before any
// dynamic initializer in another file can read them. A row that could not be evaluated at compile
// time fails the build.
constinit const ParamDescriptorTable DrParamTable = BuildTable(kSeriesDR);
constinit const ParamDescriptorTable GmParamTable = BuildTable(kSeriesGM);
constinit const ParamDescriptorTable VsParamTable = BuildTable(kSeriesVS);

std::string_view ParamDescriptor::Mnemonic() const {
    // strnlen is bounded by the 8-byte array, so the length never runs past it. The view points
    // into the constant table and stays valid for the whole program.
    return std::string_view(mnemonic, strnlen(mnemonic, sizeof mnemonic));
}

const ParamDescriptorTable* DescriptorTableFor(int modelWord) {
    // Only the series bits 0xF00 are looked at, and the model bits do not matter. A word with two
    // series bits, such as 0x300, matches no case and gets nullptr, as does 0.
    switch (modelWord & kSeriesMask) {
        case kSeriesDR:
            return &DrParamTable;
        case kSeriesGM:
            return &GmParamTable;
        case kSeriesVS:
            return &VsParamTable;
        default:
            return nullptr;
    }
}

// Both the model test and the option test must pass. For example, with DR2 (0x108), A3TY's mask
// 0x1D & 0x08 is non-zero, so A3TY is present, while HBA2's mask 0x11 gives 0, so HBA2 is absent.
bool IsParamPresent(int modelWord, int optionWord, int index) {
    const ParamDescriptorTable* table = DescriptorTableFor(modelWord);
    if (table == nullptr || index < 0 || index >= kParamCount)
        return false;
    const ParamDescriptor& d = (*table)[index];
    // Only the low byte of the ModelWord carries the model bit, so the series bits in the high
    // byte stay out of the test.
    if (((d.modelMask & 0xFFFF) & static_cast<std::uint32_t>(modelWord & 0xFF)) == 0)
        return false;
    // Any one required bit is enough. DR HBA1 needs 0x0C (HB1 | HB2), so an OptionWord of 0x08
    // makes it present and 0x31 does not. CTc needs 0x8000, which only the HC type bit supplies.
    const std::uint16_t required = d.RequiredOptions();
    return required == 0 || (required & static_cast<std::uint16_t>(optionWord)) != 0;
}

int RegisterOf(int modelWord, int index) {
    const ParamDescriptorTable* table = DescriptorTableFor(modelWord);
    if (table == nullptr || index < 0 || index >= kParamCount)
        return -1;
    // All three tables share the register column, so INP gives 610 and OUT gives 600 whatever the
    // series. -1 stands only for a missing series or an index outside 0-103.
    return static_cast<int>((*table)[index].reg & 0xFFFF);
}
