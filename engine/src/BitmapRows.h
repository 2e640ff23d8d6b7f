// Row arithmetic of the engine's bitmap buffers: rows padded to a multiple of 4 bytes,
// the layout the level, colouring and histogram helpers work on.
#pragma once

#include <cstddef>

// Bytes of one bitmap row of width pixels at bitsPerPixel, padded to a multiple of 4.
constexpr std::ptrdiff_t BitmapRowBytes(int width, int bitsPerPixel)
{
    return ((static_cast<std::ptrdiff_t>(width) * bitsPerPixel + 31) / 32) * 4;
}
