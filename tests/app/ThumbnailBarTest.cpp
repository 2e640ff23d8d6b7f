// The thumbnail strip in the frame: opening a folder, clicks on each tab, videos,
// raw and missing files, the Delete menu, expand and collapse, the status line.
#include "ManageView.h"
#include "ShellFixture.h"
#include "XdgOpenStub.h"
#include "TestAvi.h"
#include "ThumbnailBar.h"

#include "app/PageHosts.h"
#include "app/ShellMessages.h"

#include "skin/SkinFrameControls.h"
#include "skin/SkinMenu.h"

#include "platform/SkinResources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using testsupport::MessageSpy;
using testsupport::WaitUntil;

namespace {

// Stands in for the comparison pane and writes each command as one line of text, in the order it
// arrives. Tests compare the whole list, so an extra call or a swapped order fails as well as a
// missing one. A BOOL argument appears as a number: "Open <path> 0" means readInfo was FALSE.
struct FakeImagePane : IComparisonPaneRole {
    int OpenImageFile(const QString& path, BOOL readInfo) override
    {
        calls << QStringLiteral("Open %1 %2").arg(path).arg(readInfo);
        return 1;
    }
    void FitToWindow() override { calls << "FitToWindow"; }
    void SetZoom(float z) override
    {
        calls << QStringLiteral("SetZoom %1").arg(z);
        // The value is kept as well as logged, so a later GetZoom() answers with what was last
        // set, as a real pane's would.
        zoom = z;
    }
    float GetZoom() const override { return zoom; }
    void Mirror() override { calls << "Mirror"; }
    void Flip() override { calls << "Flip"; }
    int OpenSelectedListImage() override { calls << "OpenSelectedListImage"; return 0; }
    QStringList calls;
    // Both 0.25 and the 0.5 used later are exact in binary, so they print as "0.25" and "0.5" and
    // can be compared as text.
    float zoom = 0.25f;
};

// Logs the zoom text alone. The other two notifications leave no trace, so a test can compare the
// complete list without allowing for them.
struct FakeLiveToolBar : ILiveToolBarRole {
    void UpdateControlStates() override {}
    void SyncFromCamera() override {}
    void SetZoomText(float z) override { calls << QStringLiteral("SetZoomText %1").arg(z); }
    QStringList calls;
};

// Keeps the folder text as a plain field. A test can write it directly, as if the user had typed
// there, and then see whether the strip overwrote it.
struct FakeFolderPanel : IImageFolderPanelRole {
    QString GetFolderText() const override { return text; }
    void SetFolderText(const QString& folder) override { text = folder; }
    QString text;
};

struct FakePalette : IMeasurePaletteRole {
    void UpdateControlStates() override { calls << "UpdateControlStates"; }
    void SyncToolButtons() override { calls << "SyncToolButtons"; }
    QStringList calls;
};

// Logs both notifications under their own names, which lets a test prove that one kind arrived and
// the other did not.
struct FakeLayers : ILayerManagerRole {
    void UpdateControlStates() override { calls << "UpdateControlStates"; }
    void RefreshLayerList() override { calls << "RefreshLayerList"; }
    QStringList calls;
};

// Runs the strip inside a real main frame whose neighbours are the fakes below. The usual order
// is: write the files into folder, call Frame(), choose a tab, call Open(), then act. bar is null
// until Frame() has run, and Open() and the item helpers dereference it.
class ThumbnailBarTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The trailing slash matters: tests form full paths by appending a bare name and compare
        // them with the paths the engine and the pane were given.
        folder = testsupport::TempRoot() + "/pics/";
        QDir().mkpath(folder);
    }

    // Builds the main frame with the fakes linked in and remembers its strip. The frame receives
    // the addresses of fixture members, so those links hold only as long as the fixture does.
    CMainFrame& Frame()
    {
        // The hook has to be registered before MakeFrame(), because it runs while the frame is
        // being created. Added later, it would come too late to link the fakes for this frame.
        AddShellCreationHook([this](IShellFrame& f) {
            f.Links().combinePanelWnd = combine.GetSafeHwnd();
            f.Links().comparisonPane = &pane;
            f.Links().liveToolBar = &liveBar;
            f.Links().measurePalette = &palette;
            f.Links().imageFolderPanel = &folderPanel;
            f.ImagePageHost()->AttachLayerWindow(new QWidget, &layers);
        });
        CMainFrame& f = MakeFrame();
        bar = f.ThumbnailBar();
        return f;
    }
    // Writes a 40 x 30 picture of one colour. The ending of name picks the file format. A failed
    // ASSERT in a helper like this leaves only the helper, so the test itself would still run on.
    void Picture(const QString& name, const QColor& c = Qt::darkCyan)
    {
        QImage image(40, 30, QImage::Format_RGB888);
        image.fill(c);
        ASSERT_TRUE(image.save(folder + name));
    }
    void SetTab(int tab) { frame->GetManageView()->TabCtrl()->SetCurSel(tab); }
    // Lists the folder and waits until no thumbnail is outstanding, so that later clicks and pixel
    // counts meet a finished strip. The result of OpenPath() is ignored here; tests that care
    // about it call OpenPath() themselves.
    void Open()
    {
        bar->OpenPath(folder);
        ASSERT_TRUE(WaitUntil([&] { return bar->List()->PendingThumbnails() == 0; }));
    }
    // The rectangle is asked for at each call, so the point stays right after items were added,
    // removed or moved.
    QPoint ItemPoint(int item) const { return bar->List()->GetPictureRect(item).center(); }
    // The event goes to the viewport, the child widget in which a Qt scroll area receives its
    // mouse input and to which the item rectangles refer.
    void ClickItem(int item) { QTest::mouseClick(bar->List()->viewport(), Qt::LeftButton, {}, ItemPoint(item)); }
    // File names without their folder, in the order of the strip, so the expected lists also check
    // the sorting and the item numbers used elsewhere.
    QStringList Names() const
    {
        QStringList paths;
        bar->List()->GetFileList(paths);
        QStringList names;
        for (const QString& p : paths) names << QFileInfo(p).fileName();
        return names;
    }
    // Measures the current-picture frame by counting pixels close to its light grey, 213, in the
    // item's icon rectangle. Neither the 149 grey of a thumbnail's ground nor the dark cyan of the
    // default test picture comes within the tolerance of 20.
    int FramePixels(int item)
    {
        const QImage shot = testsupport::Grab(bar->List()->viewport());
        return testsupport::CountPixelsNear(shot, QColor(213, 213, 213), 20, bar->List()->GetIconRect(item));
    }
    // The selection's blue behind a thumbnail's name.
    int SelectionPixels(int item)
    {
        const QImage shot = testsupport::Grab(bar->List()->viewport());
        return testsupport::CountPixelsNear(shot, QColor(51, 153, 255), 6, bar->List()->GetItemRect(item));
    }
    // The thumbnails that show the current-picture frame.
    std::vector<int> Framed()
    {
        // More than 40 matching pixels count as a frame, the same limit the click test uses. A few
        // stray pixels of similar grey therefore do not make an item look current.
        std::vector<int> out;
        for (int i = 0; i < bar->List()->GetCount(); ++i)
            if (FramePixels(i) > 40) out.push_back(i);
        return out;
    }

    QString folder;
    CThumbnailBar* bar = nullptr;
    MessageSpy combine;
    FakeImagePane pane;
    FakeLiveToolBar liveBar;
    FakeFolderPanel folderPanel;
    FakePalette palette;
    FakeLayers layers;
};

// Needs no main frame: the bar is built alone and resized by hand. In the rows the list and status
// line are w - 74 wide and the list is h - 28 high, so 800 x 164 gives 726 x 136. At a width of 60
// the difference is -14 and the expected width is 0. The progress bar takes the right half, from w
// / 2.
TEST(ThumbnailBarLayout, ControlsFollowTheStripSize)
{
    const QString skin = testsupport::TempRoot() + "/skin/";
    QDir().mkpath(skin);
    // The pictures are left unfilled because their size is what counts here: 25 x 21 is also the
    // size expected of both buttons. The pixels sampled further down lie away from them.
    QImage(25, 21, QImage::Format_RGB888).save(skin + "717.png");
    QImage(25, 8, QImage::Format_RGB888).save(skin + "711.png");
    SetSkinFolder(skin);
    struct Row {
        int w, h;
        QRect expand, collapse, list, status, progress;
    } rows[] = {
        {800, 164, {770, 5, 25, 21}, {775, 5, 25, 21}, {40, 13, 726, 136}, {37, 149, 726, 15}, {400, 149, 400, 15}},
        {300, 100, {270, 5, 25, 21}, {275, 5, 25, 21}, {40, 13, 226, 72}, {37, 85, 226, 15}, {150, 85, 150, 15}},
        {60, 40, {30, 5, 25, 21}, {35, 5, 25, 21}, {40, 13, 0, 12}, {37, 25, 0, 15}, {30, 25, 30, 15}},
    };
    {
        // The inner block destroys the bar before the skin folder is reset at the end of the test.
        CThumbnailBar bar(nullptr, nullptr, 1);
        bar.show();
        for (const Row& r : rows) {
            SCOPED_TRACE(testing::Message() << r.w << " x " << r.h);
            bar.resize(r.w, r.h);
            // Calling the layout directly means the geometry read next does not depend on how the
            // resize event is delivered.
            bar.OnSize();
            EXPECT_EQ(bar.ExpandButton()->geometry(), r.expand);
            EXPECT_EQ(bar.CollapseButton()->geometry(), r.collapse);
            EXPECT_EQ(bar.List()->geometry(), r.list);
            EXPECT_EQ(bar.StatusLine()->geometry(), r.status);
            EXPECT_EQ(bar.Progress()->geometry(), r.progress);
            EXPECT_TRUE(bar.Progress()->isVisible());
        }
        EXPECT_TRUE(bar.ExpandButton()->isVisible());
        EXPECT_FALSE(bar.CollapseButton()->isVisible());
        // Ground and status strip.
        const QImage shot = testsupport::Grab(&bar);
        // Both samples avoid the child controls, which start at x = 30 or further right. The last
        // row's size still applies: at a height of 40 the strip begins at y = 25, so the second
        // sample, two rows from the bottom, falls inside it.
        EXPECT_EQ(testsupport::PixelAt(shot, 2, 2), QColor(149, 149, 149));
        EXPECT_EQ(testsupport::PixelAt(shot, 2, shot.height() - 2), QColor(189, 189, 189));

        // Three of six thumbnails give 50 percent and the bar stays visible. The finishing 6 of 6
        // is posted instead of called, which also covers the message route, so the test has to
        // wait for it to be handled.
        bar.OnThumbProgress(3, 6);
        EXPECT_EQ(bar.Progress()->value(), 50);
        EXPECT_TRUE(bar.Progress()->isVisible());
        PostMessage(bar.GetSafeHwnd(), WM_THUMB_PROGRESS, 6, 6);
        ASSERT_TRUE(WaitUntil([&] { return !bar.Progress()->isVisible(); }));
    }
    SetSkinFolder(QString());
}

TEST_F(ThumbnailBarTest, BrowseClickOpensThePictureAndFramesIt)
{
    Picture("a.png");
    Picture("b.png");
    Picture("c.png");
    Frame();
    SetTab(TAB_BROWSE);
    EXPECT_TRUE(bar->OpenPath(folder));
    // Comparing the complete list shows that opening the folder opened one picture, the first, and
    // did so once.
    EXPECT_EQ(engine->opened, QStringList({folder + "a.png"}));
    EXPECT_EQ(bar->StatusText(), " Current Picture:a.png");
    EXPECT_TRUE(combine.WaitFor(WM_IMAGE_LIST_CHANGED));
    ASSERT_TRUE(WaitUntil([&] { return bar->List()->PendingThumbnails() == 0; }));

    // Set to 0 beforehand so that the 1 found after the click must have been written by the click.
    doc->m_nFileIndex = 0;
    ClickItem(1);
    EXPECT_EQ(engine->opened.last(), folder + "b.png");
    EXPECT_EQ(doc->m_nFileIndex, 1);
    EXPECT_EQ(bar->StatusText(), " Current Picture:b.png");
    EXPECT_EQ(bar->GetPageItemIndex(), 1);
    EXPECT_EQ(bar->List()->GetHotItem(), 1);
    // The light frame moved from the first thumbnail to the second.
    EXPECT_GT(FramePixels(1), 40);
    EXPECT_EQ(FramePixels(0), 0);
}

TEST_F(ThumbnailBarTest, CaptureTabClickOpensOnlyAfterYes)
{
    Picture("a.png");
    Picture("b.png");
    Frame();
    Open();
    SetTab(TAB_CAPTURE);
    engine->opened.clear();

    // The answer is queued before the click because the question is asked and answered while the
    // click is still being handled.
    testsupport::Ui().QueueMessageBoxAnswer(IDNO);
    ClickItem(1);
    ASSERT_EQ(testsupport::Ui().CallsOf("MessageBox").size(), 1u);
    EXPECT_EQ(testsupport::Ui().CallsOf("MessageBox")[0].text, "Do you want to show the image?");
    EXPECT_EQ(testsupport::Ui().CallsOf("MessageBox")[0].caption, "Attention");
    EXPECT_TRUE(engine->opened.isEmpty()); // the live view and its canvas stay
    EXPECT_EQ(frame->GetManageView()->TabCtrl()->GetCurSel(), TAB_CAPTURE);
    EXPECT_TRUE(frame->LivePreview()->isVisible());

    testsupport::Ui().QueueMessageBoxAnswer(IDYES);
    // Cleared so that the SetMeasureTarget call found below belongs to the accepted click and not
    // to the refused one or to the start of the frame.
    engine->calls.clear();
    ClickItem(1);
    EXPECT_EQ(engine->opened, QStringList({folder + "b.png"}));
    EXPECT_EQ(frame->GetManageView()->TabCtrl()->GetCurSel(), TAB_IMAGE);
    EXPECT_TRUE(frame->GetManageView()->ImagePage()->isVisible());
    EXPECT_FALSE(frame->GetManageView()->CapturePage()->isVisible());
    EXPECT_FALSE(frame->LivePreview()->isVisible());
    EXPECT_TRUE(frame->ImageToolBar()->isVisible());
    EXPECT_TRUE(engine->calls.contains(QStringLiteral("SetMeasureTarget %1").arg(MEASURE_TARGET_VIEW)));
    EXPECT_EQ(palette.calls, QStringList({"UpdateControlStates", "SyncToolButtons"}));
    // Rebuilt by the tab switch and by every open of a picture.
    EXPECT_TRUE(layers.calls.contains("RefreshLayerList"));
    // The number of refreshes is left open, but their count must equal the length of the list, so
    // a single UpdateControlStates would fail here.
    EXPECT_EQ(layers.calls.count("RefreshLayerList"), layers.calls.size());
    EXPECT_EQ(bar->StatusText(), " Current Picture:b.png");
}

TEST_F(ThumbnailBarTest, ComparisonModeShowsThePictureInThePaneAlone)
{
    Picture("a.png");
    Frame();
    Open();
    SetTab(TAB_CAPTURE);
    frame->SetComparisonMode(TRUE);
    engine->opened.clear();
    // Entering comparison mode fits the pane on its own; only the click counts here.
    pane.calls.clear();
    liveBar.calls.clear();

    ClickItem(0);
    // The trailing 0 is readInfo. With no preview running the pane is fitted to its window, and
    // the tool bar then shows 0.25, the zoom the fake pane reports.
    EXPECT_EQ(pane.calls, QStringList({"Open " + folder + "a.png 0", "FitToWindow"}));
    EXPECT_EQ(liveBar.calls, QStringList({"SetZoomText 0.25"}));
    EXPECT_TRUE(engine->opened.isEmpty());
    EXPECT_TRUE(testsupport::Ui().CallsOf("MessageBox").empty());

    // While the preview runs the pane takes the preview's zoom.
    FakeLivePreview live;
    live.zoom = 0.5f;
    // Two things make the preview count as running in this test: the link to a live preview and
    // the playing state. Its zoom of 0.5 then goes to the pane in place of FitToWindow.
    frame->Links().livePreview = &live;
    fakeoscura::MgrParameter().runState = RUN_STATE_PLAYING;
    pane.calls.clear();
    ClickItem(0);
    EXPECT_EQ(pane.calls, QStringList({"Open " + folder + "a.png 0", "SetZoom 0.5"}));
    // live is a local variable, so the link is cleared before it goes out of scope; otherwise the
    // frame would keep a pointer to a dead object.
    frame->Links().livePreview = nullptr;
}

TEST_F(ThumbnailBarTest, RawAndMissingFiles)
{
    Picture("a.png");
    Picture("b.png");
    // An empty file is enough, as a raw file is refused without being opened. The temporary QFile
    // closes it at the end of the statement.
    QFile(folder + "c.raw").open(QIODevice::WriteOnly);
    Frame();
    SetTab(TAB_BROWSE);
    Open();
    engine->opened.clear();

    // Selected by hand because OnClick() is called directly, without the mouse event that would
    // select the item. The check below can then show that the refusal takes the selection back.
    bar->List()->SetItemSelected(2, true);
    bar->OnClick(2);
    EXPECT_EQ(testsupport::Ui().MessageTexts(), QStringList({"The format image can not show!"}));
    EXPECT_FALSE(bar->List()->IsItemSelected(2));
    EXPECT_TRUE(engine->opened.isEmpty());

    testsupport::Ui().Clear();
    // The file goes from the disk while the strip still lists it, so item 1 is still b.png when it
    // is clicked.
    QFile::remove(folder + "b.png");
    bar->OnClick(1);
    EXPECT_EQ(testsupport::Ui().MessageTexts(), QStringList({"This file not exists!"}));
    EXPECT_TRUE(engine->opened.isEmpty());
    // The strip is listed again after the message, and that listing runs in the background.
    // Reading the names before it ends could still find b.png.
    ASSERT_TRUE(WaitUntil([&] { return !bar->List()->IsListingPending(); }));
    EXPECT_EQ(Names(), QStringList({"a.png", "c.raw"}));
}

// A still that is gone, clicked on the Capture tab: after "This file not exists!" the
// bar goes on with its Capture-tab step, with nothing to open: the question, whose Yes
// switches to still-picture work, or in comparison mode the comparison pane.
TEST_F(ThumbnailBarTest, MissingStillOnTheCaptureTabGoesOnWithTheCaptureStep)
{
    Picture("a.png");
    Picture("b.png");
    Picture("c.png");
    Frame();
    Open();
    SetTab(TAB_CAPTURE);
    engine->opened.clear();

    QFile::remove(folder + "b.png");
    // Answers are used in the order they were queued: OK for the missing-file message, then Yes
    // for the question that follows it.
    testsupport::Ui().QueueMessageBoxAnswer(IDOK);
    testsupport::Ui().QueueMessageBoxAnswer(IDYES);
    ClickItem(1);
    EXPECT_EQ(testsupport::Ui().MessageTexts(),
              QStringList({"This file not exists!", "Do you want to show the image?"}));
    EXPECT_TRUE(engine->opened.isEmpty()) << "the missing file is not opened";
    EXPECT_EQ(frame->GetManageView()->TabCtrl()->GetCurSel(), TAB_IMAGE);
    EXPECT_FALSE(frame->LivePreview()->isVisible());
    EXPECT_TRUE(frame->ImageToolBar()->isVisible());
    ASSERT_TRUE(WaitUntil([&] { return !bar->List()->IsListingPending(); }));
    ASSERT_EQ(Names(), QStringList({"a.png", "c.png"}));

    // Beside the live video the comparison pane is asked to show it.
    SetTab(TAB_CAPTURE);
    frame->SetComparisonMode(TRUE);
    pane.calls.clear();
    testsupport::Ui().Clear();
    QFile::remove(folder + "c.png");
    // Item 1 is c.png by now, since b.png left the strip in the first half. The message box log
    // was cleared, so a question asked in comparison mode would show up as a second text.
    ClickItem(1);
    EXPECT_EQ(testsupport::Ui().MessageTexts(), QStringList({"This file not exists!"}));
    ASSERT_FALSE(pane.calls.isEmpty());
    // The pane gets the path although the file is gone. Just the first call is compared; what the
    // pane is told after that is left open.
    EXPECT_EQ(pane.calls.first(), "Open " + folder + "c.png 0");
    EXPECT_TRUE(engine->opened.isEmpty());
}

TEST_F(ThumbnailBarTest, VideoStartsOnceOnADoubleClick)
{
    Picture("a.png");
    ASSERT_TRUE(testavi::WriteAvi(folder + "clip.avi", 16, 16, {Qt::red, Qt::green}));
    Frame();
    SetTab(TAB_BROWSE);
    Open();
    ASSERT_EQ(Names(), QStringList({"a.png", "clip.avi"}));
    engine->opened.clear();

    const QPoint p = ItemPoint(1);
    {
        // The block limits this stub to the first half, so it is gone before the second one is set
        // up.
        XdgOpenStub player(0);
        QTest::mouseClick(bar->List()->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(bar->List()->viewport(), Qt::LeftButton, {}, p);
        // A single click, a double click and a direct call reach the same video, three activations
        // in all, and one start is expected.
        bar->OnDoubleClick(1);
        ASSERT_TRUE(WaitUntil([&] { return !player.Opened().isEmpty(); }));
        EXPECT_EQ(player.Opened(), folder + "clip.avi");
        // A second start or a late error message would come through the event loop, so it gets 300
        // ms to appear before the absence of messages is checked.
        testsupport::PumpEvents(300);
        EXPECT_TRUE(testsupport::Ui().MessageTexts().isEmpty());
    }
    EXPECT_TRUE(engine->opened.isEmpty());
    EXPECT_FALSE(bar->List()->IsItemSelected(1));

    // No program that plays it: the message names the video and the cause.
    XdgOpenStub noPlayer(3);
    // A plain click is enough to start the video. The failure is reported later, not from within
    // OnClick(), hence the wait for the message.
    bar->OnClick(1);
    ASSERT_TRUE(WaitUntil([&] { return !testsupport::Ui().MessageTexts().isEmpty(); }));
    EXPECT_EQ(testsupport::Ui().MessageTexts(),
              QStringList({"Open the file of help failed!\n" + folder + "clip.avi\nNo program for AVI files is installed."}));
}

TEST_F(ThumbnailBarTest, DeleteOfThreeIncludingTheCurrentOpensTheFirstLeft)
{
    for (const char* name : {"a.png", "b.png", "c.png", "d.png"}) Picture(name);
    {
        QFile c(folder + "c.png");
        ASSERT_TRUE(c.open(QIODevice::ReadWrite | QIODevice::Append));
        // Gives c.png a modification time that can be told from those of the pictures just
        // written; the note check below looks for this value. QFile can set a time only while the
        // file is open, and append mode leaves its contents alone.
        ASSERT_TRUE(c.setFileTime(QDateTime::fromSecsSinceEpoch(1600000000), QFileDevice::FileModificationTime));
    }
    Frame();
    SetTab(TAB_BROWSE);
    Open();
    ClickItem(1); // b is current
    engine->opened.clear();
    engine->calls.clear();
    combine.Clear();
    // Items 0 to 2 are selected and item 3 is explicitly cleared, so the outcome does not depend
    // on what the earlier opening and click left selected.
    for (int item : {0, 1, 2}) bar->List()->SetItemSelected(item, true);
    bar->List()->SetItemSelected(3, false);

    testsupport::Ui().QueueMessageBoxAnswer(IDYES);
    bar->OnDelete();
    const auto asked = testsupport::Ui().CallsOf("MessageBox");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "Do you want to delete the image?");
    EXPECT_EQ(asked[0].caption, "Attention");
    EXPECT_EQ(asked[0].type, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) << "Enter keeps the pictures";
    QStringList trashed;
    for (const auto& call : testsupport::Ui().CallsOf("MoveToTrash")) trashed << QFileInfo(call.text).fileName();
    // The files go from the highest item to the lowest. Removing item 2 first leaves the numbers 0
    // and 1 valid, whereas starting with item 0 would shift the others down.
    EXPECT_EQ(trashed, QStringList({"c.png", "b.png", "a.png"}));
    EXPECT_EQ(Names(), QStringList({"d.png"}));
    // Each note goes by its own file's time.
    const QStringList notes = engine->CallsStartingWith("DeleteNoteOf");
    ASSERT_EQ(notes.size(), 3);
    EXPECT_EQ(notes[0].toStdString(), ("DeleteNoteOf " + folder + "c.png 1600000000").toStdString());
    // The open picture, b.png, was among the three, so the strip opens the first one left. With
    // d.png as the whole list, no picture that was about to be deleted was opened on the way.
    EXPECT_EQ(engine->opened, QStringList({folder + "d.png"}));
    EXPECT_TRUE(combine.WaitFor(WM_IMAGE_LIST_CHANGED));
}

// The strip's own Delete of the open picture with a video first: nothing opens, and
// nothing is left framed or named.
TEST_F(ThumbnailBarTest, DeletingTheOpenPictureBehindAVideoLeavesNothingFramedOrNamed)
{
    ASSERT_TRUE(testavi::WriteAvi(folder + "a.avi", 8, 8, {Qt::red}));
    Picture("b.png");
    Frame();
    SetTab(TAB_BROWSE);
    Open();
    ClickItem(1);
    ASSERT_EQ(bar->StatusText(), " Current Picture:b.png");
    ASSERT_EQ(Framed(), std::vector<int>({1}));
    // Leaves b.png as the one selected item. The loop visits items that are already selected, so
    // it relies on the click above having selected item 1.
    for (int item : bar->List()->SelectedItems()) bar->List()->SetItemSelected(item, item == 1);

    testsupport::Ui().QueueMessageBoxAnswer(IDYES);
    bar->OnDelete();
    ASSERT_EQ(Names(), QStringList({"a.avi"}));
    EXPECT_EQ(bar->StatusText(), "");
    EXPECT_EQ(Framed(), std::vector<int>());
}

TEST_F(ThumbnailBarTest, DeleteKeepsRefusedFilesAndNamesThem)
{
    Picture("a.png");
    Picture("b.png");
    Frame();
    SetTab(TAB_BROWSE);
    Open();
    engine->opened.clear();
    engine->calls.clear();
    bar->List()->SetItemSelected(0, true);
    bar->List()->SetItemSelected(1, true);
    // Makes the move to the trash fail, so the pictures must stay in the strip, keep their notes
    // and leave the open picture alone.
    testsupport::Ui().SetShellResult(false);
    testsupport::Ui().QueueMessageBoxAnswer(IDYES);
    bar->OnDelete();
    EXPECT_EQ(Names(), QStringList({"a.png", "b.png"}));
    EXPECT_TRUE(engine->CallsStartingWith("DeleteNoteOf").isEmpty());
    EXPECT_TRUE(engine->opened.isEmpty());
    const QStringList texts = testsupport::Ui().MessageTexts();
    // The first text is the question and the second reports the refusal, one message naming both
    // files instead of one for each.
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[1].contains("a.png"));
    EXPECT_TRUE(texts[1].contains("b.png"));

    // No: nothing at all.
    testsupport::Ui().Clear();
    testsupport::Ui().QueueMessageBoxAnswer(IDNO);
    bar->OnDelete();
    EXPECT_TRUE(testsupport::Ui().CallsOf("MoveToTrash").empty());
}

TEST_F(ThumbnailBarTest, DeleteOfThePictureBeingCombinedDeletesNothing)
{
    Picture("a.png");
    Picture("b.png");
    Frame();
    SetTab(TAB_BROWSE);
    Open(); // a is current
    engine->combineActive = TRUE;
    // b.png is not the picture being combined, yet it must stay too: one blocked picture in the
    // selection stops the whole deletion, not just its own part.
    bar->List()->SetItemSelected(1, true);
    bar->List()->SetItemSelected(0, true);
    testsupport::Ui().QueueMessageBoxAnswer(IDYES);
    bar->OnDelete();
    EXPECT_EQ(testsupport::Ui().MessageTexts().last(), "Fluorescent synthesis is not complete!");
    EXPECT_TRUE(testsupport::Ui().CallsOf("MoveToTrash").empty());
    EXPECT_EQ(Names(), QStringList({"a.png", "b.png"}));
}

TEST_F(ThumbnailBarTest, DeleteMenuOnlyOverAThumbnail)
{
    Picture("a.png");
    Frame();
    Open();
    // Item -1 stands for a click beside the thumbnails.
    bar->OnRightClick(-1, QPoint(100, 100));
    EXPECT_FALSE(bar->Menu()->isVisible());
    bar->OnRightClick(0, QPoint(100, 100));
    ASSERT_TRUE(bar->Menu()->isVisible());
    ASSERT_EQ(bar->Menu()->actions().size(), 1);
    EXPECT_EQ(bar->Menu()->actions()[0]->text(), "Delete");
    // The skin menu's cell, not the platform's plain item.
    EXPECT_EQ(bar->Menu()->actionGeometry(bar->Menu()->actions()[0]).size(), QSize(100, 30));
    // The sample lies near the lower right corner of the 100 x 30 cell, clear of the text, so it
    // shows the background of the menu item.
    EXPECT_LE(testsupport::ColorDistance(testsupport::PixelAt(testsupport::Grab(bar->Menu()), 95, 27),
                                         QColor(216, 220, 227)),
              2);
    testsupport::Ui().QueueMessageBoxAnswer(IDNO);
    // Triggering the action runs the command without closing the menu as a click would, so the
    // menu is hidden by hand afterwards.
    bar->Menu()->actions()[0]->trigger();
    bar->Menu()->hide();
    EXPECT_EQ(testsupport::Ui().MessageTexts(), QStringList({"Do you want to delete the image?"}));
}

TEST_F(ThumbnailBarTest, ExpandAndCollapseTheStrip)
{
    Picture("a.png");
    Frame();
    SetTab(TAB_BROWSE);
    Open();
    // Created after the folder is open, so the counts start at zero: one WM_SIZE for expanding,
    // and a second when the strip folds again.
    MessageSpy frameSpy(frame->GetSafeHwnd());
    QTest::mouseClick(bar->ExpandButton(), Qt::LeftButton);
    EXPECT_TRUE(bar->IsStripExpanded());
    EXPECT_FALSE(bar->ExpandButton()->isVisible());
    EXPECT_TRUE(bar->CollapseButton()->isVisible());
    EXPECT_EQ(frameSpy.Count(WM_SIZE), 1);
    // A click on a thumbnail folds it again.
    ClickItem(0);
    EXPECT_FALSE(bar->IsStripExpanded());
    EXPECT_TRUE(bar->ExpandButton()->isVisible());
    EXPECT_FALSE(bar->CollapseButton()->isVisible());
    EXPECT_EQ(frameSpy.Count(WM_SIZE), 2);
}

TEST_F(ThumbnailBarTest, FolderWithoutAStillPictureFirstOpensNothing)
{
    Frame();
    EXPECT_FALSE(bar->OpenPath(folder));
    // The two spaces enclose an empty path: with no still picture to show, the engine is told to
    // open nothing, and told so once. The 1 after them is the next argument.
    EXPECT_EQ(engine->CallsStartingWith("OpenImage"), QStringList({"OpenImage  1 notify=1"}));

    ASSERT_TRUE(testavi::WriteAvi(folder + "a.avi", 8, 8, {Qt::red}));
    Picture("b.png");
    engine->calls.clear();
    // The video sorts before b.png, and only the first item is considered. The still behind it is
    // not opened in its place.
    EXPECT_FALSE(bar->OpenPath(folder));
    EXPECT_EQ(engine->CallsStartingWith("OpenImage"), QStringList({"OpenImage  1 notify=1"}));
}

TEST_F(ThumbnailBarTest, SlowListingOpensTheFirstPictureWhenItArrives)
{
    Picture("a.png");
    Picture("b.png");
    Frame();
    SetTab(TAB_BROWSE);
    // Holds the listing back so that OpenPath() runs out of time. It then returns FALSE with
    // nothing opened, and the first picture has to be opened later, when the list arrives.
    bar->List()->PauseListing(true);
    EXPECT_FALSE(bar->OpenPath(folder)); // gave up waiting after 100 ms
    EXPECT_TRUE(engine->opened.isEmpty());
    bar->List()->PauseListing(false);
    ASSERT_TRUE(WaitUntil([&] { return !engine->opened.isEmpty(); }));
    EXPECT_EQ(engine->opened, QStringList({folder + "a.png"}));
    EXPECT_EQ(bar->StatusText(), " Current Picture:a.png");

    // A picture the user picks meanwhile is not replaced by the folder's first.
    bar->List()->PauseListing(true);
    bar->OpenPath(folder);
    // With the listing still paused, b.png is added by hand and becomes item 0, which the next
    // line clicks.
    bar->List()->AddFile(folder + "b.png", TRUE);
    bar->OnClick(0);
    bar->List()->PauseListing(false);
    ASSERT_TRUE(WaitUntil([&] { return !bar->List()->IsListingPending(); }));
    // A late opening of a.png would follow the end of the listing, so the event loop runs a little
    // longer before the last opened picture is checked.
    testsupport::PumpEvents(20);
    EXPECT_EQ(engine->opened.last(), folder + "b.png");
}

// One picture looks current, the one open: a capture added before it in the strip
// leaves the frame on it (behind the live view too, where the engine holds the
// measuring canvas), another picture opened without a click takes the frame and the
// old click's blue with it, and with no picture open nothing is framed or named.
TEST_F(ThumbnailBarTest, TheFrameStatusAndSelectionFollowTheOpenPicture)
{
    for (const char* name : {"a.png", "b.png", "c.png"}) Picture(name);
    Frame();
    SetTab(TAB_BROWSE);
    Open();
    ClickItem(2);
    ASSERT_EQ(engine->opened.last(), folder + "c.png");
    ASSERT_EQ(Framed(), std::vector<int>({2}));
    ASSERT_GT(SelectionPixels(2), 20) << "the click's blue";

    // Live view on the Capture tab: the measuring canvas is opened quietly.
    SetTab(TAB_CAPTURE);
    // With notification off, the engine takes the canvas without announcing it as a newly opened
    // picture. It is switched on again straight afterwards, because the later openings need it.
    engine->SetNotifyOnOpen(FALSE);
    doc->OnOpenDocument(testsupport::TempRoot() + "/" + kMeasureCanvasName);
    engine->SetNotifyOnOpen(TRUE);
    bar->UpdateCurrentPicture(TRUE);
    EXPECT_EQ(Framed(), std::vector<int>({2})) << "the canvas is no picture of the strip";

    // F9: the capture goes first in the strip.
    Picture("captured.png");
    bar->List()->AddFile(folder + "captured.png", TRUE);
    bar->RefreshList();
    ASSERT_EQ(Names(), QStringList({"captured.png", "a.png", "b.png", "c.png"}));
    // The capture at the front moves c.png from item 2 to item 3. A frame remembered by number
    // would now sit on b.png.
    EXPECT_EQ(Framed(), std::vector<int>({3})) << "the frame stays on c.png";
    EXPECT_EQ(bar->List()->GetHotItem(), 3) << "and so does the underline";
    EXPECT_EQ(bar->StatusText(), " Current Picture:c.png");

    // Another picture opened by a command, not a click: frame and blue go together.
    SetTab(TAB_BROWSE);
    doc->OnOpenDocument(folder + "a.png");
    bar->UpdateCurrentPicture(FALSE);
    EXPECT_EQ(Framed(), std::vector<int>({1}));
    // The blue on c.png came from the earlier click. Opening a.png without a click has to remove
    // it, or two thumbnails would look current.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(SelectionPixels(i), 0) << "blue left on thumbnail " << i;
    EXPECT_EQ(bar->StatusText(), " Current Picture:a.png");

    // Nothing open: nothing framed, nothing named.
    doc->OnOpenDocument(QString());
    bar->UpdateCurrentPicture(FALSE);
    EXPECT_EQ(Framed(), std::vector<int>());
    EXPECT_EQ(bar->StatusText(), "");
}

// A picture from another folder (named at the start): the strip lists that folder
// and the Browse page's Path names it; one of the folder shown changes neither.
TEST_F(ThumbnailBarTest, PathNamesTheFolderTheStripFollowsTo)
{
    Picture("a.png");
    const QString other = testsupport::TempRoot() + "/other/";
    ASSERT_TRUE(QDir().mkpath(other));
    QImage sample(40, 30, QImage::Format_RGB888);
    sample.fill(Qt::yellow);
    ASSERT_TRUE(sample.save(other + "sample.tif"));
    Frame();
    SetTab(TAB_BROWSE);
    Open();
    // Puts the panel in a known state, so that the other folder's path found below must have been
    // written by FollowPicture().
    folderPanel.text = folder;

    doc->OnOpenDocument(other + "sample.tif");
    bar->FollowPicture(other + "sample.tif");
    ASSERT_EQ(Names(), QStringList({"sample.tif"}));
    EXPECT_EQ(folderPanel.text, other);

    // A text that matches no folder of the test serves as a marker: any write to the panel, even
    // of the correct folder, would replace it.
    folderPanel.text = QStringLiteral("/typed/by/the/user/");
    bar->FollowPicture(other + "sample.tif");
    EXPECT_EQ(folderPanel.text, QStringLiteral("/typed/by/the/user/")) << "the strip stayed where it was";
}

TEST_F(ThumbnailBarTest, StatusLineFollowsTabAndHover)
{
    Picture("a.png");
    Picture("b.png");
    Frame();
    SetTab(TAB_BROWSE);
    Open();
    EXPECT_EQ(bar->StatusText(), " Current Picture:a.png");
    bar->OnHotTrack(1);
    EXPECT_EQ(bar->StatusText(), folder + "b.png");
    // Moving off the thumbnails and then out of the strip ends the hover, and the line goes back
    // from the hovered path to the open picture's name.
    bar->OnMouseMove();
    bar->OnMouseLeave();
    EXPECT_EQ(bar->StatusText(), " Current Picture:a.png");

    SetTab(TAB_CAPTURE);
    // On the Capture tab hovering empties the line instead of showing a path.
    // UpdateCurrentPicture() then restores the name of the open picture there as well.
    bar->OnHotTrack(1);
    EXPECT_EQ(bar->StatusText(), "");
    bar->UpdateCurrentPicture(TRUE);
    EXPECT_EQ(bar->StatusText(), " Current Picture:a.png");
}

} // namespace
