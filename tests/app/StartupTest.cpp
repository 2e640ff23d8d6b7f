/*
 * Starts the application object against a fake camera library and a fake engine, and checks what
 * start-up does, in which order, and what it tells the user. Fakes, settings and creation hooks
 * have to be in place before InitInstance, because that call builds the frame and reads the
 * manager state. Pictures named on the command line, chosen in the dialog or sent by a second
 * start are followed through to the engine's list of opened paths. The cases about a second
 * instance and about SIGTERM run a probe program as a real process and judge it by its exit code
 * and output.
 */
#include "InstanceHandOver.h"
#include "ManageView.h"
#include "skin/SkinFrameControls.h"
#include "ShellFixture.h"
#include "ThumbnailBar.h"
#include "ThumbnailListCtrl.h"
#include "VantiroApp.h"

#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocalSocket>
#include <QProcess>

#include <sys/stat.h>

namespace {

using StartupTest = ShellTest;

// What was true each time start-up read the manager state.
struct MgrReadProbe {
    // Taken inside the library hook, while the read is running, so the counts show what had
    // already happened by then and not the state after start-up.
    struct Sample {
        bool frameVisible;
        int messages;
        int thumbnailCalls;
        int toggles;
    };
    std::vector<Sample> samples;
};

// The library's own default capture folder is the folder the process was started
// from; the program's first run uses the Pictures folder, a later run the folder kept.
TEST_F(StartupTest, TheFirstRunCapturesIntoThePicturesFolderALaterRunKeepsTheChosenOne)
{
    const QString startedFrom = QDir::currentPath() + QLatin1Char('/');
    const QString pictures = testsupport::HomeFolder() + QStringLiteral("/Pictures/");
    // Both passes give the library the same folder, the one the process was started from; the
    // stored ParamMgr/Path is the one thing that tells a later run from a first one.
    for (const bool saved : {false, true}) {
        SCOPED_TRACE(saved ? "a folder was chosen before" : "first run");
        // Removed in both passes, so that finding the folder afterwards proves this start made it.
        ASSERT_TRUE(QDir(pictures).removeRecursively());
        fakeoscura::Reset();
        fakeoscura::MgrParameter().capture.path = startedFrom;
        fakeoscura::MgrParameter().capture.fileName = QStringLiteral("Lm");
        if (saved) CreateSettings()->setValue(QStringLiteral("ParamMgr/Path"), startedFrom);
        FakeThumbnailBar thumbs;
        // The hook of the previous pass holds a reference to that pass's thumbs, which is gone by
        // now, so it must be dropped before another frame is created.
        ClearShellCreationHooks();
        AddShellCreationHook([&](IShellFrame& f) { f.Links().thumbnailBar = &thumbs; });
        CVantiroApp app;
        ASSERT_TRUE(app.InitInstance({}));
        const QString expected = saved ? startedFrom : pictures;
        EXPECT_EQ(QDir(pictures).exists(), !saved) << "the Pictures folder is made when it is used";
        CameraMgrParameter mgr;
        OscuraGetMgrParameter(&mgr);
        EXPECT_EQ(mgr.capture.path, expected);
        EXPECT_EQ(mgr.capture.fileName, QStringLiteral("Lm")) << "nothing else of the capture settings changes";
        EXPECT_TRUE(thumbs.calls.contains(QStringLiteral("OpenPath ") + expected)) << thumbs.calls.join(u',').toStdString();
        // The frame is closed and the instance ended within the pass, so the next start does not
        // meet a window left over from this one.
        app.GetMainWnd()->close();
        app.ExitInstance();
    }
}

// A settings file Qt cannot read would refuse every later write: the start sets it
// aside, says so once, and the store takes writes again.
TEST_F(StartupTest, ADamagedSettingsFileIsResetWithOneMessage)
{
    const QString path = SettingsFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The last section header lacks its closing bracket, which QSettings reports as a format error
    // although the lines before it are well formed.
    file.write("[ParamMgr]\nCount=5\nPath=/pictures/\n[Camera%2FMOD16]\nResLock=1\n[broken");
    file.close();
    for (const bool first : {true, false}) {
        SCOPED_TRACE(first ? "first start" : "next start");
        // Messages pile up across starts, so they are cleared to count those of this start alone.
        testsupport::Ui().Clear();
        CVantiroApp app;
        ASSERT_TRUE(app.InitInstance({}));
        const QStringList damaged = testsupport::Ui().MessageTexts().filter(QStringLiteral("damaged"));
        EXPECT_EQ(damaged.size(), first ? 1 : 0) << testsupport::Ui().MessageTexts().join(u'|').toStdString();
        if (first) {
            EXPECT_TRUE(damaged.value(0).contains(path + QStringLiteral(".damaged")));
            std::unique_ptr<QSettings> store = CreateSettings();
            store->setValue(QStringLiteral("ParamMgr/Count"), 7);
            // setValue changes the store in memory; sync is what writes the file, so the status
            // means something only after it.
            store->sync();
            EXPECT_EQ(store->status(), QSettings::NoError) << "the store takes writes again";
        }
        app.GetMainWnd()->close();
        app.ExitInstance();
    }
    EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral(".damaged"))) << "the damaged file is kept";
}

TEST_F(StartupTest, WithoutCameraTheFrameIsShownFirstThenNoCamera)
{
    FakeThumbnailBar thumbs;
    FakeMainControl control;
    AddShellCreationHook([&](IShellFrame& f) {
        f.Links().thumbnailBar = &thumbs;
        f.Links().mainControl = &control;
    });
    fakeoscura::MgrParameter().capture.path = "/home/user/Pictures/";
    CreateSettings()->setValue(QStringLiteral("ParamMgr/Path"), QStringLiteral("/home/user/Pictures/"));
    MgrReadProbe probe;
    // The frame's creation reads the parameters too, when GetMainFrame may still give null, hence
    // the test of f before its visibility is asked.
    fakeoscura::SetHook([&](const std::string& name) {
        if (name != "OscuraGetMgrParameter") return;
        CMainFrame* f = CMainFrame::GetMainFrame();
        probe.samples.push_back({f && f->isVisible(), static_cast<int>(testsupport::Ui().MessageTexts().size()),
                                 static_cast<int>(thumbs.calls.size()), control.toggles});
    });

    CVantiroApp app;
    ASSERT_TRUE(app.InitInstance({}));
    CMainFrame* frame = app.GetMainWnd();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(frame->windowTitle(), "Lumiqo");

    // The start-up's own read comes after the frame is shown and before the folder
    // is opened and the user is told.
    ASSERT_GE(probe.samples.size(), 2u);
    EXPECT_FALSE(probe.samples.front().frameVisible) << "the frame's creation reads the camera list first";
    // The first sample with a visible frame is the start-up's own read; samples before it belong
    // to the creation of the frame.
    const auto startupRead = std::find_if(probe.samples.begin(), probe.samples.end(), [](const auto& s) { return s.frameVisible; });
    ASSERT_NE(startupRead, probe.samples.end());
    EXPECT_EQ(startupRead->messages, 0);
    EXPECT_EQ(startupRead->thumbnailCalls, 0);

    // Comparing the whole list also proves the folder was opened just once and that no other call
    // reached the strip.
    EXPECT_EQ(thumbs.calls, QStringList{"OpenPath /home/user/Pictures/"});
    EXPECT_EQ(testsupport::Ui().MessageTexts(), QStringList{"No Camera!"});
    EXPECT_EQ(control.toggles, 0) << "no camera: Play is not pressed";
    EXPECT_EQ(engine->dataFolder, GetDataFolder());
    EXPECT_EQ(fakeoscura::CountOf("OscuraInit"), 0);
}

TEST_F(StartupTest, WithACameraPlayIsPressedOnceAndNothingIsSaid)
{
    FakeMainControl control;
    AddShellCreationHook([&](IShellFrame& f) { f.Links().mainControl = &control; });
    fakeoscura::MgrParameter().cameraType = CAMERA_TYPE_SENSILO;
    // The value -1 stands for no read yet. The hook stores the count at the first read with a
    // visible frame and leaves it alone after that, so a later read cannot replace it, and a read
    // that never comes fails the check for 0.
    int togglesAtStartupRead = -1;
    fakeoscura::SetHook([&](const std::string& name) {
        CMainFrame* f = CMainFrame::GetMainFrame();
        if (name == "OscuraGetMgrParameter" && f && f->isVisible() && togglesAtStartupRead < 0) togglesAtStartupRead = control.toggles;
    });

    CVantiroApp app;
    ASSERT_TRUE(app.InitInstance({}));
    EXPECT_EQ(togglesAtStartupRead, 0);
    EXPECT_EQ(control.toggles, 1);
    EXPECT_TRUE(testsupport::Ui().MessageTexts().isEmpty());
}

TEST_F(StartupTest, PictureOnTheCommandLineIsShownInBrowseModeAndRemembered)
{
    const QString picture = testsupport::TempRoot() + "/cell.png";
    // An empty file is enough here: the checks are about which path reaches the fake engine, not
    // about pixels.
    QFile(picture).open(QIODevice::WriteOnly);

    CVantiroApp app;
    ASSERT_TRUE(app.InitInstance({picture}));
    CMainFrame* frame = app.GetMainWnd();
    EXPECT_EQ(frame->GetManageView()->TabCtrl()->GetCurSel(), TAB_BROWSE);
    EXPECT_FALSE(frame->LivePreview()->isVisible());
    ASSERT_FALSE(engine->opened.isEmpty());
    EXPECT_EQ(engine->opened.last(), picture);
    EXPECT_EQ(frame->m_strOpenedPath, picture);
    EXPECT_EQ(app.GetRecentFiles(), QStringList{picture});
}

// Started with a picture: the strip frames that picture and its status line names it,
// not the first picture of the folder start-up listed; a picture elsewhere brings its
// own folder into the strip.
TEST_F(StartupTest, StartedWithAPictureTheStripAndItsStatusLineFollowIt)
{
    const QString pictures = testsupport::TempRoot() + QStringLiteral("/Pictures/");
    const QString elsewhere = testsupport::TempRoot() + QStringLiteral("/Elsewhere/");
    // Both folders get two pictures, so a full listing has a count of 2 wherever the strip ends
    // up.
    QDir().mkpath(pictures);
    QDir().mkpath(elsewhere);
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    for (const QString& path : {pictures + "Lm.png", pictures + "Lm_1.png", elsewhere + "Cell.png", elsewhere + "Cell_2.png"})
        ASSERT_TRUE(picture.save(path));
    struct Row {
        QString picture;
        QString status;
    } rows[] = {
        {pictures + "Lm_1.png", QStringLiteral(" Current Picture:Lm_1.png")},
        {pictures + "Lm.png", QStringLiteral(" Current Picture:Lm.png")},
        {elsewhere + "Cell_2.png", QStringLiteral(" Current Picture:Cell_2.png")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.picture.toStdString());
        // Set again for each row, so that a row whose picture lies elsewhere cannot leave its
        // folder behind as the capture folder of the next.
        fakeoscura::MgrParameter().capture.path = pictures; // a capture folder of the user's
        CreateSettings()->setValue(QStringLiteral("ParamMgr/Path"), pictures);
        engine->opened.clear();
        {
            // The application lives in this inner block so that it is destroyed before the decoded
            // pictures are counted below.
            CVantiroApp app;
            ASSERT_TRUE(app.InitInstance({r.picture}));
            CThumbnailBar* strip = app.GetMainWnd()->ThumbnailBar();
            ASSERT_NE(strip, nullptr);
            // The list fills while events run, so the test waits for it. The count is the same for
            // both folders; the path compared below tells which one was listed.
            ASSERT_TRUE(testsupport::WaitUntil([&] { return strip->List()->GetCount() == 2; }))
                << strip->List()->GetFolder().toStdString();
            EXPECT_EQ(engine->opened.last(), r.picture);
            EXPECT_EQ(strip->StatusText(), r.status);
            const int framed = strip->GetPageItemIndex();
            EXPECT_EQ(strip->List()->GetPathAt(framed), r.picture) << "the framed thumbnail";
            // The hot item is counted from the start of the visible page, the framed index from
            // the start of the folder: with a page start of 10, index 12 would be hot item 2.
            EXPECT_EQ(strip->List()->GetHotItem(), framed - strip->List()->GetPageStart());
            EXPECT_EQ(app.GetDocument()->m_nFileIndex, framed);
        }
        // Closed, with any decode of the start done: the named picture was decoded
        // once, and no other picture of the folder was.
        QStringList decoded = engine->opened + engine->DecodedAhead();
        // Empty entries name no picture and would spoil the comparison with a list of exactly one
        // path.
        decoded.removeAll(QString());
        EXPECT_EQ(decoded, QStringList{r.picture});
        // The engine belongs to the fixture and outlives each application, so its records have to
        // be emptied between rows.
        engine->decodedAhead.clear();
    }
}

TEST_F(StartupTest, OpenCommandAsksForAPictureAndOpensItThroughTheDocument)
{
    CVantiroApp app;
    ASSERT_TRUE(app.InitInstance({}));
    // Start-up may already have opened something, so the checks count from here instead of from
    // zero.
    const int opensBefore = engine->opened.size();
    app.OnFileOpen(); // cancelled dialog: nothing opens
    EXPECT_EQ(engine->opened.size(), opensBefore);
    ASSERT_EQ(testsupport::Ui().CallsOf("GetOpenFileName").size(), 1u);

    const QString picture = testsupport::TempRoot() + "/slide.png";
    QFile(picture).open(QIODevice::WriteOnly);
    // The answer must be queued before the command runs, because the dialog is answered within
    // OnFileOpen.
    testsupport::Ui().QueueFileName(picture);
    app.OnFileOpen();
    ASSERT_EQ(engine->opened.size(), opensBefore + 1);
    EXPECT_EQ(engine->opened.last(), picture);
    EXPECT_EQ(app.GetRecentFiles(), QStringList{picture});
}

TEST_F(StartupTest, RecentFileListKeepsTheFourNewestInTheProfile)
{
    CVantiroApp app;
    ASSERT_TRUE(app.InitInstance({}));
    // After /e.png the list is e, d, c, b, with /a.png pushed out as the fifth. Adding /c.png
    // again moves it to the front instead of listing it twice, which gives c, e, d, b.
    for (const char* p : {"/a.png", "/b.png", "/c.png", "/d.png", "/e.png", "/c.png"}) app.AddToRecentFileList(p);
    EXPECT_EQ(app.GetRecentFiles(), (QStringList{"/c.png", "/e.png", "/d.png", "/b.png"}));
    app.Profile()->sync();
    EXPECT_TRUE(app.Profile()->fileName().startsWith(testsupport::ConfigHome())) << app.Profile()->fileName().toStdString();
}

TEST(SingleInstance, ASecondStartIsRefusedAndTheFirstGoesOn)
{
    SingleInstanceLock first(QStringLiteral("Lumiqo"));
    // This process holds the lock while the probe runs, which is what makes the probe the second
    // start.
    ASSERT_TRUE(CVantiroApp::ClaimSingleInstance(first));

    QProcess second;
    second.start(QStringLiteral(LUMIQO_INSTANCE_PROBE), {});
    ASSERT_TRUE(second.waitForFinished(testsupport::kProgramWaitMs));
    const QString out = QString::fromUtf8(second.readAllStandardOutput());
    EXPECT_EQ(second.exitCode(), 3) << out.toStdString();
    EXPECT_TRUE(out.contains("message: Lumiqo is running!")) << out.toStdString();
    EXPECT_FALSE(out.contains("No Camera!")) << "the refused start ends before anything else";
    EXPECT_TRUE(first.IsLocked());
}

// "Open with Lumiqo" while Lumiqo runs: a second start with a picture hands it to the
// running window, which shows it as a start with that picture does; a second start
// without one, or with a path that is no file, is told "Lumiqo is running!".
TEST_F(StartupTest, ASecondStartHandsItsPictureToTheRunningWindow)
{
    // The folder and the file name both contain a space, so the hand-over must carry the path as
    // one piece.
    const QString picture = testsupport::TempRoot() + "/Open With/cell 1.png";
    QDir().mkpath(testsupport::TempRoot() + "/Open With");
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(picture));

    CVantiroApp app;
    ASSERT_TRUE(app.InitInstance({}));
    CMainFrame* frame = app.GetMainWnd();
    // Browse must not be selected yet, or the later check of the tab would prove nothing.
    ASSERT_NE(frame->GetManageView()->TabCtrl()->GetCurSel(), TAB_BROWSE);
    struct Row {
        const char* what;
        QStringList arguments;
        QString workingFolder;
        bool handedOver;
    } rows[] = {
        {"no picture", {}, {}, false},
        {"a picture that does not exist", {testsupport::TempRoot() + "/missing.png"}, {}, false},
        {"a picture by its full path", {picture}, {}, true},
        {"a picture relative to the second start's folder", {"cell 1.png"}, testsupport::TempRoot() + "/Open With", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        engine->opened.clear();
        QProcess second;
        // A relative name counts from the second start's folder, not the running one's: "cell
        // 1.png" has to arrive as the full path of the picture.
        if (!r.workingFolder.isEmpty()) second.setWorkingDirectory(r.workingFolder);
        second.start(QStringLiteral(LUMIQO_INSTANCE_PROBE), r.arguments);
        // The running instance answers on its event loop.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return second.state() == QProcess::NotRunning; }, 120000));
        const QString out = QString::fromUtf8(second.readAllStandardOutput());
        // The exit code is 3 whether or not the picture was taken; the message is what tells the
        // two outcomes apart.
        EXPECT_EQ(second.exitCode(), 3) << out.toStdString();
        EXPECT_EQ(out.contains("message: Lumiqo is running!"), !r.handedOver) << out.toStdString();
        EXPECT_FALSE(out.contains("No Camera!")) << "the second start ends before anything else";
        if (r.handedOver) {
            // The second process may have ended before the running window has opened the picture,
            // so this is waited for separately.
            ASSERT_TRUE(testsupport::WaitUntil([&] { return !engine->opened.isEmpty(); }, 60000));
            EXPECT_EQ(engine->opened.last(), picture);
            EXPECT_EQ(frame->GetManageView()->TabCtrl()->GetCurSel(), TAB_BROWSE);
            EXPECT_EQ(frame->m_strOpenedPath, picture);
            EXPECT_EQ(app.GetRecentFiles().value(0), picture);
        } else {
            // Nothing signals that a picture was not opened, so events run for 200 ms to give a
            // wrong hand-over time to show.
            testsupport::PumpEvents(200);
            EXPECT_TRUE(engine->opened.isEmpty());
        }
    }
}

// What reaches the running window's socket is checked: only a well-formed absolute
// path of an existing file is opened; anything else is refused and the window goes on.
TEST_F(StartupTest, TheRunningWindowOpensOnlyAWellFormedPathOfAFile)
{
    const QString picture = testsupport::TempRoot() + "/slide.png";
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(picture));
    CVantiroApp app;
    ASSERT_TRUE(app.InitInstance({}));
    // This object is used for the path of the lock file, from which the socket's path is derived.
    SingleInstanceLock probe(QStringLiteral("Lumiqo"));
    const QString socketPath = InstanceHandOver::SocketPathBeside(probe.LockFilePath());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(socketPath).constData(), &st), 0);
    // The mask 0077 keeps the permission bits of group and others: mode 0600 gives 0, while 0644
    // would give 044 and fail.
    EXPECT_EQ(st.st_mode & 0077, 0u) << "the socket is the user's only";

    // A message is the keyword, the path's length in bytes, a newline and the path, so "slide.png"
    // becomes "LUMIQO-OPEN 9", a newline and "slide.png". The length is that of the UTF-8 bytes,
    // which can exceed the number of characters.
    auto message = [](const QByteArray& path) { return "LUMIQO-OPEN " + QByteArray::number(path.size()) + '\n' + path; };
    const QByteArray good = picture.toUtf8();
    // Each refused row breaks one rule and leaves the rest intact where it can: the rows built
    // with message() carry a true length, so the path itself must be the reason, while the rows
    // with a length of 3 or 99999999 carry a good path.
    struct Row {
        const char* what;
        QByteArray bytes;
        QByteArray answer;
    } rows[] = {
        {"another program's greeting", "GET / HTTP/1.1\r\n\r\n", "no\n"},
        {"a relative path", message("slide.png"), "no\n"},
        {"a folder", message(testsupport::TempRoot().toUtf8()), "no\n"},
        {"a control character", message(good + "\n"), "no\n"},
        {"not UTF-8", message(good.chopped(4) + "\xff.png"), "no\n"},
        {"a length that lies", "LUMIQO-OPEN 3\n" + good, "no\n"},
        {"a length above any path", "LUMIQO-OPEN 99999999\n" + good, "no\n"},
        {"a header without end", QByteArray(4096, 'L'), "no\n"},
        {"the picture", message(good), "ok\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        engine->opened.clear();
        QLocalSocket client;
        client.connectToServer(socketPath);
        // Client and server share this thread, so a connection can be served only while the wait
        // lets events run.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return client.state() == QLocalSocket::ConnectedState; }, 30000));
        client.write(r.bytes);
        QByteArray answer;
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            // An answer can come in pieces, so they are gathered until a newline arrives or the
            // other side hangs up.
            answer += client.readAll();
            return answer.contains('\n') || client.state() == QLocalSocket::UnconnectedState;
        }, 30000));
        // Bytes that came in together with the hang-up are collected here, and the exact
        // comparison then catches anything sent beyond the answer.
        answer += client.readAll();
        EXPECT_EQ(answer, r.answer);
        // Lets an accepted path get as far as the engine before its list is looked at.
        testsupport::PumpEvents(100);
        if (r.answer == "ok\n") {
            ASSERT_FALSE(engine->opened.isEmpty());
            EXPECT_EQ(engine->opened.last(), picture);
        } else {
            EXPECT_TRUE(engine->opened.isEmpty()) << engine->opened.join(u',').toStdString();
        }
    }
}

TEST(SingleInstance, StartsWhenNoOtherLumiqoRuns)
{
    QProcess only;
    only.start(QStringLiteral(LUMIQO_INSTANCE_PROBE), {});
    ASSERT_TRUE(only.waitForFinished(testsupport::kProgramWaitMs));
    const QString out = QString::fromUtf8(only.readAllStandardOutput());
    // With no other instance the probe ends with 0, against the 3 of a refused start.
    EXPECT_EQ(only.exitCode(), 0) << out.toStdString();
    EXPECT_FALSE(out.contains("Lumiqo is running!"));
}

TEST(Termination, SigtermClosesLumiqoAsItsCloseBoxDoes)
{
    QProcess lumiqo;
    lumiqo.start(QStringLiteral(LUMIQO_INSTANCE_PROBE), {QStringLiteral("--run")});
    ASSERT_TRUE(lumiqo.waitForStarted(testsupport::kProgramWaitMs));
    QString out;
    // The signal is held back until the probe reports ready, since one sent earlier could meet a
    // process still starting. Output is added up because the word may be split between two reads.
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        lumiqo.waitForReadyRead(50);
        out += QString::fromUtf8(lumiqo.readAllStandardOutput());
        return out.contains("ready");
    })) << out.toStdString();
    lumiqo.terminate(); // SIGTERM
    ASSERT_TRUE(lumiqo.waitForFinished(testsupport::kProgramWaitMs));
    out += QString::fromUtf8(lumiqo.readAllStandardOutput());
    // A process killed by the signal itself would be reported as CrashExit, so a normal exit with
    // code 0 shows that SIGTERM was handled and the program ran to its end.
    EXPECT_EQ(lumiqo.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(lumiqo.exitCode(), 0);
    EXPECT_TRUE(out.contains("OscuraMgrUninitialize 1")) << out.toStdString();
}

} // namespace
