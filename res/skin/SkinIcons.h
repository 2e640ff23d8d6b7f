// Vector glyphs of the skin, drawn on a 24 x 24 design grid and scaled into a box.
#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <initializer_list>

class QPainter;

struct GlyphInk {
    QColor ink;        // strokes and solid parts
    QColor accent;     // the one coloured part of a glyph (play green, record red, ...)
    QColor ground;     // what the glyph sits on, for cut-outs
    qreal stroke = 2.0; // stroke width in grid units
};

// Draws the named glyph into box (kept square, centred). Returns false for an
// unknown name and draws nothing then.
bool DrawGlyph(QPainter& painter, const QString& name, const QRectF& box, const GlyphInk& ink);

// A path through the points, closed when asked.
QPainterPath PathThrough(std::initializer_list<QPointF> points, bool closed = false);
