/*
 * Checks the parameter descriptor tables and the presence rules built on them. The tests read one
 * shared catalogue: three per-series descriptor tables (DR, GM, VS), indexed alike by parameter
 * index, plus `IsParamPresent`, which decides from a model word and an option word whether an
 * index belongs to a set. The model words below carry the series in bits 0xF00 and a model bit
 * below it. The `LevelGroups` test checks that the five groups split every index exactly once.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "catalogue/models.h"
#include "catalogue/param_set.h"

namespace {

// Thin wrapper so each expectation reads as model, options, index.
bool Present(int modelWord, int optionWord, int index) {
    return IsParamPresent(modelWord, optionWord, index);
}

// Series bit 0x100, 0x200 or 0x400 plus one model bit; 0x100 alone is used below as a series
// without a model.
constexpr int RE9 = 0x101, RO7 = 0x102, DR3 = 0x104, DR2 = 0x108, DR4 = 0x110;
constexpr int RI9 = 0x201, GM7 = 0x202, GM3 = 0x204, GM2 = 0x208, GM4 = 0x210;
constexpr int ZI100 = 0x401, DE100 = 0x402;
// Every model word, used to sweep the series-dependent rules.
const int kAllModels[] = {RE9, RO7, DR3, DR2, DR4, RI9, GM7, GM3, GM2, GM4, ZI100, DE100};

}  // namespace

TEST(DescriptorTables, RecordLayoutAndSpotChecksAgainstTheList) {
    // Pins the record sizes at compile time, so a field added to either record fails the build.
    static_assert(sizeof(ParamDescriptor) == 32);
    static_assert(sizeof(ParamEntry) == 24);
    const ParamDescriptor& inp = DrParamTable[0];
    EXPECT_EQ(inp.Mnemonic(), "INP");
    EXPECT_EQ(inp.reg, 610u);
    EXPECT_EQ(inp.defaultValue, 1);
    EXPECT_EQ(inp.high, 33);
    // Only the kind and the X bit are set; the upper half holds no required options, so INP needs
    // no option.
    EXPECT_EQ(inp.flags, 0x8001u);  // kind 0x01, 0 decimals, X
    // HYS: kind 0x12, DP decimals, R O X.
    EXPECT_EQ(DrParamTable[kHYS].flags, 0x12u | 0x1000 | 0x2000 | 0x4000 | 0x8000);
    // PO: 1 fixed decimal.
    EXPECT_EQ(DrParamTable[kPO].FixedDecimals(), 1);
    // Fixed decimals and the DP flag are separate: PO has one fixed decimal with the DP bit clear.
    EXPECT_EQ(DrParamTable[kPO].flags & kFlagDecimalsDP, 0u);
    // WZ keeps its trailing blank; its table high is -1.
    EXPECT_EQ(std::string(DrParamTable[kWZ].mnemonic, 8), std::string("WZ \0\0\0\0\0", 8));
    // A high of -1 is a table value, not a lookup failure.
    EXPECT_EQ(DrParamTable[kWZ].high, -1);
    EXPECT_EQ(DrParamTable[kWZ].Kind(), 0u);
    // Cooling parameters require the HC bit (flags bit 31).
    EXPECT_EQ(DrParamTable[kCTc].flags >> 16, 0x8000u);
    // The same index needs different option bits per series: 0x60 on GM against 0x20 on DR.
    EXPECT_EQ(GmParamTable[45].RequiredOptions(), 0x60);  // DI.S: DI1 or DI2
    EXPECT_EQ(DrParamTable[45].RequiredOptions(), 0x20);  // DI.S: DI
    EXPECT_EQ(RegisterOf(RE9, kAL1), 416);
    // A zero model word has no series, so the lookup yields the -1 sentinel instead of a register.
    EXPECT_EQ(RegisterOf(0, kAL1), -1);
    // Series 0 has no table; 0x201 and 0x402 resolve from their series bits alone.
    EXPECT_EQ(DescriptorTableFor(0x000), nullptr);
    EXPECT_EQ(DescriptorTableFor(0x201), &GmParamTable);
    EXPECT_EQ(DescriptorTableFor(0x402), &VsParamTable);
}

// Every table row is compared against the DR row at the same index, including DR against itself.
TEST(DescriptorTables, SeriesDifferOnlyInMasksOptionsAndTheTwoLimits) {
    const ParamDescriptorTable* tables[] = {&DrParamTable, &GmParamTable, &VsParamTable};
    for (int i = 0; i < kParamCount; ++i) {
        for (const ParamDescriptorTable* t : tables) {
            const ParamDescriptor& a = DrParamTable[i];
            const ParamDescriptor& b = (*t)[i];
            EXPECT_EQ(a.Mnemonic(), b.Mnemonic()) << i;
            EXPECT_EQ(a.reg, b.reg) << i;
            EXPECT_EQ(a.defaultValue, b.defaultValue) << i;
            EXPECT_EQ(a.low, b.low) << i;
            // The upper 16 flag bits hold each series' option requirements, so only the low half
            // must match.
            EXPECT_EQ(a.flags & 0xFFFF, b.flags & 0xFFFF) << i;
            // OUT and DIS are the only indices whose high limit may differ; their per-series
            // values are pinned just below.
            if (i != kOUT && i != kDIS) {
                EXPECT_EQ(a.high, b.high) << i;
            }
        }
    }
    EXPECT_EQ(DrParamTable[kOUT].high, 12);
    EXPECT_EQ(GmParamTable[kOUT].high, 12);
    EXPECT_EQ(VsParamTable[kOUT].high, 5);
    EXPECT_EQ(DrParamTable[kDIS].high, 3);
    EXPECT_EQ(GmParamTable[kDIS].high, 1);
    EXPECT_EQ(VsParamTable[kDIS].high, 1);
    // Registers are unique.
    std::set<std::uint32_t> regs;
    // Inserting into a set collapses duplicates, so a size of 104 means no two DR rows share a
    // register.
    for (const ParamDescriptor& d : DrParamTable)
        regs.insert(d.reg);
    EXPECT_EQ(regs.size(), 104u);
}

TEST(Presence, DE100LacksTheControllerOnlyParameters) {
    const int opt = VA101Options[0].bits;  // 0x09: RET and AL1
    for (int i :
         {10, 11, 12, 13, 14, 15, 16, 17, 18, 42, 46, 47, 48, 49, 50, 51, 52, 53, 54, 73, 75}) {
        // Even with the HC bit added, DE100 lacks these indices, while ZI100 with the same bits
        // has each of them.
        EXPECT_FALSE(Present(DE100, opt | 0x8000, i)) << i;
        EXPECT_TRUE(Present(ZI100, 0x8009, i)) << i;
    }
    for (int i : {kA1TY, kA1DB, kAL1}) {
        EXPECT_TRUE(Present(DE100, 0x09, i));
        EXPECT_TRUE(Present(DE100, 0x0B, i));
        // 0x03 lacks bit 0x08, which VS uses for alarm 1; 0x09 and 0x0B both carry it.
        EXPECT_FALSE(Present(DE100, 0x03, i));  // needs AL1
    }
    EXPECT_TRUE(Present(DE100, 0x09, kRET));
    EXPECT_FALSE(Present(DE100, 0x09, kA2TY));
}

TEST(Presence, DRModel7LacksAlarm3AndTheSecondHeaterBreak) {
    // Every option word tried, up to all low bits with HC (0x807F), still leaves RO7 without
    // these.
    for (int opt : {0x10, 0x14, 0x1D, 0x7F, 0x807F}) {
        // `int{}` gives the initializer list one element type, since index 37 is a plain literal.
        for (int i : {int{kA3TY}, int{kA3DB}, int{kAL3}, int{kHBA2}, 37}) {
            EXPECT_FALSE(Present(RO7, opt, i)) << opt << " " << i;
        }
    }
    for (int i : {kA3TY, kA3DB, kAL3}) {
        for (int m : {RE9, DR4, DR3, DR2})
            EXPECT_TRUE(Present(m, 0x31, i)) << m << " " << i;
    }
    // HBA1 / H1.DB with either heater-break bit on 9, 7, 4; HBA2 / H2.DB also needs 9 or 4.
    for (int m : {RE9, RO7, DR4}) {
        EXPECT_TRUE(Present(m, 0x04, kHBA1));
        EXPECT_TRUE(Present(m, 0x08, kH1DB));
        // 0x31 has neither heater-break bit (0x04 or 0x08), so HBA1 is absent even on these
        // models.
        EXPECT_FALSE(Present(m, 0x31, kHBA1));
    }
    EXPECT_TRUE(Present(RE9, 0x08, kHBA2));
    EXPECT_TRUE(Present(DR4, 0x04, 37));
    // DR3 lacks HBA1 even with both heater-break bits set, and RO7 likewise lacks HBA2.
    EXPECT_FALSE(Present(DR3, 0x0C, kHBA1));
    EXPECT_FALSE(Present(RO7, 0x0C, kHBA2));
}

TEST(Presence, DRModels3And2NeverHaveTheRemoteGroup) {
    // Relies on the remote group occupying the contiguous index range kRINH through kRBS.
    for (int i = kRINH; i <= kRBS; ++i) {
        EXPECT_FALSE(Present(DR3, 0xFFFF, i)) << i;
        EXPECT_FALSE(Present(DR2, 0xFFFF, i)) << i;
        EXPECT_TRUE(Present(RE9, 0x71, i)) << i;   // "-□3 : REMOTE"
        // 0x71 and 0x31 differ only in 0x40, so that bit alone switches the group on RE9.
        EXPECT_FALSE(Present(RE9, 0x31, i)) << i;  // no REM bit
        EXPECT_TRUE(Present(RO7, 0x50, i)) << i;
        EXPECT_TRUE(Present(DR4, 0x40, i)) << i;
        // GM and VS tables have no remote group, whatever bit 0x40 means there (GM: DI2).
        EXPECT_FALSE(Present(RI9, 0x7F, i)) << i;
        EXPECT_FALSE(Present(ZI100, 0xFFFF, i)) << i;
    }
}

TEST(Presence, RampsOnlyOnGMProgramGroupOnlyOnDR) {
    for (int m : kAllModels) {
        // Series comes from bits 0xF00, matching the table lookup.
        const bool gm = (m & 0xF00) == 0x200;
        const bool dr = (m & 0xF00) == 0x100;
        EXPECT_EQ(Present(m, 0xFFFF, kUPRT), gm) << m;
        EXPECT_EQ(Present(m, 0xFFFF, kDNRT), gm) << m;
        // Indices 78 to 103 are the 26 indices of the program group counted in the level-group
        // test.
        for (int i = 78; i <= 103; ++i)
            EXPECT_EQ(Present(m, 0xFFFF, i), dr) << m << " " << i;
    }
}

TEST(Presence, CoolingParametersOnlyWithTheHcBit) {
    const int cooling[] = {13, 16, 51, 52, 53, 54, 60, 61, 62, 63, 69, 70, 71, 72};
    for (int m : {RE9, RO7, DR3, DR2, DR4, RI9, GM7, GM3, GM2, GM4}) {
        for (int i : cooling) {
            // 0x7FFF sets every option except HC, and 0x8000 sets HC alone: the HC bit decides by
            // itself.
            EXPECT_FALSE(Present(m, 0x7FFF, i)) << m << " " << i;
            EXPECT_TRUE(Present(m, 0x8000, i)) << m << " " << i;
        }
        // The reference points are no cooling parameters.
        EXPECT_TRUE(Present(m, 0, k1RP));
        EXPECT_TRUE(Present(m, 0, k2RP));
    }
    // ZI100 has only these six of the cooling indices, and only when 0x800B carries the HC bit.
    for (int i : {13, 16, 51, 52, 53, 54}) {
        EXPECT_FALSE(Present(ZI100, 0x0B, i));
        EXPECT_TRUE(Present(ZI100, 0x800B, i));
    }
}

TEST(Presence, OptionBitsMeanDifferentThingsPerSeries) {
    // One row per expectation; model and options are printed in hex on failure.
    struct Case {
        int model, options, index;
        bool present;
    };
    // clang-format off
    const Case cases[] = {
        // GM: 0x08 is AL1, 0x10 AL2; alarm 2 needs AL2 alone, and GM has no alarm 3.
        {RI9, 0x08, kA1TY, true},  {RI9, 0x10, kA1TY, false}, {RI9, 0x08, kA2TY, false},
        {GM4, 0x10, kA2TY, true},  {GM4, 0x10, kA2DB, true},  {RI9, 0x08, kAL2, false},
        {RI9, 0xFF, kA3TY, false}, {RE9, 0x00, kA1TY, true},
        // GM heater break: HB1 only (0x08 is AL1 there), on 9, 7 and 4; no second heater break.
        {GM7, 0x04, kHBA1, true},  {GM4, 0x08, kH1DB, false}, {GM3, 0x04, kHBA1, false},
        {RI9, 0xFF, kHBA2, false}, {RE9, 0x08, kHBA1, true},
        // DI.S: DR needs DI (0x20); GM either DI1 or DI2.
        {RE9, 0x40, kDIS, false},  {RE9, 0x20, kDIS, true},   {GM2, 0x40, kDIS, true},
        {GM2, 0x20, kDIS, true},   {ZI100, 0xFF, kDIS, false},
        // Retransmission needs RET (0x01) in every series.
        {RO7, 0x10, kRET, false},  {RO7, 0x11, kRETL, true},  {GM3, 0x01, kRETH, true},
        {ZI100, 0x08, kRET, false},
        // VS: ZONE, SV.NO, SV2 and the second PID set are absent; FUZY and SV1 only on ZI100.
        {ZI100, 0x09, kZONE, false}, {ZI100, 0x09, kSVNO, false}, {ZI100, 0x09, kSV2, false},
        {ZI100, 0x8009, 56, false},  {ZI100, 0x09, kFUZY, true},  {DE100, 0x09, kFUZY, false},
        {DE100, 0x09, kINP, true},   {DE100, 0x09, kBOUT, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(Present(c.model, c.options, c.index), c.present)
            << std::hex << c.model << " options " << c.options << std::dec << " index " << c.index;
    }
}

TEST(Presence, NoSeriesNoParameter) {
    for (int i = 0; i < kParamCount; ++i)
        EXPECT_FALSE(Present(0x000, 0xFFFF, i));
    // A series bit with no model bit matches no parameter, not even INP.
    EXPECT_FALSE(Present(0x100, 0xFFFF, kINP));  // a series without a model bit
}

TEST(LevelGroups, FiveGroupsCoverEveryIndexOnceInTheirVisitingOrder) {
    // ASSERT stops the test here, since the indexing below assumes five groups.
    ASSERT_EQ(LevelGroups.size(), 5u);
    EXPECT_STREQ(LevelGroups[kLevel3].title, "LEVEL 3");
    EXPECT_STREQ(LevelGroups[kLevel3].name, "Input, Output and Remote Group");
    EXPECT_STREQ(LevelGroups[kLevel2_1].name, "Heater Break Out, Alarm and Transfer Group");
    EXPECT_STREQ(LevelGroups[kLevel2_2].name, "Auto Tuning and PID");
    EXPECT_STREQ(LevelGroups[kLevel1_1].title, "LEVEL 1-1");
    EXPECT_STREQ(LevelGroups[kLevel1_1].name, "Control and Set Value");
    EXPECT_STREQ(LevelGroups[kLevel1_2].name, "Program Group");
    EXPECT_EQ(LevelGroups[kLevel3].indices.size(), 25u);
    EXPECT_EQ(LevelGroups[kLevel2_1].indices.size(), 16u);
    EXPECT_EQ(LevelGroups[kLevel2_2].indices.size(), 28u);
    EXPECT_EQ(LevelGroups[kLevel1_2].indices.size(), 26u);
    // Copied into a vector so the order in which the group visits its indices is compared, not
    // just membership.
    const std::vector<int> l11(LevelGroups[kLevel1_1].indices.begin(),
                               LevelGroups[kLevel1_1].indices.end());
    EXPECT_EQ(l11, (std::vector<int>{41, 42, 43, 44, 45, 74, 75, 76, 77}));
    // A multiset keeps duplicates, so an index listed by two groups raises its count above one.
    std::multiset<int> all;
    for (const LevelGroup& g : LevelGroups)
        all.insert(g.indices.begin(), g.indices.end());
    // 25 + 16 + 28 + 9 + 26 = 104 entries, one per parameter when the loop below finds each count
    // exactly 1.
    ASSERT_EQ(all.size(), 104u);
    for (int i = 0; i < kParamCount; ++i)
        EXPECT_EQ(all.count(i), 1u) << i;
}
