/*
 * Converts single-monitoring setups between the 440-byte file image, the in-memory record and the
 * dialog's text form. Encode and Decode use fixed offsets: an 84-byte title at 0, the address at
 * 84, the sampling time at 88, five 28-byte digital slots from 92, five 40-byte graph slots from
 * 232, and the two counts at 432 and 436, with integers little-endian. Load and Save wrap the
 * codec with a size check and an atomic write. ValidateSingleSetup reads the dialog's texts
 * through ReadDigitsEntry and ReadDecimalEntry into a setup, and FormOfSetup builds the texts back
 * from a setup.
 */
#include "monitor/single_setup.h"

#include <cstdio>

#include "base/cp949.h"
#include "base/files.h"
#include "catalogue/param_set.h"

namespace {

// The areas are contiguous: the digital slots end where the graph slots begin (92 + 5 × 28 = 232),
// and the graph slots end at 432, where the counts lie.
constexpr std::size_t kTitleSize = 84;
constexpr std::size_t kContentsSize = 12;
constexpr std::size_t kDigitalBase = 92;
constexpr std::size_t kDigitalSize = 28;
constexpr std::size_t kGraphBase = 232;
constexpr std::size_t kGraphSize = 40;

constexpr const char* kDataSetError = "Data Set Error !";

// format takes the slot number through one integer conversion, and snprintf cuts the result to at
// most 95 characters.
std::string SlotMessage(const char* format, int slot) {
    char buf[96];
    std::snprintf(buf, sizeof buf, format, slot);
    return buf;
}

}  // namespace

// The image starts all zero, so padding and bytes after each text stay zero.
Bytes EncodeSingleMoniSetup(const SingleMoniSetup& s) {
    Bytes image(kSingleSetupSize, 0);
    std::uint8_t* p = image.data();
    PutCp949Field(p, kTitleSize, s.title);
    PutI32LE(p + 84, s.address);
    PutI32LE(p + 88, s.samplingSeconds);
    for (int k = 0; k < kSingleSlots; ++k) {
        const DigitalDataItem& d = s.digital[k];
        std::uint8_t* q = p + kDigitalBase + kDigitalSize * static_cast<std::size_t>(k);
        PutI32LE(q + 0, d.enabled);
        PutCp949Field(q + 4, kContentsSize, d.contents);
        PutI32LE(q + 16, d.reg);
        PutI32LE(q + 20, d.dotPosition);
        PutI32LE(q + 24, d.unitIndex);
    }
    for (int k = 0; k < kSingleSlots; ++k) {
        const GraphDataItem& g = s.graph[k];
        std::uint8_t* q = p + kGraphBase + kGraphSize * static_cast<std::size_t>(k);
        PutI32LE(q + 0, g.enabled);
        PutCp949Field(q + 4, kContentsSize, g.contents);
        PutI32LE(q + 16, g.reg);
        PutI32LE(q + 20, g.frLow);
        PutI32LE(q + 24, g.frHigh);
        PutI32LE(q + 28, g.dotPosition);
        PutI32LE(q + 32, g.unitIndex);
        PutU32LE(q + 36, g.lineColour);
    }
    PutI32LE(p + 432, s.digitalCount);
    PutI32LE(p + 436, s.graphCount);
    return image;
}

// Reads the same offsets Encode writes and checks no range, so values come back exactly as stored.
SingleMoniSetup DecodeSingleMoniSetup(const std::uint8_t* p) {
    SingleMoniSetup s;
    s.title = GetCp949FieldAsSaved(p, kTitleSize);
    s.address = GetI32LE(p + 84);
    s.samplingSeconds = GetI32LE(p + 88);
    for (int k = 0; k < kSingleSlots; ++k) {
        DigitalDataItem& d = s.digital[k];
        const std::uint8_t* q = p + kDigitalBase + kDigitalSize * static_cast<std::size_t>(k);
        d.enabled = GetI32LE(q + 0);
        d.contents = GetCp949FieldAsSaved(q + 4, kContentsSize);
        d.reg = GetI32LE(q + 16);
        d.dotPosition = GetI32LE(q + 20);
        d.unitIndex = GetI32LE(q + 24);
    }
    for (int k = 0; k < kSingleSlots; ++k) {
        GraphDataItem& g = s.graph[k];
        const std::uint8_t* q = p + kGraphBase + kGraphSize * static_cast<std::size_t>(k);
        g.enabled = GetI32LE(q + 0);
        g.contents = GetCp949FieldAsSaved(q + 4, kContentsSize);
        g.reg = GetI32LE(q + 16);
        g.frLow = GetI32LE(q + 20);
        g.frHigh = GetI32LE(q + 24);
        g.dotPosition = GetI32LE(q + 28);
        g.unitIndex = GetI32LE(q + 32);
        g.lineColour = GetU32LE(q + 36);
    }
    s.digitalCount = GetI32LE(p + 432);
    s.graphCount = GetI32LE(p + 436);
    return s;
}

// A short read is rejected just like a missing file.
std::optional<SingleMoniSetup> LoadSingleMoniSetup(const std::string& path) {
    const auto bytes = ReadFileBytes(path, kSingleSetupSize);
    if (!bytes || bytes->size() < kSingleSetupSize)
        return std::nullopt;
    return DecodeSingleMoniSetup(bytes->data());
}

bool SaveSingleMoniSetup(const std::string& path, const SingleMoniSetup& setup) {
    return WriteFileAtomically(path, EncodeSingleMoniSetup(setup));
}

// More than nine characters or any non-digit gives -1, which every range check in
// ValidateSingleSetup rejects. Nine digits (at most 999999999) always fit in 32 bits. An empty
// text reads as 0.
std::int32_t ReadDigitsEntry(const std::string& text) {
    if (text.size() > 9)
        return -1;
    std::int32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::optional<std::int32_t> ReadDecimalEntry(const std::string& text, int dotPosition) {
    std::int32_t value = 0;
    if (!ParseScaled(text, dotPosition, value))
        return std::nullopt;
    return value;
}

// A dot position outside 0..3 is shown with no decimals.
std::string FormatScaledEntry(std::int32_t value, int dotPosition) {
    if (dotPosition < 0 || dotPosition > 3)
        dotPosition = 0;
    return FormatScaled(value, dotPosition);
}

// Registers print with at least four digits, so 18 becomes "0018". FR-L and FR-H use the item's
// own dot position, so frLow 1234 with dot 2 reads "12.34".
SingleSetupForm FormOfSetup(const SingleMoniSetup& s) {
    const auto reg4 = [](std::int32_t reg) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04d", reg);
        return std::string(buf);
    };
    SingleSetupForm f;
    f.title = s.title;
    f.address = std::to_string(s.address);
    f.sampling = std::to_string(s.samplingSeconds);
    for (int k = 0; k < kSingleSlots; ++k) {
        const DigitalDataItem& d = s.digital[k];
        f.digital[k] = {d.enabled == 1, d.contents, reg4(d.reg), std::to_string(d.dotPosition),
                        d.unitIndex};
        const GraphDataItem& g = s.graph[k];
        f.graph[k] = {g.enabled == 1,
                      g.contents,
                      reg4(g.reg),
                      FormatScaledEntry(g.frLow, g.dotPosition),
                      FormatScaledEntry(g.frHigh, g.dotPosition),
                      std::to_string(g.dotPosition),
                      g.unitIndex,
                      g.lineColour};
    }
    return f;
}

// Builds into a local copy, so out changes only when every check passes. Checks run on the
// address, then the sampling time, then slot by slot with the digital row before the graph row.
// Rows that are off are copied but skip their checks. For example, address text "100" fails at
// once with the 1~99 message.
std::optional<SetupError> ValidateSingleSetup(const SingleSetupForm& form, SingleMoniSetup& out) {
    SingleMoniSetup work;
    work.title = form.title;
    work.address = ReadDigitsEntry(form.address);
    if (work.address < 1 || work.address > 99)
        return SetupError{kDataSetError, "Illegal Address Set !\nAddress : 1~99"};
    work.samplingSeconds = ReadDigitsEntry(form.sampling);
    if (work.samplingSeconds < 1 || work.samplingSeconds > 9999)
        return SetupError{kDataSetError, "Illegal Sampling Time Set !\nSampling Time : 1~9999 sec"};

    // The counts include only rows that are on, so they match what MakeSinglePlan later keeps.
    work.digitalCount = 0;
    work.graphCount = 0;
    for (int k = 0; k < kSingleSlots; ++k) {
        const int slot = k + 1;
        const SingleSetupForm::DigitalRow& dr = form.digital[k];
        DigitalDataItem& d = work.digital[k];
        d.enabled = dr.on ? 1 : 0;
        d.contents = dr.contents;
        d.reg = ReadDigitsEntry(dr.reg);
        if (dr.on && (d.reg < 1 || d.reg > 699))
            return SetupError{
                kDataSetError,
                SlotMessage("Illegal Register No. Set ! No #%02d - Digital Data", slot)};
        d.dotPosition = ReadDigitsEntry(dr.dot);
        if (dr.on && (d.dotPosition < 0 || d.dotPosition > 3))
            return SetupError{
                kDataSetError,
                SlotMessage("Illegal Dot Position Set ! No #%02d - Digital Data", slot)};
        d.unitIndex = dr.unit;
        if (dr.on)
            ++work.digitalCount;

        const SingleSetupForm::GraphRow& gr = form.graph[k];
        GraphDataItem& g = work.graph[k];
        g.enabled = gr.on ? 1 : 0;
        g.contents = gr.contents;
        g.reg = ReadDigitsEntry(gr.reg);
        if (gr.on && (g.reg < 1 || g.reg > 699))
            return SetupError{
                kDataSetError,
                SlotMessage("Illegal Register No. Set ! No #%02d - Graph Data", slot)};
        g.dotPosition = ReadDigitsEntry(gr.dot);
        // The dot position is checked before the range texts because it sets how FR-L and FR-H are
        // scaled.
        if (gr.on && (g.dotPosition < 0 || g.dotPosition > 3))
            return SetupError{
                kDataSetError,
                SlotMessage("Illegal Dot Position Set ! No #%02d - Graph Data", slot)};
        // An item that is off keeps 0 for a range text that does not read as a number.
        const auto low = ReadDecimalEntry(gr.frLow, g.dotPosition);
        if (gr.on && !low)
            return SetupError{kDataSetError, SlotMessage("Illegal FR-L Set ! No #%02d", slot)};
        g.frLow = low.value_or(0);
        const auto high = ReadDecimalEntry(gr.frHigh, g.dotPosition);
        if (gr.on && !high)
            return SetupError{kDataSetError, SlotMessage("Illegal FR-H Set ! No #%02d", slot)};
        g.frHigh = high.value_or(0);
        g.unitIndex = gr.unit;
        g.lineColour = gr.colour;
        if (gr.on)
            ++work.graphCount;
    }
    out = work;
    return std::nullopt;
}
