// Small drawing helpers the engine's targets share: the visible part of a scaled
// picture, fonts and pens given the way the Windows drawing calls give them, and the
// dotted crop tracker.
#pragma once

#include "engine/ImageEngine.h"

#include <QFont>
#include <QPen>
#include <QRect>

class QPainter;

namespace enginepaint {

// What of the painter's device can be seen, in the painter's logical coordinates.
QRect VisibleBounds(QPainter* painter);

// Draws the picture scaled into target (nearest neighbour, as the screen drawing does),
// only where it meets clip (when not null) and the visible bounds: a picture shown at
// zoom 16 costs what its visible part costs.
void DrawImagePart(QPainter* painter, const LqImage& image, const QRect& target, const QRect& clip = QRect());

// A font of a cell height and an average character width in pixels (width 0: the
// face's own), as a GDI font request gives them.
QFont MakeFont(int height, int width, const QString& face);

// The pen of a LOGPEN: width 0 or 1 is one device pixel; line ends are not drawn.
QPen PenFromLogPen(const LOGPEN& logPen);

// Rectangle(l, t, r, b) with the painter's pen: outline on the first and last column
// and row of the right/bottom-exclusive rectangle.
void DrawGdiRectangle(QPainter* painter, const RECT& rect);

// The crop tracker: a dotted outline one pixel outside rect and four-pixel handles
// outside it, where the hit test finds them.
void DrawCropTracker(QPainter* painter, const RECT& rect);

} // namespace enginepaint
