// A program killed (SIGKILL) in the middle of saving its settings leaves the old or
// the new settings file, never a truncated or mixed one, and does not hold up the
// next start's saves: for the settings store and for our own ini writer.
#include "platform/Settings.h"
#include "testsupport/TestSupport.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool RunOnce(const QString& mode, const QString& path, const QString& version)
{
    return QProcess::execute(QStringLiteral(SETTINGS_SAVE_LOOP), {mode, path, QStringLiteral("once"), version}) == 0;
}

class KilledWhileSaving : public ::testing::TestWithParam<const char*> {};

TEST_P(KilledWhileSaving, LeavesTheOldOrTheNewFile)
{
    const QString mode = QLatin1String(GetParam());
    const QString path =
        mode == QLatin1String("store") ? SettingsFilePath() : testsupport::TempRoot() + QStringLiteral("/profile.ini");

    ASSERT_TRUE(RunOnce(mode, path, QStringLiteral("a")));
    const QByteArray versionA = ReadAll(path);
    ASSERT_TRUE(RunOnce(mode, path, QStringLiteral("b")));
    const QByteArray versionB = ReadAll(path);
    ASSERT_NE(versionA, versionB);

    for (int round = 0; round < 12; ++round) {
        QProcess saver;
        saver.start(QStringLiteral(SETTINGS_SAVE_LOOP), {mode, path, QStringLiteral("loop")});
        ASSERT_TRUE(saver.waitForReadyRead(10000)) << "the saver did not start saving";
        // Kill at spread-out moments of the save loop.
        QThread::msleep(static_cast<unsigned long>((round * 7) % 23));
        saver.kill();
        ASSERT_TRUE(saver.waitForFinished(10000));
        const QByteArray now = ReadAll(path);
        EXPECT_TRUE(now == versionA || now == versionB)
            << "round " << round << ": " << now.size() << " bytes, neither version";
        // The next start comes a few seconds later: a lock file the kill left
        // behind is that old by then, and must not hold the next save up.
        QFile lock(path + QStringLiteral(".lock"));
        if (lock.exists() && lock.open(QIODevice::ReadWrite))
            lock.setFileTime(QDateTime::currentDateTime().addSecs(-5), QFileDevice::FileModificationTime);
    }
}

INSTANTIATE_TEST_SUITE_P(Writers, KilledWhileSaving, ::testing::Values("store", "ini"));

} // namespace
