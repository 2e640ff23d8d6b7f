/*
 * Checks a panel frame that folds down to its header and opens again around a hosted panel. The
 * fixture builds the frame in a fixed calling order under a page whose window is watched by a
 * MessageSpy. Folding is driven by the button, by SetExpanded and by a click on the caption, which
 * waits for a timer. The tests compare the frame's height with the header height or fullHeight,
 * and the toggle messages with the section id and new state. The rest covers layout and painting.
 */
#include "skin/CollapsiblePanelDlg.h"
#include "skin/SkinMessages.h"

#include "SkinTestUtil.h"

#include <QLabel>

using testsupport::Grab;
using testsupport::MessageSpy;
using testsupport::PixelAt;
using namespace skintest;

namespace {

class CollapsiblePanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseFreshSkinFolder();
        PlaceholderSize(225, 10, 8);
        PlaceholderSize(224, 10, 8);
        page = MakePanel(230, 600);
        // The spy must exist before the frame is opened below, because the first toggle message
        // comes from that call and one test expects to find it.
        spy = std::make_unique<MessageSpy>(page->GetSafeHwnd());
        // The pages' calling order.
        frame = new CCollapsiblePanelDlg();
        frame->Create(page.get());
        frame->show();
        // The section id is set before SetExpanded, so the opening message already carries 2.
        frame->SetSectionId(2);
        frame->SetCaption(QStringLiteral("Exposure"));
        hosted = new CPanelDialog(frame);
        hosted->resize(198, 150);
        hosted->show();
        // The full height is the header, the hosted panel's 150 pixels and 2 more for the gap. It
        // is taken while the frame is open, and later tests expect unfolding to return to it.
        frame->setGeometry(6, 0, 198, frame->GetHeaderHeight() + hosted->height() + 2);
        fullHeight = frame->height();
        frame->SetExpanded(TRUE);
        frame->SetChild(hosted);
        testsupport::PumpEvents();
    }

    std::vector<std::pair<WPARAM, LPARAM>> Toggles() const
    {
        std::vector<std::pair<WPARAM, LPARAM>> out;
        // Each pair is the section id and the new state, 1 for open and 0 for folded. EXPECT is
        // used because a fatal assertion can't stand in a function that returns a value.
        for (const auto& m : spy->MessagesOf(WM_PANEL_TOGGLED)) {
            EXPECT_TRUE(m.sent);
            out.emplace_back(m.wParam, m.lParam);
        }
        return out;
    }

    QWidget* Separator() const { return frame->GetDlgItem(CCollapsiblePanelDlg::IDC_SEPARATOR); }

    std::unique_ptr<CPanelDialog> page;
    std::unique_ptr<MessageSpy> spy;
    CCollapsiblePanelDlg* frame = nullptr;
    CPanelDialog* hosted = nullptr;
    int fullHeight = 0;
};

TEST_F(CollapsiblePanelTest, TemplateGeometryInArialTenDialogUnits)
{
    const DialogUnits du(QStringLiteral("Arial"), 10);
    const QRect sep = Separator()->geometry();
    EXPECT_EQ(du.ToPixelsY(10), sep.top());
    // Top plus height is used since QRect's bottom() is one less than the edge. The separator is
    // one dialog unit tall, and its lower edge sets the header height although the widget itself
    // stays hidden.
    EXPECT_EQ(du.ToPixelsY(11), sep.top() + sep.height());
    EXPECT_EQ(sep.top() + sep.height(), frame->GetHeaderHeight());
    EXPECT_FALSE(Separator()->isVisible());
    // Without a mask the button keeps the template's rectangle.
    EXPECT_EQ(frame->MapDialogRect(105, 3, 13, 11), frame->FoldButton()->geometry());
    CCollapsiblePanelDlg fresh(page.get());
    EXPECT_EQ(QSize(du.ToPixelsX(118), du.ToPixelsY(110)), fresh.size());
    EXPECT_FALSE(fresh.isVisible()); // not visible at creation
}

TEST_F(CollapsiblePanelTest, FoldAndUnfoldByTheButton)
{
    EXPECT_EQ((std::vector<std::pair<WPARAM, LPARAM>>{{2, 1}}), Toggles()); // from SetExpanded(TRUE)
    spy->Clear();
    QTest::mouseClick(frame->FoldButton(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(0, frame->IsExpanded());
    EXPECT_EQ(frame->GetHeaderHeight(), frame->height());
    EXPECT_EQ(198, frame->width());
    EXPECT_EQ((std::vector<std::pair<WPARAM, LPARAM>>{{2, 0}}), Toggles());
    // Waiting past the double-click interval keeps the second click from counting as half of a
    // double-click.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    spy->Clear();
    QTest::mouseClick(frame->FoldButton(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(1, frame->IsExpanded());
    EXPECT_EQ(fullHeight, frame->height());
    EXPECT_EQ((std::vector<std::pair<WPARAM, LPARAM>>{{2, 1}}), Toggles());
}

TEST_F(CollapsiblePanelTest, SetExpandedSameValueSendsNothing)
{
    spy->Clear();
    frame->SetExpanded(TRUE);
    EXPECT_TRUE(Toggles().empty());
    frame->SetExpanded(FALSE);
    EXPECT_EQ(frame->GetHeaderHeight(), frame->height());
    EXPECT_EQ(0, frame->FoldButton()->GetCheck());
    EXPECT_EQ((std::vector<std::pair<WPARAM, LPARAM>>{{2, 0}}), Toggles());
}

TEST_F(CollapsiblePanelTest, CaptionClickTogglesAfterThePause)
{
    spy->Clear();
    QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(30, 5)); // on the caption text
    EXPECT_EQ(0, frame->IsExpanded());
    EXPECT_EQ(0, frame->FoldButton()->GetCheck()); // the arrow turns at once
    EXPECT_EQ(fullHeight, frame->height());         // the frame folds after the pause
    EXPECT_TRUE(frame->IsTimerActive(CCollapsiblePanelDlg::kFoldTimer));
    EXPECT_EQ(100, frame->TimerInterval(CCollapsiblePanelDlg::kFoldTimer));
    EXPECT_TRUE(Toggles().empty());
    // Calling the handler directly makes the fold happen without waiting for the 100 ms. The
    // handler also has to stop its timer, or the frame would be handled a second time.
    frame->OnTimer(CCollapsiblePanelDlg::kFoldTimer);
    EXPECT_FALSE(frame->IsTimerActive(CCollapsiblePanelDlg::kFoldTimer));
    EXPECT_EQ(frame->GetHeaderHeight(), frame->height());
    EXPECT_EQ((std::vector<std::pair<WPARAM, LPARAM>>{{2, 0}}), Toggles());
    // And the real timer does the same.
    spy->Clear();
    QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(30, 5));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return frame->height() == fullHeight; }));
    EXPECT_EQ((std::vector<std::pair<WPARAM, LPARAM>>{{2, 1}}), Toggles());
}

TEST_F(CollapsiblePanelTest, WithoutFoldButtonACaptionClickDoesNothing)
{
    frame->ShowFoldButton(FALSE);
    EXPECT_FALSE(frame->FoldButton()->isVisible());
    EXPECT_FALSE(frame->FoldButton()->isEnabled());
    spy->Clear();
    QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(30, 5));
    EXPECT_FALSE(frame->IsTimerActive(CCollapsiblePanelDlg::kFoldTimer));
    // 150 ms is longer than the fold pause of 100 ms, so a timer started by mistake would have
    // fired by now.
    testsupport::PumpEvents(150);
    EXPECT_EQ(1, frame->IsExpanded());
    EXPECT_TRUE(Toggles().empty());
}

TEST_F(CollapsiblePanelTest, ClicksInTheHostedPanelDoNotFold)
{
    QTest::mouseClick(hosted, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_FALSE(frame->IsTimerActive(CCollapsiblePanelDlg::kFoldTimer));
    EXPECT_EQ(1, frame->IsExpanded());
}

TEST_F(CollapsiblePanelTest, HostedPanelSitsTwoPixelsBelowTheSeparatorTopAfterResizes)
{
    const QRect sep = Separator()->geometry();
    EXPECT_EQ(QPoint(sep.left(), sep.top() + 2), hosted->pos());
    // The hosted panel is pushed out of place first, so only the frame's resize can bring it back.
    // The new height differs by 10 because Qt sends no resize event when the size stays the same.
    hosted->move(40, 40);
    frame->resize(198, fullHeight + 10);
    EXPECT_EQ(QPoint(sep.left(), sep.top() + 2), hosted->pos());
    EXPECT_EQ(QSize(198, 150), hosted->size());
}

TEST_F(CollapsiblePanelTest, FullSizeIsFixedAtTheFirstFold)
{
    frame->SetExpanded(FALSE);
    // The frame is moved while folded. Unfolding must bring back the old height but leave the
    // position at the new place.
    frame->move(6, 100); // the page re-stacks: moves only
    frame->SetExpanded(TRUE);
    EXPECT_EQ(fullHeight, frame->height());
    EXPECT_EQ(QPoint(6, 100), frame->pos());
}

TEST_F(CollapsiblePanelTest, PaintsTheFaceOverABackgroundStrip)
{
    QImage art(64, 64, QImage::Format_RGB32);
    art.fill(QColor(20, 90, 40));
    ASSERT_TRUE(art.save(SkinFolder() + QStringLiteral("panel_small_bg.png")));
    // The cache is emptied after the picture is saved and before the new frame is made, so the
    // frame can't get an older picture from the cache.
    ClearSkinCache();
    CCollapsiblePanelDlg fresh(page.get());
    fresh.setGeometry(6, 300, 198, 120);
    fresh.show();
    hosted->hide();
    const QImage img = Grab(&fresh);
    const QColor face(195, 205, 227);
    // The face reaches down to the third row from the bottom, and the picture shows in the last
    // two. Column 100 lies beyond the picture's 64 pixels, so the strip has to cover more than one
    // width of it.
    EXPECT_TRUE(Near(PixelAt(img, 5, 40), face));
    EXPECT_TRUE(Near(PixelAt(img, 100, img.height() - 3), face));
    const QColor strip = PixelAt(img, 100, img.height() - 1);
    EXPECT_FALSE(Near(strip, face));
    EXPECT_TRUE(Near(strip, QColor(20, 90, 40)));
    EXPECT_TRUE(Near(PixelAt(img, 100, img.height() - 2), QColor(20, 90, 40)));
}

} // namespace
