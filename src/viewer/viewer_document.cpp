/*
 * Holds the open recording's state and every step that changes it. Open swaps in a new summary.
 * PrepareFirstView rebuilds the view range and the channel table from that summary's header.
 * ApplySettings and Scroll change the channels or the range. PrepareFirstView, ApplySettings and a
 * successful Scroll each call Reload, which clears the points and loads the current range's
 * samples through LoadGraphWindow with the channels' scales. PrepareFirstView needs a successful
 * Open first, since the table and the range come only from the summary.
 */
#include "viewer/viewer_document.h"

#include <algorithm>
#include <filesystem>

std::string FileTitleOf(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

bool ViewerDocument::Open(const std::string& path, GraphKind kind, MessageSink& sink) {
    // The summary goes to a scratch record first, so a refused file leaves the loaded one.
    auto summary = ReadGraphSummary(path, kind, sink);
    // On failure nothing is assigned, so the path, summary and points of the previous recording
    // stay as they were.
    if (!summary) {
        sink.Show(MsgIcon::Error, "File Open Error!", "Could Not Read File !");
        return false;
    }
    summary_ = std::move(*summary);
    path_ = path;
    fileTitle_ = FileTitleOf(path);
    loaded_ = true;
    return true;
}

void ViewerDocument::PrepareFirstView(MessageSink& sink) {
    range_ = FirstViewRange(Total(), screen_.capacity);
    channels_ = {};
    if (summary_.kind == GraphKind::Single) {
        const SingleGraphHeader& h = summary_.single;
        // The header's channel count is clamped to the kind's channel maximum, so a count out of
        // range cannot index past the channel arrays.
        channelCount_ = std::clamp(h.channelCount, 0, kSingleGraphChannels);
        title_ = h.title;
        samplingSeconds_ = h.samplingSeconds;
        for (int i = 0; i < channelCount_; ++i) {
            const auto c = static_cast<std::size_t>(i);
            channels_[c] = {true,        h.address,        h.tags[c],    h.registers[c], h.frLow[c],
                            h.frHigh[c], h.dotPosition[c], h.colours[c], h.unitIndex[c]};
        }
    } else {
        const TrendGraphHeader& h = summary_.trend;
        channelCount_ = std::clamp(h.channelCount, 0, kTrendGraphChannels);
        title_ = h.title;
        samplingSeconds_ = h.samplingSeconds;
        for (int i = 0; i < channelCount_; ++i) {
            const auto c = static_cast<std::size_t>(i);
            // Trend channels get unit index 0, "none"; only single-monitoring headers carry units.
            channels_[c] = {true,       h.addresses[c], h.tags[c],        h.registers[c],
                            h.frLow[c], h.frHigh[c],    h.dotPosition[c], h.colours[c],
                            0};
        }
    }
    Reload(sink);
}

bool ViewerDocument::Reload(MessageSink& sink) {
    points_.Clear();
    if (!loaded_)
        return false;
    // Slots past channelCount_ still get a scale, taken from the channels zeroed by
    // PrepareFirstView.
    std::array<ChannelScale, kGraphValueSlots> scales{};
    for (std::size_t c = 0; c < scales.size(); ++c)
        scales[c] = {channels_[c].frLow, channels_[c].frHigh};
    return LoadGraphWindow(path_, range_.first, range_.count, range_.gap, channelCount_, scales,
                           screen_.Mapping(), points_, sink);
}

void ViewerDocument::ApplySettings(const ViewerSettings& s, MessageSink& sink) {
    // Only the first channelCount_ slots are copied; later slots of the settings are ignored.
    for (int i = 0; i < channelCount_; ++i) {
        const auto c = static_cast<std::size_t>(i);
        channels_[c].colour = s.colours[c];
        channels_[c].frLow = s.frLow[c];
        channels_[c].frHigh = s.frHigh[c];
    }
    // The X axis is applied after the scales are copied, so the reload that follows draws with the
    // new scales and the new range.
    ApplyXAxis(range_, Total(), screen_.capacity, s.wholeData, s.gapFactor);
    Reload(sink);
    // The title and the shown flags do not enter Reload, so setting them after the reload still
    // takes effect at the next paint.
    title_ = s.title;
    for (int i = 0; i < channelCount_; ++i) {
        const auto c = static_cast<std::size_t>(i);
        channels_[c].shown = s.shown[c];
    }
}

bool ViewerDocument::Scroll(ScrollRequest request, std::int64_t thumbPosition, MessageSink& sink) {
    if (!loaded_)
        return false;
    // A refused request leaves the range and the loaded points untouched and does not reload.
    if (!ApplyScroll(range_, request, thumbPosition, Total(), screen_.capacity))
        return false;
    Reload(sink);
    return true;
}
