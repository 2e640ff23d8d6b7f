#include "TerminationWatcher.h"
#include "skin/ScreenAreaDlg.h"
#include "testsupport/TestSupport.h"

#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <csignal>

namespace {

TEST(TerminationWatcher, SigtermClosesOnTheEventLoop)
{
    int closes = 0;
    {
        TerminationWatcher watcher([&] { ++closes; });
        ASSERT_TRUE(watcher.IsInstalled());
        ::raise(SIGTERM);
        ::raise(SIGTERM);
        EXPECT_EQ(closes, 0) << "nothing runs inside the signal handler";
        EXPECT_TRUE(testsupport::WaitUntil([&] { return closes >= 1; }));
    }
    // Once the watcher is gone the default disposition is back; a second watcher works.
    TerminationWatcher again([&] { closes += 10; });
    ASSERT_TRUE(again.IsInstalled());
    ::raise(SIGTERM);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return closes >= 11; }));
}

// One SIGTERM ends the program also while the screen-area overlay holds a selection
// (its own Cancel only clears the selection): the overlay ends unanswered and the
// main window closes.
TEST(TerminationWatcher, OneSigtermEndsAnAreaSelectionAndClosesTheMainWindow)
{
    QWidget mainWindow;
    mainWindow.show();
    TerminationWatcher watcher([&] { CloseForTermination(&mainWindow); });
    ASSERT_TRUE(watcher.IsInstalled());
    CScreenAreaDlg area;
    const RECT bounds{300, 100, 900, 600};
    area.SetBoundsRect(&bounds);
    bool selected = false;
    QTimer::singleShot(0, &area, [&] {
        QTest::mouseClick(&area, Qt::LeftButton, {}, QPoint(500, 300));
        selected = area.HasSelection();
        ::raise(SIGTERM);
    });
    // A loop the signal did not end is ended here, so the test fails instead of hanging.
    bool stuck = false;
    QTimer::singleShot(5000, &area, [&] {
        stuck = area.isVisible();
        if (stuck) area.done(QDialog::Accepted);
    });
    const int result = area.DoModal();
    EXPECT_TRUE(selected) << "the overlay held a selection";
    EXPECT_FALSE(stuck) << "the overlay stayed after SIGTERM";
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_FALSE(mainWindow.isVisible()) << "the main window closed";
}

} // namespace
