// The desktop knows the program's windows: the desktop file name is the one of the
// desktop entry we ship (a task bar groups the windows with their launcher) and
// the windows carry an icon.
#include "DesktopIdentity.h"
#include "testsupport/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <algorithm>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

TEST(DesktopIdentity, DesktopFileNameIsTheShippedEntryAndWindowsHaveAnIcon)
{
    const QStringList entries = QDir(QStringLiteral(LUMIQO_SOURCE_DIR "/res/desktop")).entryList({"*.desktop"}, QDir::Files);
    ASSERT_EQ(entries.size(), 1) << entries.join(u',').toStdString();
    SetUpDesktopIdentity();
    EXPECT_EQ(QGuiApplication::desktopFileName() + ".desktop", entries[0]);
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    QWidget window;
    EXPECT_FALSE(window.windowIcon().isNull());
    EXPECT_FALSE(window.windowIcon().pixmap(32, 32).isNull());
}

// The installed icons are read from their files: without the icon theme's index
// (hicolor-icon-theme, only a recommendation) the window still shows the program's
// icon in each of its sizes, not the skin's emblem.
TEST(DesktopIdentity, AnInstallationsIconsAreReadWithoutTheIconTheme)
{
    const QString prefix = testsupport::TempRoot() + QStringLiteral("/prefix/");
    const QString programFolder = prefix + QStringLiteral("lib/lumiqo/");
    QDir().mkpath(programFolder);
    SetUpDesktopIdentity();
    const QString id = QGuiApplication::desktopFileName();
    struct Size {
        int side;
        QColor colour;
    };
    const Size sizes[] = {{16, QColor(200, 10, 10)}, {48, QColor(10, 200, 10)}, {256, QColor(10, 10, 200)}};
    for (const Size& s : sizes) {
        const QString folder = prefix + QStringLiteral("share/icons/hicolor/%1x%1/apps/").arg(s.side);
        QDir().mkpath(folder);
        QImage image(s.side, s.side, QImage::Format_ARGB32);
        image.fill(s.colour);
        ASSERT_TRUE(image.save(folder + id + QStringLiteral(".png")));
    }
    const QIcon icon = ProgramIcon(programFolder);
    QList<QSize> available = icon.availableSizes();
    std::sort(available.begin(), available.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
    EXPECT_EQ(available, (QList<QSize>{{16, 16}, {48, 48}, {256, 256}}));
    for (const Size& s : sizes) {
        const QImage shown = icon.pixmap(s.side, s.side).toImage();
        ASSERT_EQ(shown.size(), QSize(s.side, s.side));
        EXPECT_EQ(shown.pixelColor(s.side / 2, s.side / 2), s.colour) << s.side;
    }
}

} // namespace
