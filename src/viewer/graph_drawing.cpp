/*
 * Paints a loaded ViewerDocument with QPainter in fixed view units. Each coordinate gets its
 * offset added and is then multiplied by the whole-number scale through the X and Y lambdas, while
 * TextAt places text at the font's own size. DrawGraphView draws the frame, grid, scale labels and
 * tags first. It then walks the document's points once, collecting one polygon per channel and
 * drawing time marks as it goes. Title and polylines follow only when there was at least one
 * point.
 */
#include "viewer/graph_drawing.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <vector>

namespace {

enum class Align { Left, Center, Right };

// Text placed the way the graph has always placed it: (x, y) is the top of the text and its
// left edge, centre or right edge.
void TextAt(QPainter& p, int x, int y, const QString& text, Align align, bool opaque = false) {
    const QFontMetrics fm(p.font());
    const int w = fm.horizontalAdvance(text);
    int left = x;
    if (align == Align::Center)
        left = x - w / 2;
    if (align == Align::Right)
        left = x - w;
    // An opaque tag first clears its box with the painter's background, which DrawGraphView sets
    // to white, so the tag reads over grid lines.
    if (opaque)
        p.fillRect(QRect(left, y, w, fm.height()), p.background());
    p.drawText(left, y + fm.ascent(), text);
}

QString FromUtf8(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

}  // namespace

// Red sits in the low byte: 0x0000FF00 gives green (0, 255, 0) and 0x00FF0000 gives blue.
QColor FromColorRef(std::uint32_t c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

std::uint32_t ToColorRef(const QColor& colour) {
    return std::uint32_t(colour.red()) | (std::uint32_t(colour.green()) << 8) |
           (std::uint32_t(colour.blue()) << 16);
}

QFont ScreenGraphFont() {
    QFont font;
    font.setFamilies({"FixedSys", "NanumGothicCoding", "NanumGothic", "Monospace"});
    font.setPixelSize(13);
    return font;
}

void DrawGraphView(QPainter& p, const ViewerDocument& doc, const DrawParams& d) {
    if (!doc.Loaded())
        return;
    const ViewerScreen& screen = doc.Screen();
    // The save/restore pair keeps font, pens and background from leaking to the caller; the early
    // return for no points restores as well.
    p.save();
    p.setFont(d.font);
    p.setBackground(Qt::white);
    // Coordinates are laid out in view units and enlarged to the device by whole numbers;
    // texts keep the font's own size, as on the device they are drawn on.
    const auto X = [&](std::int64_t x) { return int(x * d.sx); };
    const auto Y = [&](std::int64_t y) { return int(y * d.sy); };
    const auto Line = [&](int x1, int y1, int x2, int y2) {
        p.drawLine(X(x1), Y(y1), X(x2), Y(y2));
    };

    const int L = 50 + d.ox, T = 50 + d.oy, R = screen.plotRight + d.ox,
              B = screen.plotBottom + d.oy;
    const QPen black(Qt::black, 0, Qt::SolidLine);
    const QPen greyDotted(FromColorRef(0xBFBFBF), 0, Qt::DotLine);

    // Frame.
    p.setPen(black);
    Line(L, T - 10, L, B + 10);
    Line(R, T - 10, R, B + 10);
    Line(L - 10, T, R, T);
    Line(L - 10, B, R, B);

    // Grid.
    p.setPen(greyDotted);
    // Nine inner lines split the plot into ten gridStep bands; the scale labels below sit at zero,
    // five and ten grid steps.
    for (int k = 1; k <= 9; ++k)
        Line(48 + d.ox, T + k * screen.gridStep, R, T + k * screen.gridStep);

    // Scale texts.
    p.setPen(FromColorRef(0x7F7F7F));
    // Each label's top sits 7 view units above its line (43 against 50), and the label is
    // right-aligned 10 units left of the frame.
    TextAt(p, X(L - 10), Y(d.oy + 43), "FR-H", Align::Right);
    TextAt(p, X(L - 10), Y(d.oy + 43 + 5 * screen.gridStep), "50%", Align::Right);
    TextAt(p, X(L - 10), Y(d.oy + 43 + 10 * screen.gridStep), "FR-L", Align::Right);

    // Tags of the shown channels, two rows of five.
    static const int kTagX[] = {10, 10, 110, 110, 210, 210, 310, 310, 410, 410};
    static const int kTagY[] = {10, 25, 10, 25, 10, 25, 10, 25, 10, 25};
    const auto& channels = doc.Channels();
    for (int i = 0; i < doc.ChannelCount(); ++i) {
        const ViewerChannel& ch = channels[std::size_t(i)];
        if (!ch.shown)
            continue;
        p.setPen(FromColorRef(ch.colour));
        TextAt(p, X(kTagX[i] + d.ox), Y(kTagY[i] + d.oy), FromUtf8(ch.tag), Align::Left, true);
    }

    // Vertices, time marks every k points (k x step = about 100 pixels).
    const ViewRange& range = doc.Range();
    std::vector<QPolygon> lines(std::size_t(doc.ChannelCount()));
    bool any = false;
    const std::int64_t step = range.xStep;
    // Point i lies step view units right of the previous one. Marks fall on every k-th point, and
    // the dotted vertical line is left out at index 0, the left frame, and from capacity - 1 on.
    const std::int64_t k = TimeMarkInterval(step);
    doc.Points().ForEach([&](std::size_t index, const GraphPoint& point) {
        any = true;
        const std::int64_t i = std::int64_t(index);
        const std::int64_t x = L + step * i;
        for (int c = 0; c < doc.ChannelCount(); ++c)
            lines[std::size_t(c)] << QPoint(X(x), Y(point.y[std::size_t(c)] + d.oy));
        if (i % k == 0) {
            if (i > 0 && i < screen.capacity - 1) {
                p.setPen(greyDotted);
                p.drawLine(X(x), Y(T - 10), X(x), Y(B + 10));
            }
            p.setPen(FromColorRef(0xBFBFBF));
            TextAt(p, X(x), Y(B + 15), FromUtf8(point.time), Align::Center);
            TextAt(p, X(x), Y(B + 30), FromUtf8(point.date), Align::Center);
        }
    });
    if (!any) {
        p.restore();
        return;
    }

    p.setPen(black);
    TextAt(p, X(R / 2), Y(B + 50), QString::fromUtf8("※ %1 ※").arg(FromUtf8(doc.Title())),
           Align::Center);

    for (int c = 0; c < doc.ChannelCount(); ++c) {
        const ViewerChannel& ch = channels[std::size_t(c)];
        if (!ch.shown)
            continue;
        p.setPen(QPen(FromColorRef(ch.colour), 0, Qt::SolidLine));
        p.drawPolyline(lines[std::size_t(c)]);
    }
    p.restore();
}
