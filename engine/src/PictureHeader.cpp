// Header readers for the budget check made before decoding, and the TIFF tag reads
// of the file information.
#include "engine/ImageFileChecks.h"

#include "ImageFormats.h"
#include "TiffHeader.h"

#include "engine/FileTypes.h"
#include "platform/NativeNames.h"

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

// A count per pixel that cannot overflow: a picture past the pixel limit gets a
// count no budget takes (the sides first, so that their product cannot overflow).
qint64 PerPixel(const PictureHeader& h, qint64 bytes)
{
    if (h.width > kMaxOpenPixels || h.height > kMaxOpenPixels || h.Pixels() > kMaxOpenPixels) return qint64(1) << 60;
    return h.Pixels() * bytes;
}

// What the 8-bit picture made of the delivered samples adds: the high bytes of
// 16-bit or float samples, and the colour and alpha planes split from a picture
// with alpha.
qint64 ConvertCost(const PictureHeader& h)
{
    return PerPixel(h, h.channels) * ((h.bytesPerSample > 1 ? 1 : 0) + (h.channels == 2 || h.channels == 4 ? 1 : 0));
}

bool Set(PictureHeader& out, qint64 width, qint64 height, int channels, int bytesPerSample, qint64 workBytes = 0)
{
    if (width <= 0 || height <= 0 || channels <= 0 || bytesPerSample <= 0) return false;
    out = PictureHeader{width, height, channels, bytesPerSample};
    out.workBytes = workBytes;
    out.convertBytes = ConvertCost(out);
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

// The next marker after the current position as libjpeg finds it: bytes other than
// 0xFF (fill or garbage, which libjpeg skips with a warning) and stuffed FF 00 pairs
// are passed over, then any run of 0xFF. Zero when the file ends or the skipped
// bytes pass a bound no picture of ours comes near.
quint8 NextJpegMarker(QFile& f)
{
    constexpr int kMaxSkipped = 1 << 20;
    int skipped = 0;
    char b = 0;
    for (;;) {
        if (!f.getChar(&b)) return 0;
        while (quint8(b) != 0xFF) {
            if (++skipped > kMaxSkipped || !f.getChar(&b)) return 0;
        }
        do {
            if (!f.getChar(&b)) return 0;
        } while (quint8(b) == 0xFF);
        if (quint8(b) != 0) return quint8(b);
        skipped += 2;
        if (skipped > kMaxSkipped) return 0;
    }
}

// libjpeg's coefficient arrays: 64 two-byte coefficients per 8 x 8 block of every
// component, at its sampling, padded to whole blocks of its sampling factors.
qint64 JpegCoefficientBytes(qint64 width, qint64 height, const QByteArray& sof, int components)
{
    int hMax = 1, vMax = 1;
    for (int c = 0; c < components; ++c) {
        hMax = std::max(hMax, quint8(sof[7 + 3 * c]) >> 4);
        vMax = std::max(vMax, quint8(sof[7 + 3 * c]) & 15);
    }
    qint64 bytes = 0;
    for (int c = 0; c < components; ++c) {
        const qint64 hs = std::max(1, quint8(sof[7 + 3 * c]) >> 4);
        const qint64 vs = std::max(1, quint8(sof[7 + 3 * c]) & 15);
        auto blocks = [](qint64 size, qint64 s, qint64 max) {
            const qint64 n = ((size * s + max - 1) / max + 7) / 8;
            return (n + s - 1) / s * s;
        };
        bytes += blocks(width, hs, hMax) * blocks(height, vs, vMax) * 128;
    }
    return bytes;
}

bool ReadJpeg(QFile& f, PictureHeader& out)
{
    // Marker segments up to the frame header and on to the first scan, whose
    // components tell whether libjpeg buffers the whole picture's coefficients.
    if (!f.seek(2)) return false;
    QByteArray sof;
    int sofMarker = 0;
    for (int step = 0; step < 1024; ++step) {
        const quint8 marker = NextJpegMarker(f);
        if (marker == 0 || marker == 0xD8 || marker == 0xD9) return false;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue; // no length
        const QByteArray len = f.read(2);
        if (len.size() != 2) return false;
        const qint64 length = Be16(len, 0);
        if (length < 2) return false;
        const QByteArray body = f.read(std::min<qint64>(length - 2, 1024));
        if (body.size() != std::min<qint64>(length - 2, 1024)) return false;
        if (!f.seek(f.pos() + (length - 2 - body.size()))) return false;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (!sof.isEmpty() || body.size() < 6) return false;
            const int components = quint8(body[5]);
            if (components < 1 || body.size() < 6 + 3 * components) return false;
            sof = body;
            sofMarker = marker;
            continue;
        }
        if (marker != 0xDA) continue;
        if (sof.isEmpty() || body.isEmpty()) return false; // a scan before any frame header
        const qint64 width = Be16(sof, 3);
        const qint64 height = Be16(sof, 1);
        const int components = quint8(sof[5]);
        // Sequential files whose first scan holds every component decode scan line
        // by scan line; progressive, lossless and multi-scan ones keep them all.
        const bool sequential = sofMarker == 0xC0 || sofMarker == 0xC1 || sofMarker == 0xC9;
        const bool buffered = !sequential || quint8(body[0]) < components;
        return Set(out, width, height, components == 1 ? 1 : 3, 1,
                   buffered ? JpegCoefficientBytes(width, height, sof, components) : 0);
    }
    return false;
}

bool ReadTiff(const QString& path, PictureHeader& out)
{
    TIFF* tif = OpenTiffQuietly(path);
    if (!tif) return false;
    uint32_t width = 0, height = 0, tileWidth = 0, tileHeight = 0, rowsPerStrip = 0;
    uint16_t bits = 1, samples = 1, photometric = PHOTOMETRIC_MINISBLACK;
    const bool sized = TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) && TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    const bool tiled = TIFFIsTiled(tif) && TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth) &&
                       TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileHeight);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    TIFFClose(tif);
    if (!sized) return false;
    const int bytes = bits <= 8 ? 1 : bits <= 16 ? 2 : bits <= 32 ? 4 : 8;
    int channels = 4; // other layouts are read as 8-bit colour with alpha
    if (samples == 1 && (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE))
        channels = 1;
    else if (photometric == PHOTOMETRIC_RGB)
        channels = std::max<int>(samples, 3);
    if (!Set(out, width, height, channels, bytes)) return false;
    // The decoder reads a strip or tile at a time into a buffer of its own: 32-bit
    // pixels for 8-bit samples, the samples as they are for deeper ones.
    PictureHeader strip = out;
    strip.width = tiled ? std::min<qint64>(tileWidth, width) : width;
    strip.height = std::min<qint64>(tiled ? tileHeight : rowsPerStrip, height);
    if (strip.width <= 0 || strip.height <= 0) strip.height = height, strip.width = width;
    out.workBytes = PerPixel(strip, std::max(4, int(samples) * bytes));
    return true;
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

// Portable arbitrary map: "P7", then WIDTH, HEIGHT, DEPTH and MAXVAL lines up to
// ENDHDR.
bool ReadPam(const QByteArray& h, PictureHeader& out)
{
    qint64 width = 0, height = 0, depth = 0, maxval = 0;
    for (const QByteArray& line : h.mid(3).split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.value(0) == "ENDHDR")
            return depth >= 1 && depth <= 4 && Set(out, width, height, int(depth), maxval > 255 ? 2 : 1);
        const qint64 value = words.value(1).left(12).toLongLong();
        if (words.value(0) == "WIDTH") width = value;
        if (words.value(0) == "HEIGHT") height = value;
        if (words.value(0) == "DEPTH") depth = value;
        if (words.value(0) == "MAXVAL") maxval = value;
    }
    return false;
}

// Portable float map: "PF" (colour) or "Pf" (grey), width, height, scale.
bool ReadPfm(const QByteArray& h, PictureHeader& out)
{
    const QList<QByteArray> words = h.left(256).simplified().split(' ');
    if (words.size() < 3) return false;
    bool okW = false, okH = false;
    const qint64 width = words[1].left(12).toLongLong(&okW);
    const qint64 height = words[2].left(12).toLongLong(&okH);
    return okW && okH && Set(out, width, height, h[1] == 'F' ? 3 : 1, 4);
}

// Radiance picture: "#?RADIANCE" or "#?RGBE", header lines up to an empty one,
// then "-Y height +X width", the only orientation the decoder reads. It decodes
// into a float colour picture of its own and delivers a copy of it.
bool ReadHdr(const QByteArray& h, PictureHeader& out)
{
    const QList<QByteArray> lines = h.split('\n');
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
        if (!lines[i].isEmpty()) continue;
        const QList<QByteArray> words = lines[i + 1].simplified().split(' ');
        if (words.size() != 4 || words[0] != "-Y" || words[2] != "+X") return false;
        if (!Set(out, words[3].left(12).toLongLong(), words[1].left(12).toLongLong(), 3, 4)) return false;
        out.workBytes = PerPixel(out, 12);
        return true;
    }
    return false;
}

// WebP: a RIFF container whose first chunk is the lossy (VP8), lossless (VP8L) or
// extended (VP8X) picture. The decoder reads the whole file; a lossless picture is
// decoded through 32-bit pixels of its whole size, as may be one in an extended file.
bool ReadWebp(const QByteArray& h, qint64 fileBytes, PictureHeader& out)
{
    if (h.size() < 30 || h.mid(8, 4) != "WEBP") return false;
    const QByteArray chunk = h.mid(12, 4);
    qint64 width = 0, height = 0;
    bool alpha = false, lossless = false;
    if (chunk == "VP8 ") {
        if (Be16(h, 23) != 0x9D01 || quint8(h[25]) != 0x2A) return false;
        width = Le16(h, 26) & 0x3FFF;
        height = Le16(h, 28) & 0x3FFF;
    } else if (chunk == "VP8L") {
        if (quint8(h[20]) != 0x2F) return false;
        const quint32 bits = Le32(h, 21);
        width = (bits & 0x3FFF) + 1;
        height = ((bits >> 14) & 0x3FFF) + 1;
        alpha = (bits >> 28) & 1;
        lossless = true;
    } else if (chunk == "VP8X") {
        alpha = quint8(h[20]) & 0x10;
        width = (Le32(h, 24) & 0xFFFFFF) + 1;
        height = (Le32(h, 27) & 0xFFFFFF) + 1;
        lossless = true;
    } else {
        return false;
    }
    if (!Set(out, width, height, alpha ? 4 : 3, 1)) return false;
    out.workBytes = fileBytes + (lossless ? PerPixel(out, 4) : 0);
    return true;
}

bool ReadRas(const QByteArray& h, PictureHeader& out)
{
    if (h.size() < 16) return false;
    return Set(out, Be32(h, 4), Be32(h, 8), Be32(h, 12) == 32 ? 4 : 3, 1);
}

// OpenJPEG holds every sample of every component as a 32-bit integer, and its code
// blocks beside them: 4.5 bytes a sample (measured 4.1).
void AddOpenJpegSamples(PictureHeader& out, qint64 components)
{
    out.workBytes += PerPixel(out, 9 * std::clamp<qint64>(components, 1, 16384)) / 2;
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
    if (!Set(out, width, height, std::clamp(components, 1, 4), bytes)) return false;
    AddOpenJpegSamples(out, components);
    return true;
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
            const int components = int(Be16(h, body + 8));
            if (!Set(out, Be32(h, body + 4), Be32(h, body), std::clamp(components, 1, 4), bits > 8 ? 2 : 1))
                return false;
            AddOpenJpegSamples(out, components);
            return true;
        }
        if (type == "jp2c") return ReadJ2kCodestream(h, body, out);
        at += length;
    }
    return false;
}

// --- Formats only Magick++ decodes: each read as its coder reads it ---------------

// GIF: the screen, and the first picture's own size, which may pass the screen.
bool ReadGif(QFile& f, const QByteArray& h, PictureHeader& out)
{
    if (h.size() < 13) return false;
    qint64 width = Le16(h, 6), height = Le16(h, 8);
    qint64 at = 13 + ((quint8(h[10]) & 0x80) ? 3 * (2 << (quint8(h[10]) & 7)) : 0);
    for (int step = 0; step < 4096; ++step) {
        if (!f.seek(at)) return false;
        const QByteArray block = f.read(10);
        if (block.isEmpty()) return false;
        if (quint8(block[0]) == 0x2C) {
            if (block.size() < 9) return false;
            return Set(out, std::max<qint64>(width, Le16(block, 5)), std::max<qint64>(height, Le16(block, 7)), 4, 2);
        }
        if (quint8(block[0]) != 0x21 || block.size() < 3) return false;
        at += 2; // introducer and label, then data blocks up to an empty one
        for (;;) {
            char size = 0;
            if (!f.seek(at) || !f.getChar(&size)) return false;
            at += 1 + quint8(size);
            if (size == 0) break;
        }
    }
    return false;
}

bool ReadTga(const QByteArray& h, PictureHeader& out)
{
    if (h.size() < 18) return false;
    const int mapType = quint8(h[1]);
    const int type = quint8(h[2]);
    const int bits = quint8(h[16]);
    const bool knownType = type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11 ||
                           type == 32 || type == 33;
    if (mapType > 1 || !knownType || bits == 0 || bits > 32) return false;
    return Set(out, Le16(h, 12), Le16(h, 14), 4, 2);
}

// PCX: the window, and the coder's buffer of every plane's encoded rows.
bool ReadPcx(const QByteArray& h, PictureHeader& out)
{
    if (h.size() < 68 || quint8(h[0]) != 0x0A) return false;
    const qint64 width = qint64(Le16(h, 8)) - Le16(h, 4) + 1;
    const qint64 height = qint64(Le16(h, 10)) - Le16(h, 6) + 1;
    if (!Set(out, width, height, 4, 2)) return false;
    out.workBytes = qint64(Le16(h, 66)) * quint8(h[65]) * height;
    return true;
}

// WBMP: type 0, a zero header byte, width and height as 7-bit groups.
bool ReadWbmp(const QByteArray& h, PictureHeader& out)
{
    if (h.size() < 4 || h[0] != 0 || h[1] != 0) return false;
    qsizetype at = 2;
    auto number = [&h, &at](qint64& value) {
        value = 0;
        for (int n = 0; n < 5 && at < h.size(); ++n) {
            const quint8 b = quint8(h[at++]);
            value = value << 7 | (b & 0x7F);
            if (!(b & 0x80)) return true;
        }
        return false;
    };
    qint64 width = 0, height = 0;
    return number(width) && number(height) && Set(out, width, height, 4, 2);
}

// Icon or cursor: the first image, a bitmap of at most 256 a side or a PNG.
bool ReadIco(QFile& f, const QByteArray& h, PictureHeader& out)
{
    if (h.size() < 22 || Le16(h, 0) != 0 || (Le16(h, 2) != 1 && Le16(h, 2) != 2) || Le16(h, 4) == 0) return false;
    if (!f.seek(Le32(h, 18))) return false;
    const QByteArray image = f.read(26);
    if (image.startsWith("\x89PNG\r\n\x1A\n")) return ReadPng(image, out) && Set(out, out.width, out.height, 4, 2);
    return Set(out, quint8(h[6]) ? quint8(h[6]) : 256, quint8(h[7]) ? quint8(h[7]) : 256, 4, 2);
}

// MNG: the frame and every embedded picture up to the first frame's end; JNG: its
// header. A magnified MNG is not sized here.
bool ReadMng(QFile& f, const QByteArray& h, PictureHeader& out)
{
    if (h.startsWith("\x8BJNG\r\n\x1A\n")) {
        if (h.size() < 24 || h.mid(12, 4) != "JHDR") return false;
        if (!Set(out, Be32(h, 16), Be32(h, 20), 4, 2)) return false;
        out.workBytes = PerPixel(out, 6); // the JPEG's coefficients, if progressive
        return true;
    }
    if (!h.startsWith("\x8AMNG\r\n\x1A\n")) return false;
    qint64 width = 0, height = 0, at = 8;
    for (int step = 0; step < 4096; ++step) {
        if (!f.seek(at)) return false;
        const QByteArray chunk = f.read(16);
        if (chunk.size() < 8) return false;
        const QByteArray type = chunk.mid(4, 4);
        if (type == "MAGN") return false;
        if ((type == "MHDR" || type == "IHDR" || type == "JHDR") && chunk.size() == 16) {
            width = std::max<qint64>(width, Be32(chunk, 8));
            height = std::max<qint64>(height, Be32(chunk, 12));
        }
        if (type == "IEND" || type == "MEND") {
            if (!Set(out, width, height, 4, 2)) return false;
            out.workBytes = PerPixel(out, 6);
            return true;
        }
        at += 12 + qint64(Be32(chunk, 0));
    }
    return false;
}

// PGX: "PG", byte order, sign and depth, width, height.
bool ReadPgx(const QByteArray& h, PictureHeader& out)
{
    if (!h.startsWith("PG")) return false;
    const QList<QByteArray> words = h.left(h.indexOf('\n')).mid(2).replace('+', ' ').replace('-', ' ').simplified().split(' ');
    if (words.size() < 4) return false;
    return Set(out, words[2].left(12).toLongLong(), words[3].left(12).toLongLong(), 4, 2);
}

// JBIG: planes, width and height of the bi-level image header. A height of all ones
// is the header's "length follows in the stream", which the decoder does not size
// by. The decoder holds every plane's bits.
bool ReadJbig(const QByteArray& h, PictureHeader& out)
{
    if (h.size() < 20) return false;
    const qint64 planes = quint8(h[2]);
    const qint64 width = Be32(h, 4);
    const qint64 height = Be32(h, 8) == 0xFFFFFFFFu ? 1 : Be32(h, 8);
    if (planes == 0 || !Set(out, width, height, 4, 2)) return false;
    if (width > kMaxOpenPixels || height > kMaxOpenPixels) return true;
    out.workBytes = planes * ((width + 7) / 8) * height;
    return true;
}

// Magick++ holds its pixel cache (16-bit colour with alpha, and an index per pixel
// of a palette picture) and the file's bytes twice (ours and its blob) while the
// picture is exported at 8 bits.
void AsMagickDecodes(PictureHeader& out, qint64 fileBytes)
{
    out.workBytes += PerPixel(out, 2 + 4) + 2 * fileBytes;
    out.channels = 4;
    out.bytesPerSample = 2;
    out.convertBytes = 0;
}

bool ReadForMagick(int formatId, QFile& f, const QByteArray& h, PictureHeader& out)
{
    bool read = false;
    switch (formatId) {
    case IMAGE_FORMAT_GIF: read = h.startsWith("GIF8") && ReadGif(f, h, out); break;
    case IMAGE_FORMAT_TGA: read = ReadTga(h, out); break;
    case IMAGE_FORMAT_PCX: read = ReadPcx(h, out); break;
    case IMAGE_FORMAT_WBMP: read = ReadWbmp(h, out); break;
    case IMAGE_FORMAT_ICO: read = ReadIco(f, h, out); break;
    case IMAGE_FORMAT_MNG: read = ReadMng(f, h, out); break;
    case IMAGE_FORMAT_PGX: read = ReadPgx(h, out); break;
    case IMAGE_FORMAT_JBG: read = ReadJbig(h, out); break;
    case IMAGE_FORMAT_JPC: read = ReadJ2kCodestream(h, 0, out) || ReadJp2(h, out); break;
    default: return false;
    }
    if (read) AsMagickDecodes(out, f.size());
    return read;
}

// The content as OpenCV's imgcodecs tells it apart, in the order it tries its
// decoders; OpenEXR and DICOM content, and any other, are not sized here.
bool ReadForOpenCv(QFile& f, const QString& path, const QByteArray& h, PictureHeader& out)
{
    auto blankAt = [&h](int i) { return h.size() > i && (h[i] == ' ' || h[i] == '\t' || h[i] == '\n' || h[i] == '\r'); };
    if (h.startsWith("BM")) return ReadBmp(h, out);
    if (h.startsWith("#?RADIANCE") || h.startsWith("#?RGBE")) return ReadHdr(h, out);
    if (h.startsWith("\xFF\xD8\xFF")) return ReadJpeg(f, out);
    if (h.startsWith("RIFF")) return ReadWebp(h, f.size(), out);
    if (h.startsWith(QByteArray("\x59\xA6\x6A\x95", 4))) return ReadRas(h, out);
    if (h.size() > 1 && h[0] == 'P' && h[1] >= '1' && h[1] <= '6' && blankAt(2)) return ReadPnm(h, out);
    if (h.startsWith("P7") && blankAt(2)) return ReadPam(h, out);
    if (h.size() > 1 && h[0] == 'P' && (h[1] == 'F' || h[1] == 'f') && blankAt(2)) return ReadPfm(h, out);
    if (h.startsWith(QByteArray("II*\0", 4)) || h.startsWith(QByteArray("MM\0*", 4)) ||
        h.startsWith(QByteArray("II+\0", 4)) || h.startsWith(QByteArray("MM\0+", 4)))
        return ReadTiff(path, out);
    if (h.startsWith("\x89PNG\r\n\x1A\n")) return ReadPng(h, out);
    if (h.startsWith(QByteArray("\x00\x00\x00\x0CjP  \r\n\x87\n", 12))) return ReadJp2(h, out);
    if (h.startsWith("\xFF\x4F\xFF\x51")) return ReadJ2kCodestream(h, 0, out);
    return false;
}

} // namespace

TIFF* OpenTiffQuietly(const QString& path)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(options, SilentTiffMessage, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, SilentTiffMessage, nullptr);
    TIFF* tif = TIFFOpenExt(NativeFileName(path).constData(), "r", options);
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

int FormatAnnouncedBy(const QByteArray& head)
{
    if (head.startsWith("\xFF\xD8\xFF")) return IMAGE_FORMAT_JPG;
    if (head.startsWith("\x89PNG\r\n\x1A\n")) return IMAGE_FORMAT_PNG;
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a")) return IMAGE_FORMAT_GIF;
    if (head.startsWith(QByteArray("II*\0", 4)) || head.startsWith(QByteArray("MM\0*", 4))) return IMAGE_FORMAT_TIF;
    if (head.startsWith("BM") && head.size() >= 6) return IMAGE_FORMAT_BMP;
    return IMAGE_FORMAT_UNKNOWN;
}

bool ReadPictureHeader(const QString& path, int formatId, PictureHeader& out)
{
    out = PictureHeader();
    QFile f;
    if (!OpenForReading(f, path)) return false;
    const QByteArray h = f.read(4096);
    // A picture under another format's name opens by its content.
    if (const int announced = FormatAnnouncedBy(h); announced != IMAGE_FORMAT_UNKNOWN) formatId = announced;
    const formats::Format* format = formats::ById(formatId);
    if (format && !format->openCv) return ReadForMagick(formatId, f, h, out);
    return ReadForOpenCv(f, path, h, out);
}

PictureHeader AsDecodedByMagick(const PictureHeader& header, qint64 fileBytes)
{
    PictureHeader out = header;
    AsMagickDecodes(out, fileBytes);
    return out;
}

bool FitsOpenBudget(const PictureHeader& header, qint64 maxPeakBytes)
{
    // Each side first, so the products after them cannot overflow.
    return header.width <= kMaxOpenPixels && header.height <= kMaxOpenPixels && header.Pixels() <= kMaxOpenPixels &&
           header.DecodedBytes() <= kMaxOpenDecodedBytes && header.PeakBytes() <= std::min(maxPeakBytes, kMaxOpenPeakBytes);
}

bool FitsThumbnailBudget(const PictureHeader& header)
{
    return FitsOpenBudget(header, kMaxThumbnailPeakBytes);
}

QString TooLargeToOpenText(const PictureHeader& header)
{
    return QStringLiteral("The picture is too large to open (%1 x %2 pixels).").arg(header.width).arg(header.height);
}
