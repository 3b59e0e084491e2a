/*
 * Checks the parameter rules. ApplyParamRules rebuilds every store entry from the model, options
 * and input type, and the follow-ups for output, range, decimals, zone, alarm type, retransmission
 * and unit adjust entries after one setting changes. Edits work on a buffer that OpenGroup copies
 * from the store, with LEVEL 3 also copying the range into PendingRange. The Edit calls recompute
 * buffer entries, and CommitInputGroup moves the group to the store and brings the rest of the set
 * in line. Many expected figures derive from the range span: dead bands are span x 0.005 rounded
 * half up, WZ is span x 0.1, and BIAS is plus or minus the span.
 */
#include "catalogue/rules.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "catalogue/models.h"
#include "catalogue/param_set.h"

namespace {

constexpr int RE9 = 0x101, RO7 = 0x102, DR4 = 0x110, RI9 = 0x201, GM4 = 0x210;
constexpr int ZI100 = 0x401, DE100 = 0x402;

// Builds a set without ChooseModel: the identity words and input type are set directly, and one
// rebuild derives the rest.
ParamSet Fresh(int modelWord, int optionWord, int optionCode = 0, int inputType = 1) {
    ParamSet set;
    set.ModelWord = modelWord;
    set.OptionWord = optionWord;
    set.OptionCode = optionCode;
    set.InputType = inputType;
    ApplyParamRules(set);
    return set;
}

// What a level dialog does when it opens: copy its group into the buffer (LEVEL 3 also the
// range into PendingRange).
void OpenGroup(ParamSet& set, int group) {
    // Copies only the group's indices, so buffer entries of other groups keep whatever they held.
    for (int i : LevelGroups[static_cast<std::size_t>(group)].indices)
        set.buffer[i] = set.store[i];
    if (group == kLevel3)
        set.PendingRange = set.ActiveRange;
}

struct Expect {
    // The fields ExpectEntry checks, in the entry's own order. present is left out.
    std::int32_t value, low, high, decimals, active;
};
void ExpectEntry(const ParamEntry& e, const Expect& x, const std::string& what) {
    EXPECT_EQ(e.value, x.value) << what << " value";
    EXPECT_EQ(e.low, x.low) << what << " low";
    EXPECT_EQ(e.high, x.high) << what << " high";
    EXPECT_EQ(e.decimals, x.decimals) << what << " decimals";
    EXPECT_EQ(e.active, x.active) << what << " active";
}

}  // namespace

TEST(RoundHalfUp, HalvesGoUp) {
    // 7.85 is 1570 x 0.005, the dead band of input type 1, and 59.99 is 11998 x 0.005, the
    // hysteresis of type 2.
    EXPECT_EQ(RoundHalfUp(7.85), 8);
    EXPECT_EQ(RoundHalfUp(7.49), 7);
    EXPECT_EQ(RoundHalfUp(0.5), 1);
    EXPECT_EQ(RoundHalfUp(59.99), 60);
    EXPECT_EQ(RoundHalfUp(0.0), 0);
    EXPECT_EQ(RoundHalfUp(157.0), 157);
}

TEST(SensorTable, RowsByPositionAndSafeFallback) {
    // Codes outside the table still return a row: 14 yields the code-1 row and 99 the code-30 row.
    EXPECT_EQ(SensorTable.size(), 19u);
    EXPECT_EQ(SensorRowOf(1).code, 1);
    EXPECT_EQ(SensorRowOf(13).code, 13);
    EXPECT_STREQ(SensorRowOf(13).name, "Platinel II");
    EXPECT_EQ(SensorRowOf(20).code, 20);
    EXPECT_EQ(SensorRowOf(21).v[1], 6400);
    EXPECT_EQ(SensorRowOf(33).code, 33);
    EXPECT_FALSE(IsKnownInputType(14));
    EXPECT_EQ(SensorRowOf(14).code, 1);  // a stray code cannot index outside the table
    EXPECT_EQ(SensorRowOf(99).code, 30);
}

TEST(Rebuild, Type1KThermocouple) {
    ParamSet s = Fresh(RE9, 0x31);
    // Type 1 spans -200 to 1370, a width of 1570, from which the figures below derive: BIAS is
    // plus or minus 1570, dead bands are 8 from 7.85, and WZ's high end is 157.
    EXPECT_EQ(s.ActiveRange.high, 1370);
    EXPECT_EQ(s.ActiveRange.low, -200);
    EXPECT_EQ(s.ActiveRange.decimals, 0);
    ExpectEntry(s.store[kINP], {1, 1, 33, 0, 1}, "INP");
    ExpectEntry(s.store[kUNIT], {0, 0, 1, 0, 1}, "UNIT");
    ExpectEntry(s.store[kFRH], {1370, -200, 1370, 0, 1}, "FR-H");
    ExpectEntry(s.store[kFRL], {-200, -200, 1370, 0, 1}, "FR-L");
    // DP-P is inactive for a sensor input, and its figures come from the table.
    ExpectEntry(s.store[kDPP], {0, 0, 3, 0, 0}, "DP-P");
    ExpectEntry(s.store[kSLH], {1000, -1999, 9999, 0, 0}, "SL-H");
    ExpectEntry(s.store[kBIAS], {0, -1570, 1570, 0, 1}, "BIAS");
    for (int i : {kA1DB, kA2DB, kA3DB})
        ExpectEntry(s.store[i], {8, 0, 1570, 0, 1}, "DB");
    ExpectEntry(s.store[kWZ], {0, 0, 157, 0, 1}, "WZ");
    ExpectEntry(s.store[kOUT], {1, 0, 12, 0, 1}, "OUT");
    // HYS is a width only for on/off control: with OUT 1 it is inactive at its table figures.
    ExpectEntry(s.store[kHYS], {8, 0, 1570, 0, 0}, "HYS");
    s.store[kOUT].value = 0;
    OutputFollowUp(s);
    ExpectEntry(s.store[kHYS], {8, 0, 1570, 0, 1}, "HYS on/off");
    ExpectEntry(s.store[kSV1], {-200, -200, 1370, 0, 1}, "SV1");
    ExpectEntry(s.store[kTSV1], {-200, -200, 1370, 0, 1}, "TSV1");
    // TM1 runs from -1, shown as "-1", to 5999, shown as "99.59", with two decimals.
    ExpectEntry(s.store[kTM1], {-1, -1, 5999, 2, 1}, "TM1");
}

TEST(Rebuild, Type2HysteresisIs60) {
    ParamSet s = Fresh(RE9, 0x31, 0, 2);
    // Type 2 spans -1999 to 9999 with one decimal, a width of 11998.
    ExpectEntry(s.store[kFRH], {9999, -1999, 9999, 1, 1}, "FR-H");
    EXPECT_EQ(s.store[kDPP].value, 1);
    s.store[kOUT].value = 0;
    OutputFollowUp(s);
    // 11998 x 0.005 = 59.99, rounded half up to 60.
    ExpectEntry(s.store[kHYS], {60, 0, 11998, 1, 1}, "HYS");
    // The same through the output-type dialog of LEVEL 3.
    ParamSet e = Fresh(RE9, 0x31, 0, 2);
    OpenGroup(e, kLevel3);
    e.buffer[kOUT].value = 0;
    EditOutputTypeChange(e, false);
    ExpectEntry(e.buffer[kHYS], {60, 0, 11998, 1, 1}, "buffer HYS");
}

TEST(Rebuild, Type30LinearInput) {
    ParamSet s = Fresh(RE9, 0x31, 0, 30);
    // For type 30 the active range is the linear scaling, 0 to 1000 with one decimal, while FR-H
    // and FR-L keep their own 1000 to 5000 with three decimals.
    EXPECT_EQ(s.ActiveRange, (InputRange{1000, 0, 1, 5000, 1000, 3}));
    ExpectEntry(s.store[kFRH], {5000, 1000, 5000, 3, 1}, "FR-H");
    ExpectEntry(s.store[kFRL], {1000, 1000, 5000, 3, 1}, "FR-L");
    ExpectEntry(s.store[kSLH], {1000, -1999, 9999, 1, 1}, "SL-H");
    ExpectEntry(s.store[kSLL], {0, -1999, 9999, 1, 1}, "SL-L");
    ExpectEntry(s.store[kDPP], {1, 0, 3, 0, 1}, "DP-P");
    EXPECT_EQ(s.store[kUNIT].active, 0);
    // The retransmission limits follow the scaling range.
    ExpectEntry(s.store[kRETH], {1000, 0, 1000, 1, 1}, "RET.H");
    ExpectEntry(s.store[kRETL], {0, 0, 1000, 1, 1}, "RET.L");
    EXPECT_EQ(s.store[kBIAS].decimals, 1);
}

TEST(Rebuild, UnitIsInactiveForEveryLinearInput) {
    for (int code : {30, 31, 32, 33})
        EXPECT_EQ(Fresh(RO7, 0x10, 0, code).store[kUNIT].active, 0);
    for (int code : {1, 2, 13, 20, 21})
        EXPECT_EQ(Fresh(RO7, 0x10, 0, code).store[kUNIT].active, 1);
}

TEST(Rebuild, NothingSurvivesFromAnEarlierSet) {
    ParamSet s;
    // Every field of every entry starts at a marker value, so any field that survives the rebuild
    // shows up.
    for (ParamEntry& e : s.store)
        e = {12345, 12345, 12345, 3, 1, 1};
    s.ModelWord = RE9;
    s.OptionWord = 0x31;
    s.InputType = 1;
    ApplyParamRules(s);
    for (int i = 0; i < kParamCount; ++i) {
        // Absent entries need only be inactive; the rebuild leaves their other fields.
        if (!s.store[i].present) {
            EXPECT_EQ(s.store[i].active, 0) << i;
            continue;
        }
        EXPECT_NE(s.store[i].value, 12345) << i;
        EXPECT_NE(s.store[i].low, 12345) << i;
        EXPECT_NE(s.store[i].high, 12345) << i;
    }
    ExpectEntry(s.store[kDPP], {0, 0, 3, 0, 0}, "DP-P gets its table limits");
    // Entries whose rules only clear `active` carry their table defaults.
    ExpectEntry(s.store[kHYS], {8, 0, 1570, 0, 0}, "HYS with OUT 1");
    ExpectEntry(s.store[kCTc], {12345, 12345, 12345, 3, 0}, "absent keeps its other fields");
}

TEST(Rebuild, OutputFromSeriesAndOptions) {
    // OUT defaults to 1 for a single output and to 4 with bit 15 in the option word and code on DR
    // and VS. On GM it takes the control code from the option code's high byte.
    EXPECT_EQ(Fresh(RE9, 0x31).store[kOUT].value, 1);
    EXPECT_EQ(Fresh(RE9, 0x8031, 0x8000).store[kOUT].value, 4);
    EXPECT_EQ(Fresh(DR4, 0x8000, 0x8000).store[kOUT].value, 4);
    EXPECT_EQ(Fresh(ZI100, 0x8009, 0x8000).store[kOUT].value, 4);
    EXPECT_EQ(Fresh(RI9, 0x8000, 0x0700).store[kOUT].value, 7);
    EXPECT_EQ(Fresh(RI9, 0x00, 0x0000).store[kOUT].value, 0);
    EXPECT_EQ(Fresh(GM4, 0x800C, 0x0C00).store[kOUT].value, 12);
}

namespace {

// Activity by output type. Columns: O.ACT CT CTc HYS PO POc OL-H OL-L ARW 1.P 1.I 1.MR 1.Pc
// 1.Ic AT.M ZONE A3TY A3DB AL-3.
struct OutRow {
    int out;
    int act[19];
};
// Indices 51 and 52 are used raw for 1.Pc and 1.Ic.
const int kOutCols[19] = {kOACT, kCT,  kCTc, kHYS, kPO,  kPOc,  kOLH,  kOLL,  kARW, k1P,
                          k1I,   k1MR, 51,   52,   kATM, kZONE, kA3TY, kA3DB, kAL3};
// clang-format off
const OutRow kOutRows[] = {
    // out  OACT CT CTc HYS PO POc OLH OLL ARW 1P 1I MR Pc Ic ATM ZONE A3TY A3DB AL3
    {0,  {1,   0,  0,  1,  1,  0,  0,  0,  0,  0, 0, 0, 0, 0, 0,  0,   1,   1,   1}},
    {1,  {1,   1,  0,  0,  1,  0,  1,  1,  1,  1, 1, 0, 0, 0, 1,  1,   1,   1,   1}},
    {3,  {1,   1,  0,  0,  1,  0,  1,  1,  1,  1, 1, 0, 0, 0, 1,  1,   1,   1,   1}},
    {4,  {0,   1,  1,  1,  1,  1,  1,  1,  1,  1, 1, 1, 1, 1, 1,  1,   1,   1,   1}},
    {7,  {0,   1,  0,  1,  1,  1,  1,  1,  1,  1, 1, 1, 1, 1, 1,  1,   1,   1,   1}},
    {10, {0,   1,  1,  1,  1,  1,  1,  1,  1,  1, 1, 1, 1, 1, 1,  1,   0,   0,   0}},
    {11, {0,   0,  1,  1,  1,  1,  1,  1,  1,  1, 1, 1, 1, 1, 1,  1,   0,   0,   0}},
    {12, {0,   1,  1,  1,  1,  1,  1,  1,  1,  1, 1, 1, 1, 1, 1,  1,   0,   0,   0}},
};
// clang-format on

}  // namespace

TEST(OutputType, ActivityByOutputTypeAfterOutputFollowUpAndAfterARebuild) {
    // Each row is checked twice: once on the store after OutputFollowUp, and once on a fresh GM
    // rebuild.
    for (const OutRow& row : kOutRows) {
        // DR with HC (the only series with alarm 3): OUT changed through the follow-up.
        ParamSet s = Fresh(RE9, 0x8031, 0x8000);
        s.store[kOUT].value = row.out;
        OutputFollowUp(s);
        for (int c = 0; c < 19; ++c) {
            EXPECT_EQ(s.store[kOutCols[c]].active, row.act[c])
                << "OUT " << row.out << " index " << kOutCols[c];
        }
        // GM with the control code chosen with the options: the rebuild gives the same.
        const ParamSet g = Fresh(RI9, 0x8000 * (row.out >= 4), row.out << 8);
        EXPECT_EQ(g.store[kOUT].value, row.out);
        // Only the first 16 columns are checked, because the last three belong to alarm 3, which
        // this GM set lacks.
        for (int c = 0; c < 16; ++c) {
            EXPECT_EQ(g.store[kOutCols[c]].active, row.act[c])
                << "GM OUT " << row.out << " index " << kOutCols[c];
        }
    }
}

TEST(OutputType, LimitsFollowTheOutputType) {
    ParamSet s = Fresh(RE9, 0x8031, 0x8000);  // OUT 4
    ExpectEntry(s.store[kHYS], {5, 0, 100, 1, 1}, "HYS h/c");
    ExpectEntry(s.store[kPO], {0, 0, 1050, 1, 1}, "PO h/c");
    ExpectEntry(s.store[kOLH], {1000, 0, 1050, 1, 1}, "OL-H h/c");
    ExpectEntry(s.store[kOLL], {1000, 0, 1050, 1, 1}, "OL-L h/c");
    ExpectEntry(s.store[k1P], {50, 0, 9999, 1, 1}, "1.P h/c");
    // Entries 11-18 are recomputed whole, even from odd figures a loaded file carried.
    for (int i : {kOACT, kCT, kCTc})
        s.store[i] = {7, -9, 9, 3, 1, 1};
    s.store[kOUT].value = 2;
    OutputFollowUp(s);
    // With a single output, O.ACT is 0 with limits 0 to 0 and stays active, while CT and CTc fall
    // inactive.
    ExpectEntry(s.store[kOACT], {0, 0, 0, 0, 1}, "O.ACT single");
    ExpectEntry(s.store[kCT], {30, 1, 1000, 0, 0}, "CT single");
    ExpectEntry(s.store[kCTc], {30, 1, 1000, 0, 0}, "CTc single");
    ExpectEntry(s.store[kPO], {0, -50, 1050, 1, 1}, "PO single");
    ExpectEntry(s.store[kOLH], {1000, 1, 1050, 1, 1}, "OL-H single");
    ExpectEntry(s.store[kOLL], {0, -50, 999, 1, 1}, "OL-L single");
    EXPECT_EQ(s.store[k1P].active, 1);
    ParamSet one = Fresh(RE9, 0x31);
    // 1.P's low end is 1 with one output, against 0 for the heating/cooling set above.
    ExpectEntry(one.store[k1P], {50, 1, 9999, 1, 1}, "1.P single output");
    ExpectEntry(one.store[kARW], {0, 500, 2000, 1, 1}, "ARW");
}

TEST(OutputType, ManualResetFollowsTheIntegralTime) {
    ParamSet s = Fresh(RE9, 0x31);  // OUT 1, 1.I = 240
    EXPECT_EQ(s.store[k1MR].active, 0);
    s.store[k1I].value = 0;
    OutputFollowUp(s);
    EXPECT_EQ(s.store[k1MR].active, 1);
    EXPECT_EQ(s.store[59].active, 0);  // 2.MR: 2.I still 240
    s.store[k1I].value = 240;
    s.store[kOUT].value = 4;
    OutputFollowUp(s);
    EXPECT_EQ(s.store[k1MR].active, 1);  // heating/cooling: always
}

TEST(OutputType, AutoTuningModeFollowsOutDespiteItsMissingTag) {
    ParamSet s = Fresh(RE9, 0x31);
    // ATM is active with OUT 1 and goes inactive with OUT 0, as the activity table says.
    EXPECT_EQ(s.store[kATM].active, 1);
    s.store[kOUT].value = 0;
    OutputFollowUp(s);
    EXPECT_EQ(s.store[kATM].active, 0);
}

TEST(OutputType, ReferencePointsFollowZone) {
    ParamSet s = Fresh(RE9, 0x31);
    EXPECT_EQ(s.store[k1RP].active, 0);  // ZONE 0
    s.store[kZONE].value = 1;
    OutputFollowUp(s);
    EXPECT_EQ(s.store[k1RP].active, 1);
    EXPECT_EQ(s.store[k2RP].active, 1);
    // StoreZoneActivity applies the ZONE value it is given, not the stored one, which is still 1
    // here.
    StoreZoneActivity(s, 0);
    EXPECT_EQ(s.store[k1RP].active, 0);
    StoreZoneActivity(s, 1);
    EXPECT_EQ(s.store[k2RP].active, 1);
}

TEST(Alarms, HeaterBreakTypesDisableDeadBandAndValue) {
    // Alarm types 21 and 22 must switch off the dead band and the value by each of three paths:
    // the store rule, the range follow-up and the buffer dialog.
    for (int type : {21, 22}) {
        ParamSet s = Fresh(RE9, 0x3D);
        s.store[kA1TY].value = type;
        StoreAlarmTypeRule(s, 1);
        EXPECT_EQ(s.store[kA1DB].active, 0);
        EXPECT_EQ(s.store[kAL1].active, 0);
        // The rebuild rules read the same condition.
        s.store[kA1TY].value = type;
        RangeFollowUp(s, 5);
        EXPECT_EQ(s.store[kA1DB].active, 0);
        EXPECT_EQ(s.store[kAL1].active, 0);
        // And so does the alarm-type dialog on the buffer.
        ParamSet e = Fresh(RE9, 0x31);
        OpenGroup(e, kLevel2_1);
        e.buffer[kA1TY].value = type;
        AlarmTypeChange(e, 1);
        EXPECT_EQ(e.buffer[kA1DB].active, 0);
        EXPECT_EQ(e.buffer[kAL1].active, 0);
    }
    ParamSet s = Fresh(RE9, 0x31);
    s.store[kA2TY].value = 0;  // no alarm: dead band stays, value inactive
    StoreAlarmTypeRule(s, 2);
    EXPECT_EQ(s.store[kA2DB].active, 1);
    EXPECT_EQ(s.store[kAL2].active, 0);
}

TEST(Alarms, RebuildUsesPerAlarmDefaultsTypeChangeUsesPerTypeDefaults) {
    ParamSet s = Fresh(RE9, 0x31);
    // A2TY defaults to 2 (PV low): the value is the range low; A1TY 1 (PV high): range high.
    ExpectEntry(s.store[kAL2], {-200, -1770, 1370, 0, 1}, "AL-2 after rebuild");
    // The low bound is -200 minus the 1570 span, which gives -1770 for both alarms.
    ExpectEntry(s.store[kAL1], {1370, -1770, 1370, 0, 1}, "AL-1 after rebuild");
    // A PV-low alarm 1 after a rebuild rule: still the range high.
    s.store[kA1TY].value = 2;
    RangeFollowUp(s, 5);
    EXPECT_EQ(s.store[kAL1].value, 1370);
    // Deviation alarms: alarm 1 and 3 default to the span, alarm 2 to 0.
    s.store[kA1TY].value = 3;
    s.store[kA2TY].value = 3;
    RangeFollowUp(s, 5);
    // Deviation limits are plus or minus the span, 1570.
    ExpectEntry(s.store[kAL1], {1570, -1570, 1570, 0, 1}, "AL-1 deviation");
    EXPECT_EQ(s.store[kAL2].value, 0);

    // After an alarm-type change a PV-low alarm defaults to the range low, whichever alarm.
    ParamSet e = Fresh(RE9, 0x31);
    OpenGroup(e, kLevel2_1);
    e.buffer[kA1TY].value = 2;
    AlarmTypeChange(e, 1);
    ExpectEntry(e.buffer[kAL1], {-200, -1770, 1370, 0, 1}, "AL-1 PV low");
    ExpectEntry(e.buffer[kA1DB], {8, 0, 1570, 0, 1}, "A1DB");
    e.buffer[kA2TY].value = 9;  // PV high with standby
    AlarmTypeChange(e, 2);
    EXPECT_EQ(e.buffer[kAL2].value, 1370);
    e.buffer[kA3TY].value = 13;  // deviation
    AlarmTypeChange(e, 3);
    // A deviation type set by the dialog starts at 0, here for alarm 3.
    ExpectEntry(e.buffer[kAL3], {0, -1570, 1570, 0, 1}, "AL-3 deviation");
    // The store is untouched until the dialog commits.
    EXPECT_EQ(e.store[kAL1].value, 1370);
}

TEST(Alarms, Alarm3StaysInactiveWhileItsRelayCools) {
    ParamSet s = Fresh(RE9, 0x8031, 0x8000);
    // OUT 10 is one of the output types whose table row clears alarm 3's columns.
    s.store[kOUT].value = 10;
    OutputFollowUp(s);
    EXPECT_EQ(s.store[kA3TY].active, 0);
    // An upload applies the alarm-type rule to the store afterwards: alarm 3 stays off.
    s.store[kA3TY].value = 1;
    StoreAlarmTypeRule(s, 3);
    EXPECT_EQ(s.store[kA3DB].active, 0);
    EXPECT_EQ(s.store[kAL3].active, 0);
}

TEST(Retransmission, RuleOnStoreAndBuffer) {
    ParamSet s = Fresh(RE9, 0x31, 0, 2);
    // RET 2 switches the retransmission limits off. RET 1 turns them back on with the type-2
    // range, -1999 to 9999 with one decimal.
    s.store[kRET].value = 2;
    StoreRetransmissionRule(s);
    EXPECT_EQ(s.store[kRETH].active, 0);
    EXPECT_EQ(s.store[kRETL].active, 0);
    s.store[kRET].value = 1;
    StoreRetransmissionRule(s);
    ExpectEntry(s.store[kRETH], {9999, -1999, 9999, 1, 1}, "RET.H");
    ExpectEntry(s.store[kRETL], {-1999, -1999, 9999, 1, 1}, "RET.L");

    OpenGroup(s, kLevel2_1);
    // The buffer path changes only the buffer, so the store's RET.H stays active.
    s.buffer[kRET].value = 3;
    RetransmissionChange(s);
    EXPECT_EQ(s.buffer[kRETH].active, 0);
    EXPECT_EQ(s.store[kRETH].active, 1);
    s.buffer[kRET].value = 0;
    RetransmissionChange(s);
    ExpectEntry(s.buffer[kRETH], {9999, -1999, 9999, 1, 1}, "buffer RET.H");
}

TEST(StoreUnit, FahrenheitLoadsTheFahrenheitRange) {
    ParamSet s = Fresh(RE9, 0x31);
    // Changing the unit loads type 1's Fahrenheit range, -300 to 2500 and 2800 wide, into
    // ActiveRange and into FR-H and FR-L.
    StoreUnitChange(s, 1);
    EXPECT_EQ(s.store[kUNIT].value, 1);
    EXPECT_EQ(s.ActiveRange.high, 2500);
    EXPECT_EQ(s.ActiveRange.low, -300);
    ExpectEntry(s.store[kFRH], {2500, -300, 2500, 0, 1}, "FR-H");
    ExpectEntry(s.store[kFRL], {-300, -300, 2500, 0, 1}, "FR-L");
    // No refresh of its own: SV1 keeps the Celsius figures until RangeFollowUp.
    EXPECT_EQ(s.store[kSV1].low, -200);
    RangeFollowUp(s, 5);
    ExpectEntry(s.store[kSV1], {-300, -300, 2500, 0, 1}, "SV1");
    EXPECT_EQ(s.store[kA1DB].value, 14);  // 2800 x 0.005
}

TEST(DecimalsFollowUp, OnlyDecimalsOfDpEntriesChange) {
    ParamSet s = Fresh(RE9, 0x31, 0, 31);
    s.store[kDPP].value = 3;
    // A whole copy, for comparing each entry's decimals and value after the follow-up.
    const ParamStore before = s.store;
    DecimalsFollowUp(s);
    for (int i = 0; i < kParamCount; ++i) {
        // Only present entries flagged kFlagDecimalsDP take DP-P's value, and every value stays as
        // it was.
        const bool dp = (DrParamTable[i].flags & kFlagDecimalsDP) && s.store[i].present;
        EXPECT_EQ(s.store[i].decimals, dp ? 3 : before[i].decimals) << i;
        EXPECT_EQ(s.store[i].value, before[i].value) << i;
    }
}

// ---- Edit buffer and the LEVEL 3 commit ----------------------------------------------------

TEST(EditLevel3, InputTypeChangeResetsTheInputGroupInTheBuffer) {
    ParamSet s = Fresh(RE9, 0x8071, 0x8003);  // HC, REMOTE
    OpenGroup(s, kLevel3);
    s.buffer[kINP].value = 30;
    s.buffer[kFILT].value = 50;
    s.buffer[kOUT].value = 7;
    EditInputTypeChange(s);
    // PendingRange takes type 30's defaults, the same figures a rebuild gives.
    EXPECT_EQ(s.PendingRange, (InputRange{1000, 0, 1, 5000, 1000, 3}));
    EXPECT_EQ(s.buffer[kUNIT].active, 0);
    ExpectEntry(s.buffer[kFRH], {5000, 1000, 5000, 3, 1}, "FR-H");
    ExpectEntry(s.buffer[kSLH], {1000, -1999, 9999, 1, 1}, "SL-H");
    EXPECT_EQ(s.buffer[kDPP].value, 1);
    EXPECT_EQ(s.buffer[kDPP].active, 1);
    // FILT goes back to 0, and BIAS to plus or minus the new span of 1000.
    EXPECT_EQ(s.buffer[kFILT].value, 0);
    ExpectEntry(s.buffer[kBIAS], {0, -1000, 1000, 1, 1}, "BIAS");
    EXPECT_EQ(s.buffer[kOUT].value, 4);  // reset: HC fit
    ExpectEntry(s.buffer[kHYS], {5, 0, 100, 1, 1}, "HYS");
    // Remote group defaults from the linear scaling.
    ExpectEntry(s.buffer[kRSH], {1000, 0, 1000, 1, 1}, "R.SH");
    ExpectEntry(s.buffer[kRSL], {0, 0, 1000, 1, 1}, "R.SL");
    ExpectEntry(s.buffer[kRBS], {0, -1000, 1000, 1, 1}, "R.BS");
    EXPECT_EQ(s.buffer[kRINH].value, 5000);
    // The store is untouched until the commit.
    EXPECT_EQ(s.store[kINP].value, 1);
}

TEST(EditLevel3, UnitChangeResetsTheRangeToTheFullSensorRange) {
    ParamSet s = Fresh(RE9, 0x71, 3);
    s.store[kOUT].value = 0;
    OutputFollowUp(s);
    OpenGroup(s, kLevel3);
    s.buffer[kFRH].value = 1000;
    s.PendingRange.high = 1000;
    // A unit change discards the edited FR-H and takes the full Fahrenheit range, and 2800 x 0.005
    // gives HYS 14.
    EditUnitChange(s, 1);
    EXPECT_EQ(s.buffer[kUNIT].value, 1);
    EXPECT_EQ(s.PendingRange.high, 2500);
    EXPECT_EQ(s.PendingRange.low, -300);
    ExpectEntry(s.buffer[kFRH], {2500, -300, 2500, 0, 1}, "FR-H");
    ExpectEntry(s.buffer[kHYS], {14, 0, 2800, 0, 1}, "HYS on/off");
    ExpectEntry(s.buffer[kBIAS], {0, -2800, 2800, 0, 1}, "BIAS");
    ExpectEntry(s.buffer[kRSH], {2500, -300, 2500, 0, 1}, "R.SH");
}

TEST(EditLevel3, EditOperationsNeverTouchAbsentEntries) {
    // DE100 has no output parameters: an input-type change must not enable them.
    ParamSet d = Fresh(DE100, 0x09);
    OpenGroup(d, kLevel3);
    d.buffer[kINP].value = 2;
    EditInputTypeChange(d);
    // OUT through OL-L are absent on DE100 and must stay absent and inactive.
    for (int i = kOUT; i <= kOLL; ++i) {
        EXPECT_EQ(d.buffer[i].present, 0) << i;
        EXPECT_EQ(d.buffer[i].active, 0) << i;
    }
    // On GM, option bit 0x40 is DI2: the remote refresh must leave the absent remote entries.
    ParamSet g = Fresh(RI9, 0x68, 0x0000 + 19);
    OpenGroup(g, kLevel3);
    // A snapshot of the whole buffer, compared over the remote indices RINH to RBS.
    const ParamEditBuffer before = g.buffer;
    EditRemoteDefaults(g);
    EditRangeRefresh(g);
    for (int i = kRINH; i <= kRBS; ++i)
        EXPECT_EQ(g.buffer[i], before[i]) << i;
}

TEST(CommitLevel3, OnlyFrHChangedResetsRangeDependentValues) {
    ParamSet s = Fresh(RE9, 0x31);
    // The user's settings in other levels.
    s.store[kSV1].value = 500;
    s.store[kAL1].value = 999;
    s.store[kSSV].value = 100;
    s.store[kTSV1].value = 300;
    s.store[kTSVA].value = 301;
    s.store[kTM1].value = 90;  // not range dependent: kept
    s.store[k1P].value = 77;   // kept
    OpenGroup(s, kLevel3);
    // FR-H and PendingRange are set together before the refresh.
    s.buffer[kFRH].value = 1000;
    s.PendingRange.high = 1000;
    EditRangeRefresh(s);
    s.buffer[kBIAS].value = 12;  // edited after the refresh: LEVEL 3 keeps what was confirmed
    CommitInputGroup(s);
    EXPECT_EQ(s.ActiveRange.high, 1000);
    EXPECT_EQ(s.store[kFRH].value, 1000);
    EXPECT_EQ(s.store[kBIAS].value, 12);
    // The new span is 1000 - (-200) = 1200. SV1 goes back to the range low, AL-1's low end is -200
    // - 1200 = -1400, the dead band is 1200 x 0.005 = 6, and WZ's high end is 120.
    ExpectEntry(s.store[kSV1], {-200, -200, 1000, 0, 1}, "SV1");
    ExpectEntry(s.store[kAL1], {1000, -1400, 1000, 0, 1}, "AL-1");
    EXPECT_EQ(s.store[kA1DB].value, 6);  // 1200 x 0.005
    EXPECT_EQ(s.store[kSSV].value, -200);
    EXPECT_EQ(s.store[kTSV1].value, -200);
    EXPECT_EQ(s.store[kTSVA].value, -200);
    EXPECT_EQ(s.store[kRETH].value, 1000);
    EXPECT_EQ(s.store[kWZ].high, 120);  // 1200 x 0.1
    EXPECT_EQ(s.store[kTM1].value, 90);
    EXPECT_EQ(s.store[k1P].value, 77);
}

TEST(CommitLevel3, NewInputTypeResetsEveryLevel) {
    ParamSet s = Fresh(RE9, 0x3D);
    // Entries from 25 on get a marker, so any value the commit does not reset shows up.
    for (int i = 25; i < kParamCount; ++i)
        s.store[i].value = 4321;
    OpenGroup(s, kLevel3);
    s.buffer[kINP].value = 2;
    EditInputTypeChange(s);
    CommitInputGroup(s);
    // The expected store is a fresh rebuild of the same set with type 2.
    const ParamSet expected = Fresh(RE9, 0x3D, 0, 2);
    EXPECT_EQ(s.InputType, 2);
    EXPECT_EQ(s.ActiveRange.high, 9999);
    for (int i = 0; i < kParamCount; ++i) {
        if (expected.store[i].present) {
            EXPECT_EQ(s.store[i], expected.store[i]) << i;
        } else {
            EXPECT_EQ(s.store[i].present, 0) << i;
            EXPECT_EQ(s.store[i].active, 0) << i;
        }
    }
}

TEST(CommitLevel3, LinearScalingChangeFeedsRetransmissionWithTheNewValues) {
    ParamSet s = Fresh(RE9, 0x31, 0, 30);
    OpenGroup(s, kLevel3);
    s.buffer[kSLH].value = 2000;
    s.PendingRange.high = 2000;
    s.buffer[kSLL].value = -500;
    s.PendingRange.low = -500;
    EditRangeRefresh(s);
    CommitInputGroup(s);
    // The committed scaling, -500 to 2000, reaches the RET and SV1 limits.
    ExpectEntry(s.store[kRETH], {2000, -500, 2000, 1, 1}, "RET.H");
    ExpectEntry(s.store[kRETL], {-500, -500, 2000, 1, 1}, "RET.L");
    ExpectEntry(s.store[kSV1], {-500, -500, 2000, 1, 1}, "SV1");
    EXPECT_EQ(s.store[kSLH].value, 2000);
}

TEST(CommitLevel3, DecimalPointChangeOfALinearInput) {
    ParamSet s = Fresh(RE9, 0x31, 0, 31);
    OpenGroup(s, kLevel3);
    s.buffer[kDPP].value = 2;
    for (int i : {kSLH, kSLL, kBIAS, kHYS})
        s.buffer[i].decimals = 2;
    // Only the buffer's decimals were set by hand, yet the commit spreads DP-P 2 to SV1, AL-1 and
    // TSV1 in the store.
    CommitInputGroup(s);
    EXPECT_EQ(s.store[kDPP].value, 2);
    EXPECT_EQ(s.ActiveRange.decimals, 2);
    EXPECT_EQ(s.store[kSV1].decimals, 2);
    EXPECT_EQ(s.store[kAL1].decimals, 2);
    EXPECT_EQ(s.store[kTSV1].decimals, 2);
    EXPECT_EQ(s.store[kSV1].value, 0);  // values are not rescaled
}

TEST(CommitLevel3, OutputChangeRunsTheOutputFollowUp) {
    ParamSet s = Fresh(RE9, 0x31);
    OpenGroup(s, kLevel3);
    s.buffer[kOUT].value = 0;
    EditOutputTypeChange(s, false);
    s.buffer[kHYS].value = 20;  // edited after choosing on/off
    CommitInputGroup(s);
    EXPECT_EQ(s.store[kOUT].value, 0);
    EXPECT_EQ(s.store[kHYS].value, 20);
    // 1.P, ZONE and ATM go inactive, as the activity table's OUT 0 row says.
    EXPECT_EQ(s.store[k1P].active, 0);
    EXPECT_EQ(s.store[kZONE].active, 0);
    EXPECT_EQ(s.store[kATM].active, 0);
}

TEST(VsSeries, RangeAndDecimalsFollowUpsWorkOnTheVsTable) {
    ParamSet s = Fresh(ZI100, 0x09);
    OpenGroup(s, kLevel3);
    s.buffer[kFRH].value = 800;
    s.PendingRange.high = 800;
    CommitInputGroup(s);
    ExpectEntry(s.store[kSV1], {-200, -200, 800, 0, 1}, "SV1");
    // The span is 800 - (-200) = 1000, so AL-1's low end is -200 - 1000 = -1200.
    ExpectEntry(s.store[kAL1], {800, -1200, 800, 0, 1}, "AL-1");
    EXPECT_EQ(s.store[kRETH].value, 800);
    EXPECT_EQ(s.store[kSV2].present, 0);  // not on the VS table's models

    ParamSet d = Fresh(DE100, 0x0B, 1, 32);
    d.store[kDPP].value = 2;
    DecimalsFollowUp(d);
    EXPECT_EQ(d.store[kAL1].decimals, 2);
    EXPECT_EQ(d.store[kSV1].present, 0);
    EXPECT_EQ(d.store[kSV1].decimals, 0);  // absent entries are left alone
}

namespace {

// What the LEVEL 1-1 dialog does on OK: its group goes to the store and ZONE decides whether
// the reference points apply.
void CommitLevel1_1(ParamSet& set) {
    // Copies the LEVEL 1-1 group back and applies the committed ZONE.
    for (int i : LevelGroups[kLevel1_1].indices)
        set.store[i] = set.buffer[i];
    StoreZoneActivity(set, set.store[kZONE].value);
}

constexpr int DR2 = 0x108;

struct ReactivationCase {
    const char* name;
    int modelWord, optionWord, optionCode;
    void (*steps)(ParamSet&);
    // Pairs of a store index and the figures that entry must hold after steps.
    std::vector<std::pair<int, Expect>> expected;
};

}  // namespace

// An entry that is inactive while the range changes and is later re-activated by its flag
// alone must come back with the figures of the range in force, never those of an older one.
TEST(RangeFollowUp, ReactivatedEntriesCarryTheFiguresOfTheRangeInForce) {
    const ReactivationCase cases[] = {
        {"GM RI9: input type 9 (L), then ZONE 1",
         RI9,
         0x8000,
         0x0700,
         [](ParamSet& s) {
             OpenGroup(s, kLevel3);
             // Going by the expected figures, type 9 spans -1999 to 9000 with one decimal. 1.RP
             // and 2.RP are inactive while the range changes, until ZONE 1 brings them back.
             s.buffer[kINP].value = 9;
             EditInputTypeChange(s);
             CommitInputGroup(s);
             OpenGroup(s, kLevel1_1);
             s.buffer[kZONE].value = 1;
             CommitLevel1_1(s);
         },
         {{k1RP, {9000, -1999, 9000, 1, 1}}, {k2RP, {9000, -1999, 9000, 1, 1}}}},
        {"DR2: FR-L 1218, then ZONE 1",
         DR2,
         0x0000,
         0,
         [](ParamSet& s) {
             OpenGroup(s, kLevel3);
             // Raising FR-L to 1218 narrows the range to 1218 to 1370.
             s.buffer[kFRL].value = 1218;
             s.PendingRange.low = 1218;
             EditRangeRefresh(s);
             CommitInputGroup(s);
             OpenGroup(s, kLevel1_1);
             s.buffer[kZONE].value = 1;
             CommitLevel1_1(s);
         },
         {{k1RP, {1370, 1218, 1370, 0, 1}}, {k2RP, {1370, 1218, 1370, 0, 1}}}},
        {"DR2: OUT 10 and unit F, then OUT 7",
         DR2,
         0x8000,
         0x8000,
         [](ParamSet& s) {
             OpenGroup(s, kLevel3);
             s.buffer[kOUT].value = 10;
             EditOutputTypeChange(s, false);
             // Fahrenheit is chosen while OUT 10 keeps alarm 3 off, and OUT 7 then turns it back
             // on. A3DB becomes 2800 x 0.005 = 14, and AL-3 runs from 2500 down to -300 - 2800 =
             // -3100.
             EditUnitChange(s, 1);
             CommitInputGroup(s);
             OpenGroup(s, kLevel3);
             s.buffer[kOUT].value = 7;
             EditOutputTypeChange(s, false);
             CommitInputGroup(s);
         },
         {{kA3TY, {1, 0, 22, 0, 1}},
          {kA3DB, {14, 0, 2800, 0, 1}},
          {kAL3, {2500, -3100, 2500, 0, 1}}}},
    };
    for (const ReactivationCase& c : cases) {
        ParamSet s = Fresh(c.modelWord, c.optionWord, c.optionCode);
        c.steps(s);
        for (const auto& [index, x] : c.expected)
            ExpectEntry(s.store[index], x,
                        std::string(c.name) + ": index " + std::to_string(index));
    }
}

// While an entry is inactive, the range follow-up still gives it the figures of the new range;
// its `active` keeps following its own condition.
TEST(RangeFollowUp, InactiveEntriesGetTheNewRangeButStayInactive) {
    ParamSet s = Fresh(DR2, 0x8001, 0x8000);  // HC and RET
    s.store[kOUT].value = 10;
    OutputFollowUp(s);
    s.store[kRET].value = 2;
    StoreRetransmissionRule(s);
    // Only the range low changes, to 0 instead of -200, so the span is 1370. A3DB becomes 1370 x
    // 0.005 = 6.85, rounded to 7, and AL-3 spans -1370 to 1370.
    s.ActiveRange.low = 0;
    RangeFollowUp(s, 5);
    ExpectEntry(s.store[k1RP], {1370, 0, 1370, 0, 0}, "1.RP with ZONE 0");
    ExpectEntry(s.store[kA3DB], {7, 0, 1370, 0, 0}, "A3DB while its relay cools");
    ExpectEntry(s.store[kAL3], {1370, -1370, 1370, 0, 0}, "AL-3 while its relay cools");
    ExpectEntry(s.store[kRETH], {1370, 0, 1370, 0, 0}, "RET.H retransmitting MV");
    ExpectEntry(s.store[kRETL], {0, 0, 1370, 0, 0}, "RET.L retransmitting MV");
}
