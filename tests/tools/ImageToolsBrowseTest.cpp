// The Browse page's information and path panels in a frame over the real engine:
// the fields after an open, the note stored and read back, the rename rules (names,
// extensions, refusals, the note that follows) and the folder chooser.
#include "ImageToolsFixture.h"

#include "ImageFolderPanel.h"
#include "ImageInfoPanel.h"
#include "ImageToolBar.h"
#include "ManageView.h"
#include "ThumbnailBar.h"

#include "app/ShellMessages.h"

#include "skin/SkinButton.h"
#include "skin/SkinEdit.h"

#include <QAbstractScrollArea>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <opencv2/imgcodecs.hpp>

namespace imagetoolstest {
namespace {

// Works the information panel and the folder panel as a user would, by clicks and field edits, and
// then compares what the panels show with the engine, the files on disk, the recorded strip calls
// and the scripted dialogs. MakeFrame comes before any panel access, because the panels are
// reached through the frame's links. Answers for a dialog are queued before the click that raises
// it, since the dialog is answered while the click is being handled. The engine is shared by the
// whole process, so a note is read back through a second engine that has to find it in the data
// folder.
class ImageInfoTest : public ImageToolsTest {
protected:
    // The link holds a general type, so the cast yields null when another kind of panel is
    // installed. The first test asserts on that; the later ones use the result directly.
    CImageInfoPanel* Info() const { return dynamic_cast<CImageInfoPanel*>(frame->Links().imageInfoPanel); }
    QString NameField() const { return Info()->Field(CImageInfoPanel::IDC_FILE_NAME)->text(); }
    void TypeName(const QString& name)
    {
        // As pasted: a tab or a separator reaches the field as it is.
        Info()->Field(CImageInfoPanel::IDC_FILE_NAME)->setText(name);
    }
    void TypeNote(const QString& text) { Info()->NoteField()->setPlainText(text); }
    // The whole save runs inside this click, including its questions and messages, so results can
    // be checked as soon as it returns.
    void Save() { QTest::mouseClick(Info()->SaveButton(), Qt::LeftButton); }
    // The note kept for a picture file, as a fresh open reads it.
    static QString NoteOf(const QString& path)
    {
        // A separate engine rather than the process-wide one, so the note has to come from storage
        // and not from the memory of the engine that saved it.
        EnginePtr other(CImageEngine::Create());
        // The same folder that ResetEngine gives the shared engine. It is set before the open so
        // that both engines look for notes in one place.
        other->SetDataFolder(testsupport::DataHome() + QStringLiteral("/Lumiqo/"));
        // The marker keeps a failed open apart from a picture with an empty note.
        if (!other->OpenImage(path, TRUE)) return QStringLiteral("<not opened>");
        return other->GetNote();
    }
    // Pairs Create with Destroy on both ways out of NoteOf, the early return included.
    struct EngineDeleter {
        void operator()(CImageEngine* e) const { CImageEngine::Destroy(e); }
    };
    using EnginePtr = std::unique_ptr<CImageEngine, EngineDeleter>;

    // Writes the file anew on each call, which lets the rename test ask for the same name again
    // after the file has moved away. The 12x8 size and the colour are fixed values that other
    // tests check against.
    QString OpenPicture(const QString& name)
    {
        const QString path = WritePicture(QStringLiteral("pics/") + name, 12, 8, QColor(30, 60, 90));
        EXPECT_TRUE(Open(path));
        return path;
    }
    // Asks the engine, not the name field, so a test can tell whether the two still agree after a
    // rename or a refusal.
    static QString EnginePath()
    {
        ImageFileInfo info;
        Engine().GetImageFileInfo(info);
        return info.path;
    }
    // Ends with a slash so file names can be appended directly. The folder appears with the first
    // WritePicture into it; a test that writes files by other means has to create it first.
    static QString Pics() { return testsupport::TempRoot() + QStringLiteral("/pics/"); }
};

TEST_F(ImageInfoTest, OpeningAPictureFillsTheFields)
{
    MakeFrame();
    ASSERT_NE(Info(), nullptr);
    OpenPicture(QStringLiteral("cell.bmp"));
    EXPECT_EQ(NameField(), QStringLiteral("cell.bmp"));
    // The picture is written from an RGB888 image: 3 samples of 8 bits give 24.
    EXPECT_EQ(Info()->Field(CImageInfoPanel::IDC_BITS)->text(), QStringLiteral("24"));
    EXPECT_EQ(Info()->Field(CImageInfoPanel::IDC_PICTURE_SIZE)->text(), QStringLiteral("12x8"));
    // Only the unit is compared here; the byte count itself is left open.
    EXPECT_TRUE(Info()->Field(CImageInfoPanel::IDC_FILE_SIZE)->text().endsWith(QStringLiteral(" Byte")));
    EXPECT_FALSE(Info()->Field(CImageInfoPanel::IDC_TIME)->text().isEmpty());
    // A failed open leaves no picture: no other picture's details stay either.
    EXPECT_FALSE(Open(Pics() + QStringLiteral("missing.bmp")));
    // The earlier open had filled this field with "cell.bmp", so an empty text proves it was
    // cleared.
    EXPECT_EQ(NameField(), QString());
    EXPECT_EQ(Info()->Field(CImageInfoPanel::IDC_PICTURE_SIZE)->text(), QString());
}

// "Bit:" shows the depth of the file: a picture held at 8 bits a sample from 16-bit
// samples shows 16 bits a sample.
TEST_F(ImageInfoTest, SixteenBitPicturesShowTheDepthOfTheirFile)
{
    MakeFrame();
    // The expected text is channels times bits per sample: CV_16UC3 gives 3 x 16 = 48 and CV_8UC1
    // gives 1 x 8 = 8. The 8-bit rows make sure that ordinary files are not reported as deep ones.
    const struct {
        const char* name;
        int type;
        const char* bits; // bits per sample x samples per pixel of the file
    } files[] = {
        {"grey16.png", CV_16UC1, "16"}, {"colour16.png", CV_16UC3, "48"}, {"colour16.ppm", CV_16UC3, "48"},
        {"grey8.png", CV_8UC1, "8"},    {"colour8.png", CV_8UC3, "24"},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const QString path = Pics() + QString::fromLatin1(f.name);
        // imwrite does not create folders, and no WritePicture call has made this one yet.
        QDir().mkpath(Pics());
        // Values above 255 need the 16-bit range. In the 8-bit rows OpenCV saturates them to 255,
        // and one-channel rows take just the first value, 1000 or its saturated form.
        const cv::Mat samples(6, 9, f.type, cv::Scalar(1000, 2000, 3000));
        // OpenCV takes a byte string, so the name is encoded the way Qt encodes file names for the
        // system.
        ASSERT_TRUE(cv::imwrite(QFile::encodeName(path).toStdString(), samples));
        ASSERT_TRUE(Open(path));
        EXPECT_EQ(Info()->Field(CImageInfoPanel::IDC_BITS)->text(), QString::fromLatin1(f.bits));
    }
}

// Pictures that do not open, opened with the image tool bar's Open over the real
// strip: the user is told why, the view and the information panel clear together
// and the strip's progress bar ends. A picture under another format's name opens
// by its content.
TEST_F(ImageInfoTest, APictureThatDoesNotOpenSaysWhyAndTheViewAndPanelsClearTogether)
{
    // The frame keeps its own strip here, because the test watches a real progress bar. The
    // recording strip is not linked and sees no calls.
    MakeFrame(false);
    frame->GetManageView()->SelectTab(TAB_BROWSE);
    testsupport::PumpEvents(50);
    const QString good = WritePicture(QStringLiteral("pics/good.jpg"), 40, 30, QColor(200, 40, 40));
    QFile goodFile(good);
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    // Taken from a real JPEG so that the cut file starts with a valid header and breaks off half
    // way through.
    const QByteArray jpeg = goodFile.readAll();
    // The file is closed when the lambda returns, so its bytes are on disk before the picture is
    // opened.
    const auto write = [](const QString& name, const QByteArray& bytes) {
        QFile f(Pics() + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    const struct {
        const char* name;
        QByteArray bytes;
    } broken[] = {
        {"cut.jpg", jpeg.left(jpeg.size() / 2)},
        {"text.jpg", QByteArray("These are notes, not a picture.\n")},
        {"empty.jpg", QByteArray()},
    };
    // 24x16 differs from the 40x30 of good.jpg, so the size field shows which picture is open at
    // the end.
    QImage png(24, 16, QImage::Format_RGB888);
    png.fill(QColor(20, 200, 20));
    // The explicit format overrides the suffix, which gives PNG content under a .jpg name.
    ASSERT_TRUE(png.save(Pics() + QStringLiteral("png.jpg"), "PNG"));
    auto* strip = frame->ThumbnailBar();
    CSkinButton* open = qobject_cast<CImageToolBar*>(frame->ImageToolBar())->Button(CImageToolBar::IDC_OPEN);
    ASSERT_TRUE(open->isVisible());

    for (const auto& b : broken) {
        SCOPED_TRACE(b.name);
        const QString path = write(QString::fromLatin1(b.name), b.bytes);
        // Each round starts from a picture that is open. Without it the cleared view and name
        // field could be left over from the previous failure.
        ASSERT_TRUE(Open(good));
        ASSERT_EQ(NameField(), QStringLiteral("good.jpg"));
        // Starts the message list afresh, so the count below covers this one file.
        testsupport::Ui().Clear();
        testsupport::Ui().QueueFileName(path);
        QTest::mouseClick(open, Qt::LeftButton);
        EXPECT_FALSE(Engine().HasImage()) << "the view shows no picture";
        EXPECT_EQ(NameField(), QString()) << "and the information panel no other picture's";
        const QStringList told = testsupport::Ui().MessageTexts();
        // Asserted, not just expected, because the next lines index the first message.
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told[0].contains(QString::fromLatin1(b.name))) << told[0].toStdString();
        // Takes everything after the first line break: a message of one line yields an empty
        // string and fails, so a reason has to follow the line break.
        EXPECT_FALSE(told[0].section(QLatin1Char('\n'), 1).trimmed().isEmpty()) << "with the reason: " << told[0].toStdString();
        // Polled rather than checked once, since the bar may disappear some time after the click
        // has returned.
        EXPECT_TRUE(testsupport::WaitUntil([&] { return !strip->Progress()->isVisible(); }))
            << "the progress bar ends";
    }

    testsupport::Ui().Clear();
    testsupport::Ui().QueueFileName(Pics() + QStringLiteral("png.jpg"));
    QTest::mouseClick(open, Qt::LeftButton);
    ASSERT_TRUE(Engine().HasImage()) << "a PNG under a .jpg name opens by its content";
    // PNG is lossless, so the colour can be compared exactly.
    EXPECT_EQ(ShownPixel(3, 3), QColor(20, 200, 20));
    EXPECT_EQ(Info()->Field(CImageInfoPanel::IDC_PICTURE_SIZE)->text(), QStringLiteral("24x16"));
    EXPECT_TRUE(testsupport::Ui().MessageTexts().isEmpty());
}

TEST_F(ImageInfoTest, TheSameNameStoresTheNoteWhichSurvivesReopening)
{
    MakeFrame();
    const QString path = OpenPicture(QStringLiteral("name.bmp"));
    // Typing the picture's present name makes Save store the note without renaming anything.
    TypeName(QStringLiteral("name.bmp"));
    TypeNote(QStringLiteral("two\nlines"));
    Save();
    EXPECT_TRUE(testsupport::Ui().CallsOf(QStringLiteral("MessageBox")).empty()); // no question
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(NoteOf(path), QStringLiteral("two\nlines"));
    // Reopened in the view, the note is shown again.
    ASSERT_TRUE(Open(WritePicture(QStringLiteral("pics/other.bmp"), 4, 4, Qt::black)));
    // The other picture has no note, so the field must be empty here. That keeps the check after
    // reopening from passing on text that was simply left standing.
    EXPECT_EQ(Info()->NoteField()->toPlainText(), QString());
    ASSERT_TRUE(Open(path));
    EXPECT_EQ(Info()->NoteField()->toPlainText(), QStringLiteral("two\nlines"));
}

TEST_F(ImageInfoTest, RenameKeepsTheExtensionAndMovesTheNote)
{
    struct Row {
        const char* typed;
        const char* result;
    } rows[] = {
        {"new.tif", "new.bmp"},         // up to three letters: the picture's own extension
        {"new.jpeg", "new.jpeg.bmp"},   // four letters stay part of the name
        {"Name", "Name.bmp"},           // letter case alone is a new name
        {"with space", "with space.bmp"},
    };
    MakeFrame();
    // Every row starts from a new name.bmp, as the row before it renamed that file and then
    // removed the result.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.typed);
        const QString old = OpenPicture(QStringLiteral("name.bmp"));
        TypeNote(QStringLiteral("note of ") + QString::fromLatin1(r.typed));
        // The spy listens on the image page's window, and it is made anew for each row so that its
        // count starts at zero.
        testsupport::MessageSpy page(frame->ImagePageHost() ? dynamic_cast<MessageReceiver*>(
                                                                  frame->ImagePageHost()->PageWindow())
                                                                  ->GetSafeHwnd()
                                                            : nullptr);
        // Opening the picture may already have reached the strip. The list is compared as a whole
        // below, so it has to hold the rename's calls alone.
        thumbs.calls.clear();
        testsupport::Ui().Clear();
        testsupport::Ui().QueueMessageBoxAnswer(IDYES);
        TypeName(QString::fromLatin1(r.typed));
        Save();

        const QString renamed = Pics() + QString::fromLatin1(r.result);
        const auto asked = testsupport::Ui().CallsOf(QStringLiteral("MessageBox"));
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].text, QStringLiteral("Are you sure you want to rename files!"));
        EXPECT_EQ(asked[0].caption, QStringLiteral("Attention"));
        // For the "Name" row this needs a file system that tells letter case apart: name.bmp must
        // be gone while Name.bmp exists.
        EXPECT_FALSE(QFileInfo::exists(old));
        EXPECT_TRUE(QFileInfo::exists(renamed));
        EXPECT_EQ(NoteOf(renamed), QStringLiteral("note of ") + QString::fromLatin1(r.typed));
        EXPECT_EQ(EnginePath(), renamed);
        EXPECT_EQ(NameField(), QString::fromLatin1(r.result));
        EXPECT_EQ(page.Count(WM_IMAGE_EDIT_RESET), 1);
        // The order is part of the check: the strip learns the new path first, then redraws, then
        // updates the current picture without force (0).
        EXPECT_EQ(thumbs.calls, QStringList({QStringLiteral("RenameFile %1 %2").arg(old, renamed),
                                             QStringLiteral("Refresh"), QStringLiteral("UpdateCurrentPicture 0")}));
        QFile::remove(renamed);
    }
    // No note file is left under the old name.
    const QStringList notes =
        QDir(testsupport::DataHome() + QStringLiteral("/Lumiqo/PicRecord")).entryList(QDir::Files);
    // The comparison respects letter case, so a record that starts with "Name.bmp" from the third
    // row does not count as left over.
    for (const QString& n : notes) EXPECT_FALSE(n.startsWith(QStringLiteral("name.bmp"))) << n.toStdString();
}

TEST_F(ImageInfoTest, RefusedRenamesChangeNothing)
{
    // Names that are not valid are refused before the question, so their rows expect the message
    // alone. "taken" is a valid name and is refused after the Yes, which gives two texts.
    struct Row {
        const char* typed;
        int answer;          // to the question, when it is asked
        const char* message; // the message after it, if any
        bool asked;
    } rows[] = {
        {"../x", IDYES, "The name is not a valid file name:\n../x", false},
        {"a/b", IDYES, "The name is not a valid file name:\na/b", false},
        {"", IDYES, "The name is not a valid file name:\n", false},
        {".", IDYES, "The name is not a valid file name:\n.", false},
        {"..", IDYES, "The name is not a valid file name:\n..", false},
        {"a\\b", IDYES, "The name is not a valid file name:\na\\b", false},
        {"a\tb", IDYES, "The name is not a valid file name:\na\tb", false},
        {"taken", IDYES, "File already exists, cannot rename!", true},
        {"other", IDNO, nullptr, true},
        {"other", IDCANCEL, nullptr, true}, // anything but Yes keeps the name
    };
    MakeFrame();
    const QString path = OpenPicture(QStringLiteral("keep.bmp"));
    const QString taken = WritePicture(QStringLiteral("pics/taken.bmp"), 2, 2, Qt::white);
    // The content is kept, not just the existence, so that an overwritten target would be noticed
    // at the end of the test.
    const QByteArray takenBytes = [&] {
        QFile f(taken);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.typed);
        testsupport::Ui().Clear();
        thumbs.calls.clear();
        testsupport::Ui().QueueMessageBoxAnswer(r.answer);
        TypeName(QString::fromLatin1(r.typed));
        Save();
        // Builds the texts in the order they appear: "../x" gives one message, "taken" the
        // question and then a message, "other" just the question.
        QStringList expected;
        if (r.asked) expected << QStringLiteral("Are you sure you want to rename files!");
        if (r.message) expected << QString::fromLatin1(r.message);
        EXPECT_EQ(testsupport::Ui().MessageTexts(), expected);
        EXPECT_TRUE(QFileInfo::exists(path));
        // The engine must still point at the old file even where the user answered Yes.
        EXPECT_EQ(EnginePath(), path);
        EXPECT_EQ(NameField(), QStringLiteral("keep.bmp")); // refreshed from the engine
        EXPECT_TRUE(thumbs.calls.isEmpty());
    }
    // Covers both places "../x" could have led to: x.bmp beside the picture if the path part were
    // dropped, and x.bmp one folder up if it were followed.
    EXPECT_FALSE(QFileInfo::exists(Pics() + QStringLiteral("x.bmp")));
    EXPECT_FALSE(QFileInfo::exists(testsupport::TempRoot() + QStringLiteral("/x.bmp")));
    QFile f(taken);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), takenBytes);
}

// The Image tab opens the last picture again: after a rename that is the file under
// its new name, and the view shows it.
TEST_F(ImageInfoTest, AfterARenameTheImageTabStillShowsThePicture)
{
    MakeFrame();
    OpenPicture(QStringLiteral("before.bmp"));
    // The rename is made from the Browse tab, so that the later click on the Image tab is a real
    // change of tab.
    ClickTab(TAB_BROWSE);
    testsupport::Ui().QueueMessageBoxAnswer(IDYES);
    TypeName(QStringLiteral("after"));
    Save();
    // Stops here if the rename itself failed, since the checks on the Image tab would then say
    // nothing about reopening.
    ASSERT_TRUE(QFileInfo::exists(Pics() + QStringLiteral("after.bmp")));

    ClickTab(TAB_IMAGE);
    EXPECT_EQ(EnginePath(), Pics() + QStringLiteral("after.bmp"));
    EXPECT_EQ(NameField(), QStringLiteral("after.bmp"));
    auto* view = qobject_cast<QAbstractScrollArea*>(frame->ImageView());
    ASSERT_NE(view, nullptr);
    // Gives the view time to paint before it is grabbed.
    testsupport::PumpEvents(20);
    const QImage shot = testsupport::Grab(view->viewport());
    // 12 x 8 = 96 picture pixels, each needing at least one screen pixel within 4 of the fill
    // colour. More are accepted, so the check does not depend on the zoom.
    EXPECT_GE(testsupport::CountPixelsNear(shot, QColor(30, 60, 90), 4), 12 * 8) << "the picture is on screen";
}

TEST_F(ImageInfoTest, AFailedRenameIsReported)
{
    MakeFrame();
    const QString path = OpenPicture(QStringLiteral("gone.bmp"));
    // The file went away behind the program's back.
    ASSERT_TRUE(QFile::remove(path));
    testsupport::Ui().QueueMessageBoxAnswer(IDYES);
    TypeName(QStringLiteral("new"));
    Save();
    // The user is asked first and hears of the failure afterwards; the missing file does not
    // suppress the question.
    EXPECT_EQ(testsupport::Ui().MessageTexts(),
              QStringList({QStringLiteral("Are you sure you want to rename files!"), QStringLiteral("Rename faild!")}));
    EXPECT_EQ(EnginePath(), path);
    EXPECT_FALSE(QFileInfo::exists(Pics() + QStringLiteral("new.bmp")));
}

TEST_F(ImageInfoTest, TheNoteTakesNoMoreThanIsReadBackAndEnterStartsALine)
{
    MakeFrame();
    const QString path = OpenPicture(QStringLiteral("long.bmp"));
    CSkinMultiEdit* note = Info()->NoteField();
    note->setFocus();
    QTest::keyClicks(note, QStringLiteral("ab"));
    // Return has to stay in the field as a line break and not act as a button press for the panel.
    QTest::keyClick(note, Qt::Key_Return);
    QTest::keyClicks(note, QStringLiteral("cd"));
    EXPECT_EQ(note->toPlainText(), QStringLiteral("ab\ncd"));
    // Set as a whole and not typed, so the limit is shown to hold for text that arrives in one
    // piece. The 40 extra characters are cut off.
    TypeNote(QString(kNoteMaxLength + 40, QLatin1Char('n')));
    EXPECT_EQ(note->toPlainText().size(), kNoteMaxLength);
    TypeName(QStringLiteral("long.bmp"));
    Save();
    // What was accepted by the field comes back whole, so nothing is lost between typing and the
    // next open.
    EXPECT_EQ(NoteOf(path), QString(kNoteMaxLength, QLatin1Char('n')));
}

TEST_F(ImageInfoTest, SaveWithoutAPictureDoesNothing)
{
    MakeFrame();
    TypeName(QStringLiteral("x"));
    Save();
    // Covers every kind of scripted dialog, not just message boxes.
    EXPECT_TRUE(testsupport::Ui().Calls().empty());
    EXPECT_TRUE(thumbs.calls.isEmpty());
}

// --- Path ---------------------------------------------------------------------------

class ImageFolderTest : public ImageToolsTest {
protected:
    // Null when the linked panel is of another type, which the test asserts on before using it.
    CImageFolderPanel* Folder() const
    {
        return dynamic_cast<CImageFolderPanel*>(frame->Links().imageFolderPanel);
    }
};

TEST_F(ImageFolderTest, StartsWithTheCaptureFolderAndBrowsesFromTheField)
{
    // Set before the frame is built, because the panel takes its starting folder from here during
    // creation.
    fakeoscura::MgrParameter().capture.path = QStringLiteral("/data/shots/");
    MakeFrame();
    ASSERT_NE(Folder(), nullptr);
    EXPECT_EQ(Folder()->FolderField()->text(), QStringLiteral("/data/shots/"));
    struct Row {
        const char* chosen;
        const char* shown;
    } rows[] = {
        {"/", "/"},
        {"/data/more", "/data/more/"},
        {"/data/more/", "/data/more/"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.chosen);
        testsupport::Ui().Clear();
        thumbs.calls.clear();
        // Read before the click, which replaces the text. The rows chain: the second starts at
        // "/", the third at "/data/more/".
        const QString before = Folder()->FolderField()->text();
        testsupport::Ui().QueueFolder(QString::fromLatin1(r.chosen));
        QTest::mouseClick(Folder()->BrowseButton(), Qt::LeftButton);
        const auto asked = testsupport::Ui().CallsOf(QStringLiteral("GetExistingDirectory"));
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].text, QStringLiteral("Select a directory"));
        EXPECT_EQ(asked[0].caption, before); // the browser starts at the folder shown
        // A missing end slash is added once: "/data/more" becomes "/data/more/", while "/" does
        // not become "//".
        EXPECT_EQ(Folder()->FolderField()->text(), QString::fromLatin1(r.shown));
        EXPECT_EQ(Folder()->GetFolderText(), QString::fromLatin1(r.shown));
        // The strip gets the completed path, and the third row shows that choosing the same folder
        // again still opens it.
        EXPECT_EQ(thumbs.calls, QStringList(QStringLiteral("OpenPath ") + QString::fromLatin1(r.shown)));
    }
    // Cancelled: nothing changes.
    thumbs.calls.clear();
    // No folder is queued for this click, which the scripted chooser answers as a cancel.
    QTest::mouseClick(Folder()->BrowseButton(), Qt::LeftButton);
    EXPECT_EQ(Folder()->FolderField()->text(), QStringLiteral("/data/more/"));
    EXPECT_TRUE(thumbs.calls.isEmpty());
}

} // namespace
} // namespace imagetoolstest
