// A recording whose program is killed in its first second, with each compressor:
// before its first frame it leaves no video (or, where the file system cannot
// hold a file without a name, one that players read as empty); once a frame is in,
// the file holds it.
#include "AviReadBack.h"
#include "RecorderTestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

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
    // The child comes from fork, not QProcess: QProcess's vfork-like clone upsets
    // ThreadSanitizer's bookkeeping of this process (make tsan).
    const QByteArray program = QByteArrayLiteral(RECORDING_CHILD), file = path.toLocal8Bit(),
                     frames = QByteArray::number(c.frames);
    const char* argv[] = {program.constData(), file.constData(), c.fourcc, frames.constData(), "640", "480", nullptr};
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execv(argv[0], const_cast<char* const*>(argv));
        _exit(127);
    }
    close(out[1]);
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    QByteArray said;
    bool ended = false;
    const bool recording = testsupport::WaitUntil([&] {
        char buffer[256];
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n > 0) said.append(buffer, n);
        if (n == 0) ended = true;
        return said.contains("recording") || ended;
    });
    close(out[0]);
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(recording && said.contains("recording"))
        << "the child said \"" << said.toStdString() << "\" and " << (ended ? "ended" : "never got so far");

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
