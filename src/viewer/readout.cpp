/*
 * Maps between the mouse's x, the drawn points and the recording's samples, then builds the
 * readout box for one point. PointX and NearestPoint convert between view x and point index
 * through the range's xStep. SampleOfPoint turns a point into a sample index through first and
 * gap. MakeReadout then reads that sample straight from the register file with ReadGraphSampleAt
 * and formats each shown channel's value with its dot position and, for single-monitoring
 * recordings, its unit.
 */
#include "viewer/readout.h"

#include <algorithm>
#include <cstdint>
#include <fstream>

#include "graphdata/unit_table.h"
#include "viewer/viewer_document.h"

namespace {

// The left edge of the plot, where point 0 is drawn.
constexpr std::int64_t kPlotLeft = 50;

}  // namespace

std::int64_t PointX(const ViewRange& range, std::int64_t point) {
    // An xStep below 1 is treated as 1, so each point still gets its own column.
    return kPlotLeft + std::max<std::int64_t>(range.xStep, 1) * point;
}

std::int64_t NearestPoint(const ViewRange& range, std::int64_t pointCount, std::int64_t x) {
    if (pointCount <= 0)
        return -1;
    const std::int64_t step = std::max<std::int64_t>(range.xStep, 1);
    // An x left of the plot's edge counts as offset 0, so it picks point 0.
    const std::int64_t offset = std::max<std::int64_t>(x - kPlotLeft, 0);
    // Adding half a step before dividing rounds to the nearest point: with xStep 3, x 54 gives
    // offset 4 and (4 + 1) / 3 = 1, which is point 1, drawn at x 53; an x past the last point is
    // capped at pointCount - 1.
    return std::min((offset + step / 2) / step, pointCount - 1);
}

std::int64_t SampleOfPoint(const ViewRange& range, std::int64_t point) {
    return range.first + point * std::max<std::int64_t>(range.gap, 1);
}

std::optional<GraphSample> ReadGraphSampleAt(const std::string& registerPath, std::int64_t index) {
    // Negative indices, and any index whose byte offset would overflow a 64-bit integer, are
    // refused before the file is opened.
    if (index < 0 || index > INT64_MAX / std::int64_t(kGraphSampleSize))
        return std::nullopt;
    std::ifstream in(registerPath, std::ios::binary);
    if (!in)
        return std::nullopt;
    // Samples are fixed-size records, so sample n starts n x kGraphSampleSize bytes in; a read
    // past the end of the file fails and gives nothing.
    in.seekg(static_cast<std::streamoff>(index * std::int64_t(kGraphSampleSize)), std::ios::beg);
    std::uint8_t buf[kGraphSampleSize];
    if (!in.read(reinterpret_cast<char*>(buf), sizeof buf))
        return std::nullopt;
    return DecodeGraphSample(buf, sizeof buf);
}

std::optional<Readout> MakeReadout(const ViewerDocument& doc, std::int64_t point) {
    // The point must be one of the points now loaded, so a point left over from a longer view is
    // refused.
    if (!doc.Loaded() || point < 0 || point >= std::int64_t(doc.Points().Count()))
        return std::nullopt;
    Readout r;
    r.point = point;
    r.sample = SampleOfPoint(doc.Range(), point);
    const auto sample = ReadGraphSampleAt(doc.Path(), r.sample);
    if (!sample)
        return std::nullopt;
    r.dateTime = sample->date + " " + sample->time;
    for (int i = 0; i < doc.ChannelCount(); ++i) {
        const auto c = std::size_t(i);
        const ViewerChannel& ch = doc.Channels()[c];
        if (!ch.shown)
            continue;
        std::string value = FormatScaleText(sample->values[c], ch.dotPosition);
        // Only single-monitoring recordings carry units; index 0 is "none".
        if (doc.Kind() == GraphKind::Single && ch.unitIndex > 0)
            value += " " + UnitText(ch.unitIndex);
        r.lines.push_back({ch.tag + "  " + value, ch.tag, std::move(value), ch.colour});
    }
    return r;
}
