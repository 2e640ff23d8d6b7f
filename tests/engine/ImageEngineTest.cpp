/*
 * Checks the image engine through its public calls, from opening and saving pictures to
 * adjustments, stamps, ruler settings and notes. A typical test makes a small picture file under
 * the temporary root, opens it in a fresh engine, and compares what the engine reports or writes
 * with values worked out by hand. Written files are read back by other means where it matters:
 * libtiff for sample depth, QImage or a second engine for the blank canvas, IniFile for settings
 * and notes. OpenImage comes first in these tests, because the current picture and its file
 * information feed the later saves and notes. The helpers at the top build the files, and the
 * NoteTest fixture at the end prepares two pictures that differ in folder but share name and time.
 */
#include "EngineTestImages.h"
#include "EngineFakes.h"
#include "engine/ImageEngine.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "testsupport/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>
#include <sys/mman.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

using namespace enginetest;

namespace {

// Goes through Create and not GetInstance, so the tests do not share the singleton's zoom, stamp
// or current picture. The canvas tests need two such separate engines side by side.
EnginePtr NewEngine()
{
    return EnginePtr(CImageEngine::Create());
}

QString Temp(const QString& name)
{
    return testsupport::TempRoot() + "/" + name;
}

// The format comes from formatId and not from the extension in name, so the caller has to keep the
// two in step. A failed save is recorded with EXPECT, since ASSERT cannot be used in a function
// that returns a value; the path is returned even then.
QString SavePicture(const cv::Mat& pixels, const QString& name, int formatId)
{
    const QString path = Temp(name);
    LqImage picture(pixels);
    EXPECT_TRUE(picture.Save(path, formatId)) << picture.GetLastError().toStdString();
    return path;
}

// ReadWrite opens the file without truncating it, so the contents stay as they were. A failed
// ASSERT leaves this helper but not the test that called it.
void SetModified(const QString& path, const QDateTime& when)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

// A 16-bit TIFF written with libtiff directly, as the camera library writes them.
QString WriteDeepTiff(const QString& name, int w, int h, int spp)
{
    const QString path = Temp(name);
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    EXPECT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, spp);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
    // Contiguous layout interleaves the samples, so one scanline holds w * spp values and the
    // plane argument of TIFFWriteScanline is 0.
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, spp == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    std::vector<uint16_t> row(static_cast<size_t>(w * spp));
    for (int y = 0; y < h; ++y) {
        // The low byte carries information on purpose. In row 0, sample 4 is 0x1000 * 2 + 4 =
        // 0x2004; in row 2, sample 0 is 0x1000 + 32 = 0x1020. UneditedDeepTiffKeepsItsSamples
        // repeats this formula for row 0, so the two have to change together.
        for (int i = 0; i < w * spp; ++i) row[i] = static_cast<uint16_t>(0x1000 * (i % 3 + 1) + y * 16 + i);
        TIFFWriteScanline(tif, row.data(), y, 0);
    }
    // Closing writes the TIFF directory; before this the file cannot be opened as a picture.
    TIFFClose(tif);
    return path;
}

// At most one of the two row vectors is filled: firstRow16 for 16-bit samples, firstRow8 for other
// depths. If the file cannot be opened, the numbers stay 0 and both rows stay empty, which makes
// the caller's depth checks fail.
struct TiffRead {
    uint16_t bitsPerSample = 0, samplesPerPixel = 0, photometric = 0;
    std::vector<uint16_t> firstRow16;
    std::vector<uint8_t> firstRow8;
};

TiffRead ReadTiff(const QString& path)
{
    TiffRead r;
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tif) return r;
    TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &r.bitsPerSample);
    TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &r.samplesPerPixel);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &r.photometric);
    // The scanline size is in bytes: 5 pixels of three 16-bit samples give 30 bytes, hence 15
    // values after the division by 2 below. libtiff has already put the samples in the machine's
    // byte order, so a plain memcpy is enough.
    std::vector<uint8_t> buf(static_cast<size_t>(TIFFScanlineSize(tif)));
    if (TIFFReadScanline(tif, buf.data(), 0, 0) >= 0) {
        if (r.bitsPerSample == 16) {
            r.firstRow16.resize(buf.size() / 2);
            std::memcpy(r.firstRow16.data(), buf.data(), buf.size());
        } else {
            r.firstRow8 = buf;
        }
    }
    TIFFClose(tif);
    return r;
}

} // namespace

// A good picture is opened first, so that the later HasImage check shows a refused open dropping
// the current picture, not merely failing to set one.
TEST(ImageEngine, OpenWithoutExtensionLeavesNoImage)
{
    auto engine = NewEngine();
    const QString bmp = SavePicture(ColourRamp(8, 8), "a.bmp", IMAGE_FORMAT_BMP);
    ASSERT_TRUE(engine->OpenImage(bmp, TRUE));
    ASSERT_TRUE(engine->HasImage());
    const QString bare = Temp("noext");
    // The copy holds the bytes of a valid BMP, so the refusal can come from the name alone.
    ASSERT_TRUE(QFile::copy(bmp, bare));
    EXPECT_FALSE(engine->OpenImage(bare, TRUE));
    EXPECT_FALSE(engine->HasImage());
    EXPECT_FALSE(engine->OpenImage(QString(), TRUE));
    // A dot in the folder name gives no extension either.
    QDir().mkpath(Temp("dir.bmp"));
    const QString inDottedFolder = Temp("dir.bmp/picture");
    ASSERT_TRUE(QFile::copy(bmp, inDottedFolder));
    EXPECT_FALSE(engine->OpenImage(inDottedFolder, TRUE));
}

TEST(ImageEngine, CapitalExtensionUsesItsFormat)
{
    auto engine = NewEngine();
    const QString path = SavePicture(ColourRamp(16, 9), "UPPER.JPG", IMAGE_FORMAT_JPG);
    ASSERT_TRUE(engine->OpenImage(path, TRUE));
    EXPECT_EQ(engine->GetCurrentImage().GetType(), IMAGE_FORMAT_JPG);
    int w = 0, h = 0;
    engine->GetImageSize(w, h);
    EXPECT_EQ(w, 16);
    // Width and height differ, so a swap of the two would be noticed.
    EXPECT_EQ(h, 9);
}

// After a failed open the current picture is gone while the base copy, the revert copy and the
// zoom of the earlier picture remain. Code that runs after a failure has to ask HasImage and not
// rely on the base copy being invalid.
TEST(ImageEngine, FailedOpenKeepsBaseRevertInfoAndZoom)
{
    auto engine = NewEngine();
    const QString good = SavePicture(ColourRamp(12, 10), "good.png", IMAGE_FORMAT_PNG);
    ASSERT_TRUE(engine->OpenImage(good, TRUE));
    engine->SetZoom(2.0f);
    ImageFileInfo before;
    engine->GetImageFileInfo(before);
    const QString bad = Temp("bad.png");
    ASSERT_TRUE(WriteBytes(bad, "not a png"));
    EXPECT_FALSE(engine->OpenImage(bad, TRUE));
    EXPECT_FALSE(engine->HasImage());
    EXPECT_TRUE(engine->GetBaseImage().IsValid());
    EXPECT_TRUE(engine->GetRevertImage().IsValid());
    EXPECT_FLOAT_EQ(engine->GetZoom(), 2.0f);
    ImageFileInfo after;
    engine->GetImageFileInfo(after); // nothing is copied without a current image
    EXPECT_TRUE(after.path.isEmpty());
    // Impossible sizes as markers: GetImageSize leaves its arguments alone when there is no
    // current picture, so callers must initialise them.
    int w = -5, h = -5;
    engine->GetImageSize(w, h);
    EXPECT_EQ(w, -5);
    EXPECT_EQ(h, -5);
}

TEST(ImageEngine, OpenResetsZoomStampAndAdjustments)
{
    auto engine = NewEngine();
    const QString path = SavePicture(ColourRamp(12, 10), "s.bmp", IMAGE_FORMAT_BMP);
    ASSERT_TRUE(engine->OpenImage(path, TRUE));
    engine->SetZoom(3.0f);
    engine->SetStampDate(TRUE);
    engine->SetStampText("hello");
    engine->SetStampColor(RGB(1, 2, 3));
    engine->SetBrightness(40);
    EXPECT_TRUE(engine->IsBrightnessChanged());
    // Changing an adjustment already counts as unsaved work, before any pixel is written to a
    // file.
    EXPECT_FALSE(engine->IsSaved());
    // Opening the same path again is enough for the reset; no different picture is needed.
    ASSERT_TRUE(engine->OpenImage(path, TRUE));
    EXPECT_FLOAT_EQ(engine->GetZoom(), 1.0f);
    EXPECT_FALSE(engine->GetStampSettings().showDate);
    EXPECT_TRUE(engine->GetStampSettings().text.isEmpty());
    EXPECT_EQ(engine->GetStampSettings().color, RGB(1, 2, 3)); // the colour stays
    EXPECT_EQ(engine->Adjustments().brightness.load(), 0);
    EXPECT_FALSE(engine->IsBrightnessChanged());
}

TEST(ImageEngine, FileInformation)
{
    auto engine = NewEngine();
    const QString path = SavePicture(GreyRamp(20, 10), "info.bmp", IMAGE_FORMAT_BMP);
    // 2560 bytes, whatever the writer's header: trailing bytes after the pixels.
    QByteArray bytes = ReadBytes(path);
    // If the file were already this long, nothing would be appended and the fixed size checked
    // below would not hold.
    ASSERT_LT(bytes.size(), 2560);
    bytes.append(QByteArray(2560 - bytes.size(), '\0'));
    ASSERT_TRUE(WriteBytes(path, bytes));
    // A QDateTime built without a zone is local time, and the text checked below is local time
    // too, so the test does not depend on the machine's time zone.
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9));
    SetModified(path, when);
    ASSERT_TRUE(engine->OpenImage(path, TRUE));
    ImageFileInfo info;
    engine->GetImageFileInfo(info);
    EXPECT_EQ(info.path, path);
    EXPECT_EQ(info.fileName, "info.bmp");
    EXPECT_EQ(info.modifiedText, "2024/03/05/ 14:07:09");
    EXPECT_EQ(info.modifiedTime, when.toSecsSinceEpoch());
    EXPECT_EQ(info.width, 20);
    EXPECT_EQ(info.height, 10);
    EXPECT_EQ(info.bitsPerPixel, 8);
    EXPECT_EQ(info.fileSize, 2560);
    // 2560 / 1024 = 2.5, shown with one decimal.
    EXPECT_EQ(info.sizeText, "2.5 KB");
    EXPECT_TRUE(info.note.isEmpty());

    // Changes the recorded path and the file name taken from it; the picture stays open although
    // it was not loaded from there.
    engine->SetImagePath("/elsewhere/renamed.bmp");
    engine->GetImageFileInfo(info);
    EXPECT_EQ(info.fileName, "renamed.bmp");
    // An empty path is ignored, so the path set before it remains.
    engine->SetImagePath(QString());
    engine->GetImageFileInfo(info);
    EXPECT_EQ(info.path, "/elsewhere/renamed.bmp");
}

// What an engine that knows nothing of the canvas gets from the file: a decode.
struct Opened {
    bool ok = false;
    LqImage picture;
    ImageFileInfo info;
};

// The result owns its own picture object and information, so it can still be compared after the
// engine has opened something else. When the open fails, info keeps its defaults, because
// GetImageFileInfo copies nothing without a current picture.
Opened OpenIn(CImageEngine& engine, const QString& path)
{
    Opened o;
    o.ok = engine.OpenImage(path, TRUE) != FALSE;
    o.picture = engine.GetCurrentImage();
    engine.GetImageFileInfo(o.info);
    return o;
}

void ExpectSameOpen(const Opened& shown, const Opened& decoded)
{
    ASSERT_EQ(shown.ok, decoded.ok);
    // Two failed opens count as equal, and there is no picture left to compare.
    if (!decoded.ok) return;
    const cv::Mat& a = shown.picture.Pixels();
    const cv::Mat& b = decoded.picture.Pixels();
    // Type and size are asserted before the pixels are compared, as an element-wise difference
    // needs matrices of the same shape.
    ASSERT_EQ(a.type(), b.type());
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(MaxDifference(a, b), 0);
    EXPECT_EQ(shown.picture.GetType(), decoded.picture.GetType());
    EXPECT_EQ(shown.picture.GetSourceBpp(), decoded.picture.GetSourceBpp());
    EXPECT_EQ(shown.picture.HasAlpha(), decoded.picture.HasAlpha());
    EXPECT_EQ(shown.info.path, decoded.info.path);
    EXPECT_EQ(shown.info.fileName, decoded.info.fileName);
    EXPECT_EQ(shown.info.modifiedText, decoded.info.modifiedText);
    EXPECT_EQ(shown.info.sizeText, decoded.info.sizeText);
    EXPECT_EQ(shown.info.bitsPerPixel, decoded.info.bitsPerPixel);
    EXPECT_EQ(shown.info.width, decoded.info.width);
    EXPECT_EQ(shown.info.height, decoded.info.height);
    EXPECT_EQ(shown.info.fileSize, decoded.info.fileSize);
}

// The writer made the file itself and the reader did not. What the writer shows for its own canvas
// must be the same, in pixels, depth and file information, as what the reader decodes from disk.
TEST(ImageEngine, BlankCanvasOpensAsTheDecodedFileWould)
{
    ASSERT_TRUE(QDir().mkpath(Temp("canvas")));
    const QString path = Temp("canvas/_Dynmeasure_.jpg");
    auto writer = NewEngine();
    ASSERT_TRUE(writer->WriteBlankCanvas(path, 97, 61));
    const QImage file(path);
    EXPECT_EQ(file.size(), QSize(97, 61));
    EXPECT_TRUE(file.isGrayscale());

    const Opened shown = OpenIn(*writer, path);
    ASSERT_TRUE(shown.ok);
    EXPECT_EQ(shown.picture.GetWidth(), 97);
    EXPECT_EQ(shown.picture.GetHeight(), 61);
    EXPECT_EQ(shown.picture.GetBpp(), 8);
    EXPECT_EQ(cv::countNonZero(shown.picture.Pixels()), 0) << "black";
    EXPECT_EQ(writer->GetBaseImage().GetWidth(), 97) << "base and revert copies are the canvas too";
    EXPECT_EQ(writer->GetRevertImage().GetHeight(), 61);
    auto reader = NewEngine();
    ExpectSameOpen(shown, OpenIn(*reader, path));

    // Written again at another size, then opened once more (a tab switch does).
    ASSERT_TRUE(writer->WriteBlankCanvas(path, 40, 30));
    ASSERT_TRUE(writer->OpenImage(path, TRUE));
    const Opened again = OpenIn(*writer, path);
    // A width of 97 here would mean that the canvas from the first write was still being used.
    EXPECT_EQ(again.picture.GetWidth(), 40);
    ExpectSameOpen(again, OpenIn(*reader, path));

    // A zero width and a folder that does not exist are both reported as failures through the
    // return value.
    EXPECT_FALSE(writer->WriteBlankCanvas(path, 0, 30));
    EXPECT_FALSE(writer->WriteBlankCanvas(Temp("no-such-folder/_Dynmeasure_.jpg"), 40, 30));
}

// Pages of [data, data + bytes) that hold memory.
size_t ResidentPages(const uchar* data, size_t bytes)
{
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    // mincore demands a page-aligned start, so the address is rounded down; the mask works because
    // a page size is a power of two. With 4096-byte pages, data at 0x1010 gives first = 0x1000.
    const uintptr_t first = reinterpret_cast<uintptr_t>(data) & ~(page - 1);
    const uintptr_t end = reinterpret_cast<uintptr_t>(data) + bytes;
    // One byte per page, rounded up. For data at 0x1010 and 5000 bytes, end - first is 5016, and
    // (5016 + 4095) / 4096 gives 2 pages.
    std::vector<unsigned char> resident((end - first + page - 1) / page);
    // A failed call returns a huge count, which cannot be mistaken for the 0 the canvas test hopes
    // for.
    if (mincore(reinterpret_cast<void*>(first), end - first, resident.data()) != 0) return SIZE_MAX;
    // The lowest bit says whether the page is in memory; the other bits have no meaning to rely
    // on.
    return static_cast<size_t>(std::count_if(resident.begin(), resident.end(), [](unsigned char r) { return r & 1; }));
}

// The canvas is opened at every preview start at the camera's full size; until
// something is drawn into it, its pixels take no memory, and drawing works.
TEST(ImageEngine, AnUntouchedCanvasHoldsNoMemoryAndCanBeDrawnOn)
{
    ASSERT_TRUE(QDir().mkpath(Temp("lazy")));
    const QString path = Temp("lazy/_Dynmeasure_.jpg");
    auto engine = NewEngine();
    ASSERT_TRUE(engine->WriteBlankCanvas(path, 2592, 1944));
    ASSERT_TRUE(engine->OpenImage(path, TRUE));
    LqImage canvas = engine->GetCurrentImage();
    const cv::Mat& pixels = canvas.Pixels();
    // ResidentPages takes a single run of bytes, so the rows must lie without gaps. total() counts
    // elements, which equals bytes here because the canvas has one 8-bit channel: 2592 * 1944 =
    // 5038848 bytes, about 1230 pages of 4096. The count has to be taken before the drawing below,
    // which brings pages into memory.
    ASSERT_TRUE(pixels.isContinuous());
    EXPECT_EQ(ResidentPages(pixels.data, pixels.total()), 0u) << "of " << pixels.total() / 4096 << " pages";

    // Once the engine moves on, the copy is the canvas's only owner and is written in place.
    const QString other = SavePicture(GreyRamp(8, 8), "lazy/other.bmp", IMAGE_FORMAT_BMP);
    ASSERT_TRUE(engine->OpenImage(other, TRUE));
    cv::Mat& drawn = canvas.MutablePixels();
    EXPECT_EQ(drawn.data, pixels.data) << "not copied";
    cv::rectangle(drawn, cv::Rect(100, 100, 50, 40), cv::Scalar(200), cv::FILLED);
    // A filled rectangle covers exactly its width times its height, 2000 pixels. The point (120,
    // 120) lies inside it, as x runs from 100 to 149 and y from 100 to 139.
    EXPECT_EQ(cv::countNonZero(drawn), 50 * 40);
    EXPECT_EQ(drawn.at<uchar>(120, 120), 200);

    // Opened again it is black: the drawing was on the copy.
    ASSERT_TRUE(engine->OpenImage(path, TRUE));
    EXPECT_EQ(cv::countNonZero(engine->GetCurrentImage().Pixels()), 0);
}

// The JPEG's DC quantiser (the first entry of its first quantisation table), which
// sets the grey of a flat picture: changing it keeps the file's length.
bool ScaleDcQuantiser(const QString& path)
{
    QByteArray bytes = ReadBytes(path);
    const qsizetype table = bytes.indexOf(QByteArray("\xFF\xDB", 2));
    // The entry lies five bytes past the marker, so a file that ends before it, or has no such
    // table, is refused and left untouched.
    if (table < 0 || table + 5 >= bytes.size()) return false;
    const qsizetype dc = table + 5; // marker, length (2), precision and id
    // The cast matters because char may be signed: a byte of 0xFF would count as -1 and halve to 0
    // in place of 127.
    bytes[dc] = static_cast<char>(quint8(bytes[dc]) / 2);
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// An engine that has written and opened its own canvas must not go on showing black once the file
// holds something else. In each case the writer's second open is compared with that of a fresh
// engine.
TEST(ImageEngine, ACanvasFileChangedSinceWrittenOpensWhatItHolds)
{
    struct Case {
        const char* what;
        std::function<void(const QString&)> change;
    };
    const std::vector<Case> cases = {
        {"rewritten white",
         [](const QString& path) {
             QImage white(64, 48, QImage::Format_Grayscale8);
             white.fill(255);
             ASSERT_TRUE(white.save(path, "JPG"));
         }},
        {"replaced by a colour picture of another size",
         [](const QString& path) {
             LqImage other(ColourRamp(20, 10));
             ASSERT_TRUE(other.Save(path, IMAGE_FORMAT_JPG));
         }},
        {"changed in place, same length, time put back",
         [](const QString& path) {
             const QDateTime written = QFileInfo(path).lastModified();
             // The stored coefficients stay while their step is halved. A black block lies 128
             // below mid-grey, so it now decodes to about 64 below, a dark grey near 64.
             ASSERT_TRUE(ScaleDcQuantiser(path));
             // With the length unchanged and the time put back, neither gives the change away; it
             // shows in the bytes alone. The check after this makes sure the file system kept the
             // exact time.
             SetModified(path, written);
             ASSERT_EQ(QFileInfo(path).lastModified(), written);
         }},
        {"removed", [](const QString& path) { ASSERT_TRUE(QFile::remove(path)); }},
    };
    ASSERT_TRUE(QDir().mkpath(Temp("changed")));
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder for each case keeps the file name the same while no case sees the file of
        // another.
        const QString path = Temp(QStringLiteral("changed/%1/_Dynmeasure_.jpg").arg(n++));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        auto writer = NewEngine();
        ASSERT_TRUE(writer->WriteBlankCanvas(path, 64, 48));
        // The canvas is opened once before the change, so that the writer has already shown it as
        // its current picture.
        ASSERT_TRUE(writer->OpenImage(path, TRUE));
        c.change(path);
        const Opened shown = OpenIn(*writer, path);
        auto reader = NewEngine();
        const Opened decoded = OpenIn(*reader, path);
        ExpectSameOpen(shown, decoded);
        if (decoded.ok) {
            // countNonZero takes a single channel, and reshape(1) turns a colour picture into one
            // without copying. This check makes sure the change was real, since two black pictures
            // would also compare equal.
            EXPECT_GT(cv::countNonZero(decoded.picture.Pixels().reshape(1)), 0) << "not black any more";
        }
    }
}

// The unit is chosen from the byte count before rounding. 1048575 bytes are still below one MB, so
// they show as 1024.0 KB (1023.999 rounded), and one byte more gives 1.0 MB. 5 * 1048576 + 104858
// bytes are just over 5.1 MB.
TEST(ImageEngine, SizeTextThresholds)
{
    const std::pair<qint64, const char*> cases[] = {
        {0, "0 Byte"},        {1023, "1023 Byte"},  {1024, "1.0 KB"},        {1536, "1.5 KB"},
        {1048575, "1024.0 KB"}, {1048576, "1.0 MB"}, {5 * 1048576 + 104858, "5.1 MB"},
    };
    for (const auto& [size, text] : cases) EXPECT_EQ(CImageEngine::FormatSizeText(size), text) << size;

    // Through a real file of 1024 bytes.
    auto engine = NewEngine();
    const QString path = SavePicture(GreyRamp(4, 4), "k.pgm", IMAGE_FORMAT_PNM);
    QByteArray bytes = ReadBytes(path);
    bytes.append(QByteArray(1024 - bytes.size(), '\0')); // trailing bytes after the pixels
    ASSERT_TRUE(WriteBytes(path, bytes));
    ASSERT_TRUE(engine->OpenImage(path, TRUE));
    ImageFileInfo info;
    engine->GetImageFileInfo(info);
    EXPECT_EQ(info.sizeText, "1.0 KB");
}

TEST(ImageEngine, SixteenBitTiffReportsItsDepth)
{
    auto engine = NewEngine();
    const QString rgb = WriteDeepTiff("deep48.tif", 6, 4, 3);
    ASSERT_TRUE(engine->OpenImage(rgb, TRUE));
    ImageFileInfo info;
    engine->GetImageFileInfo(info);
    // Two depths are in play: the information gives that of the file, 16 * 3 = 48, while the
    // picture in memory has 8 bits per sample and therefore 24.
    EXPECT_EQ(info.bitsPerPixel, 48);
    EXPECT_EQ(engine->GetCurrentImage().GetBpp(), 24);

    const QString grey = WriteDeepTiff("deep16.tif", 6, 4, 1);
    ASSERT_TRUE(engine->OpenImage(grey, TRUE));
    engine->GetImageFileInfo(info);
    EXPECT_EQ(info.bitsPerPixel, 16);
    EXPECT_EQ(engine->GetCurrentImage().GetBpp(), 8);
}

// The depth shown for a TIFF is its header's BitsPerSample x SamplesPerPixel,
// whatever the decoder turns the samples into (a palette into colour, a bilevel
// picture into grey).
TEST(ImageEngine, TiffDepthIsBitsPerSampleTimesSamplesPerPixel)
{
    struct Variant {
        const char* name;
        uint16_t bits;
        uint16_t samples;
        uint16_t photometric;
        int expected;
    };
    const Variant variants[] = {
        {"bilevel", 1, 1, PHOTOMETRIC_MINISWHITE, 1}, {"palette4", 4, 1, PHOTOMETRIC_PALETTE, 4},
        {"palette8", 8, 1, PHOTOMETRIC_PALETTE, 8},   {"grey4", 4, 1, PHOTOMETRIC_MINISBLACK, 4},
        {"grey8", 8, 1, PHOTOMETRIC_MINISBLACK, 8},   {"grey16", 16, 1, PHOTOMETRIC_MINISBLACK, 16},
        {"rgb8", 8, 3, PHOTOMETRIC_RGB, 24},          {"rgb16", 16, 3, PHOTOMETRIC_RGB, 48},
        {"rgba8", 8, 4, PHOTOMETRIC_RGB, 32},
    };
    // One engine opens all the variants, so a depth left over from the picture before would fail
    // the next check.
    auto engine = NewEngine();
    const int w = 8, h = 4;
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        const QString path = Temp(QStringLiteral("%1.tif").arg(QLatin1String(v.name)));
        TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
        ASSERT_NE(tif, nullptr);
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, v.bits);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, v.samples);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, v.photometric);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        // RGB accounts for three samples; the fourth has to be declared as an extra sample, here
        // as alpha.
        if (v.samples == 4) {
            const uint16_t extra[] = {EXTRASAMPLE_ASSOCALPHA};
            TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
        }
        // A palette needs 2^bits entries per channel: 16 for 4 bits, where entry 1 is 65535 / 15 =
        // 4369 and entry 15 is 65535. The same array serves red, green and blue, which makes a
        // grey ramp. libtiff takes the entry count from BitsPerSample, so that tag must be set
        // before the colour map.
        std::vector<uint16_t> map(size_t(1) << v.bits);
        if (v.photometric == PHOTOMETRIC_PALETTE) {
            for (size_t i = 0; i < map.size(); ++i) map[i] = static_cast<uint16_t>(i * 65535 / (map.size() - 1));
            TIFFSetField(tif, TIFFTAG_COLORMAP, map.data(), map.data(), map.data());
        }
        // Bits are rounded up to whole bytes: the bilevel row takes 8 bits = 1 byte, palette4 4
        // bytes, rgb16 384 bits = 48 bytes.
        const size_t rowBytes = (size_t(w) * v.bits * v.samples + 7) / 8;
        std::vector<uint8_t> row(rowBytes);
        for (int y = 0; y < h; ++y) {
            // Just varied contents; the samples are not compared later, only the depth and the
            // width.
            for (size_t i = 0; i < rowBytes; ++i) row[i] = static_cast<uint8_t>(i * 37 + y * 11);
            ASSERT_GE(TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0), 0);
        }
        TIFFClose(tif);

        ASSERT_TRUE(engine->OpenImage(path, TRUE)) << engine->GetLastOpenError().toStdString();
        ImageFileInfo info;
        engine->GetImageFileInfo(info);
        EXPECT_EQ(info.bitsPerPixel, v.expected);
        EXPECT_EQ(info.width, w);
    }
}

TEST(ImageEngine, UneditedDeepTiffKeepsItsSamples)
{
    auto engine = NewEngine();
    struct Case {
        int samplesPerPixel;
        uint16_t photometric;
    };
    for (const Case c : {Case{3, PHOTOMETRIC_RGB}, Case{1, PHOTOMETRIC_MINISBLACK}}) {
        const QString src = WriteDeepTiff(QStringLiteral("src%1.tif").arg(c.samplesPerPixel), 5, 3, c.samplesPerPixel);
        ASSERT_TRUE(engine->OpenImage(src, TRUE));
        const QString out = Temp(QStringLiteral("out%1.tif").arg(c.samplesPerPixel));
        ASSERT_TRUE(engine->SaveImageAs(out));
        const TiffRead back = ReadTiff(out);
        EXPECT_EQ(back.bitsPerSample, 16);
        EXPECT_EQ(back.samplesPerPixel, c.samplesPerPixel);
        EXPECT_EQ(back.photometric, c.photometric); // grey stays grey
        const int n = 5 * c.samplesPerPixel;
        ASSERT_EQ(back.firstRow16.size(), static_cast<size_t>(n));
        // Sample 4 must come back as 0x2004. Had it passed through the 8-bit picture and been
        // widened again, its low byte would be lost and it would read 0x2000.
        for (int i = 0; i < n; ++i) EXPECT_EQ(back.firstRow16[i], 0x1000 * (i % 3 + 1) + i) << i;
    }
}

TEST(ImageEngine, EditedDeepTiffIsWidenedFromEightBits)
{
    auto engine = NewEngine();
    const QString src = WriteDeepTiff("e48.tif", 5, 3, 3);
    ASSERT_TRUE(engine->OpenImage(src, TRUE));
    // An edited picture: the 8-bit samples count, each widened to v x 256.
    LqImage edited = engine->GetCurrentImage();
    // OpenCV keeps the channels as blue, green, red, while the TIFF row starts with red. The
    // values therefore come back in reverse: 200 * 256 = 51200, 100 * 256 = 25600, 10 * 256 =
    // 2560.
    edited.MutablePixels().setTo(cv::Scalar(10, 100, 200));
    const QString out = Temp("edited48.tif");
    ASSERT_TRUE(engine->SaveImage(&edited, out));
    const TiffRead back = ReadTiff(out);
    EXPECT_EQ(back.bitsPerSample, 16);
    ASSERT_EQ(back.firstRow16.size(), 15u);
    EXPECT_EQ(back.firstRow16[0], 51200); // red 200
    EXPECT_EQ(back.firstRow16[1], 25600);
    EXPECT_EQ(back.firstRow16[2], 2560);
}

TEST(ImageEngine, EightBitDepthsSaveAs24BitTiff)
{
    auto engine = NewEngine();
    // Recorded depth 32 (a picture with alpha): written with 24 bits, alpha kept on the picture.
    const QString png = Temp("rgba.png");
    LqImage withAlpha(ColourRamp(7, 4));
    // cv::Mat takes rows before columns, so 4 by 7 here matches the picture made as 7 wide and 4
    // high.
    withAlpha.SetAlpha(cv::Mat(4, 7, CV_8UC1, cv::Scalar(9)));
    ASSERT_TRUE(withAlpha.Save(png, IMAGE_FORMAT_PNG));
    ASSERT_TRUE(engine->OpenImage(png, TRUE));
    ImageFileInfo info;
    engine->GetImageFileInfo(info);
    // For this PNG the alpha channel is not counted in the depth shown, whereas the four-sample
    // TIFF tested above shows 32.
    EXPECT_EQ(info.bitsPerPixel, 24);
    const QString out = Temp("w7.tif");
    ASSERT_TRUE(engine->SaveImageAs(out));
    const TiffRead back = ReadTiff(out);
    EXPECT_EQ(back.bitsPerSample, 8);
    EXPECT_EQ(back.samplesPerPixel, 3);
    // 7 pixels of 3 bytes, with no room for a fourth sample.
    ASSERT_EQ(back.firstRow8.size(), 21u);
    const cv::Vec3b first = withAlpha.Pixels().at<cv::Vec3b>(0, 0);
    EXPECT_EQ(back.firstRow8[0], first[2]); // red first, top row first
    EXPECT_EQ(back.firstRow8[2], first[0]);
    EXPECT_TRUE(engine->GetCurrentImage().HasAlpha()); // the writer did not strip the shown picture
}

TEST(ImageEngine, UnwritableTiffPathFails)
{
    auto engine = NewEngine();
    LqImage picture(ColourRamp(7, 3));
    // The capture must start before the save and be closed by GetCapturedStderr, or the output of
    // later tests would be swallowed. The message is searched for and not compared whole, so other
    // text around it does no harm.
    testing::internal::CaptureStderr();
    EXPECT_EQ(engine->SaveAsTiff(Temp("no/such/folder/x.tif"), &picture), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Cannot open file for output.\n"), std::string::npos);
}

// A program killed while it saves a TIFF leaves no hidden copy beside the pictures:
// each save is whole under its name or not there at all. Three kills, each in the
// middle of a run of saves.
TEST(ImageEngine, AKilledTiffSaveLeavesNothingBesideThePictures)
{
    const QString folder = Temp("killed");
    ASSERT_TRUE(QDir().mkpath(folder));
    auto engine = NewEngine();
    // 2400 * 1800 pixels of 3 bytes are 12960000 bytes, which makes a save long enough for a kill
    // to land inside one.
    const cv::Mat pixels = ColourRamp(2400, 1800);
    ASSERT_TRUE(engine->OpenImage(SavePicture(pixels, "big.png", IMAGE_FORMAT_PNG), TRUE));
    for (int run = 0; run < 3; ++run) {
        // The picture is opened before the fork, so the child inherits it and does nothing but
        // save. Its loop has no exit; the child ends by the SIGKILL below.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int n = 0;; ++n) engine->SaveImageAs(QStringLiteral("%1/pic-%2-%3.tif").arg(folder).arg(run).arg(n));
            _exit(0);
        }
        // Killed once two saves are whole: the third is on its way.
        const QString second = QStringLiteral("%1/pic-%2-1.tif").arg(folder).arg(run);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
        while (!QFileInfo::exists(second) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The child is killed and reaped before the check that follows, so a run that reaches its
        // deadline does not leave a process saving on in the background.
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(QFileInfo::exists(second)) << "the saves did not come within three minutes";
    }
    const QRegularExpression saved(QStringLiteral("^pic-[0-2]-[0-9]+\\.tif$"));
    // QDir leaves out names that start with a dot unless Hidden is given, and a left-over hidden
    // copy is just what is being looked for.
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(saved.match(name).hasMatch()) << "left beside the pictures";
        LqImage back;
        ASSERT_TRUE(back.Load(folder + "/" + name, IMAGE_FORMAT_TIF)) << "not a whole picture";
        // The largest difference over all samples is 0, so a file that loads but lost its last
        // rows would still be caught.
        EXPECT_EQ(cv::norm(back.Pixels(), pixels, cv::NORM_INF), 0.0);
    }
}

// The warning informs and does not stop the save: the colour GIF is written all the same.
TEST(ImageEngine, GifWarningOnlyForColourPictures)
{
    auto engine = NewEngine();
    auto& ui = testsupport::Ui();
    LqImage colour(FewColours(10, 6));
    ASSERT_TRUE(engine->SaveImage(&colour, Temp("c.gif")));
    ASSERT_EQ(ui.MessageTexts().size(), 1);
    EXPECT_TRUE(ui.MessageTexts()[0].startsWith("The image will be saved as a true color GIF!\nThis is ok for VexoView"));
    EXPECT_EQ(ui.CallsOf("MessageBox")[0].type, MB_ICONINFORMATION);
    EXPECT_TRUE(QFile::exists(Temp("c.gif")));
    // Ui() hands out one shared recorder, so it is emptied here; otherwise the colour picture's
    // message would still be there when the grey one is checked.
    ui.Clear();
    LqImage grey(GreyRamp(10, 6));
    ASSERT_TRUE(engine->SaveImage(&grey, Temp("g.gif")));
    EXPECT_TRUE(ui.MessageTexts().isEmpty());
}

TEST(ImageEngine, SavedFlagSetOnlyBySuccessfulSaves)
{
    auto engine = NewEngine();
    const QString path = SavePicture(ColourRamp(8, 8), "flag.png", IMAGE_FORMAT_PNG);
    ASSERT_TRUE(engine->OpenImage(path, TRUE));
    EXPECT_TRUE(engine->IsSaved());
    engine->SetContrast(10);
    EXPECT_FALSE(engine->IsSaved());
    // The flag has to stay false after a missing folder and after an unknown extension alike, or
    // unsaved changes could be taken for saved.
    EXPECT_FALSE(engine->SaveImageAs(Temp("missing/dir/x.png")));
    EXPECT_FALSE(engine->IsSaved());
    EXPECT_FALSE(engine->SaveImageAs(Temp("x.unknown")));
    EXPECT_FALSE(engine->IsSaved());
    EXPECT_TRUE(engine->SaveImageAs(Temp("x.png")));
    EXPECT_TRUE(engine->IsSaved());
    EXPECT_FALSE(engine->SaveImage(nullptr, Temp("y.png")));
}

TEST(ImageEngine, SetBrightnessWithoutImageDoesNothing)
{
    auto engine = NewEngine();
    engine->SetBrightness(50);
    EXPECT_EQ(engine->Adjustments().brightness.load(), 0);
    // The refused brightness change does not mark anything as unsaved. SetLevels below is accepted
    // without a picture and does.
    EXPECT_TRUE(engine->IsSaved());
    engine->SetLevels(10, 200); // levels need no image
    short low = 0, high = 0;
    engine->GetLevels(low, high);
    EXPECT_EQ(low, 10);
    EXPECT_EQ(high, 200);
    EXPECT_FALSE(engine->IsSaved());
}

TEST(ImageEngine, SaveWithOverlaysBurnsTheStampIntoTheFileOnly)
{
    auto engine = NewEngine();
    const QString path = SavePicture(cv::Mat(200, 300, CV_8UC3, cv::Scalar(255, 255, 255)), "stamp.bmp",
                                     IMAGE_FORMAT_BMP);
    ASSERT_TRUE(engine->OpenImage(path, TRUE));
    engine->SetZoom(2.0f);
    engine->SetStampText("SAMPLE TEXT");
    engine->SetStampDate(TRUE);
    engine->SetStampColor(RGB(255, 0, 0));
    const QString out = Temp("stamped.bmp");
    ASSERT_TRUE(engine->SaveWithOverlays(out));

    LqImage saved;
    ASSERT_TRUE(saved.Load(out, IMAGE_FORMAT_BMP));
    int reddish = 0;
    for (int y = 0; y < saved.GetHeight(); ++y)
        for (int x = 0; x < saved.GetWidth(); ++x) {
            const cv::Vec3b p = saved.Pixels().at<cv::Vec3b>(y, x);
            // Channels are blue, green, red. The limits are loose because the smoothed edges of
            // letters mix red with the white ground; a pure white pixel fails on green and blue.
            if (p[2] > 200 && p[1] < 120 && p[0] < 120) ++reddish;
        }
    // A low bound and not an exact count, as the number of pixels depends on the font that draws
    // the text.
    EXPECT_GT(reddish, 20); // the stamp is in the file
    const LqImage shown = engine->GetCurrentImage();
    // The comparison gives a mask that is set wherever a channel is not 255, so a count of 0 means
    // the shown picture is still wholly white.
    EXPECT_EQ(cv::countNonZero(shown.Pixels().reshape(1) != 255), 0); // not in the shown picture
    // A successful save with overlays also clears the stamp and puts the zoom back to 1, so the
    // next save does not stamp again.
    EXPECT_FALSE(engine->GetStampSettings().showDate);
    EXPECT_TRUE(engine->GetStampSettings().text.isEmpty());
    EXPECT_FLOAT_EQ(engine->GetZoom(), 1.0f);
    EXPECT_TRUE(engine->IsSaved());
}

TEST(ImageEngine, SaveWithOverlaysWithoutOverlaysKeepsGreyAndDepth)
{
    auto engine = NewEngine();
    const QString src = WriteDeepTiff("plain16.tif", 5, 3, 1);
    ASSERT_TRUE(engine->OpenImage(src, TRUE));
    auto& ui = testsupport::Ui();
    ASSERT_TRUE(engine->SaveWithOverlays(Temp("plain.gif")));
    EXPECT_TRUE(ui.MessageTexts().isEmpty()); // grey: no GIF warning
    // The GIF save just before leaves the open picture's 16-bit depth intact, so the order of the
    // two saves shows that one does not spoil the other.
    ASSERT_TRUE(engine->SaveWithOverlays(Temp("plain16out.tif")));
    EXPECT_EQ(ReadTiff(Temp("plain16out.tif")).bitsPerSample, 16);

    // With a stamp the burned picture is colour: the warning comes first.
    engine->SetStampText("x");
    ASSERT_TRUE(engine->SaveWithOverlays(Temp("stamped.gif")));
    EXPECT_EQ(ui.MessageTexts().size(), 1);
}

TEST(ImageEngine, FailedSaveWithOverlaysShowsTheError)
{
    auto engine = NewEngine();
    const QString path = SavePicture(ColourRamp(8, 8), "f.png", IMAGE_FORMAT_PNG);
    ASSERT_TRUE(engine->OpenImage(path, TRUE));
    // Unlike the SaveImageAs failures above, which are checked by return value, this failure must
    // also reach the user as exactly one message.
    EXPECT_FALSE(engine->SaveWithOverlays(Temp("no/dir/out.png")));
    ASSERT_EQ(testsupport::Ui().MessageTexts().size(), 1);
    EXPECT_FALSE(testsupport::Ui().MessageTexts()[0].isEmpty());
    // A name whose extension names no picture format writes nothing and says so.
    for (const char* name : {"out.nothing", "cells_12.05", "no-extension"}) {
        SCOPED_TRACE(name);
        testsupport::Ui().Clear();
        EXPECT_FALSE(engine->SaveWithOverlays(Temp(name)));
        EXPECT_EQ(testsupport::Ui().MessageTexts(), QStringList{"Unknown file format."});
        EXPECT_FALSE(QFile::exists(Temp(name)));
    }
    EXPECT_TRUE(engine->HasImage());
}

TEST(ImageEngine, SaveAsDialogProposesNameAndSaves)
{
    auto engine = NewEngine();
    auto& ui = testsupport::Ui();
    const QString path = SavePicture(ColourRamp(8, 8), "dlg.wbmp", IMAGE_FORMAT_WBMP);
    ASSERT_TRUE(engine->OpenImage(path, FALSE)); // no file information: the name stays empty
    QString chosen;
    // No file name is queued, so the dialog stands for one the user cancelled: the call returns
    // false and chosen stays as it was.
    EXPECT_FALSE(engine->SaveAsDialog(chosen, TRUE)); // cancelled
    auto calls = ui.CallsOf("GetSaveFileName");
    ASSERT_EQ(calls.size(), 1u);
    // The default extension offered is .wbm, although the opened file ends in .wbmp.
    EXPECT_EQ(calls[0].arguments[1], ".wbm");
    EXPECT_TRUE(chosen.isEmpty());

    ui.QueueFileName(Temp("chosen.png"));
    EXPECT_TRUE(engine->SaveAsDialog(chosen, FALSE));
    EXPECT_EQ(chosen, Temp("chosen.png"));
    EXPECT_TRUE(QFile::exists(chosen));

    auto empty = NewEngine();
    // Without a picture the call is refused, even though chosen still holds a usable path from the
    // save before.
    EXPECT_FALSE(empty->SaveAsDialog(chosen, TRUE));
}

TEST(ImageEngine, RulerSettingsDefaultsAndRoundTrip)
{
    const QString ini = CImageEngine::RulerSettingsPath();
    EXPECT_EQ(ini, GetDataFolder() + "MeasureAttribute.ini");
    {
        // The block lets go of the engine before the file is read, so the settings are looked at
        // after it has finished with them. The defaults checked here need a data folder with no
        // ruler settings in it yet.
        auto engine = NewEngine();
        RulerStyle style;
        engine->GetRulerStyle(style);
        EXPECT_EQ(style.transparent, TRUE);
        EXPECT_EQ(style.pen.lopnColor, 0u);
        EXPECT_EQ(style.brush.lbColor, 0xFEFFFFu);
        EXPECT_EQ(style.pen.lopnStyle, PS_SOLID);
        EXPECT_EQ(style.brush.lbStyle, BS_HOLLOW);
    }
    IniFile written(ini);
    EXPECT_EQ(written.GetString("RulerAttribute", "TransparentBK"), "1");
    EXPECT_EQ(written.GetString("RulerAttribute", "ColorRuler"), "0");
    // The decimal form of 0xFEFFFF: 254 * 65536 + 65535 = 16711679. Colours are stored as plain
    // decimal numbers.
    EXPECT_EQ(written.GetString("RulerAttribute", "ColorBK"), "16711679");

    {
        auto engine = NewEngine();
        RulerStyle style;
        engine->GetRulerStyle(style);
        style.transparent = FALSE;
        style.pen.lopnColor = RGB(10, 20, 30);
        style.brush.lbColor = RGB(200, 100, 50);
        engine->SetRulerStyle(style);
    }
    // A third engine has to find the changed values in the file, as it shares nothing else with
    // the one that set them.
    auto reloaded = NewEngine();
    RulerStyle style;
    reloaded->GetRulerStyle(style);
    EXPECT_EQ(style.transparent, FALSE);
    EXPECT_EQ(style.pen.lopnColor, RGB(10, 20, 30));
    EXPECT_EQ(style.brush.lbColor, RGB(200, 100, 50));
}

TEST(ImageEngine, SingletonIsOneObject)
{
    EXPECT_EQ(CImageEngine::GetInstance(), CImageEngine::GetInstance());
    EXPECT_NE(CImageEngine::GetInstance(), nullptr);
    CImageEngine::Destroy(nullptr);
}

TEST(ImageEngine, WithoutMeasurementLibraryNoObjectIsMade)
{
    auto engine = NewEngine();
    engine->CreateMeasure(nullptr);
    // GetMeasure can still be null after CreateMeasure, so callers have to test it.
    EXPECT_EQ(engine->GetMeasure(), nullptr);
}

TEST(ImageEngine, RgbBufferIsBottomUpBgr)
{
    cv::Mat px(2, 3, CV_8UC3);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) px.at<cv::Vec3b>(y, x) = cv::Vec3b(x, y, 100 + x + 10 * y);
    const LqImage picture(px);
    std::vector<BYTE> buf(18);
    ASSERT_EQ(CImageEngine::GetRgbBuffer(buf.data(), &picture), 1);
    EXPECT_EQ(buf[0], 0);   // stored row 0 = bottom picture row, blue first
    EXPECT_EQ(buf[1], 1);
    EXPECT_EQ(buf[2], 110);
    // Rows are packed without padding: 3 pixels take 9 bytes, so the second stored row, the top of
    // the picture, starts at 9 and not at 12. The buffer needs width * height * 3 bytes, here 18.
    EXPECT_EQ(buf[9 + 2], 100);
    // A grey picture is widened to three equal bytes per pixel, so bytes 3 to 5 are its second
    // pixel.
    const LqImage grey(cv::Mat(1, 2, CV_8UC1, cv::Scalar(42)));
    ASSERT_EQ(CImageEngine::GetRgbBuffer(buf.data(), &grey), 1);
    EXPECT_EQ(buf[3], 42);
    EXPECT_EQ(buf[5], 42);
    EXPECT_EQ(CImageEngine::GetRgbBuffer(buf.data(), nullptr), 0);
}

// --- Notes -------------------------------------------------------------------------

class NoteTest : public testing::Test {
protected:
    // The two pictures share name and modified time, which leaves the folder as the one thing that
    // can tell their notes apart. The time is fixed because it becomes part of the note's file
    // name.
    void SetUp() override
    {
        engine = NewEngine();
        engine->SetDataFolder(testsupport::DataHome() + "/Lumiqo");
        QDir().mkpath(Temp("one"));
        QDir().mkpath(Temp("two"));
        first = SavePicture(ColourRamp(6, 6), "one/cell01.tif", IMAGE_FORMAT_TIF);
        second = SavePicture(ColourRamp(6, 6), "two/cell01.tif", IMAGE_FORMAT_TIF);
        SetModified(first, when);
        SetModified(second, when);
    }
    EnginePtr engine;
    QString first, second;
    const QDateTime when{QDate(2024, 3, 5), QTime(14, 7, 9)};
};

TEST_F(NoteTest, NoteFileNameCarriesNameTimeAndFolder)
{
    ASSERT_TRUE(engine->OpenImage(first, TRUE));
    const QString note = engine->NoteFilePath("", when.toSecsSinceEpoch());
    QString folder;
    engine->GetDataFolder(folder);
    // The folder was set without a closing slash and comes back with one, so a file name can be
    // appended directly.
    EXPECT_EQ(folder, testsupport::DataHome() + "/Lumiqo/");
    const QString name = QFileInfo(engine->NoteFilePath(first, when.toSecsSinceEpoch())).fileName();
    // The name is made of the picture's file name, its modified time in local time as
    // 20240305140709, and eight hex digits. The next checks show that these differ between folders
    // when name and time are equal.
    EXPECT_TRUE(QRegularExpression("^cell01\\.tif20240305140709-[0-9a-f]{8}\\.ini$").match(name).hasMatch())
        << name.toStdString();
    EXPECT_TRUE(engine->NoteFilePath(first, 0).startsWith(folder + "PicRecord/"));
    EXPECT_NE(engine->NoteFilePath(first, when.toSecsSinceEpoch()), engine->NoteFilePath(second, when.toSecsSinceEpoch()));
    // A bare name belongs to the current picture's folder.
    EXPECT_EQ(engine->NoteFilePath("cell01.tif", 7), engine->NoteFilePath(first, 7));
}

TEST_F(NoteTest, WriteAndReadBack)
{
    ASSERT_TRUE(engine->OpenImage(first, TRUE));
    ImageFileInfo info;
    engine->GetImageFileInfo(info);
    EXPECT_TRUE(info.note.isEmpty());
    // Opening a picture and reading its information creates no note folder; it takes WriteNote to
    // make one.
    EXPECT_FALSE(QFileInfo::exists(testsupport::DataHome() + "/Lumiqo/PicRecord"));

    // An empty note still makes the file, with an empty Note value.
    ASSERT_TRUE(engine->WriteNote(""));
    const QString path = engine->NoteFilePath(first, when.toSecsSinceEpoch());
    ASSERT_TRUE(QFile::exists(path));
    IniFile ini(path);
    // The section is the picture's file name. HasKey is used because reading the value could not
    // tell an empty note from an absent one.
    EXPECT_TRUE(ini.HasKey("cell01.tif", "Note"));

    // Written unchanged, the line breaks would end the value, and the last line would be read as a
    // second Note key. The text has to be encoded on writing and decoded on reading, down to the
    // leading blanks.
    engine->SetNote("  blanks, \"quotes\", back\\slash\nsecond line [x]\nNote=injected");
    ASSERT_TRUE(engine->WriteNote(""));
    IniFile after(path);
    EXPECT_EQ(after.KeyNames("cell01.tif"), QStringList{"Note"}); // no injected key
    EXPECT_EQ(after.SectionNames(), QStringList{"cell01.tif"});
    // Opening again makes the engine fetch the note from the file, not from what SetNote left in
    // memory.
    ASSERT_TRUE(engine->OpenImage(first, TRUE));
    engine->GetImageFileInfo(info);
    EXPECT_EQ(info.note, "  blanks, \"quotes\", back\\slash\nsecond line [x]\nNote=injected");
}

TEST_F(NoteTest, LongNoteIsReadBackAs259Characters)
{
    ASSERT_TRUE(engine->OpenImage(first, TRUE));
    QString text;
    for (int i = 0; i < 300; ++i) text += QChar('a' + i % 26);
    engine->SetNote(text);
    ASSERT_TRUE(engine->WriteNote(""));
    ASSERT_TRUE(engine->OpenImage(first, TRUE));
    ImageFileInfo info;
    engine->GetImageFileInfo(info);
    // Of the 300 characters the first 259 come back and the last 41 are dropped. WriteNote still
    // returns true, so the caller is not told.
    EXPECT_EQ(info.note.size(), 259);
    EXPECT_EQ(info.note, text.left(259));
}

TEST_F(NoteTest, SameNameInTwoFoldersKeepsTwoNotes)
{
    ASSERT_TRUE(engine->OpenImage(first, TRUE));
    engine->SetNote("first folder");
    ASSERT_TRUE(engine->WriteNote(""));
    ASSERT_TRUE(engine->OpenImage(second, TRUE));
    ImageFileInfo info;
    engine->GetImageFileInfo(info);
    EXPECT_TRUE(info.note.isEmpty());
    engine->SetNote("second folder");
    ASSERT_TRUE(engine->WriteNote(""));
    // The second picture is the open one, so its note goes and the first folder's note must
    // survive.
    engine->DeleteNote("");
    ASSERT_TRUE(engine->OpenImage(first, TRUE));
    engine->GetImageFileInfo(info);
    EXPECT_EQ(info.note, "first folder");
}

TEST_F(NoteTest, RenameMovesTheNoteAndDeleteRemovesIt)
{
    ASSERT_TRUE(engine->OpenImage(first, TRUE));
    engine->SetNote("moving");
    ASSERT_TRUE(engine->WriteNote(""));
    const QString renamed = Temp("one/renamed.tif");
    ASSERT_TRUE(QFile::rename(first, renamed));
    // The steps of a rename: the file is moved, the note under the old name is deleted while the
    // engine still has the old path, then the new path is set and the note written again. This
    // works because DeleteNote leaves the note text in the engine's memory, and because moving a
    // file keeps its modified time.
    engine->DeleteNote("cell01.tif");
    engine->SetImagePath(renamed);
    ASSERT_TRUE(engine->WriteNote(""));
    EXPECT_FALSE(QFile::exists(engine->NoteFilePath(Temp("one/cell01.tif"), when.toSecsSinceEpoch())));
    ASSERT_TRUE(engine->OpenImage(renamed, TRUE));
    ImageFileInfo info;
    engine->GetImageFileInfo(info);
    EXPECT_EQ(info.note, "moving");

    // A full path is accepted here, just as the bare name was above.
    engine->DeleteNote(renamed);
    ASSERT_TRUE(engine->OpenImage(renamed, TRUE));
    engine->GetImageFileInfo(info);
    EXPECT_TRUE(info.note.isEmpty());
    engine->DeleteNote("never-written.tif"); // a missing file is no error
}

TEST_F(NoteTest, FileNamesCannotInjectSections)
{
    // The name contains characters that have a meaning in an INI file: brackets around sections,
    // the equals sign after a key, and the semicolon before a comment.
    const QString odd = SavePicture(ColourRamp(4, 4), "one/a]b[=c;d.png", IMAGE_FORMAT_PNG);
    ASSERT_TRUE(engine->OpenImage(odd, TRUE));
    engine->SetNote("odd");
    ASSERT_TRUE(engine->WriteNote(""));
    ImageFileInfo info;
    ASSERT_TRUE(engine->OpenImage(odd, TRUE));
    engine->GetImageFileInfo(info);
    EXPECT_EQ(info.note, "odd");
    // This picture was not given the fixture's fixed time, so its real modified time is read from
    // the file to find the note.
    IniFile ini(engine->NoteFilePath(odd, QFileInfo(odd).lastModified().toSecsSinceEpoch()));
    ASSERT_EQ(ini.SectionNames().size(), 1);
    EXPECT_FALSE(ini.SectionNames()[0].contains(']'));
}

TEST_F(NoteTest, SaveWithOverlaysRewritesTheOpenPicturesNote)
{
    ASSERT_TRUE(engine->OpenImage(first, TRUE));
    engine->SetNote("kept");
    // No WriteNote is called here; the save itself stores the note, and it does so for the picture
    // that is open, not for copy.png.
    ASSERT_TRUE(engine->SaveWithOverlays(Temp("copy.png")));
    IniFile ini(engine->NoteFilePath(first, when.toSecsSinceEpoch()));
    // The stored value is the encoded form, so it goes through DecodeNote before it is compared.
    EXPECT_EQ(CImageEngine::DecodeNote(ini.GetString("cell01.tif", "Note")), "kept");
}
