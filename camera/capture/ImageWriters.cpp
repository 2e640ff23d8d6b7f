/*
 * Turns decoded camera frames into BMP, RAW and TIFF files and passes JPEG requests on to
 * SaveJpegFrame. SaveImageFile picks the writer from the file type and first checks whether a grey
 * camera's frame really is grey. The writers here follow one order: check sizes, allocate any
 * buffers, open a ReplacingFile, write, and Commit last, so an early return leaves the target as
 * it was. BMP keeps the frame's bottom-up row order, RAW copies the bytes unchanged, and the TIFF
 * paths deliver top-down pages, either through a converted copy or by describing the layout to the
 * shared writer.
 */
#include "ImageWriters.h"

#include "Oscura.h"
#include "ReplacingFile.h"
#include "tiffwriter/TiffWriter.h"

#include <QFile>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <vector>

namespace oscura_writers {
namespace {

// a x b (x c) without wrapping; false when the product does not fit.
bool Multiply(std::size_t a, std::size_t b, std::size_t* out)
{
    // The builtin stores the wrapped product even on overflow, so `out` may be used only when this
    // returns true. The factors are passed by value, so `out` may point at a variable that is also
    // a factor, as in SaveImageFile.
    return !__builtin_mul_overflow(a, b, out);
}

// Classic TIFF stores file offsets in 32 bits, which limits a file to 4 GiB.
constexpr std::size_t kMaxTiffBytes = 0xFFFFFFFFu;

std::size_t BytesPerPixel(SampleDepth depth)
{
    return depth == SampleDepth::Bits16 ? 6 : 3;
}

// One frame row to 8-bit blue, green, red: a copy, or the high byte of each
// little-endian 16-bit sample.
void RowTo24(const unsigned char* src, unsigned char* dst, std::size_t width, SampleDepth depth)
{
    if (depth == SampleDepth::Bits8) {
        std::memcpy(dst, src, width * 3);
        return;
    }
    // Sample i occupies bytes 2i and 2i + 1, the high byte second. The low byte is dropped without
    // rounding: 0x12AB becomes 0x12.
    for (std::size_t i = 0; i < width * 3; ++i) dst[i] = src[2 * i + 1];
}

void PutLe16(unsigned char* p, std::uint16_t v)
{
    // Storing byte by byte gives the same file on any host and works at unaligned header offsets.
    // 300 is stored as 0x2C, 0x01.
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

void PutLe32(unsigned char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// The page goes into a copy of an existing file, so a failed page never damages the
// pages already there.
bool OpenTiffPage(ReplacingFile& file, const char* path)
{
    if (file.Open(path, true)) return true;
    // Only the TIFF writers report a failed open on stderr; the BMP and RAW writers here just
    // return 0.
    std::fputs("Cannot open file for output.\n", stderr);
    return false;
}

} // namespace

// Compares the first sample with the second and the third, which is enough to prove all three
// equal. At 16 bits both bytes count, so a difference in the low byte alone makes the frame
// coloured. It stops at the first such pixel.
bool IsGreyFrame(const void* data, int width, int height, SampleDepth depth)
{
    if (!data || width <= 0 || height <= 0) return false;
    const std::size_t bytes = depth == SampleDepth::Bits16 ? 2 : 1;
    const auto* px = static_cast<const unsigned char*>(data);
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    for (std::size_t i = 0; i < pixels; ++i, px += 3 * bytes)
        if (std::memcmp(px, px + bytes, bytes) != 0 || std::memcmp(px, px + 2 * bytes, bytes) != 0) return false;
    return true;
}

int SaveBmpFrame(const char* path, const void* data, unsigned width, unsigned height, SampleDepth depth, bool grey)
{
    if (!data || width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX) return 0;
    const unsigned samplesOut = grey ? 1 : 3;
    const std::uint32_t palette = grey ? 256 * 4 : 0;
    // BMP rows are padded to a multiple of 4 bytes. A width of 5 takes 15 bytes in colour, padded
    // to 16, or 5 in grey, padded to 8. The 64-bit arithmetic cannot wrap for the dimensions
    // accepted above, so the size test below sees the true value.
    const std::uint64_t padded = (static_cast<std::uint64_t>(width) * samplesOut + 3) & ~std::uint64_t{3};
    const std::uint64_t fileSize = 54 + palette + padded * height;
    if (fileSize > UINT32_MAX) return 0; // the header cannot describe it

    std::vector<unsigned char> row;
    try {
        // One row buffer serves the whole picture. It starts zeroed and the row loop writes only
        // the pixel bytes, so the padding at its end stays zero.
        row.assign(static_cast<std::size_t>(padded), 0);
    } catch (const std::bad_alloc&) {
        return 0;
    }

    ReplacingFile file;
    if (!file.Open(path)) return 0;

    unsigned char header[54] = {};
    header[0] = 'B';
    header[1] = 'M';
    PutLe32(header + 2, static_cast<std::uint32_t>(fileSize));
    // Offset of the first pixel byte: 54 in colour, or 54 + 1024 = 1078 behind the grey palette.
    PutLe32(header + 10, 54 + palette);
    PutLe32(header + 14, 40);
    PutLe32(header + 18, width);
    PutLe32(header + 22, height); // positive: bottom-up, as the frame is
    PutLe16(header + 26, 1);
    PutLe16(header + 28, static_cast<std::uint16_t>(samplesOut * 8));
    if (!grey) {
        if (!file.Write(header, sizeof header)) return 0;
    } else {
        // The grey header also states the image size and the number of palette entries. In colour
        // both fields stay 0, which the format allows for uncompressed pictures.
        PutLe32(header + 34, static_cast<std::uint32_t>(padded * height));
        PutLe32(header + 46, 256);
        if (!file.Write(header, sizeof header)) return 0;
        // The grey ramp: index i is grey level i.
        unsigned char ramp[256 * 4];
        for (int i = 0; i < 256; ++i) {
            ramp[4 * i] = ramp[4 * i + 1] = ramp[4 * i + 2] = static_cast<unsigned char>(i);
            ramp[4 * i + 3] = 0;
        }
        if (!file.Write(ramp, sizeof ramp)) return 0;
    }

    const auto* src = static_cast<const unsigned char*>(data);
    const std::size_t srcRow = static_cast<std::size_t>(width) * BytesPerPixel(depth);
    const std::size_t step = BytesPerPixel(depth);
    const std::size_t high = depth == SampleDepth::Bits16 ? 1 : 0; // the high byte of a 16-bit sample
    for (unsigned r = 0; r < height; ++r) {
        const unsigned char* in = src + r * srcRow;
        if (grey) {
            // Takes the pixel's first sample. At 16 bits a pixel is 6 bytes, so pixel 2 is read
            // from byte 2 * 6 + 1 = 13, its high byte.
            for (std::size_t x = 0; x < width; ++x) row[x] = in[x * step + high];
        } else {
            RowTo24(in, row.data(), width, depth);
        }
        if (!file.Write(row.data(), row.size())) return 0;
    }
    // The target is replaced only here, after every row was accepted; each failure above returns
    // before this point.
    return file.Commit() ? 1 : 0;
}

int SaveRawBytes(const char* path, const void* data, std::size_t size)
{
    // A null pointer is refused only when there are bytes to write.
    if (!data && size > 0) return 0;
    ReplacingFile file;
    if (!file.Open(path)) return 0;
    if (!file.Write(data, size)) return 0;
    return file.Commit() ? 1 : 0;
}

} // namespace oscura_writers

using namespace oscura_writers;

int SaveImageFile(unsigned type, const char* path, const void* data, int width, int height, int wide,
                  int samplesPerPixel, int grey)
{
    const SampleDepth depth = wide ? SampleDepth::Bits16 : SampleDepth::Bits8;
    // A grey camera's picture is one grey channel in every format, as the SDK cameras
    // write it; a frame that is not grey after all (a dye) keeps its colour.
    const bool greyFrame = grey && type != CAPTURE_FILE_RAW && IsGreyFrame(data, width, height, depth);
    switch (type) {
    case CAPTURE_FILE_JPEG:
        return SaveJpegFrame(path, data, width, height, depth, greyFrame);
    case CAPTURE_FILE_BMP:
        // Tested before the casts, as a negative size would turn into a huge unsigned one.
        if (width <= 0 || height <= 0) return 0;
        return SaveBmpFrame(path, data, static_cast<unsigned>(width), static_cast<unsigned>(height), depth, greyFrame);
    case CAPTURE_FILE_RAW: {
        if (width <= 0 || height <= 0 || samplesPerPixel <= 0) return 0;
        std::size_t size = 0;
        // Both products are checked, since a wrapped size would write too few bytes and still
        // report success. 4000 x 3000 wide pixels with 3 samples give 12,000,000 * 6 = 72,000,000
        // bytes.
        if (!Multiply(static_cast<std::size_t>(width), static_cast<std::size_t>(height), &size)
            || !Multiply(size, static_cast<std::size_t>(samplesPerPixel) * (wide ? 2 : 1), &size))
            return 0;
        return SaveRawBytes(path, data, size);
    }
    case CAPTURE_FILE_TIFF:
        // If the grey page cannot be written, control falls through and the frame is tried as a
        // colour page.
        if (greyFrame && SaveTiffGrey(path, data, width, height, wide)) return 1;
        if (wide) return SaveTiff48(path, data, width, height);
        if (width <= 0 || height <= 0) return 0;
        return SaveTiffRgb(path, data, static_cast<unsigned>(width), static_cast<unsigned>(height));
    default:
        return 0; // nothing written
    }
}

int SaveBmpFile(const char* path, const void* data, unsigned width, unsigned height)
{
    return SaveBmpFrame(path, data, width, height, SampleDepth::Bits8);
}

int SaveRawFile(const char* path, const void* data, int size)
{
    // A negative size must be stopped here, because the cast to size_t would make it enormous.
    if (size < 0) return 0;
    return SaveRawBytes(path, data, static_cast<std::size_t>(size));
}

int SaveTiffRgb(const char* path, const void* data, unsigned width, unsigned height)
{
    // Limiting the width to INT_MAX / 3 keeps the bytes of one row within int range.
    if (!data || width == 0 || height == 0 || width > INT_MAX / 3 || height > INT_MAX) return 0;
    if (static_cast<std::uint64_t>(width) * 3 * height > kMaxTiffBytes) return 0;
    ReplacingFile file;
    if (!OpenTiffPage(file, path)) return 0;
    // The shared writer reads the bottom-up blue-green-red rows itself, row by row.
    tiffwriter::RowLayout layout;
    // The frame has no row padding, so the stride is exactly three bytes per pixel.
    layout.stride = static_cast<std::ptrdiff_t>(width) * 3;
    layout.bottomUp = true;
    layout.bgr = true;
    // The TIFF writer opens the temporary file by name and appends its page there; the target
    // itself changes only at Commit.
    const int result = tiffwriter::WriteTiff8(QFile::decodeName(file.TempName()), static_cast<int>(width),
                                              static_cast<int>(height), tiffwriter::kPhotometricRgb, 24,
                                              tiffwriter::kCompressionNone, 1, nullptr, 0,
                                              static_cast<const std::uint8_t*>(data), layout, tiffwriter::kModeAppend);
    if (result != tiffwriter::kWriteOk) return 0;
    return file.Commit() ? 1 : 0;
}

int SaveTiff48(const char* path, const void* data, int width, int height)
{
    if (!data || width <= 0 || height <= 0) return 0;
    std::size_t samples = 0;
    if (!Multiply(static_cast<std::size_t>(width) * 3, static_cast<std::size_t>(height), &samples)) return 0;
    // A classic TIFF file cannot hold more; refuse before copying anything.
    if (samples > kMaxTiffBytes / 2) return 0;

    // Top-down red-green-blue copy of the bottom-up blue-green-red frame.
    std::vector<std::uint16_t> copy;
    try {
        copy.resize(samples);
    } catch (const std::exception&) {
        return 0;
    }
    const auto* src = static_cast<const unsigned char*>(data);
    const std::size_t rowSamples = static_cast<std::size_t>(width) * 3;
    for (int y = 0; y < height; ++y) {
        // Output row 0 comes from the last stored row: with a height of 3, y = 0 reads row 2.
        const unsigned char* in = src + static_cast<std::size_t>(height - 1 - y) * rowSamples * 2;
        std::uint16_t* out = copy.data() + static_cast<std::size_t>(y) * rowSamples;
        for (std::size_t x = 0; x < rowSamples; x += 3) {
            for (int c = 0; c < 3; ++c) {
                // Mirrors the samples within a pixel. For the pixel at x = 3, c = 0 reads sample 5
                // (red) and c = 2 reads sample 3 (blue).
                const unsigned char* s = in + 2 * (x + 2 - c);
                // Building the value from its bytes needs no aligned source and gives the same
                // number on any host: 0x34, 0x12 becomes 0x1234.
                out[x + c] = static_cast<std::uint16_t>(s[0] | (s[1] << 8));
            }
        }
    }

    ReplacingFile file;
    if (!OpenTiffPage(file, path)) return 0;
    const int result = tiffwriter::WriteTiff16(QFile::decodeName(file.TempName()), width, height,
                                               tiffwriter::kPhotometricRgb, 48, tiffwriter::kCompressionNone, 1,
                                               copy.data(), 0, tiffwriter::kModeAppend);
    if (result != tiffwriter::kWriteOk) return 0;
    return file.Commit() ? 1 : 0;
}

int SaveTiffGrey(const char* path, const void* data, int width, int height, int wide)
{
    if (!data || width <= 0 || height <= 0) return 0;
    const std::size_t bytesPerSample = wide ? 2 : 1;
    std::size_t samples = 0;
    if (!Multiply(static_cast<std::size_t>(width), static_cast<std::size_t>(height), &samples)) return 0;
    // Dividing the limit, not multiplying the count, keeps the test itself from overflowing.
    if (samples > kMaxTiffBytes / bytesPerSample) return 0;

    // Top-down grey copy of the bottom-up three-sample frame.
    std::vector<std::uint16_t> copy16;
    std::vector<std::uint8_t> copy8;
    try {
        // Only the vector matching the sample depth is filled; the other stays empty.
        if (wide) copy16.resize(samples);
        else copy8.resize(samples);
    } catch (const std::exception&) {
        return 0;
    }
    const auto* src = static_cast<const unsigned char*>(data);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3 * bytesPerSample;
    for (int y = 0; y < height; ++y) {
        const unsigned char* in = src + static_cast<std::size_t>(height - 1 - y) * rowBytes;
        const std::size_t out = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (int x = 0; x < width; ++x) {
            const unsigned char* px = in + static_cast<std::size_t>(x) * 3 * bytesPerSample;
            // Greyness is tested again during the copy, so the function can be called directly
            // with any frame. A coloured pixel ends it before a file is opened.
            if (std::memcmp(px, px + bytesPerSample, bytesPerSample) != 0 ||
                std::memcmp(px, px + 2 * bytesPerSample, bytesPerSample) != 0)
                return 0; // not grey
            if (wide) copy16[out + static_cast<std::size_t>(x)] = static_cast<std::uint16_t>(px[0] | (px[1] << 8));
            else copy8[out + static_cast<std::size_t>(x)] = px[0];
        }
    }

    ReplacingFile file;
    if (!OpenTiffPage(file, path)) return 0;
    const QString temp = QFile::decodeName(file.TempName());
    int result = tiffwriter::kWriteOk;
    if (wide) {
        result = tiffwriter::WriteTiff16(temp, width, height, tiffwriter::kPhotometricGrey, 16,
                                         tiffwriter::kCompressionNone, 1, copy16.data(), 0, tiffwriter::kModeAppend);
    } else {
        tiffwriter::RowLayout layout;
        // Describes the copy, not the frame: one byte per pixel and already top-down.
        layout.stride = width;
        layout.bottomUp = false;
        layout.bgr = false;
        result = tiffwriter::WriteTiff8(temp, width, height, tiffwriter::kPhotometricGrey, 8,
                                        tiffwriter::kCompressionNone, 1, nullptr, 0, copy8.data(), layout,
                                        tiffwriter::kModeAppend);
    }
    if (result != tiffwriter::kWriteOk) return 0;
    return file.Commit() ? 1 : 0;
}
