// The fluorescence combine panel in a real frame over the real image engine: slots
// filled from a recording thumbnail strip and through the document's diversion,
// tint, offsets, and Combine All writing the result beside the pictures.
#include "FluoCombinePanel.h"
#include "ImageToolsFixture.h"

#include "ImagePaneDlg.h"
#include "ManageView.h"
#include "ThumbnailBar.h"
#include "ThumbnailListCtrl.h"

#include "app/ShellMessages.h"

#include "skin/SkinButton.h"
#include "skin/SkinComboBox.h"
#include "skin/SkinEdit.h"
#include "skin/SkinMessages.h"
#include "skin/SkinSlider.h"
#include "skin/CollapsiblePanelDlg.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <opencv2/imgcodecs.hpp>

using namespace imagetoolstest;
using testsupport::PumpEvents;

namespace {

// A picture file written with the codecs the engine reads: grey when only `grey` is
// given, else (red, green, blue).
QString WriteCv(const QString& relative, int w, int h, int red, int green = -1, int blue = -1)
{
    const QString path = testsupport::TempRoot() + QLatin1Char('/') + relative;
    // cv::imwrite does not create folders, so the path's folder is made first; a nested name such
    // as "v1.2/shot.png" needs this.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // A negative green selects the one-channel form, with red as the grey level. OpenCV stores
    // colour as blue, green, red, so the arguments are turned round here: WriteCv(name, w, h, 100,
    // 0, 0) fills the picture with the scalar (0, 0, 100), which is red.
    const cv::Mat picture = green < 0 ? cv::Mat(h, w, CV_8UC1, cv::Scalar(red))
                                      : cv::Mat(h, w, CV_8UC3, cv::Scalar(blue, green, red));
    // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and cannot stand
    // in a function that returns a QString. The path is returned even when the write failed.
    EXPECT_TRUE(cv::imwrite(QFile::encodeName(path).toStdString(), picture)) << path.toStdString();
    return path;
}

} // namespace

// Drives the panel from outside: pictures go into thumbs.files, the panel reads them through
// FillImageList or WM_IMAGE_LIST_CHANGED, and the tests then click its buttons or pick thumbnails
// through the document. Slots are counted from 0 in the code: control 1464 + slot makes a slot
// current and 1468 + slot closes it. Results are read back from the slot engines, the main engine,
// the frame and the strip's recorded calls.
class FluoCombinePanelTest : public ImageToolsTest {
protected:
    void SetUp() override
    {
        ImageToolsTest::SetUp();
        // Combine mode is state of the engine, and the engine is still reachable after the frame's
        // tear-down. Starting from off keeps a test from having its picks diverted by what ran
        // before it.
        Engine().SetFluoCombineActive(FALSE);
    }
    void TearDown() override
    {
        ImageToolsTest::TearDown();
        // Cleared after the base tear-down, so a test that ended early while combining does not
        // pass the mode on to the next one.
        Engine().SetFluoCombineActive(FALSE);
    }

    // Looked up anew at each call, through the frame's image page. Gives null while there is no
    // frame or no image page, or when the linked object is not this panel type.
    CFluoCombinePanel* Panel() const
    {
        IImagePageHost* page = frame ? frame->ImagePageHost() : nullptr;
        return page ? dynamic_cast<CFluoCombinePanel*>(page->Panels().fluoCombine) : nullptr;
    }
    // A frame whose strip lists the pictures, and the panel having read them.
    CFluoCombinePanel& MakePanel(const QStringList& pictures)
    {
        // The list has to be in place before the panel reads it below; a later change of
        // thumbs.files reaches the panel when a test posts WM_IMAGE_LIST_CHANGED.
        thumbs.files = pictures;
        MakeFrame();
        frame->GetManageView()->SelectTab(TAB_IMAGE);
        CFluoCombinePanel* panel = Panel();
        EXPECT_NE(panel, nullptr);
        // Reads the strip directly, so the test does not depend on a list message having arrived
        // by now.
        panel->FillImageList();
        return *panel;
    }
    // Null when the control exists but is not a button; Click turns that into a test failure.
    QAbstractButton* Button(int id) const { return qobject_cast<QAbstractButton*>(GetDlgItem(Panel(), id)); }
    // Sends a real mouse click to the button's centre and lets its consequences run before
    // returning. A missing or disabled button fails here, but the ASSERT leaves just this helper:
    // the calling test carries on with the failure recorded.
    void Click(int id) const
    {
        QAbstractButton* b = Button(id);
        ASSERT_NE(b, nullptr) << id;
        ASSERT_TRUE(b->isEnabled()) << id;
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        PumpEvents();
    }
    bool Enabled(int id) const { return GetDlgItem(Panel(), id)->isEnabled(); }
    // What the document does when the user picks thumbnail `index` while combining.
    void PickThumbnail(int index)
    {
        // The index is set before the open, so that the document's position and the path handed to
        // it name the same picture. Events are pumped afterwards so that messages posted on the
        // way have arrived when the test looks.
        doc->m_nFileIndex = index;
        doc->OnOpenDocument(thumbs.files.at(index), OpenSource::ThumbnailPick);
        PumpEvents(5);
    }
    // A click of the panel's mouse button on a control's centre (swatches pass clicks on).
    void ClickOn(int id) const
    {
        QWidget* w = GetDlgItem(Panel(), id);
        // The click is delivered to the panel and not to the control, so the position must be in
        // panel coordinates: geometry() gives that for a direct child, whereas rect() would give a
        // point near the panel's corner.
        QTest::mouseClick(Panel(), Qt::LeftButton, {}, w->geometry().center());
        PumpEvents();
    }
    IImagePaneRole* Pane(int slot) const
    {
        std::vector<IImagePaneRole*> panes;
        frame->Links().multiImageView->GetPanes(panes);
        // at() throws for a slot the grid does not have, instead of reading past the vector.
        return panes.at(slot);
    }
    CImageEngine* SlotEngine(int slot) const { return Pane(slot)->GetEngine(); }
    // The sampled point must lie inside the picture; the default (10, 10) does for the pictures
    // written in these tests. For a grey picture red() gives the grey level.
    QColor SlotPixel(int slot, int x = 10, int y = 10) const
    {
        return SlotEngine(slot)->GetCurrentImage().ToQImage().pixelColor(x, y);
    }
    QImage SlotPicture(int slot) const { return SlotEngine(slot)->GetCurrentImage().ToQImage(); }
    // Idle has to hold in four places at once: the panel's slots, the engine's combine flag, the
    // frame's grid view and the three main buttons. Checking them together catches a way out of
    // combine mode that resets some of them and forgets another. The trace names the step, since
    // every failure here would otherwise point at the same helper lines.
    void ExpectIdle(const char* after)
    {
        SCOPED_TRACE(after);
        CFluoCombinePanel* p = Panel();
        EXPECT_FALSE(p->IsStarted());
        for (int i = 0; i < 4; ++i) EXPECT_FALSE(p->IsLoaded(i)) << i;
        EXPECT_FALSE(Engine().IsFluoCombineActive());
        EXPECT_FALSE(frame->IsMultiImageView());
        EXPECT_FALSE(frame->MultiImageView()->isVisible());
        EXPECT_TRUE(Enabled(CFluoCombinePanel::IDC_START));
        EXPECT_FALSE(Enabled(CFluoCombinePanel::IDC_CLOSE_ALL));
        EXPECT_FALSE(Enabled(CFluoCombinePanel::IDC_COMBINE_ALL));
    }
    void SetOffsets(int x, int y)
    {
        // Typing alone moves no picture; the tests follow it with a click on Apply Offset, which
        // reads both fields.
        Panel()->OffsetEdit(CFluoCombinePanel::IDC_OFFSET_X)->setText(QString::number(x));
        Panel()->OffsetEdit(CFluoCombinePanel::IDC_OFFSET_Y)->setText(QString::number(y));
    }
    // Start, then four picks through the document: slots 1 to 4 filled, the fifth
    // picture in the fourth slot.
    QStringList FillFiveIntoFour()
    {
        QStringList pictures;
        // Picture i is grey 20 * (i + 1), so levels 20, 40, 60, 80 and 100 tell from one pixel
        // which picture a slot holds.
        for (int i = 0; i < 5; ++i) pictures << WriteCv(QStringLiteral("f/p%1.png").arg(i), 40, 30, 20 * (i + 1));
        CFluoCombinePanel& panel = MakePanel(pictures);
        Click(CFluoCombinePanel::IDC_START);
        EXPECT_TRUE(panel.IsStarted());
        EXPECT_TRUE(panel.IsLoaded(0));
        // Start has put the first picture into slot 0 and moved on, so the next pick goes to slot
        // 1.
        EXPECT_EQ(panel.CurrentSlot(), 1);
        EXPECT_TRUE(Engine().IsFluoCombineActive());
        EXPECT_TRUE(frame->MultiImageView()->isVisible());
        EXPECT_FALSE(Enabled(CFluoCombinePanel::IDC_START));
        EXPECT_TRUE(Enabled(CFluoCombinePanel::IDC_CLOSE_ALL));
        EXPECT_TRUE(Enabled(CFluoCombinePanel::IDC_COMBINE_ALL));
        EXPECT_EQ(SlotPixel(0).red(), 20);
        // The first picture fits its pane as the shown grid lays it out.
        auto* pane = dynamic_cast<CImagePaneDlg*>(Pane(0));
        EXPECT_TRUE(pane && pane->isVisible());
        // Fitting again must not change the zoom. If the picture had been fitted before the grid
        // was laid out, the pane would have had another size then and the second fit would give
        // another value.
        const float zoom = pane->GetZoom();
        pane->FitToWindow();
        EXPECT_FLOAT_EQ(pane->GetZoom(), zoom);

        // The document hands picked thumbnails to the panel instead of showing them.
        for (int pick = 1; pick < 5; ++pick) {
            PickThumbnail(pick);
            EXPECT_EQ(panel.ChosenPicture(), pictures[pick]);
            // The current slot moves on after a pick but stops at the last one: picks 1, 2, 3 and
            // 4 leave it at 2, 3, 3 and 3. That is why the fourth pick lands in slot 3 a second
            // time.
            EXPECT_EQ(panel.CurrentSlot(), std::min(pick + 1, 3));
        }
        for (int slot = 0; slot < 4; ++slot) EXPECT_TRUE(panel.IsLoaded(slot)) << slot;
        // Slot 3 first held picture 3 with level 80; level 100 is picture 4. Slot 2 still has
        // picture 2 with level 60, so the refill touched no neighbour.
        EXPECT_EQ(SlotPixel(3).red(), 100) << "the fifth picture replaced the fourth slot's";
        EXPECT_EQ(SlotPixel(2).red(), 60);
        EXPECT_FALSE(Engine().HasImage()) << "nothing was opened in the image view";
        for (int i = 0; i < 4; ++i) {
            // The four slot buttons act as one choice: the current slot's is checked and the
            // others are not. Each filled slot can also be closed.
            EXPECT_EQ(qobject_cast<CSkinButton*>(Button(1464 + i))->GetCheck(), i == 3 ? 1 : 0) << i;
            EXPECT_TRUE(Enabled(1468 + i)) << i;
        }
        return pictures;
    }
    // Combine mode off: a pick is shown in the image view again.
    void ExpectPicksShownAgain(const QStringList& pictures)
    {
        // Callers have just left combine mode with nothing opened in the image view, so an image
        // there can come only from this pick.
        PickThumbnail(2);
        EXPECT_TRUE(Engine().HasImage());
        EXPECT_EQ(ShownPath(), pictures[2]);
    }
    // The frame with its own thumbnail strip on folder, the Image tab shown, once the
    // panel has the strip's `count` pictures and their thumbnails are drawn.
    CThumbnailBar* RealStripOn(const QString& folder, int count)
    {
        // With the frame's own strip the recording list in thumbs plays no part; the pictures come
        // from the folder on disk.
        MakeFrame(/*fakeStrip=*/false);
        frame->GetManageView()->SelectTab(TAB_IMAGE);
        auto* bar = dynamic_cast<CThumbnailBar*>(frame->Links().thumbnailBar);
        EXPECT_NE(bar, nullptr);
        // EXPECT does not stop the function, so a missing strip has to be left explicitly before
        // it is used.
        if (!bar) return nullptr;
        EXPECT_TRUE(bar->OpenPath(folder));
        // The panel learns of the folder's pictures through a message, so its list is waited for
        // and not read at once. A wait that runs out is recorded as a failure, which callers check
        // with HasFailure().
        EXPECT_TRUE(testsupport::WaitUntil([&] { return Panel()->PictureList().size() == count; }))
            << "the strip tells the panel its list changed";
        // Tests click on thumbnails by their place in the list, so the strip should have settled
        // first.
        EXPECT_TRUE(testsupport::WaitUntil([&] { return bar->List()->PendingThumbnails() == 0; }));
        return bar;
    }
    QString ShownPath() const
    {
        // The main engine's path, not a slot's: it tells which picture the image view holds,
        // whatever the combine slots contain.
        ImageFileInfo info;
        Engine().GetImageFileInfo(info);
        return info.path;
    }
};

TEST_F(FluoCombinePanelTest, TheHookSeatsThePanelAndLinksItAsTheReceiverOfPicks)
{
    CFluoCombinePanel& panel = MakePanel({});
    auto* section = qobject_cast<CCollapsiblePanelDlg*>(panel.parentWidget());
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->GetSectionId(), static_cast<int>(IImagePageHost::SECTION_FLUO_COMBINE));
    EXPECT_EQ(frame->Links().combinePanelWnd, panel.GetSafeHwnd());
    ASSERT_NE(frame->Links().multiImageView, nullptr);

    const struct {
        int id;
        const char* text;
    } captions[] = {{1462, "Start"}, {1463, "Close All"}, {1322, "Apply Color"}, {1560, "Apply Offset"},
                    {1444, "Combine All"}, {1408, "RGB(255,255,255)"}, {1442, "Position:"}, {1398, "Dye Type:"}};
    for (const auto& c : captions) EXPECT_EQ(panel.ControlText(c.id), QLatin1String(c.text)) << c.id;

    // Idle: only Start; the library's default dye chosen.
    ExpectIdle("created");
    // Colour, offset and slot controls all need a filled slot, so none may be used before Start.
    for (int id : {1093, 1397, 1322, 1334, 1556, 1557, 1560, 1567, 1568, 1464, 1468}) EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_EQ(panel.DyeList()->GetCurSel(), CFluoCombinePanel::kDefaultDyeEntry);
    EXPECT_EQ(panel.DyeList()->currentText(), "Brightfield");
    // The slider counts positions in the chooser's list of names, while the combo box counts its
    // own entries. The two numbers are compared through the dye's name and must not be taken for
    // each other.
    EXPECT_EQ(panel.HueSlider()->GetPos(), panel.Chooser().NameIndex("Brightfield"));
    // The last three values are the colour's red, green and blue, the same white that the caption
    // above shows.
    EXPECT_EQ(panel.ColorRecord(), (DyeInfo{550, 550, 255, 255, 255}));
}

TEST_F(FluoCombinePanelTest, StartOnAnEmptyStripSaysNoImagesAndStaysIdle)
{
    MakePanel({});
    // The button is enabled even with no pictures, so Start itself has to find the empty list, and
    // it must do so before it switches any part of the program to combine mode.
    Click(CFluoCombinePanel::IDC_START);
    EXPECT_EQ(testsupport::Ui().MessageTexts(), QStringList{"No images!"});
    ExpectIdle("Start without pictures");
}

// idle -> Start -> four more picks (the fourth slot is refilled) -> back to idle by
// closing every slot one by one, or by Close All.
TEST_F(FluoCombinePanelTest, SlotsFillFromPicksAndClosingEachSlotEndsInIdle)
{
    const QStringList pictures = FillFiveIntoFour();
    CFluoCombinePanel& panel = *Panel();
    // Slot 3 is the current one and goes first, then slots 0 and 2 out of order. Slot 1 is left
    // for the end, so the return to idle cannot depend on which slot happens to close last.
    for (int slot : {3, 0, 2}) {
        Click(1468 + slot);
        EXPECT_FALSE(panel.IsLoaded(slot));
        EXPECT_FALSE(SlotEngine(slot)->HasImage());
        EXPECT_FALSE(Enabled(1468 + slot));
        EXPECT_TRUE(panel.IsStarted());
        EXPECT_TRUE(frame->MultiImageView()->isVisible());
    }
    EXPECT_EQ(panel.CurrentSlot(), 3) << "closing a slot keeps the current one";
    // Closing the last filled slot has to do everything Close All does, including giving picks
    // back to the image view.
    Click(1468 + 1);
    ExpectIdle("last slot closed");
    ExpectPicksShownAgain(pictures);
}

TEST_F(FluoCombinePanelTest, APickThatDoesNotReadLeavesTheSlotsAsTheyWere)
{
    QStringList pictures;
    for (int i = 0; i < 4; ++i) pictures << WriteCv(QStringLiteral("f/p%1.png").arg(i), 40, 30, 20 * (i + 1));
    // The file exists and has a picture's extension, so it gets through any check of the name and
    // fails when its contents are decoded.
    const QString bad = testsupport::TempRoot() + "/f/bad.png";
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    pictures << bad;
    CFluoCombinePanel& panel = MakePanel(pictures);
    Click(CFluoCombinePanel::IDC_START);
    for (int pick = 1; pick < 4; ++pick) PickThumbnail(pick);
    // All four slots are full and the last is current, so the next pick would replace slot 3.
    ASSERT_EQ(panel.CurrentSlot(), 3);
    // The fourth slot tinted, then a broken picture picked into it.
    Click(CFluoCombinePanel::IDC_APPLY_COLOR);
    ASSERT_TRUE(panel.IsColored(3));
    // Taken after the tint, so the comparison below would notice both a replaced picture and a
    // lost colour.
    const QImage before = SlotPicture(3);
    PickThumbnail(4);
    EXPECT_TRUE(panel.IsLoaded(3));
    EXPECT_TRUE(panel.IsColored(3));
    EXPECT_EQ(SlotPicture(3), before);

    // Into an empty slot it changes nothing either.
    Click(1468 + 2);
    // Closing a slot does not make it current, so slot 2 is selected by its own button before the
    // pick.
    Click(1464 + 2);
    PickThumbnail(4);
    EXPECT_FALSE(panel.IsLoaded(2));
    // A failed pick does not move on either: the empty slot stays current and waits for a readable
    // picture.
    EXPECT_EQ(panel.CurrentSlot(), 2);
}

TEST_F(FluoCombinePanelTest, SlotsFillFromPicksAndCloseAllEndsInIdle)
{
    const QStringList pictures = FillFiveIntoFour();
    Click(CFluoCombinePanel::IDC_CLOSE_ALL);
    ExpectIdle("Close All");
    for (int slot = 0; slot < 4; ++slot) EXPECT_FALSE(SlotEngine(slot)->HasImage()) << slot;
    ExpectPicksShownAgain(pictures);
}

TEST_F(FluoCombinePanelTest, APositionPastTheRefilledListOpensNothing)
{
    const QString a = WriteCv("f/a.png", 20, 20, 50);
    const QString b = WriteCv("f/b.png", 20, 20, 90);
    CFluoCombinePanel& panel = MakePanel({a, b});
    // Selecting only notes position 1; no slot is opened until Start or WM_COMBINE_OPEN_IMAGE.
    PostMessage(panel.GetSafeHwnd(), WM_COMBINE_SELECT_IMAGE, 1, 0);
    PumpEvents();
    // The strip lost a picture in between.
    thumbs.files = {a};
    // The list shrinks to one picture while the noted position stays 1, which is now one past the
    // end.
    PostMessage(panel.GetSafeHwnd(), WM_IMAGE_LIST_CHANGED, 0, 0);
    PumpEvents();
    ASSERT_EQ(panel.PictureList(), QStringList{a});
    Click(CFluoCombinePanel::IDC_START);
    ExpectIdle("Start with a stale position");
    // The list is not empty, so "No images!" would be wrong here; Start simply does nothing.
    EXPECT_TRUE(testsupport::Ui().MessageTexts().isEmpty());

    PostMessage(panel.GetSafeHwnd(), WM_COMBINE_SELECT_IMAGE, 0, 0);
    PumpEvents();
    Click(CFluoCombinePanel::IDC_START);
    ASSERT_TRUE(panel.IsLoaded(0));
    // Posted messages arrive in order, so position 5 is noted before the open is tried. With one
    // picture in the list nothing is read, and slot 1 stays empty and current.
    PostMessage(panel.GetSafeHwnd(), WM_COMBINE_SELECT_IMAGE, 5, 0);
    PostMessage(panel.GetSafeHwnd(), WM_COMBINE_OPEN_IMAGE, 0, 0);
    PumpEvents();
    EXPECT_FALSE(panel.IsLoaded(1));
    EXPECT_EQ(panel.CurrentSlot(), 1);
}

TEST_F(FluoCombinePanelTest, TintTakesTheChosenDyeAndAColouredSlotIgnoresSwatches)
{
    const QString grey = WriteCv("f/grey.png", 30, 20, 100);
    CFluoCombinePanel& panel = MakePanel({grey});
    Click(CFluoCombinePanel::IDC_START);
    // Back to slot 1 to tint it.
    Click(1464);
    // Start had already moved on to slot 1, so without going back the tint would be aimed at an
    // empty slot.
    ASSERT_EQ(panel.CurrentSlot(), 0);
    EXPECT_TRUE(Enabled(CFluoCombinePanel::IDC_APPLY_COLOR));
    EXPECT_TRUE(Enabled(IDC_DYE_LIST));

    ClickOn(IDC_DYE_SWATCH_FIRST + 1); // green: Fluoro-Jade
    EXPECT_EQ(panel.DyeList()->currentText(), "Fluoro-Jade");
    // Each part of the colour text is padded to three digits.
    EXPECT_EQ(panel.ControlText(IDC_DYE_CURRENT_TEXT), "RGB(000,255,000)");
    EXPECT_EQ(panel.ColorRecord(), (DyeInfo{425, 510, 0, 255, 0}));
    Click(CFluoCombinePanel::IDC_APPLY_COLOR);
    EXPECT_TRUE(panel.IsColored(0));
    // The grey level scales the dye's colour: 100 of 255 on (0, 255, 0) gives (0, 100, 0).
    EXPECT_EQ(SlotPixel(0), QColor(0, 100, 0));
    // Applying a colour moves on to the next slot, as a pick does, so the slot has to be selected
    // again to look at its controls.
    EXPECT_EQ(panel.CurrentSlot(), 1);

    Click(1464);
    for (int id : {1397, 1093, 1322, 1334, 1408}) EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(CFluoCombinePanel::IDC_APPLY_OFFSET)) << "a coloured slot can still be shifted";
    // This click goes straight to the panel, so no disabled control can hold it back. The panel
    // itself must see that the slot is coloured and leave the dye alone.
    ClickOn(IDC_DYE_SWATCH_FIRST); // red
    EXPECT_EQ(panel.DyeList()->currentText(), "Fluoro-Jade");
    EXPECT_EQ(panel.CurrentColor(), RGB(0, 255, 0));
}

TEST_F(FluoCombinePanelTest, ApplyColorStretchesTheLevelsWhenOptimizeIsTicked)
{
    // Half 100, half 150: a stretch spreads them apart.
    const QString path = testsupport::TempRoot() + "/f/dim.png";
    QDir().mkpath(testsupport::TempRoot() + "/f");
    cv::Mat dim(20, 40, CV_8UC1, cv::Scalar(100));
    // Columns 0 to 19 stay at 100 and columns 20 to 39 become 150; the samples below at x = 5 and
    // x = 30 fall well inside each half.
    dim(cv::Rect(20, 0, 20, 20)).setTo(cv::Scalar(150));
    ASSERT_TRUE(cv::imwrite(QFile::encodeName(path).toStdString(), dim));
    // The same file fills both slots, so a difference between the two results can come only from
    // the tick.
    CFluoCombinePanel& panel = MakePanel({path, path});
    Click(CFluoCombinePanel::IDC_START);
    PickThumbnail(1);
    for (const bool optimize : {false, true}) {
        SCOPED_TRACE(optimize ? "ticked" : "not ticked");
        const int slot = optimize ? 1 : 0;
        // Applying a colour changes the current slot, so each round selects its own. The unticked
        // round runs first because the tick is a toggle.
        Click(1464 + slot);
        if (optimize) Click(CFluoCombinePanel::IDC_OPTIMIZE); // no other click follows before Apply Color
        Click(CFluoCombinePanel::IDC_APPLY_COLOR);
        ASSERT_TRUE(panel.IsColored(slot));
        const QColor low = SlotPixel(slot, 5, 5);
        const QColor high = SlotPixel(slot, 30, 5);
        if (optimize) {
            // Only the direction of the stretch is checked, not exact levels. Without it the white
            // default dye leaves 100 and 150 as they are.
            EXPECT_LT(low.red(), 100);
            EXPECT_GT(high.red(), 150);
        } else {
            EXPECT_EQ(low, QColor(100, 100, 100));
            EXPECT_EQ(high, QColor(150, 150, 150));
        }
    }
}

TEST_F(FluoCombinePanelTest, TheDyeListAndHueSliderFollowEachOther)
{
    const QString grey = WriteCv("f/grey.png", 30, 20, 100);
    CFluoCombinePanel& panel = MakePanel({grey});
    Click(CFluoCombinePanel::IDC_START);
    Click(1464);
    // Slider to Fluoro-Jade's name: the list and the colour follow.
    const int jade = panel.Chooser().NameIndex("Fluoro-Jade");
    // Stops before a name that was not found could be sent on as a slider position.
    ASSERT_GE(jade, 0);
    panel.HueSlider()->SetPos(jade);
    // The move message is posted by the test, so the result does not rest on SetPos announcing a
    // change made by code.
    PostMessage(panel.GetSafeHwnd(), WM_SKINSLIDER_MOVED, IDC_DYE_HUE, jade);
    PumpEvents();
    EXPECT_EQ(panel.DyeList()->currentText(), "Fluoro-Jade");
    EXPECT_EQ(panel.CurrentColor(), RGB(0, 255, 0));
    // The list back to the default dye: the slider follows.
    panel.DyeList()->SetCurSel(CFluoCombinePanel::kDefaultDyeEntry);
    // The handler is called directly for the same reason: it stands for the user's choice in the
    // list.
    panel.OnDyeSelChange(IDC_DYE_LIST);
    EXPECT_EQ(panel.HueSlider()->GetPos(), panel.Chooser().NameIndex("Brightfield"));
    EXPECT_EQ(panel.CurrentColor(), RGB(255, 255, 255));

    // A refreshed strip resets the choice and re-reads the list.
    ClickOn(IDC_DYE_SWATCH_FIRST + 2);
    // The dye must differ from the default here, or the reset below would pass without having
    // happened.
    ASSERT_EQ(panel.DyeList()->currentText(), "Calcofluor White");
    thumbs.files << WriteCv("f/more.png", 30, 20, 10);
    PostMessage(panel.GetSafeHwnd(), WM_IMAGE_LIST_CHANGED, 0, 0);
    PumpEvents();
    EXPECT_EQ(panel.PictureList().size(), 2);
    EXPECT_EQ(panel.DyeList()->GetCurSel(), CFluoCombinePanel::kDefaultDyeEntry);
    EXPECT_EQ(panel.HueSlider()->GetPos(), panel.Chooser().NameIndex("Brightfield"));
    EXPECT_EQ(panel.ControlText(IDC_DYE_CURRENT_TEXT), "RGB(255,255,255)");
}

TEST_F(FluoCombinePanelTest, OffsetArrowsStopAtFiftyAndTheFieldsRefuseMore)
{
    const QString grey = WriteCv("f/grey.png", 30, 20, 100);
    CFluoCombinePanel& panel = MakePanel({grey});
    Click(CFluoCombinePanel::IDC_START);
    Click(1464);
    // The rows build on each other. 55 clicks from 0 reach 50 and five have no effect; the next
    // row then needs 100 clicks to get from 50 to -50, so 105 again overshoot by five. The second
    // field runs the same way with 51 and 120.
    const struct {
        int arrow;
        int field;
        int clicks;
        const char* expected;
    } rows[] = {{1567, 1556, 55, "50"}, {1568, 1556, 105, "-50"}, {1569, 1557, 51, "50"}, {1570, 1557, 120, "-50"}};
    for (const auto& r : rows) {
        // click() triggers the button without mouse events or pumping, which keeps several hundred
        // clicks quick. Like a mouse click it does nothing on a disabled button.
        for (int i = 0; i < r.clicks; ++i) Button(r.arrow)->click();
        EXPECT_EQ(panel.ControlText(r.field), QLatin1String(r.expected)) << r.arrow;
    }
    // Typed values outside the range are refused by the field.
    CNumberEdit* x = panel.OffsetEdit(CFluoCombinePanel::IDC_OFFSET_X);
    x->setText("7");
    // What the field shows after a refusal is left open; it just must not be the value outside -50
    // to 50.
    x->setText("70");
    EXPECT_NE(x->text(), "70");
    x->setText("-51");
    EXPECT_NE(x->text(), "-51");
}

TEST_F(FluoCombinePanelTest, OffsetsStartFromTheCommittedPictureAndWidenTheMargins)
{
    // Written once for its path and folder; the marked picture below then overwrites the file.
    const QString picture = WriteCv("f/p.png", 40, 30, 0, 0, 0);
    // A bright mark at (10, 10) shows where the picture moved.
    {
        cv::Mat m(30, 40, CV_8UC3, cv::Scalar(0, 0, 0));
        m.at<cv::Vec3b>(10, 10) = cv::Vec3b(200, 200, 200);
        ASSERT_TRUE(cv::imwrite(QFile::encodeName(picture).toStdString(), m));
    }
    CFluoCombinePanel& panel = MakePanel({picture});
    Click(CFluoCombinePanel::IDC_START);
    Click(1464);

    // A positive x moves right and a negative y moves down, so the mark goes from (10, 10) to (15,
    // 13).
    SetOffsets(5, -3);
    Click(CFluoCombinePanel::IDC_APPLY_OFFSET);
    const QImage once = SlotPicture(0);
    EXPECT_EQ(once.pixelColor(15, 13), QColor(200, 200, 200)) << "right by 5, down by 3";
    Click(CFluoCombinePanel::IDC_APPLY_OFFSET);
    // Each offset is applied to the committed picture and not to the shifted one; adding up would
    // have put the mark at (20, 16).
    EXPECT_EQ(SlotPicture(0), once) << "the same offset twice gives the same picture";

    SetOffsets(2, 0);
    Click(CFluoCombinePanel::IDC_APPLY_OFFSET);
    // From (10, 10) by (2, 0) is (12, 10). Counted from the previous shift it would have been (17,
    // 13).
    EXPECT_EQ(SlotPicture(0).pixelColor(12, 10), QColor(200, 200, 200));
    const CFluoCombinePanel::Margins m = panel.GetMargins();
    // The margins start at 0 and keep the extremes of all offsets applied so far. x was 5 and then
    // 2, y was -3 and then 0, so the largest are 5 and 0 and the smallest 0 and -3. The slot
    // itself holds just the latest offset.
    EXPECT_EQ(m.maxX, 5);
    EXPECT_EQ(m.maxY, 0);
    EXPECT_EQ(m.minX, 0);
    EXPECT_EQ(m.minY, -3);
    EXPECT_EQ(panel.GetSlotOffset(0).dx, 2);

    // Tinting a shifted slot keeps its offset, and the next offset does not add to it.
    Click(CFluoCombinePanel::IDC_APPLY_COLOR);
    EXPECT_EQ(SlotPicture(0).pixelColor(12, 10), QColor(200, 200, 200));
    Click(1464);
    EXPECT_EQ(panel.ControlText(CFluoCombinePanel::IDC_OFFSET_X), "2") << "the slot's own offset is shown";
    Click(CFluoCombinePanel::IDC_APPLY_OFFSET);
    EXPECT_EQ(SlotPicture(0).pixelColor(12, 10), QColor(200, 200, 200));
    // Had the tint committed the picture in its shifted place, applying 2 again would have moved
    // the mark on to x = 14.
    EXPECT_EQ(SlotPicture(0).pixelColor(14, 10), QColor(0, 0, 0));

    // A picture opened into the shifted slot starts unshifted, and stays so when tinted.
    Click(1464);
    PickThumbnail(0);
    // The offset belongs to the picture and not to the slot, so a new picture starts at 0.
    EXPECT_EQ(panel.GetSlotOffset(0).dx, 0);
    EXPECT_EQ(panel.GetMargins().maxX, 5) << "the margins only grow until Start";
    Click(1464);
    EXPECT_EQ(panel.ControlText(CFluoCombinePanel::IDC_OFFSET_X), "0");
    Click(CFluoCombinePanel::IDC_APPLY_COLOR);
    EXPECT_EQ(SlotPicture(0).pixelColor(10, 10), QColor(200, 200, 200));

    // Start clears the margins and the offsets.
    Click(CFluoCombinePanel::IDC_CLOSE_ALL);
    Click(CFluoCombinePanel::IDC_START);
    EXPECT_EQ(panel.GetMargins().maxX, 0);
    EXPECT_EQ(panel.GetMargins().minY, 0);
    EXPECT_EQ(panel.GetSlotOffset(0).dx, 0);
}

TEST_F(FluoCombinePanelTest, OneSlotIsSavedUnchangedAsCombine)
{
    const QString picture = WriteCv("v1.2/shot.png", 24, 16, 30, 140, 220);
    MakePanel({picture});
    Click(CFluoCombinePanel::IDC_START);
    Click(CFluoCombinePanel::IDC_COMBINE_ALL);
    // The result goes beside the source with the source's extension.
    const QString out = testsupport::TempRoot() + "/v1.2/combine.png";
    ASSERT_TRUE(QFileInfo::exists(out)) << "the folder's dot is no extension";
    // Read unchanged, because a conversion to colour on loading would hide a different channel
    // count.
    const cv::Mat written = cv::imread(QFile::encodeName(out).toStdString(), cv::IMREAD_UNCHANGED);
    const cv::Mat source = cv::imread(QFile::encodeName(picture).toStdString(), cv::IMREAD_UNCHANGED);
    ASSERT_EQ(written.size(), source.size());
    // The infinity norm is the largest difference of any value, so 0 means that every pixel is the
    // same.
    EXPECT_EQ(cv::norm(written, source, cv::NORM_INF), 0.0);
}

TEST_F(FluoCombinePanelTest, CombineAddsTheSlotsAndPublishesTheResult)
{
    const QString red = WriteCv("f/red.tif", 20, 16, 100, 0, 0);
    const QString green = WriteCv("f/green.tif", 20, 16, 0, 60, 0);
    // Takes the plain name beforehand, so the result has to become combine_1.tif and this file
    // must not be overwritten.
    WriteCv("f/combine.tif", 4, 4, 1, 1, 1);
    CFluoCombinePanel& panel = MakePanel({red, green});
    Click(CFluoCombinePanel::IDC_START);
    PickThumbnail(1);
    // A dye chosen that the result must reset.
    Click(1464);
    ClickOn(IDC_DYE_SWATCH_FIRST + 3);
    ASSERT_NE(panel.DyeList()->GetCurSel(), CFluoCombinePanel::kDefaultDyeEntry);
    // Forgets the calls made while the frame and slots were set up, so the list below holds those
    // of Combine All alone.
    thumbs.calls.clear();

    Click(CFluoCombinePanel::IDC_COMBINE_ALL);
    const QString out = testsupport::TempRoot() + "/f/combine_1.tif";
    ASSERT_TRUE(QFileInfo::exists(out));
    EXPECT_TRUE(testsupport::Ui().MessageTexts().isEmpty());
    const cv::Mat written = cv::imread(QFile::encodeName(out).toStdString(), cv::IMREAD_COLOR);
    ASSERT_FALSE(written.empty());
    // OpenCV gives blue, green, red. The slots are added channel by channel: (100, 0, 0) and (0,
    // 60, 0) make (100, 60, 0).
    EXPECT_EQ(written.at<cv::Vec3b>(5, 5), cv::Vec3b(0, 60, 100)) << "(R,G,B) = (100,60,0)";

    // The order matters: the result is added at the front before the list is refreshed, and only
    // then is position 0 the result and can be made current.
    EXPECT_EQ(thumbs.calls, QStringList({"ShowProgressBar 1", "AddFile " + out + " 1", "RefreshList",
                                         "UpdateCurrentPicture 0"}));
    EXPECT_EQ(thumbs.files.value(0), out) << "first in the strip";
    EXPECT_EQ(ShownPath(), out) << "the document opened the result";
    ExpectIdle("combined");
    EXPECT_EQ(panel.CurrentSlot(), 0);
    EXPECT_EQ(panel.DyeList()->GetCurSel(), CFluoCombinePanel::kDefaultDyeEntry);
    EXPECT_EQ(panel.HueSlider()->GetPos(), panel.Chooser().NameIndex("Brightfield"));
    EXPECT_EQ(panel.PictureList().value(0), out) << "the panel re-read the strip";

    // The next combination is numbered on.
    Click(CFluoCombinePanel::IDC_START);
    ASSERT_TRUE(panel.IsLoaded(0));
    Click(CFluoCombinePanel::IDC_COMBINE_ALL);
    // combine.tif and combine_1.tif are both taken by now, so the search has to go one further.
    EXPECT_TRUE(QFileInfo::exists(testsupport::TempRoot() + "/f/combine_2.tif"));
}

TEST_F(FluoCombinePanelTest, SlotsOfDifferentSizesAreRefusedBeforeAnythingChanges)
{
    const QString a = WriteCv("f/a.png", 100, 80, 90);
    // One row more than the other picture and the same width, so the heights have to be compared
    // as well.
    const QString b = WriteCv("f/b.png", 100, 81, 40);
    CFluoCombinePanel& panel = MakePanel({a, b});
    Click(CFluoCombinePanel::IDC_START);
    PickThumbnail(1);
    ASSERT_TRUE(panel.IsLoaded(1));
    thumbs.calls.clear();

    Click(CFluoCombinePanel::IDC_COMBINE_ALL);
    EXPECT_EQ(testsupport::Ui().MessageTexts(), QStringList{"Size does not match!"});
    EXPECT_FALSE(QFileInfo::exists(testsupport::TempRoot() + "/f/combine.png"));
    EXPECT_TRUE(thumbs.calls.isEmpty());
    for (int slot : {0, 1}) {
        EXPECT_TRUE(panel.IsLoaded(slot));
        EXPECT_FALSE(panel.IsColored(slot));
        // Combining needs colour, but turning the slots into it must wait until the sizes are
        // known to match. Eight bits per pixel shows that the grey pictures were left alone.
        EXPECT_EQ(SlotEngine(slot)->GetCurrentImage().GetBpp(), 8) << "the grey slot was not greyed into colour";
    }
    EXPECT_TRUE(panel.IsStarted());
    EXPECT_TRUE(Engine().IsFluoCombineActive());
}

TEST_F(FluoCombinePanelTest, AFailedCombinationKeepsTheUntintedSlotsAsTheyWere)
{
    const QString a = WriteCv("gone/a.png", 30, 20, 90);
    const QString b = WriteCv("gone/b.png", 30, 20, 40);
    CFluoCombinePanel& panel = MakePanel({a, b});
    Click(CFluoCombinePanel::IDC_START);
    PickThumbnail(1);
    Click(1464);
    // With Optimize ticked a combination could also stretch the levels, so the unchanged picture
    // at the end covers that step too.
    Click(CFluoCombinePanel::IDC_OPTIMIZE);
    // The folder the result would go to is removed behind the panel's back.
    ASSERT_TRUE(QDir(testsupport::TempRoot() + "/gone").removeRecursively());
    const QImage before = SlotPicture(0);

    Click(CFluoCombinePanel::IDC_COMBINE_ALL);
    EXPECT_EQ(testsupport::Ui().MessageTexts(), QStringList{"Combine the images failed!"});
    // Only AddFile is ruled out; other calls to the strip, such as the progress bar's, may have
    // been made before the failure.
    EXPECT_TRUE(thumbs.calls.filter("AddFile").isEmpty());
    EXPECT_TRUE(panel.IsStarted());
    for (int slot : {0, 1}) {
        EXPECT_TRUE(panel.IsLoaded(slot));
        EXPECT_EQ(SlotEngine(slot)->GetCurrentImage().GetBpp(), 8) << "slot " << slot << " was not greyed";
    }
    EXPECT_EQ(SlotPicture(0), before);
}

// The whole road with the frame's own thumbnail strip: the strip's list reaches the
// panel, a click on a thumbnail fills the next slot, and the result comes first in the
// strip and is shown.
TEST_F(FluoCombinePanelTest, PicturesFromTheRealStripCombineIntoAPictureShownFirstInIt)
{
    const QString folder = testsupport::TempRoot() + "/strip/";
    WriteCv("strip/a.png", 24, 18, 100, 0, 0);
    WriteCv("strip/b.png", 24, 18, 0, 60, 0);
    CThumbnailBar* bar = RealStripOn(folder, 2);
    // RealStripOn reports its waits with EXPECT and returns the strip anyway, so a recorded
    // failure has to stop the test here.
    ASSERT_TRUE(bar && !HasFailure());
    CFluoCombinePanel& panel = *Panel();
    // The order of the two files is taken from the strip and not assumed; the colour expected
    // further down is chosen by file name for the same reason.
    const QString first = bar->List()->GetPathAt(0);
    const QString second = bar->List()->GetPathAt(1);

    Click(CFluoCombinePanel::IDC_START);
    ASSERT_TRUE(panel.IsLoaded(0));
    QTest::mouseClick(bar->List()->viewport(), Qt::LeftButton, {}, bar->List()->GetPictureRect(1).center());
    PumpEvents(5);
    ASSERT_TRUE(panel.IsLoaded(1)) << "the click went to the next slot";
    EXPECT_EQ(SlotEngine(1)->GetCurrentImage().ToQImage().pixelColor(3, 3),
              QFileInfo(second).fileName() == "b.png" ? QColor(0, 60, 0) : QColor(100, 0, 0));
    // The click was diverted to a slot, so the main engine must not have changed its picture.
    EXPECT_EQ(ShownPath(), first) << "the image view kept the picture opened before";

    Click(CFluoCombinePanel::IDC_COMBINE_ALL);
    const QString out = folder + "combine.png";
    ASSERT_TRUE(QFileInfo::exists(out));
    EXPECT_EQ(bar->List()->GetPathAt(0), out);
    EXPECT_EQ(ShownPath(), out);
    EXPECT_EQ(Engine().GetCurrentImage().ToQImage().pixelColor(3, 3), QColor(100, 60, 0));
    ExpectIdle("combined");
    // The strip's change reaches the panel by message, so the third picture is waited for.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return panel.PictureList().size() == 3; }));
    EXPECT_EQ(panel.PictureList().value(0), out);
}

// The picture the user picked is the one Start opens, whatever pictures came first
// in the strip since (a Save As, a capture, a fusion put theirs there).
TEST_F(FluoCombinePanelTest, StartOpensThePickedPictureAfterPicturesWentFirstInTheStrip)
{
    const QString folder = testsupport::TempRoot() + "/picked/";
    WriteCv("picked/b.png", 24, 18, 0, 60, 0);
    const QString chosen = WriteCv("picked/c.png", 24, 18, 0, 0, 140);
    CThumbnailBar* bar = RealStripOn(folder, 2);
    ASSERT_TRUE(bar && !HasFailure());
    CFluoCombinePanel& panel = *Panel();
    // The position matters to this test: c.png is at 1 now, and that number will go stale below.
    ASSERT_EQ(bar->List()->GetPathAt(1), chosen);

    // The user opens c.png from the strip: the image view shows it.
    QTest::mouseClick(bar->List()->viewport(), Qt::LeftButton, {}, bar->List()->GetPictureRect(1).center());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return ShownPath() == chosen; })) << ShownPath().toStdString();
    PumpEvents(5);

    // Two pictures go first in the strip, as saved pictures do.
    for (const char* name : {"picked/a1.png", "picked/a2.png"}) {
        // TRUE puts the file at the front, so each round pushes the earlier pictures one place
        // back: c.png goes from 1 to 2 to 3.
        frame->Links().thumbnailList->AddFile(WriteCv(name, 24, 18, 200, 0, 0), TRUE);
        bar->RefreshList();
    }
    ASSERT_TRUE(testsupport::WaitUntil([&] { return panel.PictureList().size() == 4; }));
    // A panel that remembered just the number 1 would now open another picture, so this makes sure
    // the test can tell the difference.
    ASSERT_NE(panel.PictureList().indexOf(chosen), 1) << "the picked picture moved in the strip";

    Click(CFluoCombinePanel::IDC_START);
    ASSERT_TRUE(panel.IsLoaded(0));
    // The blue of 140 is c.png's alone; the others are red 200 or green 60.
    EXPECT_EQ(SlotPixel(0), QColor(0, 0, 140)) << "the first pane shows c.png";
}

TEST(FluoCombineNames, UniqueNamesCountOnFromTheFileNamesExtension)
{
    // The folder's name has a dot too, so an extension searched for in the whole path would be
    // found in the wrong place for "combine".
    const QString folder = testsupport::TempRoot() + "/n.d";
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto touch = [](const QString& p) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    // Existing files are given as one string split at spaces. The last row has a name without an
    // extension that is already taken: the function returns FALSE and leaves the path as it was.
    const struct {
        const char* name;
        const char* existing;
        const char* expected;
        BOOL result;
    } rows[] = {
        {"combine.tif", "", "combine.tif", TRUE},
        {"combine.tif", "combine.tif", "combine_1.tif", TRUE},
        {"combine.tif", "combine.tif combine_1.tif", "combine_2.tif", TRUE},
        {"combine", "combine", "combine", FALSE},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row starts from an empty folder, or files of the row before would change the number
        // found.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        for (const QString& e : QString::fromLatin1(r.existing).split(' ', Qt::SkipEmptyParts)) touch(folder + "/" + e);
        QString path = folder + "/" + r.name;
        // The path is both input and result: the function rewrites it in place, so it is built
        // anew for each row.
        EXPECT_EQ(MakeUniqueFileName(path), r.result);
        EXPECT_EQ(path, folder + "/" + r.expected);
    }
}
