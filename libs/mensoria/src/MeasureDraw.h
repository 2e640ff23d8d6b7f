// Drawing of measurement items, their value labels and the scale bar with a
// QPainter, at a scale and an origin: a point p of the image lands on
// origin + p x scale. Lines are drawn 1 pixel wide without smoothing, so they sit
// on the same pixels at every scale; labels keep their size in drawing pixels.
#pragma once

#include "MeasureItem.h"

#include <QColor>
#include <QFont>
#include <QPointF>

class QPainter;

namespace mensoria {

struct DrawContext {
    QPainter* painter = nullptr;
    QPointF origin;
    double scale = 1.0;
    LabelFormat format;
    std::uint64_t labelGeneration = 1; // labels cached under another value are rebuilt
    double labelDescent = 0.0;         // of the label font
};

// Item colour, the selected item's colour, the counting classes' colours.
QColor ItemColor();
QColor SelectedColor();
QColor ClassColor(int classIndex);
QFont LabelFont();

// A finished item with its labels (from the item's cache).
void DrawItem(const DrawContext& context, const MeasureItem& item, bool selected);
// An item being drawn: what its points make so far, with its live label when
// complete.
void DrawPending(const DrawContext& context, const MeasureItem& item);
// A bar of a round calibrated length at the bottom-left of the painter's window.
void DrawScaleBar(const DrawContext& context);
// The round length (1, 2 or 5 x 10^k) not above value; 0 for values that are not
// positive.
double RoundLengthBelow(double value);

} // namespace mensoria
