// What the viewer draws: every text, line and polyline is captured by a paint engine that
// records them, and checked against the layout of the graph.
#include "viewer/graph_drawing.h"

#include <gtest/gtest.h>

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <climits>
#include <cmath>
#include <vector>

#include "graphdata/graph_fixtures.h"

namespace {

using fixtures::ScratchDir;
using fixtures::WriteBytes;

// Captures what DrawGraphView paints by running it through a QPainter on a fake
// 4000-by-4000-pixel, 96-dpi device whose paint engine records texts, lines and polylines instead
// of rasterising them. Texts keep their top-left corner, advance width and pen colour, lines keep
// their pen, and polylines keep their points and colour, all in paint order. Loaded writes a
// recording into a scratch folder, opens it in a ViewerDocument and prepares the first view; each
// Draw paints into a new device and returns the Drawing. The tests compare captured positions with
// the plot layout of a given screen width, and check how settings, scrolling, whole-data mode and
// print scaling change them.
struct DrawnText {
    QString text;
    double left, top, width;
    QColor colour;
    double Right() const { return left + width; }
    double Centre() const { return left + width / 2; }
};

struct DrawnLine {
    QLineF line;
    QPen pen;
};

struct DrawnPolyline {
    QPolygonF points;
    QColor colour;
};

// Everything one drawing produced, in order.
struct Drawing {
    std::vector<DrawnText> texts;
    std::vector<DrawnLine> lines;
    std::vector<DrawnPolyline> polylines;
};

class RecordingEngine : public QPaintEngine {
  public:
    // Declaring every feature lets QPainter hand each primitive to this engine as it is, rather
    // than breaking it into other calls the engine would record differently.
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override {
        // Only pen changes are tracked; every recorded item takes the colour of the last pen set
        // before it.
        if (state.state() & QPaintEngine::DirtyPen)
            pen_ = state.pen();
    }
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        drawn.texts.push_back(
            {item.text(), p.x(), p.y() - item.ascent(), item.width(), pen_.color()});
    }
    void drawLines(const QLineF* lines, int count) override {
        for (int i = 0; i < count; ++i)
            drawn.lines.push_back({lines[i], pen_});
    }
    // Integer lines are converted, so the tests see a single list of QLineF in paint order.
    void drawLines(const QLine* lines, int count) override {
        for (int i = 0; i < count; ++i)
            drawn.lines.push_back({QLineF(lines[i]), pen_});
    }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
        // Only outline polylines are kept; filled polygon modes are dropped.
        if (mode == PolylineMode)
            drawn.polylines.push_back(
                {QPolygonF(QList<QPointF>(points, points + count)), pen_.color()});
    }
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override {
        std::vector<QPointF> f(points, points + count);
        drawPolygon(f.data(), count, mode);
    }
    // Rectangles, paths and pixmaps are accepted but not recorded.
    void drawRects(const QRectF*, int) override {}
    void drawRects(const QRect*, int) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    Type type() const override { return QPaintEngine::User; }

    Drawing drawn;

  private:
    QPen pen_;
};

class RecordingDevice : public QPaintDevice {
  public:
    // paintEngine is const while the engine records state, hence the mutable member.
    QPaintEngine* paintEngine() const override { return &engine; }
    mutable RecordingEngine engine;

  protected:
    // The large size keeps every coordinate in the tests, including the scaled print ones, inside
    // the device, and the fixed 96 dpi fixes how font sizes turn into pixels.
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
            case PdmWidth:
                return 4000;
            case PdmHeight:
                return 4000;
            case PdmWidthMM:
            case PdmHeightMM:
                return 1000;
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY:
                return 96;
            case PdmDepth:
                return 32;
            case PdmNumColors:
                return INT_MAX;
            case PdmDevicePixelRatio:
                return 1;
            case PdmDevicePixelRatioScaled:
                return int(QPaintDevice::devicePixelRatioFScale());
            default:
                return 0;
        }
    }
};

// A recording on disk opened in a document, as the viewer holds it.
struct Loaded {
    ScratchDir dir;
    ViewerDocument doc;
    RecordingMessageSink sink;

    // A Single recording gets the default single header, a Trend one a three-channel trend header,
    // each named after the data file so Open can find it.
    Loaded(int screenWidth, GraphKind kind, int samples) : doc(ChooseViewerScreen(screenWidth)) {
        const bool single = kind == GraphKind::Single;
        const std::string path = dir.File(single ? "r.GRS" : "r.GRT");
        WriteBytes(dir.File(single ? "r.hds" : "r.hdt"),
                   single ? fixtures::SingleHeader() : fixtures::TrendHeader(0, 3));
        WriteBytes(path, fixtures::Samples(samples));
        EXPECT_TRUE(doc.Open(path, kind, sink));
        doc.PrepareFirstView(sink);
    }

    // A new device per call keeps drawings from accumulating; the font is always replaced by the
    // screen font, and the painter is ended before the captured drawing is copied out.
    Drawing Draw(const DrawParams& params = {}) {
        RecordingDevice device;
        QPainter painter(&device);
        DrawParams p = params;
        p.font = ScreenGraphFont();
        DrawGraphView(painter, doc, p);
        painter.end();
        return device.engine.drawn;
    }

    // Copies the document's current settings so a test can change one field and apply the rest
    // unchanged.
    ViewerSettings Settings() const {
        ViewerSettings s;
        s.title = doc.Title();
        s.gapFactor = doc.Range().gap;
        for (int i = 0; i < doc.ChannelCount(); ++i) {
            const ViewerChannel& ch = doc.Channels()[std::size_t(i)];
            s.shown[std::size_t(i)] = ch.shown;
            s.frLow[std::size_t(i)] = ch.frLow;
            s.frHigh[std::size_t(i)] = ch.frHigh;
            s.colours[std::size_t(i)] = ch.colour;
        }
        return s;
    }
};

// Returns the first text that matches exactly, or nullptr when there is none.
const DrawnText* Find(const Drawing& e, const QString& text) {
    for (const DrawnText& t : e.texts)
        if (t.text == text)
            return &t;
    return nullptr;
}

std::vector<const DrawnText*> FindAll(const Drawing& e, const QString& text) {
    std::vector<const DrawnText*> out;
    for (const DrawnText& t : e.texts)
        if (t.text == text)
            out.push_back(&t);
    return out;
}

QString TimeOf(int sample) {
    // Assumes one sample per second from 10:00:00; minutes wrap at 60, so sample 101 gives
    // "10:01:41".
    return QString::asprintf("10:%02d:%02d", sample / 60 % 60, sample % 60);
}

// Dotted vertical lines: the time-mark lines.
std::vector<double> MarkLines(const Drawing& e) {
    std::vector<double> xs;
    // Only dotted, exactly vertical lines count, which leaves out the frame and grid lines.
    for (const DrawnLine& l : e.lines)
        if (l.pen.style() == Qt::DotLine && l.line.x1() == l.line.x2())
            xs.push_back(l.line.x1());
    return xs;
}

TEST(GraphDrawing, ScreenViewHasItsFrameTextsMarksTitleAndOneLinePerShownChannel) {
    // 800-pixel screen: plot from x 50 to 750, 0 % line at y 450, grid every 40 pixels.
    Loaded r(800, GraphKind::Single, 250);
    const Drawing e = r.Draw();

    const QColor scaleGrey = FromColorRef(0x7F7F7F);
    struct Scale {
        const char* text;
        double top;
    } scales[] = {{"FR-H", 43}, {"50%", 43 + 5 * 40}, {"FR-L", 43 + 10 * 40}};
    for (const Scale& s : scales) {
        const DrawnText* t = Find(e, s.text);
        ASSERT_NE(t, nullptr) << s.text;
        EXPECT_NEAR(t->Right(), 40, 1) << s.text << ": right-aligned at L - 10";
        EXPECT_NEAR(t->top, s.top, 1) << s.text;
        EXPECT_EQ(t->colour, scaleGrey) << s.text;
    }

    // Tags in the channel colours: PV red at (10, 10), SV blue at (10, 25).
    const DrawnText* pv = Find(e, "PV");
    const DrawnText* sv = Find(e, "SV");
    ASSERT_TRUE(pv && sv);
    EXPECT_NEAR(pv->left, 10, 0.5);
    EXPECT_NEAR(pv->top, 10, 1);
    EXPECT_EQ(pv->colour, QColor(255, 0, 0));
    EXPECT_NEAR(sv->top, 25, 1);
    EXPECT_EQ(sv->colour, QColor(0, 0, 255));

    // Time and date marks every 100 points, centred under their point; the dotted line is
    // drawn for every mark but the one on the frame.
    for (int i : {0, 100, 200}) {
        const DrawnText* time = Find(e, TimeOf(i));
        ASSERT_NE(time, nullptr) << i;
        EXPECT_NEAR(time->Centre(), 50 + i, 1) << i;
        EXPECT_NEAR(time->top, 465, 1) << i;
        EXPECT_EQ(time->colour, FromColorRef(0xBFBFBF)) << i;
    }
    EXPECT_EQ(Find(e, TimeOf(50)), nullptr);
    const auto dates = FindAll(e, "2026-03-01");
    ASSERT_EQ(dates.size(), 3u);
    EXPECT_NEAR(dates[1]->top, 480, 1);
    // Sample 0's mark lies on the frame at x 50, so only the marks at 150 and 250 get dotted
    // lines.
    EXPECT_EQ(MarkLines(e), (std::vector<double>{150, 250}));

    const DrawnText* title = Find(e, QString::fromUtf8("※ Oven A ※"));
    ASSERT_NE(title, nullptr);
    EXPECT_NEAR(title->Centre(), 375, 1) << "centred at half the plot's right edge";
    EXPECT_NEAR(title->top, 500, 1);
    EXPECT_EQ(title->colour, QColor(Qt::black));

    // One polyline per shown channel, in channel order, so index 1 is SV in blue.
    ASSERT_EQ(e.polylines.size(), 2u);
    const DrawnPolyline& line = e.polylines[1];
    EXPECT_EQ(line.colour, QColor(0, 0, 255));
    ASSERT_EQ(line.points.size(), 250);
    const PixelMapping m = ChooseViewerScreen(800).Mapping();
    // The expected y comes from ValueToPixelY with the 800-pixel screen's mapping rather than a
    // fixed pixel; the 250 samples run from x 50 to 299.
    EXPECT_EQ(line.points[0], QPointF(50, ValueToPixelY(1, 0, 1000, m)));
    EXPECT_EQ(line.points[249], QPointF(299, ValueToPixelY(2491, 0, 1000, m)));
}

TEST(GraphDrawing, HiddenChannelsScrollingAndAnEmptyViewChangeWhatIsDrawn) {
    Loaded r(800, GraphKind::Single, 250);
    ViewerSettings s = r.Settings();
    s.shown[0] = false;
    r.doc.ApplySettings(s, r.sink);
    Drawing e = r.Draw();
    EXPECT_EQ(Find(e, "PV"), nullptr) << "a hidden channel has no tag";
    ASSERT_EQ(e.polylines.size(), 1u);
    EXPECT_EQ(e.polylines[0].colour, QColor(0, 0, 255));

    // The first point of every view carries a mark: after one line right it is sample 1.
    ASSERT_TRUE(r.doc.Scroll(ScrollRequest::LineRight, 0, r.sink));
    e = r.Draw();
    const DrawnText* first = Find(e, TimeOf(1));
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(first->Centre(), 50, 1);
    EXPECT_NE(Find(e, TimeOf(101)), nullptr);
    EXPECT_EQ(Find(e, TimeOf(0)), nullptr);

    // A recording without samples: frame, scale texts and tags, but no marks and no title.
    Loaded empty(800, GraphKind::Trend, 0);
    // A trend recording with no samples still draws its frame, scale texts and the three tags.
    e = empty.Draw();
    EXPECT_NE(Find(e, "FR-H"), nullptr);
    EXPECT_NE(Find(e, "CH3"), nullptr);
    EXPECT_EQ(Find(e, QString::fromUtf8("※ Line 3 trend ※")), nullptr);
    EXPECT_TRUE(e.polylines.empty());
}

TEST(GraphDrawing, WholeDataStretchesOrThinsTheRecordingOverThePlot) {
    struct Case {
        int width;
        int samples;
        int points;      // vertices per line
        double lastX;    // x of the last vertex
        int lastSample;  // sample of the last vertex
        std::vector<double> marks;
    } cases[] = {
        // 1000 samples on 501 columns: every 2nd sample; the load stops at the end of the
        // file, so 500 points are drawn (samples 0, 2, ..., 998).
        {640, 1000, 500, 549, 998, {150, 250, 350, 450}},
        // 100 samples on 501 columns: x step 5, a mark every 20 points.
        {640, 100, 100, 545, 99, {150, 250, 350, 450}},
        {800, 1000, 500, 549, 998, {150, 250, 350, 450}},
    };
    for (const Case& c : cases) {
        Loaded r(c.width, GraphKind::Trend, c.samples);
        ViewerSettings s = r.Settings();
        s.wholeData = true;
        r.doc.ApplySettings(s, r.sink);
        const Drawing e = r.Draw();
        ASSERT_EQ(e.polylines.size(), 3u) << c.width << "/" << c.samples;
        const QPolygonF& line = e.polylines[0].points;
        ASSERT_EQ(line.size(), c.points) << c.width << "/" << c.samples;
        EXPECT_EQ(line.back().x(), c.lastX) << c.width << "/" << c.samples;
        // The last sample's mark lies 200 samples before it when every second sample is drawn (998
        // to 800) and 20 samples before it at x step 5 (99 to 80); the offsets subtract 198 and 19
        // because the mark follows the last drawn point.
        EXPECT_NE(Find(e, TimeOf(c.lastSample - (c.samples > 501 ? 198 : 19))), nullptr)
            << c.width << "/" << c.samples;
        // Both spacings put a mark every 100 pixels, so the dotted lines land on the same x in all
        // three cases.
        EXPECT_EQ(MarkLines(e), c.marks) << c.width << "/" << c.samples;
    }
}

TEST(GraphDrawing, PrintScalesEveryCoordinateAndShiftsByTheOffsets) {
    Loaded r(640, GraphKind::Single, 10);
    DrawParams print;
    // Every coordinate is offset first and then scaled: x becomes 2 × (x + 15) and y becomes 3 ×
    // (y + 20).
    print.sx = 2;
    print.sy = 3;
    print.ox = 15;
    print.oy = 20;
    const Drawing e = r.Draw(print);
    // The frame's left edge: x = 50 + 15, from y = 50 + 20 - 10 to 300 + 20 + 10.
    bool frame = false;
    for (const DrawnLine& l : e.lines)
        if (l.line == QLineF(130, 180, 130, 990))
            frame = true;
    EXPECT_TRUE(frame);
    const DrawnText* pv = Find(e, "PV");
    ASSERT_NE(pv, nullptr);
    // The tag at (10, 10) moves to 2 × 25 = 50 and 3 × 30 = 90.
    EXPECT_NEAR(pv->left, 50, 0.5);
    EXPECT_NEAR(pv->top, 90, 1);
    const DrawnText* title = Find(e, QString::fromUtf8("※ Oven A ※"));
    ASSERT_NE(title, nullptr);
    // The centre uses integer halving: (550 + 15) / 2 is 282, so the title centre is 564.
    EXPECT_NEAR(title->Centre(), 2 * ((550 + 15) / 2), 1);
    EXPECT_NEAR(title->top, 3 * (300 + 20 + 50), 1);
    ASSERT_EQ(e.polylines.size(), 2u);
    const PixelMapping m = ChooseViewerScreen(640).Mapping();
    // Point 1 sits at screen x 51, so after the offset and scale it is 2 × 66 = 132.
    EXPECT_EQ(e.polylines[0].points[1], QPointF(2 * 66, 3 * (ValueToPixelY(10, 0, 1000, m) + 20)));
}

}  // namespace
