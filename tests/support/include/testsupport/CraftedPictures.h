// Small files that claim huge pictures, for the checks made before decoding, and
// the process's peak resident memory around a call.
//  - HeaderOnly...: a valid header with a few bytes of picture data after it;
//  - PngOfZeros: a complete, valid PNG of all-zero samples, its data compressed with
//    back-references only, so a picture of hundreds of megabytes is a file of about
//    1/1600 of that;
//  - the Radiance, JPEG and lossless WebP pictures of zeros below: valid and small
//    in the same way, under any name.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>

namespace crafted {

inline void PutBe32(QByteArray& b, quint32 v)
{
    b.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

inline void PutLe32(QByteArray& b, quint32 v)
{
    b.append(char(v)).append(char(v >> 8)).append(char(v >> 16)).append(char(v >> 24));
}

inline void PutLe16(QByteArray& b, quint16 v)
{
    b.append(char(v)).append(char(v >> 8));
}

inline quint32 Crc32(const QByteArray& bytes)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (char ch : bytes) c = table[(c ^ quint8(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

inline QByteArray PngChunk(const char* type, const QByteArray& data)
{
    QByteArray out;
    PutBe32(out, quint32(data.size()));
    const QByteArray body = QByteArray(type, 4) + data;
    out += body;
    PutBe32(out, Crc32(body));
    return out;
}

inline QByteArray PngIhdr(quint32 width, quint32 height, int depth, int colourType)
{
    QByteArray ihdr;
    PutBe32(ihdr, width);
    PutBe32(ihdr, height);
    ihdr.append(char(depth)).append(char(colourType)).append('\0').append('\0').append('\0');
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + PngChunk("IHDR", ihdr);
}

// A zlib stream that inflates to count zero bytes: one literal, then copies of 258
// bytes from one byte back (fixed Huffman codes), the rest as literals.
inline QByteArray ZlibOfZeros(quint64 count)
{
    QByteArray out("\x78\x01", 2);
    quint32 bits = 0;
    int used = 0;
    auto put = [&](quint32 code, int length) { // Huffman codes go most significant bit first
        for (int i = length - 1; i >= 0; --i) {
            bits |= ((code >> i) & 1u) << used;
            if (++used == 8) {
                out.append(char(bits));
                bits = 0;
                used = 0;
            }
        }
    };
    put(1, 1); // final block
    put(1, 1); // fixed codes: type 01, least significant bit first
    put(0, 1);
    quint64 left = count;
    if (left > 0) {
        put(0x30, 8); // literal 0
        --left;
    }
    while (left >= 258) {
        put(0xC5, 8); // length 258
        put(0, 5);    // distance 1
        left -= 258;
    }
    for (; left > 0; --left) put(0x30, 8);
    put(0, 7); // end of block
    if (used > 0) out.append(char(bits));
    PutBe32(out, quint32((count % 65521) << 16 | 1)); // Adler-32 of zeros
    return out;
}

inline QByteArray PngOfZeros(quint32 width, quint32 height, int depth, int colourType, int samplesPerPixel)
{
    const quint64 row = 1 + (quint64(width) * samplesPerPixel * depth + 7) / 8;
    return PngIhdr(width, height, depth, colourType) + PngChunk("IDAT", ZlibOfZeros(row * height)) +
           PngChunk("IEND", QByteArray());
}

inline QByteArray PngHeaderOnly(quint32 width, quint32 height, int depth, int colourType)
{
    return PngIhdr(width, height, depth, colourType) + PngChunk("IDAT", ZlibOfZeros(64)) +
           PngChunk("IEND", QByteArray());
}

inline QByteArray BmpHeaderOnly(qint32 width, qint32 height, int bitsPerPixel)
{
    QByteArray b("BM");
    PutLe32(b, 54 + 16);
    PutLe32(b, 0);
    PutLe32(b, 54);
    PutLe32(b, 40);
    PutLe32(b, quint32(width));
    PutLe32(b, quint32(height));
    PutLe16(b, 1);
    PutLe16(b, quint16(bitsPerPixel));
    for (int i = 0; i < 6; ++i) PutLe32(b, i == 2 || i == 3 ? 2835 : 0);
    return b + QByteArray(16, '\0');
}

// A little-endian TIFF of one uncompressed strip, with 16 bytes of its data.
inline QByteArray TiffHeaderOnly(quint32 width, quint32 height, int bitsPerSample, int samplesPerPixel)
{
    struct Entry {
        quint16 tag, type;
        quint32 count, value;
    };
    const int entries = samplesPerPixel == 4 ? 11 : 10;
    const quint32 ifdEnd = 8 + 2 + 12 * entries + 4;
    const quint32 bitsAt = ifdEnd;
    const quint32 dataAt = bitsAt + 2 * samplesPerPixel;
    const quint32 bitsValue = samplesPerPixel <= 2 ? quint32(bitsPerSample) : bitsAt;
    const Entry list[] = {
        {256, 4, 1, width},
        {257, 4, 1, height},
        {258, 3, quint32(samplesPerPixel), bitsValue},
        {259, 3, 1, 1},
        {262, 3, 1, quint32(samplesPerPixel >= 3 ? 2 : 1)},
        {273, 4, 1, dataAt},
        {277, 3, 1, quint32(samplesPerPixel)},
        {278, 4, 1, height},
        {279, 4, 1, 16},
        {284, 3, 1, 1},
        {338, 3, 1, 2},
    };
    QByteArray b("II*\0", 4);
    PutLe32(b, 8);
    PutLe16(b, quint16(entries));
    for (int i = 0; i < entries; ++i) {
        PutLe16(b, list[i].tag);
        PutLe16(b, list[i].type);
        PutLe32(b, list[i].count);
        PutLe32(b, list[i].value);
    }
    PutLe32(b, 0);
    for (int i = 0; i < samplesPerPixel; ++i) PutLe16(b, quint16(bitsPerSample));
    return b + QByteArray(16, '\0');
}

// A Radiance picture of black, its scan lines run-length coded: 130 bytes of file
// per 127 x 4 pixels. Width 8 to 32767.
inline QByteArray HdrOfZeros(int width, int height)
{
    QByteArray b = QByteArray("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y ") + QByteArray::number(height) + " +X " +
                   QByteArray::number(width) + "\n";
    QByteArray line;
    line.append('\x02').append('\x02').append(char(width >> 8)).append(char(width & 0xFF));
    for (int component = 0; component < 4; ++component) {
        for (int left = width; left > 0; left -= 127) line.append(char(128 + std::min(left, 127))).append('\0');
    }
    b.reserve(b.size() + line.size() * height);
    for (int y = 0; y < height; ++y) b += line;
    return b;
}

// A JPEG of zeros with 1 x 1 sampling: every code is a single 0 bit (DC difference
// 0, end of block), so its entropy-coded data are zero bytes, a quarter byte per
// block and scan. Baseline, or progressive (a DC scan of all components, then one
// AC scan each). strayFill puts a 0x00 fill byte before the frame header, which
// libjpeg passes over; headerOnly ends the file after the first scan's header.
inline QByteArray JpegOfZeros(quint16 width, quint16 height, int components, bool progressive,
                              bool strayFill = false, bool headerOnly = false)
{
    auto segment = [](QByteArray& b, quint8 marker, const QByteArray& body) {
        b.append('\xFF').append(char(marker));
        b.append(char((body.size() + 2) >> 8)).append(char((body.size() + 2) & 0xFF));
        b += body;
    };
    QByteArray b("\xFF\xD8", 2);
    segment(b, 0xDB, QByteArray(1, '\0') + QByteArray(64, '\x01'));
    if (strayFill) b.append('\0');
    QByteArray sof;
    sof.append('\x08').append(char(height >> 8)).append(char(height & 0xFF)).append(char(width >> 8)).append(char(width & 0xFF));
    sof.append(char(components));
    for (int c = 0; c < components; ++c) sof.append(char(c + 1)).append('\x11').append('\0');
    segment(b, progressive ? 0xC2 : 0xC0, sof);
    const QByteArray oneCode = QByteArray(1, '\x01') + QByteArray(15, '\0') + QByteArray(1, '\0');
    segment(b, 0xC4, QByteArray(1, '\x00') + oneCode);
    segment(b, 0xC4, QByteArray(1, '\x10') + oneCode);
    const qint64 blocks = qint64((width + 7) / 8) * ((height + 7) / 8);
    auto scan = [&](QList<int> ids, int start, int end, int bitsPerBlock) {
        QByteArray sos(1, char(ids.size()));
        for (int id : ids) sos.append(char(id)).append('\0');
        sos.append(char(start)).append(char(end)).append('\0');
        segment(b, 0xDA, sos);
        if (!headerOnly) b += QByteArray((blocks * ids.size() * bitsPerBlock + 7) / 8, '\0');
    };
    QList<int> all;
    for (int c = 1; c <= components; ++c) all.append(c);
    if (!progressive) {
        scan(all, 0, 63, 2);
    } else {
        scan(all, 0, 0, 1);
        if (!headerOnly)
            for (int c = 1; c <= components; ++c) scan({c}, 1, 63, 1);
    }
    return b.append("\xFF\xD9", 2);
}

// A lossless WebP of black: a picture of one colour is coded in no bits per pixel,
// so only the header's size fields change with the size (at most 16384 a side).
inline QByteArray WebpOfZeros(int width, int height)
{
    QByteArray b = QByteArray::fromHex("524946461a000000574542505650384c0e0000002f0fc00300071011fd0f4444ff03");
    const quint32 fields = (quint32(width - 1) & 0x3FFF) | (quint32(height - 1) & 0x3FFF) << 14;
    quint32 bits = quint8(b[21]) | quint32(quint8(b[22])) << 8 | quint32(quint8(b[23])) << 16 |
                   quint32(quint8(b[24])) << 24;
    bits = (bits & ~0x0FFFFFFFu) | fields;
    for (int i = 0; i < 4; ++i) b[21 + i] = char(bits >> (8 * i));
    return b;
}

// A JPEG 2000 code stream of 8-bit samples that stops after its size segment.
inline QByteArray J2kHeaderOnly(quint32 width, quint32 height, int components)
{
    QByteArray b("\xFF\x4F\xFF\x51", 4);
    b.append(char((38 + 3 * components) >> 8)).append(char((38 + 3 * components) & 0xFF));
    b.append('\0').append('\0');
    for (quint32 v : {width, height, 0u, 0u, width, height, 0u, 0u}) PutBe32(b, v);
    b.append(char(components >> 8)).append(char(components & 0xFF));
    for (int c = 0; c < components; ++c) b.append('\x07').append('\x01').append('\x01');
    return b + QByteArray(16, '\0');
}

inline bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The process's peak resident memory in KiB (VmHWM), and its reset to the current
// resident memory; false when the system does not allow the reset.
inline qint64 PeakResidentKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

inline bool ResetPeakResident()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

} // namespace crafted
