/*
 * Pictures are written to temporary TIFF files and read back through libtiff, so the checks see
 * the stored file and not the writer's own idea of it. ReadPage collects a page's tags and raw
 * scanlines into a TiffPage, from which the tests and Sample16 pick values. The source pictures
 * mostly encode each pixel's position in its value, so a flipped row, a swapped channel or a wrong
 * stride shows up as a wrong number. The last two tests need no file: they reorder samples and
 * flip rows in memory.
 */
#include "testsupport/TestSupport.h"
#include "tiffwriter/TiffWriter.h"

#include <QFile>
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdint>
#include <vector>

using namespace tiffwriter;

namespace {

// The numbers start at zero because TIFFGetField leaves its target alone when a tag is absent; a
// missing tag therefore reads as 0.
struct TiffPage {
    uint32_t width = 0, height = 0;
    uint16_t bitsPerSample = 0, samplesPerPixel = 0, photometric = 0, orientation = 0, compression = 0,
             planar = 0, sampleFormat = 0, fillOrder = 0;
    std::vector<std::vector<uint8_t>> rows; // raw scanlines as libtiff hands them out (host order)
};

// Returns false if the file cannot be opened, the page does not exist or a row cannot be read, and
// closes the handle on each of these paths. Rows are appended, so pass a fresh TiffPage; after a
// failure it may be partly filled.
bool ReadPage(const QString& path, TiffPage& page, int directory = 0)
{
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tif) return false;
    if (directory > 0 && !TIFFSetDirectory(tif, static_cast<tdir_t>(directory))) {
        TIFFClose(tif);
        return false;
    }
    // TIFFGetField takes untyped variable arguments, so the compiler cannot check the targets:
    // width and height must be 32 bits wide, the other tags here 16.
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &page.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &page.height);
    TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &page.bitsPerSample);
    TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &page.samplesPerPixel);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &page.photometric);
    TIFFGetField(tif, TIFFTAG_ORIENTATION, &page.orientation);
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &page.compression);
    TIFFGetField(tif, TIFFTAG_PLANARCONFIG, &page.planar);
    TIFFGetField(tif, TIFFTAG_SAMPLEFORMAT, &page.sampleFormat);
    TIFFGetField(tif, TIFFTAG_FILLORDER, &page.fillOrder);
    // Size in bytes of one decoded row, for example 7 pixels x 3 samples = 21 at 8 bits.
    const tmsize_t size = TIFFScanlineSize(tif);
    for (uint32_t y = 0; y < page.height; ++y) {
        std::vector<uint8_t> row(static_cast<size_t>(size));
        if (TIFFReadScanline(tif, row.data(), y, 0) < 0) {
            TIFFClose(tif);
            return false;
        }
        page.rows.push_back(std::move(row));
    }
    TIFFClose(tif);
    return true;
}

// Returns 0 when the file cannot be opened.
int CountPages(const QString& path)
{
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tif) return 0;
    const int n = TIFFNumberOfDirectories(tif);
    TIFFClose(tif);
    return n;
}

// The index counts samples, not pixels: green of pixel 6 in an RGB row is 3 * 6 + 1 = 19, found at
// byte 38. memcpy is used because the row is a plain byte buffer. Neither row nor index is checked
// against the page.
uint16_t Sample16(const TiffPage& page, int row, int index)
{
    uint16_t v;
    std::memcpy(&v, page.rows[row].data() + 2 * index, 2);
    return v;
}

// A bottom-up, 4-byte-padded BGR bitmap of width 7 where pixel (x, y) of the
// picture (y from the top) is blue x, green y, red 200.
std::vector<uint8_t> Bitmap7x3()
{
    const int w = 7, h = 3;
    const std::ptrdiff_t stride = PaddedRowBytes(w, 24);
    // A row needs 21 bytes and is padded to 24; the filler 0xEE matches no pixel value, so padding
    // that reached the file would be noticed.
    std::vector<uint8_t> bmp(static_cast<size_t>(stride * h), 0xEE);
    for (int y = 0; y < h; ++y) {
        // Stored bottom row first: picture row 0 starts at byte 2 * 24 = 48, picture row 2 at byte
        // 0.
        uint8_t* row = bmp.data() + (h - 1 - y) * stride;
        for (int x = 0; x < w; ++x) {
            row[3 * x] = static_cast<uint8_t>(x);
            row[3 * x + 1] = static_cast<uint8_t>(y);
            row[3 * x + 2] = 200;
        }
    }
    return bmp;
}

} // namespace

TEST(TiffWriter, EightBitRgbFromPaddedBottomUpRows)
{
    const QString path = testsupport::TempRoot() + "/w7.tif";
    const auto bmp = Bitmap7x3();
    ASSERT_EQ(PaddedRowBytes(7, 24), 24);
    // No layout is given, so this covers the default: padded, bottom-up, blue first. An RGB
    // picture has no palette, hence the null pointer and the count 0.
    ASSERT_EQ(WriteTiff8(path, 7, 3, kPhotometricRgb, 24, kCompressionNone, 1, nullptr, 0, bmp.data()), kWriteOk);

    TiffPage page;
    ASSERT_TRUE(ReadPage(path, page));
    EXPECT_EQ(page.width, 7u);
    EXPECT_EQ(page.height, 3u);
    EXPECT_EQ(page.bitsPerSample, 8);
    EXPECT_EQ(page.samplesPerPixel, 3);
    EXPECT_EQ(page.photometric, PHOTOMETRIC_RGB);
    // The writer turns the rows round itself instead of marking the file as bottom-up.
    EXPECT_EQ(page.orientation, ORIENTATION_TOPLEFT);
    EXPECT_EQ(page.compression, COMPRESSION_NONE);
    EXPECT_EQ(page.planar, PLANARCONFIG_CONTIG);
    EXPECT_EQ(page.sampleFormat, SAMPLEFORMAT_UINT);
    EXPECT_EQ(page.fillOrder, FILLORDER_MSB2LSB);
    ASSERT_EQ(page.rows.size(), 3u);
    // First scanline is the top row; samples red, green, blue; no padding bytes leak.
    for (int y = 0; y < 3; ++y) {
        ASSERT_EQ(page.rows[y].size(), 21u);
        for (int x = 0; x < 7; ++x) {
            EXPECT_EQ(page.rows[y][3 * x], 200) << x << "," << y;
            EXPECT_EQ(page.rows[y][3 * x + 1], y);
            EXPECT_EQ(page.rows[y][3 * x + 2], x);
        }
    }
    // The file is big-endian ("MM").
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.read(2), QByteArray("MM"));
}

TEST(TiffWriter, SixteenBitRgbTopDown)
{
    const QString path = testsupport::TempRoot() + "/w7x48.tif";
    const int w = 7, h = 2;
    // Each sample is 51200 + 100 * y + 10 * x + c, at most 51362, so it fits 16 bits and names its
    // own place. The two bytes always differ, which makes a byte swap visible.
    std::vector<uint16_t> samples(static_cast<size_t>(w * h * 3));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) samples[(y * w + x) * 3 + c] = static_cast<uint16_t>(200 * 256 + y * 100 + x * 10 + c);
    ASSERT_EQ(WriteTiff16(path, w, h, kPhotometricRgb, 48, kCompressionNone, 1, samples.data()), kWriteOk);

    TiffPage page;
    ASSERT_TRUE(ReadPage(path, page));
    EXPECT_EQ(page.bitsPerSample, 16);
    EXPECT_EQ(page.samplesPerPixel, 3);
    EXPECT_EQ(page.photometric, PHOTOMETRIC_RGB);
    EXPECT_EQ(page.orientation, ORIENTATION_TOPLEFT);
    EXPECT_EQ(Sample16(page, 0, 0), 51200);
    EXPECT_EQ(Sample16(page, 0, 2), 51202);
    // Green of the last pixel in the second row, 51361.
    EXPECT_EQ(Sample16(page, 1, 3 * 6 + 1), 51200 + 100 + 60 + 1);
}

TEST(TiffWriter, GreySixteenAndRowStride)
{
    const QString path = testsupport::TempRoot() + "/g16.tif";
    // Rows of 5 samples with a stride of 8: the tail of each row is not written.
    std::vector<uint16_t> samples(16, 0xFFFF);
    for (int x = 0; x < 5; ++x) {
        samples[x] = static_cast<uint16_t>(1000 + x);
        samples[8 + x] = static_cast<uint16_t>(2000 + x);
    }
    // The closing 8 is the stride in samples, not bytes. Were it ignored, row 1 would start at
    // samples[5] and read 0xFFFF instead of 2000.
    ASSERT_EQ(WriteTiff16(path, 5, 2, kPhotometricGrey, 16, kCompressionNone, 1, samples.data(), 8), kWriteOk);
    TiffPage page;
    ASSERT_TRUE(ReadPage(path, page));
    EXPECT_EQ(page.samplesPerPixel, 1);
    EXPECT_EQ(page.photometric, PHOTOMETRIC_MINISBLACK);
    EXPECT_EQ(Sample16(page, 0, 4), 1004);
    EXPECT_EQ(Sample16(page, 1, 0), 2000);
}

TEST(TiffWriter, RejectsUnsupportedPhotometricBeforeOpening)
{
    const QString path = testsupport::TempRoot() + "/never.tif";
    const auto bmp = Bitmap7x3();
    std::vector<uint16_t> samples(7 * 3);
    EXPECT_EQ(WriteTiff8(path, 7, 3, 4, 24, kCompressionNone, 1, nullptr, 0, bmp.data()), kWriteBadPhotometric);
    // Palette pictures are accepted at 8 bits only; the 16-bit writer refuses them.
    EXPECT_EQ(WriteTiff16(path, 7, 1, kPhotometricPalette, 16, kCompressionNone, 1, samples.data()),
              kWriteBadPhotometric);
    // The refusal must come before the file is created, so no empty file is left.
    EXPECT_FALSE(QFile::exists(path));
}

TEST(TiffWriter, UnwritablePathReportsOnStandardError)
{
    const auto bmp = Bitmap7x3();
    testing::internal::CaptureStderr();
    const int r = WriteTiff8(testsupport::TempRoot() + "/missing/folder/x.tif", 7, 3, kPhotometricRgb, 24,
                             kCompressionNone, 1, nullptr, 0, bmp.data());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r, kWriteCannotOpen);
    // The text is searched for, not compared whole, because libtiff may print its own message
    // about the failed open to the same stream.
    EXPECT_NE(err.find("Cannot open file for output.\n"), std::string::npos);
}

TEST(TiffWriter, PaletteModeWritesColourMap)
{
    const QString path = testsupport::TempRoot() + "/pal.tif";
    // Four bytes an entry, in the order blue, green, red, unused.
    const uint8_t palette[] = {10, 20, 30, 0, 40, 50, 60, 0};
    // 3 x 2 indices, rows padded to 4 bytes, bottom-up.
    const uint8_t pixels[] = {1, 1, 1, 0, 0, 1, 0, 0};
    ASSERT_EQ(WriteTiff8(path, 3, 2, kPhotometricPalette, 8, kCompressionNone, 1, palette, 2, pixels), kWriteOk);
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "r");
    ASSERT_NE(tif, nullptr);
    uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
    ASSERT_TRUE(TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b));
    // Colour map entries are 16 bits wide, so 8-bit values are scaled by 256: red 30 becomes 7680.
    // The arrays belong to the open TIFF handle and must be read before TIFFClose.
    EXPECT_EQ(r[0], 30 * 256);
    EXPECT_EQ(g[1], 50 * 256);
    EXPECT_EQ(b[1], 40 * 256);
    uint8_t row[3];
    ASSERT_GE(TIFFReadScanline(tif, row, 0, 0), 0);
    EXPECT_EQ(row[0], 0); // top row = last stored row
    EXPECT_EQ(row[1], 1);
    TIFFClose(tif);
}

TEST(TiffWriter, AppendModeAddsAPage)
{
    const QString path = testsupport::TempRoot() + "/pages.tif";
    const auto bmp = Bitmap7x3();
    RowLayout layout;
    // The file does not exist yet, so append mode must also be able to create it. The default
    // layout is spelled out only because the mode comes after it.
    ASSERT_EQ(WriteTiff8(path, 7, 3, kPhotometricRgb, 24, kCompressionNone, 1, nullptr, 0, bmp.data(), layout,
                         kModeAppend),
              kWriteOk);
    ASSERT_EQ(WriteTiff8(path, 7, 3, kPhotometricRgb, 24, kCompressionNone, 1, nullptr, 0, bmp.data(), layout,
                         kModeAppend),
              kWriteOk);
    EXPECT_EQ(CountPages(path), 2);
    TiffPage second;
    ASSERT_TRUE(ReadPage(path, second, 1));
    EXPECT_EQ(second.rows[0][0], 200);
    // Replace mode starts over.
    ASSERT_EQ(WriteTiff8(path, 7, 3, kPhotometricRgb, 24, kCompressionNone, 1, nullptr, 0, bmp.data()), kWriteOk);
    EXPECT_EQ(CountPages(path), 1);
}

TEST(TiffWriter, UnpaddedTopDownRgbRows)
{
    // The camera library's frames: rows of exactly width x 3 bytes, already RGB.
    const QString path = testsupport::TempRoot() + "/cam.tif";
    const uint8_t rows[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    RowLayout layout;
    // The stride is in bytes. Padding to 4 would make it 16, one more than these rows have.
    layout.stride = 15;
    layout.bottomUp = false;
    layout.bgr = false;
    // One row only, width 5.
    ASSERT_EQ(WriteTiff8(path, 5, 1, kPhotometricRgb, 24, kCompressionNone, 1, nullptr, 0, rows, layout), kWriteOk);
    TiffPage page;
    ASSERT_TRUE(ReadPage(path, page));
    // The bytes must arrive unchanged; with bgr left on, the first pixel would come out as 3, 2,
    // 1.
    EXPECT_EQ(page.rows[0], std::vector<uint8_t>(rows, rows + 15));
}

TEST(TiffWriter, ReorderModes)
{
    struct Case {
        int mode;
        uint16_t expected;
    };
    // Four different hex digits let each move be followed: 2 swaps the bytes, 3 swaps the digits
    // of the low byte, 4 does both, 5 rotates left by one digit. Mode 1 and the unknown modes 0
    // and 9 leave the value alone.
    const Case cases[] = {{1, 0x12AB}, {2, 0xAB12}, {3, 0x12BA}, {4, 0xBA12}, {5, 0x2AB1}, {0, 0x12AB}, {9, 0x12AB}};
    for (const Case& c : cases) {
        uint16_t v[2] = {0x12AB, 0x12AB};
        ReorderSamples16(v, 3, c.mode); // an odd byte count touches one unit only
        EXPECT_EQ(v[0], c.expected) << "mode " << c.mode;
        EXPECT_EQ(v[1], 0x12AB) << "mode " << c.mode;
    }
}

TEST(TiffWriter, FlipDibRowsByDepth)
{
    // 3 rows of width 5 at 8 bits: padded to 8 bytes a row.
    std::vector<uint8_t> rows(24);
    // Each byte holds its own index, so the rows start with 0, 8 and 16.
    for (int i = 0; i < 24; ++i) rows[i] = static_cast<uint8_t>(i);
    auto flipped = rows;
    // Works in place: the outer rows change places and the middle one stays.
    FlipDibRows(5, 3, 8, flipped.data());
    EXPECT_EQ(std::vector<uint8_t>(flipped.begin(), flipped.begin() + 8), std::vector<uint8_t>(rows.begin() + 16, rows.end()));
    EXPECT_EQ(std::vector<uint8_t>(flipped.begin() + 8, flipped.begin() + 16), std::vector<uint8_t>(rows.begin() + 8, rows.begin() + 16));
    auto untouched = rows;
    // At 32 bits nothing may be touched. Such a picture would take 5 * 4 * 3 = 60 bytes, so this
    // 24-byte buffer serves only as long as that depth is left alone.
    FlipDibRows(5, 3, 32, untouched.data());
    EXPECT_EQ(untouched, rows);
}
