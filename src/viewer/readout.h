// The readout of the graph viewer: which drawn point lies under the mouse, and what the box
// beside the cursor line says about it (the sample's date and time and each shown channel's
// value in real units). The values are read from the register file, since the drawn points
// keep only their pixel rows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "graphdata/graph_records.h"
#include "viewer/view_range.h"

class ViewerDocument;

// The x of drawn point `point` in view units (before any print scaling).
std::int64_t PointX(const ViewRange& range, std::int64_t point);

// The drawn point nearest to `x` (view units), or -1 when nothing is drawn.
std::int64_t NearestPoint(const ViewRange& range, std::int64_t pointCount, std::int64_t x);

// The index in the recording of drawn point `point`: first + point x gap.
std::int64_t SampleOfPoint(const ViewRange& range, std::int64_t point);

// Sample `index` of a register file, or nothing when it cannot be read.
std::optional<GraphSample> ReadGraphSampleAt(const std::string& registerPath, std::int64_t index);

struct ReadoutLine {
    std::string text;      // "PV  25.3 ℃": the name and the value
    std::string name;      // "PV"
    std::string value;     // "25.3 ℃"
    std::uint32_t colour;  // 0x00BBGGRR, the channel's colour
};

struct Readout {
    std::int64_t point = 0;          // drawn point
    std::int64_t sample = 0;         // sample in the recording
    std::string dateTime;            // "2026-03-14 09:00:10"
    std::vector<ReadoutLine> lines;  // one per shown channel, in channel order
};

// The readout of drawn point `point` of the open recording; nothing when the view has no
// such point or its sample cannot be read.
std::optional<Readout> MakeReadout(const ViewerDocument& doc, std::int64_t point);
