// The readout of the graph viewer: the line and box at the drawn point under the mouse, with
// the values of known samples at known positions, its keys, and a drawing left untouched.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>

#include "support/message_recorder.h"
#include "viewer/viewer_fixture.h"

namespace {

// A trend of 1000 samples with three channels: no decimals, two and one; sample k carries
// 10 k - 3000 + i in channel i, so the first samples are negative.
std::string ThreeChannelTrend(Viewer& v, int samples = 1000) {
    Bytes header = fixtures::TrendHeader(0, 3);
    PutI32LE(header.data() + 368 + 4, 2);
    PutI32LE(header.data() + 368 + 8, 1);
    Bytes all;
    for (int k = 0; k < samples; ++k) {
        const Bytes s = fixtures::Sample(1, k, 10 * k - 3000);
        all.insert(all.end(), s.begin(), s.end());
    }
    const std::string base = v.File("line");
    WriteBytes(base + ".hdt", header);
    WriteBytes(base + ".GRT", all);
    return base + ".GRT";
}

// The lines the box shows for sample k of that trend, for the shown channels.
std::vector<std::string> TrendLines(int k, std::vector<int> shown = {0, 1, 2}) {
    static const int dots[] = {0, 2, 1};
    std::vector<std::string> out;
    for (const int i : shown) {
        const int v = 10 * k - 3000 + i;
        out.push_back("CH" + std::to_string(i + 1) + "  " + FormatScaleText(v, dots[i]));
    }
    return out;
}

void MoveMouse(QWidget* w, int x, int y) {
    const QPointF at(x, y);
    QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move);
}

void Leave(QWidget* w) {
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(w, &leave);
}

struct Shown {
    std::int64_t sample;
    std::string dateTime;
    std::vector<std::string> lines;
};

std::optional<Shown> ReadoutOf(const Viewer& v) {
    const auto r = v.window->Canvas()->CurrentReadout();
    if (!r)
        return std::nullopt;
    Shown s{r->sample, r->dateTime, {}};
    for (const ReadoutLine& line : r->lines)
        s.lines.push_back(line.text);
    return s;
}

void ApplyX(Viewer& v, bool wholeData, int gap, std::vector<bool> shown = {true, true, true}) {
    auto& doc = const_cast<ViewerDocument&>(v.Doc());
    ViewerSettings s;
    s.title = doc.Title();
    s.wholeData = wholeData;
    s.gapFactor = gap;
    for (int i = 0; i < doc.ChannelCount(); ++i) {
        const auto c = std::size_t(i);
        s.shown[c] = shown[c];
        s.frLow[c] = doc.Channels()[c].frLow;
        s.frHigh[c] = doc.Channels()[c].frHigh;
        s.colours[c] = doc.Channels()[c].colour;
    }
    SilentMessageSink sink;
    doc.ApplySettings(s, sink);
}

TEST(ViewerReadout, ShowsTheValuesOfTheSampleUnderTheMouse) {
    Viewer v;
    MessageRecorder recorder;
    v.Open(ThreeChannelTrend(v), GraphKind::Trend);
    QWidget* canvas = v.window->Canvas();
    EXPECT_FALSE(v.window->Canvas()->ReadoutShown());

    // 800-pixel screen: the plot runs from x 50 to 750, one point per pixel, 701 points.
    struct Case {
        const char* why;
        std::function<void()> setUp;
        int x;
        std::int64_t sample;
    } cases[] = {
        {"first point", [] {}, 50, 0},
        {"left of the first point, on the frame", [] {}, 46, 0},
        {"last point", [] {}, 750, 700},
        {"after scrolling to the end", [&] { QTest::keyClick(canvas, Qt::Key_End); }, 60, 309},
        {"read gap 3", [&] { ApplyX(v, false, 3); }, 55, 299 + 15},
        {"Display Whole Data: every second sample", [&] { ApplyX(v, true, 1); }, 549, 998},
        {"Display Whole Data, beyond the last point", [] {}, 749, 998},
    };
    for (const Case& c : cases) {
        c.setUp();
        MoveMouse(canvas, c.x, 200);
        const auto shown = ReadoutOf(v);
        ASSERT_TRUE(shown) << c.why;
        EXPECT_EQ(shown->sample, c.sample) << c.why;
        EXPECT_EQ(shown->dateTime, "2026-03-01 " + TimeText(int(c.sample))) << c.why;
        EXPECT_EQ(shown->lines, TrendLines(int(c.sample))) << c.why;
    }

    // Hidden channels are not in the box.
    ApplyX(v, false, 1, {true, false, true});
    MoveMouse(canvas, 52, 300);
    ASSERT_TRUE(ReadoutOf(v));
    EXPECT_EQ(ReadoutOf(v)->lines, TrendLines(int(ReadoutOf(v)->sample), {0, 2}));

    // Away from the plot, or out of the window, the readout hides.
    MoveMouse(canvas, 300, 10);
    EXPECT_FALSE(v.window->Canvas()->ReadoutShown());
    MoveMouse(canvas, 300, 300);
    EXPECT_TRUE(v.window->Canvas()->ReadoutShown());
    Leave(canvas);
    EXPECT_FALSE(v.window->Canvas()->ReadoutShown());
    EXPECT_TRUE(recorder.Boxes().empty());
}

TEST(ViewerReadout, AStretchedViewAndASingleRecordingWithUnits) {
    Viewer v;
    // 100 samples with Display Whole Data: seven pixels per point.
    v.Open(ThreeChannelTrend(v, 100), GraphKind::Trend);
    ApplyX(v, true, 1);
    ASSERT_EQ(v.Doc().Range().xStep, 7);
    QWidget* canvas = v.window->Canvas();
    for (const auto& [x, sample] :
         std::vector<std::pair<int, int>>{{50, 0}, {53, 0}, {54, 1}, {71, 3}, {750, 99}}) {
        MoveMouse(canvas, x, 100);
        ASSERT_TRUE(ReadoutOf(v)) << x;
        EXPECT_EQ(ReadoutOf(v)->sample, sample) << x;
    }

    // Units of a single-monitoring recording: PV and SV with one decimal, ℃ and %.
    v.Open(v.Single("run", 5), GraphKind::Single);
    MoveMouse(canvas, 54, 100);
    ASSERT_TRUE(ReadoutOf(v));
    EXPECT_EQ(ReadoutOf(v)->lines, (std::vector<std::string>{"PV  4.0 ℃", "SV  4.1 %"}));
}

TEST(ViewerReadout, ArrowsMoveTheReadoutWhileItIsShownAndScrollOtherwise) {
    Viewer v;
    v.Open(ThreeChannelTrend(v), GraphKind::Trend);
    QWidget* canvas = v.window->Canvas();
    MoveMouse(canvas, 50, 200);
    const auto sample = [&] { return ReadoutOf(v) ? ReadoutOf(v)->sample : -1; };
    QTest::keyClick(canvas, Qt::Key_Right);
    QTest::keyClick(canvas, Qt::Key_Right);
    EXPECT_EQ(sample(), 2);
    QTest::keyClick(canvas, Qt::Key_Left);
    EXPECT_EQ(sample(), 1);
    EXPECT_EQ(v.Doc().Range().first, 0) << "the view stays";
    QTest::keyClick(canvas, Qt::Key_Left);
    QTest::keyClick(canvas, Qt::Key_Left);  // at the start of the recording: nothing more
    EXPECT_EQ(sample(), 0);
    EXPECT_EQ(v.Doc().Range().first, 0);

    // At the last drawn point the view moves on and the readout shows the next sample.
    MoveMouse(canvas, 750, 200);
    EXPECT_EQ(sample(), 700);
    QTest::keyClick(canvas, Qt::Key_Right);
    EXPECT_EQ(v.Doc().Range().first, 1);
    EXPECT_EQ(sample(), 701);
    QTest::keyClick(canvas, Qt::Key_Left);
    EXPECT_EQ(sample(), 700);
    // Home and End scroll as ever; the readout stays at its place on the plot.
    QTest::keyClick(canvas, Qt::Key_End);
    EXPECT_EQ(v.Doc().Range().first, 299);
    EXPECT_EQ(sample(), 299 + 699);
    QTest::keyClick(canvas, Qt::Key_Right);
    QTest::keyClick(canvas, Qt::Key_Right);  // the recording ends at 999
    EXPECT_EQ(sample(), 999);
    EXPECT_EQ(v.Doc().Range().first, 299);

    // Without the readout the arrows scroll the view.
    Leave(canvas);
    QTest::keyClick(canvas, Qt::Key_Home);
    QTest::keyClick(canvas, Qt::Key_Right);
    EXPECT_EQ(v.Doc().Range().first, 1);
    EXPECT_FALSE(v.window->Canvas()->ReadoutShown());
}

TEST(ViewerReadout, NeverChangesTheDrawingUnderneath) {
    Viewer v;
    v.Open(ThreeChannelTrend(v), GraphKind::Trend);
    GraphCanvas* canvas = v.window->Canvas();
    canvas->resize(canvas->minimumSize());
    const QImage before = canvas->grab().toImage();
    MoveMouse(canvas, 400, 200);
    const QRect area = canvas->ReadoutArea();
    ASSERT_FALSE(area.isEmpty());
    const QImage with = canvas->grab().toImage();
    ASSERT_EQ(with.size(), before.size());
    int changedInside = 0, changedOutside = 0;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            if (before.pixel(x, y) != with.pixel(x, y))
                ++(area.contains(x, y) ? changedInside : changedOutside);
    EXPECT_GT(changedInside, 100) << "the box and the line are drawn";
    EXPECT_EQ(changedOutside, 0);
    Leave(canvas);
    EXPECT_EQ(canvas->grab().toImage(), before) << "hiding restores the graph exactly";
}

}  // namespace
