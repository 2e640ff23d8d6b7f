// Pictures written by another program open right. ImageMagick's command line (the
// Debian package "imagemagick") writes each variant users meet at test time; the
// few variants it cannot write are made from one of its files by a small byte
// edit (noted per variant). Each variant must open through the engine with the
// size and pixels ImageMagick itself reads from the file. A variant the engine
// cannot read is listed below as a known limit: it must fail with a message,
// never crash, and the test fails once it opens so that the list stays true.
#include "engine/FileTypes.h"
#include "engine/ImageEngine.h"
#include "engine/LqImage.h"
#include "testsupport/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <tiffio.h>

#include <cstdlib>
#include <functional>
#include <ostream>
#include <vector>

namespace {

// At 37 pixels a 24-bit row holds 111 bytes, which BMP and Sun raster both pad to 112, and a 4-bit
// row holds 18 and a half bytes, which BMP pads to 20. A reader that forgets the padding shifts
// each following row.
constexpr int kWidth = 37; // odd sizes: row padding and odd run lengths show
constexpr int kHeight = 23;

// Debian's own binary first: a "convert" earlier on the PATH may be another program.
QString ConvertTool()
{
    // The first name found wins, so the order is the preference. If none is found the result is
    // empty, and the test skips itself instead of failing.
    for (const char* name : {"convert-im6.q16", "convert-im6", "convert"}) {
        const QString path = QStandardPaths::findExecutable(QLatin1String(name));
        if (!path.isEmpty()) return path;
    }
    return {};
}

// A file that cannot be opened gives the same empty array as an empty file. ReadPam rejects that
// because the P7 line is missing.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncate matters when an edited file is shorter than the one it replaces, as after ToV4Header:
// without it the old tail would stay. A short write counts as failure.
bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Each byte goes through quint8 first because char may be signed: a byte such as 0x95 would
// otherwise widen to a negative number and set all the higher bits. The caller must make sure that
// at + 3 lies inside the array.
quint32 Le32(const QByteArray& b, int at)
{
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16 |
           quint32(quint8(b[at + 3])) << 24;
}
quint16 Le16(const QByteArray& b, int at) { return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8); }
// Big-endian counterpart of Le32, needed for the Sun raster header.
quint32 Be32(const QByteArray& b, int at)
{
    return quint32(quint8(b[at])) << 24 | quint32(quint8(b[at + 1])) << 16 | quint32(quint8(b[at + 2])) << 8 |
           quint32(quint8(b[at + 3]));
}
// Overwrites four bytes in place, lowest first, so the field must already exist in the array. The
// value 108 becomes 6C 00 00 00.
void PutLe32(QByteArray& b, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (8 * i));
}
void PutBe32(QByteArray& b, int at, quint32 v)
{
    // The shift runs 24, 16, 8, 0, so the highest byte lands first.
    for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (8 * (3 - i)));
}

// The source: a colour ramp (many colours), a solid block, a transparent corner
// and a half-transparent one, as an 8-bit RGBA PAM file.
QByteArray SourcePam()
{
    // The pixel bytes must follow the newline after ENDHDR directly, four per pixel and without
    // row padding, because the header is the only description of their layout.
    QByteArray out = "P7\nWIDTH " + QByteArray::number(kWidth) + "\nHEIGHT " + QByteArray::number(kHeight) +
                     "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // The block covers x 9 to 14 and y 6 to 10, six by five pixels of one colour. It gives
            // the run-length coders real runs, which the ramp around it rarely does.
            const bool block = x >= 9 && x < 15 && y >= 6 && y < 11;
            // Dividing by kWidth - 1 makes the ramp reach both ends: x = 0 gives 0, x = 18 gives
            // 127 and x = 36 gives 255.
            const int r = block ? 30 : x * 255 / (kWidth - 1);
            const int g = block ? 220 : y * 255 / (kHeight - 1);
            // Blue wraps round at 256, so it does not follow the red and green ramps: at x = 36, y
            // = 22 the sum is 494, which gives 238.
            const int b = block ? 60 : (x * 7 + y * 11) % 256;
            // Alpha is 0 for x 0 to 3 and y 0 to 2, 128 for x 33 to 36 and y 20 to 22, and 255
            // elsewhere. Variants written with alpha off lose both corners.
            const int a = (x < 4 && y < 3) ? 0 : (x >= kWidth - 4 && y >= kHeight - 3) ? 128 : 255;
            out.append(char(r)).append(char(g)).append(char(b)).append(char(a));
        }
    return out;
}

// What ImageMagick reads from a file: 8-bit RGBA rows, top row first.
struct Reference {
    int width = 0;
    int height = 0;
    // Pixel (x, y) is at index y * width + x. The order is red, green, blue, alpha, while the
    // engine's colour pixels are compared as blue, green, red.
    std::vector<cv::Vec4b> rgba;
};

// Reads the text header for size, depth and tuple type, then widens each pixel to RGBA. MAXVAL is
// not looked at: one byte per sample is taken for granted, which is why the test asks convert for
// a depth of 8. After a false result ref may be partly filled.
bool ReadPam(const QByteArray& pam, Reference& ref)
{
    const int end = pam.indexOf("ENDHDR\n");
    if (!pam.startsWith("P7\n") || end < 0) return false;
    int depth = 0;
    QByteArray type;
    for (const QByteArray& line : pam.left(end).split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        // Lines without a value, such as the leading P7, have only one part and are passed over.
        if (f.size() < 2) continue;
        if (f[0] == "WIDTH") ref.width = f[1].toInt();
        if (f[0] == "HEIGHT") ref.height = f[1].toInt();
        if (f[0] == "DEPTH") depth = f[1].toInt();
        if (f[0] == "TUPLTYPE") type = f[1];
    }
    // Seven is the length of "ENDHDR\n", so start is the first pixel byte.
    const int start = end + 7;
    // Must come before the loop, which reads through a raw pointer without further checks. A
    // missing DEPTH line leaves depth at 0 and fails here too.
    if (depth < 1 || depth > 4 || pam.size() < start + qsizetype(ref.width) * ref.height * depth) return false;
    const bool grey = type.startsWith("GRAYSCALE") || type.startsWith("BLACKANDWHITE");
    const bool alpha = type.endsWith("_ALPHA");
    ref.rgba.resize(std::size_t(ref.width) * ref.height);
    for (std::size_t i = 0; i < ref.rgba.size(); ++i) {
        const auto* p = reinterpret_cast<const uchar*>(pam.constData() + start + i * depth);
        // Grey types carry one colour sample, which is repeated for green and blue. Reading p[1]
        // for them would pick up the alpha or the next pixel.
        const uchar r = p[0], g = grey ? p[0] : p[1], b = grey ? p[0] : p[2];
        // Alpha is the last sample whatever the depth: p[1] for grey with alpha, p[3] for RGB with
        // alpha. Types without it count as opaque.
        const uchar a = alpha ? p[depth - 1] : 255;
        ref.rgba[i] = cv::Vec4b(r, g, b, a);
    }
    return true;
}

// --- Byte edits for the variants ImageMagick does not write ---------------------------

// A 4-bit BMP with its rows as BI_RLE4 runs (runs of equal pixels, end-of-line
// and end-of-bitmap codes).
bool ToRle4(QByteArray& bmp)
{
    // Offset 28 holds the bits per pixel and offset 30 the compression. Anything but plain 4-bit
    // rows is refused before the array is changed.
    if (Le16(bmp, 28) != 4 || Le32(bmp, 30) != 0) return false;
    const int width = int(Le32(bmp, 18));
    const int height = int(Le32(bmp, 22));
    const int offset = int(Le32(bmp, 10));
    // BMP rows are rounded up to whole groups of 32 bits: 37 * 4 + 31 = 179, divided by 32 is 5,
    // so a row takes 20 bytes.
    const int stride = ((width * 4 + 31) / 32) * 4;
    QByteArray runs;
    for (int row = 0; row < height; ++row) {
        const char* p = bmp.constData() + offset + row * stride;
        // Two pixels share a byte and the left one is in the high half, so even x shifts by 4 and
        // odd x does not.
        auto pixel = [&](int x) { return (quint8(p[x / 2]) >> ((x % 2) ? 0 : 4)) & 0x0F; };
        for (int x = 0; x < width;) {
            // The count has to fit in one byte and can never be 0, since a zero there introduces
            // the end codes. Runs stop at the row's end because each row gets its own end-of-line
            // code.
            int n = 1;
            while (x + n < width && n < 255 && pixel(x + n) == pixel(x)) ++n;
            // RLE4 alternates between the two halves of the colour byte, so a run of one colour
            // needs it in both: six pixels of colour 5 become 06 55.
            runs.append(char(n)).append(char(pixel(x) << 4 | pixel(x)));
            x += n;
        }
        runs.append('\0').append('\0');
    }
    runs.append('\0').append('\1');
    // Cuts at the pixel offset, so headers and palette stay as they were and that offset remains
    // right. The three header fields are patched afterwards, as two of them depend on the new
    // sizes.
    bmp.truncate(offset);
    bmp.append(runs);
    PutLe32(bmp, 30, 2); // BI_RLE4
    PutLe32(bmp, 34, quint32(runs.size()));
    PutLe32(bmp, 2, quint32(bmp.size()));
    return true;
}

// The 124-byte V5 header cut to the 108-byte V4 header (the last four fields go).
bool ToV4Header(QByteArray& bmp)
{
    if (Le32(bmp, 14) != 124) return false;
    // The info header starts at byte 14, after the file header, so bytes 122 to 137 go. Everything
    // behind them moves up by 16.
    bmp.remove(14 + 108, 16);
    PutLe32(bmp, 14, 108);
    // The pixel offset counts from the start of the file and has to follow the 16 removed bytes,
    // or readers would start 16 bytes into the pixels.
    PutLe32(bmp, 10, Le32(bmp, 10) - 16);
    PutLe32(bmp, 2, quint32(bmp.size()));
    return true;
}

// A bottom-up 24-bit BMP turned top-down: negative height, rows reversed.
bool ToTopDown(QByteArray& bmp)
{
    if (Le16(bmp, 28) != 24) return false;
    const int width = int(Le32(bmp, 18));
    const int height = int(Le32(bmp, 22));
    const int offset = int(Le32(bmp, 10));
    const int stride = ((width * 24 + 31) / 32) * 4;
    // A separate copy is needed because the loop writes over the rows it still has to read.
    const QByteArray rows = bmp.mid(offset, qsizetype(stride) * height);
    for (int k = 0; k < height; ++k)
        bmp.replace(offset + k * stride, stride, rows.mid(qsizetype(height - 1 - k) * stride, stride));
    // The sign of the height marks the row order. For 23 rows the field becomes 0xFFFFFFE9, which
    // Bmp reads back as a negative qint32.
    PutLe32(bmp, 22, quint32(-height));
    return true;
}

// ImageMagick writes 24-bit Sun rasters as type 3 (red, green, blue). Type 1 holds
// blue, green, red.
bool SunToType1(QByteArray& ras)
{
    // Checks the magic number, 24 bits, type 3 and a colour map length of 0. The last one matters
    // because the pixels are then right behind the 32-byte header, where the loop looks for them.
    if (Be32(ras, 0) != 0x59A66A95u || Be32(ras, 12) != 24 || Be32(ras, 20) != 3 || Be32(ras, 28) != 0)
        return false;
    const int width = int(Be32(ras, 4));
    const int height = int(Be32(ras, 8));
    // Sun rows are padded to an even number of bytes: 111 becomes 112, while 108 stays 108.
    const int stride = (width * 3 + 1) & ~1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int at = 32 + y * stride + x * 3;
            // Only the outer two bytes change places; green and the padding byte stay where they
            // are.
            std::swap(ras[at], ras[at + 2]);
        }
    PutBe32(ras, 20, 1);
    return true;
}

// Type 2: the type-1 data run-length coded (0x80 n v: n + 1 bytes v; 0x80 0: 0x80).
bool SunToType2(QByteArray& ras)
{
    // The swap to blue, green, red has to happen before coding, since afterwards the bytes no
    // longer sit at fixed places.
    if (!SunToType1(ras)) return false;
    // The pixel data is coded as one stream, padding included, so a run may cross from one row
    // into the next.
    const QByteArray data = ras.mid(32);
    QByteArray coded;
    for (int i = 0; i < data.size();) {
        int n = 1;
        while (i + n < data.size() && n < 256 && data[i + n] == data[i]) ++n;
        // A coded run takes three bytes, so shorter ones gain nothing. Five bytes of 1E become 80
        // 04 1E. The limit of 256 keeps n - 1 within a byte, and n - 1 is at least 2, so it cannot
        // be mistaken for the 80 00 escape.
        if (n >= 3) {
            coded.append(char(0x80)).append(char(n - 1)).append(data[i]);
        } else if (quint8(data[i]) == 0x80) {
            // A pair of 0x80 bytes is coded one at a time, as 80 00 80 00. Resetting n makes the
            // loop advance by just the byte written.
            n = 1;
            coded.append(char(0x80)).append('\0');
        } else {
            n = 1;
            coded.append(data[i]);
        }
        i += n;
    }
    ras.truncate(32);
    ras.append(coded);
    // The length field must give the coded size, since it can no longer be worked out from width
    // and height.
    PutBe32(ras, 16, quint32(coded.size()));
    PutBe32(ras, 20, 2);
    return true;
}

// An EXIF block with orientation 6 (rotate right to view) after the JFIF header:
// the engine keeps the stored pixels as they are, as ImageMagick reads them.
bool AddExifOrientation(QByteArray& jpg)
{
    if (!jpg.startsWith("\xFF\xD8")) return false;
    int at = 2;
    // The segment length counts its own two bytes but not the marker. With the usual length of 16
    // the new block goes in at byte 20, right behind the JFIF header; without such a header it
    // goes in at 2, after the start marker.
    if (quint8(jpg[2]) == 0xFF && quint8(jpg[3]) == 0xE0) at = 4 + (quint8(jpg[4]) << 8 | quint8(jpg[5]));
    // A big-endian TIFF header, a directory with one entry (tag 0x0112, type short, count 1, value
    // 6) and a zero link to the next directory. The explicit size of 26 is needed because the zero
    // bytes would otherwise end the string early.
    const QByteArray tiff("MM\0\x2A\0\0\0\x08"
                          "\0\x01"
                          "\x01\x12\0\x03\0\0\0\x01\0\x06\0\0"
                          "\0\0\0\0",
                          26);
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    // The length includes its own two bytes: 6 + 26 + 2 = 34, stored high byte first as 00 22.
    const int length = int(payload.size()) + 2;
    jpg.insert(at, QByteArray("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xFF) + payload);
    return true;
}

// --- What a variant's file must be ----------------------------------------------------

using Check = std::function<bool(const QByteArray& bytes, const QString& path)>;

// The arguments are captured by value, so the returned check can sit in the table long after this
// call. Compression is 0 for none, 1 for RLE8, 2 for RLE4 and 3 for bit fields.
Check Bmp(int headerSize, int bits, int compression, bool topDown = false)
{
    return [=](const QByteArray& b, const QString&) {
        return b.startsWith("BM") && int(Le32(b, 14)) == headerSize && Le16(b, 28) == bits &&
               int(Le32(b, 30)) == compression && (qint32(Le32(b, 22)) < 0) == topDown;
    };
}

Check Os2Bmp()
{
    // The 12-byte OS/2 header lays out its fields differently from the later ones, so the offsets
    // used in Bmp do not apply and the header size alone identifies it.
    return [](const QByteArray& b, const QString&) { return b.startsWith("BM") && Le32(b, 14) == 12; };
}

// The numbers are libtiff's own tag constants. The defaults describe strips with interleaved
// samples, so table entries only spell out tiles or separate planes.
struct TiffShape {
    int compression;
    int bits;
    int samples;
    int photometric;
    bool tiled = false;
    bool planar = false;
};

// Goes through libtiff rather than fixed offsets, because a TIFF's tags sit in a directory that
// can be anywhere in the file.
Check Tiff(TiffShape want)
{
    return [=](const QByteArray&, const QString& path) {
        TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "r");
        if (!tif) return false;
        // These must be 16-bit: TIFFGetField writes through untyped variable arguments, so a
        // different width would not be caught by the compiler and would give wrong values.
        uint16_t compression = 0, bits = 0, samples = 0, photometric = 0, planar = 0;
        TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
        // The Defaulted form supplies the standard value when a writer leaves the tag out, for
        // example 1 bit per sample.
        TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
        TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
        TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
        const bool tiled = TIFFIsTiled(tif) != 0;
        TIFFClose(tif);
        return compression == want.compression && bits == want.bits && samples == want.samples &&
               photometric == want.photometric && tiled == want.tiled &&
               (planar == PLANARCONFIG_SEPARATE) == want.planar;
    };
}

Check Png(int bits, int colourType, bool interlaced = false, bool transparency = false)
{
    return [=](const QByteArray& b, const QString&) {
        // IHDR always comes first, so its fields have fixed places: 8 bytes of signature, 8 of
        // chunk length and name and 8 of size put the bit depth at 24, the colour type at 25 and
        // the interlace method at 28.
        return b.startsWith("\x89PNG") && quint8(b[24]) == bits && quint8(b[25]) == colourType &&
               (quint8(b[28]) == 1) == interlaced && b.contains("tRNS") == transparency;
    };
}

// SOF marker kind (0xC0 baseline, 0xC2 progressive), component count, EXIF or not.
Check Jpeg(int sof, int components, bool exif = false)
{
    return [=](const QByteArray& b, const QString&) {
        // Finds the first frame marker of the wanted kind. From there, marker (2), length (2),
        // precision (1), height (2) and width (2) put the component count at offset 9.
        const int at = b.indexOf(QByteArray("\xFF") + char(sof));
        return b.startsWith("\xFF\xD8") && at > 0 && quint8(b[at + 9]) == components &&
               b.contains(QByteArray("Exif\0\0", 6)) == exif;
    };
}

Check Sun(int type, int depth)
{
    return [=](const QByteArray& b, const QString&) {
        return Be32(b, 0) == 0x59A66A95u && int(Be32(b, 20)) == type && int(Be32(b, 12)) == depth;
    };
}

// The digit tells the coding as well as the kind: 1 to 3 are text, 4 to 6 the binary forms of
// bitmap, grey and colour.
Check Pnm(char kind)
{
    return [=](const QByteArray& b, const QString&) { return b.size() > 2 && b[0] == 'P' && b[1] == kind; };
}

// Walks the blocks up to the first image descriptor.
Check Gif(bool interlaced, bool transparent)
{
    return [=](const QByteArray& b, const QString&) {
        if (!b.startsWith("GIF8") || b.size() < 13) return false;
        // The fixed part is 6 bytes of signature and 7 of screen descriptor. If the top bit of
        // byte 10 is set, a colour table follows: a low value of 7 means 256 entries of 3 bytes,
        // so pos becomes 13 + 768 = 781.
        int pos = 13 + ((quint8(b[10]) & 0x80) ? 3 * (2 << (quint8(b[10]) & 7)) : 0);
        bool hasTransparency = false;
        while (pos < b.size() && quint8(b[pos]) == 0x21) {
            // Only a graphic control block (F9) says anything about transparency. Its flags come
            // after the introducer, label and size bytes, hence pos + 3, and the lowest bit is the
            // transparency flag.
            if (pos + 3 < b.size() && quint8(b[pos + 1]) == 0xF9) hasTransparency = quint8(b[pos + 3]) & 1;
            // Steps over introducer and label. The sub-blocks that follow each start with their
            // length, and a zero length ends the chain.
            pos += 2;
            while (pos < b.size() && quint8(b[pos]) != 0) pos += quint8(b[pos]) + 1;
            ++pos;
        }
        // A comma starts the image descriptor. Four 16-bit numbers for position and size follow
        // it, so the flags are at pos + 9, with 0x40 meaning interlaced.
        if (pos + 9 >= b.size() || b[pos] != ',') return false;
        return bool(quint8(b[pos + 9]) & 0x40) == interlaced && hasTransparency == transparent;
    };
}

Check IcoWithPng()
{
    return [](const QByteArray& b, const QString&) {
        // Type 1 at offset 2 means icon, and offset 4 holds the entry count. The first entry
        // starts at 6 and keeps its data offset 12 bytes in, at 18. Only that entry is looked at.
        return Le16(b, 2) == 1 && Le16(b, 4) >= 1 && b.mid(int(Le32(b, 18)), 4) == "\x89PNG";
    };
}

Check Tga(int type, bool topLeft)
{
    return [=](const QByteArray& b, const QString&) {
        // Type 2 is plain true colour and type 10 the run-length form. Bit 0x20 of byte 17 is set
        // when the first stored row is the top one.
        return b.size() > 18 && quint8(b[2]) == type && bool(quint8(b[17]) & 0x20) == topLeft;
    };
}

Check Pcx(int planes, int bits)
{
    return [=](const QByteArray& b, const QString&) {
        // Byte 3 holds the bits per plane and byte 65 the planes, so 24-bit colour is three planes
        // of 8 and a palette picture is one plane of 8.
        return quint8(b[0]) == 0x0A && quint8(b[3]) == bits && quint8(b[65]) == planes;
    };
}

// --- The variants ---------------------------------------------------------------------

struct Variant {
    // Also becomes the last part of the GoogleTest name, so it must be unique and use only
    // letters, digits and underscores.
    const char* name;
    const char* file;            // name of the written file (its extension picks the codec)
    QStringList options;         // between the source and the output of convert
    const char* outputPrefix;    // ImageMagick's format prefix of the output, or ""
    std::function<bool(QByteArray&)> edit; // byte edit after writing, or null
    Check check;
    int tolerance;               // largest per-sample difference from ImageMagick's reading
    const char* knownLimit;      // why the engine cannot open it, or null
    bool alphaUnspecified = false; // the format gives the fourth byte no meaning
};

// GoogleTest finds this by its name and uses it when it prints a parameter. Without it a failure
// would show the struct as raw bytes.
void PrintTo(const Variant& v, std::ostream* os) { *os << v.name; }

// These come first in the list because convert applies its options in order: alpha is gone before
// any colour reduction or type change.
const QStringList kOpaque{"-alpha", "off"};
const QStringList kGrey{"-alpha", "off", "-colorspace", "Gray"};

QStringList Opaque(const QStringList& more) { return kOpaque + more; }
QStringList Grey(const QStringList& more) { return kGrey + more; }

const std::vector<Variant>& Variants()
{
    // Tolerances follow the coding. Lossless 8-bit variants mostly allow 0, and 16-bit ones 1 for
    // rounding down to 8 bits. RGB565 allows 8 because readers may widen samples differently: a
    // 5-bit 31 becomes 248 by shifting but 255 by scaling. JPEG decoders may differ slightly, and
    // CMYK adds a colour conversion, so it gets the most room.
    static const std::vector<Variant> v = {
        // BMP
        {"Bmp1BitPalette", "v.bmp", Opaque({"-type", "Bilevel"}), "BMP3:", nullptr, Bmp(40, 1, 0), 0, nullptr},
        {"Bmp4BitPalette", "v.bmp", Opaque({"-colors", "16", "-type", "Palette"}), "BMP3:", nullptr, Bmp(40, 4, 0), 0,
         nullptr},
        {"Bmp8BitPalette", "v.bmp", Opaque({"-colors", "200", "-type", "Palette", "-compress", "None"}), "BMP3:",
         nullptr, Bmp(40, 8, 0), 0, nullptr},
        // ImageMagick writes no RLE4: its 4-bit file is coded here.
        {"BmpRle4", "v.bmp", Opaque({"-colors", "16", "-type", "Palette"}), "BMP3:", ToRle4, Bmp(40, 4, 2), 0, nullptr},
        {"BmpRle8", "v.bmp", Opaque({"-colors", "200", "-type", "Palette", "-compress", "RLE"}), "BMP3:", nullptr,
         Bmp(40, 8, 1), 0, nullptr},
        {"Bmp16Bit565", "v.bmp", Opaque({"-define", "bmp:subtype=RGB565"}), "BMP3:", nullptr, Bmp(40, 16, 3), 8,
         nullptr},
        {"Bmp24Bit", "v.bmp", Opaque({"-type", "TrueColor"}), "BMP3:", nullptr, Bmp(40, 24, 0), 0, nullptr},
        // The fourth byte of a plain 32-bit pixel is reserved: readers may ignore it.
        {"Bmp32BitAlpha", "v.bmp", {"-type", "TrueColorAlpha", "-define", "bmp3:alpha=true"}, "BMP3:", nullptr,
         Bmp(40, 32, 0), 0, nullptr, true},
        {"Bmp32BitV5Bitfields", "v.bmp", {"-type", "TrueColorAlpha"}, "BMP:", nullptr, Bmp(124, 32, 3), 0, nullptr},
        {"Bmp24BitV5", "v.bmp", Opaque({"-type", "TrueColor"}), "BMP:", nullptr, Bmp(124, 24, 0), 0, nullptr},
        // The V5 header cut to V4, which ImageMagick does not write.
        {"Bmp24BitV4", "v.bmp", Opaque({"-type", "TrueColor"}), "BMP:", ToV4Header, Bmp(108, 24, 0), 0, nullptr},
        {"BmpOs2", "v.bmp", Opaque({"-type", "TrueColor"}), "BMP2:", nullptr, Os2Bmp(), 0, nullptr},
        // Top-down rows, which ImageMagick does not write.
        {"BmpTopDown", "v.bmp", Opaque({"-type", "TrueColor"}), "BMP3:", ToTopDown, Bmp(40, 24, 0, true), 0, nullptr},

        // TIFF
        {"TiffStripsNone", "v.tif", Opaque({"-compress", "None"}), "", nullptr,
         Tiff({COMPRESSION_NONE, 8, 3, PHOTOMETRIC_RGB}), 0, nullptr},
        {"TiffTilesLzw", "v.tif", Opaque({"-compress", "LZW", "-define", "tiff:tile-geometry=16x16"}), "", nullptr,
         Tiff({COMPRESSION_LZW, 8, 3, PHOTOMETRIC_RGB, true}), 0, nullptr},
        {"TiffDeflate", "v.tif", Opaque({"-compress", "Zip"}), "", nullptr,
         Tiff({COMPRESSION_ADOBE_DEFLATE, 8, 3, PHOTOMETRIC_RGB}), 0, nullptr},
        {"TiffPackBits", "v.tif", Opaque({"-compress", "RLE"}), "", nullptr,
         Tiff({COMPRESSION_PACKBITS, 8, 3, PHOTOMETRIC_RGB}), 0, nullptr},
        {"TiffJpeg", "v.tif", Opaque({"-compress", "JPEG", "-quality", "90"}), "", nullptr,
         Tiff({COMPRESSION_JPEG, 8, 3, PHOTOMETRIC_RGB}), 12, nullptr},
        {"Tiff1Bit", "v.tif", Opaque({"-type", "Bilevel", "-depth", "1", "-compress", "None"}), "", nullptr,
         Tiff({COMPRESSION_NONE, 1, 1, PHOTOMETRIC_MINISBLACK}), 0, nullptr},
        {"TiffGrey8", "v.tif", Grey({"-depth", "8", "-compress", "LZW"}), "", nullptr,
         Tiff({COMPRESSION_LZW, 8, 1, PHOTOMETRIC_MINISBLACK}), 0, nullptr},
        {"TiffGrey16", "v.tif", Grey({"-depth", "16", "-compress", "None"}), "", nullptr,
         Tiff({COMPRESSION_NONE, 16, 1, PHOTOMETRIC_MINISBLACK}), 1, nullptr},
        {"TiffRgb16", "v.tif", Opaque({"-depth", "16", "-compress", "None"}), "", nullptr,
         Tiff({COMPRESSION_NONE, 16, 3, PHOTOMETRIC_RGB}), 1, nullptr},
        {"TiffRgba", "v.tif", {"-type", "TrueColorAlpha", "-compress", "LZW"}, "", nullptr,
         Tiff({COMPRESSION_LZW, 8, 4, PHOTOMETRIC_RGB}), 0, nullptr},
        {"TiffRgba16", "v.tif", {"-type", "TrueColorAlpha", "-depth", "16", "-compress", "Zip"}, "", nullptr,
         Tiff({COMPRESSION_ADOBE_DEFLATE, 16, 4, PHOTOMETRIC_RGB}), 1, nullptr},
        {"TiffPalette", "v.tif", Opaque({"-colors", "20", "-type", "Palette", "-depth", "8", "-compress", "None"}), "",
         nullptr, Tiff({COMPRESSION_NONE, 8, 1, PHOTOMETRIC_PALETTE}), 1, nullptr},
        {"TiffPlanar", "v.tif", Opaque({"-interlace", "Plane", "-compress", "None"}), "", nullptr,
         Tiff({COMPRESSION_NONE, 8, 3, PHOTOMETRIC_RGB, false, true}), 0, nullptr},

        // PNG
        {"Png1Bit", "v.png", Opaque({"-type", "Bilevel", "-define", "png:bit-depth=1", "-define", "png:color-type=0"}),
         "", nullptr, Png(1, 0), 0, nullptr},
        {"Png2BitGrey", "v.png", Grey({"-define", "png:bit-depth=2", "-define", "png:color-type=0"}), "", nullptr,
         Png(2, 0), 0, nullptr},
        {"Png4BitGrey", "v.png", Grey({"-define", "png:bit-depth=4", "-define", "png:color-type=0"}), "", nullptr,
         Png(4, 0), 0, nullptr},
        {"Png8BitRgb", "v.png", kOpaque, "PNG24:", nullptr, Png(8, 2), 0, nullptr},
        {"Png16BitRgb", "v.png", Opaque({"-depth", "16"}), "PNG48:", nullptr, Png(16, 2), 1, nullptr},
        {"PngPaletteTransparent", "v.png", {"-colors", "16"}, "PNG8:", nullptr, Png(8, 3, false, true), 0, nullptr},
        {"PngGreyAlpha", "v.png", {"-colorspace", "Gray", "-define", "png:color-type=4"}, "", nullptr, Png(8, 4), 0,
         nullptr},
        {"PngRgba16", "v.png", {"-depth", "16"}, "PNG64:", nullptr, Png(16, 6), 1, nullptr},
        {"PngInterlaced", "v.png", {"-interlace", "PNG"}, "PNG32:", nullptr, Png(8, 6, true), 0, nullptr},

        // JPEG
        {"JpegBaseline", "v.jpg", Opaque({"-quality", "90"}), "", nullptr, Jpeg(0xC0, 3), 8, nullptr},
        {"JpegProgressive", "v.jpg", Opaque({"-quality", "90", "-interlace", "Plane"}), "", nullptr, Jpeg(0xC2, 3), 8,
         nullptr},
        {"JpegGrey", "v.jpg", Grey({"-quality", "90"}), "", nullptr, Jpeg(0xC0, 1), 8, nullptr},
        {"JpegCmyk", "v.jpg", Opaque({"-quality", "90", "-colorspace", "CMYK"}), "", nullptr, Jpeg(0xC0, 4), 24,
         nullptr},
        {"JpegExifOrientation", "v.jpg", Opaque({"-quality", "90"}), "", AddExifOrientation, Jpeg(0xC0, 3, true), 8,
         nullptr},

        // Sun raster: ImageMagick writes 24-bit pictures as type 3; types 1 and 2 are
        // made from it here.
        {"SunType1", "v.ras", kOpaque, "SUN:", SunToType1, Sun(1, 24), 0, nullptr},
        {"SunType1Palette", "v.ras", Opaque({"-colors", "30", "-type", "Palette"}), "SUN:", nullptr, Sun(1, 8), 0,
         nullptr},
        // OpenCV refuses these two; Magick++ reads them after it.
        {"SunType2", "v.ras", kOpaque, "SUN:", SunToType2, Sun(2, 24), 0, nullptr},
        {"SunType3", "v.ras", kOpaque, "SUN:", nullptr, Sun(3, 24), 0, nullptr},

        // PNM
        {"PnmP1", "v.pnm", Opaque({"-type", "Bilevel", "-compress", "None"}), "PBM:", nullptr, Pnm('1'), 0, nullptr},
        {"PnmP2", "v.pnm", Grey({"-compress", "None"}), "PGM:", nullptr, Pnm('2'), 0, nullptr},
        {"PnmP3", "v.pnm", Opaque({"-compress", "None"}), "PPM:", nullptr, Pnm('3'), 0, nullptr},
        {"PnmP4", "v.pnm", Opaque({"-type", "Bilevel"}), "PBM:", nullptr, Pnm('4'), 0, nullptr},
        {"PnmP5", "v.pnm", kGrey, "PGM:", nullptr, Pnm('5'), 0, nullptr},
        {"PnmP6", "v.pnm", kOpaque, "PPM:", nullptr, Pnm('6'), 0, nullptr},
        {"PnmP6Wide", "v.pnm", Opaque({"-depth", "16"}), "PPM:", nullptr, Pnm('6'), 1, nullptr},

        // GIF
        {"GifInterlacedTransparent", "v.gif", {"-interlace", "GIF"}, "", nullptr, Gif(true, true), 0, nullptr},
        {"GifPlainOpaque", "v.gif", kOpaque, "", nullptr, Gif(false, false), 0, nullptr},

        // ICO with a PNG entry (ImageMagick writes PNG for 256-pixel icons).
        {"IcoPngEntry", "v.ico", {"-resize", "256x256!"}, "", nullptr, IcoWithPng(), 0, nullptr},

        // TGA
        {"TgaRleBottomLeft", "v.tga", {"-compress", "RLE"}, "", nullptr, Tga(10, false), 0, nullptr},
        {"TgaRleTopLeft", "v.tga", {"-compress", "RLE", "-orient", "TopLeft"}, "", nullptr, Tga(10, true), 0,
         nullptr},
        {"TgaPlainTopLeft", "v.tga", Opaque({"-orient", "TopLeft"}), "", nullptr, Tga(2, true), 0, nullptr},
        {"TgaPlainBottomLeft", "v.tga", kOpaque, "", nullptr, Tga(2, false), 0, nullptr},

        // PCX
        {"Pcx24Bit", "v.pcx", kOpaque, "", nullptr, Pcx(3, 8), 0, nullptr},
        {"Pcx8BitPalette", "v.pcx", Opaque({"-colors", "50", "-type", "Palette"}), "", nullptr, Pcx(1, 8), 0, nullptr},
    };
    return v;
}

class Compatibility : public ::testing::TestWithParam<Variant> {};

// Runs in a fixed order: write the source, convert it, apply the byte edit, prove the file is the
// intended variant, let ImageMagick read it back as reference, then open it with the engine and
// compare. Failures before the engine is created therefore concern the test file and not the
// engine.
TEST_P(Compatibility, OpensWithImageMagicksPixels)
{
    const Variant& v = GetParam();
    const QString convert = ConvertTool();
    if (convert.isEmpty()) GTEST_SKIP() << "ImageMagick's convert is not installed (Debian package imagemagick)";

    const QString folder = testsupport::TempRoot() + QStringLiteral("/");
    const QString source = folder + QStringLiteral("source.pam");
    ASSERT_TRUE(WriteAll(source, SourcePam()));
    const QString path = folder + QLatin1String(v.file);
    QProcess tool;
    // The prefix forces a format version that the extension cannot express, such as BMP3: or BMP2:
    // for the same v.bmp. With an empty prefix the extension decides.
    tool.start(convert, QStringList{source} + v.options + QStringList{QLatin1String(v.outputPrefix) + path});
    ASSERT_TRUE(tool.waitForFinished(30000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    if (v.edit) {
        QByteArray bytes = ReadAll(path);
        // The edits return false when the header is not what they expect, so a change in what
        // ImageMagick writes shows up here instead of as a damaged picture.
        ASSERT_TRUE(v.edit(bytes)) << "the file ImageMagick wrote is not the expected starting point";
        ASSERT_TRUE(WriteAll(path, bytes));
    }
    // Runs after the edit, so it sees the final bytes. Without it a convert that ignored an option
    // would leave the variant untested while the test still passed.
    ASSERT_TRUE(v.check(ReadAll(path), path)) << "the written file is not the variant it should be";

    // What ImageMagick reads from the file (its first picture).
    const QString pam = folder + QStringLiteral("reference.pam");
    // The [0] keeps convert to one picture when the file holds several. The type and depth ask for
    // 8-bit RGBA, the sample size ReadPam relies on.
    tool.start(convert, {path + QStringLiteral("[0]"), QStringLiteral("-type"), QStringLiteral("TrueColorAlpha"),
                         QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("PAM:") + pam});
    ASSERT_TRUE(tool.waitForFinished(30000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    Reference ref;
    ASSERT_TRUE(ReadPam(ReadAll(pam), ref));

    CImageEngine* engine = CImageEngine::Create();
    const bool opened = engine->OpenImage(path, TRUE);
    LqImage direct;
    // The second load, without the engine, is there for its error text, which the messages below
    // use. Both ways must agree on whether the file opens.
    const bool loaded = direct.Load(path, GetImageFormatFromPath(path));
    EXPECT_EQ(opened, loaded);
    if (v.knownLimit) {
        // A known limit fails with a message; once it opens, it is no limit any more.
        EXPECT_FALSE(opened) << v.name << " opens now: move it from the known limits to the opened variants";
        EXPECT_FALSE(direct.GetLastError().isEmpty());
        CImageEngine::Destroy(engine);
        return;
    }
    ASSERT_TRUE(opened) << v.name << ": " << direct.GetLastError().toStdString();

    const LqImage image = engine->GetCurrentImage();
    CImageEngine::Destroy(engine);
    // These stop the test at once, because the loops below index the engine's pixels by the
    // reference size.
    ASSERT_EQ(image.GetWidth(), ref.width);
    ASSERT_EQ(image.GetHeight(), ref.height);
    const cv::Mat& px = image.Pixels();
    const bool hasAlpha = image.HasAlpha();
    int worst = 0, worstX = 0, worstY = 0, worstAlpha = 0;
    for (int y = 0; y < ref.height; ++y)
        for (int x = 0; x < ref.width; ++x) {
            const cv::Vec4b want = ref.rgba[std::size_t(y) * ref.width + x];
            int r, g, b;
            // Grey pictures are held in one channel and the rest is read as three, in blue, green,
            // red order. Using the wrong type in at() would read the wrong bytes.
            if (px.channels() == 1) {
                r = g = b = px.at<uchar>(y, x);
            } else {
                const cv::Vec3b p = px.at<cv::Vec3b>(y, x);
                b = p[0], g = p[1], r = p[2];
            }
            // The alpha plane is read only if the image says it has one; otherwise the pixel
            // counts as opaque, as in ReadPam.
            const int a = hasAlpha ? image.Alpha().at<uchar>(y, x) : 255;
            // Comes before the skip below, so a fully transparent pixel still has its alpha
            // compared, though not its colour.
            if (!v.alphaUnspecified) worstAlpha = std::max(worstAlpha, std::abs(a - want[3]));
            if (want[3] == 0) continue; // the colour under a fully transparent pixel is free
            const int d = std::max({std::abs(r - want[0]), std::abs(g - want[1]), std::abs(b - want[2])});
            // Keeps only the largest difference and the first place it occurs, so a bad picture
            // gives one message and not one per pixel.
            if (d > worst) worst = d, worstX = x, worstY = y;
        }
    EXPECT_LE(worst, v.tolerance) << "colour differs most at (" << worstX << ", " << worstY << ")";
    EXPECT_LE(worstAlpha, v.tolerance) << "transparency differs";
}

// The last argument turns each parameter into its test name, so one variant can be picked with a
// filter such as *BmpRle4 rather than by its position in the table.
INSTANTIATE_TEST_SUITE_P(Variants, Compatibility, ::testing::ValuesIn(Variants()),
                         [](const ::testing::TestParamInfo<Variant>& info) { return std::string(info.param.name); });

} // namespace
