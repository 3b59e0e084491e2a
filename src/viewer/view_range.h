// Arithmetic of the graph viewer's view: which samples one screenful shows, how the X-axis
// settings and the scroll tool move it, and the texts of the scale entries. Kept free of
// any window code so that it can be checked case by case.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "graphdata/graph_points.h"

// Geometry of the viewer, chosen once from the screen width (640, 800, anything else).
struct ViewerScreen {
    int capacity;          // M: points that fit one screenful
    int plotRight;         // x of the plot's right edge
    int plotBottom;        // y of the 0 % line
    int plotHeight;        // pixels from 0 % to 100 %
    int gridStep;          // plotHeight / 10
    int printCanvasWidth;  // the view's size in print units
    int printCanvasHeight;
    int printOffsetX;  // where the view starts on a page, in print units
    int printOffsetY;

    PixelMapping Mapping() const { return {plotBottom, plotHeight, plotBottom + 10, 40}; }
};

ViewerScreen ChooseViewerScreen(int screenWidth);

// The samples of the view: first, first + gap, ... before end, at most count of them, drawn
// xStep pixels apart.
struct ViewRange {
    std::int64_t first = 0;  // S
    std::int64_t end = 0;    // E: one past the last sample the view may reach
    std::int64_t gap = 1;    // G: read gap
    std::int64_t xStep = 1;  // pixels per point
    std::int64_t count = 0;  // N: points to load
    bool wholeData = false;  // Display Whole Data
};

// The view right after a recording of `total` samples is opened.
ViewRange FirstViewRange(std::int64_t total, std::int64_t capacity);

// Applies the X-axis settings: Display Whole Data squeezes (every G-th sample) or stretches
// (a whole-number x step) the recording into one screen; otherwise the view keeps its first
// sample and reads every `factor`-th sample. A recording without samples gives an empty view.
void ApplyXAxis(ViewRange& range, std::int64_t total, std::int64_t capacity, bool wholeData,
                std::int64_t factor);

enum class ScrollRequest {
    LineLeft,
    LineRight,
    PageLeft,
    PageRight,
    Thumb,  // thumb track and thumb position: the new first sample is the thumb position
    LeftEdge,
    RightEdge,
    EndScroll,
};

// Points between two time marks of the graph: about every 100 pixels, at least every point.
std::int64_t TimeMarkInterval(std::int64_t xStep);

// Moves the view for one scroll request. Returns true when the request was done (the view
// must be reloaded), false when it changed nothing.
bool ApplyScroll(ViewRange& range, ScrollRequest request, std::int64_t thumbPosition,
                 std::int64_t total, std::int64_t capacity);

// Reads a scale entry (FR-L or FR-H) as a scaled integer with `dot` decimals (0 to 4). A text
// whose number reads as zero is accepted only as "0", "0.0", "0.00", "0.000" or "0.0000",
// so that text which is not a number is refused; the value times 10^dot is truncated toward
// zero and must fit a 32-bit integer.
std::optional<std::int32_t> ParseScaleText(const std::string& text, int dot);

// The scale value as the entry shows it: value / 10^dot with dot decimals.
std::string FormatScaleText(std::int32_t value, int dot);

// The leading integer of a text, as the read gap factor is read ("3x" is 3, "x" is 0).
std::int64_t LeadingInteger(const std::string& text);
