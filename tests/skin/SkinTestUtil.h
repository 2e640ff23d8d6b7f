// Helpers of the skin control tests: placeholder art of known sizes, the colour a
// placeholder bitmap shows, real art written into a private skin folder, and a
// shown, active parent panel.
#pragma once

#include "skin/PanelDialog.h"
#include "testsupport/TestSupport.h"

#include "platform/SkinResources.h"

#include <QDir>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace skintest {

// A private skin folder per test: placeholders unless a test writes art into it.
inline void UseFreshSkinFolder()
{
    const QString folder = testsupport::TempRoot() + QStringLiteral("/skin/");
    QDir().mkpath(folder);
    SetSkinFolder(folder);
    ClearSkinCache();
}

inline void PlaceholderSize(int id, int w, int h)
{
    SetPlaceholderSize(id, QSize(w, h));
}

// The fill colour of the placeholder of id (its 1-pixel border is darker).
inline QColor Face(int id)
{
    return PlaceholderBitmap(id, QSize(8, 8)).pixelColor(4, 4);
}

inline void WriteArt(int id, const QImage& image)
{
    ASSERT_TRUE(image.save(SkinFolder() + QString::number(id) + QStringLiteral(".png")));
    ClearSkinCache();
}

inline bool Near(const QColor& a, const QColor& b, int tolerance = 2)
{
    return testsupport::ColorDistance(a, b) <= tolerance;
}

// A top-level panel that is the controls' parent window.
inline std::unique_ptr<CPanelDialog> MakePanel(int w = 300, int h = 200)
{
    auto panel = std::make_unique<CPanelDialog>();
    panel->resize(w, h);
    panel->show();
    panel->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    return panel;
}

// Bounding box of the pixels of rect further than tolerance from background.
inline QRect InkBox(const QImage& image, const QColor& background, int tolerance = 40, QRect rect = QRect())
{
    if (rect.isNull()) rect = image.rect();
    QRect box;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (testsupport::ColorDistance(image.pixelColor(x, y), background) > tolerance) box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace skintest
