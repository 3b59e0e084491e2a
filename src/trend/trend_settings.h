// The trend setup: a title, one sampling interval and up to ten channels, each one register
// of one controller on the line. TrendSettings is also, byte for byte, the content of a
// ".TRD" file (484 bytes); this file reads, writes and validates it without any window.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/bytes.h"

constexpr int kTrendRows = 10;
constexpr std::size_t kTrendFileSize = 484;
constexpr std::size_t kTrendTitleField = 84;
constexpr std::size_t kTrendTagField = 11;
constexpr int kTrendTitleChars = 80;
constexpr int kTrendTagChars = 10;
constexpr std::uint32_t kTrendDefaultColour = 0xC0C0C0;  // light grey, 0x00BBGGRR

struct TrendSettings {
    std::string title = "Untitled";
    std::int32_t samplingSeconds = 5;
    std::array<std::int32_t, kTrendRows> enabled{};
    std::array<std::int32_t, kTrendRows> addresses{};
    std::array<std::string, kTrendRows> tags;
    std::array<std::int32_t, kTrendRows> registers{};
    std::array<std::int32_t, kTrendRows> frLow{};
    std::array<std::int32_t, kTrendRows> frHigh{};
    std::array<std::int32_t, kTrendRows> dotPosition{};
    std::array<std::uint32_t, kTrendRows> colours{};
    std::int32_t enabledCount = 0;

    // The defaults the setup dialog shows every time it opens.
    static TrendSettings Defaults();
};

// One enabled row, as a running trend samples it.
struct TrendChannel {
    int address = 0;
    std::string tag;
    int reg = 0;
    std::int32_t frLow = 0;
    std::int32_t frHigh = 0;
    int dotPosition = 0;
    std::uint32_t colour = 0;
};

// The enabled rows in row order.
std::vector<TrendChannel> TrendChannels(const TrendSettings& settings);

// The 484-byte file image. Texts are written in code page 949, cut on a character boundary
// to their field.
Bytes EncodeTrendSettings(const TrendSettings& settings);
// Decodes a file image; nothing unless it holds all 484 bytes. Values are not checked.
std::optional<TrendSettings> DecodeTrendSettings(const Bytes& image);

// Reads a ".TRD" file; nothing when it is missing or shorter than 484 bytes.
std::optional<TrendSettings> LoadTrendFile(const std::string& path);
// Replaces the file atomically; false when it could not be written.
bool SaveTrendFile(const std::string& path, const TrendSettings& settings);

// The texts of the setup dialog's controls, as the user left them.
struct TrendRowTexts {
    bool on = false;
    std::string address;
    std::string tag;
    std::string reg;
    std::string frLow;
    std::string frHigh;
    std::string dot;
    std::uint32_t colour = kTrendDefaultColour;
};
struct TrendFormTexts {
    std::string title;
    std::string sampling;
    std::array<TrendRowTexts, kTrendRows> rows;
};

// The first entry the validation refuses: its message text, and whether the dialog owns the
// box (only the sampling message) rather than the main window.
struct TrendFormError {
    std::string text;
    bool ownedByDialog = false;
};

// Checks the sampling time and then each row in turn; only rows that are on are checked, but
// every row's values are taken. On success `out` holds all ten rows, the enabled count, the
// title (at most 80 characters) and the sampling time; on failure `out` is untouched.
std::optional<TrendFormError> ValidateTrendForm(const TrendFormTexts& form, TrendSettings& out);

// The leading integer of a text as the dialog reads numbers ("12ab" is 12, "ab" is 0).
std::int32_t LeadingInt(const std::string& text);
// An FR-L or FR-H shown by its dot position: "%d", "%.1f", "%.2f" or "%.3f".
std::string FormatTrendScaled(std::int32_t value, int dotPosition);
