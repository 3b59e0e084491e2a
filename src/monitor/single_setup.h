// The setup of single monitoring: the record the setup dialog edits and the run reads, its
// 440-byte ".SNG" file image, and the checks that turn the dialog's texts into a setup.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "base/bytes.h"

constexpr std::size_t kSingleSetupSize = 440;
constexpr int kSingleSlots = 5;

// A value shown as a number only.
struct DigitalDataItem {
    std::int32_t enabled = 0;
    std::string contents = "nonamed";  // at most 10 characters
    std::int32_t reg = 0;
    std::int32_t dotPosition = 0;
    std::int32_t unitIndex = 0;
    bool operator==(const DigitalDataItem&) const = default;
};

// A value shown as a number and plotted between FR-L and FR-H (scaled integers).
struct GraphDataItem {
    std::int32_t enabled = 0;
    std::string contents = "nonamed";
    std::int32_t reg = 0;
    std::int32_t frLow = 0;
    std::int32_t frHigh = 1;
    std::int32_t dotPosition = 0;
    std::int32_t unitIndex = 0;
    std::uint32_t lineColour = 0xC0C0C0;  // 0x00BBGGRR
    bool operator==(const GraphDataItem&) const = default;
};

// The defaults are what the setup dialog shows each time it opens.
struct SingleMoniSetup {
    std::string title = "untitled";  // at most 80 characters
    std::int32_t address = 1;
    std::int32_t samplingSeconds = 10;
    std::array<DigitalDataItem, kSingleSlots> digital{};
    std::array<GraphDataItem, kSingleSlots> graph{};
    std::int32_t digitalCount = 0;
    std::int32_t graphCount = 0;
    bool operator==(const SingleMoniSetup&) const = default;
};

// The exact file image; texts are code page 949, cut on a character boundary to fit their
// fields with a NUL, and the bytes after it are zero.
Bytes EncodeSingleMoniSetup(const SingleMoniSetup& setup);
// Reads an image of at least kSingleSetupSize bytes.
SingleMoniSetup DecodeSingleMoniSetup(const std::uint8_t* data);

// Nothing when the file cannot be opened or holds fewer than 440 bytes.
std::optional<SingleMoniSetup> LoadSingleMoniSetup(const std::string& path);
// Replaces the file atomically; false when it could not be written.
bool SaveSingleMoniSetup(const std::string& path, const SingleMoniSetup& setup);

// ---- the dialog's entries -------------------------------------------------------------

// The texts and choices of the setup dialog, as the user left them.
struct SingleSetupForm {
    struct DigitalRow {
        bool on = false;
        std::string contents, reg, dot;
        int unit = 0;
    };
    struct GraphRow {
        bool on = false;
        std::string contents, reg, frLow, frHigh, dot;
        int unit = 0;
        std::uint32_t colour = 0xC0C0C0;
    };
    std::string title, address, sampling;
    std::array<DigitalRow, kSingleSlots> digital{};
    std::array<GraphRow, kSingleSlots> graph{};
};

// The form that shows `setup`: registers as four digits, FR-L and FR-H with exactly
// dotPosition decimals.
SingleSetupForm FormOfSetup(const SingleMoniSetup& setup);

struct SetupError {
    std::string title;
    std::string text;
};

// Checks the form in the dialog's order and builds the setup from it. The first failing
// check is returned and `out` is left as it was; on success `out` is replaced as a whole.
std::optional<SetupError> ValidateSingleSetup(const SingleSetupForm& form, SingleMoniSetup& out);

// A whole number as the digit-only edits give it ("" reads as 0, a number too large for the
// field as a value no check accepts).
std::int32_t ReadDigitsEntry(const std::string& text);
// The decimal reading rule of FR-L, FR-H and the set value: the number times 10^dot,
// truncated toward zero. A text that reads as zero must be "0", "0.0", "0.00" or "0.000".
// Nothing when the text is not a number or its scaled value leaves 32 bits.
std::optional<std::int32_t> ReadDecimalEntry(const std::string& text, int dotPosition);
// The scaled value shown with exactly dotPosition decimals (0..3; others as "%d").
std::string FormatScaledEntry(std::int32_t value, int dotPosition);
