// The setup files of the live activities, ".SNG" (single monitoring) and ".TRD" (trend), from
// any bytes: the first byte picks the kind. A file either is refused, or loads; then saved
// again it loads to the same setup, and what the run and the dialogs take from it (channels,
// entry texts) stays within bounds.
#include <cstdint>

#include "fuzz_support.h"
#include "monitor/single_setup.h"
#include "trend/trend_settings.h"

namespace {

bool SameTrend(const TrendSettings& a, const TrendSettings& b) {
    return a.title == b.title && a.samplingSeconds == b.samplingSeconds &&
           a.enabled == b.enabled && a.addresses == b.addresses && a.tags == b.tags &&
           a.registers == b.registers && a.frLow == b.frLow && a.frHigh == b.frHigh &&
           a.dotPosition == b.dotPosition && a.colours == b.colours &&
           a.enabledCount == b.enabledCount;
}

void Single(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz::WriteScratch("in.SNG", data, size);
    const auto setup = LoadSingleMoniSetup(path);
    FUZZ_CHECK(setup.has_value() == (size >= kSingleSetupSize));
    if (!setup)
        return;
    const std::string again = (fuzz::ScratchDir() / "again.SNG").string();
    FUZZ_CHECK(SaveSingleMoniSetup(again, *setup));
    const auto reloaded = LoadSingleMoniSetup(again);
    FUZZ_CHECK(reloaded.has_value() && *reloaded == *setup);
    // The dialog's form of it, checked as the dialog checks it, never goes out of bounds.
    const SingleSetupForm form = FormOfSetup(*setup);
    SingleMoniSetup out;
    ValidateSingleSetup(form, out);
}

void Trend(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz::WriteScratch("in.TRD", data, size);
    const auto settings = LoadTrendFile(path);
    FUZZ_CHECK(settings.has_value() == (size >= kTrendFileSize));
    if (!settings)
        return;
    const std::string again = (fuzz::ScratchDir() / "again.TRD").string();
    FUZZ_CHECK(SaveTrendFile(again, *settings));
    const auto reloaded = LoadTrendFile(again);
    FUZZ_CHECK(reloaded.has_value() && SameTrend(*reloaded, *settings));
    const auto channels = TrendChannels(*settings);
    FUZZ_CHECK(channels.size() <= static_cast<std::size_t>(kTrendRows));
    for (const TrendChannel& c : channels)
        FUZZ_CHECK(FormatTrendScaled(c.frHigh, c.dotPosition).size() < 32);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    if (data[0] & 1)
        Trend(data + 1, size - 1);
    else
        Single(data + 1, size - 1);
    return 0;
}
