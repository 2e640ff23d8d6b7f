/*
 * Writes a picture as one page of a TIFF file through libtiff, from 8-bit or 16-bit samples, and
 * offers two helpers that change a buffer in place. Both writers check the arguments, allocate a
 * working row, open the file, set the page's fields, then copy, reorder and write row by row from
 * the top, and finish with the page's directory. The fields must come before the first row,
 * because libtiff fixes the page layout once writing begins. The caller's pixels are only read.
 * FlipDibRows is not on this path: WriteTiff8 handles bottom-up rows by index.
 */
#include "tiffwriter/TiffWriter.h"

#include <QFile>
#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace tiffwriter {
namespace {

// The header has no constant for this value, so callers can only recognise it as non-zero.
constexpr int kWriteBadArgument = 5;

// Zero means the photometric is refused. The writers also multiply the result by the sample size
// to check bitsPerPixel: RGB must be 24 in the 8-bit writer and 48 in the 16-bit one.
int SamplesFor(int photometric, bool allowPalette)
{
    switch (photometric) {
    case kPhotometricGrey: return 1;
    case kPhotometricRgb: return 3;
    case kPhotometricPalette: return allowPalette ? 1 : 0;
    default: return 0;
    }
}

// The choices are this library's own numbers, not TIFF tag values: choice 2, for example, becomes
// 5, the TIFF code for LZW.
uint16_t CompressionCode(int choice)
{
    switch (choice) {
    case kCompressionNone: return COMPRESSION_NONE;
    case kCompressionJpeg: return COMPRESSION_JPEG;
    case kCompressionLzw: return COMPRESSION_LZW;
    default: return 255;
    }
}

// Lets every return after opening close the file, including those for a failed row.
struct TiffCloser {
    void operator()(TIFF* t) const
    {
        if (t) TIFFClose(t);
    }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

TiffHandle OpenForWrite(const QString& path, const char* openMode)
{
    // Held in a named variable so that the bytes behind constData() outlive the TIFFOpen call.
    const QByteArray name = QFile::encodeName(path);
    TiffHandle tif(TIFFOpen(name.constData(), openMode ? openMode : kModeReplace));
    if (!tif) std::fputs("Cannot open file for output.\n", stderr);
    return tif;
}

// The fields of one page, in the order the file lists them.
void SetFields(TIFF* tif, int width, int height, int spp, int bitsPerSample, int photometric, int compression)
{
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height));
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, static_cast<uint16_t>(spp));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(bitsPerSample));
    TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, static_cast<uint16_t>(photometric));
    TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, CompressionCode(compression));
    // This tag belongs to the JPEG codec, so libtiff knows it only after the compression has been
    // set.
    if (compression == kCompressionJpeg) TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    // The default strip size is worked out from the width, samples, bits and compression, so this
    // has to follow them.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0xFFFFFFFFu));
}

bool WriteRow(TIFF* tif, void* row, int y)
{
    if (TIFFWriteScanline(tif, row, static_cast<uint32_t>(y), 0) < 0) {
        std::fprintf(stderr, "scanline %lu: Write error.\n", static_cast<unsigned long>(y));
        return false;
    }
    return true;
}

} // namespace

// Works on values in the machine's byte order. 0x1234 becomes 0x3412 in mode 2, 0x1243 in mode 3,
// 0x4312 in mode 4 and 0x2341 in mode 5. An odd last byte is left as it is.
void ReorderSamples16(void* buffer, std::size_t byteCount, int mode)
{
    if (!buffer || mode < 2 || mode > 5) return;
    auto* p = static_cast<unsigned char*>(buffer);
    const std::size_t units = byteCount / 2;
    for (std::size_t i = 0; i < units; ++i) {
        uint16_t v;
        // Copying through memcpy allows a buffer that is not aligned for 16-bit access.
        std::memcpy(&v, p + 2 * i, 2);
        switch (mode) {
        case 2: v = static_cast<uint16_t>((v << 8) | (v >> 8)); break;
        case 3: v = static_cast<uint16_t>((v & 0xFF00) | ((v & 0x0F) << 4) | ((v & 0xF0) >> 4)); break;
        case 4:
            v = static_cast<uint16_t>((v & 0xFF00) | ((v & 0x0F) << 4) | ((v & 0xF0) >> 4));
            v = static_cast<uint16_t>((v << 8) | (v >> 8));
            break;
        case 5: v = static_cast<uint16_t>((v << 4) | (v >> 12)); break;
        }
        std::memcpy(p + 2 * i, &v, 2);
    }
}

// Swaps whole rows, padding included, so the last row must also be rowBytes long: 5 pixels of 24
// bits take 16 bytes. The middle row of an odd height stays put. If the spare row cannot be
// allocated, the buffer is left unflipped without notice.
void FlipDibRows(int width, int height, int bitsPerPixel, void* buffer, std::ptrdiff_t stride)
{
    switch (bitsPerPixel) {
    case 1: case 2: case 4: case 8: case 16: case 24: case 48: break;
    default: return;
    }
    if (!buffer || width <= 0 || height <= 1) return;
    const std::ptrdiff_t rowBytes = stride > 0 ? stride : PaddedRowBytes(width, bitsPerPixel);
    std::vector<unsigned char> tmp;
    try {
        tmp.resize(static_cast<std::size_t>(rowBytes));
    } catch (const std::bad_alloc&) {
        return;
    }
    auto* base = static_cast<unsigned char*>(buffer);
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        unsigned char* a = base + top * rowBytes;
        unsigned char* b = base + bottom * rowBytes;
        std::memcpy(tmp.data(), a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, tmp.data(), rowBytes);
    }
}

int WriteTiff8(const QString& path, int width, int height, int photometric, int bitsPerPixel, int compression,
               int reorderMode, const std::uint8_t* palette, int paletteCount, const std::uint8_t* pixels,
               const RowLayout& layout, const char* openMode)
{
    const int spp = SamplesFor(photometric, true);
    if (spp == 0) return kWriteBadPhotometric;
    if (width <= 0 || height <= 0 || !pixels || bitsPerPixel != 8 * spp) return kWriteBadArgument;
    if (photometric == kPhotometricPalette && (!palette || paletteCount <= 0)) return kWriteBadArgument;

    const std::ptrdiff_t rowBytes = static_cast<std::ptrdiff_t>(width) * spp;
    const std::ptrdiff_t padded = PaddedRowBytes(width, bitsPerPixel);
    const std::ptrdiff_t stride = layout.stride != 0 ? layout.stride : padded;

    // Buffers are allocated before the file is opened, so running out of memory here does not cost
    // an existing file its contents.
    std::vector<std::uint8_t> row;
    std::vector<uint16_t> red, green, blue;
    try {
        row.assign(static_cast<std::size_t>(padded), 0);
        if (photometric == kPhotometricPalette) {
            // libtiff reads 2^bitsPerSample entries whatever the palette's length.
            red.assign(256, 0);
            green.assign(256, 0);
            blue.assign(256, 0);
        }
    } catch (const std::bad_alloc&) {
        return kWriteNoMemory;
    }

    TiffHandle tif = OpenForWrite(path, openMode);
    if (!tif) return kWriteCannotOpen;

    SetFields(tif.get(), width, height, spp, bitsPerPixel / spp, photometric, compression);
    if (photometric == kPhotometricPalette) {
        // Entries past paletteCount stay black and those past 256 are ignored. The colour map
        // holds 16-bit values, so a byte of 255 is stored as 65280.
        for (int i = 0; i < std::min(paletteCount, 256); ++i) {
            blue[i] = static_cast<uint16_t>(palette[4 * i] * 256);
            green[i] = static_cast<uint16_t>(palette[4 * i + 1] * 256);
            red[i] = static_cast<uint16_t>(palette[4 * i + 2] * 256);
        }
        TIFFSetField(tif.get(), TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    }

    for (int y = 0; y < height; ++y) {
        // Of three bottom-up rows, y = 0 reads stored row 2. Only rowBytes are copied, so the last
        // stored row needs no padding behind it.
        const int stored = layout.bottomUp ? height - 1 - y : y;
        std::memcpy(row.data(), pixels + stored * stride, static_cast<std::size_t>(rowBytes));
        if (spp == 3 && layout.bgr) {
            for (std::ptrdiff_t x = 0; x < rowBytes; x += 3) std::swap(row[x], row[x + 2]);
        }
        ReorderSamples16(row.data(), static_cast<std::size_t>(padded), reorderMode);
        if (!WriteRow(tif.get(), row.data(), y)) return kWriteRowFailed;
    }
    // TIFFClose returns no result, so writing the directory here lets a failure reach the caller.
    if (!TIFFWriteDirectory(tif.get())) return kWriteRowFailed;
    return kWriteOk;
}

int WriteTiff16(const QString& path, int width, int height, int photometric, int bitsPerPixel, int compression,
                int reorderMode, const std::uint16_t* samples, std::ptrdiff_t strideSamples, const char* openMode)
{
    const int spp = SamplesFor(photometric, false);
    if (spp == 0) return kWriteBadPhotometric;
    if (width <= 0 || height <= 0 || !samples || bitsPerPixel != 16 * spp) return kWriteBadArgument;

    const std::ptrdiff_t rowSamples = static_cast<std::ptrdiff_t>(width) * spp;
    // Counted in samples and without padding, unlike the 8-bit writer's default: 3 RGB pixels give
    // a stride of 9.
    const std::ptrdiff_t stride = strideSamples != 0 ? strideSamples : rowSamples;

    std::vector<uint16_t> row;
    try {
        row.resize(static_cast<std::size_t>(rowSamples));
    } catch (const std::bad_alloc&) {
        return kWriteNoMemory;
    }

    TiffHandle tif = OpenForWrite(path, openMode);
    if (!tif) return kWriteCannotOpen;

    SetFields(tif.get(), width, height, spp, 16, photometric, compression);
    for (int y = 0; y < height; ++y) {
        // libtiff swaps the bytes of the row in place for a big-endian file, so each
        // row goes out from a working copy.
        std::memcpy(row.data(), samples + y * stride, static_cast<std::size_t>(rowSamples) * 2);
        ReorderSamples16(row.data(), static_cast<std::size_t>(rowSamples) * 2, reorderMode);
        if (!WriteRow(tif.get(), row.data(), y)) return kWriteRowFailed;
    }
    if (!TIFFWriteDirectory(tif.get())) return kWriteRowFailed;
    return kWriteOk;
}

} // namespace tiffwriter
