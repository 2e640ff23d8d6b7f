// The simulation's per-pixel loops: raw frame synthesis and decoding. A vendor's
// SDK is an uninstrumented binary, and checking every pixel access under
// ThreadSanitizer slows a frame some fifty times, so this file is built without
// that instrumentation (see sdk/CMakeLists.txt). Callers, which are instrumented,
// declare the frame buffers these loops read and write with DeclareFrameRead and
// DeclareFrameWrite, so a race on a frame handed between threads is still found.
#pragma once

#include "sdk/SdkFrame.h"

#include <cstddef>
#include <cstdint>

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_read_range(void* addr, unsigned long size);
extern "C" void __tsan_write_range(void* addr, unsigned long size);
#endif

namespace sdksim {

inline void DeclareFrameRead([[maybe_unused]] const void* data, [[maybe_unused]] std::size_t bytes)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_read_range(const_cast<void*>(data), bytes);
#endif
}

inline void DeclareFrameWrite([[maybe_unused]] void* data, [[maybe_unused]] std::size_t bytes)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_write_range(data, bytes);
#endif
}

// One raw frame's samples from the rendered specimen: exposure scale, pedestal and
// row-shifted noise, clipped to 16 bits and stored at the frame's depth, plus the
// hot pixels of the sensor.
struct RawFrameJob {
    const std::uint16_t* specimen = nullptr;   // width x height samples
    const std::int32_t* noise = nullptr;       // noiseMask + 1 entries
    int noiseMask = 0;
    int width = 0, height = 0;
    int bits = 8;                               // 8, 12 or 16
    float scale = 1.f;
    float pedestal = 0.f;
    std::uint32_t sequence = 0;
    std::uint32_t hotPixelSeed = 0;
    bool hotPixels = false;
};
void SynthesizeRaw(const RawFrameJob& job, std::uint8_t* pixels);

// Decoding of a raw frame's pixels: demosaic (colour) or copy (grey) through the
// channel tables, with saturation and flat field, counting the four histograms.
struct DecodeJob {
    SdkFrameHeader in;
    SdkFrameHeader out;
    const std::uint16_t* lut[3] = {};           // blue, green, red
    int satQ8 = 256;
    const std::uint16_t* flat = nullptr;        // flat-field factors, (width / 2 + 1) per row pair
    int inBits = 8;
    int shift = 0;
    bool out16 = false;
};
void DecodePixels(const DecodeJob& job, const std::uint8_t* src, std::uint8_t* dst, std::uint32_t (&hist)[4][256]);

} // namespace sdksim
