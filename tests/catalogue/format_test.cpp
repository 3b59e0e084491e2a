/*
 * Pins the catalogue's text conversions. ParseScaled turns decimal text into an integer scaled by
 * a decimal count. FormatScaled and FormatTime turn register integers back into display text. The
 * label helpers pick unit signs and titles from an edit buffer. Each test feeds literal inputs and
 * compares the exact result, including what happens to the output argument when a text is refused.
 */
#include <gtest/gtest.h>

#include <string>

#include "catalogue/param_set.h"

// Zero is accepted from "0" and from "0." followed by one to three zeros, and refused from the
// other spellings below. v is primed with 77 each time, so a refusal is seen to write nothing.
TEST(ParseScaled, ZeroOnlyFromAZeroText) {
    std::int32_t v = 77;
    for (int dec = 0; dec <= 3; ++dec) {
        v = 77;
        EXPECT_TRUE(ParseScaled("0", dec, v));
        EXPECT_EQ(v, 0);
    }
    for (const char* text : {"0.0", "0.00", "0.000"}) {
        v = 77;
        EXPECT_TRUE(ParseScaled(text, 1, v)) << text;
        EXPECT_EQ(v, 0);
    }
    // Letters, empty text and other spellings of zero are rejected; the value is untouched.
    for (const char* text : {"abc", "", " ", "-0", "00", "0.0000", ".0", "x1", "+0"}) {
        v = 77;
        EXPECT_FALSE(ParseScaled(text, 1, v)) << '"' << text << '"';
        EXPECT_EQ(v, 77);
    }
}

// Worked cases: "12.345" with 2 decimals is 1234.5, which truncates to 1234. "-12.345" with 1
// decimal truncates to -123, not -124. With 4 decimals the text is taken unscaled, so "5" stays 5.
TEST(ParseScaled, ScalesByTheDecimalsAndTruncatesTowardZero) {
    // clang-format off
    struct Case {
        const char* text;
        int decimals;
        std::int32_t value;
    } cases[] = {
        {"12.345", 1, 123},   {"12.345", 0, 12}, {"12.345", 2, 1234}, {"12.345", 3, 12345},
        {"-12.345", 1, -123}, {"137", 1, 1370},  {"-200", 0, -200},   {"5", 4, 5},
        {"0.29", 2, 29},      {"1.1", 1, 11},    {"4.35", 2, 435},    {"0.5", 0, 0},
        {"9999", 0, 9999},    {"12abc", 0, 12},  // read as far as it is a number
        // Only floating-point noise is rounded away before truncating, never the text's digits.
        {"1.9999999", 3, 1999}, {"1999.9999", 0, 1999}, {"-99.999999", 3, -99999},
    };
    // clang-format on
    for (const Case& c : cases) {
        std::int32_t v = -1;
        EXPECT_TRUE(ParseScaled(c.text, c.decimals, v)) << c.text;
        EXPECT_EQ(v, c.value) << c.text << " with " << c.decimals;
    }
    std::int32_t v = 0;
    EXPECT_FALSE(ParseScaled("1e12", 0, v));  // does not fit a register value at all
    EXPECT_FALSE(ParseScaled("nan", 0, v));
}

// Decimals 0 to 3 place a point that many digits from the right, so 1234 with 3 is "1.234" and -5
// with 1 is "-0.5". The three-argument form leaves its text as it was for 4 and for -1.
TEST(FormatScaled, ByDecimalsAndOtherCountsLeaveTheText) {
    EXPECT_EQ(FormatScaled(1370, 0), "1370");
    EXPECT_EQ(FormatScaled(1370, 1), "137.0");
    EXPECT_EQ(FormatScaled(-5, 1), "-0.5");
    EXPECT_EQ(FormatScaled(1234, 2), "12.34");
    EXPECT_EQ(FormatScaled(1234, 3), "1.234");
    EXPECT_EQ(FormatScaled(-1999, 1), "-199.9");
    std::string text = "kept";
    FormatScaled(12, 4, text);
    EXPECT_EQ(text, "kept");
    FormatScaled(12, -1, text);
    EXPECT_EQ(text, "kept");
    FormatScaled(12, 1, text);
    EXPECT_EQ(text, "1.2");
}

// Seconds are shown as minutes.seconds with the minutes padded to two places: 90 is " 1.30", and
// 5999 is 99 x 60 + 59, "99.59". Any negative count shows "-1".
TEST(FormatTime, MinutesAndSecondsOrMinusOne) {
    EXPECT_EQ(FormatTime(90), " 1.30");
    EXPECT_EQ(FormatTime(-1), "-1");
    EXPECT_EQ(FormatTime(-30), "-1");
    EXPECT_EQ(FormatTime(0), " 0.00");
    EXPECT_EQ(FormatTime(5999), "99.59");
}

// Input code 1 shows a temperature sign chosen by UNIT 0 or 1. Codes 30 and 31 show volts, 32 and
// 33 millivolts. TMU 0 and 1 pick the two time layouts.
TEST(Labels, UnitTimeUnitAndTitle) {
    ParamEditBuffer b{};
    b[kINP].value = 1;
    b[kUNIT].value = 0;
    EXPECT_EQ(UnitLabel(b), "\u2103");
    b[kUNIT].value = 1;
    EXPECT_EQ(UnitLabel(b), "\u2109");
    b[kINP].value = 30;
    EXPECT_EQ(UnitLabel(b), "V");
    b[kINP].value = 31;
    EXPECT_EQ(UnitLabel(b), "V");
    b[kINP].value = 32;
    EXPECT_EQ(UnitLabel(b), "mV");
    b[kINP].value = 33;
    EXPECT_EQ(UnitLabel(b), "mV");
    b[kTMU].value = 0;
    EXPECT_EQ(TimeUnitLabel(b), "hh.mm");
    b[kTMU].value = 1;
    EXPECT_EQ(TimeUnitLabel(b), "mm.ss");
    EXPECT_EQ(TitleWithModel("LEVEL 3", "RE9"), "LEVEL 3 (RE9)");
    // The title is cut to 80 characters before " (model)" is appended.
    EXPECT_EQ(TitleWithModel(std::string(100, 'x'), "GM7"), std::string(80, 'x') + " (GM7)");
}
