/*
 * Turns typed text into stored values for the level dialogs. Both validators read at most nine
 * characters through ParseScaled and return an EntryResult, which EntryMessage turns into text.
 * EditDecimalPointChange points the edit buffer at a new DP-P.
 */
#include "editor/level_entry.h"

#include <string>

#include "catalogue/rules.h"

const char* EntryMessage(EntryResult result) {
    switch (result) {
        case EntryResult::Illegal:
            return "Illegal Data Set !";
        case EntryResult::OutOfRange:
            return "Out of Range !";
        case EntryResult::IllegalTime:
            return "Illegal Time Data Set !";
        default:
            return "";
    }
}

EntryResult ValidateEntry(std::string_view text, const ParamEntry& entry, bool zeroMeansAuto,
                          std::int32_t& value) {
    std::int32_t v = 0;
    if (!ParseScaled(text.substr(0, 9), entry.decimals, v))
        return EntryResult::Illegal;
    // Zero passes only with zeroMeansAuto; with limits 1 to 9999, a typed 0 is otherwise
    // OutOfRange.
    if ((v < entry.low || v > entry.high) && !(zeroMeansAuto && v == 0))
        return EntryResult::OutOfRange;
    value = v;
    return EntryResult::Accepted;
}

EntryResult ValidateTime(std::string_view text, std::int32_t& value) {
    // Read like a number with two decimals: 99.59 -> 9959, truncated.
    std::int32_t v = 0;
    if (!ParseScaled(text.substr(0, 9), 2, v))
        return EntryResult::Illegal;
    if (v < 0) {
        value = -1;
        return EntryResult::Accepted;
    }
    // "12.34" gives 1234, stored as 12 x 60 + 34 = 754; "1.75" gives a second part of 75, so
    // IllegalTime.
    const std::int32_t first = v / 100;
    const std::int32_t second = v % 100;
    if (first > 99 || second >= 60)
        return EntryResult::IllegalTime;
    value = first * 60 + second;
    return EntryResult::Accepted;
}

void EditDecimalPointChange(ParamSet& set, int dpp) {
    ParamEditBuffer& b = set.buffer;
    b[kDPP].value = dpp;
    for (int i : {kSLH, kSLL, kBIAS, kHYS, kRSH, kRSL, kRBS}) {
        // Only entries the store holds get the new decimals.
        if (set.store[i].present)
            b[i].decimals = dpp;
    }
    if (IsLinearInput(b[kINP].value))
        set.PendingRange.decimals = dpp;
}
