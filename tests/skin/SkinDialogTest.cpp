/*
 * Checks how a CSkinDialog ends, what shape it has and what moves it. CountingDialog counts the
 * calls that finish the dialog and then passes them to the base class, which does the closing. The
 * fixture keeps one such dialog with a button in its lower right corner, and a test may run it
 * more than once. Keys go in through a modal run or a shown window, and drags are made from a
 * press, a hand-built move and a release.
 */
#include "skin/SkinDialog.h"

#include "SkinTestUtil.h"

#include <QPushButton>
#include <QTimer>

using namespace skintest;

namespace {

// Counts the finishing calls and can refuse the Cancel (a wizard step that asks to retry).
class CountingDialog : public CSkinDialog {
public:
    int oks = 0;
    int cancels = 0;
    bool refuseCancel = false;

protected:
    void OnOK() override
    {
        ++oks;
        CSkinDialog::OnOK();
    }
    void OnCancel() override
    {
        ++cancels;
        // The attempt is counted even when it is refused. Leaving out the base call is what keeps
        // the dialog open.
        if (!refuseCancel) CSkinDialog::OnCancel();
    }
};

class SkinDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseFreshSkinFolder();
        dlg.resize(200, 120);
        button = new QPushButton(QStringLiteral("x"), &dlg);
        // Covers (150, 90) to (190, 110), clear of the body drag from (20, 20) to (50, 40).
        button->setGeometry(150, 90, 40, 20);
    }

    // Runs the dialog modally and types the key once it shows.
    int RunWithKey(int key)
    {
        // DoModal returns only when the dialog has ended, so the key must be queued beforehand. A
        // key that does not end the dialog would leave this call waiting.
        QTimer::singleShot(0, &dlg, [this, key] { QTest::keyClick(&dlg, static_cast<Qt::Key>(key)); });
        return dlg.DoModal();
    }

    // A left-button drag on the dialog's own body, from one point to another.
    void DragBody(QPoint from, QPoint to)
    {
        QTest::mousePress(&dlg, Qt::LeftButton, {}, from);
        // The move has to carry the held left button, and its global point is worked out before
        // the dialog moves.
        QMouseEvent move(QEvent::MouseMove, QPointF(to), dlg.mapToGlobal(QPointF(to)), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&dlg, &move);
        QTest::mouseRelease(&dlg, Qt::LeftButton, {}, to);
    }

    CountingDialog dlg;
    QPushButton* button = nullptr;
};

TEST_F(SkinDialogTest, EnterRunsOkAndEscapeRunsCancel)
{
    EXPECT_EQ(IDOK, RunWithKey(Qt::Key_Return));
    EXPECT_EQ(1, dlg.oks);
    // The same dialog runs a second time, so ending with OK must leave it fit to run again.
    EXPECT_EQ(IDCANCEL, RunWithKey(Qt::Key_Escape));
    EXPECT_EQ(1, dlg.cancels);
}

TEST_F(SkinDialogTest, RefusedCancelKeepsTheDialogOpenOnEscapeAndCloseBox)
{
    dlg.refuseCancel = true;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    QTest::keyClick(&dlg, Qt::Key_Escape);
    dlg.close();
    // Escape and close() each ask once, and both are refused.
    EXPECT_EQ(2, dlg.cancels);
    EXPECT_TRUE(dlg.isVisible());
}

TEST_F(SkinDialogTest, RoundedShapeAndDragByFreePointsOnly)
{
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_FALSE(dlg.mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(dlg.mask().contains(QPoint(100, 60)));

    const QPoint start = dlg.pos();
    DragBody(QPoint(20, 20), QPoint(50, 40));
    // The dialog moves by the pointer's travel: (50 - 20, 40 - 20) = (30, 20).
    EXPECT_EQ(start + QPoint(30, 20), dlg.pos());

    // A press on a control is the control's.
    const QPoint moved = dlg.pos();
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    QMouseEvent move2(QEvent::MouseMove, QPointF(80, 80), dlg.mapToGlobal(QPointF(80, 80)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // The move goes to the dialog itself with the left button held. It must still stay put,
    // because the press went to the button and started no drag.
    QApplication::sendEvent(&dlg, &move2);
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(moved, dlg.pos());
}

TEST_F(SkinDialogTest, ACaptionedTemplateIsAToolWindowWithTitleAndCloseBox)
{
    dlg.setWindowTitle(QStringLiteral("Fluorescence Wizard"));
    dlg.SetCaptionedToolWindow();
    dlg.resize(200, 120);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    const Qt::WindowFlags flags = dlg.windowFlags();
    EXPECT_EQ(Qt::Tool, dlg.windowType());
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(dlg.isModal());
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Fluorescence Wizard"));
    // In Qt an empty mask means that none is set, so the window keeps its full rectangle.
    EXPECT_TRUE(dlg.mask().isEmpty()) << "rectangular, not the rounded skin shape";

    // The title bar moves it, not a press on the dialog's body.
    const QPoint start = dlg.pos();
    // This is the same drag that moves the uncaptioned dialog by (30, 20).
    DragBody(QPoint(20, 20), QPoint(50, 40));
    EXPECT_EQ(start, dlg.pos());

    // The close box cancels.
    dlg.close();
    EXPECT_EQ(1, dlg.cancels);
    EXPECT_FALSE(dlg.isVisible());
}

} // namespace
