/*
 * Converts graph samples and the two header kinds to and from fixed-size little-endian byte
 * images, with text fields in CP949. It also derives the header file's name and the date and time
 * texts stored in samples. Each Decode first copies its input into a zero-padded buffer of the
 * full record size, so its fixed offsets never read past a short image. Each Encode starts from
 * zeros, so unused bytes are written as 0.
 */
#include "graphdata/graph_records.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "base/cp949.h"

namespace {

// A copy of a possibly short record image, padded with zeros to the full record size.
Bytes Padded(const std::uint8_t* data, std::size_t size, std::size_t recordSize) {
    // Null data or size 0 gives an all-zero record; input longer than the record is cut at
    // recordSize.
    Bytes out(recordSize, 0);
    if (data && size > 0)
        std::memcpy(out.data(), data, size < recordSize ? size : recordSize);
    return out;
}

template <std::size_t N>
void GetInts(const std::uint8_t* p, std::array<std::int32_t, N>& out) {
    for (std::size_t i = 0; i < N; ++i)
        out[i] = GetI32LE(p + 4 * i);
}
template <std::size_t N>
void GetColours(const std::uint8_t* p, std::array<std::uint32_t, N>& out) {
    for (std::size_t i = 0; i < N; ++i)
        out[i] = GetU32LE(p + 4 * i);
}
template <std::size_t N>
void PutInts(std::uint8_t* p, const std::array<std::int32_t, N>& in) {
    for (std::size_t i = 0; i < N; ++i)
        PutI32LE(p + 4 * i, in[i]);
}
template <std::size_t N>
void PutColours(std::uint8_t* p, const std::array<std::uint32_t, N>& in) {
    for (std::size_t i = 0; i < N; ++i)
        PutU32LE(p + 4 * i, in[i]);
}

constexpr std::size_t kTagSize = 11;

// The date and time of a sample are plain ASCII digits in practice: take them as they are and
// convert only a field that holds other bytes (a sample is decoded for every point drawn).
std::string GetSampleText(const std::uint8_t* field, std::size_t size) {
    // Example: an 11-byte date field holding the 10 characters of FormatGraphDate and a NUL yields
    // n = 10, all ASCII, returned without conversion.
    std::size_t n = 0;
    bool ascii = true;
    for (; n < size && field[n] != 0; ++n)
        ascii = ascii && field[n] < 0x80;
    if (!ascii)
        return GetCp949Field(field, size);
    return std::string(reinterpret_cast<const char*>(field), n);
}

}  // namespace

std::size_t GraphHeaderSize(GraphKind kind) {
    return kind == GraphKind::Single ? kSingleGraphHeaderSize : kTrendGraphHeaderSize;
}

int GraphChannelLimit(GraphKind kind) {
    return kind == GraphKind::Single ? kSingleGraphChannels : kTrendGraphChannels;
}

GraphSample DecodeGraphSample(const std::uint8_t* data, std::size_t size) {
    const Bytes b = Padded(data, size, kGraphSampleSize);
    GraphSample s;
    // Sample layout: date in bytes 0 to 10, time in 11 to 19, then the values from byte 20 at 4
    // bytes per slot.
    s.date = GetSampleText(b.data() + 0, 11);
    s.time = GetSampleText(b.data() + 11, 9);
    GetInts(b.data() + 20, s.values);
    return s;
}

Bytes EncodeGraphSample(const GraphSample& sample) {
    Bytes b(kGraphSampleSize, 0);
    PutCp949Field(b.data() + 0, 11, sample.date);
    PutCp949Field(b.data() + 11, 9, sample.time);
    PutInts(b.data() + 20, sample.values);
    return b;
}

// Every offset here must match EncodeSingleGraphHeader's; in this header frHigh comes before
// frLow, the reverse of the trend header.
SingleGraphHeader DecodeSingleGraphHeader(const std::uint8_t* data, std::size_t size) {
    const Bytes b = Padded(data, size, kSingleGraphHeaderSize);
    const std::uint8_t* p = b.data();
    SingleGraphHeader h;
    h.inUse = GetI32LE(p + 0);
    h.channelCount = GetI32LE(p + 4);
    h.title = GetCp949Field(p + 8, 84);
    h.address = GetI32LE(p + 92);
    h.samplingSeconds = GetI32LE(p + 96);
    // Tags are packed 11 bytes apiece from byte 100 with no separator.
    for (std::size_t i = 0; i < kSingleGraphChannels; ++i)
        h.tags[i] = GetCp949Field(p + 100 + kTagSize * i, kTagSize);
    GetInts(p + 156, h.registers);
    GetInts(p + 176, h.frHigh);
    GetInts(p + 196, h.frLow);
    GetInts(p + 216, h.dotPosition);
    GetInts(p + 236, h.unitIndex);
    GetColours(p + 256, h.colours);
    return h;
}

Bytes EncodeSingleGraphHeader(const SingleGraphHeader& h) {
    Bytes b(kSingleGraphHeaderSize, 0);
    std::uint8_t* p = b.data();
    PutI32LE(p + 0, h.inUse);
    PutI32LE(p + 4, h.channelCount);
    PutCp949Field(p + 8, 84, h.title);
    PutI32LE(p + 92, h.address);
    PutI32LE(p + 96, h.samplingSeconds);
    for (std::size_t i = 0; i < kSingleGraphChannels; ++i)
        PutCp949Field(p + 100 + kTagSize * i, kTagSize, h.tags[i]);
    PutInts(p + 156, h.registers);
    PutInts(p + 176, h.frHigh);
    PutInts(p + 196, h.frLow);
    PutInts(p + 216, h.dotPosition);
    PutInts(p + 236, h.unitIndex);
    PutColours(p + 256, h.colours);
    return b;
}

// Offsets must match EncodeTrendGraphHeader's; here frLow precedes frHigh, and an array of
// addresses takes the place of the single header's one address.
TrendGraphHeader DecodeTrendGraphHeader(const std::uint8_t* data, std::size_t size) {
    const Bytes b = Padded(data, size, kTrendGraphHeaderSize);
    const std::uint8_t* p = b.data();
    TrendGraphHeader h;
    h.inUse = GetI32LE(p + 0);
    h.channelCount = GetI32LE(p + 4);
    h.title = GetCp949Field(p + 8, 84);
    h.samplingSeconds = GetI32LE(p + 92);
    GetInts(p + 96, h.addresses);
    for (std::size_t i = 0; i < kTrendGraphChannels; ++i)
        h.tags[i] = GetCp949Field(p + 136 + kTagSize * i, kTagSize);
    GetInts(p + 248, h.registers);
    GetInts(p + 288, h.frLow);
    GetInts(p + 328, h.frHigh);
    GetInts(p + 368, h.dotPosition);
    GetColours(p + 408, h.colours);
    return h;
}

Bytes EncodeTrendGraphHeader(const TrendGraphHeader& h) {
    Bytes b(kTrendGraphHeaderSize, 0);
    std::uint8_t* p = b.data();
    PutI32LE(p + 0, h.inUse);
    PutI32LE(p + 4, h.channelCount);
    PutCp949Field(p + 8, 84, h.title);
    PutI32LE(p + 92, h.samplingSeconds);
    PutInts(p + 96, h.addresses);
    for (std::size_t i = 0; i < kTrendGraphChannels; ++i)
        PutCp949Field(p + 136 + kTagSize * i, kTagSize, h.tags[i]);
    PutInts(p + 248, h.registers);
    PutInts(p + 288, h.frLow);
    PutInts(p + 328, h.frHigh);
    PutInts(p + 368, h.dotPosition);
    PutColours(p + 408, h.colours);
    return b;
}

std::string GraphHeaderPath(const std::string& registerPath, GraphKind kind) {
    // Cut four characters, not four bytes: a UTF-8 character is never split.
    std::size_t keep = registerPath.size();
    // Example: "abc.grp" loses its last four characters and becomes "abc.hds" or "abc.hdt". The
    // inner loop steps back over UTF-8 continuation bytes (10xxxxxx), so each cut removes a whole
    // character. A path of four characters or fewer yields the suffix alone.
    for (int cut = 0; cut < 4 && keep > 0; ++cut) {
        --keep;
        while (keep > 0 && (static_cast<unsigned char>(registerPath[keep]) & 0xC0) == 0x80)
            --keep;
    }
    return registerPath.substr(0, keep) + (kind == GraphKind::Single ? ".hds" : ".hdt");
}

std::string FormatGraphDate(int year, int month, int day) {
    char buf[32];
    // %4d pads the year to at least four places and %02d the month and day, giving 10 characters
    // for the 11-byte date field; FormatGraphTime gives 8 for the 9-byte time field.
    std::snprintf(buf, sizeof buf, "%4d-%02d-%02d", year, month, day);
    return buf;
}

std::string FormatGraphTime(int hour, int minute, int second) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", hour, minute, second);
    return buf;
}

void LocalDateTimeTexts(std::string& date, std::string& time) {
    const std::time_t now = std::time(nullptr);
    // The reentrant localtime variants below fill this caller-owned tm instead of a shared static
    // one, so concurrent calls do not overwrite each other.
    std::tm tm{};
#ifdef _WIN32
    localtime_s(&tm, &now);
#else
    localtime_r(&now, &tm);
#endif
    // tm counts years from 1900 and months from 0, hence the corrections.
    date = FormatGraphDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    time = FormatGraphTime(tm.tm_hour, tm.tm_min, tm.tm_sec);
}
