// A `make install` tree takes updates: the build installed into a scratch prefix (over
// an earlier installation's links), then updated by LumqUpdate from a loopback server
// with a package that carries the skin and the manual, which the program folder holds
// as real folders and files.
#include "../updater/TestHttpServer.h"

#include "platform/IniFile.h"
#include "platform/StringTable.h"
#include "testsupport/TestSupport.h"
#include "updater/PackageBuilder.h"
#include "updater/UpdateCrypto.h"
#include "updater/UpdateDlg.h"
#include "updater/UpdateMessages.h"
#include "updater/VersionFile.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using testsupport::WaitUntil;

// A file that cannot be opened reads as "<missing>" and not as empty bytes, so a comparison that
// fails shows at once that the file was not there.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(InstalledTree, TakesAnUpdateOfItsSkinAndManual)
{
    // Runs in a fixed order: old links, install, key and version file, package, signed version
    // file, then the dialog. Each step uses files that the one before it left under the prefix or
    // the publish folder.
    const QString prefix = testsupport::TempRoot() + QStringLiteral("/prefix");
    // An earlier installation there linked the skin and the manual into share/lumiqo.
    QDir().mkpath(prefix + QStringLiteral("/share/lumiqo/skin"));
    // QFile::link makes no parent folders, so the folder that will hold the links has to exist
    // first.
    QDir().mkpath(prefix + QStringLiteral("/lib/lumiqo"));
    // Opening for writing creates an empty file, and the temporary closes it at the end of the
    // statement; the link to the manual then has a real target.
    ASSERT_TRUE(QFile(prefix + QStringLiteral("/share/lumiqo/Lumiqo.pdf")).open(QIODevice::WriteOnly));
    // A relative target is resolved from the folder that holds the link: from lib/lumiqo,
    // ../../share/lumiqo/skin is share/lumiqo/skin under the prefix.
    ASSERT_TRUE(QFile::link(QStringLiteral("../../share/lumiqo/skin"), prefix + QStringLiteral("/lib/lumiqo/skin")));
    ASSERT_TRUE(QFile::link(QStringLiteral("../../share/lumiqo/Lumiqo.pdf"), prefix + QStringLiteral("/lib/lumiqo/Lumiqo.pdf")));
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // CMake puts DESTDIR in front of the prefix while installing, so a value inherited from a
    // packaging shell would send the tree away from where the checks look.
    env.remove(QStringLiteral("DESTDIR"));
    install.setProcessEnvironment(env);
    install.start(QStringLiteral(LUMIQO_CMAKE),
                  {QStringLiteral("--install"), QStringLiteral(LUMIQO_BINARY_DIR), QStringLiteral("--prefix"), prefix});
    ASSERT_TRUE(install.waitForFinished(600000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();

    const QString app = prefix + QStringLiteral("/lib/lumiqo/");
    for (const char* name : {"skin", "skin/title_bg.bmp", "Lumiqo.pdf"}) {
        const QFileInfo f(app + QLatin1String(name));
        EXPECT_TRUE(f.exists()) << name;
        // exists() follows links and would accept one left by the earlier installation, so the
        // link itself is tested separately. The "skin" entry covers the folder, which a check of
        // the bitmap alone would miss.
        EXPECT_FALSE(f.isSymLink()) << name << " is a link the updater will not write through";
    }
    const QByteArray oldTitle = ReadAll(app + QStringLiteral("skin/title_bg.bmp"));

    // The publisher's key beside the program, the local version file naming the server.
    const QString work = testsupport::TempRoot() + QStringLiteral("/publish/");
    QDir().mkpath(work);
    // The private half stays in the publish folder and only the public half goes beside the
    // program. The version file below is signed with this same pair.
    ASSERT_TRUE(GenerateEd25519KeyPair(work + QStringLiteral("publisher.pem"), app + QStringLiteral("LumqUpdate.pub")));
    TestHttpServer server(16, 120000);
    ASSERT_TRUE(server.Listen());
    IniFile local(app + QStringLiteral("version.ini"));
    // The fallback of 0 makes a missing or unreadable id fail the next assertion.
    const int installedId = local.GetInt(QStringLiteral("Version"), QStringLiteral("version_id"), 0);
    ASSERT_GT(installedId, 0);
    local.SetString(QStringLiteral("Url"), QStringLiteral("url"), server.BaseUrl());
    ASSERT_TRUE(local.Save(app + QStringLiteral("version.ini")));

    const QByteArray title = "BM new title";
    const QByteArray manual = "%PDF-1.4 new manual";
    const QString packagePath = work + QStringLiteral("Lumiqo_next.pkg");
    ASSERT_TRUE(BuildPackageFile(packagePath, {{QStringLiteral("skin/title_bg.bmp"), {}, title},
                                               {QStringLiteral("Lumiqo.pdf"), {}, manual}}));
    VersionInfo info;
    info.version = QStringLiteral("9.0.0");
    // One above the installed id is the smallest step that counts as newer: with 7 installed, 8 is
    // offered.
    info.versionId = installedId + 1;
    info.url = server.BaseUrl();
    info.file = QStringLiteral("Lumiqo_next.pkg");
    QString error;
    // info has neither size nor hash set here; the call receives the package itself along with the
    // private key, so the package must be complete before this point.
    ASSERT_TRUE(WriteSignedVersionFile(work + QStringLiteral("version.ini"), info, packagePath,
                                       work + QStringLiteral("publisher.pem"), &error))
        << error.toStdString();
    server.Set(QStringLiteral("version.ini"), {200, ReadAll(work + QStringLiteral("version.ini"))});
    server.Set(info.file, {200, ReadAll(packagePath)});

    UpdateOptions options;
    options.programFolder = app;
    options.packageDatabase = work + QStringLiteral("dpkg/");
    options.arguments = {app + QStringLiteral("Lumiqo")};
    options.checkDelayMs = 0;
    CUpdateDlg dlg(options);
    dlg.show();
    ASSERT_TRUE(WaitUntil([&] { return dlg.StatusText() == LumqUpdateString(IDS_NEW_VERSION); }, 120000))
        << dlg.StatusText().toStdString();
    // The click has to wait for the announcement above, since until then the dialog has not
    // reported a version to install.
    dlg.UpdateButton()->click();
    // The 2 is the number of entries in the package built above; adding a file there changes this
    // text.
    const QString done = QStringLiteral("2 ") + LumqUpdateString(IDS_EXTRACTED);
    ASSERT_TRUE(WaitUntil([&] { return dlg.StatusText() == done; }, 120000)) << dlg.StatusText().toStdString();

    EXPECT_EQ(ReadAll(app + QStringLiteral("skin/title_bg.bmp")), title);
    // Shows that the installed bitmap did not already hold the new bytes, without which the
    // comparison above would prove nothing.
    EXPECT_NE(oldTitle, title);
    EXPECT_EQ(ReadAll(app + QStringLiteral("Lumiqo.pdf")), manual);
    // Read again from disk, because the object named local still holds the values from before the
    // update.
    EXPECT_EQ(IniFile(app + QStringLiteral("version.ini")).GetInt(QStringLiteral("Version"), QStringLiteral("version_id"), 0),
              installedId + 1);
}

} // namespace
