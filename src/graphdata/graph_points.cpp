/*
 * Maps raw channel values to pixel rows through per-window PixelMapping constants and keeps graph
 * points in a mutex-guarded deque. AddGraphPoint prunes a recorder's list near capacity, converts
 * each channel with ValueToPixelY and appends, emptying the list when allocation fails.
 */
#include "graphdata/graph_points.h"

#include <algorithm>
#include <cmath>
#include <new>

PixelMapping SingleMonitorMapping() {
    return {230, 200, 238, 21};
}

// Only the exact widths 640 and 800 pick their own layouts; any other width, such as 1024, gets
// the third.
PixelMapping TrendWindowMapping(int screenWidth) {
    if (screenWidth == 640)
        return {300, 250, 310, 40};
    if (screenWidth == 800)
        return {250, 200, 260, 40};
    return {450, 400, 460, 40};
}

PixelMapping ViewerMapping(int screenWidth) {
    if (screenWidth == 640)
        return {300, 250, 310, 40};
    if (screenWidth == 800)
        return {450, 400, 460, 40};
    return {550, 500, 560, 40};
}

int ValueToPixelY(std::int32_t value, std::int32_t frLow, std::int32_t frHigh, int bottom,
                  int height, int belowRange, int aboveRange) {
    // An empty scale has no percentage: values above it count as above range, the rest
    // as below (what the division by zero would give, without relying on it).
    if (frHigh == frLow)
        return value > frLow ? aboveRange : belowRange;
    // Example with SingleMonitorMapping: frLow 0, frHigh 1000 and value 250 give p = 25 and y =
    // 230 - trunc(200 * 25 / 100) = 180. Value 1001 gives 100.1 and so aboveRange 21. With frLow
    // above frHigh the percentage runs the other way.
    const double exact = (static_cast<double>(value) - static_cast<double>(frLow)) /
                         (static_cast<double>(frHigh) - static_cast<double>(frLow)) * 100.0;
    const float p = static_cast<float>(exact);
    if (!(p >= 0.0f))
        return belowRange;
    if (p > 100.0f)
        return aboveRange;
    return bottom - static_cast<int>(std::trunc(static_cast<float>(height) * p / 100.0f));
}

int ValueToPixelY(std::int32_t value, std::int32_t frLow, std::int32_t frHigh,
                  const PixelMapping& m) {
    return ValueToPixelY(value, frLow, frHigh, m.bottom, m.height, m.belowRange, m.aboveRange);
}

std::size_t GraphPointList::Count() const {
    std::lock_guard<std::mutex> guard(lock_);
    return points_.size();
}

void GraphPointList::Append(GraphPoint point) {
    std::lock_guard<std::mutex> guard(lock_);
    points_.push_back(std::move(point));
}

void GraphPointList::RemoveOldest(std::size_t n) {
    std::lock_guard<std::mutex> guard(lock_);
    // n is capped at the size, so asking for more points than are held removes them all without
    // running past the end.
    n = std::min(n, points_.size());
    points_.erase(points_.begin(), points_.begin() + static_cast<std::ptrdiff_t>(n));
}

void GraphPointList::Clear() {
    std::lock_guard<std::mutex> guard(lock_);
    // Swapping with an empty deque frees the storage and not only the elements, which matters when
    // Clear follows a failed allocation.
    std::deque<GraphPoint>().swap(points_);
}

void GraphPointList::ForEach(const std::function<void(std::size_t, const GraphPoint&)>& fn) const {
    std::lock_guard<std::mutex> guard(lock_);
    for (std::size_t i = 0; i < points_.size(); ++i)
        fn(i, points_[i]);
}

std::vector<GraphPoint> GraphPointList::Snapshot() const {
    std::lock_guard<std::mutex> guard(lock_);
    // The copy is made under the lock, so a caller can paint from it after the lock is released.
    return {points_.begin(), points_.end()};
}

// Each capacity is one more than the count at which AddGraphPoint prunes; 501 at width 640 lets
// the list reach 500 points.
std::size_t TrendCapacity(int screenWidth) {
    if (screenWidth == 640)
        return 501;
    if (screenWidth == 800)
        return 701;
    return 901;
}

AddPointResult AddGraphPoint(GraphPointList& list, std::size_t capacity, const std::string& date,
                             const std::string& time,
                             const std::array<std::int32_t, kGraphValueSlots>& values,
                             int channelCount,
                             const std::array<ChannelScale, kGraphValueSlots>& scales,
                             const PixelMapping& mapping) {
    bool pruned = false;
    // A capacity of 0 disables pruning. Example with capacity 500: at 499 points 50 are dropped,
    // leaving 449, and the new point makes 450.
    if (capacity > 0 && list.Count() >= capacity - 1) {
        list.RemoveOldest(kGraphPruneCount);
        pruned = true;
    }
    const int channels = std::clamp(channelCount, 0, kGraphValueSlots);
    try {
        GraphPoint point;
        point.date = date;
        point.time = time;
        for (int i = 0; i < channels; ++i) {
            const auto c = static_cast<std::size_t>(i);
            point.y[c] = ValueToPixelY(values[c], scales[c].frLow, scales[c].frHigh, mapping);
        }
        list.Append(std::move(point));
    } catch (const std::bad_alloc&) {
        // The failed point is lost along with every earlier one; the caller learns of it only
        // through NoMemory.
        list.Clear();
        return AddPointResult::NoMemory;
    }
    return pruned ? AddPointResult::AddedPruned : AddPointResult::Added;
}
