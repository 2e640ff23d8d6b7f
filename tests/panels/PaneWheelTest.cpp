// The mouse wheel over the control pane: a notch over a combo box or a slider that
// the user is not working with scrolls the pane and changes no camera setting; the
// control with the keyboard focus takes the wheel; a notch scrolls about a row of
// controls; folding a section and loading a team leave the pane where it was.
#include "LiveRoadFixture.h"

#include "ControlPage.h"
#include "ParamTeamPanel.h"

#include "skin/CollapsiblePanelDlg.h"

#include "skin/SkinComboBox.h"
#include "skin/SkinSlider.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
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
    ASSERT_TRUE(WaitUntil([&] { return combo->hasFocus(); }));
    combo->SetCurSel(0);
    const int still = page->GetScrollInfo().pos;
    WheelDown(combo, combo->rect().center());
    EXPECT_EQ(combo->GetCurSel(), 1);
    EXPECT_EQ(page->GetScrollInfo().pos, still);
}

// Where a widget of the pane stands on screen.
int ScreenY(const QWidget* w)
{
    return w->mapToGlobal(QPoint(0, 0)).y();
}

TEST_F(LiveRoadTest, ANotchScrollsTheDesktopsLinesAndThePaneKeepsItsPlace)
{
    MakeFrame(1280, 480);
    CCapturePage* page = Page();
    ASSERT_NE(page, nullptr);
    for (int id = 0; id < page->SectionCount(); ++id) page->Section(id)->SetExpanded(TRUE);
    PumpEvents(20);
    ASSERT_TRUE(page->IsScrollNeeded());
    frame->activateWindow();
    page->setFocus();
    const QPoint margin(2, page->height() / 2); // beside the sections
    const QWidget* main = page->Section(ICapturePageHost::SECTION_MAIN_CONTROL);

    // A notch moves the content by the desktop's wheel lines of 10 pixels: about a
    // row of controls at the usual three.
    const int usual = QApplication::wheelScrollLines();
    for (int lines : {3, 1, 5}) {
        QApplication::setWheelScrollLines(lines);
        page->OnVScroll(SB_TOP, 0);
        const int before = ScreenY(main);
        WheelDown(page, margin);
        EXPECT_EQ(before - ScreenY(main), lines * 10) << lines << " lines";
    }
    QApplication::setWheelScrollLines(usual);
    page->OnVScroll(SB_TOP, 0);
    const int top = ScreenY(main);
    WheelDown(page, margin);
    EXPECT_GE(top - ScreenY(main), 24) << "a row of controls";

    // Scrolled down, folding and unfolding a section and loading a team leave the
    // sections above where they stand on screen.
    const int held = std::min(12, page->GetScrollInfo().max - page->GetScrollInfo().page);
    ASSERT_GT(held, 2);
    page->OnVScroll(SB_THUMBTRACK, held);
    const int shown = ScreenY(main);
    CCollapsiblePanelDlg* exposure = page->Section(ICapturePageHost::SECTION_EXPOSURE);
    QTest::mouseClick(exposure->FoldButton(), Qt::LeftButton);
    PumpEvents(10);
    ASSERT_FALSE(exposure->IsExpanded());
    EXPECT_EQ(ScreenY(main), shown) << "after a fold";
    QTest::mouseClick(exposure->FoldButton(), Qt::LeftButton);
    PumpEvents(10);
    ASSERT_TRUE(exposure->IsExpanded());
    EXPECT_EQ(ScreenY(main), shown) << "after an unfold";

    auto* team = dynamic_cast<CParamTeamPanel*>(page->Panels().paramTeam.window);
    ASSERT_NE(team, nullptr);
    team->NameCombo()->lineEdit()->setText(QStringLiteral("pane"));
    team->OnSave();
    page->OnVScroll(SB_THUMBTRACK, held);
    ASSERT_EQ(ScreenY(main), shown);
    QTest::mouseClick(team->Button(CParamTeamPanel::IDC_LOAD), Qt::LeftButton);
    PumpEvents(10);
    EXPECT_EQ(ScreenY(main), shown) << "after Load";
}

} // namespace
