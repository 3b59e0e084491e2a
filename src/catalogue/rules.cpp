// The parameter rules engine.
//
// Store rules read the range as H, L, D, S (= H - L) of ActiveRange and the values of other
// entries from the store; edit rules read PendingRange and the edit buffer. "Inactive" clears
// only `active` and leaves the other fields as they were, except where a rule says otherwise;
// range-dependent entries keep the figures of the range in force also while inactive.
#include "catalogue/rules.h"

#include <cmath>

#include "catalogue/models.h"

// clang-format off
const std::array<SensorRow, 19> SensorTable = {{
    // code  name           ℃ low  ℃ high  ℉ low  ℉ high  dec ℃  dec ℉
    { 1, "K",            {  -200,  1370,   -300,  2500,   0,  0}},
    { 2, "K",            { -1999,  9999,      0,  2300,   1,  0}},
    { 3, "J",            { -1999,  9999,   -300,  2300,   1,  0}},
    { 4, "E",            { -1999,  9999,   -300,  1800,   1,  0}},
    { 5, "T",            { -1999,  4000,   -300,   750,   1,  0}},
    { 6, "R",            {     0,  1700,     32,  3100,   0,  0}},
    { 7, "B",            {     0,  1800,     32,  3300,   0,  0}},
    { 8, "S",            {     0,  1700,     32,  3100,   0,  0}},
    { 9, "L",            { -1999,  9000,   -300,  1300,   1,  0}},
    {10, "N",            {  -200,  1300,   -300,  2400,   0,  0}},
    {11, "U",            { -1999,  4000,   -300,   750,   1,  0}},
    {12, "W",            {     0,  2300,     32,  4200,   0,  0}},
    {13, "Platinel II",  {     0,  1390,     32,  2500,   0,  0}},
    {20, "JPt100",       { -1999,  5000,  -1999,  9999,   1,  1}},
    {21, "Pt100",        { -1999,  6400,   -300,  1180,   1,  0}},
    // code  name           raw low  raw high  scaled low  scaled high  raw dec  scaled dec
    {30, "1~5 V",        {  1000,  5000,      0,  1000,   3,  1}},
    {31, "0~10 V",       {     0,  1000,      0,  1000,   2,  1}},
    {32, "-10~20 mV",    { -1000,  2000,      0,  1000,   2,  1}},
    {33, "0~100 mV",     {     0,  1000,      0,  1000,   1,  1}},
}};
// clang-format on

namespace {

// Columns of a sensor row.
enum { kCLow = 0, kCHigh = 1, kFLow = 2, kFHigh = 3, kCDec = 4, kFDec = 5 };
enum { kRawLow = 0, kRawHigh = 1, kScaledLow = 2, kScaledHigh = 3, kRawDec = 4, kScaledDec = 5 };

int RowPosition(int code) {
    if (code >= 1 && code <= 13)
        return code - 1;
    if (code >= 20 && code <= 21)
        return code - 7;
    if (code >= 30 && code <= 33)
        return code - 15;
    return -1;
}

// The input range a sensor row gives: ℃ (or ℉) columns below 30, scaled and raw from 30 on.
void LoadRange(InputRange& r, int code, int unit) {
    const SensorRow& row = SensorRowOf(code);
    if (IsLinearInput(code)) {
        r.low = row.v[kScaledLow];
        r.high = row.v[kScaledHigh];
        r.decimals = row.v[kScaledDec];
        r.rawLow = row.v[kRawLow];
        r.rawHigh = row.v[kRawHigh];
        r.rawDecimals = row.v[kRawDec];
    } else if (unit == 0) {
        r.low = row.v[kCLow];
        r.high = row.v[kCHigh];
        r.decimals = row.v[kCDec];
    } else {
        r.low = row.v[kFLow];
        r.high = row.v[kFHigh];
        r.decimals = row.v[kFDec];
    }
}

// H, L, D and S of a range.
struct Span {
    std::int32_t H, L, D, S;
};
Span SpanOf(const InputRange& r) {
    return {r.high, r.low, r.decimals, r.high - r.low};
}

std::int32_t HalfPercentOf(std::int32_t s) {
    return RoundHalfUp(s * 0.005);
}

bool IsPvHighAlarm(int t) {
    return t == 1 || t == 9 || t == 11 || t == 19;
}
bool IsPvLowAlarm(int t) {
    return t == 2 || t == 10 || t == 12 || t == 20;
}
bool IsPvAlarm(int t) {
    return IsPvHighAlarm(t) || IsPvLowAlarm(t);
}
bool IsDeviationAlarm(int t) {
    return (t >= 3 && t <= 8) || (t >= 13 && t <= 18);
}
bool IsHeaterBreakAlarm(int t) {
    return t == 21 || t == 22;
}

void Set(ParamEntry& e, std::int32_t value, std::int32_t low, std::int32_t high,
         std::int32_t decimals) {
    e.value = value;
    e.low = low;
    e.high = high;
    e.decimals = decimals;
    e.active = 1;
}
void SetTable(ParamEntry& e, const ParamDescriptor& d, std::int32_t decimals) {
    Set(e, d.defaultValue, d.low, d.high, decimals);
}
void Inactive(ParamEntry& e) {
    e.active = 0;
}
// Figures of the range in force with `active` from the entry's own condition. Range-dependent
// entries always get the figures of the current range, also while their condition keeps them
// inactive: a later change of ZONE, OUT or RET only sets `active` again, and must not bring
// back figures of an earlier range.
void SetRanged(ParamEntry& e, std::int32_t value, std::int32_t low, std::int32_t high,
               std::int32_t decimals, bool active) {
    Set(e, value, low, high, decimals);
    e.active = active ? 1 : 0;
}

const ParamDescriptorTable& TableOf(const ParamSet& set) {
    const ParamDescriptorTable* t = DescriptorTableFor(set.ModelWord);
    return t != nullptr ? *t : DrParamTable;
}

// Entries 11-18 for output type `out`, with the span and decimals the caller's range gives.
// Shared by the store rules and the edit buffer's output-type change.
void OutputEntryRule(ParamStore& e, const ParamStore& presence, const ParamDescriptorTable& t,
                     int i, int out, std::int32_t span, std::int32_t decimals) {
    if (!presence[i].present)
        return;
    ParamEntry& p = e[i];
    switch (i) {
        case kOACT:
            p.value = 0;
            p.active = out < 4;
            break;
        case kCT:
            p.value = 30;
            p.active = !(out == 0 || out == 2 || out == 5 || out == 8 || out == 11);
            break;
        case kCTc:
            p.value = 30;
            p.active =
                !(out == 0 || out == 1 || out == 2 || out == 3 || out == 7 || out == 8 || out == 9);
            break;
        case kHYS:
            if (out >= 4) {
                Set(p, 5, 0, 100, 1);
            } else {
                // A width of the range for on/off control; kept at the range's figures while
                // inactive so that OUT 0 later never shows those of another range.
                SetRanged(p, HalfPercentOf(span), 0, span, decimals, out == 0);
            }
            break;
        case kPO:
            Set(p, 0, out >= 4 ? 0 : -50, t[kPO].high, 1);
            break;
        case kPOc:
            if (out >= 4) {
                Set(p, 0, 0, 1050, 1);
            } else {
                Inactive(p);
            }
            break;
        case kOLH:
            if (out >= 1) {
                Set(p, 1000, out >= 4 ? 0 : 1, t[kOLH].high, 1);
            } else {
                Inactive(p);
            }
            break;
        case kOLL:
            if (out >= 4) {
                Set(p, 1000, 0, 1050, 1);
            } else if (out >= 1) {
                Set(p, 0, -50, 999, 1);
            } else {
                Inactive(p);
            }
            break;
        default:
            break;
    }
}

// The alarm-type rule for alarm n (1-3) on `e`, with the range `r`. Alarm 3 shares its relay
// with the cooling output of types 10-12, so there it stays inactive whatever the type.
void AlarmRule(ParamStore& e, const ParamStore& presence, const InputRange& r, int n, int type,
               int out) {
    const Span s = SpanOf(r);
    const int band = 27 + n;
    const int alarm = 30 + n;
    const bool relayFree = n != 3 || out < 10;
    // While the relay cools, the dead band and value still take the figures of the range, so
    // that the output follow-up can re-activate them by their flag alone.
    if (presence[band].present)
        SetRanged(e[band], HalfPercentOf(s.S), 0, s.S, s.D, relayFree && !IsHeaterBreakAlarm(type));
    if (presence[alarm].present) {
        if (IsPvHighAlarm(type)) {
            SetRanged(e[alarm], s.H, s.L - s.S, s.H, s.D, relayFree);
        } else if (IsPvLowAlarm(type)) {
            SetRanged(e[alarm], s.L, s.L - s.S, s.H, s.D, relayFree);
        } else if (IsDeviationAlarm(type)) {
            SetRanged(e[alarm], 0, -s.S, s.S, s.D, relayFree);
        } else {
            Inactive(e[alarm]);
        }
    }
}

// The retransmission rule on `e`: RET >= 2 retransmits something other than the PV or SV.
void RetransmissionRule(ParamStore& e, const ParamStore& presence, const InputRange& r, int ret,
                        std::int32_t dpp) {
    for (int i : {kRETH, kRETL}) {
        if (presence[i].present)
            SetRanged(e[i], i == kRETH ? r.high : r.low, r.low, r.high, dpp, ret < 2);
    }
}

// The plain rule of entry i.
void PlainRule(ParamSet& set, const ParamDescriptor& d, int i) {
    const Span s = SpanOf(set.ActiveRange);
    ParamEntry& e = set.store[i];
    e.active = 1;
    switch (d.Kind()) {
        case kRangeTable:
        case kRangePercent:
            e.low = d.low, e.high = d.high, e.value = d.defaultValue;
            break;
        case kRangeInput:
            e.low = s.L, e.high = s.H, e.value = s.L;
            break;
        case kRangeAlarm:
            e.low = s.L - s.S, e.high = s.H, e.value = s.L;
            break;
        case kRangeWidth:
            e.low = 0, e.high = s.S, e.value = 0;
            break;
        case kRangeBias:
            e.low = -s.S, e.high = s.S, e.value = 0;
            break;
        default:
            break;
    }
    e.decimals = (d.flags & kFlagDecimalsDP) ? s.D : d.FixedDecimals();
}

// The own rule of entry i (tag X, and UNIT).
void OwnRule(ParamSet& set, const ParamDescriptorTable& t, int i) {
    ParamStore& st = set.store;
    const ParamDescriptor& d = t[i];
    const Span s = SpanOf(set.ActiveRange);
    const InputRange& r = set.ActiveRange;
    const int inp = st[kINP].value;
    const bool linear = IsLinearInput(inp);
    const int out = st[kOUT].value;
    const std::int32_t dpp = st[kDPP].value;
    ParamEntry& e = st[i];
    switch (i) {
        case kINP:
            LoadRange(set.ActiveRange, set.InputType, 0);
            SetTable(e, d, 0);
            e.value = set.InputType;
            break;
        case kUNIT:
            SetTable(e, d, 0);
            e.active = inp < 30;
            break;
        case kFRH:
        case kFRL:
            if (linear) {
                Set(e, i == kFRH ? r.rawHigh : r.rawLow, r.rawLow, r.rawHigh, r.rawDecimals);
            } else {
                Set(e, i == kFRH ? s.H : s.L, s.L, s.H, s.D);
            }
            break;
        case kDPP:
            e.value = s.D;
            e.active = linear;
            break;
        case kSLH:
        case kSLL:
            SetTable(e, d, dpp);
            e.active = linear;
            break;
        case kOUT: {
            int value = 1;
            if ((set.ModelWord & kSeriesMask) == kSeriesGM) {
                value = (set.OptionCode >> 8) & 0xFF;
            } else if (set.OptionWord & kOptionHC) {
                value = 4;
            }
            SetTable(e, d, 0);
            e.value = value;
            break;
        }
        case kOACT:
        case kCT:
        case kCTc:
        case kHYS:
        case kPO:
        case kPOc:
        case kOLH:
        case kOLL:
            OutputEntryRule(st, st, t, i, out, s.S, s.D);
            break;
        case kRSH:
        case kRSL: {
            const int hi = linear ? st[kSLH].value : st[kFRH].value;
            const int lo = linear ? st[kSLL].value : st[kFRL].value;
            Set(e, i == kRSH ? hi : lo, lo, hi, dpp);
            break;
        }
        case kA3TY:
            if (out < 10) {
                SetTable(e, d, 0);
            } else {
                Inactive(e);
            }
            break;
        case kA1DB:
        case kA2DB:
        case kA3DB: {
            const int type = st[i - 3].value;
            const bool relayFree = i != kA3DB || out < 10;
            SetRanged(e, HalfPercentOf(s.S), 0, s.S, s.D, relayFree && !IsHeaterBreakAlarm(type));
            break;
        }
        case kAL1:
        case kAL2:
        case kAL3: {
            const int type = st[i - 6].value;
            const bool relayFree = i != kAL3 || out < 10;
            // A type without an alarm value keeps the absolute form of the range while inactive.
            if (IsDeviationAlarm(type)) {
                SetRanged(e, i == kAL2 ? 0 : s.S, -s.S, s.S, s.D, relayFree);
            } else {
                SetRanged(e, i == kAL2 ? s.L : s.H, s.L - s.S, s.H, s.D,
                          relayFree && IsPvAlarm(type));
            }
            break;
        }
        case kRETH:
        case kRETL:
            if (linear) {
                SetRanged(e, i == kRETH ? st[kSLH].value : st[kSLL].value, st[kSLL].value,
                          st[kSLH].value, dpp, st[kRET].value < 2);
            } else {
                SetRanged(e, i == kRETH ? s.H : s.L, s.L, s.H, s.D, st[kRET].value < 2);
            }
            break;
        case kZONE:
        case kFUZY:
        case kATM:
        case 48:
        case 49:
        case 57:
        case 58:
        case 66:
        case 67:
            if (out >= 1) {
                SetTable(e, d, 0);
            } else {
                Inactive(e);
            }
            break;
        case kARW:
            if (out >= 1) {
                SetTable(e, d, 1);
                e.value = 0;
            } else {
                Inactive(e);
            }
            break;
        case 47:
        case 56:
        case 65:
            if (out >= 1) {
                Set(e, d.defaultValue, out >= 4 ? 0 : 1, d.high, 1);
            } else {
                Inactive(e);
            }
            break;
        case 50:
        case 59:
        case 68:
            if (out >= 4 || (out >= 1 && st[i - 2].value == 0)) {
                SetTable(e, d, 1);
            } else {
                Inactive(e);
            }
            break;
        case 51:
        case 60:
        case 69:
        case 54:
        case 63:
        case 72:
            if (out >= 4) {
                SetTable(e, d, 1);
            } else {
                Inactive(e);
            }
            break;
        case 52:
        case 53:
        case 61:
        case 62:
        case 70:
        case 71:
            if (out >= 4) {
                SetTable(e, d, 0);
            } else {
                Inactive(e);
            }
            break;
        case k1RP:
        case k2RP:
            SetRanged(e, s.H, s.L, s.H, s.D, out >= 1 && st[kZONE].value == 1);
            break;
        case kWZ:
            Set(e, 0, 0, RoundHalfUp(s.S * 0.1), dpp);
            break;
        default:
            PlainRule(set, d, i);
            break;
    }
}

// UNIT has a row of its own in the rule table although its descriptor lacks the X tag.
bool HasOwnRule(const ParamDescriptor& d, int i) {
    return (d.flags & kFlagRule) || i == kUNIT;
}

void RunRule(ParamSet& set, const ParamDescriptorTable& t, int i) {
    if (HasOwnRule(t[i], i)) {
        OwnRule(set, t, i);
    } else {
        PlainRule(set, t[i], i);
    }
}

bool Present(const ParamSet& set, int i) {
    return set.store[i].present != 0;
}

}  // namespace

const SensorRow& SensorRowOf(int code) {
    int pos = RowPosition(code);
    if (pos < 0)
        pos = code >= 30 ? RowPosition(30) : RowPosition(1);
    return SensorTable[static_cast<std::size_t>(pos)];
}

bool IsKnownInputType(int code) {
    return RowPosition(code) >= 0;
}

std::int32_t RoundHalfUp(double x) {
    const double ip = std::trunc(x);
    std::int32_t r = static_cast<std::int32_t>(ip);
    if (x - ip >= 0.5)
        ++r;
    return r;
}

// ---- Store ------------------------------------------------------------------------------

void ApplyParamRules(ParamSet& set) {
    const ParamDescriptorTable* table = DescriptorTableFor(set.ModelWord);
    if (table == nullptr)
        return;
    const ParamDescriptorTable& t = *table;
    for (int i = 0; i < kParamCount; ++i) {
        ParamEntry& e = set.store[i];
        if (!IsParamPresent(set.ModelWord, set.OptionWord, i)) {
            e.present = 0;
            e.active = 0;
            continue;
        }
        // A rebuild returns every entry to its table figures first, so that an entry whose
        // rule only clears `active` keeps nothing from an earlier model or input.
        e.present = 1;
        SetTable(e, t[i], t[i].FixedDecimals());
        RunRule(set, t, i);
    }
}

void RangeFollowUp(ParamSet& set, int start) {
    const ParamDescriptorTable& t = TableOf(set);
    if (start < 0)
        start = 0;
    for (int i = start; i < kParamCount; ++i) {
        if (Present(set, i) && (t[i].flags & kFlagRange))
            RunRule(set, t, i);
    }
}

void DecimalsFollowUp(ParamSet& set) {
    const ParamDescriptorTable& t = TableOf(set);
    const std::int32_t dpp = set.store[kDPP].value;
    for (int i = 0; i < kParamCount; ++i) {
        if (Present(set, i) && (t[i].flags & kFlagDecimalsDP))
            set.store[i].decimals = dpp;
    }
}

void OutputFollowUp(ParamSet& set) {
    const ParamDescriptorTable& t = TableOf(set);
    ParamStore& st = set.store;
    const int out = st[kOUT].value;
    const Span s = SpanOf(set.ActiveRange);
    for (int i = 0; i < kParamCount; ++i) {
        // AT.M lacks the O tag but depends on OUT like the other tuning entries.
        if (!Present(set, i) || (!(t[i].flags & kFlagOutput) && i != kATM))
            continue;
        ParamEntry& e = st[i];
        switch (i) {
            case kOACT:
            case kCT:
            case kCTc:
                // Recomputed whole: their rules also give the table limits and no decimals,
                // whatever a loaded file carried.
                e.low = t[i].low;
                e.high = t[i].high;
                e.decimals = 0;
                OutputEntryRule(st, st, t, i, out, s.S, s.D);
                break;
            case kHYS:
            case kPO:
            case kPOc:
            case kOLH:
            case kOLL:
                OutputEntryRule(st, st, t, i, out, s.S, s.D);
                break;
            case kA3TY:
                e.active = out < 10;
                break;
            case kA3DB:
                e.active = out < 10 && !IsHeaterBreakAlarm(st[kA3TY].value);
                break;
            case kAL3:
                e.active =
                    out < 10 && (IsPvAlarm(st[kA3TY].value) || IsDeviationAlarm(st[kA3TY].value));
                break;
            case 50:
            case 59:
            case 68:
                e.active = out >= 4 || (out >= 1 && st[i - 2].value == 0);
                break;
            case 51:
            case 52:
            case 53:
            case 54:
            case 60:
            case 61:
            case 62:
            case 63:
            case 69:
            case 70:
            case 71:
            case 72:
                e.active = out >= 4;
                break;
            case k1RP:
            case k2RP:
                e.active = out >= 1 && st[kZONE].value == 1;
                break;
            default:  // ZONE, FUZY, ARW, P, I, D, AT.M
                e.active = out >= 1;
                break;
        }
    }
}

void StoreUnitChange(ParamSet& set, int unit) {
    ParamStore& st = set.store;
    st[kUNIT].value = unit;
    // A linear input has no temperature unit and keeps its range.
    if (IsLinearInput(set.InputType))
        return;
    InputRange& r = set.ActiveRange;
    LoadRange(r, set.InputType, unit);
    st[kFRH].low = r.low, st[kFRH].high = r.high, st[kFRH].value = r.high;
    st[kFRH].decimals = r.decimals;
    st[kFRL].low = r.low, st[kFRL].high = r.high, st[kFRL].value = r.low;
    st[kFRL].decimals = r.decimals;
    st[kDPP].value = r.decimals;
}

void StoreAlarmTypeRule(ParamSet& set, int alarm) {
    if (alarm < 1 || alarm > 3)
        return;
    AlarmRule(set.store, set.store, set.ActiveRange, alarm, set.store[24 + alarm].value,
              set.store[kOUT].value);
}

void StoreRetransmissionRule(ParamSet& set) {
    RetransmissionRule(set.store, set.store, set.ActiveRange, set.store[kRET].value,
                       set.store[kDPP].value);
}

void StoreZoneActivity(ParamSet& set, int zone) {
    for (int i : {k1RP, k2RP}) {
        if (Present(set, i))
            set.store[i].active = zone != 0;
    }
}

void ChangeOptions(ParamSet& set, int optionCode, int optionWord) {
    set.OptionCode = optionCode & 0xFFFF;
    set.OptionWord = optionWord & 0xFFFF;
    set.InputType = 1;
    ApplyParamRules(set);
}

// ---- Edit buffer -------------------------------------------------------------------------

namespace {

// The remote scaling R.SH / R.SL from the buffer's SL (linear) or FR values, and R.BS.
void RemoteScaling(ParamSet& set, std::int32_t rbsDecimals) {
    ParamEditBuffer& b = set.buffer;
    const InputRange& p = set.PendingRange;
    const bool linear = IsLinearInput(b[kINP].value);
    const int hi = linear ? b[kSLH].value : b[kFRH].value;
    const int lo = linear ? b[kSLL].value : b[kFRL].value;
    const std::int32_t dpp = b[kDPP].value;
    if (Present(set, kRSH))
        Set(b[kRSH], hi, lo, hi, dpp);
    if (Present(set, kRSL))
        Set(b[kRSL], lo, lo, hi, dpp);
    if (Present(set, kRBS)) {
        b[kRBS].low = p.low - p.high;
        b[kRBS].high = p.high - p.low;
        b[kRBS].value = 0;
        b[kRBS].decimals = rbsDecimals;
    }
}

void SetRangeEntry(ParamSet& set, int i, std::int32_t value, std::int32_t low, std::int32_t high,
                   std::int32_t decimals) {
    if (!Present(set, i))
        return;
    ParamEntry& e = set.buffer[i];
    e.value = value, e.low = low, e.high = high, e.decimals = decimals;
}

}  // namespace

void EditInputTypeChange(ParamSet& set) {
    ParamEditBuffer& b = set.buffer;
    const ParamDescriptorTable& t = TableOf(set);
    InputRange& p = set.PendingRange;
    const int code = b[kINP].value;
    const bool linear = IsLinearInput(code);
    LoadRange(p, code, 0);
    if (Present(set, kUNIT)) {
        b[kUNIT].value = t[kUNIT].defaultValue;
        b[kUNIT].decimals = 0;
        b[kUNIT].active = !linear;
    }
    if (linear) {
        SetRangeEntry(set, kFRH, p.rawHigh, p.rawLow, p.rawHigh, p.rawDecimals);
        SetRangeEntry(set, kFRL, p.rawLow, p.rawLow, p.rawHigh, p.rawDecimals);
    } else {
        SetRangeEntry(set, kFRH, p.high, p.low, p.high, p.decimals);
        SetRangeEntry(set, kFRL, p.low, p.low, p.high, p.decimals);
    }
    if (Present(set, kDPP)) {
        b[kDPP].value = p.decimals;
        b[kDPP].active = linear;
    }
    for (int i : {kSLH, kSLL}) {
        if (!Present(set, i))
            continue;
        SetRangeEntry(set, i, t[i].defaultValue, t[i].low, t[i].high, b[kDPP].value);
        b[i].active = linear;
    }
    if (Present(set, kFILT))
        b[kFILT].value = 0;
    SetRangeEntry(set, kBIAS, 0, p.low - p.high, p.high - p.low, p.decimals);
    if (Present(set, kBOUT))
        b[kBOUT].value = 1;
    EditOutputTypeChange(set, true);
    EditRemoteDefaults(set);
}

void EditUnitChange(ParamSet& set, int unit) {
    ParamEditBuffer& b = set.buffer;
    const int code = b[kINP].value;
    if (IsLinearInput(code))
        return;
    InputRange& p = set.PendingRange;
    b[kUNIT].value = unit;
    LoadRange(p, code, unit);
    SetRangeEntry(set, kFRH, p.high, p.low, p.high, p.decimals);
    SetRangeEntry(set, kFRL, p.low, p.low, p.high, p.decimals);
    b[kDPP].value = p.decimals;
    EditRangeRefresh(set);
}

void EditRangeRefresh(ParamSet& set) {
    ParamEditBuffer& b = set.buffer;
    const InputRange& p = set.PendingRange;
    const std::int32_t span = p.high - p.low;
    const std::int32_t dpp = b[kDPP].value;
    SetRangeEntry(set, kBIAS, 0, p.low - p.high, p.high - p.low, dpp);
    if (Present(set, kHYS)) {
        const int out = b[kOUT].value;
        if (out == 0) {
            Set(b[kHYS], HalfPercentOf(span), 0, span, dpp);
        } else if (out >= 4) {
            Set(b[kHYS], 5, 0, 100, 1);
        } else {
            Inactive(b[kHYS]);
        }
    }
    if (set.OptionWord & 0x40)
        RemoteScaling(set, dpp);
}

void EditOutputTypeChange(ParamSet& set, bool reset) {
    ParamEditBuffer& b = set.buffer;
    if (!Present(set, kOUT))
        return;
    if (reset && (set.ModelWord & kSeriesMask) != kSeriesGM) {
        b[kOUT].value = (set.OptionWord & kOptionHC) ? 4 : 1;
    }
    const ParamDescriptorTable& t = TableOf(set);
    const InputRange& p = set.PendingRange;
    const int out = b[kOUT].value;
    for (int i = kOACT; i <= kOLL; ++i) {
        OutputEntryRule(b, set.store, t, i, out, p.high - p.low, p.decimals);
    }
}

void EditRemoteDefaults(ParamSet& set) {
    if ((set.OptionWord & 0x40) == 0)
        return;
    ParamEditBuffer& b = set.buffer;
    if (Present(set, kRINH))
        b[kRINH].value = 5000;
    if (Present(set, kRINL))
        b[kRINL].value = 1000;
    if (Present(set, kRFL))
        b[kRFL].value = 0;
    RemoteScaling(set, set.PendingRange.decimals);
}

void AlarmTypeChange(ParamSet& set, int alarm) {
    if (alarm < 1 || alarm > 3)
        return;
    AlarmRule(set.buffer, set.store, set.ActiveRange, alarm, set.buffer[24 + alarm].value,
              set.store[kOUT].value);
}

void RetransmissionChange(ParamSet& set) {
    RetransmissionRule(set.buffer, set.store, set.ActiveRange, set.buffer[kRET].value,
                       set.store[kDPP].value);
}

void CommitInputGroup(ParamSet& set) {
    ParamStore& st = set.store;
    const ParamEditBuffer& b = set.buffer;
    // 1. A new input type returns the whole set, every level, to its defaults.
    if (b[kINP].value != st[kINP].value) {
        st[kINP] = b[kINP];
        set.InputType = b[kINP].value;
        ApplyParamRules(set);
    }
    // 2. The range edited in the dialog becomes the range in force. For a linear input its
    //    decimals are those of DP-P, as after an upload or a load of the same set.
    set.ActiveRange = set.PendingRange;
    const bool linear = IsLinearInput(set.InputType);
    if (linear)
        set.ActiveRange.decimals = b[kDPP].value;
    // 3. Decide on the follow-ups by comparing buffer and store before anything is copied.
    bool range = false;
    bool decimals = false;
    if (linear) {
        range = b[kSLH].value != st[kSLH].value || b[kSLL].value != st[kSLL].value;
        decimals = b[kDPP].value != st[kDPP].value;
    } else {
        range = b[kUNIT].value != st[kUNIT].value || b[kFRH].value != st[kFRH].value ||
                b[kFRL].value != st[kFRL].value;
    }
    const bool output = b[kOUT].value != st[kOUT].value;
    // 4. The confirmed LEVEL 3 entries go to the store, so the follow-ups read the new values
    //    (RET.H / RET.L of a linear input come from the new SL-H / SL-L).
    for (int i = 0; i <= kRBS; ++i)
        st[i] = b[i];
    if (range)
        RangeFollowUp(set, linear ? 7 : 5);
    if (decimals)
        DecimalsFollowUp(set);
    if (output)
        OutputFollowUp(set);
    // 5. LEVEL 3 itself keeps exactly what the user confirmed in the dialog.
    for (int i = 0; i <= kRBS; ++i)
        st[i] = b[i];
}
