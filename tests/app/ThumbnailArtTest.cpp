// One thumbnail cell: the fit rule, the reduced JPEG decoding and the pixels drawn
// for stills, missing files, raw files and videos.
#include "TestAvi.h"
#include "ThumbnailArt.h"
#include "ThumbnailWorkers.h"

#include "engine/FileTypes.h"
#include "engine/ImageEngine.h"
#include "engine/LqImage.h"
#include "platform/NativeNames.h"

#include "platform/SkinResources.h"
#include "testsupport/CraftedPictures.h"
#include "testsupport/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

using testsupport::PixelAt;

namespace {

const QColor kGround(149, 149, 149);
const QColor kRawArt(20, 40, 200);
const QColor kMissingArt(200, 30, 30);
const QColor kVideoArt(30, 170, 60);

// Skin art of known colours in a folder of the test.
class ThumbnailArtTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = testsupport::TempRoot() + "/pics/";
        QDir().mkpath(folder);
        const QString skin = testsupport::TempRoot() + "/skin/";
        QDir().mkpath(skin);
        Solid(100, 80, kRawArt).save(skin + "raw.bmp", "BMP");
        Solid(100, 80, kMissingArt).save(skin + "file_not_exist.bmp", "BMP");
        Solid(200, 180, kVideoArt).save(skin + "378.png", "PNG");
        SetSkinFolder(skin);
    }
    void TearDown() override { SetSkinFolder(QString()); }

    static QImage Solid(int w, int h, const QColor& c)
    {
        QImage image(w, h, QImage::Format_RGB888);
        image.fill(c);
        return image;
    }

    QImage Make(const QString& path, BOOL* result = nullptr)
    {
        QImage slot;
        const BOOL ok = MakeThumbnail(slot, kThumbWidth, kThumbHeight, path);
        if (result) *result = ok;
        return slot;
    }

    QString folder;
};

TEST(FitRect, PlacesPicturesInTheCell)
{
    struct Row {
        int w, h;
        RECT expected;
    } rows[] = {
        {640, 480, {0, 2, 100, 77}},   // scaled by its width
        {50, 40, {25, 20, 75, 60}},    // fits: centred, unscaled
        {99, 79, {0, 0, 99, 79}},      // fits, odd margins truncated
        {100, 80, {0, 0, 100, 80}},    // exactly the cell: scale 1
        {80, 400, {42, 0, 58, 80}},    // scaled by its height
        {2592, 1944, {0, 2, 100, 77}}, // a camera picture
        {1, 1, {49, 39, 50, 40}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.w << " x " << r.h);
        EXPECT_EQ(GetFitRect(r.w, r.h, 100, 80), r.expected);
    }
}

TEST(FitRect, JpegReductionKeepsAtLeastTheFit)
{
    struct Row {
        int w, h, fitW, fitH, factor;
    } rows[] = {
        {2592, 1944, 100, 75, 8}, {640, 480, 100, 75, 4}, {300, 240, 100, 80, 2},
        {150, 120, 100, 80, 1},   {50, 40, 50, 40, 1},    {801, 600, 100, 75, 8},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.w << " x " << r.h);
        const int k = JpegReductionFor(r.w, r.h, r.fitW, r.fitH);
        EXPECT_EQ(k, r.factor);
        EXPECT_GE((r.w + k - 1) / k, r.fitW);
        EXPECT_GE((r.h + k - 1) / k, r.fitH);
    }
}

TEST_F(ThumbnailArtTest, JpegFrameHeaderGivesItsSize)
{
    const QString path = folder + "a.jpg";
    ASSERT_TRUE(Solid(321, 123, Qt::yellow).save(path, "JPG"));
    int w = 0;
    int h = 0;
    ASSERT_TRUE(ReadJpegSize(path, w, h));
    EXPECT_EQ(w, 321);
    EXPECT_EQ(h, 123);
    QFile png(folder + "b.jpg");
    ASSERT_TRUE(Solid(4, 4, Qt::red).save(png.fileName(), "PNG"));
    EXPECT_FALSE(ReadJpegSize(png.fileName(), w, h));
}

TEST_F(ThumbnailArtTest, SmallStillIsDrawnUnscaledThreePixelsLow)
{
    const QString path = folder + "small.png";
    ASSERT_TRUE(Solid(50, 40, QColor(250, 0, 0)).save(path, "PNG"));
    BOOL ok = FALSE;
    const QImage cell = Make(path, &ok);
    EXPECT_TRUE(ok);
    ASSERT_EQ(cell.size(), QSize(100, 80));
    EXPECT_EQ(cell.format(), QImage::Format_RGB888);
    // (25, 23) to (75, 63), the rest grey with a grey border.
    EXPECT_EQ(testsupport::CountPixelsNear(cell, QColor(250, 0, 0), 0), 50 * 40);
    EXPECT_EQ(testsupport::CountPixelsNear(cell, QColor(250, 0, 0), 0, QRect(25, 23, 50, 40)), 50 * 40);
    EXPECT_EQ(PixelAt(cell, 24, 23), kGround);
    EXPECT_EQ(PixelAt(cell, 25, 22), kGround);
    EXPECT_EQ(PixelAt(cell, 0, 0), kGround);
    EXPECT_EQ(PixelAt(cell, 99, 79), kGround);
}

TEST_F(ThumbnailArtTest, LargeJpegIsReducedAndFitted)
{
    // Left half blue, right half green; a reduced decode keeps the halves.
    QImage image(640, 480, QImage::Format_RGB888);
    image.fill(QColor(0, 0, 255));
    for (int y = 0; y < 480; ++y)
        for (int x = 320; x < 640; ++x) image.setPixelColor(x, y, QColor(0, 255, 0));
    const QString path = folder + "big.JPG";
    ASSERT_TRUE(image.save(path, "JPG", 95));
    const QImage cell = Make(path);
    // Fit (0, 2, 100, 77) drawn at rows 5 to 79.
    EXPECT_LE(testsupport::ColorDistance(PixelAt(cell, 20, 40), QColor(0, 0, 255)), 24);
    EXPECT_LE(testsupport::ColorDistance(PixelAt(cell, 80, 40), QColor(0, 255, 0)), 24);
    EXPECT_LE(testsupport::ColorDistance(PixelAt(cell, 20, 6), QColor(0, 0, 255)), 24);
    EXPECT_EQ(PixelAt(cell, 50, 3), kGround);
}

TEST_F(ThumbnailArtTest, PlaceholdersForMissingDamagedAndRawFiles)
{
    QFile truncated(folder + "cut.jpg");
    {
        QImage image = Solid(64, 48, Qt::white);
        ASSERT_TRUE(image.save(truncated.fileName(), "JPG"));
        ASSERT_TRUE(truncated.open(QIODevice::ReadWrite));
        truncated.resize(truncated.size() / 2); // no end marker any more
        truncated.close();
    }
    QFile junk(folder + "junk.png");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();

    struct Row {
        QString path;
        QColor art;
    } rows[] = {
        {folder + "gone.jpg", kMissingArt},
        {folder + "gone.bmp", kMissingArt},
        {truncated.fileName(), kMissingArt},
        {junk.fileName(), kMissingArt},
        {folder + "sensor.RAW", kRawArt},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path.toStdString());
        BOOL ok = FALSE;
        const QImage cell = Make(r.path, &ok);
        EXPECT_TRUE(ok);
        // The 100 x 80 art fills the cell from row 3; the border stays grey.
        EXPECT_EQ(PixelAt(cell, 50, 40), r.art);
        EXPECT_EQ(PixelAt(cell, 1, 4), r.art);
        EXPECT_EQ(PixelAt(cell, 50, 2), kGround);
        EXPECT_EQ(PixelAt(cell, 0, 40), kGround);
    }
}

// Small files whose headers claim huge pictures, and a whole picture too large to
// decode for a thumbnail (8300 x 8300 colour with alpha, 276 MB of samples, in a
// file of 170 KB), get the unreadable-file picture without being decoded: the
// process's peak memory stays where it was.
TEST_F(ThumbnailArtTest, PicturesTooLargeForAThumbnailGetTheUnreadableArtUndecoded)
{
    const struct {
        const char* name;
        QByteArray bytes;
    } rows[] = {
        {"claims.png", crafted::PngHeaderOnly(32767, 32767, 16, 6)},
        {"claims.tif", crafted::TiffHeaderOnly(32767, 32767, 16, 4)},
        {"claims.bmp", crafted::BmpHeaderOnly(30000, 30000, 24)},
        {"whole.png", crafted::PngOfZeros(8300, 8300, 8, 6, 4)},
    };
    const bool peakResets = crafted::ResetPeakResident();
    const qint64 peakBefore = crafted::PeakResidentKiB();
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(crafted::WriteFile(folder + r.name, r.bytes));
        BOOL ok = FALSE;
        const QImage cell = Make(folder + r.name, &ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(PixelAt(cell, 50, 40), kMissingArt);
    }
    const qint64 grownKiB = crafted::PeakResidentKiB() - peakBefore;
    EXPECT_LT(grownKiB, 64 * 1024) << (peakResets ? "" : "(peak not reset: growth since the start)");
}

// A grey picture just within the thumbnail limit (16000 x 16000, 256 MB) is drawn,
// scaled down before it is turned into colour: the build takes about the picture
// once, not three times more for a colour copy of it.
TEST_F(ThumbnailArtTest, AGreyPictureWithinTheLimitIsScaledBeforeItIsColoured)
{
    ASSERT_TRUE(crafted::WriteFile(folder + "grey.png", crafted::PngOfZeros(16000, 16000, 8, 0, 1)));
    const bool peakResets = crafted::ResetPeakResident();
    const qint64 peakBefore = crafted::PeakResidentKiB();
    BOOL ok = FALSE;
    const QImage cell = Make(folder + "grey.png", &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(PixelAt(cell, 50, 40), QColor(0, 0, 0)) << "the picture, not a placeholder";
    const qint64 grownMiB = (crafted::PeakResidentKiB() - peakBefore) / 1024;
    EXPECT_LT(grownMiB, 512) << (peakResets ? "" : "(peak not reset: growth since the start)");
}

// A picture whose name holds bytes that are not UTF-8 (\xff\xfe) is listed, drawn
// and opened, whatever decoder reads it: the JPEG reduced, PNG and TIFF through
// OpenCV, GIF through Magick++.
TEST_F(ThumbnailArtTest, PicturesWhoseNamesAreNotUtf8AreListedDrawnAndOpened)
{
    const QColor blue(0, 0, 250);
    CImageEngine* engine = CImageEngine::Create();
    for (const char* ext : {"jpg", "png", "tif", "gif"}) {
        SCOPED_TRACE(ext);
        const QString staged = folder + "staged." + ext;
        const LqImage picture(cv::Mat(48, 64, CV_8UC3, cv::Scalar(250, 0, 0)));
        ASSERT_TRUE(picture.Save(staged, FindType(ext))) << picture.GetLastError().toStdString();
        const qint64 bytes = QFileInfo(staged).size();
        const QByteArray native = QFile::encodeName(folder) + "\xFF\xFE." + ext;
        ASSERT_EQ(std::rename(QFile::encodeName(staged).constData(), native.constData()), 0);

        std::vector<ListedFile> listed;
        ASSERT_TRUE(ListPictureFolder(folder, listed));
        const auto found = std::find_if(listed.begin(), listed.end(),
                                        [&native](const ListedFile& f) { return NativeFileName(f.path) == native; });
        ASSERT_NE(found, listed.end()) << "not listed under its own bytes";
        EXPECT_EQ(found->size, bytes);

        BOOL drawn = FALSE;
        const QImage cell = Make(found->path, &drawn);
        EXPECT_TRUE(drawn);
        EXPECT_LE(testsupport::ColorDistance(PixelAt(cell, 50, 40), blue), 12) << "the picture, not a placeholder";

        EXPECT_TRUE(engine->OpenImage(found->path, TRUE)) << engine->GetLastOpenError().toStdString();
        int width = 0, height = 0;
        engine->GetImageSize(width, height);
        EXPECT_EQ(width, 64);
        EXPECT_EQ(height, 48);
        ImageFileInfo info;
        engine->GetImageFileInfo(info);
        EXPECT_EQ(info.fileSize, bytes) << "the file's size in its information";
        ::unlink(native.constData());
    }
    CImageEngine::Destroy(engine);
}

TEST_F(ThumbnailArtTest, WithoutTheMissingFileArtOnlyGroundAndBorderShow)
{
    QFile::remove(testsupport::TempRoot() + "/skin/file_not_exist.bmp");
    BOOL ok = FALSE;
    const QImage cell = Make(folder + "gone.png", &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(testsupport::CountPixelsNear(cell, kGround), 100 * 80);
}

TEST_F(ThumbnailArtTest, UnknownTypeLeavesTheSlot)
{
    QImage slot = Solid(100, 80, Qt::magenta);
    EXPECT_FALSE(MakeThumbnail(slot, 100, 80, folder + "notes.txt"));
    EXPECT_EQ(PixelAt(slot, 50, 40), QColor(Qt::magenta));
}

TEST_F(ThumbnailArtTest, VideoShowsItsSecondFrameInAFilmStrip)
{
    const QString path = folder + "clip.avi";
    ASSERT_TRUE(testavi::WriteAvi(path, 40, 30, {QColor(200, 0, 0), QColor(0, 0, 200), QColor(0, 200, 0)}));
    BOOL ok = FALSE;
    const QImage cell = Make(path, &ok);
    EXPECT_TRUE(ok);
    // Frame 1 (blue) fitted unscaled at (30, 28)..(70, 58) on white.
    EXPECT_EQ(PixelAt(cell, 50, 40), QColor(0, 0, 200));
    EXPECT_EQ(PixelAt(cell, 20, 40), QColor(Qt::white));
    // Bands of RGB(44,44,44) with white holes; the border stays grey.
    EXPECT_EQ(PixelAt(cell, 10, 1), QColor(44, 44, 44));
    EXPECT_EQ(PixelAt(cell, 10, 78), QColor(44, 44, 44));
    EXPECT_EQ(PixelAt(cell, 4, 4), QColor(Qt::white));
    EXPECT_EQ(PixelAt(cell, 94, 75), QColor(Qt::white));
    EXPECT_EQ(PixelAt(cell, 9, 4), QColor(44, 44, 44));
    EXPECT_EQ(PixelAt(cell, 0, 4), kGround);
    // Nothing is written beside the video.
    EXPECT_FALSE(QFile::exists(path + ".bmp"));
}

TEST_F(ThumbnailArtTest, OneFrameVideoShowsThatFrame)
{
    const QString path = folder + "one.avi";
    ASSERT_TRUE(testavi::WriteAvi(path, 40, 30, {QColor(0, 150, 150)}));
    EXPECT_EQ(PixelAt(Make(path), 50, 40), QColor(0, 150, 150));
}

TEST_F(ThumbnailArtTest, UnreadableVideoGetsTheVideoPlaceholder)
{
    QFile f(folder + "broken.avi");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    for (const QString& path : {f.fileName(), folder + "missing.avi"}) {
        SCOPED_TRACE(path.toStdString());
        BOOL ok = TRUE;
        const QImage cell = Make(path, &ok);
        EXPECT_FALSE(ok);
        ASSERT_EQ(cell.size(), QSize(100, 80));
        EXPECT_EQ(PixelAt(cell, 50, 40), kVideoArt);
    }
}

} // namespace
