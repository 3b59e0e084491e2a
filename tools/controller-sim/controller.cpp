/*
 * Implements one simulated controller. SplitRequest breaks a frame body into address, command and
 * named registers. Answer checks the request and passes it to the read, write and monitor-list
 * handlers, which use a 10000-entry vector of signed 16-bit words. Write stores values from the
 * line and starts or stops the program through register 0101. Step moves the process on from the
 * steering registers, through SetComputed, which skips registers pinned by SetFromTest. The first
 * Step seeds the measured value, and StartProgram, ProgramSetValue and Step share the segment,
 * elapsed-time and start-SV state.
 */
#include "controller.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace sim::detail {

namespace {

// Keeps the low 16 bits and reads them as two's complement: 0xFFFF gives -1, 0x8000 gives -32768
// and 0x12345 gives 0x2345.
int ToWord(long value) {
    const int low = static_cast<int>(value & 0xFFFF);
    return low >= 0x8000 ? low - 0x10000 : low;
}

int ClampWord(double value) {
    // Rounds to the nearest whole number, then saturates instead of wrapping, so 40000.4 gives
    // 32767.
    return static_cast<int>(std::clamp(std::lround(value), -32768L, 32767L));
}

std::string Hex4(int value) {
    char buf[8];
    // The 16-bit mask makes a negative word print as its two's complement, so -1 gives "FFFF".
    std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(value) & 0xFFFFu);
    return buf;
}

bool IsDigits(std::string_view text, size_t n) {
    return text.size() == n &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Four uppercase hexadecimal digits, as values travel on the line.
bool ParseHex4(std::string_view text, int* value) {
    // Only uppercase hex is accepted, so "00ff" is refused.
    if (text.size() != 4)
        return false;
    int v = 0;
    for (char c : text) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        v = v * 16 + d;
    }
    *value = ToWord(v);
    return true;
}

// Does no digit check of its own; every caller checks the text with IsDigits first.
int ParseDecimal(std::string_view text) {
    int v = 0;
    for (char c : text)
        v = v * 10 + (c - '0');
    return v;
}

std::vector<std::string> SplitFields(std::string_view text) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        // When no comma is left, npos makes substr take the rest, so "02,0001" gives "02" and
        // "0001"; an empty text gives one empty field.
        const size_t comma = text.find(',', start);
        fields.emplace_back(text.substr(start, comma - start));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return fields;
}

bool IsKnownCommand(std::string_view command) {
    return command == "WHO" || command == "DRR" || command == "DWR" || command == "DWS" ||
           command == "DMS" || command == "DMC";
}

// Registers whose value the process step writes.
bool IsComputed(int reg) {
    return reg == kRegPv || reg == kRegWorkingSv || reg == kRegOutput || reg == kRegSegment ||
           reg == kRegSegmentLeft || reg == kRegAlarms || reg == kRegInputState ||
           reg == kRegStatus;
}

// The process settles towards its target with this time constant (seconds).
constexpr double kSettleSeconds = 15.0;
// Room temperature in engineering units: where the measured value starts.
constexpr double kAmbient = 25.0;

}  // namespace

// Any name starting with "GM" counts as GM, and every name not listed, known or not, falls to DR.
Series SeriesOf(const std::string& model) {
    if (model == "RI9" || model.rfind("GM", 0) == 0)
        return Series::GM;
    if (model == "ZI100" || model == "DE100")
        return Series::VS;
    return Series::DR;
}

bool SplitRequest(std::string_view body, bool trailerOk, Request* request, int* address) {
    // The address is taken before anything else, so "01WHO" yields address 1 even if the rest is
    // malformed.
    if (body.size() < 2 || !IsDigits(body.substr(0, 2), 2))
        return false;
    *address = ParseDecimal(body.substr(0, 2));
    request->body = std::string(body);
    request->trailerOk = trailerOk;
    // A short body gives a short command, for example "01W" gives "W", which IsKnownCommand later
    // refuses.
    request->command = std::string(body.substr(2, 3));
    request->named.clear();
    if (body.size() > 6 && body[5] == ',') {
        const std::vector<std::string> fields = SplitFields(body.substr(6));
        // DRR and DMS list registers after the count; DWR alternates register and value;
        // DWS names one register after its count.
        size_t stepBy = request->command == "DWR" ? 2 : 1;
        size_t last = request->command == "DWS" ? 2 : fields.size();
        // For "01DWR,02,0101,0001,0300,0002" the loop picks indices 1 and 3, that is registers 101
        // and 300. A field that is not four digits is skipped rather than refused, so `named` may
        // hold fewer entries than the count says.
        for (size_t i = 1; i < fields.size() && i < last; i += stepBy) {
            if (IsDigits(fields[i], 4))
                request->named.push_back(ParseDecimal(fields[i]));
        }
    }
    return true;
}

Controller::Controller(const ControllerSpec& spec)
    : spec_(spec), series_(SeriesOf(spec.model)), registers_(kRegisterCount, 0) {}

int Controller::Register(int reg) const {
    // An out-of-range register reads as 0 instead of failing.
    return reg >= 0 && reg < kRegisterCount ? registers_[reg] : 0;
}

void Controller::Write(int reg, int value) {
    if (reg < 0 || reg >= kRegisterCount)
        return;
    registers_[reg] = ToWord(value);
    if (reg == kRegRunStop) {
        // Any nonzero value counts as run, and a run write while the program already runs does not
        // restart it at segment 1.
        if (registers_[reg] != 0) {
            if (!programRuns_)
                StartProgram();
        } else {
            StopProgram();
        }
    }
}

void Controller::SetFromTest(int reg, int value) {
    // Write comes first so that a test write to 0101 starts or stops the program as a line write
    // would.
    Write(reg, value);
    if (IsComputed(reg))
        pinned_.insert(reg);
}

void Controller::SetComputed(int reg, int value) {
    // Has no range check; every caller passes one of the fixed register constants.
    if (!pinned_.contains(reg))
        registers_[reg] = ToWord(value);
}

double Controller::Scale() const {
    // Decimal places are clamped to 0..3, so the scale is 1, 10, 100 or 1000. With one place, 25.0
    // units is held as 250.
    const int decimals = std::clamp(registers_[kRegDecimals], 0, 3);
    return std::pow(10.0, decimals);
}

// --- requests -------------------------------------------------------------------------

std::string Controller::Prefix(const Request& request) const {
    // Address and command echo; an unknown command is not echoed, so that no stray text of
    // the request can look like a status word.
    std::string prefix = request.body.substr(0, 2);
    if (IsKnownCommand(request.command))
        prefix += request.command;
    return prefix;
}

std::string Controller::Refusal(const Request& request) const {
    // For example "01DRR,ER\r\n", or "01,ER\r\n" for an unknown command.
    return Prefix(request) + ",ER\r\n";
}

std::string Controller::Answer(const Request& request) {
    if (!request.trailerOk || !IsKnownCommand(request.command))
        return Refusal(request);
    // A known command has three characters, so the body is at least five long and substr(5) is in
    // range.
    const std::string_view rest = std::string_view(request.body).substr(5);
    const std::string good = Prefix(request) + ",OK";

    if (request.command == "WHO") {
        if (!rest.empty())
            return Refusal(request);
        // The identification text already ends in CR LF, so no terminator is added here.
        return good + "," + IdentificationText(spec_);
    }
    if (request.command == "DMC") {
        // DMC is refused until a DMS has set a list; a list cannot be empty because its count is
        // at least 1.
        if (!rest.empty() || !hasMonitorList_)
            return Refusal(request);
        std::string out = good;
        for (int reg : monitorList_)
            out += "," + Hex4(registers_[reg]);
        return out + "\r\n";
    }
    if (rest.empty() || rest[0] != ',')
        return Refusal(request);
    // ",02,0001,0002" gives the fields "02", "0001" and "0002".
    const std::vector<std::string> fields = SplitFields(rest.substr(1));

    if (request.command == "DRR") {
        std::string out;
        if (!AnswerRead(fields, &out))
            return Refusal(request);
        return good + out + "\r\n";
    }
    if (request.command == "DWR" || request.command == "DWS") {
        if (!AnswerWrite(fields, request.command == "DWS"))
            return Refusal(request);
        return good + "\r\n";
    }
    // DMS
    if (!AnswerMonitorList(fields))
        return Refusal(request);
    return good + "\r\n";
}

namespace {

// The count field: two decimal digits, 01..99.
bool ParseCount(const std::vector<std::string>& fields, int* count) {
    if (fields.empty() || !IsDigits(fields[0], 2))
        return false;
    *count = ParseDecimal(fields[0]);
    // "00" parses as digits but is refused here, and a one-digit count is refused by IsDigits.
    return *count >= 1;
}

bool ParseRegisterList(const std::vector<std::string>& fields, std::vector<int>* regs) {
    int count;
    // The number of fields must match the count exactly, so "02,0001" is refused.
    if (!ParseCount(fields, &count) || fields.size() != static_cast<size_t>(count) + 1)
        return false;
    regs->clear();
    for (size_t i = 1; i < fields.size(); ++i) {
        // Four digits keep every register within 0..9999, which the handlers rely on when they
        // index the vector.
        if (!IsDigits(fields[i], 4))
            return false;
        regs->push_back(ParseDecimal(fields[i]));
    }
    return true;
}

}  // namespace

bool Controller::AnswerRead(const std::vector<std::string>& fields, std::string* out) const {
    std::vector<int> regs;
    if (!ParseRegisterList(fields, &regs))
        return false;
    for (int reg : regs)
        *out += "," + Hex4(registers_[reg]);
    return true;
}

bool Controller::AnswerWrite(const std::vector<std::string>& fields, bool single) {
    int count;
    // For example "01,0300,0002" is count 1 with three fields, and DWS takes only a count of 1.
    if (!ParseCount(fields, &count) || (single && count != 1) ||
        fields.size() != static_cast<size_t>(count) * 2 + 1)
        return false;
    // Check the whole request before writing anything: a refused write changes nothing.
    std::vector<std::pair<int, int>> writes;
    for (size_t i = 1; i + 1 < fields.size(); i += 2) {
        int value;
        if (!IsDigits(fields[i], 4) || !ParseHex4(fields[i + 1], &value))
            return false;
        writes.emplace_back(ParseDecimal(fields[i]), value);
    }
    // Writes apply in order, so a later write to the same register wins. A write to 0101 starts
    // the program at once, so a 0202 written after it in the same request does not move that
    // start.
    for (const auto& [reg, value] : writes)
        Write(reg, value);
    return true;
}

bool Controller::AnswerMonitorList(const std::vector<std::string>& fields) {
    std::vector<int> regs;
    if (!ParseRegisterList(fields, &regs))
        return false;
    monitorList_ = std::move(regs);
    hasMonitorList_ = true;
    return true;
}

// --- process --------------------------------------------------------------------------

// Where the program starts: start mode 0 from the program start SV, 1 from the SV in use,
// 2 from the measured value.
double Controller::ProgramStartSv() const {
    // Clamping the SV number keeps the index within 0301..0303, and any start mode not listed uses
    // 0202.
    const int number = std::clamp(registers_[kRegSvNumber], 1, 3);
    switch (registers_[kRegStartMode]) {
        case 1:
            return registers_[kRegSv1 + number - 1];
        case 2:
            // Before the first Step, pv_ is not yet seeded, so the PV register is used.
            return started_ ? pv_ : registers_[kRegPv];
        default:
            return registers_[kRegProgramStartSv];
    }
}

void Controller::StartProgram() {
    programRuns_ = true;
    segment_ = 0;
    segmentElapsed_ = 0;
    segmentStartSv_ = ProgramStartSv();
    // Sets 0101 directly instead of calling Write, which would call back here.
    registers_[kRegRunStop] = 1;
}

void Controller::StopProgram() {
    programRuns_ = false;
    registers_[kRegRunStop] = 0;
}

// The program's set value after `seconds` more; one time unit of the segment times passes
// per second. At the end the end action decides: 0 reset (stop), 1 repeat, 2 stop and go
// to LOCAL mode, 3 hold the last set value while the program stays on.
double Controller::ProgramSetValue(double seconds) {
    // Any time beyond the current segment carries into the next one. With a start SV of 250, a
    // segment SV of 1000 and a time of 60, after 15 s the result is 250 + 750·15/60 = 437.5.
    segmentElapsed_ += seconds;
    bool repeated = false;
    while (true) {
        const bool ended =
            segment_ >= kSegmentCount || registers_[kRegFirstSegment + 2 * segment_ + 1] < 0;
        if (!ended) {
            const double sv = registers_[kRegFirstSegment + 2 * segment_];
            const double time = registers_[kRegFirstSegment + 2 * segment_ + 1];
            if (segmentElapsed_ < time) {
                return segmentStartSv_ + (sv - segmentStartSv_) * segmentElapsed_ / time;
            }
            // A segment of time 0 is passed through at once and jumps to its SV. An elapsed time
            // of 70 in a 60 segment leaves 10 for the next.
            segmentElapsed_ -= time;
            segmentStartSv_ = sv;
            ++segment_;
            continue;
        }
        const int action = registers_[kRegEndAction];
        if (action == 1 && !repeated) {
            // Repeat once per step at most, so that a program of zero length cannot spin.
            repeated = true;
            segment_ = 0;
            segmentStartSv_ = ProgramStartSv();
            continue;
        }
        if (action == 3) {
            segmentElapsed_ = 0;
            segment_ = std::min(segment_, kSegmentCount);
            return segmentStartSv_;
        }
        // End actions 0 and 2, any value not listed, and a second end under repeat within one step
        // all stop the program.
        StopProgram();
        if (action == 2)
            registers_[kRegMode] = 0;
        return segmentStartSv_;
    }
}

// Each alarm latches: once on, it stays on until the value passes back beyond the dead band. For
// type 1 with value 1000 and band 20, it turns on above 1000 and goes off only at 980 or below.
void Controller::UpdateAlarms(double pv, double target) {
    const double dev = pv - target;
    int bits = 0;
    for (int n = 0; n < 3; ++n) {
        const int type = registers_[kRegAlarmType1 + n];
        const double value = registers_[kRegAlarmValue1 + n];
        // A negative dead band counts as 0, and deviation types use |value|, so the sign of the
        // value is ignored.
        const double band = std::max(0, static_cast<int>(registers_[kRegAlarmBand1 + n]));
        const bool was = alarmOn_[n];
        bool on = false;
        switch (type) {
            case 1:
            case 9:
            case 11:
            case 19:  // PV above the value
                on = was ? pv > value - band : pv > value;
                break;
            case 2:
            case 10:
            case 12:
            case 20:  // PV below the value
                on = was ? pv < value + band : pv < value;
                break;
            case 3:
            case 5:
            case 13:
            case 15:  // deviation above
                on = was ? dev > std::abs(value) - band : dev > std::abs(value);
                break;
            case 4:
            case 6:
            case 14:
            case 16:  // deviation below
                // With value 50 and band 10 the alarm comes on below -50 and goes off at -40 or
                // above.
                on = was ? dev < band - std::abs(value) : dev < -std::abs(value);
                break;
            case 7:
            case 17:  // deviation outside the band
                on = was ? std::abs(dev) > std::abs(value) - band : std::abs(dev) > std::abs(value);
                break;
            case 8:
            case 18:  // deviation inside the band
                on =
                    was ? std::abs(dev) < std::abs(value) + band : std::abs(dev) <= std::abs(value);
                break;
            // Types not listed keep the alarm off and clear its latch.
            default:  // off, heater-break types
                break;
        }
        alarmOn_[n] = on;
        if (on)
            bits |= 1 << n;
    }
    // Only bits 0..2 are replaced; the higher alarm bits keep their values.
    SetComputed(kRegAlarms, (registers_[kRegAlarms] & ~7) | bits);
}

void Controller::Step(double seconds) {
    const double scale = Scale();
    if (!started_) {
        pv_ = kAmbient * scale;
        started_ = true;
    }
    clock_ += seconds;

    double target = 0;
    // The program runs first because its end action can stop it, and the second check then takes
    // the SV register in the same step.
    if (programRuns_)
        target = ProgramSetValue(seconds);
    if (!programRuns_) {
        const int number = std::clamp(registers_[kRegSvNumber], 1, 3);
        target = registers_[kRegSv1 + number - 1];
    }
    // Where the process goes: an indicator only measures the room, a heater alone cannot
    // bring it below room temperature, a heating/cooling controller reaches any set value.
    double settle = target;
    // GM control codes 4 and above, or a nonzero type on the other series, can cool below room
    // temperature.
    const bool cooling = series_ == Series::GM ? spec_.typeCode >= 4 : spec_.typeCode != 0;
    if (spec_.model == "DE100")
        settle = kAmbient * scale;
    else if (!cooling)
        settle = std::max(target, kAmbient * scale);

    // Applies a first-order lag: each step closes 1 - exp(-t/15) of the gap, about 3.3 % for 0.5
    // s, and about 63 % over 15 s.
    pv_ += (settle - pv_) * (1.0 - std::exp(-seconds / kSettleSeconds));
    // A little measurement noise, so that a settled value still moves on the display.
    const double twoPi = 2 * std::numbers::pi;
    const double noise =
        1.2 * std::sin(clock_ * twoPi / 7.0) + 0.6 * std::sin(clock_ * twoPi / 2.9);
    // The noise goes only into the register, in raw units whatever the scale, so pv_ itself never
    // drifts.
    SetComputed(kRegPv, ClampWord(pv_ + noise));
    // Reading the register back lets a pinned PV drive the output, range and alarm checks.
    const double pv = registers_[kRegPv];  // a held PV drives everything below

    SetComputed(kRegWorkingSv, ClampWord(target));
    // Adds 25 per engineering unit of error around 500. A target of 1000, a PV of 900 and a scale
    // of 10 give 500 + 25·10 = 750, that is 75.0 %.
    SetComputed(kRegOutput, std::clamp(ClampWord(500 + 25 * (target - pv) / scale), 0, 1000));

    int over = 0;
    const int high = registers_[kRegRangeHigh], low = registers_[kRegRangeLow];
    // Checks range only when high is above low, comparing the PV in engineering units. Over sets
    // bit 2, under sets bit 3, and bits 0 and 1 are kept.
    if (high > low) {
        if (pv / scale > high)
            over = 0x4;
        else if (pv / scale < low)
            over = 0x8;
    }
    SetComputed(kRegInputState, (registers_[kRegInputState] & ~0xC) | over);
    UpdateAlarms(pv, target);
    SetComputed(kRegStatus, (registers_[kRegStatus] & ~kStatusProgramRuns) |
                                (programRuns_ ? kStatusProgramRuns : 0));

    if (programRuns_ && segment_ < kSegmentCount) {
        const int time = registers_[kRegFirstSegment + 2 * segment_ + 1];
        SetComputed(kRegSegment, segment_ + 1);
        // Segments are shown from 1, and time left is rounded up and floored at 0: a time of 60
        // with 15.2 elapsed shows 45.
        SetComputed(kRegSegmentLeft, std::max(0, ClampWord(std::ceil(time - segmentElapsed_))));
    } else {
        // A program held past its last segment shows 10, and a stopped one shows 0.
        SetComputed(kRegSegment, programRuns_ ? kSegmentCount : 0);
        SetComputed(kRegSegmentLeft, 0);
    }
}

}  // namespace sim::detail
