// The library's picture writers, read back with independent readers: BMP bytes
// directly, JPEG through QImage, TIFF through libtiff.
#include "ImageWriters.h"

#include "Oscura.h"
#include "testsupport/FileSizeLimit.h"
#include "testsupport/TestSupport.h"
#include "tiffwriter/TiffWriter.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace {

// Only builds the path; PathIn creates the folder on disk. Until then a listing of it is empty.
QString Folder()
{
    return testsupport::TempRoot() + QStringLiteral("/pictures");
}

// Creates the pictures folder itself but nothing below it, so a name such as "nowhere/x.pic" still
// points into a missing folder; the failure tests rely on that. The writers take a char path,
// hence the file-system encoding that encodeName gives.
QByteArray PathIn(const QString& name)
{
    QDir().mkpath(Folder());
    return QFile::encodeName(Folder() + QLatin1Char('/') + name);
}

// A file that cannot be opened reads as an empty array, just like an empty file. Tests that index
// into the result therefore assert its size first where a short array would be read out of range.
QByteArray ReadAll(const QByteArray& path)
{
    QFile f(QFile::decodeName(path));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// Files in the pictures folder, hidden ones included (a left-over temporary shows).
QStringList FolderEntries()
{
    return QDir(Folder()).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// Goes from the highest byte (at + 3) down to the lowest, so 36 00 00 00 gives 54. The cast to
// unsigned char keeps bytes of 0x80 and above from being sign-extended into the upper bits. There
// is no bounds check: the caller must know that at + 3 lies inside the array.
std::uint32_t Le32(const QByteArray& b, int at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

std::uint16_t Le16(const QByteArray& b, int at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}

// A bottom-up BGR 8-bit frame; pixel (x, stored row r) gets distinct values.
std::vector<unsigned char> Frame8(int w, int h)
{
    // Rows are packed without padding. Row 1, pixel 2, red (c = 2) is 50 + 20 + 2 = 72. The values
    // stay distinct only up to five pixels a row and while the sum fits a byte: pixel 5 of row 0
    // equals pixel 0 of row 1, and an 8 x 8 frame wraps past 255.
    std::vector<unsigned char> f(static_cast<std::size_t>(w) * h * 3);
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) f[(r * w + x) * 3 + c] = static_cast<unsigned char>(r * 50 + x * 10 + c);
    return f;
}

// Bottom-up BGR 16-bit little-endian frame: sample = (r*50 + x*10 + c) * 256 + 0xAB.
std::vector<unsigned char> Frame16(int w, int h)
{
    std::vector<unsigned char> f(static_cast<std::size_t>(w) * h * 6);
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                // Sample index times two bytes: in a 2 x 3 frame, row 2, pixel 1, red is ((2 * 2 +
                // 1) * 3 + 2) * 2 = 34, and its high byte at 35 holds 112.
                const std::size_t at = ((static_cast<std::size_t>(r) * w + x) * 3 + c) * 2;
                // A constant low byte that is not zero shows whether a writer kept the full 16
                // bits, dropped the low byte or swapped the two.
                f[at] = 0xAB;
                f[at + 1] = static_cast<unsigned char>(r * 50 + x * 10 + c);
            }
    return f;
}

// ---------------------------------------------------------------------------- BMP

TEST(BmpWriter, ThreeByTwoFrameGivesPaddedBottomUpRows)
{
    const auto frame = Frame8(3, 2);
    const QByteArray path = PathIn(QStringLiteral("a.bmp"));
    ASSERT_EQ(SaveImageFile(CAPTURE_FILE_BMP, path.constData(), frame.data(), 3, 2, 0), 1);

    const QByteArray b = ReadAll(path);
    // 54 header bytes plus two rows of 12: three pixels need 9 bytes, padded to the next multiple
    // of four. The assert also guards the fixed offsets read below.
    ASSERT_EQ(b.size(), 78);
    EXPECT_EQ(b.left(2), QByteArray("BM"));
    EXPECT_EQ(Le32(b, 2), 78u);
    EXPECT_EQ(Le32(b, 6), 0u);
    EXPECT_EQ(Le32(b, 10), 54u);
    EXPECT_EQ(Le32(b, 14), 40u);
    EXPECT_EQ(Le32(b, 18), 3u);
    EXPECT_EQ(Le32(b, 22), 2u);
    EXPECT_EQ(Le16(b, 26), 1);
    EXPECT_EQ(Le16(b, 28), 24);
    // Compression, image size, resolution and colour counts are all expected as zero, which the
    // BMP format allows for an uncompressed 24-bit picture.
    for (int at = 30; at < 54; ++at) EXPECT_EQ(b[at], 0) << "header byte " << at;
    for (int r = 0; r < 2; ++r) {
        const int row = 54 + r * 12;
        // The BMP stores rows bottom-up in blue, green, red order just as the frame does, so each
        // row is expected as an unchanged copy; only the stride differs, 9 bytes in the frame and
        // 12 in the file.
        EXPECT_EQ(b.mid(row, 9), QByteArray(reinterpret_cast<const char*>(frame.data()) + r * 9, 9)) << "row " << r;
        EXPECT_EQ(b.mid(row + 9, 3), QByteArray(3, '\0')) << "padding of row " << r;
    }
    // A reader of its own agrees: the first stored row is the bottom of the picture.
    const QImage img(QFile::decodeName(path));
    ASSERT_FALSE(img.isNull());
    // Stored row 0 shows at y = 1. Its first bytes 0, 1, 2 are blue, green, red, which qRgb takes
    // in the opposite order.
    EXPECT_EQ(img.pixel(0, 1), qRgb(2, 1, 0));
    EXPECT_EQ(img.pixel(2, 0), qRgb(50 + 20 + 2, 50 + 20 + 1, 50 + 20));
    // An exact list rather than a check that the file exists: a temporary file left beside the
    // picture would fail it. It also needs the folder to start out empty.
    EXPECT_EQ(FolderEntries(), QStringList{QStringLiteral("a.bmp")});
}

// A grey camera's frame (three equal samples a pixel) is written as one grey
// channel: an 8-bit BMP with a grey palette, a one-component JPEG; a frame of a
// grey camera that is not grey (a dye tint) and any colour camera's frame keep
// their three channels. 8- and 16-bit frames alike (16-bit: the high byte).
TEST(BmpWriter, GreyFramesOfAGreyCameraAreWrittenGrey)
{
    struct Case {
        const char* name;
        int grey;       // the grey-camera flag
        bool tinted;    // one pixel's red differs
        bool wide;
        int bmpBits;    // expected
        int components; // of the JPEG
    } const cases[] = {
        {"grey 8-bit", 1, false, false, 8, 1},  {"grey 16-bit", 1, false, true, 8, 1},
        {"grey tinted", 1, true, false, 24, 3}, {"colour camera", 0, false, false, 24, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A width of five needs padding in both layouts: 5 bytes become 8 with one channel, 15
        // become 16 with three.
        const int w = 5, h = 3, bytes = c.wide ? 2 : 1;
        std::vector<unsigned char> frame(std::size_t(w) * h * 3 * bytes);
        for (int i = 0; i < w * h; ++i)
            for (int k = 0; k < 3; ++k) {
                unsigned char* s = frame.data() + (std::size_t(i) * 3 + k) * bytes;
                // Index bytes - 1 is the only byte of an 8-bit sample and the high byte of a
                // little-endian 16-bit one. The values run from 40 to 180 for the 15 pixels, so
                // none wraps.
                s[bytes - 1] = static_cast<unsigned char>(40 + 10 * i); // value (high byte)
                if (c.wide) s[0] = 0x5A;                               // low byte
            }
        // Red is the third sample, so its high byte lies at 2 * bytes + bytes - 1, which is 2 in
        // the 8-bit case. The 7 replaces a 40: a single differing pixel must be enough to keep
        // three channels.
        if (c.tinted) frame[2 * bytes + bytes - 1] = 7; // the first pixel's red
        const QByteArray bmpPath = PathIn(QStringLiteral("grey.bmp"));
        const QByteArray jpgPath = PathIn(QStringLiteral("grey.jpg"));
        ASSERT_EQ(SaveImageFile(CAPTURE_FILE_BMP, bmpPath.constData(), frame.data(), w, h, c.wide, 1, c.grey), 1);
        ASSERT_EQ(SaveImageFile(CAPTURE_FILE_JPEG, jpgPath.constData(), frame.data(), w, h, c.wide, 1, c.grey), 1);
        const QByteArray b = ReadAll(bmpPath);
        EXPECT_EQ(Le16(b, 28), c.bmpBits);
        // Adding 3 and clearing the two low bits rounds up to a multiple of four: 5 + 3 = 8 stays
        // 8, and 15 + 3 = 18 becomes 16. The whole file is then 1078 + 24 = 1102 bytes in grey and
        // 54 + 48 = 102 in colour.
        const std::uint32_t rowBytes = (std::uint32_t(w) * std::uint32_t(c.bmpBits / 8) + 3) & ~3u;
        // The palette of 256 entries, four bytes each, sits between the headers and the pixels and
        // moves the pixel offset by 1024.
        EXPECT_EQ(Le32(b, 10), c.bmpBits == 8 ? 54u + 1024u : 54u);
        EXPECT_EQ(std::uint32_t(b.size()), Le32(b, 10) + rowBytes * h);
        // Reading through Qt checks palette and row order together. Pixel 7, for example, is
        // column 2 of stored row 1, so it is looked up at y = 3 - 1 - 1 = 1 and must have the
        // value 110.
        const QImage bmp(QFile::decodeName(bmpPath));
        ASSERT_FALSE(bmp.isNull());
        // Pixel i of the bottom-up frame: row h - 1 - i / w from the top.
        for (int i = 1; i < w * h; ++i)
            EXPECT_EQ(qBlue(bmp.pixel(i % w, h - 1 - i / w)), 40 + 10 * i) << "pixel " << i;
        // Steps of 51 visit entries 0, 51, 102, 153, 204 and 255. Entry 51 must read 0x00333333:
        // equal blue, green and red with a zero fourth byte. The bit-depth test in the loop
        // condition skips files without a palette.
        for (int i = 0; c.bmpBits == 8 && i < 256; i += 51)
            EXPECT_EQ(Le32(b, 54 + 4 * i), std::uint32_t(i) * 0x010101u) << "palette entry " << i;
        const QByteArray j = ReadAll(jpgPath);
        // Stays 0 when no frame header is found, which matches no case and so fails the check
        // below.
        int components = 0;
        // Walks the JPEG segments, starting after the two-byte start marker. Each one has FF, a
        // marker byte and a two-byte big-endian length. The bound keeps the furthest byte read, i
        // + 9, inside the file.
        for (int i = 2; i + 9 < j.size();) {
            const auto marker = static_cast<unsigned char>(j[i + 1]);
            // These markers are frame headers. Behind marker and length come one byte of precision
            // and two each of height and width, which puts the component count at offset 9. The
            // header precedes the compressed data, so the walk never has to step through that.
            if (marker >= 0xC0 && marker <= 0xC3) {
                components = static_cast<unsigned char>(j[i + 9]);
                break;
            }
            // The length counts its own two bytes but not the marker's two, hence the added 2: a
            // length of 00 10 moves on by 18 bytes.
            i += 2 + ((static_cast<unsigned char>(j[i + 2]) << 8) | static_cast<unsigned char>(j[i + 3]));
        }
        EXPECT_EQ(components, c.components);
        // Both names are used again by the next case, which thus starts without an old file.
        QFile::remove(QFile::decodeName(bmpPath));
        QFile::remove(QFile::decodeName(jpgPath));
    }
}

TEST(BmpWriter, WideFrameKeepsHighByteAndLeavesCallerFrameAlone)
{
    std::vector<unsigned char> frame(6 * 2, 0);
    for (int i = 0; i < 6; ++i) {
        frame[2 * i] = 0xAB;
        frame[2 * i + 1] = static_cast<unsigned char>(0x12 + i);
    }
    // A copy to compare with after the write: narrowing 16-bit samples to 8 must not happen inside
    // the caller's buffer.
    const auto before = frame;
    const QByteArray path = PathIn(QStringLiteral("w.bmp"));
    ASSERT_EQ(SaveImageFile(CAPTURE_FILE_BMP, path.constData(), frame.data(), 2, 1, 1), 1);
    const QByteArray b = ReadAll(path);
    ASSERT_EQ(b.size(), 54 + 8);
    // The six high bytes in their stored order, then two bytes of padding. The length is passed
    // explicitly because the text contains zero bytes, at which a plain C string would end.
    EXPECT_EQ(b.mid(54, 8), QByteArray("\x12\x13\x14\x15\x16\x17\0\0", 8));
    EXPECT_EQ(frame, before);
}

// Writes a large picture and then a tiny one under the same name, so any tail of the first would
// show in the size. TIFF is not in the list because a second write there adds a page instead of
// replacing the file.
TEST(SaveImageFile, BmpRawAndJpegReplaceAnExistingFile)
{
    const auto big = Frame8(8, 8);
    const auto small = Frame8(1, 1);
    for (unsigned type : {CAPTURE_FILE_BMP, CAPTURE_FILE_RAW, CAPTURE_FILE_JPEG}) {
        const QByteArray path = PathIn(QStringLiteral("r.pic"));
        ASSERT_EQ(SaveImageFile(type, path.constData(), big.data(), 8, 8, 0), 1) << type;
        ASSERT_EQ(SaveImageFile(type, path.constData(), small.data(), 1, 1, 0), 1) << type;
        const QByteArray b = ReadAll(path);
        if (type == CAPTURE_FILE_BMP) {
            // One pixel is 3 bytes padded to 4, after 54 header bytes.
            EXPECT_EQ(b.size(), 58);
        } else if (type == CAPTURE_FILE_RAW) {
            // Without a sample count RAW takes one sample a pixel, so only the first byte of the
            // frame, a 0, is written.
            EXPECT_EQ(b, QByteArray(1, '\0'));
        } else {
            EXPECT_EQ(QImage::fromData(b, "JPG").size(), QSize(1, 1));
        }
    }
    EXPECT_EQ(FolderEntries(), QStringList{QStringLiteral("r.pic")});
}

// ---------------------------------------------------------------------------- RAW

TEST(RawWriter, WritesTheBytesAsTheyAreAndReplaces)
{
    const QByteArray path = PathIn(QStringLiteral("a.raw"));
    // One buffer serves both depths: 3 x 2 pixels take the first 6 bytes at 8 bits and all 12 at
    // 16 bits.
    const std::vector<unsigned char> data{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    ASSERT_EQ(SaveImageFile(CAPTURE_FILE_RAW, path.constData(), data.data(), 3, 2, 0), 1);
    EXPECT_EQ(ReadAll(path), QByteArray("\x01\x02\x03\x04\x05\x06", 6));
    ASSERT_EQ(SaveImageFile(CAPTURE_FILE_RAW, path.constData(), data.data(), 3, 2, 1), 1);
    EXPECT_EQ(ReadAll(path), QByteArray(reinterpret_cast<const char*>(data.data()), 12));
    // A decoded (three-sample) crop keeps all of its samples.
    std::vector<unsigned char> crop(2 * 1 * 3 * 2, 0x5A);
    ASSERT_EQ(SaveImageFile(CAPTURE_FILE_RAW, path.constData(), crop.data(), 2, 1, 1, 3), 1);
    EXPECT_EQ(ReadAll(path).size(), 12);
    // A negative byte count must be refused before the existing file is touched; the 12 bytes of
    // the previous write are still there afterwards.
    EXPECT_EQ(SaveRawFile(path.constData(), data.data(), -1), 0);
    EXPECT_EQ(ReadAll(path).size(), 12);
}

// ---------------------------------------------------------------------------- JPEG

TEST(JpegWriter, BottomRowRedShowsRedAtTheBottom)
{
    const int w = 16, h = 16;
    std::vector<unsigned char> frame(static_cast<std::size_t>(w) * h * 3, 0);
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &frame[(r * w + x) * 3];
            if (r < h / 2) p[2] = 255; // stored first = bottom half: red (B, G, R order)
            else p[0] = 255;           // top half: blue
        }
    const QByteArray path = PathIn(QStringLiteral("a.jpg"));
    ASSERT_EQ(SaveImageFile(CAPTURE_FILE_JPEG, path.constData(), frame.data(), w, h, 0), 1);
    const QImage img(QFile::decodeName(path));
    ASSERT_FALSE(img.isNull());
    ASSERT_EQ(img.size(), QSize(w, h));
    // The samples lie at rows 14 and 1, well away from the colour border in the middle. JPEG is
    // lossy, so the colours are held to thresholds instead of exact values.
    const QColor bottom = img.pixelColor(8, h - 2);
    const QColor top = img.pixelColor(8, 1);
    EXPECT_GT(bottom.red(), 200);
    EXPECT_LT(bottom.blue(), 60);
    EXPECT_GT(top.blue(), 200);
    EXPECT_LT(top.red(), 60);
    // A successful write must not show the user anything; only failures produce messages.
    EXPECT_TRUE(testsupport::Ui().MessageTexts().isEmpty());
    EXPECT_EQ(FolderEntries(), QStringList{QStringLiteral("a.jpg")});
}

TEST(JpegWriter, WideFrameUsesTheHighBytes)
{
    const int w = 8, h = 8;
    std::vector<unsigned char> frame(static_cast<std::size_t>(w) * h * 6);
    // One pixel a step, six bytes each. The low bytes are all 0xFF, so a writer that picked them
    // instead of the high ones would give white. A single flat colour keeps the JPEG loss within
    // the tolerance of 4.
    for (std::size_t i = 0; i < frame.size(); i += 6) {
        // blue 0x10xx, green 0x80xx, red 0xF0xx
        frame[i] = 0xFF; frame[i + 1] = 0x10;
        frame[i + 2] = 0xFF; frame[i + 3] = 0x80;
        frame[i + 4] = 0xFF; frame[i + 5] = 0xF0;
    }
    const auto before = frame;
    const QByteArray path = PathIn(QStringLiteral("w.jpg"));
    ASSERT_EQ(SaveImageFile(CAPTURE_FILE_JPEG, path.constData(), frame.data(), w, h, 1), 1);
    const QImage img(QFile::decodeName(path));
    ASSERT_FALSE(img.isNull());
    const QColor c = img.pixelColor(4, 4);
    EXPECT_NEAR(c.red(), 0xF0, 4);
    EXPECT_NEAR(c.green(), 0x80, 4);
    EXPECT_NEAR(c.blue(), 0x10, 4);
    EXPECT_EQ(frame, before);
}

TEST(JpegWriter, GreyFromRedGreenBlue)
{
    const int w = 8, h = 8;
    std::vector<unsigned char> rgb(static_cast<std::size_t>(w) * h * 3);
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = 200; rgb[i + 1] = 100; rgb[i + 2] = 50; // grey 0.299*200+0.587*100+0.114*50 = 124.2
    }
    const QByteArray path = PathIn(QStringLiteral("g.jpg"));
    // Called directly, this function takes its samples red first, unlike the blue-first frames
    // given to SaveImageFile. The 0 after the height asks for a grey file. With red and blue
    // swapped the grey would be about 96 instead of 124, far outside the tolerance.
    ASSERT_EQ(WriteJpegFile(path.constData(), rgb.data(), w, h, 0, 90), 1);
    const QImage img(QFile::decodeName(path));
    ASSERT_FALSE(img.isNull());
    EXPECT_TRUE(img.isGrayscale());
    EXPECT_NEAR(qGray(img.pixel(3, 3)), 124, 2);
}

TEST(JpegWriter, NoImageAndBadSizes)
{
    const QByteArray path = PathIn(QStringLiteral("n.jpg"));
    EXPECT_EQ(SaveJpegFile(path.constData(), nullptr, 4, 4), 0);
    EXPECT_EQ(testsupport::Ui().MessageTexts(), QStringList{QStringLiteral("No Image!")});
    // Messages add up until cleared; without this the next comparison would also see "No Image!".
    testsupport::Ui().Clear();
    const auto frame = Frame8(2, 2);
    EXPECT_EQ(SaveJpegFile(path.constData(), frame.data(), 0, 2), 0);
    EXPECT_EQ(testsupport::Ui().MessageTexts(), QStringList{QStringLiteral("Write Error")});
    EXPECT_EQ(WriteJpegFile(path.constData(), frame.data(), 2, 0, 1, 75), 0);
    EXPECT_EQ(WriteJpegFile(path.constData(), nullptr, 2, 2, 1, 75), 0);
    // Beyond libjpeg's largest dimension: libjpeg's error exit returns here before
    // any row is read, and the started file is dropped.
    EXPECT_EQ(WriteJpegFile(path.constData(), frame.data(), 70000, 1, 1, 75), 0);
    EXPECT_EQ(WriteJpegFile(path.constData(), frame.data(), 1, 70000, 0, 75), 0);
    EXPECT_EQ(WriteJpegFile(path.constData(), frame.data(), 5000000, 1, 1, 75), 0);
    EXPECT_TRUE(FolderEntries().isEmpty());
}

// ---------------------------------------------------------------------------- TIFF

struct TiffPage {
    // The widths of these fields matter: TIFFGetField writes through untyped pointers, 32 bits for
    // the two sizes and 16 for the rest. A tag the file lacks leaves its field at 0.
    uint32_t width = 0, height = 0;
    uint16_t spp = 0, bps = 0, photometric = 0, compression = 0, orientation = 0;
    std::vector<std::vector<unsigned char>> rows;
};

// Collects every page in file order, with rows as libtiff delivers them. A file that cannot be
// opened gives no pages, so tests assert the page count before they use an element.
std::vector<TiffPage> ReadTiff(const QByteArray& path)
{
    std::vector<TiffPage> pages;
    TIFF* tif = TIFFOpen(path.constData(), "r");
    if (!tif) return pages;
    do {
        TiffPage p;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &p.width);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &p.height);
        TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &p.spp);
        TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &p.bps);
        TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &p.photometric);
        TIFFGetField(tif, TIFFTAG_COMPRESSION, &p.compression);
        // The defaulted call fills in top-left when the file has no orientation tag, instead of
        // leaving 0.
        TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &p.orientation);
        // Taken anew for each page, since pages of one file may differ in width and depth.
        const tmsize_t line = TIFFScanlineSize(tif);
        for (uint32_t y = 0; y < p.height; ++y) {
            std::vector<unsigned char> row(static_cast<std::size_t>(line));
            // A failed read ends the page early and leaves fewer rows than its height, which is
            // why tests assert rows.size() before indexing.
            if (TIFFReadScanline(tif, row.data(), y, 0) < 0) break;
            p.rows.push_back(std::move(row));
        }
        pages.push_back(std::move(p));
    } while (TIFFReadDirectory(tif));
    TIFFClose(tif);
    return pages;
}

TEST(TiffWriter, RgbPageIsTopDownRedGreenBlue)
{
    const auto frame = Frame8(3, 2);
    const QByteArray path = PathIn(QStringLiteral("a.tif"));
    ASSERT_EQ(SaveImageFile(CAPTURE_FILE_TIFF, path.constData(), frame.data(), 3, 2, 0), 1);
    const auto pages = ReadTiff(path);
    ASSERT_EQ(pages.size(), 1u);
    const TiffPage& p = pages[0];
    EXPECT_EQ(p.width, 3u);
    EXPECT_EQ(p.height, 2u);
    EXPECT_EQ(p.spp, 3);
    EXPECT_EQ(p.bps, 8);
    EXPECT_EQ(p.photometric, PHOTOMETRIC_RGB);
    EXPECT_EQ(p.compression, COMPRESSION_NONE);
    EXPECT_EQ(p.orientation, ORIENTATION_TOPLEFT);
    ASSERT_EQ(p.rows.size(), 2u);
    // Top row of the picture = last stored row (r = 1); red first.
    for (int x = 0; x < 3; ++x) {
        // The frame has red last and the file has it first, so the offsets run from 2 down to 0:
        // the top left pixel must read 52, 51, 50.
        EXPECT_EQ(p.rows[0][x * 3 + 0], 50 + x * 10 + 2);
        EXPECT_EQ(p.rows[0][x * 3 + 1], 50 + x * 10 + 1);
        EXPECT_EQ(p.rows[0][x * 3 + 2], 50 + x * 10 + 0);
        EXPECT_EQ(p.rows[1][x * 3 + 0], x * 10 + 2);
    }
    EXPECT_EQ(FolderEntries(), QStringList{QStringLiteral("a.tif")});
}

TEST(TiffWriter, WidePageIs48BitTopDownRedGreenBlue)
{
    const auto frame = Frame16(2, 3);
    const QByteArray path = PathIn(QStringLiteral("w.tif"));
    ASSERT_EQ(SaveImageFile(CAPTURE_FILE_TIFF, path.constData(), frame.data(), 2, 3, 1), 1);
    const auto pages = ReadTiff(path);
    ASSERT_EQ(pages.size(), 1u);
    const TiffPage& p = pages[0];
    EXPECT_EQ(p.bps, 16);
    EXPECT_EQ(p.spp, 3);
    EXPECT_EQ(p.photometric, PHOTOMETRIC_RGB);
    ASSERT_EQ(p.rows.size(), 3u);
    for (int y = 0; y < 3; ++y) {
        // The file is top-down and the frame bottom-up: y = 0 is stored row 2.
        const int r = 2 - y; // stored row
        for (int x = 0; x < 2; ++x)
            for (int c = 0; c < 3; ++c) {
                std::uint16_t v;
                std::memcpy(&v, &p.rows[y][(x * 3 + c) * 2], 2); // libtiff gives native order
                const int stored = 2 - c; // red first in the file, last in the frame
                // Both bytes must survive. For y = 0, x = 1, red, the value is 100 + 10 + 2 = 112,
                // so the sample is 0x70AB.
                EXPECT_EQ(v, ((r * 50 + x * 10 + stored) << 8) | 0xAB) << y << "," << x << "," << c;
            }
    }
}

// A grey camera's frame (three equal samples a pixel) becomes one grey sample a
// pixel, top-down, in both depths; a frame that is not grey keeps its colour.
TEST(TiffWriter, GreyFrameOfAGreyCameraIsOneGreyChannel)
{
    struct Case {
        bool wide;
        bool grey;
    } const cases[] = {{false, true}, {true, true}, {false, false}, {true, false}};
    // Gives each case a file of its own; under a shared name the later cases would append pages
    // and the check for exactly one page would fail.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.wide ? "16-bit" : "8-bit") + (c.grey ? " grey" : " colour"));
        const int w = 3, h = 2, bytes = c.wide ? 2 : 1;
        std::vector<unsigned char> frame(std::size_t(w) * h * 3 * bytes);
        // Stored row r, pixel x: value 40 r + 10 x + 1 (high byte when wide); the
        // colour frame's red differs.
        for (int r = 0; r < h; ++r)
            for (int x = 0; x < w; ++x)
                for (int k = 0; k < 3; ++k) {
                    // Row 1, pixel 2 gives 61 in all three samples of a grey frame; in the colour
                    // frame red becomes 66.
                    const int v = 40 * r + 10 * x + 1 + (!c.grey && k == 2 ? 5 : 0);
                    unsigned char* s = frame.data() + ((std::size_t(r) * w + x) * 3 + k) * bytes;
                    if (c.wide) {
                        s[0] = 0x34;
                        s[1] = static_cast<unsigned char>(v);
                    } else {
                        s[0] = static_cast<unsigned char>(v);
                    }
                }
        const QByteArray path = PathIn(QStringLiteral("grey%1.tif").arg(n++));
        // The grey-camera flag is 1 in all four cases, so the pixels alone decide between one
        // channel and three.
        ASSERT_EQ(SaveImageFile(CAPTURE_FILE_TIFF, path.constData(), frame.data(), w, h, c.wide, 1, 1), 1);
        const auto pages = ReadTiff(path);
        ASSERT_EQ(pages.size(), 1u);
        const TiffPage& p = pages[0];
        EXPECT_EQ(p.bps, c.wide ? 16 : 8);
        if (!c.grey) {
            EXPECT_EQ(p.spp, 3);
            EXPECT_EQ(p.photometric, PHOTOMETRIC_RGB);
            continue;
        }
        EXPECT_EQ(p.spp, 1);
        EXPECT_EQ(p.photometric, PHOTOMETRIC_MINISBLACK);
        ASSERT_EQ(p.rows.size(), std::size_t(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // For y = 0 the stored row is 1, so the top row must read 41, 51, 61.
                const int expected = 40 * (h - 1 - y) + 10 * x + 1; // top row = last stored row
                if (c.wide) {
                    std::uint16_t v;
                    std::memcpy(&v, &p.rows[y][x * 2], 2);
                    EXPECT_EQ(v, (expected << 8) | 0x34) << y << "," << x;
                } else {
                    EXPECT_EQ(p.rows[y][x], expected) << y << "," << x;
                }
            }
    }
}

// Mixes depths and sizes so that each page has to carry its own description. The third page equals
// the first, row for row, which also shows that the pages added later did not disturb the earlier
// one.
TEST(TiffWriter, SecondWriteAppendsAPage)
{
    const QByteArray path = PathIn(QStringLiteral("s.tif"));
    const auto a = Frame8(3, 2);
    const auto b = Frame16(4, 5);
    ASSERT_EQ(SaveTiffRgb(path.constData(), a.data(), 3, 2), 1);
    ASSERT_EQ(SaveTiff48(path.constData(), b.data(), 4, 5), 1);
    ASSERT_EQ(SaveTiffRgb(path.constData(), a.data(), 3, 2), 1);
    const auto pages = ReadTiff(path);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0].bps, 8);
    EXPECT_EQ(pages[1].bps, 16);
    EXPECT_EQ(pages[1].width, 4u);
    EXPECT_EQ(pages[1].height, 5u);
    EXPECT_EQ(pages[2].rows, pages[0].rows);
    EXPECT_EQ(FolderEntries(), QStringList{QStringLiteral("s.tif")});
}

TEST(TiffWriter, PageAppendedToAFileOfTheImageEngine)
{
    // The engine replaces files in big-endian order; the appended page follows the
    // file's order.
    const QByteArray path = PathIn(QStringLiteral("e.tif"));
    const std::vector<std::uint16_t> grey{0x0102, 0x0304, 0x0506, 0x0708};
    ASSERT_EQ(tiffwriter::WriteTiff16(QFile::decodeName(path), 2, 2, tiffwriter::kPhotometricGrey, 16,
                                      tiffwriter::kCompressionNone, 1, grey.data()),
              tiffwriter::kWriteOk);
    // A single pixel with the samples 0x00AB, 0x01AB and 0x02AB, blue first. Red comes first in
    // the file, so it is read back at byte 0 and blue at byte 4. Samples written in the wrong byte
    // order for the file would read as 0xAB02.
    const auto frame = Frame16(1, 1);
    ASSERT_EQ(SaveImageFile(CAPTURE_FILE_TIFF, path.constData(), frame.data(), 1, 1, 1), 1);
    const auto pages = ReadTiff(path);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].spp, 1);
    EXPECT_EQ(pages[1].spp, 3);
    ASSERT_EQ(pages[1].rows.size(), 1u);
    std::uint16_t red, blue;
    std::memcpy(&red, &pages[1].rows[0][0], 2);
    std::memcpy(&blue, &pages[1].rows[0][4], 2);
    EXPECT_EQ(red, 0x02AB);
    EXPECT_EQ(blue, 0x00AB);
}

TEST(TiffWriter, ForeignFileUnderTheNameStaysUntouched)
{
    const QByteArray path = PathIn(QStringLiteral("x.tif"));
    {
        // The inner block closes the file, so its text is on disk before the writer looks at it.
        QFile f(QFile::decodeName(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    const auto a = Frame8(3, 2);
    EXPECT_EQ(SaveTiffRgb(path.constData(), a.data(), 3, 2), 0);
    EXPECT_EQ(ReadAll(path), QByteArray("not a picture"));
    EXPECT_EQ(FolderEntries(), QStringList{QStringLiteral("x.tif")});
}

// ---------------------------------------------------------------------------- dispatch and failures

TEST(SaveImageFile, SizesBeyondWhatTheFormatHoldsAreRefusedUnread)
{
    // The frame is tiny: a writer that read it for these sizes would overrun it.
    const auto frame = Frame8(2, 2);
    struct Case {
        unsigned type;
        int width, height, wide;
    };
    // Apart from the negative sizes, each case is beyond a limit: 0x7FFFFFFF x 3 BMP pixels take
    // about 19 GB, more than a 32-bit size field holds; 100000 x 100000 TIFF pixels take 60 GB at
    // 16 bits and 30 GB at 8, past the 4 GB of classic TIFF offsets; 70000 is more than libjpeg's
    // 65500.
    for (const Case& c : {Case{CAPTURE_FILE_BMP, 0x7FFFFFFF, 3, 0}, Case{CAPTURE_FILE_TIFF, 100000, 100000, 1},
                          Case{CAPTURE_FILE_TIFF, 100000, 100000, 0}, Case{CAPTURE_FILE_TIFF, 0x7FFFFFFF, 0x7FFFFFFF, 1},
                          Case{CAPTURE_FILE_JPEG, 70000, 2, 0}, Case{CAPTURE_FILE_RAW, 0x7FFFFFFF, 0x7FFFFFFF, 1},
                          Case{CAPTURE_FILE_BMP, -2, 2, 0}, Case{CAPTURE_FILE_TIFF, 2, -2, 1}}) {
        const QByteArray path = PathIn(QStringLiteral("big.pic"));
        // The sample count is made huge as well, so the product of width, height, samples and two
        // bytes is near 2 to the power of 94 and does not fit 64 bits.
        if (c.type == CAPTURE_FILE_RAW) {
            // Raw bytes are taken as they are; only a byte count that overflows is refused here.
            EXPECT_EQ(SaveImageFile(c.type, path.constData(), frame.data(), c.width, c.height, c.wide, 0x7FFFFFFF), 0);
            continue;
        }
        EXPECT_EQ(SaveImageFile(c.type, path.constData(), frame.data(), c.width, c.height, c.wide), 0)
            << c.type << " " << c.width << "x" << c.height;
    }
    EXPECT_TRUE(FolderEntries().isEmpty());
}

TEST(SaveImageFile, UnknownTypeWritesNothingAndFails)
{
    const auto frame = Frame8(2, 2);
    // The valid types are 1, 2, 4 and 8. Sums of them, such as 3 or 255, must not be taken as a
    // request for several formats or for the first one that matches.
    for (unsigned type : {0u, 3u, 16u, 32u, 255u}) {
        const QByteArray path = PathIn(QStringLiteral("u.bin"));
        EXPECT_EQ(SaveImageFile(type, path.constData(), frame.data(), 2, 2, 0), 0) << type;
    }
    EXPECT_TRUE(FolderEntries().isEmpty());
}

struct BadTarget {
    const char* what;
    QByteArray path;
};

// Also creates what the paths need: an empty folder "sub" and an empty file "plain". Calling it
// again is harmless and gives the same list, so the test below can use it just to count the
// targets.
std::vector<BadTarget> BadTargets()
{
    QDir().mkpath(Folder() + QStringLiteral("/sub"));
    QFile plain(Folder() + QStringLiteral("/plain"));
    (void)plain.open(QIODevice::WriteOnly);
    return {
        {"missing folder", PathIn(QStringLiteral("nowhere/x.pic"))},
        {"a file as folder", PathIn(QStringLiteral("plain/x.pic"))},
        {"folder as file", PathIn(QStringLiteral("sub"))},
        {"trailing separator", PathIn(QStringLiteral("sub/"))},
        {"empty name", QByteArray("")},
        {"unwritable system folder", QByteArray("/proc/oscura-test.pic")},
    };
}

TEST(SaveImageFile, BadTargetsFailForEveryTypeAndLeaveNothing)
{
    // Sized for the 16-bit runs; the 8-bit runs read only the first half of it.
    const auto frame = Frame16(4, 4);
    for (const BadTarget& t : BadTargets()) {
        for (unsigned type : {1u, 2u, 4u, 8u}) {
            for (int wide : {0, 1}) {
                EXPECT_EQ(SaveImageFile(type, t.path.constData(), frame.data(), 4, 4, wide), 0)
                    << t.what << " type " << type << " wide " << wide;
            }
        }
    }
    EXPECT_EQ(SaveImageFile(CAPTURE_FILE_BMP, nullptr, frame.data(), 4, 4, 0), 0);
    // Only JPEG tells the user (cannot open, then write error); BMP, RAW and TIFF are silent.
    const QStringList texts = testsupport::Ui().MessageTexts();
    const auto targets = static_cast<qsizetype>(BadTargets().size());
    // Two messages for each JPEG attempt, and two depths for each target: 6 * 2 * 2 = 24 texts,
    // half of them "Write Error".
    EXPECT_EQ(texts.size(), targets * 2 * 2);
    // "Write Error", with the reason on a second line where the folder tells it.
    EXPECT_EQ(texts.filter(QRegularExpression(QStringLiteral("^Write Error(\\n.+)?$"))).size(), targets * 2);
    // "plain" is the test's own file and does not count as something left behind.
    QStringList left = FolderEntries();
    left.removeAll(QStringLiteral("plain"));
    EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(QDir(Folder() + QStringLiteral("/sub")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

TEST(SaveImageFile, JpegFailureIsShownAndReported)
{
    const auto frame = Frame8(2, 2);
    const QByteArray path = PathIn(QStringLiteral("nowhere/x.jpg"));
    EXPECT_EQ(SaveImageFile(CAPTURE_FILE_JPEG, path.constData(), frame.data(), 2, 2, 0), 0);
    const QStringList texts = testsupport::Ui().MessageTexts();
    ASSERT_EQ(texts.size(), 2);
    // The order matters: first the message that names the file, then the general write error with
    // the system's reason.
    EXPECT_EQ(texts[0], QStringLiteral("JpegFile :\nCan't open %1\n").arg(QFile::decodeName(path)));
    EXPECT_EQ(texts[1], QStringLiteral("Write Error\n") + qt_error_string(ENOENT)) << "the folder is missing";
}

TEST(SaveImageFile, UnwritableFolderAndProtectedFileFail)
{
    const QString locked = Folder() + QStringLiteral("/locked");
    QDir().mkpath(locked);
    // Reading and entering stay allowed, creating files does not, so the writers can reach the
    // folder but fail inside it.
    ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
    QFile probe(locked + QStringLiteral("/probe"));
    // Tries a real write instead of asking for the user's rights, since a privileged user can
    // write here whatever the permissions say.
    if (probe.open(QIODevice::WriteOnly)) { // privileged user: permissions do not bind
        probe.remove();
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        GTEST_SKIP() << "folder permissions do not apply to this user (the /proc case covers it)";
    }
    const auto frame = Frame8(2, 2);
    for (unsigned type : {1u, 2u, 4u, 8u}) {
        const QByteArray path = QFile::encodeName(locked + QStringLiteral("/x.pic"));
        EXPECT_EQ(SaveImageFile(type, path.constData(), frame.data(), 2, 2, 0), 0) << type;
    }
    // Restored before the listing and for good, so that the folder can be removed with its
    // contents later.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(QDir(locked).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));

    // A write-protected picture in a writable folder is not replaced either.
    const QByteArray kept = PathIn(QStringLiteral("kept.pic"));
    {
        QFile f(QFile::decodeName(kept));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    // Replacing a file by renaming another over it needs rights on the folder only, so a writer
    // has to look at the old file's own permission to refuse here.
    ASSERT_TRUE(QFile::setPermissions(QFile::decodeName(kept), QFile::ReadOwner));
    for (unsigned type : {1u, 2u, 4u, 8u})
        EXPECT_EQ(SaveImageFile(type, kept.constData(), frame.data(), 2, 2, 0), 0) << type;
    EXPECT_EQ(ReadAll(kept), QByteArray("old"));
}

TEST(SaveImageFile, FullDiskKeepsThePreviousFileAndLeavesNoPartialFile)
{
    const auto small = Frame8(4, 4);
    std::vector<unsigned char> big(static_cast<std::size_t>(256) * 256 * 6);
    // A varied pattern keeps the JPEG from shrinking below the size limit; a flat picture might
    // fit and the write would then succeed.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<unsigned char>((i * 7919) >> 3);

    struct Case {
        unsigned type;
        const char* name;
    };
    for (const Case& c : {Case{1, "f.jpg"}, Case{2, "f.bmp"}, Case{4, "f.raw"}, Case{8, "f.tif"}}) {
        const QByteArray path = PathIn(QString::fromLatin1(c.name));
        ASSERT_EQ(SaveImageFile(c.type, path.constData(), small.data(), 4, 4, 0), 1) << c.name;
        const QByteArray before = ReadAll(path);
        {
            // Leaves room to start but not to finish: the small RAW file has 16 bytes, so the
            // limit is 2064, while the big one needs 393216. The limit is set only for this block,
            // so the checks and the next case's first write run without it.
            testsupport::FileSizeLimit full(static_cast<rlim_t>(before.size()) + 2048);
            EXPECT_EQ(SaveImageFile(c.type, path.constData(), big.data(), 256, 256, 1, 3), 0) << c.name;
        }
        // For TIFF this means that a failed append may not leave any change in the file it was
        // adding to, not even in the link to the next page.
        EXPECT_EQ(ReadAll(path), before) << c.name;
    }
    // In name order, as the folder listing returns them.
    QStringList expected{QStringLiteral("f.bmp"), QStringLiteral("f.jpg"), QStringLiteral("f.raw"),
                         QStringLiteral("f.tif")};
    EXPECT_EQ(FolderEntries(), expected);
    // The TIFF still holds its one good page.
    EXPECT_EQ(ReadTiff(PathIn(QStringLiteral("f.tif"))).size(), 1u);
}

} // namespace
