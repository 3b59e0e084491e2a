// The parameter rules engine: limits, defaults, decimals and applicability of the parameters,
// derived from the model and options, the input type and range, the output type, the alarm
// types and the retransmission source. Store operations work on ParamSet::store and
// ActiveRange; edit operations work on ParamSet::buffer and PendingRange while a level dialog
// is open. The rules are total: they never fail and never clip an existing value.
#pragma once

#include <array>
#include <cstdint>

#include "catalogue/param_set.h"

// One row of the input sensor table. Thermocouples and RTDs: v = ℃ low, ℃ high, ℉ low,
// ℉ high, ℃ decimals, ℉ decimals. Linear inputs: raw low, raw high, scaled low, scaled high,
// raw decimals, scaled decimals.
struct SensorRow {
    std::int32_t code;
    char name[12];
    std::int32_t v[6];
};

extern const std::array<SensorRow, 19> SensorTable;

// The row of an input code (1-13, 20-21, 30-33); codes outside the table fall back to the
// row of type 1 (K) so that a stray value from a controller or a file cannot index outside.
const SensorRow& SensorRowOf(int code);
bool IsKnownInputType(int code);
inline bool IsLinearInput(int code) {
    return code >= 30;
}

// Integer part of x (toward zero), plus 1 when the remaining fraction is at least 0.5.
std::int32_t RoundHalfUp(double x);

// ---- Operations on the store ----------------------------------------------------------------
// Rebuilds all 104 entries for the model, options and InputType: presence, then every present
// entry returns to its table default, limits and decimals and gets its plain or own rule, in
// index order. Loads ActiveRange from the sensor row of InputType.
void ApplyParamRules(ParamSet& set);
// Re-runs the rule of every present range-dependent entry (flag 0x1000) from `start` (5, or 7
// for linear inputs) to 103. Inactive entries get the figures of the range too (their `active`
// still follows their condition), so that a later re-activation shows current figures.
void RangeFollowUp(ParamSet& set, int start);
// Decimals of every present entry whose decimals follow DP-P become the value of DP-P.
void DecimalsFollowUp(ParamSet& set);
// After OUT changed: entries 11-18 recomputed whole, the other output-dependent entries (and
// AT.M) only have `active` re-evaluated.
void OutputFollowUp(ParamSet& set);
// Uploaded UNIT differs from the rebuilt one: set UNIT, load ActiveRange from the ℃/℉ columns
// of InputType's row, FR-H/FR-L/DP-P from it. No refresh of its own.
void StoreUnitChange(ParamSet& set, int unit);
// The alarm-type rule for alarm n (1-3) applied to the store (as the upload does after storing
// the alarm type): dead band and alarm value of alarm n by type, from ActiveRange.
void StoreAlarmTypeRule(ParamSet& set, int alarm);
// The retransmission rule applied to the store: RET >= 2 -> RET.H/RET.L inactive; otherwise
// ActiveRange limits, decimals = DP-P value of the store, RET.H = high, RET.L = low, active.
void StoreRetransmissionRule(ParamSet& set);
// Activity of 1.RP and 2.RP in the store from ZONE (non-zero -> active), as the upload and the
// LEVEL 1-1 commit set it. Only present entries become active.
void StoreZoneActivity(ParamSet& set, int zone);

// ---- Model and option choice ---------------------------------------------------------------
// New option fit confirmed in an option dialog: store OptionCode and OptionWord, InputType 1,
// ApplyParamRules.
void ChangeOptions(ParamSet& set, int optionCode, int optionWord);

// ---- Operations on the edit buffer ---------------------------------------------------------
// These change only entries that are present in the store.
// New input type already in the buffer's INP: PendingRange, UNIT, FR-H/FR-L, DP-P, SL-H/SL-L,
// FILT, BIAS, BOUT; then EditOutputTypeChange(reset) and EditRemoteDefaults.
void EditInputTypeChange(ParamSet& set);
// New unit (0 ℃, 1 ℉) for an input below 30: full sensor range of the new unit, then
// EditRangeRefresh.
void EditUnitChange(ParamSet& set, int unit);
// BIAS, HYS and (with REM) the remote scaling from PendingRange and the buffer's DP-P.
void EditRangeRefresh(ParamSet& set);
// New OUT in the buffer (reset: outside GM, OUT first becomes 4 with HC, else 1).
void EditOutputTypeChange(ParamSet& set, bool reset);
// Remote group defaults (only with option bit 0x40).
void EditRemoteDefaults(ParamSet& set);
// New type of alarm n (1-3) committed in the buffer: its dead band and value by type.
void AlarmTypeChange(ParamSet& set, int alarm);
// RET changed in the buffer: RET.H/RET.L from ActiveRange and the store's DP-P.
void RetransmissionChange(ParamSet& set);
// The user confirmed LEVEL 3: a new input type rebuilds everything; PendingRange becomes
// ActiveRange; the buffer's LEVEL 3 entries go to the store and the range, decimals and output
// follow-ups run on the new values.
void CommitInputGroup(ParamSet& set);
