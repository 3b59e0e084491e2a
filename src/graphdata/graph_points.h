// The in-memory points of a graph and the mapping of a raw value to a pixel row. The
// single-monitoring window, the trend window and the graph viewer hold their graphs in a
// GraphPointList; a point carries exactly the data of one sample.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "graphdata/graph_records.h"

// Pixel constants of one graph window for ValueToPixelY.
struct PixelMapping {
    int bottom;      // y of the 0 % line
    int height;      // pixels from 0 % to 100 %
    int belowRange;  // y of a value below FR-L
    int aboveRange;  // y of a value above FR-H
};

// The constants of each graph window; `screenWidth` picks the layout class (640, 800, other).
PixelMapping SingleMonitorMapping();
PixelMapping TrendWindowMapping(int screenWidth);
PixelMapping ViewerMapping(int screenWidth);

// y pixel of `value` on a scale from frLow (0 %) to frHigh (100 %). The percentage is
// computed in double precision and rounded to single precision before it is compared and
// scaled, as the graphs have always been drawn.
int ValueToPixelY(std::int32_t value, std::int32_t frLow, std::int32_t frHigh, int bottom,
                  int height, int belowRange, int aboveRange);
int ValueToPixelY(std::int32_t value, std::int32_t frLow, std::int32_t frHigh,
                  const PixelMapping& mapping);

struct ChannelScale {
    std::int32_t frLow = 0;
    std::int32_t frHigh = 0;
};

struct GraphPoint {
    std::string date;
    std::string time;
    std::array<std::int32_t, kGraphValueSlots> y{};
};

// The points of one graph, oldest first. Every operation takes the list's lock, so a
// sampling thread may add and prune points while the window thread paints: a paint walks
// the list with ForEach (or takes a Snapshot) and never sees a half-changed list.
class GraphPointList {
  public:
    GraphPointList() = default;
    GraphPointList(const GraphPointList&) = delete;
    GraphPointList& operator=(const GraphPointList&) = delete;

    // Number of points.
    std::size_t Count() const;
    bool Empty() const { return Count() == 0; }
    // Appends a point after the newest. Throws std::bad_alloc when memory runs out.
    void Append(GraphPoint point);
    // Removes up to n of the oldest points.
    void RemoveOldest(std::size_t n);
    // Removes every point.
    void Clear();
    // Calls fn(index, point) for every point, oldest first, under the lock. fn must not call
    // back into the list.
    void ForEach(const std::function<void(std::size_t, const GraphPoint&)>& fn) const;
    std::vector<GraphPoint> Snapshot() const;

  private:
    mutable std::mutex lock_;
    std::deque<GraphPoint> points_;
};

// Points the recorders drop from the oldest end when their list is full.
constexpr std::size_t kGraphPruneCount = 50;
// List capacities of the recorders.
constexpr std::size_t kSingleMonitorCapacity = 500;
std::size_t TrendCapacity(int screenWidth);

enum class AddPointResult {
    Added,        // the new point was added: repaint without erasing
    AddedPruned,  // the oldest points were dropped first: repaint the whole graph with erasing
    NoMemory,     // no memory for the point: the list has been emptied
};

// Adds the point of one sampling cycle to a recorder's list. When the list holds at least
// capacity - 1 points the 50 oldest are dropped first. The y of each of the first
// `channelCount` channels comes from ValueToPixelY with that channel's scale; the others
// stay 0. A channelCount outside 0..10 is treated as the nearest bound.
AddPointResult AddGraphPoint(GraphPointList& list, std::size_t capacity, const std::string& date,
                             const std::string& time,
                             const std::array<std::int32_t, kGraphValueSlots>& values,
                             int channelCount,
                             const std::array<ChannelScale, kGraphValueSlots>& scales,
                             const PixelMapping& mapping);
