// The image tool bar in a frame over the real engine: its layout, the zoom label,
// and what each of the 14 commands does to the picture, the view, the thumbnail
// strip and the document; Delete with the trash, the names Save writes, Save As,
// Open and Print's dialog.
#include "ImageViewFixture.h"

#include "PictureNames.h"

#include "app/ShellMessages.h"

#include "engine/ViewModes.h"

#include <QFile>

#include <functional>
#include <string>

namespace imageviewtest {
namespace {

using ImageToolBarTest = ImageViewTest;

// The size in the picture's own pixels, whatever the zoom. A quarter turn therefore shows as width
// and height swapped.
QSize PictureSize()
{
    int w = 0, h = 0;
    CImageEngine::GetInstance()->GetImageSize(w, h);
    return QSize(w, h);
}

// The marked corner pixel's position in the current picture.
QPoint MarkerAt()
{
    // Looks for the green marker in the four corners of the picture as edited so far, which tells
    // a left turn from a right one where the size alone cannot.
    const QImage shown = CImageEngine::GetInstance()->GetCurrentImage().AsQImage();
    for (const QPoint p : {QPoint(0, 0), QPoint(shown.width() - 1, 0), QPoint(0, shown.height() - 1),
                           QPoint(shown.width() - 1, shown.height() - 1)})
        if (shown.pixelColor(p).green() > 150) return p;
    // No corner is marked. The value equals no real corner, so a comparison with an expected
    // position fails.
    return QPoint(-1, -1);
}

TEST(ImageToolBarLayoutTest, GapsAndFirstTopFollowTheClientHeight)
{
    // F is the free height: the client height less 26 above the first button and 14 buttons of bh.
    // For 500 that is 500 - 26 - 336 = 138. The 13 gaps share it, 138 / 13 = 10, and half of the
    // remaining 8 moves the first button down to 30. For 360 it would be -2, which counts as 0.
    struct Row {
        int height;
        int bh;
        int gap;
        int firstTop;
    } rows[] = {
        {500, 24, 10, 30},  // F = 138, g = 10, 26 + (138 - 130) / 2
        {800, 24, 20, 115}, // F = 438, g capped at 20, 26 + (438 - 260) / 2
        {360, 24, 0, 26},   // F = 0: no gap, no spare
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.height);
        const ImageToolBarLayout l = ComputeImageToolBarLayout(38, r.height, 21, r.bh);
        EXPECT_EQ(l.gap, r.gap);
        EXPECT_EQ(l.label, QRect(1, 1, 37, 20));
        // The buttons are centred across the bar: (38 - 21) / 2 = 8, rounded down.
        EXPECT_EQ(l.buttons[0], QRect(8, r.firstTop, 21, r.bh));
        // QRect's bottom() is the last row inside the rectangle, top + height - 1, hence the + 1
        // before the gap.
        for (int i = 1; i < ImageToolBarLayout::kButtons; ++i)
            EXPECT_EQ(l.buttons[i].top(), l.buttons[i - 1].bottom() + 1 + r.gap) << i;
    }
}

TEST_F(ImageToolBarTest, TheBarLaysItsButtonsOutWithOpenBeforeSave)
{
    MakeFrame();
    CImageToolBar* bar = ToolBar();
    // The tool-bar view gives the bar its whole client area.
    EXPECT_EQ(bar->geometry(), QRect(QPoint(0, 0), frame->ImageToolView()->size()));
    // Gives the button the 21 x 24 size that the expected rectangles are computed with. It has to
    // come before the bar is resized, as that is when the buttons are placed.
    bar->Button(CImageToolBar::IDC_ROTATE_RIGHT)->resize(21, 24);
    for (int height : {500, 800}) {
        SCOPED_TRACE(height);
        bar->resize(38, height);
        const ImageToolBarLayout l = ComputeImageToolBarLayout(38, height, 21, 24);
        // LayoutOrder lists the command ids from top to bottom, so entry i belongs in rectangle i
        // of the computed layout.
        for (int i = 0; i < ImageToolBarLayout::kButtons; ++i)
            EXPECT_EQ(bar->Button(CImageToolBar::LayoutOrder()[i])->geometry(), l.buttons[i]) << i;
        EXPECT_EQ(bar->ZoomLabel()->geometry(), QRect(1, 1, 37, 20));
    }
    EXPECT_LT(bar->Button(CImageToolBar::IDC_OPEN)->y(), bar->Button(CImageToolBar::IDC_SAVE)->y());
    EXPECT_LT(bar->Button(CImageToolBar::IDC_SAVE)->y(), bar->Button(CImageToolBar::IDC_SAVE_AS)->y());
}

TEST(ImageToolBarZoomText, Table)
{
    // One decimal is shown below 1000% and none from there on: 9.99 gives 999.0%, 10.0 gives
    // 1000%.
    struct Row {
        float zoom;
        const char* text;
    } rows[] = {{0.5f, "50.0%"}, {1.0f, "100.0%"}, {9.99f, "999.0%"}, {10.0f, "1000%"}, {12.0f, "1200%"},
                {16.0f, "1600%"}, {0.75f, "75.0%"}};
    for (const Row& r : rows) EXPECT_EQ(CImageToolBar::ZoomText(r.zoom), QString::fromLatin1(r.text)) << r.zoom;
}

TEST(PictureNamesTest, BackupNamesFoldersAndVideos)
{
    EXPECT_EQ(BackupPathFor("/img/cell.tif"), "/img/cell_bak.tif");
    // The suffix goes before the last dot of the file name, so the .1 stays part of the name.
    EXPECT_EQ(BackupPathFor("/img/cell.1.tif"), "/img/cell.1_bak.tif");
    EXPECT_EQ(BackupPathFor("/a.b/c"), "") << "a dot in a folder name is not the file's";
    // A name without a dot gives an empty path, and Save then writes nothing.
    EXPECT_EQ(BackupPathFor("/img/cell"), "");
    // The trailing slash is kept, so a file name can be appended directly.
    EXPECT_EQ(FolderOf("/img/sub/cell.tif"), "/img/sub/");
    EXPECT_TRUE(IsVideoOrRawName("/v/clip.avi"));
    EXPECT_TRUE(IsVideoOrRawName("/v/dump.raw"));
    EXPECT_FALSE(IsVideoOrRawName("/v.avi/still.png")) << "only the file name counts";
    EXPECT_FALSE(IsVideoOrRawName("/raw.raw/x.png"));
    EXPECT_FALSE(IsVideoOrRawName("/v/CLIP.AVI")) << "case kept";
}

TEST_F(ImageToolBarTest, ViewCommandsTurnAndZoomThePictureAndLeaveCropMode)
{
    MakeFrame();
    ASSERT_TRUE(Open(WritePicture(QStringLiteral("turn.png"), 200, 100)));
    CVantiroView* view = View();
    const RECT client = view->GetViewClientRect();

    // The picture carries over from row to row, so size and marker follow from all turns so far.
    // Right takes the marker from (0, 0) to (99, 0), the first left brings it back, and the second
    // takes it to (0, 199). The zoom does not carry over: each row sets its own zoomBefore.
    struct Row {
        const char* what;
        int button;
        float zoomBefore;
        QSize size;
        float zoom;
        QPoint marker;
    } rows[] = {
        {"rotate right", CImageToolBar::IDC_ROTATE_RIGHT, 1.0f, QSize(100, 200), 1.0f, QPoint(99, 0)},
        {"rotate left", CImageToolBar::IDC_ROTATE_LEFT, 1.0f, QSize(200, 100), 1.0f, QPoint(0, 0)},
        {"rotate left again", CImageToolBar::IDC_ROTATE_LEFT, 1.0f, QSize(100, 200), 1.0f, QPoint(0, 199)},
        {"zoom in", CImageToolBar::IDC_ZOOM_IN, 1.0f, QSize(100, 200), 1.5f, QPoint(0, 199)},
        {"zoom out", CImageToolBar::IDC_ZOOM_OUT, 1.0f, QSize(100, 200), 0.75f, QPoint(0, 199)},
        {"actual size", CImageToolBar::IDC_ACTUAL_SIZE, 4.0f, QSize(100, 200), 1.0f, QPoint(0, 199)},
        {"fit", CImageToolBar::IDC_ZOOM_FIT, 1.0f, QSize(100, 200),
         std::min(static_cast<float>(view->width()) / 100.0f, static_cast<float>(view->height()) / 200.0f),
         QPoint(0, 199)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Set on the engine directly, so the result depends on this row's start value only: a zoom
        // in from 1.0 gives 1.5, a zoom out 0.75.
        Engine().SetZoom(r.zoomBefore);
        // The crop button is a toggle. This click enters crop mode only because the command of the
        // row before left it with the check off.
        Click(CImageToolBar::IDC_CROP);
        ASSERT_EQ(doc->m_nViewMode, VIEW_MODE_CROP);
        Click(r.button);
        EXPECT_EQ(PictureSize(), r.size);
        EXPECT_FLOAT_EQ(Engine().GetZoom(), r.zoom);
        EXPECT_EQ(MarkerAt(), r.marker);
        EXPECT_EQ(doc->m_nViewMode, VIEW_MODE_PAN) << "crop mode is left first";
        EXPECT_EQ(ToolBar()->Button(CImageToolBar::IDC_CROP)->GetCheck(), 0);
        // The scroll extent is the picture's size times the zoom, cut to whole pixels: 100 x 200
        // at 0.75 gives 75 x 150.
        EXPECT_EQ(view->GetViewTotalSize(),
                  (SIZE{static_cast<LONG>(r.size.width() * r.zoom), static_cast<LONG>(r.size.height() * r.zoom)}));
        EXPECT_EQ(ToolBar()->ZoomLabel()->text(), CImageToolBar::ZoomText(r.zoom));
    }
    (void)client;
}

TEST_F(ImageToolBarTest, MoveCropAndUndo)
{
    MakeFrame();
    ASSERT_TRUE(Open(WritePicture(QStringLiteral("modes.png"), 200, 100)));

    // Move: pan mode and the select tool; crop mode's check is left alone.
    Click(CImageToolBar::IDC_CROP);
    // Drops what the crop click logged, so that the single MenuItemEvent below belongs to Move.
    MeasureLog().clear();
    Click(CImageToolBar::IDC_MOVE);
    EXPECT_EQ(doc->m_nViewMode, VIEW_MODE_PAN);
    EXPECT_EQ(MeasureLog().filter("MenuItemEvent").size(), 1) << "the select tool";
    EXPECT_EQ(palette.syncs, 1);
    EXPECT_EQ(ToolBar()->CropCheck(), TRUE);

    // Crop off clears the selection; in measure mode the mode stays.
    Click(CImageToolBar::IDC_CROP);
    EXPECT_EQ(ToolBar()->CropCheck(), FALSE);
    Click(CImageToolBar::IDC_CROP);
    EXPECT_EQ(doc->m_nViewMode, VIEW_MODE_CROP);
    const QRect r = ImageRect();
    Drag(r.topLeft() + QPoint(10, 10), r.topLeft() + QPoint(60, 60));
    ASSERT_FALSE(Engine().GetCropRect().IsRectEmpty());
    // The mode is changed behind the button's back: crop is still checked, so the next click takes
    // the switch-off path while the document is in measure mode.
    doc->m_nViewMode = VIEW_MODE_MEASURE;
    Click(CImageToolBar::IDC_CROP);
    EXPECT_EQ(doc->m_nViewMode, VIEW_MODE_MEASURE);
    EXPECT_TRUE(Engine().GetCropRect().IsRectEmpty());
    // With an empty selection the crop does nothing, which shows that the engine's selection is
    // gone and not just its outline.
    Engine().CropToSelection();
    EXPECT_EQ(PictureSize(), QSize(200, 100)) << "no selection is left to crop to";

    // Undo: back to the picture as opened, and the Image page resets its sliders.
    doc->m_nViewMode = VIEW_MODE_PAN;
    Click(CImageToolBar::IDC_ROTATE_RIGHT);
    ASSERT_EQ(PictureSize(), QSize(100, 200));
    // Forgets the messages received so far, so the reset waited for below can only come from Undo.
    imagePage.Clear();
    Click(CImageToolBar::IDC_UNDO);
    EXPECT_EQ(PictureSize(), QSize(200, 100));
    // The total size equals the picture's size, so the view is back at zoom 1 as well.
    EXPECT_EQ(View()->GetViewTotalSize(), (SIZE{200, 100}));
    EXPECT_TRUE(imagePage.WaitFor(WM_IMAGE_EDIT_RESET));
}

// Every change to the picture is offered for saving before another picture replaces
// it, and Undo back to the picture as opened leaves nothing to offer.
TEST_F(ImageToolBarTest, EveryEditAsksBeforeAnotherPictureAndUndoLeavesItUnedited)
{
    MakeFrame();
    const QString first = WritePicture(QStringLiteral("edited.png"), 200, 100);
    const QString second = WritePicture(QStringLiteral("next.png"), 120, 80);
    const QString question = QStringLiteral("This picture is edited. Do you want to save?");
    // One kind of edit. make carries it out on the open picture, and askedAfterUndo is true where
    // Undo does not take the edit back, as with the stamp text.
    struct Row {
        const char* edit;
        std::function<void()> make;
        bool askedAfterUndo; // what Undo leaves still shows
    };
    const Row rows[] = {
        {"rotate right", [this] { Click(CImageToolBar::IDC_ROTATE_RIGHT); }, false},
        {"rotate left", [this] { Click(CImageToolBar::IDC_ROTATE_LEFT); }, false},
        {"crop",
         [this] {
             Click(CImageToolBar::IDC_CROP);
             const QRect r = ImageRect();
             // The selection spans 70 - 10 = 60 by 60 - 10 = 50 pixels, and the double click
             // inside it carries out the crop. The sizes match one to one because the picture is
             // shown at zoom 1.
             Drag(r.topLeft() + QPoint(10, 10), r.topLeft() + QPoint(70, 60));
             DoubleClick(r.topLeft() + QPoint(30, 30));
             // A failed ASSERT here leaves only the lambda; the loop that called it goes on.
             ASSERT_EQ(PictureSize(), QSize(60, 50));
         },
         false},
        {"brightness", [] { CImageEngine::GetInstance()->SetBrightness(40); }, false},
        {"stamp", [] { CImageEngine::GetInstance()->SetStampText(QStringLiteral("sample 7")); }, true},
    };
    for (const Row& r : rows) {
        // Each edit runs twice from a freshly opened picture, first left standing and then undone.
        for (const bool undo : {false, true}) {
            SCOPED_TRACE(std::string(r.edit) + (undo ? ", then Undo" : ""));
            // Opening the first picture again raises no question, since the picture from the
            // previous round has not been edited.
            ASSERT_TRUE(Open(first));
            r.make();
            if (undo) Click(CImageToolBar::IDC_UNDO);
            // Cleared after the edit and the Undo, so that only a question asked by the next Open
            // is counted.
            testsupport::Ui().Clear();
            // Cancel discards the edits but does not stop the open, which is why Open must still
            // succeed. Where no question comes, the queued answer goes unused.
            testsupport::Ui().QueueMessageBoxAnswer(IDCANCEL); // the edits are dropped
            ASSERT_TRUE(Open(second));
            // Without Undo each edit is asked about; after Undo only the stamp still is.
            const bool asked = !undo || r.askedAfterUndo;
            EXPECT_EQ(testsupport::Ui().MessageTexts(), asked ? QStringList{question} : QStringList{});
        }
    }
}

// The label shows the zoom of what the view shows: a picture that does not open
// leaves an empty view, which is at no zoom but its actual size.
TEST_F(ImageToolBarTest, AFailedOpenLeavesTheEmptyViewAtActualSize)
{
    MakeFrame();
    ASSERT_TRUE(Open(WritePicture(QStringLiteral("zoomed.png"), 200, 100)));
    // Two steps up the zoom scale: 1.0 to 1.5, then 1.5 to 2.0.
    Click(CImageToolBar::IDC_ZOOM_IN);
    Click(CImageToolBar::IDC_ZOOM_IN);
    ASSERT_EQ(ToolBar()->ZoomLabel()->text(), QStringLiteral("200.0%"));
    // The name ends in .png but the content is plain text, so the open gets as far as reading the
    // file and fails there.
    const QString broken = testsupport::TempRoot() + QStringLiteral("/broken.png");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    EXPECT_FALSE(Open(broken));
    EXPECT_FALSE(Engine().HasImage());
    EXPECT_EQ(ToolBar()->ZoomLabel()->text(), QStringLiteral("100.0%"));
}

TEST_F(ImageToolBarTest, WithoutAPictureOnlyOpenActs)
{
    MakeFrame();
    ASSERT_FALSE(Engine().HasImage());
    for (int id : CImageToolBar::LayoutOrder()) {
        // Open is left out because it is the one command that has work to do without a picture. It
        // is tried separately below.
        if (id == CImageToolBar::IDC_OPEN) continue;
        Click(id);
    }
    EXPECT_TRUE(testsupport::Ui().Calls().empty()) << "no question, no dialog";
    EXPECT_TRUE(thumbs.calls.isEmpty());
    EXPECT_EQ(doc->m_nViewMode, VIEW_MODE_PAN);

    const QString path = WritePicture(QStringLiteral("open/first.png"), 60, 40);
    const QString start = testsupport::TempRoot() + QStringLiteral("/start/");
    // Differs from the picture's own folder, so the dialog's start folder and the folder set after
    // the open can be told apart.
    panels.folder = start;
    testsupport::Ui().QueueFileName(path);
    Click(CImageToolBar::IDC_OPEN);
    const auto dialogs = testsupport::Ui().CallsOf("GetOpenFileName");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].text, "Open image file");
    EXPECT_EQ(dialogs[0].caption, start) << "the dialog starts in the Path panel's folder";
    const QString folder = FolderOf(path);
    // The order matters: the strip is given its folder and refreshed before it is told which
    // picture is current.
    EXPECT_EQ(thumbs.calls, (QStringList{"ShowProgressBar 1", "SetFolder " + folder + " 0", "RefreshList",
                                         "UpdateCurrentPicture 0"}));
    // The Path panel follows to the opened file's folder.
    EXPECT_EQ(panels.folder, folder);
    ImageFileInfo info;
    Engine().GetImageFileInfo(info);
    EXPECT_EQ(info.path, path);

    // Cancelled: nothing changes.
    thumbs.calls.clear();
    // No file name is queued this time, which the scripted dialog treats as a cancel.
    Click(CImageToolBar::IDC_OPEN);
    EXPECT_TRUE(thumbs.calls.isEmpty());
}

TEST_F(ImageToolBarTest, DeleteAsksTrashesAndMovesOn)
{
    MakeFrame();
    const QString first = WritePicture(QStringLiteral("del/a.png"), 40, 30);
    const QString second = WritePicture(QStringLiteral("del/b.png"), 50, 30);
    // Lets the scripted shell really remove the files, so the checks can look at the disk and not
    // only at the recorded calls.
    testsupport::Ui().SetPerformTrash(true);

    // After a deletion the strip's list is searched for the next entry whose file name is neither
    // a video nor a raw dump. With a, run.avi and b, deleting a leaves run.avi in front; it is
    // passed over and b opens.
    struct Row {
        const char* what;
        QStringList files;
        int answer;
        bool trashWorks;
        bool deleted;
        QString next; // empty: no picture afterwards
    } rows[] = {
        {"No keeps everything", {first, second}, IDNO, true, false, first},
        {"Yes opens the next picture", {first, second}, IDYES, true, true, second},
        {"the last picture leaves the view empty", {first}, IDYES, true, true, QString()},
        {"a video first: the picture after it opens", {first, "/clips/run.avi", second}, IDYES, true, true, second},
        {"a video and a raw dump only leave the view empty", {first, "/clips/run.avi", "/d/dump.raw"}, IDYES, true, true,
         QString()},
        {"a dot-avi folder is no video", {first, "/x.avi/still.png"}, IDYES, true, true, "/x.avi/still.png"},
        {"a failed trash keeps picture, note and entry", {first, second}, IDYES, false, false, first},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // A row that deleted the picture leaves nothing for the next one, so it is written again.
        if (!QFile::exists(first)) WritePicture(QStringLiteral("del/a.png"), 40, 30);
        ASSERT_TRUE(Open(first));
        panels.note = QStringLiteral("a note");
        Engine().SetNote(panels.note);
        // The note must exist on disk before the click. Otherwise its absence afterwards would
        // prove nothing.
        ASSERT_TRUE(Engine().WriteNote(QString()));
        ImageFileInfo info;
        Engine().GetImageFileInfo(info);
        // The note's path is made from the file name and the modification time. It is therefore
        // worked out anew in each row, as a picture written again can have another time.
        const QString note = Engine().NoteFilePath(info.fileName, info.modifiedTime);
        ASSERT_TRUE(QFile::exists(note));
        // Delete takes the entry out of this list, so each row has to fill it again.
        thumbs.files = r.files;
        thumbs.calls.clear();
        testsupport::Ui().Clear();
        testsupport::Ui().SetPerformTrash(r.trashWorks);
        if (!r.trashWorks) testsupport::Ui().SetShellResult(false);
        // Answers the delete question only. The message after a failed trash is a second box.
        testsupport::Ui().QueueMessageBoxAnswer(r.answer);

        Click(CImageToolBar::IDC_DELETE);
        const auto boxes = testsupport::Ui().CallsOf("MessageBox");
        // At least one box, not exactly one, because a failed trash adds a message of its own.
        ASSERT_GE(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Do you want to delete the image?");
        EXPECT_EQ(boxes[0].caption, "Attention");
        EXPECT_EQ(boxes[0].type, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) << "Enter keeps the picture";
        EXPECT_EQ(QFile::exists(first), !r.deleted);
        EXPECT_EQ(QFile::exists(note), !r.deleted) << "the note goes only with the file";
        EXPECT_EQ(thumbs.files.contains(first), !r.deleted);
        if (r.answer == IDYES && !r.trashWorks) {
            ASSERT_EQ(boxes.size(), 2u) << "the user is told";
            EXPECT_TRUE(boxes[1].text.contains(first));
        }
        if (r.deleted) {
            // Only the first three calls are compared; what follows them depends on whether there
            // is another picture to open.
            EXPECT_EQ(thumbs.calls.mid(0, 3),
                      (QStringList{"RemoveFile " + first + " 0", "SetPageStart 0", "RefreshList"}));
        }
        Engine().GetImageFileInfo(info);
        if (r.next.isEmpty()) {
            EXPECT_FALSE(Engine().HasImage());
        } else if (r.next == first || QFile::exists(r.next)) {
            // Reached when the picture was kept, or when the next one is a real file. The path
            // then tells which of the two is on show.
            EXPECT_TRUE(Engine().HasImage());
            EXPECT_EQ(info.path, r.next);
        } else {
            // Listed but missing: the open was tried (and failed) rather than refused.
            EXPECT_FALSE(Engine().HasImage());
            EXPECT_TRUE(thumbs.calls.contains("UpdateCurrentPicture 0"));
        }
        // Back to a working shell, so the failure does not reach past its own row.
        testsupport::Ui().SetShellResult(true);
    }
}

TEST_F(ImageToolBarTest, SaveWritesTheBackupBesideThePictureListsAndOpensIt)
{
    MakeFrame();
    // The folder name has a dot as well. Splitting at the wrong one would give /a_bak.b/cell.png,
    // which is checked below.
    const QString path = WritePicture(QStringLiteral("a.b/cell.png"), 80, 60);
    ASSERT_TRUE(Open(path));
    panels.note = QStringLiteral("stored before the save");
    Click(CImageToolBar::IDC_ROTATE_RIGHT);
    Click(CImageToolBar::IDC_SAVE);
    const QString target = testsupport::TempRoot() + QStringLiteral("/a.b/cell_bak.png");
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_FALSE(QFile::exists(testsupport::TempRoot() + QStringLiteral("/a_bak.b/cell.png")));
    // The note is stored once as part of the save.
    EXPECT_EQ(panels.notesStored, 1);
    // The new file is listed first and then opened as the current picture, so the engine ends up
    // on the backup and no longer on the original.
    EXPECT_EQ(thumbs.calls, (QStringList{"ShowProgressBar 1", "AddFile " + target + " 1", "RefreshList",
                                         "UpdateCurrentPicture 0"}));
    ImageFileInfo info;
    Engine().GetImageFileInfo(info);
    EXPECT_EQ(info.path, target);
    // An 80 x 60 picture turned once is 60 x 80. The size is read after the backup was opened, so
    // it comes from the written file.
    EXPECT_EQ(PictureSize(), QSize(60, 80)) << "the turned picture was written";

    // A file name without a dot: nothing is written, nothing is said.
    const QString bare = WritePicture(QStringLiteral("x.y/bare.png"), 20, 20);
    // The picture is written with an extension, which the rename then takes off. The folder x.y
    // keeps its dot, so a search through the whole path would find one there.
    ASSERT_TRUE(QFile::rename(bare, testsupport::TempRoot() + QStringLiteral("/x.y/bare")));
    // Only the path held by the engine changes; a picture is still loaded. Save gets past its
    // check for a picture and stops at the name.
    Engine().SetImagePath(testsupport::TempRoot() + QStringLiteral("/x.y/bare"));
    thumbs.calls.clear();
    testsupport::Ui().Clear();
    Click(CImageToolBar::IDC_SAVE);
    EXPECT_TRUE(thumbs.calls.isEmpty());
    EXPECT_TRUE(testsupport::Ui().Calls().empty());
    EXPECT_FALSE(QFile::exists(testsupport::TempRoot() + QStringLiteral("/x_bak.y/bare")));

    // A save that fails stops after the engine's message: nothing listed or opened.
    ASSERT_TRUE(Open(path));
    // The backup from the first save has to go first, since mkpath cannot make a folder where a
    // file of that name exists.
    QFile::remove(target);
    ASSERT_TRUE(QDir().mkpath(target)); // a folder where the file would go
    thumbs.calls.clear();
    testsupport::Ui().Clear();
    Click(CImageToolBar::IDC_SAVE);
    // Exactly one box: the failure is reported once and not again by the tool bar.
    EXPECT_EQ(testsupport::Ui().CallsOf("MessageBox").size(), 1u);
    EXPECT_TRUE(thumbs.calls.isEmpty());
    Engine().GetImageFileInfo(info);
    // The original stays open, because the step that opens the written file was not reached.
    EXPECT_EQ(info.path, path);
}

TEST_F(ImageToolBarTest, SaveAsListsAndOpensWhatTheUserChose)
{
    MakeFrame();
    ASSERT_TRUE(Open(WritePicture(QStringLiteral("orig.png"), 40, 20)));
    // Another extension than the source's, so the chosen name has to be used as it is and not
    // derived from the open picture.
    const QString chosen = testsupport::TempRoot() + QStringLiteral("/copy.bmp");
    testsupport::Ui().QueueFileName(chosen);
    Click(CImageToolBar::IDC_SAVE_AS);
    EXPECT_TRUE(QFile::exists(chosen));
    // The same sequence as after Save: the file is added to the strip and then opened.
    EXPECT_EQ(thumbs.calls, (QStringList{"ShowProgressBar 1", "AddFile " + chosen + " 1", "RefreshList",
                                         "UpdateCurrentPicture 0"}));
    ImageFileInfo info;
    Engine().GetImageFileInfo(info);
    EXPECT_EQ(info.path, chosen);

    // Cancelled in the dialog: nothing more.
    thumbs.calls.clear();
    // The one queued name has been used up, so the dialog now comes back without a file.
    Click(CImageToolBar::IDC_SAVE_AS);
    EXPECT_TRUE(thumbs.calls.isEmpty());
}

// Stands in for the print layout dialog: a widget that also has a window handle, so the frame can
// hold it by handle and the test can find the object again. Its fixed 300 x 200 size makes the
// centred position predictable.
class FakePrintDialog : public QWidget, public MessageReceiver {
public:
    explicit FakePrintDialog(QWidget* parent) : QWidget(parent), MessageReceiver(this) { resize(300, 200); }
    // The handle is given up here, while the object is still whole, before the base classes are
    // torn down.
    ~FakePrintDialog() override { DestroyWindowHandle(); }
};

TEST_F(ImageToolBarTest, PrintMakesTheLayoutDialogOnceAndShowsIt)
{
    int made = 0;
    // The hook has to be in place before MakeFrame, because it fills in the frame's links while
    // the frame is being created.
    AddShellCreationHook([&](IShellFrame& f) {
        // The factory outlives the hook call that installs it. It holds a reference to the test's
        // own counter, which lives until the test ends.
        f.Links().createPrintDialog = [&made](QWidget* parent) {
            ++made;
            auto* dialog = new FakePrintDialog(parent);
            // Handed over hidden, so a visible dialog later proves that the frame showed it.
            dialog->hide();
            return ShellDialog{dialog, dialog->GetSafeHwnd()};
        };
    });
    MakeFrame(1280, 800);
    ASSERT_TRUE(Open(WritePicture(QStringLiteral("print.png"), 40, 20)));
    Click(CImageToolBar::IDC_CROP);
    Click(CImageToolBar::IDC_PRINT);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(doc->m_nViewMode, VIEW_MODE_PAN) << "crop mode is left";
    ASSERT_NE(frame->PrintDialogHwnd(), nullptr);
    // Goes from the handle back to the object; the cast fails if the frame holds some other
    // window.
    auto* dialog = dynamic_cast<FakePrintDialog*>(FindWindowReceiver(frame->PrintDialogHwnd()));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    // Centred on the 1280 x 800 frame: (1280 - 300) / 2 = 490 and (800 - 200) / 2 = 300.
    EXPECT_EQ(dialog->pos(), QPoint((1280 - 300) / 2, (800 - 200) / 2));

    // Hidden without the closed message, so the frame still holds its handle and the next Print
    // uses the same dialog.
    dialog->hide();
    Click(CImageToolBar::IDC_PRINT);
    EXPECT_EQ(made, 1) << "the dialog the frame holds is shown again";
    EXPECT_TRUE(dialog->isVisible());

    // Once the dialog reports that it closed, the next Print makes a new one.
    SendMessage(frame->GetSafeHwnd(), WM_PRINT_DLG_CLOSED, 0, 0);
    EXPECT_EQ(frame->PrintDialogHwnd(), nullptr);
    Click(CImageToolBar::IDC_PRINT);
    EXPECT_EQ(made, 2);
}

} // namespace
} // namespace imageviewtest
