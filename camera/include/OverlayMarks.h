// The circle and cross marks the main program lays over the live picture and a
// still capture burns into the saved picture. The caller owns the object; the
// camera library only scales and draws it. Geometry follows the GDI rules the
// marks were designed with: a hollow ellipse inside its bounding box, strokes
// whose end point is left out.
#pragma once

#include "platform/WinCompat.h"

#include <QColor>
#include <QPainter>
#include <QPen>
#include <QPoint>
#include <algorithm>
#include <cstdint>
#include <vector>

// The GDI pen record (LOGPEN; its own name, since the image engine declares one):
// pen as a logical description: style (PS_SOLID 0), width in pixels (0 draws one
// pixel wide), colour (0x00BBGGRR).
struct OverlayLogPen {
    UINT lopnStyle = 0;
    POINT lopnWidth{1, 0};
    COLORREF lopnColor = 0x000000FF;
};
struct OverlayLogBrush {
    UINT lbStyle = 0;
    COLORREF lbColor = 0;
    std::uintptr_t lbHatch = 0;
};

struct CrossMark {
    int width = 0;  // length of the horizontal stroke
    int height = 0; // length of the vertical stroke
    int hX = 0, hY = 0; // centre of the horizontal stroke
    int vX = 0, vY = 0; // centre of the vertical stroke
    int scaledWidth = 0, scaledHeight = 0;
    int scaledHX = 0, scaledHY = 0;
    int scaledVX = 0, scaledVY = 0;
};

class COverlayMarks {
public:
    int radius = 0;
    int centerX = 0;
    int centerY = 0;
    int scaledRadius = 0;
    int scaledCenterX = 0;
    int scaledCenterY = 0;
    int visible = 1;
    float scale = 1.0f;
    OverlayLogPen pen;
    OverlayLogBrush brush;
    std::vector<CrossMark> crossMarks;

    void SetScale(float factor)
    {
        scale = factor;
        auto s = [factor](int v) { return int(float(v) * factor + 0.5f); };
        scaledRadius = s(radius);
        scaledCenterX = s(centerX);
        scaledCenterY = s(centerY);
        for (CrossMark& m : crossMarks) {
            m.scaledWidth = s(m.width);
            m.scaledHeight = s(m.height);
            m.scaledHX = s(m.hX);
            m.scaledHY = s(m.hY);
            m.scaledVX = s(m.vX);
            m.scaledVY = s(m.vY);
        }
    }

    // Draws at `origin` (the picture's top-left in the painter's pixels).
    void Draw(QPainter* painter, QPoint origin) const
    {
        if (!visible || !painter)
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        const QColor colour(int(pen.lopnColor & 0xFF), int((pen.lopnColor >> 8) & 0xFF),
                            int((pen.lopnColor >> 16) & 0xFF));
        const int w = std::max<int>(1, pen.lopnWidth.x);
        QPen p(colour, w == 1 ? 0 : w, pen.lopnStyle == 5 ? Qt::NoPen : Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        painter->setPen(p);
        painter->setBrush(Qt::NoBrush);
        const int x0 = origin.x(), y0 = origin.y();
        // GDI's Ellipse(l, t, r, b) fits inside the box right/bottom exclusive.
        const int l = x0 + scaledCenterX - scaledRadius, t = y0 + scaledCenterY - scaledRadius;
        const int d = 2 * scaledRadius;
        if (d > 1)
            painter->drawEllipse(QRect(l, t, d - 1, d - 1));
        for (const CrossMark& m : crossMarks) {
            // LineTo leaves out the end point.
            const int hx0 = x0 + m.scaledHX - m.scaledWidth / 2, hx1 = x0 + m.scaledHX + m.scaledWidth / 2;
            const int hy = y0 + m.scaledHY;
            if (hx1 > hx0)
                painter->drawLine(hx0, hy, hx1, hy); // Qt leaves out the end point too
            const int vy0 = y0 + m.scaledVY - m.scaledHeight / 2, vy1 = y0 + m.scaledVY + m.scaledHeight / 2;
            const int vx = x0 + m.scaledVX;
            if (vy1 > vy0)
                painter->drawLine(vx, vy0, vx, vy1);
        }
        painter->restore();
    }
};
