/*
 * Tests the view arithmetic of the graph viewer: the point capacity of a screen, the first
 * screenful, the X-axis settings, scroll requests, the spacing of time marks and the text form of
 * scaled values. A ViewRange holds first (inclusive), end (exclusive), gap (samples per point),
 * count and xStep (pixels per point), and count is (end - first) / gap. FirstViewRange builds a
 * range, and ApplyXAxis and ApplyScroll then rewrite it in place from the total sample count and
 * the capacity.
 */
#include "viewer/view_range.h"

#include <gtest/gtest.h>

namespace {

TEST(ViewRange, FirstViewShowsOneScreenfulFromTheStart) {
    const ViewerScreen s800 = ChooseViewerScreen(800);
    EXPECT_EQ(s800.capacity, 701);
    // With fewer samples than fit, the range ends at the total: 3 samples give end 3 and count 3.
    ViewRange r = FirstViewRange(3, s800.capacity);
    EXPECT_EQ(r.end, 3);
    EXPECT_EQ(r.count, 3);
    r = FirstViewRange(1000, s800.capacity);
    EXPECT_EQ(r.first, 0);
    EXPECT_EQ(r.end, 701);
    EXPECT_EQ(r.count, 701);
    // The first view reads every sample at one pixel per point and is not a whole-data view.
    EXPECT_EQ(r.gap, 1);
    EXPECT_EQ(r.xStep, 1);
    EXPECT_FALSE(r.wholeData);
}

TEST(ViewRange, XAxisSettingsSqueezeStretchOrThinTheView) {
    struct Case {
        const char* why;
        std::int64_t total, first;
        bool whole;
        std::int64_t factor;
        // S, E, G, xStep and N are the expected first, end, gap, xStep and count. With whole data,
        // gap is the total divided by the capacity and rounded up, and end is capacity times gap,
        // so end can pass the total: 1000 samples on 501 points give gap 2, end 1002. 5000 samples
        // give gap 10 and end 5010. 100 samples give gap 1 and xStep 501 / 100 = 5. With a read
        // gap, end is first plus 501 times the gap, clipped to the total: from 9000, end stops at
        // 10000 and count is 1000 / 3 = 333.
        std::int64_t S, E, G, xStep, N;
    } cases[] = {
        {"whole, more than fits: every 2nd", 1000, 0, true, 1, 0, 1002, 2, 1, 501},
        {"whole, exact multiple", 1002, 0, true, 1, 0, 1002, 2, 1, 501},
        {"whole, fewer than fit: stretched", 100, 0, true, 1, 0, 100, 1, 5, 100},
        {"whole, exactly one screen", 501, 0, true, 1, 0, 501, 1, 1, 501},
        {"whole, one sample", 1, 0, true, 1, 0, 1, 1, 501, 1},
        {"whole, no samples: empty plot", 0, 0, true, 1, 0, 0, 1, 1, 0},
        {"whole resets a scrolled view", 5000, 4000, true, 7, 0, 5010, 10, 1, 501},
        {"read gap 3 from the start", 10000, 0, false, 3, 0, 1503, 3, 1, 501},
        {"read gap 3 keeps a scrolled start", 10000, 9000, false, 3, 9000, 10000, 3, 1, 333},
        {"read gap 1", 300, 0, false, 1, 0, 300, 1, 1, 300},
    };
    for (const Case& c : cases) {
        // The scrolled first and the stale xStep of 9 show which fields ApplyXAxis rewrites. Every
        // whole-data row returns to sample 0, and no row keeps xStep 9.
        ViewRange r = FirstViewRange(c.total, 501);
        r.first = c.first;
        r.xStep = 9;
        ApplyXAxis(r, c.total, 501, c.whole, c.factor);
        EXPECT_EQ(r.first, c.S) << c.why;
        EXPECT_EQ(r.end, c.E) << c.why;
        EXPECT_EQ(r.gap, c.G) << c.why;
        EXPECT_EQ(r.xStep, c.xStep) << c.why;
        EXPECT_EQ(r.count, c.N) << c.why;
        EXPECT_EQ(r.wholeData, c.whole) << c.why;
    }
}

TEST(ViewRange, TimeMarksFallAboutEveryHundredPixels) {
    struct Case {
        std::int64_t xStep, interval;
    } cases[] = {{1, 100}, {3, 33}, {5, 20}, {99, 1}, {100, 1}, {501, 1}, {0, 1}};
    // The interval is 100 / xStep in points, but never below 1: xStep 3 gives 33, xStep 501 gives
    // 0, which becomes 1, and xStep 0 also gives 1.
    for (const Case& c : cases)
        EXPECT_EQ(TimeMarkInterval(c.xStep), c.interval) << c.xStep;
}

TEST(ViewRange, EveryScrollRequestMovesTheViewAsTheTableSays) {
    using R = ScrollRequest;
    struct Case {
        const char* why;
        R request;
        // Each row gives the range before the request and the thumb position. It then gives
        // whether ApplyScroll reports a move and the new first, end and count.
        std::int64_t total, S, E, G, thumb;
        bool done;
        std::int64_t newS, newE, newN;
    } cases[] = {
        {"line left at the start", R::LineLeft, 1000, 0, 501, 1, 0, false, 0, 501, 501},
        {"line left, full", R::LineLeft, 1000, 10, 511, 1, 0, true, 9, 510, 501},
        {"line left, not full: end stays at T", R::LineLeft, 1000, 600, 1000, 1, 0, true, 599, 1000,
         401},
        {"line left, full, gap 3", R::LineLeft, 5000, 6, 1509, 3, 0, true, 3, 1506, 501},
        {"line right", R::LineRight, 1000, 0, 501, 1, 0, true, 1, 502, 501},
        {"line right at T - 1 reloads in place", R::LineRight, 1000, 999, 1000, 1, 0, true, 999,
         1000, 1},
        {"line right at T does nothing", R::LineRight, 1000, 1000, 1000, 1, 0, false, 1000, 1000,
         0},
        {"line right, gap 3", R::LineRight, 5000, 0, 1503, 3, 0, true, 3, 1506, 501},
        {"page left, full", R::PageLeft, 1000, 150, 651, 1, 0, true, 50, 551, 501},
        {"page left, full, near the start", R::PageLeft, 1000, 50, 551, 1, 0, true, 0, 451, 451},
        {"page left, not full", R::PageLeft, 1000, 700, 1000, 1, 0, true, 600, 1101, 501},
        {"page left at the start", R::PageLeft, 1000, 0, 501, 1, 0, false, 0, 501, 501},
        {"page right", R::PageRight, 1000, 0, 501, 1, 0, true, 100, 601, 501},
        {"page right near the end", R::PageRight, 1000, 950, 1000, 1, 0, true, 999, 1000, 1},
        {"page right at T", R::PageRight, 1000, 1000, 1000, 1, 0, false, 1000, 1000, 0},
        {"thumb", R::Thumb, 1000, 0, 501, 1, 300, true, 300, 801, 501},
        {"thumb near the end", R::Thumb, 1000, 0, 501, 1, 800, true, 800, 1000, 200},
        {"thumb beyond 16 bits", R::Thumb, 100000, 0, 501, 1, 70000, true, 70000, 70501, 501},
        {"left edge", R::LeftEdge, 1000, 400, 901, 1, 0, true, 0, 501, 501},
        {"left edge, gap 2", R::LeftEdge, 5000, 400, 1402, 2, 0, true, 0, 1002, 501},
        {"right edge", R::RightEdge, 1000, 0, 501, 1, 0, true, 499, 1000, 501},
        {"right edge, shorter than a screen", R::RightEdge, 100, 0, 100, 1, 0, true, 0, 100, 100},
        {"end of scrolling", R::EndScroll, 1000, 10, 511, 1, 0, false, 10, 511, 501},
    };
    for (const Case& c : cases) {
        ViewRange r;
        r.first = c.S;
        r.end = c.E;
        r.gap = c.G;
        // The count is set as the viewer would hold it, so only the request changes the range.
        r.count = (c.E - c.S) / c.G;
        r.xStep = 1;
        // Line moves shift the range by one gap, as in gap 3 going from 0..1503 to 3..1506. Page
        // moves shift it by 100 samples, and at the start first stops at 0 while end still drops
        // by 100, as in 50..551 going to 0..451. A thumb puts first at its position and clips end
        // to the total: 800 gives 800..1000 and count 200. RightEdge puts first at total minus
        // capacity, 499.
        EXPECT_EQ(ApplyScroll(r, c.request, c.thumb, c.total, 501), c.done) << c.why;
        EXPECT_EQ(r.first, c.newS) << c.why;
        EXPECT_EQ(r.end, c.newE) << c.why;
        EXPECT_EQ(r.count, c.newN) << c.why;
        EXPECT_EQ(r.gap, c.G) << c.why << ": scrolling keeps the read gap";
    }
}

// The result is the value times ten to the power dot, cut toward zero: "-1.25" at dot 1 gives -12,
// and "1.9999999" at dot 3 gives 1999. Zero is taken only from "0" or "0." with zeros. Spaces
// before the number, text after it and an exponent are accepted. A value outside int32, such as
// "999999" at dot 4, is refused, while "-214748.3648" lands exactly on INT32_MIN.
TEST(ScaleText, ZeroOnlyAsWrittenZeroAndTruncatedTowardZero) {
    struct Case {
        const char* text;
        int dot;
        std::optional<std::int32_t> value;
    } cases[] = {
        {"0", 1, 0},
        {"0.0", 0, 0},
        {"0.0000", 4, 0},
        {"abc", 1, std::nullopt},
        {"", 1, std::nullopt},
        {"00", 0, std::nullopt},
        {"-0", 0, std::nullopt},
        {"0.50", 1, 5},
        {"-1.25", 1, -12},
        {"12abc", 0, 12},
        {" 7", 0, 7},
        {"+3.5", 1, 35},
        {"+-5", 0, std::nullopt},
        {"1.2345", 4, 12345},
        {"0.29", 2, 29},
        {"-2.01", 2, -201},
        {"1.001", 3, 1001},
        {"0.0003", 4, 3},
        {"1.9999999", 3, 1999},
        {"1e3", 0, 1000},
        {"9999999999", 0, std::nullopt},
        {"999999", 4, std::nullopt},
        {"-214748.3648", 4, INT32_MIN},
        {"inf", 0, std::nullopt},
        {"nan", 0, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseScaleText(c.text, c.dot), c.value) << c.text;
}

TEST(ScaleText, AShownScaleReadsBackUnchanged) {
    // Confirming the settings dialog without edits must keep every scale as it was.
    for (int dot = 0; dot <= 4; ++dot)
        for (std::int32_t v = -30000; v <= 30000; ++v)
            ASSERT_EQ(ParseScaleText(FormatScaleText(v, dot), dot), v) << v << " dot " << dot;
}

// The dot goes dot digits from the right, and zeros are added before it where needed: -5 at dot 2
// gives "-0.05".
TEST(ScaleText, ShownWithTheDotPositionsDecimals) {
    EXPECT_EQ(FormatScaleText(7, 0), "7");
    EXPECT_EQ(FormatScaleText(1000, 1), "100.0");
    EXPECT_EQ(FormatScaleText(-5, 2), "-0.05");
    EXPECT_EQ(FormatScaleText(12345, 3), "12.345");
    EXPECT_EQ(FormatScaleText(12345, 4), "1.2345");
}

// This reads the optional sign and digits after leading spaces, and gives 0 when there are no
// digits.
TEST(ScaleText, ReadGapFactorIsTheLeadingInteger) {
    EXPECT_EQ(LeadingInteger("3"), 3);
    EXPECT_EQ(LeadingInteger("12x"), 12);
    EXPECT_EQ(LeadingInteger(" 5"), 5);
    EXPECT_EQ(LeadingInteger("x"), 0);
    EXPECT_EQ(LeadingInteger(""), 0);
    EXPECT_EQ(LeadingInteger("-2"), -2);
}

}  // namespace
