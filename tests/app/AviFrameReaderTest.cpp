// The first frames of a video, read with FFmpeg and handed out as a bitmap in memory.
#include "AviFrameReader.h"
#include "TestAvi.h"

#include "testsupport/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Reads four bytes, lowest first, from the top one down: 66 07 00 00 (hex) gives 0x766 = 1894. The
// cast to uchar keeps bytes above 127 from being sign-extended. The caller must make sure that at
// + 3 lies inside the array.
quint32 Le32(const QByteArray& b, int at)
{
    quint32 v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uchar>(b[at + i]);
    return v;
}

class AviFrameReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = testsupport::TempRoot() + "/videos/";
        QDir().mkpath(folder);
    }
    QString folder;
};

TEST_F(AviFrameReaderTest, ReadsTheRequestedFrameAsAPaddedBottomUpBitmap)
{
    // 30 pixels of 3 bytes: rows of 90 bytes padded to 92.
    const QString path = folder + "clip.avi";
    ASSERT_TRUE(testavi::WriteAvi(path, 30, 20, {QColor(10, 20, 30), QColor(200, 100, 50), QColor(1, 2, 3)},
                                  QColor(255, 255, 0)));
    CAviFrameReader reader;
    ASSERT_TRUE(reader.Open(path));
    EXPECT_EQ(reader.Width(), 30);
    EXPECT_EQ(reader.Height(), 20);
    // Frames count from 0, so this is the second colour of the list, (200, 100, 50), which the
    // pixel check below looks for.
    ASSERT_TRUE(reader.ReadFrame(1));
    QByteArray bmp;
    ASSERT_TRUE(reader.SaveBitmap(bmp));
    // A 14-byte file header and a 40-byte info header make 54, and 20 rows of 92 bytes make 1840:
    // 1894 in all. Being fatal, the check also protects the fixed offsets read next.
    ASSERT_EQ(bmp.size(), 54 + 92 * 20);
    EXPECT_EQ(bmp.left(2), QByteArray("BM"));
    EXPECT_EQ(Le32(bmp, 2), static_cast<quint32>(bmp.size()));
    EXPECT_EQ(Le32(bmp, 10), 54u);
    EXPECT_EQ(Le32(bmp, 18), 30u);
    EXPECT_EQ(Le32(bmp, 22), 20u); // positive: bottom-up

    const QImage image = QImage::fromData(bmp, "BMP");
    ASSERT_EQ(image.size(), QSize(30, 20));
    EXPECT_EQ(image.pixelColor(29, 19), QColor(200, 100, 50)); // bottom rows: the frame colour
    EXPECT_EQ(image.pixelColor(0, 0), QColor(255, 255, 0));    // top rows stay on top
    reader.Close();
    // The array still holds the earlier bitmap, so the false result shows that Close dropped the
    // frame.
    EXPECT_FALSE(reader.SaveBitmap(bmp));
}

TEST_F(AviFrameReaderTest, ShortVideoGivesItsLastFrame)
{
    const QString path = folder + "one.avi";
    ASSERT_TRUE(testavi::WriteAvi(path, 16, 8, {QColor(90, 80, 70)}));
    CAviFrameReader reader;
    ASSERT_TRUE(reader.Open(path));
    // The clip has frame 0 alone; asking for frame 1 runs past the end and succeeds with the last
    // frame decoded.
    ASSERT_TRUE(reader.ReadFrame(1));
    QByteArray bmp;
    ASSERT_TRUE(reader.SaveBitmap(bmp));
    EXPECT_EQ(QImage::fromData(bmp, "BMP").pixelColor(8, 4), QColor(90, 80, 70));
    // Reading again starts from the beginning.
    ASSERT_TRUE(reader.ReadFrame(0));
    // A negative index is refused even though the video is open and readable.
    EXPECT_FALSE(reader.ReadFrame(-1));
}

TEST_F(AviFrameReaderTest, RefusesWhatIsNoReadableAvi)
{
    QFile junk(folder + "junk.avi");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(2048, '\x7f'));
    junk.close();
    // A playlist dressed as a video must not lead the reader anywhere else.
    QFile playlist(folder + "list.avi");
    ASSERT_TRUE(playlist.open(QIODevice::WriteOnly));
    playlist.write("#EXTM3U\n#EXTINF:1,\nfile:///etc/hostname\n");
    playlist.close();
    QDir().mkpath(folder + "dir.avi");

    // Five kinds of bad input: bytes that are no video, a playlist, a folder, a missing file, and
    // a name with FFmpeg's concat: protocol in front, which must be taken as a plain file name.
    for (const QString& path : {junk.fileName(), playlist.fileName(), folder + "dir.avi", folder + "none.avi",
                                QStringLiteral("concat:") + junk.fileName()}) {
        SCOPED_TRACE(path.toStdString());
        CAviFrameReader reader;
        EXPECT_FALSE(reader.Open(path));
        // After a failed Open the later calls must fail too, and the array must stay empty.
        EXPECT_FALSE(reader.ReadFrame(0));
        QByteArray bmp;
        EXPECT_FALSE(reader.SaveBitmap(bmp));
        EXPECT_TRUE(bmp.isEmpty());
    }
}

} // namespace
