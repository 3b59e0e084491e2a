/*
 * Exercises graph_points. ValueToPixelY turns a raw value into a plot row for each window's
 * PixelMapping, and AddGraphPoint maps and appends points and prunes the list at capacity.
 * GraphPointList lets a painter walk a consistent list while another thread adds to it.
 */
#include "graphdata/graph_points.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <string>
#include <thread>

namespace {

TEST(ValueToPixelY, MapsTheScaleOntoThePlotWithSinglePrecisionPercent) {
    const PixelMapping viewer = ViewerMapping(1024);  // bottom 550, height 500, 560 / 40
    // A range check runs before any scaling. Above FR-H goes to row 40, below FR-L to row 560, and
    // neither is clamped to 50 or 550. For example, -50 on -100..900 is 5 % of 500 pixels, which
    // is 25, so the row is 550 - 25 = 525.
    struct Case {
        std::int32_t value, frLow, frHigh;
        int y;
        const char* why;
    } cases[] = {
        {0, 0, 1000, 550, "FR-L is the bottom"},
        {1000, 0, 1000, 50, "FR-H is bottom - height"},
        {1001, 0, 1000, 40, "just above FR-H is above range"},
        {-1, 0, 1000, 560, "just below FR-L is below range"},
        {500, 0, 1000, 300, "half"},
        {333, 0, 1000, 384, "33.3 % of 500 pixels truncates to 166"},
        {-50, -100, 900, 525, "negative FR-L"},
        {100, 100, 100, 560, "empty scale: at FR-L is below range"},
        {101, 100, 100, 40, "empty scale: above FR-L is above range"},
        {100000001, 0, 100000000, 50, "100.000001 % rounds to 100 % in single precision"},
        {INT32_MAX, INT32_MIN, INT32_MAX, 50, "the widest scale does not overflow"},
        {INT32_MIN, INT32_MIN, INT32_MAX, 550, "the widest scale, bottom"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValueToPixelY(c.value, c.frLow, c.frHigh, viewer), c.y) << c.why;
}

// The single-monitor plot has its top at 30, its above-range row at 21 and its below-range row at
// 238. The trend plot at width 640 has its below-range row at 310, and the other widths shown all
// put FR-H at row 50.
TEST(ValueToPixelY, EachWindowHasItsConstants) {
    // A value at FR-H lands on bottom - height; one above lands on the above-range row.
    EXPECT_EQ(ValueToPixelY(10, 0, 10, SingleMonitorMapping()), 30);
    EXPECT_EQ(ValueToPixelY(11, 0, 10, SingleMonitorMapping()), 21);
    EXPECT_EQ(ValueToPixelY(-1, 0, 10, SingleMonitorMapping()), 238);
    EXPECT_EQ(ValueToPixelY(-1, 0, 10, TrendWindowMapping(640)), 310);
    EXPECT_EQ(ValueToPixelY(10, 0, 10, TrendWindowMapping(800)), 50);
    EXPECT_EQ(ValueToPixelY(10, 0, 10, TrendWindowMapping(1280)), 50);
    EXPECT_EQ(ValueToPixelY(10, 0, 10, ViewerMapping(640)), 50);
    EXPECT_EQ(ValueToPixelY(0, 0, 10, ViewerMapping(800)), 450);
}

// Every slot gets the same value, so any recorded channel can be checked against slot 0's mapping.
std::array<std::int32_t, kGraphValueSlots> Values(std::int32_t v) {
    std::array<std::int32_t, kGraphValueSlots> a{};
    a.fill(v);
    return a;
}

std::array<ChannelScale, kGraphValueSlots> Scales(std::int32_t lo, std::int32_t hi) {
    std::array<ChannelScale, kGraphValueSlots> a{};
    a.fill({lo, hi});
    return a;
}

// 499 additions leave the list one short of the pruning threshold. The next addition drops the
// fifty oldest points, leaving 450 that start at "50".
TEST(AddGraphPoint, DropsTheFiftyOldestWhenTheListReachesCapacityMinusOne) {
    GraphPointList list;
    const auto scales = Scales(0, 1000);
    for (int k = 0; k < 499; ++k)
        ASSERT_EQ(AddGraphPoint(list, kSingleMonitorCapacity, "2026-01-01", std::to_string(k),
                                Values(k), 2, scales, SingleMonitorMapping()),
                  AddPointResult::Added);
    EXPECT_EQ(list.Count(), 499u);
    EXPECT_EQ(AddGraphPoint(list, kSingleMonitorCapacity, "2026-01-01", "499", Values(499), 2,
                            scales, SingleMonitorMapping()),
              AddPointResult::AddedPruned);
    const auto points = list.Snapshot();
    ASSERT_EQ(points.size(), 450u);
    EXPECT_EQ(points.front().time, "50");
    EXPECT_EQ(points.back().time, "499");
    EXPECT_EQ(points.back().y[0], ValueToPixelY(499, 0, 1000, SingleMonitorMapping()));
    EXPECT_EQ(points.back().y[1], points.back().y[0]);
    // Only the first two channels are mapped, because the count passed is 2.
    EXPECT_EQ(points.back().y[2], 0) << "channels beyond the count stay 0";
}

// Over 3000 additions the largest list reached is 500, 700 and 900 points for widths 640, 800 and
// 1920.
TEST(AddGraphPoint, TrendListNeverExceedsOnePointPerPlotColumn) {
    struct Case {
        int width;
        std::size_t most;
    } cases[] = {{640, 500}, {800, 700}, {1920, 900}};
    for (const Case& c : cases) {
        GraphPointList list;
        std::size_t most = 0;
        for (int k = 0; k < 3000; ++k) {
            AddGraphPoint(list, TrendCapacity(c.width), "d", "t", Values(k), 10, Scales(0, 10),
                          TrendWindowMapping(c.width));
            most = std::max(most, list.Count());
        }
        EXPECT_EQ(most, c.most) << c.width;
    }
}

TEST(GraphPointList, PaintWalkSeesAConsistentListWhileASessionAddsAndPrunes) {
    GraphPointList list;
    std::atomic<bool> done{false};
    // A second thread adds 3000 points with capacity 501, so pruning happens many times while the
    // main thread is walking.
    std::thread session([&] {
        for (int k = 0; k < 3000; ++k)
            AddGraphPoint(list, 501, "d", std::to_string(k), Values(k % 1000), 10, Scales(0, 1000),
                          ViewerMapping(640));
        done = true;
    });
    int walks = 0;
    bool ordered = true;
    // The loop also requires at least one walk, in case the session thread finishes before the
    // first walk.
    while (!done || walks == 0) {
        long previous = -1;
        std::size_t expected = 0;
        list.ForEach([&](std::size_t i, const GraphPoint& p) {
            const long seq = std::stol(p.time);
            // In each walk the indices must run 0, 1, 2, … and the times must be consecutive, so a
            // walk that sees a prune half done fails here.
            if (i != expected++ || (previous >= 0 && seq != previous + 1))
                ordered = false;
            // Each point's row must match its own time, since the time gives the value added as
            // seq % 1000.
            if (p.y[9] !=
                ValueToPixelY(static_cast<std::int32_t>(seq % 1000), 0, 1000, ViewerMapping(640)))
                ordered = false;
            previous = seq;
        });
        ++walks;
        std::this_thread::yield();
    }
    session.join();
    EXPECT_TRUE(ordered) << "a walk saw a half-changed list";
    // With capacity 501 the list ends at or below 500 points.
    EXPECT_LE(list.Count(), 500u);
}

}  // namespace
