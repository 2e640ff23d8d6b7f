// The manual that Help opens, as the build typesets it: every chapter of its source
// on the page its contents list gives, and the program's own windows pictured in it;
// its screenshots are taken while the user has Lumiqo open.
#include "platform/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <poppler-qt6.h>

namespace {

QString Flat(QString text)
{
    return text.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" ")).trimmed();
}

QStringList ChapterTitles()
{
    QFile source(QStringLiteral(LUMIQO_MANUAL_SOURCE));
    if (!source.open(QIODevice::ReadOnly)) return {};
    QStringList titles;
    static const QRegularExpression heading(QStringLiteral("^## +(.+?)\\s*$"), QRegularExpression::MultilineOption);
    for (auto it = heading.globalMatch(QString::fromUtf8(source.readAll())); it.hasNext();) titles << it.next().captured(1);
    return titles;
}

class ManualTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc = Poppler::Document::load(QStringLiteral(LUMIQO_MANUAL_PDF));
        ASSERT_TRUE(doc) << "no manual at " << LUMIQO_MANUAL_PDF;
        ASSERT_FALSE(doc->isLocked());
        for (int i = 0; i < doc->numPages(); ++i) pages << Flat(doc->page(i)->text(QRectF()));
    }

    std::unique_ptr<Poppler::Document> doc;
    QStringList pages;
};

TEST_F(ManualTest, EveryChapterStartsOnThePageItsContentsListGives)
{
    const QStringList titles = ChapterTitles();
    ASSERT_GE(titles.size(), 10) << "the manual's source was not found or lost its chapters";
    EXPECT_GE(pages.size(), titles.size() + 1) << "each chapter starts a page of its own";
    const QString contents = pages.value(0) + u' ' + pages.value(1);
    for (const QString& title : titles) {
        const QRegularExpression entry(QRegularExpression::escape(Flat(title)) + QStringLiteral(" \u2014\\s*(\\d+)"));
        const QRegularExpressionMatch m = entry.match(contents);
        ASSERT_TRUE(m.hasMatch()) << "contents list lacks " << title.toStdString();
        const int page = m.captured(1).toInt();
        ASSERT_GE(page, 1);
        ASSERT_LE(page, pages.size());
        EXPECT_TRUE(pages[page - 1].startsWith(Flat(title)))
            << title.toStdString() << " is not at the top of page " << page << ": "
            << pages[page - 1].left(80).toStdString();
    }
}

TEST_F(ManualTest, PicturesTheProgramsMainWindow)
{
    // The Getting started chapter shows the frame: its dark caption bar and tool bars
    // cover a good part of the page where a text-only page would be white.
    int found = -1;
    for (int i = 0; i < pages.size(); ++i)
        if (pages[i].startsWith(QStringLiteral("Getting started")) && pages[i].contains(QStringLiteral("Starting Lumiqo"))) found = i;
    ASSERT_GE(found, 0);
    // The picture follows the chapter's opening text: on its first page or the next.
    qint64 darkest = 0;
    for (int i = found; i <= std::min<int>(found + 1, pages.size() - 1); ++i) {
        const QImage page = doc->page(i)->renderToImage(50, 50);
        ASSERT_FALSE(page.isNull());
        qint64 dark = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) dark += qGray(page.pixel(x, y)) < 110;
        darkest = std::max(darkest, dark * 1000 / (qint64(page.width()) * page.height()));
    }
    EXPECT_GT(darkest, 20) << "no screenshot near the chapter's start (dark pixels per mille)";
}

// A page holds its own lines only: a chapter's heading, which starts the next page,
// must not also lie unseen at the foot of the page before, where search and copy
// would find it.
TEST_F(ManualTest, NoChapterHeadingAlsoLiesOnThePageBefore)
{
    const QStringList titles = ChapterTitles();
    ASSERT_FALSE(titles.isEmpty());
    int checked = 0;
    for (const QString& title : titles) {
        const QString flat = Flat(title);
        for (int p = 1; p < pages.size(); ++p) {
            if (!pages[p].startsWith(flat)) continue;
            ++checked;
            // The page before ends with its footer; the heading would stand just before it.
            const QString before = pages[p - 1];
            const qsizetype footer = before.lastIndexOf(QStringLiteral("Lumiqo User Manual"));
            const QString body = (footer > 0 ? before.left(footer) : before).trimmed();
            EXPECT_FALSE(body.endsWith(flat)) << title.toStdString() << " also ends page " << p;
        }
    }
    EXPECT_GE(checked, titles.size()) << "not every chapter was found at a page's top";
}

// The whole main window pictured on a page of its own at screen density: a viewer
// at 100 % shows it pixel for pixel, so its labels read as on the screen. The frame
// is 1366 pixels wide; its dark caption bar runs the picture's whole width.
TEST_F(ManualTest, MainWindowShotsShowEveryPixelAtOneHundredPercent)
{
    int widestOfAll = 0;
    for (int i = 0; i < pages.size(); ++i) {
        if (!pages[i].contains(QStringLiteral("The main window with the live picture"))) continue;
        const QImage page = doc->page(i)->renderToImage(96, 96);
        ASSERT_FALSE(page.isNull());
        int widest = 0;
        for (int y = 0; y < std::min(page.height(), 120); ++y) {
            int run = 0;
            for (int x = 0; x < page.width(); ++x) {
                run = qGray(page.pixel(x, y)) < 90 ? run + 1 : 0;
                widest = std::max(widest, run);
            }
        }
        widestOfAll = std::max(widestOfAll, widest);
    }
    EXPECT_NEAR(widestOfAll, 1366, 8) << "the window's caption bar is " << widestOfAll << " pixels wide at 96 dpi";
}

// The build runs the shots in a home of its own whose runtime folder it makes with
// the usual permissions. A Lumiqo the user has open holds its lock in the user's
// shared runtime folder; the shots must not meet it (they used to wait for ever on
// an invisible "already running" message, and the build with them).
// What the manual says a backup holds is what Backup writes: the program's settings
// and the data folder's own files; the teams stay in the camera, and a recovered team
// name on a camera without that team loads that camera's defaults.
TEST(ManualText, TheBackupSectionSaysTheTeamsStayInTheCamera)
{
    QFile source(QStringLiteral(LUMIQO_MANUAL_SOURCE));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QString text = Flat(QString::fromUtf8(source.readAll()));
    const qsizetype start = text.indexOf(QStringLiteral("## Parameter teams and backups"));
    ASSERT_GE(start, 0);
    const QString section = text.mid(start, text.indexOf(QStringLiteral("## "), start + 3) - start);
    EXPECT_FALSE(section.contains(QStringLiteral("teams of the connected camera"))) << "Backup writes no team";
    for (const char* said : {"data folder", "It does not hold the teams themselves, which stay in the camera",
                             "loads that camera's defaults"})
        EXPECT_TRUE(section.contains(QLatin1String(said))) << said;
}

TEST(ManualShots, AreTakenWhileTheUserHasLumiqoOpen)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    ASSERT_TRUE(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                   QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                   QFile::ExeOther));

    // The user's Lumiqo: its lock where Qt puts it for a runtime folder it refuses.
    const QByteArray ownRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    SingleInstanceLock usersLumiqo(QStringLiteral("Lumiqo"));
    qputenv("XDG_RUNTIME_DIR", ownRuntime);
    usersLumiqo.TryLock(); // already held when the user really runs one
    ASSERT_NE(usersLumiqo.OwnerPid(), 0);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    env.insert(QStringLiteral("LUMIQO_SIM_CAMERAS"), QString());
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    QProcess shots;
    shots.setProcessEnvironment(env);
    shots.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString shotsFolder = home.filePath(QStringLiteral("shots"));
    shots.start(QStringLiteral(LUMIQO_MANUAL_SHOTS), {shotsFolder});
    ASSERT_TRUE(shots.waitForStarted());
    const bool finished = shots.waitForFinished(240000);
    if (!finished) shots.kill(), shots.waitForFinished();
    ASSERT_TRUE(finished) << "the shots did not end";
    EXPECT_EQ(shots.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(shots.exitCode(), 0);
    EXPECT_FALSE(QDir(shotsFolder).entryList({QStringLiteral("*.png")}, QDir::Files).isEmpty());
}

} // namespace
