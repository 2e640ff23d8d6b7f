// The mouse wheel over the control pane: a notch over a combo box or a slider that
// the user is not working with scrolls the pane and changes no camera setting; the
// control with the keyboard focus takes the wheel.
#include "LiveRoadFixture.h"

#include "ControlPage.h"

#include "skin/SkinComboBox.h"
#include "skin/SkinSlider.h"

#include <QApplication>
#include <QSpontaneKeyEvent>
#include <QWheelEvent>

using namespace testsupport;

namespace {

// One notch toward the user, at point (in control's coordinates), delivered as the
// window system delivers it: to the control under the pointer, on to its parents
// while nobody takes it.
void WheelDown(QWidget* control, QPoint point)
{
    QWheelEvent wheel(QPointF(point), QPointF(control->mapToGlobal(point)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // From the window system (as QTest delivers its input): the application hands
    // it on to the parents while nobody takes it.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(control, &wheel);
    PumpEvents(10);
}

TEST_F(LiveRoadTest, WheelOverAnUnfocusedComboOrSliderScrollsThePane)
{
    // A short screen: the Capture page's sections are taller than the pane.
    MakeFrame(1280, 480);
    CCameraControlPanel* panel = Panel();
    ASSERT_NE(panel, nullptr);
    CCapturePage* page = Page();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->GetScrollInfo().max >= page->GetScrollInfo().page)
        << "the pane needs scrolling: " << page->GetScrollInfo().max << " / " << page->GetScrollInfo().page << " in "
        << page->height();
    CSkinComboBox* combo = panel->PreviewCombo();
    ASSERT_GT(combo->GetCount(), 1);
    frame->activateWindow();
    page->setFocus();
    ASSERT_FALSE(combo->hasFocus());

    CameraMgrParameter before;
    OscuraGetMgrParameter(&before);
    const int selected = combo->GetCurSel();
    const int comboY = combo->mapTo(page, QPoint(0, 0)).y();
    const int scrolled = page->GetScrollInfo().pos;
    WheelDown(combo, combo->rect().center());
    EXPECT_EQ(combo->GetCurSel(), selected) << "the preview resolution stays";
    CameraMgrParameter after;
    OscuraGetMgrParameter(&after);
    EXPECT_EQ(after.resPreview, before.resPreview);
    EXPECT_GT(page->GetScrollInfo().pos, scrolled) << "the pane scrolled down";
    EXPECT_LT(combo->mapTo(page, QPoint(0, 0)).y(), comboY) << "the combo moved up with the pane";

    // A slider passed over likewise.
    CSkinSlider* slider = panel->ExposureSlider();
    const int position = slider->GetPos();
    const int pane = page->GetScrollInfo().pos;
    WheelDown(slider, slider->rect().center());
    EXPECT_EQ(slider->GetPos(), position);
    EXPECT_TRUE(page->GetScrollInfo().pos > pane || pane == page->GetScrollInfo().max - page->GetScrollInfo().page + 1)
        << pane << " " << page->GetScrollInfo().pos << " " << page->GetScrollInfo().max << " " << page->GetScrollInfo().page << " enabled " << slider->isEnabled();

    // The combo the user clicked into (it has the focus) takes the wheel; the pane stays.
    combo->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(WaitUntil([&] { return combo->hasFocus(); }, 2000));
    combo->SetCurSel(0);
    const int still = page->GetScrollInfo().pos;
    WheelDown(combo, combo->rect().center());
    EXPECT_EQ(combo->GetCurSel(), 1);
    EXPECT_EQ(page->GetScrollInfo().pos, still);
}

} // namespace
