#include "platform/IniFile.h"
#include "platform/ManualResetEvent.h"
#include "platform/PanelKeyFilter.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/SingleInstance.h"
#include "platform/SkinResources.h"
#include "platform/StringTable.h"
#include "platform/UiServices.h"
#include "platform/WidgetUiServices.h"
#include "testsupport/TestSupport.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLockFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QSignalSpy>
#include <QSysInfo>
#include <gtest/gtest.h>
#include <thread>

#include <sys/wait.h>
#include <utime.h>
#include <unistd.h>

namespace {

const StringEntry kTestStrings[] = {
    {900001, "No Camera!"},
    {900002, "  leading spaces kept"},
    {900003, "检查更新"},
};
StringTableRegistrar g_testStrings(StringDomain::LumqUpdate, kTestStrings);

TEST(StringTable, TextsComeBackExactlyPerDomain)
{
    EXPECT_EQ(LumqUpdateString(900001), "No Camera!");
    EXPECT_EQ(LumqUpdateString(900002), "  leading spaces kept");
    EXPECT_EQ(LumqUpdateString(900003), QString::fromUtf8("检查更新"));
    EXPECT_TRUE(LumqUpdateString(424242).isEmpty());
    EXPECT_FALSE(HasStringRes(StringDomain::Lumiqo, 900001)) << "tables are per deliverable";
}

TEST(UiServices, MessageBoxesUseTheStringTableAndTheAppCaption)
{
    testsupport::Ui().QueueMessageBoxAnswer(IDNO);
    EXPECT_EQ(AfxMessageBox(900001, MB_YESNO, StringDomain::LumqUpdate), IDNO);
    EXPECT_EQ(AfxMessageBox("plain"), IDOK) << "an empty script answers OK";
    const auto calls = testsupport::Ui().CallsOf("MessageBox");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].text, "No Camera!");
    EXPECT_EQ(calls[0].caption, "Lumiqo");
    EXPECT_EQ(calls[0].type, MB_YESNO);
}

TEST(UiServices, AWorkerNeverBlocksAndItsMessageShowsOnTheGuiThread)
{
    int answer = 0;
    std::thread worker([&] { answer = ShowMessageBox("from worker", "Lumiqo", MB_OK); });
    worker.join(); // returns without the GUI thread having run anything
    EXPECT_EQ(answer, IDOK);
    EXPECT_TRUE(testsupport::Ui().MessageTexts().isEmpty());
    testsupport::PumpEvents(10);
    EXPECT_EQ(testsupport::Ui().MessageTexts(), QStringList{"from worker"});
}

TEST(Settings, OneIniFilePerUserUnderTheMakersName)
{
    const QString path = SettingsFilePath();
    EXPECT_TRUE(path.startsWith(testsupport::ConfigHome() + "/")) << path.toStdString();
    EXPECT_TRUE(path.endsWith("/Lumiqo.ini"));
    EXPECT_FALSE(path.mid(testsupport::ConfigHome().size() + 1).chopped(11).contains('/')) << "company folder made file-safe";
    {
        auto s = CreateSettings();
        s->setValue("ParamMgr/CaptureType", 8);
    }
    auto again = CreateSettings();
    EXPECT_EQ(again->value("ParamMgr/CaptureType").toInt(), 8);
    EXPECT_FALSE(again->contains("paramMgr/CaptureType")) << "one spelling per key";
    EXPECT_TRUE(QFile::exists(path));
}

// The settings lock as the first opening of the session finds it. One left by
// another computer (a home folder on the network) cannot be asked about, yet no
// write holds the lock for seconds: it is cleared, so no later write waits on it. A
// lock nobody removes (a live process of this computer that never lets go, a folder
// of that name) stays, is named to the user once, and writes go on without waiting
// on it. The lock is judged once: one made later is not waited for at an opening.
struct SettingsLockCase {
    const char* name;
    bool folder;          // a folder in the lock's place
    bool live;            // of a live process of this computer
    int ageSeconds;
    bool cleared;
};

void PrintTo(const SettingsLockCase& c, std::ostream* out)
{
    *out << c.name;
}

class SettingsLock : public ::testing::TestWithParam<SettingsLockCase> {};

TEST_P(SettingsLock, ALockLeftByAnotherComputerIsClearedOneThatCannotBeStaysAndIsNamedOnce)
{
    const SettingsLockCase& l = GetParam();
    const QString path = SettingsFilePath();
    const QString lockPath = path + ".lock";
    QDir().mkpath(QFileInfo(lockPath).absolutePath());
    {
        QFile ini(path);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[ParamMgr]\nCount=4\n");
    }
    // A live process of this computer that holds the lock and never lets go: this one.
    QLockFile held(lockPath);
    if (l.live) {
        ASSERT_TRUE(held.tryLock());
    } else if (l.folder) {
        ASSERT_TRUE(QDir().mkpath(lockPath + "/inside"));
        const time_t when = time(nullptr) - l.ageSeconds;
        const utimbuf times{when, when};
        ASSERT_EQ(utime(QFile::encodeName(lockPath).constData(), &times), 0);
    } else {
        QFile lock(lockPath);
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write("4242\nLumiqo\nlab-pc-7\n");
        lock.close();
        ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
        ASSERT_TRUE(lock.setFileTime(QDateTime::currentDateTime().addSecs(-l.ageSeconds), QFileDevice::FileModificationTime));
    }
    testsupport::Ui().Clear();
    auto settings = CreateSettings();
    EXPECT_EQ(QFileInfo::exists(lockPath), !l.cleared);
    EXPECT_EQ(settings->value("ParamMgr/Count").toInt(), 4) << "the file is read";
    settings->setValue("ParamMgr/CaptureType", 3);
    settings->sync();
    EXPECT_EQ(settings->status(), QSettings::NoError);
    settings.reset();
    QSettings direct(path, QSettings::IniFormat);
    EXPECT_EQ(direct.value("ParamMgr/CaptureType").toInt(), 3) << "the write reached the file itself";
    EXPECT_EQ(direct.value("ParamMgr/Count").toInt(), 4);

    testsupport::PumpEvents(10); // told after the call, from the event loop
    const QStringList told = testsupport::Ui().MessageTexts();
    if (l.cleared) {
        EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
        // Judged once: a lock made now is no longer looked at when opening.
        QFile lock(lockPath);
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write("4242\nLumiqo\nlab-pc-7\n");
        lock.close();
        CreateSettings();
        EXPECT_TRUE(QFileInfo::exists(lockPath)) << "not cleared at a later opening";
    } else {
        ASSERT_EQ(told.size(), 1) << told.join(u'|').toStdString();
        EXPECT_TRUE(told[0].contains(lockPath)) << told[0].toStdString();
        auto again = CreateSettings();
        again->setValue("ParamMgr/CaptureType", 5);
        again->sync();
        EXPECT_EQ(again->status(), QSettings::NoError);
        again.reset();
        testsupport::PumpEvents(10);
        EXPECT_EQ(testsupport::Ui().MessageTexts().size(), 1) << "named once";
        EXPECT_EQ(QSettings(path, QSettings::IniFormat).value("ParamMgr/CaptureType").toInt(), 5);
    }
    if (l.live) held.unlock();
    if (l.folder) QDir(lockPath).removeRecursively();
    QFile::remove(lockPath);
}

INSTANTIATE_TEST_SUITE_P(Locks, SettingsLock,
                         ::testing::Values(SettingsLockCase{"another computer's, 5 s old", false, false, 5, true},
                                           SettingsLockCase{"another computer's, just made", false, false, 0, true},
                                           SettingsLockCase{"a live process here", false, true, 0, false},
                                           SettingsLockCase{"a folder", true, false, 0, false},
                                           SettingsLockCase{"a folder an hour old", true, false, 3600, false}),
                         [](const auto& info) {
                             QString n = QString::fromLatin1(info.param.name);
                             for (QChar& c : n)
                                 if (!c.isLetterOrNumber()) c = u'_';
                             return n.toStdString();
                         });

// A settings file of megabytes is not the program's: it is set aside with a message
// naming it, and the defaults are used; a usual one is read. Just past the cap, and
// the 7.8 MB of junk keys that took 11 s and 382 MB to start with.
TEST(Settings, AnAbsurdlyLargeSettingsFileIsSetAsideWithAMessage)
{
    const QString path = SettingsFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    const struct {
        const char* name;
        qint64 bytes;
        QByteArray line;
    } files[] = {
        {"just past the cap", kMaxSettingsFileBytes + 1, "k=" + QByteArray(1000, 'x') + "\n"},
        {"7.8 MB of junk keys", 7800000, "junk%1=0123456789abcdef\n"},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("[ParamMgr]\nCaptureType=5\n[Junk]\n");
            for (int n = 0; f.size() < file.bytes; ++n) f.write(QString::fromLatin1(file.line).arg(n).toLatin1());
        }
        testsupport::Ui().Clear();
        auto settings = CreateSettings();
        EXPECT_FALSE(settings->contains("ParamMgr/CaptureType")) << "the absurd file is not read";
        testsupport::PumpEvents(10); // told after the call, from the event loop
        const QStringList told = testsupport::Ui().MessageTexts();
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told[0].contains(path) && told[0].contains("Lumiqo.ini.too-large")) << told[0].toStdString();
        EXPECT_TRUE(QFile::exists(path + ".too-large")) << "kept for the user";

        settings->setValue("ParamMgr/CaptureType", 6);
        settings.reset();
        testsupport::Ui().Clear();
        EXPECT_EQ(CreateSettings()->value("ParamMgr/CaptureType").toInt(), 6);
        testsupport::PumpEvents(10);
        EXPECT_TRUE(testsupport::Ui().MessageTexts().isEmpty());
        QFile::remove(path + ".too-large");
    }
}

TEST(Paths, DataAndCaptureFoldersFollowTheUsersFolders)
{
    EXPECT_EQ(GetDataFolder(), testsupport::DataHome() + "/Lumiqo/");
    EXPECT_TRUE(QDir(GetDataFolder()).exists());
    EXPECT_EQ(GetDefaultCaptureFolder(), testsupport::HomeFolder() + "/Pictures/");
}

// Where the program's file dialogs start: one asked for no folder, with a bare file
// name (as Save As proposes it), starts at the Pictures folder (made when missing),
// never at the folder the program was started from; a folder asked for, or one the
// file name carries, is kept.
TEST(WidgetUiServices, ADialogWithoutAFolderStartsAtThePicturesFolder)
{
    const QString pictures = testsupport::HomeFolder() + "/Pictures/";
    ASSERT_TRUE(QDir(pictures).removeRecursively());
    const WidgetUiServices ui;
    EXPECT_EQ(ui.StartFolder(QString(), "picture.jpg"), pictures);
    EXPECT_TRUE(QDir(pictures).exists());
    EXPECT_EQ(ui.StartFolder(QString(), QString()), pictures);
    EXPECT_EQ(ui.StartFolder("/data/pics/", "picture.jpg"), "/data/pics/");
    EXPECT_EQ(ui.StartFolder(QString(), "/data/pics/picture.jpg"), QString()) << "the name's own folder";
}

// Enter presses the button the caller named as the default, counted as Win32 counts
// them; without one, the first. A replace or delete question names the one that
// keeps the file.
TEST(WidgetUiServices, EnterPressesTheDefaultButtonTheCallerNamed)
{
    struct Row {
        const char* what;
        UINT type;
        int answer;
    } rows[] = {
        {"Yes/No", MB_YESNO, IDYES},
        {"Yes/No, second", MB_YESNO | MB_DEFBUTTON2, IDNO},
        {"OK/Cancel, second", MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {"Yes/No/Cancel, second", MB_YESNOCANCEL | MB_DEFBUTTON2, IDNO},
        {"Yes/No/Cancel, third", MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {"Yes/No with an icon, second", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, IDNO},
    };
    WidgetUiServices ui;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        QStringList seen;
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            user.stop();
            seen << box->text();
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
        });
        user.start(20);
        EXPECT_EQ(ui.MessageBox(QStringLiteral("picture.tif already exists.\nDo you want to replace it?"), "Lumiqo", r.type), r.answer);
        EXPECT_EQ(seen.size(), 1) << "the box was shown once";
    }
}

TEST(SingleInstance, SecondHolderIsRefusedAndADeadOwnersLockIsTakenOver)
{
    SingleInstanceLock first("Lumiqo");
    ASSERT_TRUE(first.TryLock());
    SingleInstanceLock second("Lumiqo");
    EXPECT_FALSE(second.TryLock());
    EXPECT_EQ(second.OwnerPid(), QCoreApplication::applicationPid());
    EXPECT_TRUE(SingleInstanceLock("LumqUpdate").TryLock()) << "names are independent";

    // A lock left by a process that has died (a crash) does not keep the program out.
    // The dead process comes from fork, not QProcess: QProcess starts its child with
    // clone(CLONE_VM | CLONE_VFORK), and ThreadSanitizer's clone hook then runs the
    // child's fork bookkeeping on this thread's own state, after which it no longer
    // sees this thread's locks and reports races on data they guard (make tsan).
    const pid_t child = fork();
    if (child == 0) _exit(0);
    ASSERT_GT(child, 0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    const qint64 deadPid = child;
    SingleInstanceLock probe("Stale");
    QFile f(probe.LockFilePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::number(deadPid > 0 ? deadPid : 999999) + "\nLumiqo\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    f.close();
    EXPECT_TRUE(probe.TryLock());
}

TEST(ManualResetEvent, StaysSignalledUntilReset)
{
    ManualResetEvent ev;
    EXPECT_FALSE(ev.Wait(std::chrono::milliseconds(5)));
    std::thread t([&] { ev.Set(); });
    EXPECT_TRUE(ev.Wait(std::chrono::seconds(5)));
    t.join();
    EXPECT_TRUE(ev.Wait(std::chrono::milliseconds(0))) << "manual reset: still set";
    ev.Reset();
    EXPECT_FALSE(ev.IsSet());
}

TEST(SkinResources, MissingArtComesBackAsDistinctPlaceholders)
{
    SetSkinFolder(testsupport::TempRoot() + "/skin");
    SetPlaceholderSize(194, QSize(80, 22));
    const QImage normal = LoadSkinBitmap(194);
    const QImage pressed = LoadSkinBitmap(196);
    EXPECT_EQ(normal.size(), QSize(80, 22));
    EXPECT_EQ(pressed.size(), QSize(24, 24));
    EXPECT_NE(normal.pixel(5, 5), pressed.pixel(5, 5)) << "states stay distinguishable";
    EXPECT_FALSE(SkinBitmapExists(194));

    QDir().mkpath(testsupport::TempRoot() + "/skin");
    QImage art(10, 6, QImage::Format_RGB32);
    art.fill(QColor(1, 2, 3));
    ASSERT_TRUE(art.save(testsupport::TempRoot() + "/skin/500.png"));
    ASSERT_TRUE(art.save(testsupport::TempRoot() + "/skin/panel_bg.png"));
    ClearSkinCache();
    EXPECT_EQ(LoadSkinBitmap(500).pixel(0, 0), art.pixel(0, 0));
    EXPECT_EQ(LoadSkinFile("panel_bg.bmp").size(), QSize(10, 6)) << "a .png stands in for a .bmp";
    SetSkinFolder(QString());
}

TEST(PanelKeyFilter, PanelsSwallowReturnEnterEscapeButModalDialogsKeepThem)
{
    QDialog panel;
    auto* edit = new QLineEdit(&panel);
    PanelKeyFilter::Install(&panel);
    PanelKeyFilter::Install(&panel);
    EXPECT_EQ(panel.findChildren<PanelKeyFilter*>().size(), 1);
    panel.show();
    QSignalSpy rejected(&panel, &QDialog::rejected);
    QSignalSpy accepted(&panel, &QDialog::accepted);
    for (int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        // Sent to the panel and to a child, from which unhandled keys travel up.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&panel, &press);
        QKeyEvent childPress(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(edit, &childPress);
    }
    EXPECT_EQ(rejected.count(), 0);
    EXPECT_EQ(accepted.count(), 0);
    EXPECT_TRUE(panel.isVisible());

    QDialog modal;
    modal.show();
    QSignalSpy modalRejected(&modal, &QDialog::rejected);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&modal, &esc);
    EXPECT_EQ(modalRejected.count(), 1);
}

} // namespace
