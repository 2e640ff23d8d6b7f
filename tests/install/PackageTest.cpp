// The Debian package of this build: made with CPack, unpacked with dpkg into a scratch
// root, it holds the program folder, the desktop files and the manual, the copyright,
// changelog, manual pages and the cameras' udev rule, depends on the Debian packages
// it links, carries one version number, passes lintian, and its program starts from
// there on the simulated camera and closes cleanly.
#include "testsupport/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <csignal>

namespace {

// The result of one finished command. exitCode stays -1 when the program did not start, ran out of
// time or crashed, so a check for 0 covers those cases too; out then helps to tell why.
struct Outcome {
    int exitCode = -1;
    QString out;
};

// Blocks until the program ends, allowing 10 seconds for the start and timeoutMs for the run.
// Standard output and errors arrive merged in out, so callers can print the whole text when a
// check fails. An empty dir keeps the test's own working directory.
Outcome RunProgram(const QString& program, const QStringList& args, const QString& dir = QString(), int timeoutMs = 600000)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!dir.isEmpty()) p.setWorkingDirectory(dir);
    p.start(program, args);
    Outcome r;
    if (!p.waitForStarted(10000) || !p.waitForFinished(timeoutMs)) {
        p.kill();
        // Waits for the killed process to go, so that its remaining output can be read and no
        // running process is left when p is destroyed.
        p.waitForFinished();
        r.out = QStringLiteral("%1 did not finish: %2").arg(program, QString::fromLocal8Bit(p.readAll()));
        return r;
    }
    // After a crash the exit code has no meaning, so it is replaced by -1.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAll());
    return r;
}

// GoogleTest makes a new fixture object for each test, so work is a fresh folder every time, while
// the static members carry the package and its unpacked tree from one test to the next. s_keep
// owns the folder holding both and removes it when the program ends. Tests must leave s_root
// unchanged, because the others read the same tree.
class PackageTest : public ::testing::Test {
protected:
    // A fatal failure in here keeps the test body from running, so the bodies can rely on s_deb
    // and s_root being set.
    void SetUp() override
    {
        ASSERT_TRUE(work.isValid());
        // One package for all the checks: making it is the slow part.
        if (s_deb.isEmpty()) {
            const QString out = s_keep.path();
            // CPack finds its configuration in the working directory, hence the build folder; -B
            // puts the package into the temporary folder.
            const Outcome cpack = RunProgram(QStringLiteral(LUMIQO_CPACK), {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), out},
                                         QStringLiteral(LUMIQO_BINARY_DIR));
            ASSERT_EQ(cpack.exitCode, 0) << cpack.out.toStdString();
            const QStringList debs = QDir(out).entryList({QStringLiteral("*.deb")}, QDir::Files);
            // The folder was empty before, so a single file has to be the package just made, and
            // debs[0] is unambiguous.
            ASSERT_EQ(debs.size(), 1) << cpack.out.toStdString();
            s_deb = QDir(out).filePath(debs[0]);
            s_root = out + QStringLiteral("/root");
            // Plain extraction runs no maintainer scripts and does not register the package, so
            // the system's own installation stays as it is.
            const Outcome unpack = RunProgram(QStringLiteral("dpkg"), {QStringLiteral("-x"), s_deb, s_root});
            ASSERT_EQ(unpack.exitCode, 0) << unpack.out.toStdString();
        }
    }

    static QString Usr(const QString& rel) { return s_root + QStringLiteral("/usr/") + rel; }

    QTemporaryDir work;
    static inline QTemporaryDir s_keep;
    static inline QString s_deb;
    static inline QString s_root;
};

TEST_F(PackageTest, HoldsTheProgramFolderDesktopFilesAndManual)
{
    for (const char* rel : {"bin/Lumiqo", "bin/LumqUpdate", "lib/lumiqo/Lumiqo", "lib/lumiqo/LumqUpdate", "lib/lumiqo/libOscura.so",
                            "lib/lumiqo/libSensilo.so", "lib/lumiqo/libPendric.so", "lib/lumiqo/libMensoria.so",
                            "lib/lumiqo/Lumiqo.pdf", "lib/lumiqo/skin/title_bg.bmp",
                            "share/applications/" LUMIQO_APP_ID ".desktop", "share/metainfo/" LUMIQO_APP_ID ".metainfo.xml",
                            "share/icons/hicolor/48x48/apps/" LUMIQO_APP_ID ".png",
                            "share/icons/hicolor/256x256/apps/" LUMIQO_APP_ID ".png", "lib/lumiqo/version.ini",
                            "share/doc/lumiqo/copyright", "share/doc/lumiqo/changelog.gz", "share/man/man1/Lumiqo.1.gz",
                            "share/man/man1/LumqUpdate.1.gz", "lib/udev/rules.d/60-lumiqo.rules"}) {
        // Links resolve inside the root: the tree works wherever it is unpacked.
        const QFileInfo f(Usr(QLatin1String(rel)));
        // exists() follows a link to its target, so a dangling link fails here as well.
        EXPECT_TRUE(f.exists()) << rel;
        if (f.isSymLink()) {
            // Both sides are made canonical because the temporary folder may itself be reached
            // through a link. A link with an absolute target such as /usr/lib/lumiqo/Lumiqo would
            // lead out of the root and fail, even on a machine where that file exists.
            EXPECT_TRUE(f.canonicalFilePath().startsWith(QFileInfo(s_root).canonicalFilePath())) << rel;
        }
    }
    // The command in bin has to be the very file in the program folder, not a second copy. Were
    // both missing, the two empty paths would compare equal, but the loop above has already
    // reported that.
    EXPECT_EQ(QFileInfo(Usr(QStringLiteral("bin/Lumiqo"))).canonicalFilePath(),
              QFileInfo(Usr(QStringLiteral("lib/lumiqo/Lumiqo"))).canonicalFilePath());
}

TEST_F(PackageTest, DependsOnTheDebianPackagesItLinks)
{
    const Outcome info = RunProgram(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), s_deb, QStringLiteral("Depends")});
    ASSERT_EQ(info.exitCode, 0) << info.out.toStdString();
    // Matches part of the field, so library packages whose names go on with a version, such as
    // those starting with libopencv-core, are found without naming it.
    for (const char* package : {"libqt6widgets6", "libqt6gui6", "libopencv-core", "libopencv-imgcodecs", "libavformat",
                                "libtiff6", "libudev1", "fonts-liberation", "fonts-dejavu-core"})
        EXPECT_TRUE(info.out.contains(QLatin1String(package))) << package << " missing from: " << info.out.toStdString();

    // Every library the program needs is found, ours in the unpacked program folder.
    const Outcome ldd = RunProgram(QStringLiteral("ldd"), {Usr(QStringLiteral("lib/lumiqo/Lumiqo"))});
    ASSERT_EQ(ldd.exitCode, 0) << ldd.out.toStdString();
    // ldd can end with 0 although a library is missing, so its text has to be searched too.
    EXPECT_FALSE(ldd.out.contains(QStringLiteral("not found"))) << ldd.out.toStdString();
    for (const QString& line : ldd.out.split(u'\n')) {
        if (line.contains(QStringLiteral("libOscura.so")) || line.contains(QStringLiteral("libLumiqoPlatform.so"))) {
            // A copy from the build tree or from an installed Lumiqo would also satisfy the
            // loader; the path in the line shows which one was taken.
            EXPECT_TRUE(line.contains(s_root)) << "taken from outside the package: " << line.toStdString();
        }
    }
}

// Installed on a system without recommended packages, the package's own fonts give
// the program's texts proportional faces: the default one ("sans-serif", the message
// boxes) and the dialogs' Arial.
TEST_F(PackageTest, ItsFontDependenciesAloneGiveProportionalTexts)
{
    const Outcome depends = RunProgram(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), s_deb, QStringLiteral("Depends")});
    ASSERT_EQ(depends.exitCode, 0) << depends.out.toStdString();
    QStringList fontDirs;
    for (const QString& item : depends.out.split(u',')) {
        // Keeps the bare name: " fonts-liberation (>= 1.0)" becomes "fonts-liberation". Of
        // alternatives separated by a bar, only the first is kept.
        const QString name = item.trimmed().section(u' ', 0, 0);
        if (!name.startsWith(QStringLiteral("fonts-"))) continue;
        // Lists the files of the package as installed on this machine, so the font packages must
        // be present where the test runs.
        const Outcome files = RunProgram(QStringLiteral("dpkg"), {QStringLiteral("-L"), name});
        ASSERT_EQ(files.exitCode, 0) << name.toStdString() << " is not installed here: " << files.out.toStdString();
        // Collects the folders of the font files, each once, since fontconfig is given folders and
        // not single files.
        for (const QString& file : files.out.split(u'\n'))
            if (file.endsWith(QStringLiteral(".ttf")) || file.endsWith(QStringLiteral(".otf")))
                if (!fontDirs.contains(QFileInfo(file).path())) fontDirs << QFileInfo(file).path();
    }
    ASSERT_FALSE(fontDirs.isEmpty()) << depends.out.toStdString();
    // fontconfig with the system's rules and only those fonts.
    QString conf = QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n");
    for (const QString& dir : fontDirs) conf += QStringLiteral("  <dir>%1</dir>\n").arg(dir);
    // The included rules supply the system's family aliases and preferences. The cache goes into
    // the test's own folder, so the user's font cache is neither read nor changed.
    conf += QStringLiteral("  <include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n  <cachedir>%1/fontcache</cachedir>\n</fontconfig>\n")
                .arg(work.path());
    QFile confFile(work.path() + QStringLiteral("/fonts.conf"));
    ASSERT_TRUE(confFile.open(QIODevice::WriteOnly));
    confFile.write(conf.toUtf8());
    // Closing writes out the buffered text before fc-match, a separate process, opens the file.
    confFile.close();
    struct Row {
        const char* pattern;
        const char* family; // nullptr: any proportional one
    };
    for (const Row r : {Row{"sans-serif", nullptr}, Row{"Sans Serif", nullptr}, Row{"Arial", "Liberation Sans"}}) {
        QProcess match;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Replaces the system's main configuration file for this child process only, and with it
        // the font folders named there.
        env.insert(QStringLiteral("FONTCONFIG_FILE"), confFile.fileName());
        match.setProcessEnvironment(env);
        // Prints the family, a bar and the spacing. A proportional face has no spacing value, as
        // in "Liberation Sans|"; a fixed-width one gives, for example, "DejaVu Sans Mono|100".
        match.start(QStringLiteral("fc-match"), {QStringLiteral("-f"), QStringLiteral("%{family[0]}|%{spacing}"), QLatin1String(r.pattern)});
        ASSERT_TRUE(match.waitForFinished(60000));
        const QString out = QString::fromUtf8(match.readAllStandardOutput());
        const QString family = out.section(u'|', 0, 0);
        EXPECT_EQ(out.section(u'|', 1), QString()) << r.pattern << " gives a fixed-width face: " << out.toStdString();
        // Also catches a fixed-width family whose font file does not declare its spacing.
        EXPECT_FALSE(family.contains(QStringLiteral("Mono"))) << r.pattern << ": " << out.toStdString();
        if (r.family) {
            EXPECT_EQ(family, QLatin1String(r.family)) << r.pattern;
        }
    }
}

// Installed-Size is what the files take, as dpkg counts it: each file's size in whole
// KiB, and one KiB for each folder and link.
TEST_F(PackageTest, InstalledSizeIsThatOfItsContents)
{
    const Outcome field = RunProgram(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), s_deb, QStringLiteral("Installed-Size")});
    ASSERT_EQ(field.exitCode, 0) << field.out.toStdString();
    bool ok = false;
    // A failed conversion yields 0, which looks like a number, so ok is what tells the two apart.
    const qint64 installedKiB = field.out.trimmed().toLongLong(&ok);
    ASSERT_TRUE(ok) << field.out.toStdString();
    const Outcome contents = RunProgram(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), s_deb});
    ASSERT_EQ(contents.exitCode, 0) << contents.out.toStdString();
    qint64 bytes = 0;
    qint64 countedKiB = 0;
    for (const QString& line : contents.out.split(u'\n', Qt::SkipEmptyParts)) {
        // "-rw-r--r-- root/root   1234 2026-12-18 12:00 ./usr/..."
        const QStringList columns = line.simplified().split(u' ');
        // simplified() reduces the padding between columns to single spaces. Mode, owner, size,
        // date, time and name make six; a link adds its arrow and target.
        ASSERT_GE(columns.size(), 6) << line.toStdString();
        const qint64 size = columns[2].toLongLong();
        bytes += size;
        // Rounds a file up to whole KiB: 1234 bytes give (1234 + 1023) / 1024 = 2, and an empty
        // file gives 0. Only lines starting with "-" are plain files; the rest count 1.
        countedKiB += line.startsWith(u'-') ? (size + 1023) / 1024 : 1;
    }
    // The lower bound rounds the total once, the upper one rounds each file. Files of 1234 and 100
    // bytes give 1334 bytes, so at least 2 KiB, and 2 + 1 = 3 KiB at most, before folders and
    // links.
    EXPECT_GE(installedKiB, (bytes + 1023) / 1024) << "contents: " << bytes << " bytes";
    EXPECT_LE(installedKiB, countedKiB) << "contents: " << bytes << " bytes";
}

// A file that cannot be read gives a marker with its path, so the searches in the tests fail and
// their messages name the file.
QString ReadText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing %1>").arg(path);
}

// The About box says "Version 4.1.3"; the package, the AppStream data and the
// updater's version file say the same.
TEST_F(PackageTest, CarriesOneVersionNumber)
{
    const Outcome version = RunProgram(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), s_deb, QStringLiteral("Version")});
    ASSERT_EQ(version.exitCode, 0) << version.out.toStdString();
    // The number is written out here and in the two searches below; a new release has to change
    // all three.
    EXPECT_EQ(version.out.trimmed(), QStringLiteral("4.1.3"));

    const QString ini = ReadText(Usr(QStringLiteral("lib/lumiqo/version.ini")));
    // The line breaks on both sides demand the whole line, so neither version=4.1.30 nor a longer
    // key ending in "version" would match.
    EXPECT_TRUE(ini.contains(QStringLiteral("\nversion=4.1.3\n"))) << ini.toStdString();
    const QRegularExpressionMatch id = QRegularExpression(QStringLiteral("\nversion_id=(\\d+)\n")).match(ini);
    ASSERT_TRUE(id.hasMatch()) << ini.toStdString();
    EXPECT_GT(id.captured(1).toInt(), 0) << "the updater compares a real number";

    const QString metainfo = ReadText(Usr(QStringLiteral("share/metainfo/" LUMIQO_APP_ID ".metainfo.xml")));
    // The tag is left open because other attributes may follow the version.
    EXPECT_TRUE(metainfo.contains(QStringLiteral("<release version=\"4.1.3\""))) << metainfo.toStdString();
}

// Help and videos open through xdg-open, the manual with a PDF viewer; the cameras
// are reachable for the plugdev group, every vendor of the USB id table.
TEST_F(PackageTest, RecommendsTheOpenerAndGivesPlugdevTheCameras)
{
    const Outcome recommends = RunProgram(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), s_deb, QStringLiteral("Recommends")});
    // The exit code needs no check of its own: if the command fails or the field is absent, the
    // name is not found and this reports the output.
    EXPECT_TRUE(recommends.out.contains(QStringLiteral("xdg-utils"))) << recommends.out.toStdString();
    const Outcome suggests = RunProgram(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), s_deb, QStringLiteral("Suggests")});
    EXPECT_TRUE(suggests.out.contains(QStringLiteral("pdf-viewer"))) << suggests.out.toStdString();

    // The vendors come from the source header, so a vendor added there without a matching udev
    // rule fails this test.
    const QString ids = ReadText(QStringLiteral(LUMIQO_SOURCE_DIR "/sdk/include/sdk/UsbIds.h"));
    QStringList vendors;
    // Captures the four hex digits and lowers them, because the rule text is compared by case: a
    // constant of 0x0ABC is looked for as "0abc".
    auto it = QRegularExpression(QStringLiteral("USB_VID_\\w+ = 0x([0-9A-Fa-f]{4})")).globalMatch(ids);
    while (it.hasNext()) vendors << it.next().captured(1).toLower();
    // If the header's notation changed and the pattern found nothing, the loop below would pass
    // without checking a single vendor.
    ASSERT_FALSE(vendors.isEmpty());
    const QString rules = ReadText(Usr(QStringLiteral("lib/udev/rules.d/60-lumiqo.rules")));
    for (const QString& vendor : vendors) {
        const QString line = QStringLiteral("SUBSYSTEM==\"usb\", ATTR{idVendor}==\"%1\"").arg(vendor);
        ASSERT_TRUE(rules.contains(line)) << vendor.toStdString() << " in " << rules.toStdString();
        // Cuts from the match to the end of that line, so the group and the mode must stand in
        // this vendor's own rule and not in a neighbouring one.
        const QString rest = rules.mid(rules.indexOf(line)).section(u'\n', 0, 0);
        EXPECT_TRUE(rest.contains(QStringLiteral("GROUP=\"plugdev\""))) << rest.toStdString();
        EXPECT_TRUE(rest.contains(QStringLiteral("MODE=\"0660\""))) << rest.toStdString();
    }
}

// Debian's package checker: no error, no warning but those listed here with their
// reason, and the hardening of the binaries it checks.
TEST_F(PackageTest, LintianFindsNoErrors)
{
    const QString lintian = QStandardPaths::findExecutable(QStringLiteral("lintian"));
    // A missing lintian fails the test; it is not skipped.
    ASSERT_FALSE(lintian.isEmpty()) << "lintian is not installed (Debian package lintian)";
    // Warnings kept, with the reason. (None at present.)
    const QStringList keptWarnings = {};
    // Notes that are faults of the build.
    const QStringList faultyNotes = {QStringLiteral("hardening-no-bindnow"), QStringLiteral("hardening-no-relro"),
                                     QStringLiteral("hardening-no-pie")};
    // -I adds the informational notes, among which the hardening tags appear, and a display limit
    // of 0 prints every occurrence of a tag.
    const Outcome run = RunProgram(lintian, {QStringLiteral("-I"), QStringLiteral("--tag-display-limit"), QStringLiteral("0"), s_deb});
    QStringList faults;
    for (const QString& line : run.out.split(u'\n')) {
        // From "W: lumiqo: some-tag detail" this takes the level W and the tag some-tag. Lines of
        // another shape are passed over.
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^([EWI]): \\S+: (\\S+)")).match(line);
        if (!m.hasMatch()) continue;
        const QString level = m.captured(1);
        const QString tag = m.captured(2);
        // Every error counts, a warning unless it is listed as kept, and a note only if it is one
        // of the hardening tags.
        if (level == u"E" || (level == u"W" && !keptWarnings.contains(tag)) || (level == u"I" && faultyNotes.contains(tag)))
            faults << line;
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    // A non-zero exit without a recognised fault means that lintian itself failed or printed
    // something the pattern does not know, which must not pass as a good result.
    EXPECT_TRUE(run.exitCode == 0 || !faults.isEmpty()) << run.out.toStdString();
}

// Runs the unpacked program with folders of its own for settings, data, cache and runtime files,
// so the user's files stay untouched and the files checked at the end can only come from this run.
TEST_F(PackageTest, InstalledProgramStartsOnTheSimulatedCameraAndClosesCleanly)
{
    const QString home = work.path();
    for (const char* sub : {"home", "config", "data", "runtime", "cache"}) QDir().mkpath(home + u'/' + QLatin1String(sub));
    // The runtime folder is meant to be accessible to its owner alone, so the permissions left by
    // mkpath are narrowed.
    QFile::setPermissions(home + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Qt's offscreen platform needs no display, so the test also runs on a machine without a
    // desktop session.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LUMIQO_SIM_CAMERAS"), QString());
    env.insert(QStringLiteral("HOME"), home + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    // Otherwise an inherited search path could supply libraries from the build tree and hide one
    // the package lacks.
    env.remove(QStringLiteral("LD_LIBRARY_PATH"));

    QProcess lumiqo;
    lumiqo.setProcessEnvironment(env);
    lumiqo.setProcessChannelMode(QProcess::MergedChannels);
    lumiqo.setWorkingDirectory(home);
    lumiqo.start(Usr(QStringLiteral("bin/Lumiqo")), {});
    ASSERT_TRUE(lumiqo.waitForStarted(testsupport::kProgramWaitMs));

    // Past its start-up it holds the one-instance lock; it must then keep running.
    const QString lock = home + QStringLiteral("/runtime/Lumiqo.lock");
    // Stops waiting as soon as the program has ended too, so a failed start is reported at once;
    // the next assertion tells the two cases apart.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return QFile::exists(lock) || lumiqo.state() == QProcess::NotRunning; }));
    ASSERT_EQ(lumiqo.state(), QProcess::Running) << QString::fromLocal8Bit(lumiqo.readAll()).toStdString();
    QThread::msleep(3000);
    ASSERT_EQ(lumiqo.state(), QProcess::Running) << QString::fromLocal8Bit(lumiqo.readAll()).toStdString();

    // SIGTERM closes it as its close box does.
    ::kill(static_cast<pid_t>(lumiqo.processId()), SIGTERM);
    ASSERT_TRUE(lumiqo.waitForFinished(testsupport::kProgramWaitMs));
    const QString output = QString::fromLocal8Bit(lumiqo.readAll());
    // Unhandled, SIGTERM would end the process by signal and Qt would report a crash exit. A
    // normal exit shows that the program caught the signal and went through its own shutdown.
    EXPECT_EQ(lumiqo.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(lumiqo.exitCode(), 0) << output.toStdString();
    EXPECT_FALSE(QFile::exists(lock)) << "the lock is released at exit";
    // The path lies under the XDG_CONFIG_HOME set above, so the file cannot stem from an earlier
    // run.
    EXPECT_TRUE(QFile::exists(home + QStringLiteral("/config/Korvane (korvane.example)/Lumiqo.ini")))
        << "the settings were written on the way out";
}

} // namespace
