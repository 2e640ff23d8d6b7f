// Header readers for the budget check made before decoding, and the TIFF tag reads
// of the file information.
#include "engine/ImageFileChecks.h"

#include "TiffHeader.h"

#include "engine/FileTypes.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cstdarg>

namespace {

int SilentTiffMessage(TIFF*, void*, const char*, const char*, va_list)
{
    return 1; // handled: nothing reaches the process-wide handlers
}

quint32 Be32(const QByteArray& b, qsizetype at)
{
    return quint32(quint8(b[at])) << 24 | quint32(quint8(b[at + 1])) << 16 | quint32(quint8(b[at + 2])) << 8 |
           quint32(quint8(b[at + 3]));
}

quint32 Be16(const QByteArray& b, qsizetype at)
{
    return quint32(quint8(b[at])) << 8 | quint32(quint8(b[at + 1]));
}

quint32 Le32(const QByteArray& b, qsizetype at)
{
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16 |
           quint32(quint8(b[at + 3])) << 24;
}

quint32 Le16(const QByteArray& b, qsizetype at)
{
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8;
}

bool Set(PictureHeader& out, qint64 width, qint64 height, int channels, int bytesPerSample)
{
    if (width <= 0 || height <= 0 || channels <= 0 || bytesPerSample <= 0) return false;
    out = PictureHeader{width, height, channels, bytesPerSample};
    return true;
}

bool ReadPng(const QByteArray& h, PictureHeader& out)
{
    // Signature, then the IHDR chunk: width, height, bit depth, colour type.
    if (h.size() < 26 || h.mid(12, 4) != "IHDR") return false;
    const int depth = quint8(h[24]);
    int channels = 0;
    switch (quint8(h[25])) {
    case 0: channels = 1; break;
    case 2: channels = 3; break;
    case 3: channels = 4; break; // palette, with transparency at most four
    case 4: channels = 4; break; // grey with alpha comes out as colour with alpha
    case 6: channels = 4; break;
    default: return false;
    }
    return Set(out, Be32(h, 16), Be32(h, 20), channels, depth == 16 ? 2 : 1);
}

bool ReadBmp(const QByteArray& h, PictureHeader& out)
{
    if (h.size() < 26) return false;
    const quint32 infoSize = Le32(h, 14);
    if (infoSize == 12) // OS/2: 16-bit sizes
        return Set(out, Le16(h, 18), Le16(h, 20), Le16(h, 24) == 32 ? 4 : 3, 1);
    if (h.size() < 30) return false;
    const qint64 width = qint32(Le32(h, 18));
    const qint64 height = std::abs(qint64(qint32(Le32(h, 22)))); // negative: rows top-down
    return Set(out, width, height, Le16(h, 28) == 32 ? 4 : 3, 1);
}

bool ReadJpeg(QFile& f, PictureHeader& out)
{
    // Marker segments up to the frame header; a bounded walk so a damaged file
    // cannot keep the caller busy.
    if (!f.seek(2)) return false;
    for (int step = 0; step < 1024; ++step) {
        char b = 0;
        if (!f.getChar(&b) || quint8(b) != 0xFF) return false;
        quint8 marker = 0xFF;
        while (marker == 0xFF) {
            if (!f.getChar(&b)) return false;
            marker = quint8(b);
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue; // no length
        if (marker == 0xD9 || marker == 0xDA) return false; // image data before any frame header
        const QByteArray len = f.read(2);
        if (len.size() != 2) return false;
        const qint64 length = Be16(len, 0);
        if (length < 2) return false;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            const QByteArray sof = f.read(6);
            if (length < 8 || sof.size() != 6) return false;
            return Set(out, Be16(sof, 3), Be16(sof, 1), quint8(sof[5]) == 1 ? 1 : 3, 1);
        }
        if (!f.seek(f.pos() + length - 2)) return false;
    }
    return false;
}

bool ReadTiff(const QString& path, PictureHeader& out)
{
    TIFF* tif = OpenTiffQuietly(path);
    if (!tif) return false;
    uint32_t width = 0, height = 0;
    uint16_t bits = 1, samples = 1, photometric = PHOTOMETRIC_MINISBLACK;
    const bool sized = TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) && TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFClose(tif);
    if (!sized) return false;
    const int bytes = bits <= 8 ? 1 : bits <= 16 ? 2 : bits <= 32 ? 4 : 8;
    int channels = 4; // other layouts are read as 8-bit colour with alpha
    if (samples == 1 && (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE))
        channels = 1;
    else if (photometric == PHOTOMETRIC_RGB)
        channels = std::max<int>(samples, 3);
    return Set(out, width, height, channels, bytes);
}

// Blank-separated header fields of a PNM file, '#' comments skipped.
bool ReadPnm(const QByteArray& h, PictureHeader& out)
{
    if (h.size() < 3 || h[0] != 'P' || h[1] < '1' || h[1] > '6') return false;
    const char kind = h[1];
    const int wanted = (kind == '1' || kind == '4') ? 2 : 3;
    qint64 fields[3] = {0, 0, 0};
    int n = 0;
    qsizetype i = 2;
    while (n < wanted && i < h.size()) {
        const char c = h[i];
        if (c == '#') {
            while (i < h.size() && h[i] != '\n' && h[i] != '\r') ++i;
        } else if (c >= '0' && c <= '9') {
            qint64 v = 0;
            while (i < h.size() && h[i] >= '0' && h[i] <= '9' && v < (qint64(1) << 40)) v = v * 10 + (h[i++] - '0');
            fields[n++] = v;
            continue;
        } else if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
            return false;
        }
        ++i;
    }
    if (n < wanted) return false;
    const int channels = (kind == '3' || kind == '6') ? 3 : 1;
    return Set(out, fields[0], fields[1], channels, wanted == 3 && fields[2] > 255 ? 2 : 1);
}

bool ReadRas(const QByteArray& h, PictureHeader& out)
{
    if (h.size() < 16) return false;
    return Set(out, Be32(h, 4), Be32(h, 8), Be32(h, 12) == 32 ? 4 : 3, 1);
}

bool ReadJ2kCodestream(const QByteArray& h, qsizetype at, PictureHeader& out)
{
    // SOC, SIZ: length, capabilities, Xsiz, Ysiz, XOsiz, YOsiz, four tile fields,
    // Csiz, then the depth of each component.
    if (h.size() < at + 44 || Be16(h, at) != 0xFF4F || Be16(h, at + 2) != 0xFF51) return false;
    const qint64 width = qint64(Be32(h, at + 8)) - Be32(h, at + 16);
    const qint64 height = qint64(Be32(h, at + 12)) - Be32(h, at + 20);
    const int components = int(Be16(h, at + 40));
    int bytes = 1;
    for (int c = 0; c < std::min(components, 4) && h.size() > at + 42 + 3 * c; ++c)
        if ((quint8(h[at + 42 + 3 * c]) & 0x7F) + 1 > 8) bytes = 2;
    return Set(out, width, height, std::clamp(components, 1, 4), bytes);
}

bool ReadJp2(const QByteArray& h, PictureHeader& out)
{
    // Boxes: length, type; the image header box sits in the header superbox.
    qsizetype at = 0;
    qsizetype end = h.size();
    while (at + 8 <= end) {
        qint64 length = Be32(h, at);
        const QByteArray type = h.mid(at + 4, 4);
        qsizetype body = at + 8;
        if (length == 1) {
            if (at + 16 > end) return false;
            length = qint64(Be32(h, at + 8)) << 32 | Be32(h, at + 12);
            body = at + 16;
        } else if (length == 0) {
            length = end - at;
        }
        if (length < body - at) return false;
        if (type == "jp2h") {
            end = std::min<qsizetype>(end, at + length);
            at = body;
            continue;
        }
        if (type == "ihdr") {
            if (body + 11 > h.size()) return false;
            const int bpc = quint8(h[body + 10]);
            const int bits = bpc == 255 ? 16 : (bpc & 0x7F) + 1;
            return Set(out, Be32(h, body + 4), Be32(h, body), std::clamp<int>(Be16(h, body + 8), 1, 4), bits > 8 ? 2 : 1);
        }
        if (type == "jp2c") return ReadJ2kCodestream(h, body, out);
        at += length;
    }
    return false;
}

} // namespace

TIFF* OpenTiffQuietly(const QString& path)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(options, SilentTiffMessage, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, SilentTiffMessage, nullptr);
    TIFF* tif = TIFFOpenExt(QFile::encodeName(path).constData(), "r", options);
    TIFFOpenOptionsFree(options);
    return tif;
}

bool ReadTiffBitsPerPixel(const QString& path, int& bitsPerPixel)
{
    TIFF* tif = OpenTiffQuietly(path);
    if (!tif) return false;
    uint16_t bits = 24, samples = 1;
    if (!TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bits)) bits = 24;
    if (!TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &samples)) samples = 1;
    TIFFClose(tif);
    bitsPerPixel = int(bits) * int(samples);
    return true;
}

bool ReadPictureHeader(const QString& path, int formatId, PictureHeader& out)
{
    out = PictureHeader();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray h = f.read(4096);
    if (h.startsWith("\x89PNG\r\n\x1A\n")) return ReadPng(h, out);
    if (h.startsWith(QByteArray("II*\0", 4)) || h.startsWith(QByteArray("MM\0*", 4))) return ReadTiff(path, out);
    if (h.startsWith("\xFF\xD8\xFF")) return ReadJpeg(f, out);
    if (h.startsWith("BM")) return ReadBmp(h, out);
    if ((h.startsWith("GIF87a") || h.startsWith("GIF89a")) && h.size() >= 10)
        return Set(out, Le16(h, 6), Le16(h, 8), 4, 2); // the decoder's pixel cache: 16-bit colour with alpha
    if (h.startsWith(QByteArray("\x59\xA6\x6A\x95", 4))) return ReadRas(h, out);
    if (h.startsWith(QByteArray("\x00\x00\x00\x0CjP  \r\n\x87\n", 12))) return ReadJp2(h, out);
    if (h.startsWith("\xFF\x4F\xFF\x51")) return ReadJ2kCodestream(h, 0, out);
    if (formatId == IMAGE_FORMAT_PNM) return ReadPnm(h, out);
    return false;
}

bool FitsOpenBudget(const PictureHeader& header)
{
    // Each side first, so the products after them cannot overflow.
    return header.width <= kMaxOpenPixels && header.height <= kMaxOpenPixels && header.Pixels() <= kMaxOpenPixels &&
           header.DecodedBytes() <= kMaxOpenDecodedBytes;
}

QString TooLargeToOpenText(const PictureHeader& header)
{
    return QStringLiteral("The picture is too large to open (%1 x %2 pixels).").arg(header.width).arg(header.height);
}
