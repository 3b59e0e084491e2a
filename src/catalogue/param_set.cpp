// Level groups and the text conversions of scaled values.
#include "catalogue/param_set.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

// Each of the 104 indices 0-103 appears in exactly one of the five lists below (25 + 16 + 28 + 9 +
// 26 = 104), so walking every group visits each parameter once. LevelGroup::indices points into
// these arrays, and they stay in ascending order.
constexpr int kLevel3Indices[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                  13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
constexpr int kLevel2_1Indices[] = {25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40};
constexpr int kLevel2_2Indices[] = {46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59,
                                    60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73};
// LEVEL 1-1 joins two separate runs: 41-45 (ZONE to DI.S) and 74-77 (SV.NO to SV3). The PID block
// 46-73 between them belongs to LEVEL 2-2.
constexpr int kLevel1_1Indices[] = {41, 42, 43, 44, 45, 74, 75, 76, 77};
constexpr int kLevel1_2Indices[] = {78, 79, 80, 81, 82, 83, 84, 85, 86, 87,  88,  89,  90,
                                    91, 92, 93, 94, 95, 96, 97, 98, 99, 100, 101, 102, 103};

}  // namespace

// Each span takes its length from its array, so adding an index to a list changes that group's
// size with no other edit.
const std::array<LevelGroup, 5> LevelGroups = {{
    {"LEVEL 3", "Input, Output and Remote Group", kLevel3Indices},
    {"LEVEL 2-1", "Heater Break Out, Alarm and Transfer Group", kLevel2_1Indices},
    {"LEVEL 2-2", "Auto Tuning and PID", kLevel2_2Indices},
    {"LEVEL 1-1", "Control and Set Value", kLevel1_1Indices},
    {"LEVEL 1-2", "Program Group", kLevel1_2Indices},
}};

// Scales by multiplying with 0.1, 0.01 or 0.001 and lets printf round to the decimals. For
// example, 1234 with 1 gives "123.4", -5 with 1 gives "-0.5", and 7 with 3 gives "0.007".
void FormatScaled(std::int32_t value, int decimals, std::string& text) {
    char buf[48];
    switch (decimals) {
        case 0:
            std::snprintf(buf, sizeof buf, "%d", value);
            break;
        case 1:
            std::snprintf(buf, sizeof buf, "%.1f", value * 0.1);
            break;
        case 2:
            std::snprintf(buf, sizeof buf, "%.2f", value * 0.01);
            break;
        case 3:
            std::snprintf(buf, sizeof buf, "%.3f", value * 0.001);
            break;
        default:
            return;
    }
    text = buf;
}

std::string FormatScaled(std::int32_t value, int decimals) {
    std::string text;
    FormatScaled(value, decimals, text);
    return text;
}

std::string FormatTime(std::int32_t value) {
    if (value < 0)
        return "-1";
    char buf[32];
    // The value is split by 60. For example, 125 gives " 2.05" and 59 gives " 0.59", because %2d
    // pads a single digit with a blank.
    std::snprintf(buf, sizeof buf, "%2d.%02d", value / 60, value % 60);
    return buf;
}

bool ParseScaled(std::string_view text, int decimals, std::int32_t& value) {
    const std::string s(text);
    // The number is read like atof: leading blanks, then as much of a number as there is.
    errno = 0;
    char* end = nullptr;
    // strtod skips leading blanks and stops at the first character that cannot continue the
    // number, so "12.5abc" reads as 12.5. Trailing text is not looked at.
    const double x = std::strtod(s.c_str(), &end);
    // strtod returns 0.0 both for "0" and for text with no number at all. A zero result is
    // therefore accepted only for the four literal spellings.
    if (end == s.c_str() || x == 0.0) {
        if (s == "0" || s == "0.0" || s == "0.00" || s == "0.000") {
            value = 0;
            return true;
        }
        return false;
    }
    if (!std::isfinite(x))
        return false;
    double scale = 1.0;
    if (decimals == 1)
        scale = 10.0;
    if (decimals == 2)
        scale = 100.0;
    if (decimals == 3)
        scale = 1000.0;
    // Decimals outside 1-3 keep scale 1. For example, "12.34" with 2 gives 1234, and "-1.25" with
    // 1 gives -12.5, which truncates to -12.
    double scaled = x * scale;
    // Truncate toward zero, but not below what the text says: 0.29 x 100 is 28.999999999999996
    // in binary floating point and must give 29, not 28. Only such rounding noise (a few units
    // in the last place) is snapped; a text like 1.9999999 with 3 decimals still gives 1999.
    const double nearest = std::round(scaled);
    if (std::fabs(scaled - nearest) < 1e-12 * std::max(1.0, std::fabs(scaled)))
        scaled = nearest;
    scaled = std::trunc(scaled);
    // The range check runs on the double before the cast, since converting an out-of-range double
    // to int32 is undefined.
    if (scaled > std::numeric_limits<std::int32_t>::max() ||
        scaled < std::numeric_limits<std::int32_t>::min()) {
        return false;
    }
    value = static_cast<std::int32_t>(scaled);
    return true;
}

std::string UnitLabel(const ParamEditBuffer& buffer) {
    const int inp = buffer[kINP].value;
    if (inp == 30 || inp == 31)
        return "V";
    if (inp == 32 || inp == 33)
        return "mV";
    return buffer[kUNIT].value == 0 ? "\u2103" : "\u2109";
}

std::string TimeUnitLabel(const ParamEditBuffer& buffer) {
    return buffer[kTMU].value == 0 ? "hh.mm" : "mm.ss";
}

std::string TitleWithModel(std::string_view title, std::string_view modelName) {
    // substr keeps at most the first 80 bytes of the title. The model name is appended after that
    // limit, so the whole result can exceed 80.
    std::string t(title.substr(0, 80));
    t += " (";
    t += modelName;
    t += ")";
    return t;
}
