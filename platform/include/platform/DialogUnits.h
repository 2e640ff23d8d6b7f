// Dialog units to pixels with fixed base units per template font, so every layout
// comes out the same on every machine whatever fonts are installed:
// x = MulDiv(dx, baseX, 4), y = MulDiv(dy, baseY, 8).
#pragma once

#include "platform/PlatformExport.h"
#include "platform/WinCompat.h"

#include <QFont>
#include <QString>

class LUMIQO_PLATFORM_EXPORT DialogUnits {
public:
    // Template font by its Windows face name and point size ("Arial", 8).
    DialogUnits(const QString& faceName, int pointSize);

    int BaseX() const { return m_baseX; }
    int BaseY() const { return m_baseY; }
    int ToPixelsX(int du) const { return MulDiv(du, m_baseX, 4); }
    int ToPixelsY(int du) const { return MulDiv(du, m_baseY, 8); }
    RECT MapRect(const RECT& du) const;
    // The font the controls of such a template draw with (Windows faces mapped to
    // their metric-compatible Liberation faces), sized in pixels.
    QFont Font() const;

private:
    QString m_face;
    int m_pointSize;
    int m_baseX;
    int m_baseY;
};

// "Arial", "Microsoft Sans Serif", "MS Sans Serif", "MS Shell Dlg" -> Liberation Sans;
// "Times New Roman" -> Liberation Serif; "Courier New" -> Liberation Mono.
LUMIQO_PLATFORM_EXPORT QString MapFontFamily(const QString& windowsFace);
// A Windows point size at 96 dpi as a pixel size.
LUMIQO_PLATFORM_EXPORT int PointsToPixels(int points);
// A QFont for a Windows face, sized in pixels so it looks the same on every screen.
LUMIQO_PLATFORM_EXPORT QFont MakeFont(const QString& windowsFace, int pointSize, bool bold = false);
