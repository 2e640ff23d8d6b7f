// The thumbnail list over real folders: what it lists, how it adds, replaces,
// renames and removes, and that thumbnails fill in behind items shown at once.
#include "ThumbnailListCtrl.h"

#include "app/ShellMessages.h"

#include "testsupport/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <thread>

#include <unistd.h>

using testsupport::MessageSpy;
using testsupport::WaitUntil;

namespace {

// Each test drives a real CThumbnailListCtrl over files it has just written below the test temp
// root. Folder, Picture and SetModified prepare the disk; Load then forces a listing and waits in
// two stages, first for the names and then for the thumbnails. Tests that check what is due to be
// built pause the thumbnails first, so the queue holds still while its positions are read, and
// resume before waiting for the pending count to reach zero. Progress notices arrive in the spy as
// messages, so a test has to let events run before it reads them.
class ThumbnailListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        list = std::make_unique<CThumbnailListCtrl>(nullptr, 2);
        // The mouse test counts on this size: its empty spot at (590, 130) lies just inside the
        // lower right corner.
        list->resize(600, 140);
        // Set before a test loads a folder, so that the spy gets the notices from the first
        // listing on.
        list->SetNotifyWnd(spy.GetSafeHwnd());
        list->show();
    }
    void TearDown() override { list.reset(); }

    // The returned path ends in a slash, so tests append a file name directly. mkpath also creates
    // missing parents, as "data/Lumiqo" needs, and accepts a folder that already exists.
    static QString Folder(const QString& name)
    {
        const QString folder = testsupport::TempRoot() + "/" + name + "/";
        QDir().mkpath(folder);
        return folder;
    }
    // The format argument decides the encoding, not the extension: "a.jpg" written with the
    // default holds PNG data. One flat colour fills the image, so a pixel read from the thumbnail
    // is enough to tell which file it came from.
    static void Picture(const QString& path, const QColor& c = Qt::darkCyan, const char* format = "PNG")
    {
        QImage image(20, 16, QImage::Format_RGB888);
        image.fill(c);
        ASSERT_TRUE(image.save(path, format));
    }
    // Loads the folder and waits until every thumbnail is built.
    void Load(const QString& folder)
    {
        list->SetFolder(folder, TRUE);
        ASSERT_TRUE(list->WaitForListing(5000));
        ASSERT_TRUE(WaitUntil([&] { return list->PendingThumbnails() == 0; }));
    }
    // setFileTime needs an open file. ReadWrite with Append leaves the contents alone, so the time
    // stamp is the only thing that changes.
    static void SetModified(const QString& path, const QDateTime& when)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite | QIODevice::Append));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    }
    // Gives the names in list order, cut after the last slash. A path ending in "/./a.jpg"
    // therefore still reads "a.jpg"; tests that care about the spelling of the path use GetPathAt.
    QStringList Names() const
    {
        QStringList paths;
        list->GetFileList(paths);
        QStringList names;
        for (const QString& p : paths) names << p.mid(p.lastIndexOf('/') + 1);
        return names;
    }
    // Answers 0 of 0 while no notice has arrived, which differs from the end values the tests wait
    // for, such as 5 of 5.
    std::pair<WPARAM, LPARAM> LastProgress()
    {
        const auto messages = spy.MessagesOf(WM_THUMB_PROGRESS);
        if (messages.empty()) return {0, 0};
        return {messages.back().wParam, messages.back().lParam};
    }

    // Declared before the list and so destroyed after it: the list holds this window's handle for
    // its notices.
    MessageSpy spy;
    std::unique_ptr<CThumbnailListCtrl> list;
};

TEST_F(ThumbnailListTest, ListsPictureFilesByNameKeepingTheirCase)
{
    const QString folder = Folder("Pics");
    Picture(folder + "b.JPG", Qt::red, "JPG");
    Picture(folder + "a.jpg");
    Picture(folder + "A.jpg");
    Picture(folder + "x.raw");
    // Opening for writing creates an empty file, and the temporary QFile closes it at the end of
    // the statement. c.Avi is expected in the list although it has no content.
    QFile(folder + "c.Avi").open(QIODevice::WriteOnly);
    QFile(folder + "Notes.txt").open(QIODevice::WriteOnly);
    // A directory with a picture's extension, which must not pass for a file.
    QDir().mkpath(folder + "sub.png");

    Load(folder);
    // A.jpg and a.jpg stay two entries, the capital first; Notes.txt and the directory sub.png are
    // left out.
    EXPECT_EQ(Names(), QStringList({"A.jpg", "a.jpg", "b.JPG", "c.Avi", "x.raw"}));
    EXPECT_EQ(list->GetPathAt(2), folder + "b.JPG");
    EXPECT_EQ(list->model()->rowCount(), 5);
    EXPECT_EQ(list->model()->index(2, 0).data().toString(), "b.JPG");
    // All five count as built, including the empty c.Avi at position 3. A picture is demanded only
    // of the first three, which hold real image data under picture names.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(list->IsPictureBuilt(i)) << i;
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(list->GetPictureAt(i).isNull()) << i;
    // The last progress notice is posted: it may arrive after the last picture.
    EXPECT_TRUE(WaitUntil([&] { return LastProgress() == std::make_pair(WPARAM(5), LPARAM(5)); }))
        << LastProgress().first << "/" << LastProgress().second;
    QString shown;
    list->GetFolder(shown);
    EXPECT_EQ(shown, folder);
}

// The measuring canvas is the program's working file: it is neither listed with a
// folder's pictures nor added to the strip, whichever folder holds it.
TEST_F(ThumbnailListTest, TheMeasuringCanvasIsNeverListedAmongThePictures)
{
    for (const QString& folder : {Folder("Pictures"), Folder("data/Lumiqo")}) {
        SCOPED_TRACE(folder.toStdString());
        Picture(folder + "cell.jpg", Qt::red, "JPG");
        Picture(folder + kMeasureCanvasName, Qt::black, "JPG");
        Load(folder);
        EXPECT_EQ(Names(), QStringList({"cell.jpg"}));
        // Adding by path must refuse the canvas as the folder scan does, so names and count stay
        // as they were.
        list->AddFile(folder + kMeasureCanvasName, TRUE);
        EXPECT_EQ(Names(), QStringList({"cell.jpg"}));
        EXPECT_EQ(list->GetCount(), 1);
    }
}

TEST_F(ThumbnailListTest, AddFileReplacesAListedPathOrPutsANewOneFirst)
{
    const QString folder = Folder("pics");
    Picture(folder + "A.jpg");
    Picture(folder + "a.jpg");
    Picture(folder + "b.png");
    Load(folder);
    const int built = list->BuildCount();
    ASSERT_EQ(built, 3);

    // With building held, the queue shows exactly what each AddFile asked for.
    list->PauseThumbnails(true);
    // Same file written another way: replaced in place, not built again.
    list->AddFile(folder + "./a.jpg", TRUE);
    EXPECT_EQ(Names(), QStringList({"A.jpg", "a.jpg", "b.png"}));
    EXPECT_EQ(list->GetPathAt(1), folder + "./a.jpg");
    EXPECT_TRUE(list->QueuedPositions(10).empty());

    // A new picture goes first and is the one built next; the others keep theirs.
    const QString other = Folder("elsewhere") + "new.png";
    Picture(other, Qt::yellow);
    list->AddFile(other, TRUE);
    EXPECT_EQ(list->GetPathAt(0), other);
    // The new entry moves the rest down by one: A.jpg is now 1, a.jpg 2 and b.png 3.
    EXPECT_EQ(list->QueuedPositions(10), std::vector<int>({0}));
    EXPECT_TRUE(list->IsPictureBuilt(1));

    // A file written again under its name is built again.
    Picture(folder + "b.png", Qt::magenta);
    // The rewrite may come so soon after the first that both carry the same time; an hour's
    // difference makes the change certain to show.
    SetModified(folder + "b.png", QDateTime::currentDateTime().addSecs(-3600));
    list->AddFile(folder + "b.png", TRUE);
    EXPECT_EQ(list->QueuedPositions(10), std::vector<int>({0, 3}));

    list->PauseThumbnails(false);
    // The first build of b.png was dark cyan, so magenta proves the rewritten file was read. The
    // point (50, 40) lies outside the 20 by 16 source and is thus a pixel of the larger thumbnail.
    ASSERT_TRUE(WaitUntil([&] { return list->GetPictureAt(3).pixelColor(50, 40) == QColor(Qt::magenta); }));
    ASSERT_TRUE(WaitUntil([&] { return list->PendingThumbnails() == 0; }));
    EXPECT_EQ(list->GetPictureAt(0).pixelColor(50, 40), QColor(Qt::yellow));
    // Two builds on top of the first three: new.png and the rewritten b.png. The respelled a.jpg
    // cost none.
    EXPECT_EQ(list->BuildCount(), built + 2);
    EXPECT_EQ(list->GetCount(), 4);
}

TEST_F(ThumbnailListTest, EmptyFolderListsNothingAndEndsTheProgress)
{
    const QString full = Folder("full");
    Picture(full + "a.png");
    Load(full);
    // Drops the notices received so far, so that one from loading the full folder is not taken for
    // the empty folder's.
    spy.Clear();
    list->SetFolder(Folder("empty"), FALSE);
    ASSERT_TRUE(list->WaitForListing(5000));
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(list->model()->rowCount(), 0);
    testsupport::PumpEvents();
    EXPECT_EQ(LastProgress(), std::make_pair(WPARAM(1), LPARAM(1)));

    // The same folder again without force is left alone.
    list->AddFile(full + "a.png", TRUE);
    list->SetFolder(testsupport::TempRoot() + "/empty", FALSE);
    EXPECT_EQ(list->GetCount(), 1);
}

TEST_F(ThumbnailListTest, RescanBuildsOnlyChangedFiles)
{
    const QString folder = Folder("pics");
    for (const char* name : {"1.png", "2.png", "3.png"}) Picture(folder + name);
    Load(folder);
    ASSERT_EQ(list->BuildCount(), 3);

    // Paused before the rescan, so that a file queued without need would stay visible instead of
    // being built before the check.
    list->PauseThumbnails(true);
    list->SetFolder(folder, TRUE);
    ASSERT_TRUE(list->WaitForListing(5000));
    EXPECT_EQ(list->PendingThumbnails(), 0);
    EXPECT_TRUE(list->QueuedPositions(10).empty());

    // The time moves backwards, so a file counts as changed when its time differs, not just when
    // it is newer.
    SetModified(folder + "2.png", QDateTime::currentDateTime().addDays(-1));
    list->SetFolder(folder, TRUE);
    ASSERT_TRUE(list->WaitForListing(5000));
    EXPECT_EQ(list->QueuedPositions(10), std::vector<int>({1}));
    list->PauseThumbnails(false);
    ASSERT_TRUE(WaitUntil([&] { return list->PendingThumbnails() == 0; }));
    EXPECT_EQ(list->BuildCount(), 4);
}

TEST_F(ThumbnailListTest, RemoveKeepsWhatTheTrashRefused)
{
    const QString folder = Folder("pics");
    Picture(folder + "a.png");
    Picture(folder + "b.png");
    Load(folder);

    // Makes the trash fail, so the entry has to stay in the list.
    testsupport::Ui().SetShellResult(false);
    EXPECT_FALSE(list->RemoveFile(folder + "a.png", TRUE));
    EXPECT_EQ(Names(), QStringList({"a.png", "b.png"}));
    testsupport::Ui().SetShellResult(true);
    EXPECT_TRUE(list->RemoveFile(folder + "a.png", TRUE));
    EXPECT_EQ(Names(), QStringList({"b.png"}));
    const auto trashed = testsupport::Ui().CallsOf("MoveToTrash");
    // The refused attempt is logged as well, so the successful one is the second call, at index 1.
    ASSERT_EQ(trashed.size(), 2u);
    EXPECT_EQ(trashed[1].text, folder + "a.png");

    // Without deleteFile only the entry goes.
    EXPECT_TRUE(list->RemoveAt(0, FALSE));
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(testsupport::Ui().CallsOf("MoveToTrash").size(), 2u);
    // The list is empty by now, so position 0 is out of range and the call answers FALSE.
    EXPECT_FALSE(list->RemoveAt(0, TRUE));
}

TEST_F(ThumbnailListTest, RenameStaysInTheFolder)
{
    const QString folder = Folder("pics");
    Picture(folder + "a.png");
    Load(folder);
    // Four targets are refused: another folder, a subfolder, a bare name without a folder, and the
    // folder with no name after it.
    EXPECT_FALSE(list->RenameFile(folder + "a.png", testsupport::TempRoot() + "/b.png"));
    EXPECT_FALSE(list->RenameFile(folder + "a.png", folder + "sub/b.png"));
    EXPECT_FALSE(list->RenameFile(folder + "a.png", "b.png"));
    EXPECT_FALSE(list->RenameFile(folder + "a.png", folder));
    EXPECT_EQ(list->GetPathAt(0), folder + "a.png");
    EXPECT_TRUE(list->RenameFile(folder + "a.png", folder + "B.png"));
    EXPECT_EQ(list->GetPathAt(0), folder + "B.png");
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), "B.png");
    // Checked without waiting: the thumbnail built under the old name has to carry over to the new
    // one.
    EXPECT_TRUE(list->IsPictureBuilt(0));
}

TEST_F(ThumbnailListTest, FileAddedFromAThreadWhileTheFolderChangesIsKept)
{
    const QString one = Folder("one");
    const QString two = Folder("two");
    Picture(one + "captured.png", Qt::green);
    for (const char* name : {"a.png", "b.png", "c.png"}) Picture(two + name);
    Load(one);

    std::thread feeder([&] { list->AddFile(one + "captured.png", TRUE); });
    list->SetFolder(two, TRUE);
    // This thread handles no events while it joins, so AddFile must return without waiting for the
    // list's own thread.
    feeder.join();
    // The add and the listing may finish in either order, so the wait covers both: no listing
    // pending, and one added file plus three listed ones.
    ASSERT_TRUE(WaitUntil([&] { return !list->IsListingPending() && list->GetCount() == 4; }));
    EXPECT_EQ(Names(), QStringList({"captured.png", "a.png", "b.png", "c.png"}));

    // Added before the new folder's listing came in: kept first, never listed twice.
    list->SetFolder(two, TRUE);
    list->AddFile(two + "b.png", TRUE);
    ASSERT_TRUE(list->WaitForListing(5000));
    EXPECT_EQ(Names(), QStringList({"b.png", "a.png", "c.png"}));
    ASSERT_TRUE(WaitUntil([&] { return list->PendingThumbnails() == 0; }));
}

TEST_F(ThumbnailListTest, FiveThousandFilesShowAtOnceAndRowsOnScreenFillFirst)
{
    const QString folder = Folder("many");
    Picture(folder + "0000.jpg", Qt::blue, "JPG");
    const QByteArray first = QFile::encodeName(folder + "0000.jpg");
    // Hard links give 5000 names to one small file, which is far cheaper than writing 5000
    // pictures. Padding to four digits, 7 becoming 0007.jpg, makes name order equal number order,
    // so position n is file n.
    for (int i = 1; i < 5000; ++i) {
        const QByteArray name = QFile::encodeName(folder + QStringLiteral("%1.jpg").arg(i, 4, 10, QChar('0')));
        ASSERT_EQ(::link(first.constData(), name.constData()), 0);
    }

    // Held back so that the pending count can be read as the full 5000.
    list->PauseThumbnails(true);
    list->SetFolder(folder, TRUE);
    ASSERT_TRUE(list->WaitForListing(5000));
    EXPECT_EQ(list->model()->rowCount(), 5000);
    EXPECT_EQ(list->PendingThumbnails(), 5000);

    // Laid out in batches over a few turns of the event loop.
    ASSERT_TRUE(WaitUntil([&] { return list->GetItemRect(4999).isValid(); }));
    list->scrollToBottom();
    // Lets the scroll take effect before the visible rows are worked out and compared with the
    // queue.
    testsupport::PumpEvents(20);
    // The pictures on screen are the ones built next.
    const QRect view = list->viewport()->rect();
    std::vector<int> onScreen;
    for (int position = 0; position < 5000; ++position)
        if (list->GetItemRect(position).intersects(view)) onScreen.push_back(position);
    // Needed before front() is called; an empty set would also match an empty queue and prove
    // nothing.
    ASSERT_FALSE(onScreen.empty());
    EXPECT_GT(onScreen.front(), 4900);
    // onScreen was collected in rising order, so the queue must start with the same positions in
    // that order.
    EXPECT_EQ(list->QueuedPositions(onScreen.size()), onScreen);

    list->PauseThumbnails(false);
    // A longer limit than the other waits use, since 5000 thumbnails are built here.
    ASSERT_TRUE(WaitUntil([&] { return list->PendingThumbnails() == 0; }, 120000));
    // Both names link to the same file, so the first and last thumbnails must agree in colour.
    EXPECT_EQ(list->GetPictureAt(4999).pixelColor(50, 40), list->GetPictureAt(0).pixelColor(50, 40));
}

TEST_F(ThumbnailListTest, MouseGivesClickDoubleClickRightClickAndLeave)
{
    const QString folder = Folder("pics");
    Picture(folder + "a.png");
    Picture(folder + "b.png");
    Load(folder);
    QStringList seen;
    CThumbnailListCtrl::ItemHandlers h;
    h.click = [&](int item) { seen << QStringLiteral("click %1").arg(item); };
    h.doubleClick = [&](int item) { seen << QStringLiteral("double %1").arg(item); };
    h.rightClick = [&](int item, const QPoint&) { seen << QStringLiteral("right %1").arg(item); };
    h.mouseLeft = [&](const QPoint&) { seen << "left"; };
    list->SetItemHandlers(h);

    const QPoint onB = list->GetPictureRect(1).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, onB);
    EXPECT_EQ(seen, QStringList({"click 1"}));
    seen.clear();
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, onB);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, onB);
    EXPECT_EQ(seen.count("double 1"), 1);
    // The double click may come with one plain click, but the release must not add another.
    EXPECT_LE(seen.count("click 1"), 1);
    seen.clear();
    // Inside the list but off both pictures: it must report nothing, which leaves the click on b
    // as the one entry.
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, QPoint(590, 130));
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, onB);
    EXPECT_EQ(seen, QStringList({"right 1"}));

    seen.clear();
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(list.get(), &leave);
    // Waited for, because the handler need not run while the event is being sent.
    ASSERT_TRUE(WaitUntil([&] { return seen.contains("left"); }));
}

} // namespace
