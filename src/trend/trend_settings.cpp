/*
 * Converts the trend setup between TrendSettings, a fixed-size file image, the channel list and
 * the dialog's texts. Each per-row array is stored as 32-bit little-endian words at its own
 * offset, and the title and tags as fixed-width CP949 fields. Loading reads kTrendFileSize bytes
 * and decodes them, and saving writes the encoded image through an atomic file write.
 * ValidateTrendForm checks the texts row by row, stops at the first error and writes into its
 * output only when all checks pass.
 */
#include "trend/trend_settings.h"

#include <cstdio>
#include <limits>

#include "base/cp949.h"
#include "base/files.h"
#include "catalogue/param_set.h"

namespace {

// Field offsets of the file image.
constexpr std::size_t kOffTitle = 0;
constexpr std::size_t kOffSampling = 84;
// Consecutive arrays start 40 bytes apart, which leaves room for ten 32-bit words each.
constexpr std::size_t kOffEnabled = 88;
constexpr std::size_t kOffAddresses = 128;
constexpr std::size_t kOffTags = 168;
constexpr std::size_t kOffRegisters = 280;
constexpr std::size_t kOffFrLow = 320;
constexpr std::size_t kOffFrHigh = 360;
constexpr std::size_t kOffDot = 400;
constexpr std::size_t kOffColours = 440;
constexpr std::size_t kOffCount = 480;

// Each value is cast to uint32 before it is stored, so a negative FR-L such as -5 is written as
// its two's-complement word and comes back as -5 through the cast in GetArray.
template <class T>
void PutArray(std::uint8_t* p, const std::array<T, kTrendRows>& values) {
    for (int i = 0; i < kTrendRows; ++i)
        PutU32LE(p + 4 * i, static_cast<std::uint32_t>(values[static_cast<std::size_t>(i)]));
}

template <class T>
void GetArray(const std::uint8_t* p, std::array<T, kTrendRows>& values) {
    for (int i = 0; i < kTrendRows; ++i)
        values[static_cast<std::size_t>(i)] = static_cast<T>(GetU32LE(p + 4 * i));
}

// The first `chars` characters of a UTF-8 text.
std::string FirstChars(const std::string& utf8, int chars) {
    std::size_t i = 0;
    int n = 0;
    // Counts characters by stepping over UTF-8 continuation bytes (10xxxxxx), so a multibyte
    // character is never split. For example, "héllo" cut to 2 characters gives "hé", which is 3
    // bytes.
    while (i < utf8.size() && n < chars) {
        ++i;
        while (i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80)
            ++i;
        ++n;
    }
    return utf8.substr(0, i);
}

}  // namespace

// Every row gets the tag "nonamed", FR-H 1 and the default colour; all other fields keep the
// values TrendSettings itself gives them.
TrendSettings TrendSettings::Defaults() {
    TrendSettings s;
    for (int i = 0; i < kTrendRows; ++i) {
        const auto r = static_cast<std::size_t>(i);
        s.tags[r] = "nonamed";
        s.frHigh[r] = 1;
        s.colours[r] = kTrendDefaultColour;
    }
    return s;
}

// Only enabled rows are kept, in row order, so a channel's index equals its row's index only when
// no earlier row is off.
std::vector<TrendChannel> TrendChannels(const TrendSettings& s) {
    std::vector<TrendChannel> channels;
    for (int i = 0; i < kTrendRows; ++i) {
        const auto r = static_cast<std::size_t>(i);
        if (s.enabled[r] == 0)
            continue;
        TrendChannel c;
        c.address = s.addresses[r];
        c.tag = s.tags[r];
        c.reg = s.registers[r];
        c.frLow = s.frLow[r];
        c.frHigh = s.frHigh[r];
        c.dotPosition = s.dotPosition[r];
        c.colour = s.colours[r];
        channels.push_back(std::move(c));
    }
    return channels;
}

Bytes EncodeTrendSettings(const TrendSettings& s) {
    // The image starts zero-filled, so any byte not written below stays 0.
    Bytes image(kTrendFileSize, 0);
    std::uint8_t* p = image.data();
    PutCp949Field(p + kOffTitle, kTrendTitleField, s.title);
    PutI32LE(p + kOffSampling, s.samplingSeconds);
    PutArray(p + kOffEnabled, s.enabled);
    PutArray(p + kOffAddresses, s.addresses);
    for (int i = 0; i < kTrendRows; ++i)
        PutCp949Field(p + kOffTags + kTrendTagField * static_cast<std::size_t>(i), kTrendTagField,
                      s.tags[static_cast<std::size_t>(i)]);
    PutArray(p + kOffRegisters, s.registers);
    PutArray(p + kOffFrLow, s.frLow);
    PutArray(p + kOffFrHigh, s.frHigh);
    PutArray(p + kOffDot, s.dotPosition);
    PutArray(p + kOffColours, s.colours);
    // enabledCount is written as held in the settings; it is not recomputed from the enabled
    // flags.
    PutI32LE(p + kOffCount, s.enabledCount);
    return image;
}

std::optional<TrendSettings> DecodeTrendSettings(const Bytes& image) {
    // A shorter image is rejected, while bytes beyond kTrendFileSize are ignored.
    if (image.size() < kTrendFileSize)
        return std::nullopt;
    const std::uint8_t* p = image.data();
    TrendSettings s;
    s.title = GetCp949FieldAsSaved(p + kOffTitle, kTrendTitleField);
    s.samplingSeconds = GetI32LE(p + kOffSampling);
    GetArray(p + kOffEnabled, s.enabled);
    GetArray(p + kOffAddresses, s.addresses);
    for (int i = 0; i < kTrendRows; ++i)
        s.tags[static_cast<std::size_t>(i)] = GetCp949FieldAsSaved(
            p + kOffTags + kTrendTagField * static_cast<std::size_t>(i), kTrendTagField);
    GetArray(p + kOffRegisters, s.registers);
    GetArray(p + kOffFrLow, s.frLow);
    GetArray(p + kOffFrHigh, s.frHigh);
    GetArray(p + kOffDot, s.dotPosition);
    GetArray(p + kOffColours, s.colours);
    // The count is taken as stored and is not checked against the enabled flags.
    s.enabledCount = GetI32LE(p + kOffCount);
    return s;
}

std::optional<TrendSettings> LoadTrendFile(const std::string& path) {
    const auto bytes = ReadFileBytes(path, kTrendFileSize);
    if (!bytes)
        return std::nullopt;
    return DecodeTrendSettings(*bytes);
}

bool SaveTrendFile(const std::string& path, const TrendSettings& settings) {
    return WriteFileAtomically(path, EncodeTrendSettings(settings));
}

// Reads an integer in the manner of atoi: leading whitespace, an optional sign, then digits up to
// the first non-digit, giving 0 when there are none. "12abc" gives 12. Out-of-range values
// saturate: "99999999999" gives INT32_MAX, and with a minus sign v is held at 2^31, which negated
// is exactly INT32_MIN.
std::int32_t LeadingInt(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' ||
                               text[i] == '\r' || text[i] == '\v' || text[i] == '\f'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::int64_t v = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        v = v * 10 + (text[i] - '0');
        // Holding v just past the maximum keeps a long run of digits from overflowing int64.
        if (v > std::numeric_limits<std::int32_t>::max())
            v = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;  // stays out of range
        ++i;
    }
    if (negative)
        v = -v;
    if (v > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

std::string FormatTrendScaled(std::int32_t value, int dotPosition) {
    // Dot positions 0 and any out-of-range value give a plain integer; only 1..3 go through
    // FormatScaled.
    if (dotPosition < 1 || dotPosition > 3)
        return std::to_string(value);
    return FormatScaled(value, dotPosition);
}

std::optional<TrendFormError> ValidateTrendForm(const TrendFormTexts& form, TrendSettings& out) {
    // Sampling is checked first, and its error is the only one flagged as owned by the dialog.
    const std::int32_t sampling = LeadingInt(form.sampling);
    if (sampling < 1 || sampling > 9999)
        return TrendFormError{"Illega Sampling Time Set !\nSampling Time : 1~9999 sec", true};

    // The checks work on a copy, so out is left unchanged when any row fails; the first failing
    // row is the one reported.
    TrendSettings s = out;
    int count = 0;
    for (int i = 0; i < kTrendRows; ++i) {
        const auto r = static_cast<std::size_t>(i);
        const TrendRowTexts& row = form.rows[r];
        char no[16];
        std::snprintf(no, sizeof no, "%02d", i + 1);
        const std::int32_t address = LeadingInt(row.address);
        // Range checks apply only to enabled rows; a disabled row stores whatever LeadingInt read
        // from its texts.
        if (row.on && (address < 1 || address > 99))
            return TrendFormError{std::string("Illegal Address Set ! No #") + no};
        const std::int32_t reg = LeadingInt(row.reg);
        if (row.on && (reg < 1 || reg > 699))
            return TrendFormError{std::string("Illegal Register No. Set ! No #") + no};
        const std::int32_t dot = LeadingInt(row.dot);
        if (row.on && (dot < 0 || dot > 3))
            return TrendFormError{std::string("Illegal Dot Position Set ! No #") + no};
        std::int32_t low = 0;
        // A parse failure on a row that is off is ignored, and low then keeps whatever it holds
        // after the call, starting from 0.
        if (!ParseScaled(row.frLow, dot, low) && row.on)
            return TrendFormError{std::string("Illegal FR-L Set ! No #") + no};
        std::int32_t high = 0;
        if (!ParseScaled(row.frHigh, dot, high) && row.on)
            return TrendFormError{std::string("Illegal FR-H Set ! No #") + no};
        s.enabled[r] = row.on ? 1 : 0;
        s.addresses[r] = address;
        // The title and tags are cut by characters, not bytes, using the same character limits as
        // the edits.
        s.tags[r] = FirstChars(row.tag, kTrendTagChars);
        s.registers[r] = reg;
        s.frLow[r] = low;
        s.frHigh[r] = high;
        s.dotPosition[r] = dot;
        s.colours[r] = row.colour;
        if (row.on)
            ++count;
    }
    // enabledCount is recomputed here from the rows that are on, so a saved file carries a count
    // that matches its flags.
    s.enabledCount = count;
    s.title = FirstChars(form.title, kTrendTitleChars);
    s.samplingSeconds = sampling;
    out = std::move(s);
    return std::nullopt;
}
