// The update dialog against a scripted loopback server: version check, download,
// verification, closing the running program, installation and restart.
#include "SmallDisk.h"
#include "TestHttpServer.h"

#include "platform/IniFile.h"
#include "platform/SingleInstance.h"
#include "platform/StringTable.h"
#include "platform/WindowRegistry.h"
#include "testsupport/TestSupport.h"
#include "updater/PackageBuilder.h"
#include "updater/UpdateApp.h"
#include "updater/UpdateCrypto.h"
#include "updater/UpdateDlg.h"
#include "updater/UpdateMessages.h"
#include "updater/VersionFile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <functional>
#include <iostream>
#include <map>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

using testsupport::WaitUntil;

// Differs from the Lumiqo_1.pkg in the local version file, so finding this name there later proves
// that the file was rewritten.
const QString kPackage = QStringLiteral("Lumiqo_2.pkg");

// Little-endian whatever the host's byte order: 0x0102 becomes 02 01 00 00. Used to put together a
// package table by hand.
QByteArray Le32(uint32_t v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i) b[i] = char((v >> (8 * i)) & 0xFF);
    return b;
}

// A file that cannot be opened yields a marker text, so that a comparison tells it from an empty
// file and a failure message shows which it was.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The mode is set with chmod after writing, because a mode given at creation would be reduced by
// the process's umask. A short write counts as failure.
bool WriteFile(const QString& path, const QByteArray& bytes, mode_t mode = 0644)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return false;
    f.close();
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

mode_t ModeOf(const QString& path)
{
    // The mask drops the file type bits and keeps permissions with setuid, setgid and sticky:
    // 0100755 becomes 0755. A file that cannot be examined gives 0, which matches no mode expected
    // in these tests.
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// The server's version file for package bytes, signed with keyPem over the given
// values (no checks of our own, so tests can sign what a hostile server would send).
QByteArray SignedVersionFile(VersionInfo info, const QByteArray& package, const QString& keyPem)
{
    // Size and hash are taken from the package itself and replace whatever the caller's copy held.
    // Both must be in place before ManifestMessage runs, since the signature is made over its
    // result. Callers who want a mismatch change the finished text, or serve other package bytes.
    info.size = package.size();
    Sha256 hash;
    hash.Update(package);
    info.sha256 = hash.FinalHex();
    const QByteArray signature = SignEd25519(keyPem, ManifestMessage(info));
    IniFile ini;
    ini.SetString("Version", "version", info.version);
    ini.SetString("Version", "version_id", QString::number(info.versionId));
    ini.SetString("Url", "url", info.url);
    ini.SetString("File", "file", info.file);
    ini.SetString("File", "size", QString::number(info.size));
    ini.SetString("File", "sha256", QString::fromLatin1(info.sha256));
    ini.SetString("Signature", "ed25519", QString::fromLatin1(signature.toBase64()));
    return ini.ToText().toUtf8();
}

class Updater : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = testsupport::TempRoot() + u'/';
        prog = root + "prog/";
        install = root + "install/";
        QDir().mkpath(prog);
        QDir().mkpath(install + "skin");
        // The private key stays in the root folder for signing; the public one goes to the program
        // folder, where the dialog looks for it.
        ASSERT_TRUE(GenerateEd25519KeyPair(root + "publisher.pem", prog + "LumqUpdate.pub"));
        ASSERT_TRUE(server.Listen());
        // Must follow Listen, as the recorded address contains the port that was chosen there.
        WriteLocalVersion(7, server.BaseUrl());

        // The two modes differ from each other, and 0640 is not what a newly written file would
        // usually get, so a replacement that lost the old mode shows. The skin folder exists
        // without its picture, which makes skin/bg.bmp the one new file in the set below.
        ASSERT_TRUE(WriteFile(install + "Lumiqo", "old program", 0755));
        ASSERT_TRUE(WriteFile(install + "data.txt", "old data", 0640));
        files = {{"Lumiqo", {}, "#!/bin/sh\nexit 0\n"}, {"data.txt", {}, "new data"}, {"skin/bg.bmp", {}, "BM new"}};
    }

    void TearDown() override
    {
        // The dialog goes first, while the server and the folders it works with still exist.
        dlg.reset();
        for (QProcess* p : {&running, &elsewhere}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(2000);
            }
        }
    }

    // ASSERT in a helper leaves only the helper: a failed save marks the test as failed, but the
    // caller runs on. ASSERT also demands a void return type here.
    void WriteLocalVersion(int id, const QString& url)
    {
        IniFile ini;
        ini.SetString("Version", "version", "1.0.0.0");
        ini.SetString("Version", "version_id", QString::number(id));
        ini.SetString("Url", "url", url);
        ini.SetString("File", "file", "Lumiqo_1.pkg");
        ASSERT_TRUE(ini.Save(prog + "version.ini"));
    }

    VersionInfo Info(int id = 8) const
    {
        // Size and hash stay unset on purpose; SignedVersionFile fills them in from the package
        // bytes.
        VersionInfo info;
        info.version = "2.0.0.0";
        info.versionId = id;
        info.url = server.BaseUrl();
        info.file = kPackage;
        return info;
    }

    // Publishes the package on the server with a signed version file.
    void Publish(int id = 8)
    {
        package = BuildPackageBytes(files);
        // The package is built from files as they are at this moment, so a test changes files
        // before calling Publish. Answers that should differ from the regular ones are set on the
        // server afterwards, as this call overwrites both entries.
        versionFile = SignedVersionFile(Info(id), package, root + "publisher.pem");
        server.Set("version.ini", {200, versionFile});
        server.Set(kPackage, {200, package});
    }

    void Open(const QStringList& args)
    {
        // The package database points into the test's folder, which has no dpkg folder unless a
        // case makes one. The transfer timeout of 5000 ms reappears as "5 s" in an expected status
        // text, so the two must change together.
        UpdateOptions options;
        options.programFolder = prog;
        options.packageDatabase = root + "dpkg/";
        options.arguments = args;
        options.checkDelayMs = 0;
        options.terminateGraceMs = 2000;
        options.transferTimeoutMs = 5000;
        // The new dialog is constructed before the assignment destroys the previous one, so in
        // loops both exist for a moment unless the test resets dlg first.
        dlg = std::make_unique<CUpdateDlg>(options);
        dlg->show();
    }

    bool WaitStatus(UINT id, int timeoutMs = 5000) { return WaitStatus(LumqUpdateString(id), timeoutMs); }
    bool WaitStatus(const QString& text, int timeoutMs = 5000)
    {
        return WaitUntil([&] { return dlg->StatusText() == text; }, timeoutMs);
    }
    // Only the text is waited for; the button is looked at once, straight after. The dialog
    // therefore has to enable it in the same step that shows the offer.
    bool WaitOffered() { return WaitStatus(IDS_NEW_VERSION) && dlg->UpdateButton()->isEnabled(); }
    // A refusal: the Part's text, then its cause on the next line.
    bool WaitStatusWithCause(UINT id, int timeoutMs = 120000)
    {
        // The longer-than-head condition requires some cause after the line break; the bare text
        // with an empty second line keeps waiting and then fails.
        const QString head = LumqUpdateString(id) + u'\n';
        return WaitUntil([&] { return dlg->StatusText().startsWith(head) && dlg->StatusText().size() > head.size(); },
                         timeoutMs);
    }

    void ExpectNothingInstalled()
    {
        // Holds only for the files SetUp wrote. Tests that replace Lumiqo by a running copy of
        // sleep, or use another folder, check the remaining points themselves.
        EXPECT_EQ(ReadAll(install + "Lumiqo"), "old program");
        EXPECT_EQ(ReadAll(install + "data.txt"), "old data");
        EXPECT_FALSE(QFile::exists(install + "skin/bg.bmp"));
        EXPECT_EQ(IniFile(prog + "version.ini").GetInt("Version", "version_id", -1), 7);
        EXPECT_FALSE(dlg->IsFinished());
    }

    QString root, prog, install;
    // More requests and time than the defaults, since some tests loop over many cases with one
    // server. The eight refused downloads alone ask for a version file and a package each, at
    // least sixteen requests.
    TestHttpServer server{64, 60000};
    std::vector<PackageSource> files;
    QByteArray package, versionFile;
    // Members are destroyed in reverse order, so even without the reset in TearDown the dialog
    // would go before the server it talks to.
    std::unique_ptr<CUpdateDlg> dlg;
    QProcess running, elsewhere;
    std::shared_ptr<SmallDisk> keep; // a disk a case mounted below its folder
};

TEST_F(Updater, ComparesOnlyTheVersionIds)
{
    struct Case {
        int local;
        int remote;
        bool offered;
    };
    for (const Case c : {Case{7, 8, true}, Case{8, 8, false}, Case{9, 8, false}}) {
        WriteLocalVersion(c.local, server.BaseUrl());
        Publish(c.remote);
        Open({install + "Lumiqo"});
        // Has to come before the first wait. The check is due after 0 ms, but it needs the event
        // loop, which WaitStatus is the first to run.
        EXPECT_EQ(dlg->StatusText(), LumqUpdateString(IDS_CHECKING));
        EXPECT_FALSE(dlg->UpdateButton()->isEnabled());
        ASSERT_TRUE(WaitStatus(c.offered ? IDS_NEW_VERSION : IDS_UP_TO_DATE)) << c.local << " " << c.remote;
        EXPECT_EQ(dlg->UpdateButton()->isEnabled(), c.offered);
        EXPECT_EQ(dlg->IsUpdateOffered(), c.offered);
    }
    // A signed version file without an id reads 0 and never offers an update.
    package = BuildPackageBytes(files);
    IniFile noId;
    // The file is signed with id 0 and then loses the key. A missing key reads as 0 as well, so
    // the signature still fits and the result is "up to date" rather than a refusal. The local id
    // is 0 too, which leaves nothing newer to offer.
    noId.FromText(QString::fromUtf8(SignedVersionFile(Info(0), package, root + "publisher.pem")));
    noId.RemoveKey("Version", "version_id");
    server.Set("version.ini", {200, noId.ToText().toUtf8()});
    WriteLocalVersion(0, server.BaseUrl());
    Open({});
    ASSERT_TRUE(WaitStatus(IDS_UP_TO_DATE));
    EXPECT_EQ(dlg->RemoteVersionId(), 0);
}

TEST_F(Updater, UnreachableOrMissingVersionFileIsAConnectionFailure)
{
    // Listening first yields a port that was free, and closing it again leaves an address where a
    // connection is refused. The address is read in between, because a closed server has no port
    // to report.
    TestHttpServer closed;
    ASSERT_TRUE(closed.Listen());
    const QString deadUrl = closed.BaseUrl();
    closed.Close();
    // Three different failures share one text: nobody listens, the server answers 404 for
    // nothing/version.ini, and an address that is not HTTP at all.
    for (const QString& url : {deadUrl, server.BaseUrl() + "nothing/", QStringLiteral("file:///etc/")}) {
        WriteLocalVersion(7, url);
        Open({});
        ASSERT_TRUE(WaitStatusWithCause(IDS_CONNECT_FAILED)) << qPrintable(url) << qPrintable(dlg->StatusText());
        EXPECT_FALSE(dlg->UpdateButton()->isEnabled());
    }
}

TEST_F(Updater, InstallsClosesTheRunningProgramKeepsModesRecordsTheVersionAndRestarts)
{
    // The installed program runs, and so does a same-named program elsewhere.
    ASSERT_TRUE(QFile::remove(install + "Lumiqo"));
    // A real program is needed in place of the text file from SetUp, because running processes are
    // matched by their executable. The old file had to go first, as QFile::copy refuses an
    // existing target.
    ASSERT_TRUE(QFile::copy("/bin/sleep", install + "Lumiqo"));
    ASSERT_EQ(::chmod(QFile::encodeName(install + "Lumiqo").constData(), 0755), 0);
    QDir().mkpath(root + "elsewhere");
    ASSERT_TRUE(QFile::copy("/bin/sleep", root + "elsewhere/Lumiqo"));
    running.start(install + "Lumiqo", {"60"});
    elsewhere.start(root + "elsewhere/Lumiqo", {"60"});
    ASSERT_TRUE(running.waitForStarted() && elsewhere.waitForStarted());

    Publish();
    Open({install + "Lumiqo"});
    // The spy needs the dialog's window, so it comes after Open, and it must exist before the
    // click to see the first progress message.
    testsupport::MessageSpy spy(dlg->GetSafeHwnd());
    ASSERT_TRUE(WaitOffered());
    dlg->UpdateButton()->click();
    // The number is the count of files in the package; the other tests compare it in the same way.
    const QString done = QStringLiteral("3 ") + LumqUpdateString(IDS_EXTRACTED);
    ASSERT_TRUE(WaitStatus(done, 10000)) << qPrintable(dlg->StatusText());

    const QStringList boxes = testsupport::Ui().MessageTexts();
    // One question for one running program. No answer was queued, and the installation went on, so
    // the default answer of the test interface lets the program be closed.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], LumqUpdateString(IDS_PROGRAM_RUNNING));
    EXPECT_TRUE(WaitUntil([&] { return running.state() == QProcess::NotRunning; }));
    // The same name in another folder does not count as the installed program.
    EXPECT_EQ(elsewhere.state(), QProcess::Running);

    EXPECT_EQ(ReadAll(install + "Lumiqo"), "#!/bin/sh\nexit 0\n");
    // The new contents came in, but the modes are those of the files that were replaced, 0755 and
    // 0640.
    EXPECT_EQ(ModeOf(install + "Lumiqo"), 0755u);
    EXPECT_EQ(ReadAll(install + "data.txt"), "new data");
    EXPECT_EQ(ModeOf(install + "data.txt"), 0640u);
    EXPECT_EQ(ReadAll(install + "skin/bg.bmp"), "BM new");

    // Read anew from disk, so this checks what was saved and not what the dialog remembers.
    const IniFile local(prog + "version.ini");
    EXPECT_EQ(local.GetString("Version", "version"), "2.0.0.0");
    EXPECT_EQ(local.GetString("Version", "version_id"), "8");
    EXPECT_EQ(local.GetString("Url", "url"), server.BaseUrl());
    EXPECT_EQ(local.GetString("File", "file"), kPackage);

    // Downloads go to the user's cache; the program folder gets nothing but its version.
    EXPECT_EQ(dlg->UpdateFolder(), testsupport::TempRoot() + "/cache/LumqUpdate/");
    EXPECT_EQ(ReadAll(dlg->UpdateFolder() + kPackage), package);
    // Compared as a complete list with hidden files included, so a leftover temporary file would
    // fail it too. entryList sorts by name, which fixes the order.
    EXPECT_EQ(QDir(prog).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList({"LumqUpdate.pub", "version.ini"}));
    EXPECT_EQ(dlg->Progress()->maximum(), 3);
    EXPECT_EQ(dlg->Progress()->value(), 3);
    const auto progress = spy.MessagesOf(WM_DOWNLOAD_PROGRESS);
    ASSERT_FALSE(progress.empty());
    // The last download message carries the full percentage, and extraction reports once per file,
    // three times here.
    EXPECT_EQ(progress.back().wParam, 100u);
    EXPECT_EQ(spy.Count(WM_EXTRACT_PROGRESS), 3);
    EXPECT_FALSE(dlg->IsUpdateOffered());

    // After a successful installation the same button changes its role: the next click starts the
    // program and closes the dialog instead of updating again.
    ASSERT_EQ(dlg->UpdateButton()->text(), "Finish");
    ASSERT_TRUE(dlg->UpdateButton()->isEnabled());
    dlg->UpdateButton()->click();
    const auto starts = testsupport::Ui().CallsOf("StartProgram");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].text, install + "Lumiqo");
    EXPECT_TRUE(starts[0].arguments.isEmpty());
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_FALSE(dlg->isVisible());
}

// With an empty argument list there is no program to close or replace. The package is unpacked
// below the cache, and the installed files as well as the recorded id 7 must stay as they were.
TEST_F(Updater, WithoutAParameterUnpacksIntoItsOwnFolderAndOpensIt)
{
    Publish();
    Open({});
    ASSERT_TRUE(WaitOffered());
    dlg->UpdateButton()->click();
    ASSERT_TRUE(WaitStatus(QStringLiteral("3 ") + LumqUpdateString(IDS_EXTRACTED), 10000)) << qPrintable(dlg->StatusText());
    // The folder is not made by the test. That skin/bg.bmp arrives in it shows that sub-folders
    // are created along the way.
    const QString extract = testsupport::TempRoot() + "/cache/LumqUpdate/LumqExtract/";
    EXPECT_EQ(dlg->InstallFolder(), extract);
    EXPECT_EQ(ReadAll(extract + "Lumiqo"), "#!/bin/sh\nexit 0\n");
    EXPECT_EQ(ReadAll(extract + "data.txt"), "new data");
    EXPECT_EQ(ReadAll(extract + "skin/bg.bmp"), "BM new") << "folders the package brings are created";
    EXPECT_TRUE(testsupport::Ui().MessageTexts().isEmpty()) << "nothing is closed";
    EXPECT_EQ(ReadAll(install + "data.txt"), "old data");
    EXPECT_EQ(IniFile(prog + "version.ini").GetInt("Version", "version_id", -1), 7)
        << "unpacking beside the program installs nothing";

    // In this mode the finishing click opens the folder in place of starting a program.
    dlg->UpdateButton()->click();
    EXPECT_TRUE(testsupport::Ui().CallsOf("StartProgram").empty());
    const auto opens = testsupport::Ui().CallsOf("OpenDocument");
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].text, extract);
}

TEST_F(Updater, ResponseWithoutLengthStillInstallsWithoutPercentages)
{
    Publish();
    // Without a Content-Length there is no total to work out a percentage from, so no progress
    // message may appear, while size and hash are still known from the signed version file.
    ScriptedResponse r{200, package};
    r.sendLength = false;
    server.Set(kPackage, r);
    Open({install + "Lumiqo"});
    testsupport::MessageSpy spy(dlg->GetSafeHwnd());
    ASSERT_TRUE(WaitOffered());
    dlg->UpdateButton()->click();
    ASSERT_TRUE(WaitStatus(QStringLiteral("3 ") + LumqUpdateString(IDS_EXTRACTED), 10000)) << qPrintable(dlg->StatusText());
    EXPECT_EQ(spy.Count(WM_DOWNLOAD_PROGRESS), 0);
    EXPECT_EQ(ReadAll(install + "data.txt"), "new data");
}

TEST_F(Updater, RefusedDownloadsInstallNothingAndSayWhy)
{
    const QString damaged = LumqUpdateString(IDS_PACKAGE_DAMAGED);
    package = BuildPackageBytes(files);
    struct Case {
        const char* what;
        std::function<void()> script;
        QString cause; // the end of the status line; empty: any cause
    };
    // The expected texts are computed here, before any round runs, which is why the package is
    // built once above. The scripts capture by reference and see the package that Publish builds
    // for their round.
    const Case cases[] = {
        {"package missing (404)", [&] { server.Set(kPackage, {404, "gone"}); }, "answered HTTP 404"},
        {"redirect", [&] { server.Set(kPackage, {302, {}}); }, "answered HTTP 302"},
        {"truncated body",
         [&] {
             // The full length is announced and half the bytes follow, so the break shows in the
             // transfer itself.
             ScriptedResponse r{200, package};
             r.truncateAfter = package.size() / 2;
             server.Set(kPackage, r);
         },
         {}},
        {"truncated body without length",
         [&] {
             ScriptedResponse r{200, package};
             // Here the end of the connection is also the regular end of the body. One byte is
             // missing, and that can be noticed only against the signed size or hash.
             r.sendLength = false;
             r.truncateAfter = package.size() - 1;
             server.Set(kPackage, r);
         },
         {}},
        {"announced length differs from the signed size",
         [&] {
             // The announcement matches the body, which is two bytes longer than the signed size,
             // so the refusal has to come from comparing those two.
             ScriptedResponse r{200, package + "xx"};
             server.Set(kPackage, r);
         },
         QStringLiteral("not the %1 expected").arg(package.size())},
        {"longer body than signed, without length",
         [&] {
             // The extra 4096 bytes are not announced anywhere; the excess appears only as the
             // bytes come in.
             ScriptedResponse r{200, package + QByteArray(4096, 'x')};
             r.sendLength = false;
             server.Set(kPackage, r);
         },
         {}},
        {"the server stops sending",
         [&] {
             ScriptedResponse r{200, package};
             // Half the body arrives and the connection stays open. The transfer ends through the
             // 5000 ms timeout set in Open, hence the "5 s" in the expected cause.
             r.stallAfter = package.size() / 2;
             server.Set(kPackage, r);
         },
         QStringLiteral("%1%2: the server sent nothing for 5 s").arg(server.BaseUrl(), kPackage)},
        {"tampered package",
         [&] {
             QByteArray tampered = package;
             // Flipping one bit keeps the length right, so the size check passes and the hash
             // alone can find the change.
             tampered[0] = char(tampered[0] ^ 0x20);
             server.Set(kPackage, {200, tampered});
         },
         damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(GenerateEd25519KeyPair(root + "publisher.pem", prog + "LumqUpdate.pub"));
        Publish();
        // Must follow Publish, which would otherwise put the regular answers back.
        c.script();
        // The server's record grows over all rounds, so a count from before the click is needed to
        // show that this round really asked for the package.
        const int requestsBefore = server.CountOf(kPackage);
        Open({install + "Lumiqo"});
        ASSERT_TRUE(WaitOffered());
        dlg->UpdateButton()->click();
        ASSERT_TRUE(WaitStatusWithCause(IDS_DOWNLOAD_FAILED)) << qPrintable(dlg->StatusText());
        if (!c.cause.isEmpty()) {
            EXPECT_TRUE(dlg->StatusText().endsWith(c.cause)) << qPrintable(dlg->StatusText());
        }
        // Waited for separately, since the button may come back a moment after the status text.
        EXPECT_TRUE(WaitUntil([&] { return dlg->UpdateButton()->isEnabled(); })) << "a retry is possible";
        EXPECT_GT(server.CountOf(kPackage), requestsBefore);
        EXPECT_FALSE(QFile::exists(dlg->UpdateFolder() + kPackage)) << "no refused package is kept";
        EXPECT_TRUE(testsupport::Ui().MessageTexts().isEmpty()) << "nothing is closed";
        ExpectNothingInstalled();
        testsupport::PumpEvents(20);
    }
}

// What the user reads when no update can be offered: each refusal names its cause,
// a version file that is not ours is never announced, and nothing is made in the
// program folder.
TEST_F(Updater, EachRefusalBeforeAnOfferSaysItsCause)
{
    TestHttpServer closed;
    ASSERT_TRUE(closed.Listen());
    const QString deadUrl = closed.BaseUrl();
    closed.Close();
    const QString readOnly = root + "readonly/";
    const QString notTrusted = LumqUpdateString(IDS_NOT_TRUSTED);
    const QString damaged = LumqUpdateString(IDS_VERSION_FILE_DAMAGED);

    struct Case {
        const char* what;
        std::function<void()> script;
        // The cases fill either status or prefix. A prefix is used where the rest of the line is
        // the system's own wording, which cannot be predicted here.
        QString program;  // the argument: the installed program
        QString status;   // the whole status line, or ...
        QString prefix;   // ... how it begins
        // Tells whether the version file should be requested. The unreachable case has true as
        // well, but its request goes to the dead address and leaves no trace on this server; the
        // check below allows for that by looking at prefix.
        bool asksServer;
    };
    const Case cases[] = {
        {"program folder not writable", [] {}, readOnly + "Lumiqo", LumqUpdateString(IDS_FOLDER_READ_ONLY).arg(readOnly),
         {}, false},
        {"installed by the Debian package (also for root)",
         [&] {
             // Open names this folder as the package database. The list has one path per line, and
             // the installed program is among them, which is enough to refuse the update without
             // asking the server.
             QDir().mkpath(root + "dpkg");
             ASSERT_TRUE(WriteFile(root + "dpkg/lumiqo.list", ("/.\n/usr\n" + install + "Lumiqo\n").toUtf8()));
         },
         install + "Lumiqo",
         "This copy of Lumiqo was installed by the package lumiqo: it is updated by the system's package manager.", {},
         false},
        {"no publisher key", [&] { QFile::remove(prog + "LumqUpdate.pub"); }, install + "Lumiqo",
         LumqUpdateString(IDS_NO_PUBLISHER_KEY).arg(prog + "LumqUpdate.pub"), {}, false},
        {"unsigned version file",
         [&] {
             // Taken from the regular version file of this round, so the absent signature is the
             // one difference.
             IniFile ini;
             ini.FromText(QString::fromUtf8(versionFile));
             ini.RemoveSection("Signature");
             server.Set("version.ini", {200, ini.ToText().toUtf8()});
         },
         install + "Lumiqo", notTrusted, {}, true},
        {"signed by another key",
         [&] {
             // The signature is well formed and fits the contents, but the public key in the
             // program folder belongs to the other pair.
             ASSERT_TRUE(GenerateEd25519KeyPair(root + "other.pem", root + "other.pub"));
             server.Set("version.ini", {200, SignedVersionFile(Info(), package, root + "other.pem")});
         },
         install + "Lumiqo", notTrusted, {}, true},
        {"tampered: an old signed version with its id raised",
         [&] {
             IniFile ini;
             // Signed for id 6 and changed to 9 afterwards. With 7 installed, 9 would be offered
             // if the id were compared without checking the signature; the untouched 6 would not.
             ini.FromText(QString::fromUtf8(SignedVersionFile(Info(6), package, root + "publisher.pem")));
             ini.SetString("Version", "version_id", "9");
             server.Set("version.ini", {200, ini.ToText().toUtf8()});
         },
         install + "Lumiqo", notTrusted, {}, true},
        {"signed, but the server address altered on the way",
         [&] {
             IniFile ini;
             ini.FromText(QString::fromUtf8(versionFile));
             ini.SetString("Url", "url", "http://127.0.0.2:1/elsewhere/");
             server.Set("version.ini", {200, ini.ToText().toUtf8()});
         },
         install + "Lumiqo", notTrusted, {}, true},
        {"garbage", [&] { server.Set("version.ini", {200, QByteArray("\x89PNG\r\n\x1a\n\0\0garbage", 18)}); },
         install + "Lumiqo", damaged, {}, true},
        {"an error page", [&] { server.Set("version.ini", {200, "<html><body>Service unavailable</body></html>"}); },
         install + "Lumiqo", damaged, {}, true},
        {"signed, but naming a package outside the server folder",
         [&] {
             // This signature is valid. The refusal is due to the file name, which would leave the
             // server's folder, and so it reads as a damaged version file and not as a wrong
             // signer.
             VersionInfo info = Info();
             info.file = "../" + kPackage;
             server.Set("version.ini", {200, SignedVersionFile(info, package, root + "publisher.pem")});
         },
         install + "Lumiqo", damaged, {}, true},
        {"server unreachable", [&] { WriteLocalVersion(7, deadUrl); }, install + "Lumiqo", {},
         LumqUpdateString(IDS_CONNECT_FAILED) + "\n" + deadUrl + "version.ini: ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Scripts change the key files, the package list and the local version file, so all of
        // them are put back before every round. The keys come before Publish, which signs with
        // them.
        ASSERT_TRUE(GenerateEd25519KeyPair(root + "publisher.pem", prog + "LumqUpdate.pub"));
        QFile::remove(root + "dpkg/lumiqo.list");
        WriteLocalVersion(7, server.BaseUrl());
        Publish();
        // Local to the round: its destructor unmounts the folder or gives the write permission
        // back, also when the round is left with continue.
        std::unique_ptr<SmallDisk> disk;
        if (c.program.startsWith(readOnly)) {
            QDir().mkpath(readOnly);
            // Written before the folder becomes read-only, as it could not be afterwards. For
            // root, the file system mounted over the folder hides it.
            ASSERT_TRUE(WriteFile(readOnly + "Lumiqo", "installed", 0755));
            disk = std::make_unique<SmallDisk>(readOnly, 0);
            if (!disk->IsReady()) {
                // Printed instead of using GTEST_SKIP, which would end the whole test and drop the
                // remaining cases.
                std::cout << "[ SKIPPED  ] " << c.what << ": no read-only folder can be made here\n";
                continue;
            }
        }
        c.script();
        const int checksBefore = server.CountOf("version.ini");
        Open({c.program});
        if (c.status.isEmpty()) {
            ASSERT_TRUE(WaitUntil([&] { return dlg->StatusText().startsWith(c.prefix); })) << qPrintable(dlg->StatusText());
            EXPECT_GT(dlg->StatusText().size(), c.prefix.size()) << "the reason follows";
        } else {
            ASSERT_TRUE(WaitStatus(c.status)) << qPrintable(dlg->StatusText());
        }
        // Gives an offer that might still follow the refusal time to appear before the button is
        // checked.
        testsupport::PumpEvents(100);
        EXPECT_FALSE(dlg->UpdateButton()->isEnabled());
        EXPECT_FALSE(dlg->IsUpdateOffered());
        // Compares two truth values: whether a request arrived against whether one was due. For
        // "no publisher key" both are false, for "garbage" both are true.
        EXPECT_EQ(server.CountOf("version.ini") > checksBefore, c.asksServer && c.prefix.isEmpty());
        EXPECT_EQ(server.CountOf(kPackage), 0);
        const QStringList progFiles = QDir(prog).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        EXPECT_FALSE(progFiles.contains("Update")) << "nothing is made in the program folder";
        // The unreachable case recorded the dead address itself; in the others the address from
        // before the round must still be there, also when the version file named a different one.
        EXPECT_EQ(IniFile(prog + "version.ini").GetString("Url", "url"), c.prefix.isEmpty() ? server.BaseUrl() : deadUrl)
            << "the recorded server stays";
        // Closed before the disk, so that the dialog is gone when its folder is released.
        dlg.reset();
    }
}

// Free bytes of the file system that holds folder.
qint64 FreeBytes(const QString& folder)
{
    struct statvfs fs {};
    // f_bavail counts the blocks an ordinary user may take, in units of f_frsize. A failure gives
    // -1, which ends up as too few blocks in the calculation below and skips that case.
    return ::statvfs(QFile::encodeName(folder).constData(), &fs) == 0 ? qint64(fs.f_bavail) * qint64(fs.f_frsize) : -1;
}

// What the user reads when a downloaded, verified update cannot go in: found before
// the running program is closed, nothing installed, the cause named.
TEST_F(Updater, AnUpdateThatCannotGoInClosesNothingAndSaysWhy)
{
    ASSERT_TRUE(QFile::copy("/bin/sleep", root + "sleep"));
    const QString small = root + "small/";
    const QString linked = root + "linked/";
    const QString guarded = root + "guarded/";
    const QString tight = root + "tight/";
    struct Case {
        const char* what;
        QString folder;
        int diskKiB;                  // > 0: the folder is a file system of this size
        // Runs before Publish, because some cases add files to the package.
        std::function<bool()> setup;  // after the folder's files are in; false: cannot be made here
        QString cause;
        bool programFolderToo = false; // the updater's own folder (and version file) is this one
    };
    const Case cases[] = {
        {"the disk is too small", small, 64,
         [&] {
             // 200 KiB cannot fit on a 64 KiB disk whatever else is stored there.
             files.push_back({"big.bin", {}, QByteArray(200 * 1024, 'b')});
             return true;
         },
         "not enough free space in " + small},
        {"a file of the package is a link", linked, 0,
         [&] {
             // The link's target does not exist, so reading through it gives "<missing>", which
             // the check after the refusal takes into account.
             QFile::remove(linked + "data.txt");
             return QFile::link(root + "elsewhere.txt", linked + "data.txt");
         },
         "data.txt is a link, not a file"},
        {"a sub-folder of the program folder cannot be written", guarded, 0,
         [&] {
             QDir().mkpath(guarded + "skin");
             // The folder must stay read-only after this function returns, so the disk is also
             // held by the fixture until the round resets it. Root gets a read-only file system
             // and an ordinary user a folder without write permission, hence the two expected
             // causes.
             auto disk = std::make_shared<SmallDisk>(guarded + "skin", 0);
             keep = disk;
             return disk->IsReady();
         },
         ::geteuid() == 0 ? "skin/bg.bmp: Read-only file system" : "skin/bg.bmp: Permission denied"},
        {"the files fit, the new version file does not", tight, 128,
         [&] {
             // The new files take exactly the room there is; the version file rewritten
             // after them needs one block more.
             const qint64 free = FreeBytes(tight);
             // With 27 blocks free, big.bin gets 24 and the three small files one each, which
             // fills the disk exactly. Rewriting the version file then needs a block that is not
             // there, so the check beforehand has to count it too.
             const qint64 bigBlocks = free / 4096 - 3; // Lumiqo, data.txt and skin/bg.bmp take one each
             if (bigBlocks <= 0) return false;
             files.push_back({"big.bin", {}, QByteArray(bigBlocks * 4096, 'b')});
             return true;
         },
         "not enough free space in " + tight, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset for every round, since a case may have appended big.bin.
        files = {{"Lumiqo", {}, "#!/bin/sh\nexit 0\n"}, {"data.txt", {}, "new data"}, {"skin/bg.bmp", {}, "BM new"}};
        std::unique_ptr<SmallDisk> disk;
        if (c.diskKiB > 0) {
            disk = std::make_unique<SmallDisk>(c.folder, c.diskKiB);
            if (!disk->IsReady()) {
                std::cout << "[ SKIPPED  ] " << c.what << ": no small file system can be mounted here\n";
                continue;
            }
        }
        QDir().mkpath(c.folder);
        if (c.programFolderToo) {
            // prog keeps this value for the rest of the test, so a case placed after this one
            // would look for its version file in a folder whose disk is already gone.
            prog = c.folder;
            ASSERT_TRUE(GenerateEd25519KeyPair(root + "publisher.pem", prog + "LumqUpdate.pub"));
            WriteLocalVersion(7, server.BaseUrl());
            ASSERT_TRUE(WriteFile(c.folder + "Lumiqo", "old program", 0755)) << "small enough for the disk";
        } else {
            ASSERT_TRUE(QFile::copy(root + "sleep", c.folder + "Lumiqo"));
        }
        ASSERT_TRUE(WriteFile(c.folder + "other.txt", "old other"));
        ASSERT_TRUE(WriteFile(c.folder + "data.txt", "old data"));
        // The disk and the old files must be in place before this, as one case measures the space
        // they leave. On failure the fixture's disk is released before moving on.
        if (!c.setup()) {
            std::cout << "[ SKIPPED  ] " << c.what << ": cannot be made here\n";
            keep.reset();
            continue;
        }
        QProcess program;
        if (!c.programFolderToo) {
            program.start(c.folder + "Lumiqo", {"60"});
            ASSERT_TRUE(program.waitForStarted());
        }

        Publish();
        Open({c.folder + "Lumiqo"});
        ASSERT_TRUE(WaitOffered());
        dlg->UpdateButton()->click();
        // The cause belongs inside this text. It is filled with nothing and loses its last
        // character, so just the beginning is compared here, and the cause is looked for
        // separately.
        const QString expected = LumqUpdateString(IDS_INTERNAL_ERROR) + u'\n' +
                                 LumqUpdateString(IDS_NOTHING_INSTALLED).arg(QString());
        ASSERT_TRUE(WaitUntil([&] { return dlg->StatusText().startsWith(expected.chopped(1)); }, 120000))
            << qPrintable(dlg->StatusText());
        EXPECT_TRUE(dlg->StatusText().contains(c.cause)) << qPrintable(dlg->StatusText());
        // A question to close the program would come later than the status text if the order were
        // wrong; the pause gives it time to appear.
        testsupport::PumpEvents(200);
        EXPECT_TRUE(testsupport::Ui().MessageTexts().isEmpty()) << "the user was not asked to close the program";
        if (!c.programFolderToo) {
            EXPECT_EQ(program.state(), QProcess::Running);
        }
        EXPECT_TRUE(dlg->UpdateButton()->isEnabled());
        EXPECT_EQ(ReadAll(c.folder + "other.txt"), "old other");
        // For the linked case the old file was replaced by a link to nothing, so the marker text
        // is the unchanged state.
        EXPECT_EQ(ReadAll(c.folder + "data.txt"), c.folder == linked ? QByteArray("<missing>") : QByteArray("old data"));
        EXPECT_FALSE(QFile::exists(c.folder + "skin/bg.bmp"));
        EXPECT_FALSE(QFile::exists(c.folder + "big.bin"));
        EXPECT_EQ(IniFile(prog + "version.ini").GetInt("Version", "version_id", -1), 7);
        // The dialog goes before the disks it worked on. The last case started no program, and the
        // two calls on it then do nothing.
        dlg.reset();
        keep.reset();
        program.kill();
        program.waitForFinished(2000);
    }
}

// The disk fills after the files are in: the version file is not rewritten, and the
// status names it and the system's cause.
TEST_F(Updater, AVersionFileThatCannotBeWrittenLastIsNamedWithItsCause)
{
    SmallDisk disk(prog, 128);
    if (!disk.IsReady()) GTEST_SKIP() << "no small file system can be mounted here";
    // The new disk covers the program folder, hiding the key and version file from SetUp, so both
    // are written again. Publish follows because it signs with the new key.
    ASSERT_TRUE(GenerateEd25519KeyPair(root + "publisher.pem", prog + "LumqUpdate.pub"));
    WriteLocalVersion(7, server.BaseUrl());
    Publish();
    Open({install + "Lumiqo"});
    // Filled on the extraction thread once every file is in, before the dialog hears so.
    const int observer = AddMessageObserver([this](HWND, UINT message, WPARAM, LPARAM, bool) {
        // The files go to the install folder, which is on another file system, so extraction
        // succeeds and the full disk affects just the version file written after it.
        if (message != WM_EXTRACT_DONE) return;
        QFile filler(prog + "filler");
        if (!filler.open(QIODevice::WriteOnly)) return;
        const QByteArray block(4096, 'f');
        // QFile buffers its writes, and a full disk may show up only when the buffer is passed on.
        // The flush in the condition makes the loop run until the system itself refuses.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    });
    ASSERT_TRUE(WaitOffered());
    dlg->UpdateButton()->click();
    const bool shown = WaitStatusWithCause(IDS_INTERNAL_ERROR);
    // Removed before the assertion, which would leave the function on failure and keep an observer
    // that holds a pointer to a destroyed fixture.
    RemoveMessageObserver(observer);
    ASSERT_TRUE(shown) << qPrintable(dlg->StatusText());
    const QString versionFile = prog + "version.ini";
    EXPECT_EQ(dlg->StatusText(), LumqUpdateString(IDS_INTERNAL_ERROR) + u'\n' +
                                     LumqUpdateString(IDS_VERSION_NOT_RECORDED)
                                         .arg(versionFile, QString::fromLocal8Bit(std::strerror(ENOSPC))));
    EXPECT_EQ(ReadAll(install + "data.txt"), "new data") << "the files are in";
    // The old version file must survive whole: a failed rewrite may not leave it empty or cut off,
    // or the next check would read another id than 7.
    EXPECT_EQ(IniFile(versionFile).GetInt("Version", "version_id", -1), 7);
    QFile::remove(prog + "filler");
}

// The format carries no modes: a replaced file keeps its own, a new program file can
// run, a new data file cannot.
TEST_F(Updater, NewProgramFilesAreExecutableReplacedFilesKeepTheirModes)
{
    // Without the old file the program counts as new, so its mode must come from the rules for new
    // files.
    ASSERT_TRUE(QFile::remove(install + "Lumiqo"));
    // The literal is split because E is a hexadecimal digit and would be read as part of the
    // escape. The explicit length of 7 covers the bytes up to the last 01.
    const QByteArray elf = QByteArray("\x7f" "ELF\x02\x01\x01", 7) + QByteArray(64, '\0');
    // Contents that are neither a script nor a binary: this file has to become executable because
    // it is the program named in the argument.
    files = {{"Lumiqo", {}, "BM not a script, named as the program"},
             {"data.txt", {}, "new data"},
             {"tools/helper", {}, elf},
             {"tools/run.sh", {}, "#!/bin/sh\nexit 0\n"},
             {"skin/bg.bmp", {}, "BM new"}};
    Publish();
    Open({install + "Lumiqo"});
    ASSERT_TRUE(WaitOffered());
    dlg->UpdateButton()->click();
    ASSERT_TRUE(WaitStatus(QStringLiteral("5 ") + LumqUpdateString(IDS_EXTRACTED), 120000)) << qPrintable(dlg->StatusText());
    // The umask can be read only by setting it, so it is put back at once. It belongs to the whole
    // process, other threads included.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct Case {
        const char* name;
        mode_t mode;
    };
    // With a umask of 022 the new programs get 0755 and the new picture 0644. data.txt existed
    // before and keeps 0640 under any umask.
    for (const Case c : {Case{"Lumiqo", 0777u & ~mask}, Case{"data.txt", 0640u}, Case{"tools/helper", 0777u & ~mask},
                         Case{"tools/run.sh", 0777u & ~mask}, Case{"skin/bg.bmp", 0666u & ~mask}})
        EXPECT_EQ(ModeOf(install + c.name), c.mode) << c.name;
}

TEST_F(Updater, SignedPackageWithAHostileTableIsRefusedBeforeTheProgramIsClosed)
{
    ASSERT_TRUE(QFile::remove(install + "Lumiqo"));
    ASSERT_TRUE(QFile::copy("/bin/sleep", install + "Lumiqo"));
    running.start(install + "Lumiqo", {"60"});
    ASSERT_TRUE(running.waitForStarted());

    // Built by hand: two data bytes, then an entry per file of two numbers, the name and the
    // name's length, then the count 2 and the closing mark. The entries read 0, 1, data.txt, 8 and
    // 1, 1, ../escaped.txt, 14. The first is harmless, so installing files one by one before
    // checking the whole table would change data.txt.
    QByteArray hostile = "ab";
    for (const QByteArray& name : {QByteArray("data.txt"), QByteArray("../escaped.txt")})
        hostile += Le32(name == "data.txt" ? 0 : 1) + Le32(1) + name + Le32(uint32_t(name.size()));
    hostile += Le32(2) + "!QORB_SFX!";
    // Signed over its true size and hash, so the download is accepted and the table alone can be
    // the reason for the refusal.
    server.Set("version.ini", {200, SignedVersionFile(Info(), hostile, root + "publisher.pem")});
    server.Set(kPackage, {200, hostile});

    Open({install + "Lumiqo"});
    ASSERT_TRUE(WaitOffered());
    dlg->UpdateButton()->click();
    ASSERT_TRUE(WaitStatus(IDS_NO_DATA)) << qPrintable(dlg->StatusText());
    EXPECT_TRUE(dlg->UpdateButton()->isEnabled());
    EXPECT_TRUE(testsupport::Ui().MessageTexts().isEmpty());
    EXPECT_EQ(running.state(), QProcess::Running);
    EXPECT_EQ(ReadAll(install + "data.txt"), "old data");
    // These are the places the second name would reach from the install folder and from the
    // extraction folder below the cache.
    EXPECT_FALSE(QFile::exists(root + "escaped.txt"));
    EXPECT_FALSE(QFile::exists(dlg->UpdateFolder() + "escaped.txt"));
    EXPECT_EQ(IniFile(prog + "version.ini").GetInt("Version", "version_id", -1), 7);
}

TEST_F(Updater, CancelDuringASlowDownloadAsksThenClosesAtOnce)
{
    // Makes the package just over 256 KiB. At 16384 bytes every 160 ms the transfer takes more
    // than 2.5 s, long enough to ask twice while it is running.
    files.push_back({"big.bin", {}, QByteArray(256 * 1024, 'b')});
    Publish();
    ScriptedResponse slow{200, package};
    slow.chunkSize = 16384; // a share of about 6 percent a chunk
    slow.chunkDelayMs = 160;
    server.Set(kPackage, slow);
    Open({install + "Lumiqo"});
    testsupport::MessageSpy spy(dlg->GetSafeHwnd());
    ASSERT_TRUE(WaitOffered());
    dlg->UpdateButton()->click();
    // Two messages mean that the transfer is well under way and that a share between start and end
    // is on display.
    ASSERT_TRUE(spy.WaitFor(WM_DOWNLOAD_PROGRESS, 2));
    // Between two chunks the status and the bar show the share received: k chunks of
    // 16384 bytes, k x 16384 x 100 / the package's size percent (whole percent, down).
    std::map<QString, int> between;
    // Lists the percentages possible before the last chunk. For 262144 bytes, two chunks would be
    // 12.5 percent, which integer division makes 12. A status outside this list would mean that
    // bytes are counted which have not arrived.
    for (qint64 k = 1; k * 16384 < package.size(); ++k) {
        const int percent = int(k * 16384 * 100 / package.size());
        between[QStringLiteral("Download complete %1%").arg(percent)] = percent;
    }
    QString shown;
    int bar = -1;
    // Text and bar are read in the same pass, so they belong to the same moment when they are
    // compared afterwards.
    EXPECT_TRUE(testsupport::WaitUntil([&] {
        shown = dlg->StatusText();
        bar = dlg->Progress()->value();
        return between.count(shown) > 0;
    })) << "the status reads " << qPrintable(shown) << ", never a chunk's share of " << package.size() << " bytes";
    // If no text matched, -2 is expected, a value the bar is not given here, so the comparison
    // fails instead of passing by chance.
    EXPECT_EQ(bar, between.count(shown) ? between[shown] : -2) << "the bar shows " << qPrintable(shown);

    // "No" keeps the dialog and the transfer.
    testsupport::Ui().QueueMessageBoxAnswer(IDNO);
    // The answer must be queued before the click, because the question is asked and answered while
    // the click is handled.
    dlg->CancelButton()->click();
    EXPECT_TRUE(dlg->isVisible());
    // One message more than the count taken after "No" shows that the transfer went on and was not
    // restarted or stopped.
    const int before = spy.Count(WM_DOWNLOAD_PROGRESS);
    ASSERT_TRUE(spy.WaitFor(WM_DOWNLOAD_PROGRESS, before + 1));

    testsupport::Ui().QueueMessageBoxAnswer(IDYES);
    QElapsedTimer clock;
    clock.start();
    dlg->CancelButton()->click();
    EXPECT_LT(clock.elapsed(), 1000) << "Cancel never waits for the transfer";
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    const QStringList asked = testsupport::Ui().MessageTexts();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0], QStringLiteral("是否取消更新？"));
    // The lowest four bits of the type hold the set of buttons; icon and default button are kept
    // in higher bits and are masked off.
    EXPECT_EQ(testsupport::Ui().CallsOf("MessageBox")[1].type & 0xF, UINT(MB_YESNO));

    // Seen from the server: the socket leaves its list once the client has dropped the connection,
    // well before all chunks were sent.
    EXPECT_TRUE(WaitUntil([&] { return server.ActiveConnections() == 0; })) << "the transfer was dropped";
    // A completion still on its way would show now, as a changed status or as a package in the
    // cache.
    testsupport::PumpEvents(100);
    EXPECT_NE(dlg->StatusText(), LumqUpdateString(IDS_DOWNLOAD_OK));
    EXPECT_FALSE(QFile::exists(dlg->UpdateFolder() + kPackage));
    ExpectNothingInstalled();
}

TEST_F(Updater, CancelWithoutAnOfferedUpdateClosesWithoutAsking)
{
    // Id 7 equals the installed one, so nothing is offered and there is nothing a question could
    // protect.
    Publish(7);
    Open({});
    ASSERT_TRUE(WaitStatus(IDS_UP_TO_DATE));
    dlg->CancelButton()->click();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_TRUE(testsupport::Ui().MessageTexts().isEmpty());
}

TEST_F(Updater, DeclinedCloseOfTheRunningProgramInstallsNothing)
{
    ASSERT_TRUE(QFile::remove(install + "Lumiqo"));
    ASSERT_TRUE(QFile::copy("/bin/sleep", install + "Lumiqo"));
    running.start(install + "Lumiqo", {"60"});
    ASSERT_TRUE(running.waitForStarted());
    Publish();
    Open({install + "Lumiqo"});
    ASSERT_TRUE(WaitOffered());
    // Queued before the click, since the question comes up while the test is waiting and nobody
    // else could answer it.
    testsupport::Ui().QueueMessageBoxAnswer(IDCANCEL);
    dlg->UpdateButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return testsupport::Ui().MessageTexts().size() == 1; }));
    EXPECT_TRUE(WaitUntil([&] { return dlg->UpdateButton()->isEnabled(); }));
    // A wrongly continued installation would need some time to end the program or write files, so
    // the state is checked after a pause.
    testsupport::PumpEvents(200);
    EXPECT_EQ(running.state(), QProcess::Running);
    EXPECT_FALSE(dlg->IsExtracting());
    EXPECT_EQ(ReadAll(install + "data.txt"), "old data");
    EXPECT_EQ(IniFile(prog + "version.ini").GetInt("Version", "version_id", -1), 7);
}

TEST(UpdaterApp, SecondInstanceEndsWithoutAWindow)
{
    // Holds the lock under the name the updater uses, which makes the call below the second
    // instance although both are in one process.
    SingleInstanceLock first(QStringLiteral("LumqUpdate"));
    ASSERT_TRUE(first.TryLock());
    UpdateOptions options;
    options.programFolder = testsupport::TempRoot();
    EXPECT_EQ(CUpdateApp::InitInstance(options), FALSE);
    // The return value alone would not show a window that was created and left behind, so the
    // top-level widgets are searched for the dialog's type.
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<CUpdateDlg*>(w), nullptr);
}

TEST(UpdaterApp, DialogAndAboutBoxShowTheirTexts)
{
    UpdateOptions options;
    options.programFolder = testsupport::TempRoot() + "/program/";
    QDir().mkpath(options.programFolder);
    ASSERT_TRUE(GenerateEd25519KeyPair(testsupport::TempRoot() + "/key.pem", options.programFolder + "LumqUpdate.pub"));
    // A minute's delay keeps the version check from starting while the test reads the texts, so no
    // server is needed.
    options.checkDelayMs = 60000;
    CUpdateDlg dlg(options);
    EXPECT_EQ(dlg.windowTitle(), "LumqUpdate");
    EXPECT_EQ(dlg.UpdateButton()->text(), "Update");
    EXPECT_EQ(dlg.CancelButton()->text(), "Cancel");
    EXPECT_EQ(dlg.findChild<QLabel*>("static1002")->text(), "Status:");
    EXPECT_EQ(dlg.StatusText(), LumqUpdateString(IDS_CHECKING));
    EXPECT_EQ(dlg.Progress()->maximum(), 100);
    ASSERT_EQ(dlg.actions().size(), 1);
    EXPECT_EQ(dlg.actions()[0]->text(), QStringLiteral("关于 LumqUpdate(&A)..."));
    // Constructing the dialog must leave the disk alone: the program folder holds just the key
    // written above, and the work folder does not exist yet.
    EXPECT_EQ(QDir(options.programFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"LumqUpdate.pub"}) << "nothing is made before it is needed";
    EXPECT_FALSE(QDir(DefaultWorkFolder()).exists());
    // File names are appended directly to the server address, so it has to end with the slash.
    EXPECT_EQ(BuiltInServerUrl().right(1), "/");

    CAboutDlg about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("关于 LumqUpdate"));
    EXPECT_EQ(about.findChild<QLabel*>("version")->text(), QStringLiteral("LumqUpdate 1.0 版"));
    // The manual says what this box shows.
    const QString manual = QString::fromUtf8(ReadAll(QStringLiteral(LUMIQO_SOURCE_DIR "/doc/Lumiqo.md")));
    // simplified() turns line breaks and repeated spaces into single ones, so the manual may wrap
    // its lines anywhere. The version is taken from the label: changing it there fails this test
    // until the manual says the same.
    EXPECT_TRUE(manual.simplified().contains("About box shows the updater's version instead, \"" +
                                             about.findChild<QLabel*>("version")->text() + "\""));
    EXPECT_EQ(about.findChild<QPushButton*>("button1")->text(), QStringLiteral("确定"));
}

} // namespace
