// The recording the graph viewer has open: its summary, the channel table with the
// working scales and colours, the view range and the points of the current screenful.
// Window code draws it and drives it; all of its decisions live here.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "base/messages.h"
#include "graphdata/graph_file.h"
#include "graphdata/graph_points.h"
#include "viewer/view_range.h"

struct ViewerChannel {
    bool shown = false;
    std::int32_t address = 0;
    std::string tag;
    std::int32_t registerNo = 0;
    std::int32_t frLow = 0;
    std::int32_t frHigh = 0;
    std::int32_t dotPosition = 0;
    std::uint32_t colour = 0;  // 0x00BBGGRR
    std::int32_t unitIndex = 0;
};

// The settings a dialog applies on OK, already validated.
struct ViewerSettings {
    std::string title;
    bool wholeData = false;
    std::int64_t gapFactor = 1;
    std::array<bool, kGraphValueSlots> shown{};
    std::array<std::int32_t, kGraphValueSlots> frLow{};
    std::array<std::int32_t, kGraphValueSlots> frHigh{};
    std::array<std::uint32_t, kGraphValueSlots> colours{};
};

class ViewerDocument {
  public:
    explicit ViewerDocument(const ViewerScreen& screen) : screen_(screen) {}

    // Reads the summary of the recording at `path`. On failure shows the specific message
    // and then "Could Not Read File !", and keeps what was loaded before. On success the
    // recording becomes the current one; PrepareFirstView then loads its first screenful.
    bool Open(const std::string& path, GraphKind kind, MessageSink& sink);
    // Resets the view and the channel table from the header and loads the first screenful.
    void PrepareFirstView(MessageSink& sink);
    // Applies validated settings: colours, Display Whole Data, scales, X axis (reloads),
    // title and shown flags.
    void ApplySettings(const ViewerSettings& settings, MessageSink& sink);
    // One scroll tool request; reloads and returns true when it was done.
    bool Scroll(ScrollRequest request, std::int64_t thumbPosition, MessageSink& sink);
    // Frees the points and loads the current range again.
    bool Reload(MessageSink& sink);

    bool Loaded() const { return loaded_; }
    GraphKind Kind() const { return summary_.kind; }
    const std::string& Path() const { return path_; }
    const std::string& FileTitle() const { return fileTitle_; }
    const GraphSummary& Summary() const { return summary_; }
    std::int64_t Total() const { return summary_.sampleCount; }
    int ChannelCount() const { return channelCount_; }
    const std::array<ViewerChannel, kGraphValueSlots>& Channels() const { return channels_; }
    const std::string& Title() const { return title_; }
    std::int32_t SamplingSeconds() const { return samplingSeconds_; }
    const ViewRange& Range() const { return range_; }
    const ViewerScreen& Screen() const { return screen_; }
    const GraphPointList& Points() const { return points_; }

  private:
    ViewerScreen screen_;
    bool loaded_ = false;
    std::string path_;
    std::string fileTitle_;
    GraphSummary summary_;
    int channelCount_ = 0;
    std::array<ViewerChannel, kGraphValueSlots> channels_{};
    std::string title_;
    std::int32_t samplingSeconds_ = 0;
    ViewRange range_;
    GraphPointList points_;
};

// The name of a file without its folder.
std::string FileTitleOf(const std::string& path);
