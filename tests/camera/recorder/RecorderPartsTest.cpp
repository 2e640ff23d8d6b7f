// Uncompressed recordings split into parts "<name>_<n>.avi" before a file reaches
// its budget (2 GiB; small here): frames carried on in order, every part a
// complete file, no existing file replaced, compressed recordings never split.
#include "AviPartFile.h"
#include "AviReadBack.h"
#include "RecorderTestSupport.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using namespace recordertest;

constexpr int kW = 16;
constexpr int kH = 8;

// Room for three frames of 16 x 8 beside the header and index allowance.
std::int64_t ThreeFrameBudget()
{
    const std::int64_t budget = 64 * 1024 + 3 * oscura_avi::UncompressedFrameBytes(kW, kH) + 10;
    EXPECT_EQ(oscura_avi::FramesPerPart(budget, kW, kH), 3);
    return budget;
}

// Records `frames` frames into `name` and answers the recorder's files.
QStringList RecordParts(const QString& name, std::uint32_t fourcc, std::int64_t budget, int frames)
{
    CAviRecorder recorder;
    recorder.SetCodec(fourcc, nullptr);
    recorder.SetRate(25000000);
    recorder.SetPartBudget(budget);
    if (recorder.Open(name, kW, kH) != 1) return {};
    EXPECT_EQ(Feed(recorder, kW, kH, frames), frames);
    EXPECT_TRUE(StopAndWait(recorder));
    EXPECT_EQ(recorder.LastError(), 0);
    EXPECT_EQ(recorder.Stats().written, frames);
    const QStringList files = recorder.Files();
    recorder.Close();
    return files;
}

// Checks each part's frame count and that the frames run on across the parts.
void ExpectParts(const QStringList& files, const std::vector<int>& counts, std::int64_t budget)
{
    ASSERT_EQ(files.size(), static_cast<int>(counts.size()));
    int next = 0;
    for (int i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].toStdString());
        const AviReadBack r = ReadAvi(files[i]);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.headerFrames, counts[i]);
        EXPECT_EQ(r.packets, counts[i]);
        EXPECT_NEAR(r.fps, 25.0, 1e-9);
        EXPECT_LE(QFileInfo(files[i]).size(), budget);
        for (const QImage& frame : r.frames) EXPECT_EQ(frame.pixelColor(0, 0).green(), Level(next++));
    }
}

TEST(AviRecorderParts, UncompressedRecordingContinuesInNumberedParts)
{
    const std::int64_t budget = ThreeFrameBudget();
    const QString name = PathIn(QStringLiteral("X.avi"));
    // The first file is the one the caller named: it is replaced.
    {
        QFile old(name);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old recording");
    }
    const QStringList files = RecordParts(name, oscura_avi::FOURCC_DIB, budget, 8);
    EXPECT_EQ(files, (QStringList{name, PathIn(QStringLiteral("X_1.avi")), PathIn(QStringLiteral("X_2.avi"))}));
    ExpectParts(files, {3, 3, 2}, budget);
}

TEST(AviRecorderParts, PartNeverReplacesAnExistingFile)
{
    const std::int64_t budget = ThreeFrameBudget();
    const QString taken = PathIn(QStringLiteral("X_1.avi"));
    {
        QFile keep(taken);
        ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
        keep.write("someone else's file");
    }
    const QString name = PathIn(QStringLiteral("X.avi"));
    const QStringList files = RecordParts(name, oscura_avi::FOURCC_DIB, budget, 7);
    EXPECT_EQ(files, (QStringList{name, PathIn(QStringLiteral("X_2.avi")), PathIn(QStringLiteral("X_3.avi"))}));
    ExpectParts(files, {3, 3, 1}, budget);
    QFile keep(taken);
    ASSERT_TRUE(keep.open(QIODevice::ReadOnly));
    EXPECT_EQ(keep.readAll(), QByteArray("someone else's file"));
}

TEST(AviRecorderParts, CompressedRecordingIsNeverSplit)
{
    const QString name = PathIn(QStringLiteral("Y.avi"));
    const QStringList files =
        RecordParts(name, oscura_avi::MakeFourcc('H', 'F', 'Y', 'U'), ThreeFrameBudget(), 8);
    EXPECT_EQ(files, QStringList{name});
    EXPECT_EQ(ReadAvi(name).packets, 8);
    EXPECT_FALSE(QFileInfo::exists(PathIn(QStringLiteral("Y_1.avi"))));
}

TEST(AviRecorderParts, TwoGibibytePartsCountPaddedRowsAndIndex)
{
    // 1280 x 1024: 2147483648 / 3932160 = 546 frames; the chunk and index bytes
    // still leave room for 546.
    EXPECT_EQ(oscura_avi::FramesPerPart(CAviRecorder::kPartBudget, 1280, 1024), 546);
    // A 2591-pixel row is stored as 7776 bytes, not 7773.
    const std::int64_t perFrame = oscura_avi::UncompressedFrameBytes(2591, 1944);
    EXPECT_EQ(perFrame, 7776LL * 1944 + 32);
}

} // namespace
