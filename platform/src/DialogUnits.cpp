/*
 * Turns point sizes and dialog-template units into pixels at a fixed 96 dpi and maps Windows font
 * names to Liberation families. The constructor scales its base units from the face's table entry
 * with the nearest point size, or from 6 by 13 at 8 points for an unknown face.
 */
#include "platform/DialogUnits.h"

namespace {

struct BaseUnits {
    const char* face;
    int points;
    int x;
    int y;
};

// Base units of the template fonts at 96 dpi, fixed so layouts never depend on the
// fonts a machine has. Other sizes scale from the nearest face entry.
constexpr BaseUnits kBaseUnits[] = {
    {"MS Shell Dlg", 8, 6, 13},
    {"MS Sans Serif", 8, 6, 13},
    {"Microsoft Sans Serif", 8, 6, 13},
    {"Tahoma", 8, 6, 13},
    {"Arial", 8, 6, 14},
    {"Arial", 9, 6, 15},
    {"Arial", 10, 7, 16},
    {"Arial", 12, 8, 18},
};

} // namespace

QString MapFontFamily(const QString& face)
{
    const QString f = face.trimmed();
    if (f.compare(QLatin1String("Times New Roman"), Qt::CaseInsensitive) == 0) return QStringLiteral("Liberation Serif");
    if (f.compare(QLatin1String("Courier New"), Qt::CaseInsensitive) == 0) return QStringLiteral("Liberation Mono");
    return QStringLiteral("Liberation Sans");
}

int PointsToPixels(int points)
{
    // A point is 1/72 inch: 9 points give 12 pixels, 10 give 13.33, rounded to 13.
    return MulDiv(points, 96, 72);
}

QFont MakeFont(const QString& windowsFace, int pointSize, bool bold)
{
    QFont font(MapFontFamily(windowsFace));
    font.setPixelSize(std::max(1, PointsToPixels(pointSize)));
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

DialogUnits::DialogUnits(const QString& faceName, int pointSize) : m_face(faceName), m_pointSize(pointSize), m_baseX(6), m_baseY(13)
{
    const BaseUnits* best = nullptr;
    for (const BaseUnits& b : kBaseUnits) {
        if (faceName.compare(QLatin1String(b.face), Qt::CaseInsensitive) != 0) continue;
        // On a tie the earlier entry stays: Arial at 11 points scales the 10-point row, giving 7.7
        // and 17.6, rounded to 8 by 18.
        if (!best || std::abs(b.points - pointSize) < std::abs(best->points - pointSize)) best = &b;
    }
    if (best) {
        m_baseX = MulDiv(best->x, pointSize, best->points);
        m_baseY = MulDiv(best->y, pointSize, best->points);
    } else {
        m_baseX = MulDiv(6, pointSize, 8);
        m_baseY = MulDiv(13, pointSize, 8);
    }
    m_baseX = std::max(1, m_baseX);
    m_baseY = std::max(1, m_baseY);
}

RECT DialogUnits::MapRect(const RECT& du) const
{
    // Edges are mapped, not sizes, so rectangles that share an edge in dialog units still share it
    // in pixels.
    return RECT{ToPixelsX(du.left), ToPixelsY(du.top), ToPixelsX(du.right), ToPixelsY(du.bottom)};
}

QFont DialogUnits::Font() const
{
    return MakeFont(m_face, m_pointSize);
}
