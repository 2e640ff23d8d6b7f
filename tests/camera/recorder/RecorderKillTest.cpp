// A recording whose program is killed in its first second, with each compressor:
// before its first frame it leaves no video (or, where the file system cannot
// hold a file without a name, one that players read as empty); once a frame is in,
// the file holds it.
#include "AviReadBack.h"
#include "RecorderTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

using namespace recordertest;

struct KillCase {
    const char* fourcc;
    int frames; // in the file when the program dies
};

void PrintTo(const KillCase& c, std::ostream* out)
{
    *out << c.fourcc << ", " << c.frames << " frames";
}

class RecordingKilled : public ::testing::TestWithParam<KillCase> {};

TEST_P(RecordingKilled, LeavesNoVideoWithoutFramesAndKeepsTheFramesIn)
{
    const KillCase& c = GetParam();
    const QString path = PathIn(QStringLiteral("killed.avi"));
    const QString folder = QFileInfo(path).absolutePath();
    QProcess child;
    child.start(QStringLiteral(RECORDING_CHILD),
                {path, QString::fromLatin1(c.fourcc), QString::number(c.frames), QStringLiteral("640"), QStringLiteral("480")});
    ASSERT_TRUE(child.waitForStarted(60000));
    QByteArray said;
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] {
            child.waitForReadyRead(50);
            said += child.readAllStandardOutput();
            return said.contains("recording") || child.state() == QProcess::NotRunning;
        },
        120000))
        << said.toStdString();
    ASSERT_TRUE(said.contains("recording")) << "the child ended with " << child.exitCode();
    child.kill();
    ASSERT_TRUE(child.waitForFinished(60000));

    const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    if (c.frames == 0) {
        if (left.isEmpty()) return; // nothing left at all
        ASSERT_EQ(left, QStringList{QStringLiteral("killed.avi")});
        EXPECT_LE(QFileInfo(path).size(), 256 * 1024) << "no reserve of megabytes";
        const AviReadBack r = ReadAvi(path);
        EXPECT_EQ(r.packets, 0) << r.error.toStdString();
        return;
    }
    ASSERT_EQ(left, QStringList{QStringLiteral("killed.avi")});
    const AviReadBack r = ReadAvi(path);
    EXPECT_EQ(r.packets, c.frames) << r.error.toStdString();
    EXPECT_EQ(static_cast<int>(r.frames.size()), c.frames);
}

INSTANTIATE_TEST_SUITE_P(Compressors, RecordingKilled,
                         ::testing::Values(KillCase{"DIB", 0}, KillCase{"HFYU", 0}, KillCase{"XVID", 0}, KillCase{"MP42", 0},
                                           KillCase{"DIB", 1}, KillCase{"HFYU", 1}, KillCase{"XVID", 1},
                                           KillCase{"MP42", 1}),
                         [](const auto& info) {
                             return std::string(info.param.fourcc) + "_" + std::to_string(info.param.frames) + "_frames";
                         });

} // namespace
