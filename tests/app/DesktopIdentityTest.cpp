// The desktop knows the program's windows: the desktop file name is the one of the
// desktop entry we ship (a task bar groups the windows with their launcher) and
// the windows carry an icon.
#include "DesktopIdentity.h"
#include "testsupport/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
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

} // namespace
