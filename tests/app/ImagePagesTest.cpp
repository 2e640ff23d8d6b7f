// The Browse and Image pages of the control pane: their sections and folds, the
// Image page's refresh, edit reset and layer window, and the tab switch that
// rebuilds the layer list.
#include "BrowsePage.h"
#include "ImagePage.h"
#include "ManageView.h"
#include "ShellFixture.h"

#include "app/ShellMessages.h"

#include "skin/CollapsiblePanelDlg.h"
#include "skin/SkinFrameControls.h"

#include <QTest>


namespace {

// Every panel role writes into one shared log, so the order across panels shows.
struct Log {
    QStringList calls;
};
// The fakes only write "panel.Method" entries, which the tests compare as whole lists. Each keeps
// a reference, so the Log has to be declared before them.
struct FakeAdjust : IImageAdjustRole {
    explicit FakeAdjust(Log& l) : log(l) {}
    void UpdateControlStates() override { log.calls << "adjust.UpdateControlStates"; }
    void ResetSliders() override { log.calls << "adjust.ResetSliders"; }
    Log& log;
};
// The one panel with two steps in a refresh: its control states, then its image list.
struct FakeCombine : IFluoCombineRole {
    explicit FakeCombine(Log& l) : log(l) {}
    void UpdateControlStates() override { log.calls << "combine.UpdateControlStates"; }
    void FillImageList() override { log.calls << "combine.FillImageList"; }
    Log& log;
};
struct FakeCompose : IImageComposeRole {
    explicit FakeCompose(Log& l) : log(l) {}
    void UpdateControlStates() override { log.calls << "compose.UpdateControlStates"; }
    Log& log;
};
struct FakeStamp : IImageStampRole {
    explicit FakeStamp(Log& l) : log(l) {}
    void UpdateControlStates() override { log.calls << "stamp.UpdateControlStates"; }
    void ResetStamp() override { log.calls << "stamp.ResetStamp"; }
    Log& log;
};
struct FakeCounter : ICellCounterRole {
    explicit FakeCounter(Log& l) : log(l) {}
    void UpdateControlStates() override { log.calls << "counter.UpdateControlStates"; }
    Log& log;
};
// Linked through AttachLayerWindow together with its window, unlike the other roles, which are set
// in Panels().
struct LoggedLayers : ILayerManagerRole {
    explicit LoggedLayers(Log& l) : log(l) {}
    void UpdateControlStates() override { log.calls << "layers.UpdateControlStates"; }
    void RefreshLayerList() override { log.calls << "layers.RefreshLayerList"; }
    Log& log;
};

// Both helpers need MakeFrame to have run. The cast gives null if the pane holds a page of another
// class, which is why the tests check the pointer first.
class ImagePagesTest : public ShellTest {
protected:
    CBrowsePage* Browse() { return qobject_cast<CBrowsePage*>(frame->GetManageView()->BrowsePage()); }
    CImagePage* Image() { return qobject_cast<CImagePage*>(frame->GetManageView()->ImagePage()); }
};

TEST_F(ImagePagesTest, BrowseSectionsStayOpenWithoutFoldButtons)
{
    MakeFrame();
    CBrowsePage* page = Browse();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->SectionCount(), 2);
    // Lives on the stack but becomes part of the page when attached, so the test takes it out
    // again at the end: a Qt parent deletes its children.
    QWidget info;
    info.resize(198, 120);
    page->AttachSectionPanel(IBrowsePageHost::SECTION_IMAGE_INFO, &info);
    const QStringList captions = {"Image Information", "Path"};
    for (int id = 0; id < 2; ++id) {
        CCollapsiblePanelDlg* s = page->Section(id);
        SCOPED_TRACE(id);
        EXPECT_TRUE(s->IsExpanded());
        // Asks whether the button would show if its section did, so the answer does not depend on
        // which tab is in front.
        EXPECT_FALSE(s->FoldButton()->isVisibleTo(s));
        EXPECT_FALSE(s->FoldButton()->isEnabled());
        EXPECT_EQ(s->findChild<QLabel*>() ? s->findChild<QLabel*>()->text() : QString(), captions[id]);
    }
    // The attached panel's section is header + panel + 2 high, at (5, 22).
    CCollapsiblePanelDlg* s0 = page->Section(0);
    EXPECT_EQ(s0->geometry(), QRect(5, 22, 198, s0->GetHeaderHeight() + 120 + 2));
    // Sections are stacked with a gap of 5, so the second one's place follows from the height the
    // attached panel gave the first.
    EXPECT_EQ(page->Section(1)->y(), s0->y() + s0->height() + 5);
    info.setParent(nullptr);
}

TEST_F(ImagePagesTest, ImageSectionsStartWithOnlyProcessingOpen)
{
    MakeFrame();
    CImagePage* page = Image();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->SectionCount(), 5);
    for (int id = 0; id < 5; ++id) {
        SCOPED_TRACE(id);
        // IsExpanded returns a BOOL; comparing it with 0 makes it a bool that can be set against
        // id == 0.
        EXPECT_EQ(page->Section(id)->IsExpanded() != 0, id == 0);
        EXPECT_TRUE(page->Section(id)->FoldButton()->isEnabled());
    }
    // A panel attached to a folded section leaves it folded; unfolding shows it.
    QWidget counter;
    counter.resize(198, 90);
    page->AttachSectionPanel(IImagePageHost::SECTION_CELL_COUNTER, &counter);
    CCollapsiblePanelDlg* s3 = page->Section(3);
    EXPECT_FALSE(s3->IsExpanded());
    // A folded section is as high as its header alone, although a panel of 90 is attached.
    EXPECT_EQ(s3->height(), s3->GetHeaderHeight());
    s3->SetExpanded(TRUE);
    // Unfolded, it adds the panel's 90 and 2 more, and the section below must move down with it.
    EXPECT_EQ(s3->height(), s3->GetHeaderHeight() + 90 + 2);
    EXPECT_EQ(page->Section(4)->y(), s3->y() + s3->height() + 5);
    counter.setParent(nullptr);
}

// Links the panels step by step to show two rules: a role that is null is skipped without stopping
// the rest, and the order is the page's own, whatever the order of linking.
TEST_F(ImagePagesTest, RefreshRunsInOrderOverEachLinkedPanel)
{
    MakeFrame();
    CImagePage* page = Image();
    Log log;
    FakeAdjust adjust(log);
    FakeCombine combine(log);
    FakeCompose compose(log);
    FakeStamp stamp(log);
    FakeCounter counter(log);
    LoggedLayers layers(log);
    ImagePanels& p = page->Panels();
    // The combine panel alone is refreshed too.
    p.fluoCombine = &combine;
    page->RefreshPanels();
    EXPECT_EQ(log.calls, QStringList({"combine.UpdateControlStates", "combine.FillImageList"}));
    // Unlinks the panel again, so that the next list shows only the newly linked ones.
    p.fluoCombine = nullptr;

    log.calls.clear();
    p.adjust = &adjust;
    p.stamp = &stamp;
    page->RefreshPanels();
    // No composition panel yet: the linked ones still refresh.
    EXPECT_EQ(log.calls, QStringList({"adjust.UpdateControlStates", "stamp.UpdateControlStates"}));

    log.calls.clear();
    p.compose = &compose;
    page->RefreshPanels();
    // The composition panel was linked last but is refreshed between the other two.
    EXPECT_EQ(log.calls, QStringList({"adjust.UpdateControlStates", "compose.UpdateControlStates", "stamp.UpdateControlStates"}));

    log.calls.clear();
    p.fluoCombine = &combine;
    p.cellCounter = &counter;
    page->AttachLayerWindow(new QWidget, &layers);
    page->RefreshPanels();
    // The counter was linked before the layer window and still comes last.
    EXPECT_EQ(log.calls, QStringList({"adjust.UpdateControlStates", "combine.UpdateControlStates",
                                      "combine.FillImageList", "compose.UpdateControlStates",
                                      "stamp.UpdateControlStates", "layers.UpdateControlStates",
                                      "counter.UpdateControlStates"}));

    // A camera arriving refreshes the Image page too.
    log.calls.clear();
    frame->OnCameraArrived(0, 1);
    // Looks for one entry only, since the arrival may refresh more than this test wants to fix.
    EXPECT_TRUE(log.calls.contains("adjust.UpdateControlStates"));
}

TEST_F(ImagePagesTest, EditResetPutsTheSlidersBack)
{
    MakeFrame();
    CImagePage* page = Image();
    // The loop must run before the panel is linked. Otherwise this message would be handled
    // together with the second one and the sliders would be reset twice.
    PostMessage(page->GetSafeHwnd(), WM_IMAGE_EDIT_RESET, 0, 0); // without a panel: nothing
    testsupport::PumpEvents();
    Log log;
    FakeAdjust adjust(log);
    page->Panels().adjust = &adjust;
    PostMessage(page->GetSafeHwnd(), WM_IMAGE_EDIT_RESET, 0, 0);
    // The message is posted, not sent, so the reset happens only when the event loop gets to it.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !log.calls.isEmpty(); }));
    // Exactly one entry: the message posted before the panel was linked left nothing behind.
    EXPECT_EQ(log.calls, QStringList({"adjust.ResetSliders"}));
}

TEST_F(ImagePagesTest, LayerWindowFloatsHiddenAndTabsRebuildItsList)
{
    MakeFrame();
    CImagePage* page = Image();
    Log log;
    LoggedLayers layers(log);
    auto* window = new QWidget;
    window->resize(180, 240);
    // Shown first, so that finding it hidden below proves that attaching hid it.
    window->show();
    page->AttachLayerWindow(window, &layers);
    EXPECT_EQ(page->LayerWindow(), window);
    // It stays a window of its own and is not embedded in the page; its size of 180 x 240 must
    // survive the change of window flags.
    EXPECT_TRUE(window->isWindow());
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->pos(), QPoint(212, 80));
    EXPECT_EQ(window->size(), QSize(180, 240));

    // The click lands 8 pixels inside the tab's corner, with the place taken from the control
    // itself and not from fixed coordinates.
    const RECT r = frame->GetManageView()->TabCtrl()->GetItemRect(TAB_BROWSE);
    QTest::mouseClick(frame->GetManageView()->TabCtrl(), Qt::LeftButton, {}, QPoint(r.left + 8, r.top + 8));
    // The tab switch, then the reopened picture.
    EXPECT_EQ(log.calls, QStringList({"layers.RefreshLayerList", "layers.RefreshLayerList"}));
}

TEST_F(ImagePagesTest, CheckUpdateAndLogoWorkOnBothPages)
{
    MakeFrame();
    // The casts give both pages their common base type, which the list in the loop needs.
    for (CControlPage* page : {static_cast<CControlPage*>(Browse()), static_cast<CControlPage*>(Image())}) {
        SCOPED_TRACE(page->objectName().toStdString());
        // Cleared for each page, as each one expects exactly one program start and one opened
        // document.
        testsupport::Ui().Clear();
        // The fixed height is what the logo check relies on: its lower edge must be at 700 - 30 =
        // 670. QRect::bottom() is one less than that edge, hence the + 1 there.
        page->resize(210, 700);
        page->LayoutSections();
        EXPECT_EQ(page->CheckUpdateButton()->text(), "Check Update");
        EXPECT_EQ(page->MakerName()->text(), "Korvane");
        QTest::mouseClick(page->CheckUpdateButton(), Qt::LeftButton);
        // An ASSERT, because the next line reads the first entry.
        ASSERT_EQ(testsupport::Ui().CallsOf("StartProgram").size(), 1u);
        EXPECT_TRUE(testsupport::Ui().CallsOf("StartProgram")[0].text.endsWith("LumqUpdate"));
        // The click is sent to the page at the logo's centre and not to the logo widget, so it is
        // the page that must recognise the spot.
        QTest::mouseClick(page, Qt::LeftButton, {}, page->Logo()->geometry().center());
        ASSERT_EQ(testsupport::Ui().CallsOf("OpenDocument").size(), 1u);
        // A tall page pins the logo 30 px above the bottom.
        EXPECT_EQ(page->Logo()->geometry().bottom() + 1, 700 - 30);
        EXPECT_FALSE(page->IsScrollNeeded());
    }
}

} // namespace
