// The two files of a graph recording: the register file, a plain sequence of 60-byte
// samples, and its companion header file (".hds" for single monitoring, ".hdt" for
// trending). Records are decoded from and encoded to their exact little-endian images,
// field by field; text fields are code page 949 on disk and UTF-8 here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/bytes.h"

enum class GraphKind { Single, Trend };

constexpr std::size_t kGraphSampleSize = 60;
constexpr std::size_t kSingleGraphHeaderSize = 276;
constexpr std::size_t kTrendGraphHeaderSize = 448;
constexpr int kGraphValueSlots = 10;
constexpr int kSingleGraphChannels = 5;
constexpr int kTrendGraphChannels = 10;

// Header record size and channel array length of a kind.
std::size_t GraphHeaderSize(GraphKind kind);
int GraphChannelLimit(GraphKind kind);

// One sampling cycle: local date "YYYY-MM-DD", local time "hh:mm:ss" and ten raw values,
// slot i belonging to channel i of the header.
struct GraphSample {
    std::string date;
    std::string time;
    std::array<std::int32_t, kGraphValueSlots> values{};
};

struct SingleGraphHeader {
    std::int32_t inUse = 0;
    std::int32_t channelCount = 0;
    std::string title;
    std::int32_t address = 0;
    std::int32_t samplingSeconds = 0;
    std::array<std::string, kSingleGraphChannels> tags;
    std::array<std::int32_t, kSingleGraphChannels> registers{};
    std::array<std::int32_t, kSingleGraphChannels> frHigh{};
    std::array<std::int32_t, kSingleGraphChannels> frLow{};
    std::array<std::int32_t, kSingleGraphChannels> dotPosition{};
    std::array<std::int32_t, kSingleGraphChannels> unitIndex{};
    std::array<std::uint32_t, kSingleGraphChannels> colours{};  // 0x00BBGGRR
};

struct TrendGraphHeader {
    std::int32_t inUse = 0;
    std::int32_t channelCount = 0;
    std::string title;
    std::int32_t samplingSeconds = 0;
    std::array<std::int32_t, kTrendGraphChannels> addresses{};
    std::array<std::string, kTrendGraphChannels> tags;
    std::array<std::int32_t, kTrendGraphChannels> registers{};
    std::array<std::int32_t, kTrendGraphChannels> frLow{};
    std::array<std::int32_t, kTrendGraphChannels> frHigh{};
    std::array<std::int32_t, kTrendGraphChannels> dotPosition{};
    std::array<std::uint32_t, kTrendGraphChannels> colours{};  // 0x00BBGGRR
};

// Decoding reads at most the record's size; a shorter image is read as far as it goes and
// the missing bytes count as zero.
GraphSample DecodeGraphSample(const std::uint8_t* data, std::size_t size);
SingleGraphHeader DecodeSingleGraphHeader(const std::uint8_t* data, std::size_t size);
TrendGraphHeader DecodeTrendGraphHeader(const std::uint8_t* data, std::size_t size);

// Encoding gives the exact record image; unused bytes are zero.
Bytes EncodeGraphSample(const GraphSample& sample);
Bytes EncodeSingleGraphHeader(const SingleGraphHeader& header);
Bytes EncodeTrendGraphHeader(const TrendGraphHeader& header);

// The companion header path of a register file: the last four characters of the path are
// replaced by ".hds" (single) or ".hdt" (trend), whatever they are. A path of fewer than
// four characters loses all of them.
std::string GraphHeaderPath(const std::string& registerPath, GraphKind kind);

// Date and time texts of a sample as the recorders write them.
std::string FormatGraphDate(int year, int month, int day);
std::string FormatGraphTime(int hour, int minute, int second);
// The local date and time of now as a sample carries them.
void LocalDateTimeTexts(std::string& date, std::string& time);
