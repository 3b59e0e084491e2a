// Entry checks of the level dialogs and the decimal point edit of LEVEL 3, free of Qt.
#pragma once

#include <cstdint>
#include <string_view>

#include "catalogue/param_set.h"

enum class EntryResult { Accepted, Illegal, OutOfRange, IllegalTime };

// The message text of a rejection ("Illegal Data Set !", "Out of Range !",
// "Illegal Time Data Set !"); empty for Accepted.
const char* EntryMessage(EntryResult result);

// A typed value for `entry`: at most the first 9 characters, read by the entry's decimals.
// A text that reads as 0 without being "0", "0.0", "0.00" or "0.000" is Illegal; a value
// outside the entry's limits is OutOfRange, except 0 when `zeroMeansAuto` (ARW).
EntryResult ValidateEntry(std::string_view text, const ParamEntry& entry, bool zeroMeansAuto,
                          std::int32_t& value);

// A typed time "hh.mm" (or "mm.ss"): any negative number gives -1 (off); otherwise the first
// part at most 99 and the second below 60 give first x 60 + second, else IllegalTime.
EntryResult ValidateTime(std::string_view text, std::int32_t& value);

// A new DP-P chosen in LEVEL 3: the buffer's DP-P value and the decimals of the entries shown
// with it (SL-H, SL-L, BIAS, HYS, R.SH, R.SL, R.BS); values are not rescaled. For a linear
// input the pending range takes the new decimals too, so that the range the dialog commits
// and the edit rules that read it (HYS of an on/off output ...) use the decimals shown.
void EditDecimalPointChange(ParamSet& set, int dpp);
