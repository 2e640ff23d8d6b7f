// 8- and 16-bit-per-sample TIFF writer over libtiff, shared by the image engine and
// the camera library. Plain functions, no state between calls.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

namespace tiffwriter {

// photometric
constexpr int kPhotometricGrey = 1;    // min-is-black, 1 sample per pixel
constexpr int kPhotometricRgb = 2;     // 3 samples per pixel
constexpr int kPhotometricPalette = 3; // 1 sample per pixel with a colour map (8-bit writer only)

// compression choice: 0 none, 1 JPEG, 2 LZW, anything else is written as code 255.
constexpr int kCompressionNone = 0;
constexpr int kCompressionJpeg = 1;
constexpr int kCompressionLzw = 2;

// Results of the writers.
constexpr int kWriteOk = 0;
constexpr int kWriteCannotOpen = 2;
constexpr int kWriteBadPhotometric = -1;
constexpr int kWriteNoMemory = 3;
constexpr int kWriteRowFailed = 4;

// How the caller's rows lie in memory.
struct RowLayout {
    // Bytes from one stored row to the next; 0 = the row length padded to a
    // multiple of 4 bytes (a device-independent bitmap's rows).
    std::ptrdiff_t stride = 0;
    // The first stored row is the bottom of the picture (bitmap order).
    bool bottomUp = true;
    // 3-sample pixels are stored blue, green, red (bitmap order) rather than red, green, blue.
    bool bgr = true;
};

// libtiff open mode: "wb" replaces the file (big-endian); an append mode ("a", "a+")
// adds one more page to an existing TIFF file.
constexpr const char* kModeReplace = "wb";
constexpr const char* kModeAppend = "a";

// 8-bit samples. palette: 4 bytes an entry (blue, green, red, reserved), read only
// in palette mode. Returns kWriteOk, kWriteCannotOpen, kWriteBadPhotometric or
// another non-zero value when memory runs out or a row cannot be written.
int WriteTiff8(const QString& path, int width, int height, int photometric, int bitsPerPixel, int compression,
               int reorderMode, const std::uint8_t* palette, int paletteCount, const std::uint8_t* pixels,
               const RowLayout& layout = RowLayout{}, const char* openMode = kModeReplace);

// 16-bit samples, top row first, rows of width x samples-per-pixel samples unless
// strideSamples (in 16-bit units) says otherwise; samples in red, green, blue order.
int WriteTiff16(const QString& path, int width, int height, int photometric, int bitsPerPixel, int compression,
                int reorderMode, const std::uint16_t* samples, std::ptrdiff_t strideSamples = 0,
                const char* openMode = kModeReplace);

// Rewrites byteCount / 2 16-bit units in place:
// 2 swap bytes; 3 swap the nibbles of the low byte; 4 as 3 then swap bytes;
// 5 rotate left by 4 bits; any other mode leaves them unchanged.
void ReorderSamples16(void* buffer, std::size_t byteCount, int mode);

// Reverses the row order of a buffer whose rows are padded to 4 bytes, for 1, 2, 4,
// 8, 16, 24 or 48 bits per pixel; other depths are left alone. stride 0 = padded.
void FlipDibRows(int width, int height, int bitsPerPixel, void* buffer, std::ptrdiff_t stride = 0);

// Row length of a bitmap row padded to a multiple of 4 bytes.
inline std::ptrdiff_t PaddedRowBytes(int width, int bitsPerPixel)
{
    return ((static_cast<std::ptrdiff_t>(width) * bitsPerPixel + 31) / 32) * 4;
}

} // namespace tiffwriter
