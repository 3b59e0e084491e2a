// Drawing of the viewer's graph: frame, dotted grid, scale texts, channel tags, time and
// date marks, title and one polyline per shown channel. The same drawing serves the screen
// (scale 1, no offset) and the printer (whole-number scales and the print offsets).
#pragma once

#include <QColor>
#include <QFont>
#include <cstdint>

#include "viewer/viewer_document.h"

class QPainter;

struct DrawParams {
    int sx = 1;  // every coordinate is drawn at (x * sx, y * sy)
    int sy = 1;
    int ox = 0;  // offsets added before scaling
    int oy = 0;
    QFont font;
};

// 0x00BBGGRR to a colour.
QColor FromColorRef(std::uint32_t colorRef);
std::uint32_t ToColorRef(const QColor& colour);

// The screen font: "FixedSys" of height 13, with fallbacks that hold Hangul.
QFont ScreenGraphFont();

// Draws the loaded view of `doc`; draws nothing when no recording is loaded.
void DrawGraphView(QPainter& painter, const ViewerDocument& doc, const DrawParams& params);
