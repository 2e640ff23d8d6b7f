// What a device's Decode produced: where the picture lies in the output frame and
// how it is laid out, so the manager never reads a device's frame format itself.
// Rows are stored bottom-up (the first stored row is the picture's bottom row) and
// colour samples are stored blue, green, red.
#pragma once

#include "Oscura.h"

#include <cstddef>

struct DecodedFrame {
    const BYTE* pixels = nullptr; // the first stored row
    int width = 0;
    int height = 0;
    int bitsPerSample = 8;   // 8, or 12 and 16 in two little-endian bytes
    int samplesPerPixel = 3; // 1 grey or mosaic, 3 colour
    int stride = 0;          // bytes from one stored row to the next
    int resolutionIndex = -1; // resolution the frame was taken at; -1 when unknown
    // Four histogram blocks behind the pixels (256 32-bit counts, then the 32-bit
    // automatic low and high level: the luminance, then channels 0 to 2), or null
    // when the decode left none intact.
    const BYTE* histogram = nullptr;

    bool Is24Bit() const { return bitsPerSample == 8 && samplesPerPixel == 3; }
    int BytesPerPixel() const { return samplesPerPixel * (bitsPerSample == 8 ? 1 : 2); }
    // Bytes from `start` to the end of the last pixel; 0 when the picture is empty
    // or does not begin at or behind `start`.
    std::size_t EndFrom(const BYTE* start) const
    {
        if (!pixels || !start || pixels < start || width <= 0 || height <= 0 || stride < width * BytesPerPixel())
            return 0;
        return std::size_t(pixels - start) + std::size_t(stride) * std::size_t(height - 1) +
               std::size_t(width) * std::size_t(BytesPerPixel());
    }

    // A 24-bit picture written from the frame's first byte as a device-independent
    // bitmap (rows padded to 4 bytes): how the driver cameras decode.
    static DecodedFrame Dib(const BYTE* frame, int width, int height)
    {
        DecodedFrame f;
        f.pixels = frame;
        f.width = width;
        f.height = height;
        f.stride = (width * 3 + 3) & ~3;
        return f;
    }
};
