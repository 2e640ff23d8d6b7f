// Frame format of the camera SDKs (Sensilo and Pendric share it).
//
// Raw frames (GetRawData) and decoded frames (DecodeRaw2Image) begin with the same
// little-endian header:
//
//   byte  0-3   magic "SLF1" (0x53 0x4C 0x46 0x31)
//   byte  4-5   width in pixels (16-bit)
//   byte  6-7   height in pixels (16-bit)
//   byte  8     bits per sample: 8, or 12/16 for two-byte samples
//   byte  9     samples per pixel: 1 (raw mosaic or grey) or 3 (colour)
//   byte 10     frame kind: SDK_FRAME_RAW_MONO, SDK_FRAME_RAW_BAYER, SDK_FRAME_DECODED
//   byte 11     resolution index the frame was taken at
//   byte 12-13  header length = offset of the pixel data from the frame start
//   byte 14-15  row length in bytes
//   byte 16-19  frame sequence number (32-bit)
//   byte 20-23  exposure of the frame in microseconds (32-bit, saturating)
//   byte 24     flags: bit 0 trigger frame
//   the rest up to the header length is zero.
//
// Two-byte samples are little-endian. Rows are stored bottom-up (the first stored
// row is the bottom row of the picture), as in a device-independent bitmap. Colour
// samples are stored blue, green, red. A raw colour frame is a Bayer mosaic with
// one sample per pixel; even stored rows hold B G B G ..., odd stored rows
// G R G R ...
//
// Behind the pixel data of a decoded frame follow four histogram blocks of
// SDK_HISTOGRAM_BLOCK_BYTES each: 256 32-bit counts, then the 32-bit automatic low
// and high level. Block 0 counts the luminance of every pixel, blocks 1 to 3 the
// samples of channels 0 to 2 (for a grey frame all four are the same). Every
// block's counts add up to width x height. The blocks are zero while the
// histogram state of the device is off.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

inline constexpr std::uint8_t SDK_FRAME_RAW_MONO = 0;
inline constexpr std::uint8_t SDK_FRAME_RAW_BAYER = 1;
inline constexpr std::uint8_t SDK_FRAME_DECODED = 2;

inline constexpr int SDK_FRAME_HEADER_BYTES = 512;
inline constexpr int SDK_HISTOGRAM_BLOCK_BYTES = 1032;
inline constexpr int SDK_HISTOGRAM_BLOCKS = 4;
inline constexpr std::uint8_t SDK_FRAME_FLAG_TRIGGER = 0x01;

// Readable view of a frame header. All accessors copy bytes, so the frame may sit
// at any address.
struct SdkFrameHeader {
    std::uint32_t magic = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t bitsPerSample = 0;
    std::uint8_t samplesPerPixel = 0;
    std::uint8_t kind = 0;
    std::uint8_t resolutionIndex = 0;
    std::uint16_t headerLength = 0;
    std::uint16_t rowLength = 0;
    std::uint32_t sequence = 0;
    std::uint32_t exposureUs = 0;
    std::uint8_t flags = 0;

    static constexpr std::uint32_t kMagic = 0x31464C53u; // "SLF1" read little-endian

    int bytesPerSample() const { return bitsPerSample == 8 ? 1 : 2; }
    std::size_t pixelBytes() const
    {
        return std::size_t(width) * height * samplesPerPixel * bytesPerSample();
    }
    bool valid() const { return magic == kMagic && headerLength >= 26; }
};

namespace sdkframe {

inline std::uint16_t rd16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
inline std::uint32_t rd32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}
inline void wr16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}
inline void wr32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
}

inline SdkFrameHeader ReadHeader(const std::uint8_t* frame)
{
    SdkFrameHeader h;
    h.magic = rd32(frame);
    h.width = rd16(frame + 4);
    h.height = rd16(frame + 6);
    h.bitsPerSample = frame[8];
    h.samplesPerPixel = frame[9];
    h.kind = frame[10];
    h.resolutionIndex = frame[11];
    h.headerLength = rd16(frame + 12);
    h.rowLength = rd16(frame + 14);
    h.sequence = rd32(frame + 16);
    h.exposureUs = rd32(frame + 20);
    h.flags = frame[24];
    return h;
}

// Writes the whole header area (headerLength bytes, zero padded).
inline void WriteHeader(std::uint8_t* frame, const SdkFrameHeader& h)
{
    std::memset(frame, 0, h.headerLength);
    wr32(frame, SdkFrameHeader::kMagic);
    wr16(frame + 4, h.width);
    wr16(frame + 6, h.height);
    frame[8] = h.bitsPerSample;
    frame[9] = h.samplesPerPixel;
    frame[10] = h.kind;
    frame[11] = h.resolutionIndex;
    wr16(frame + 12, h.headerLength);
    wr16(frame + 14, h.rowLength);
    wr32(frame + 16, h.sequence);
    wr32(frame + 20, h.exposureUs);
    frame[24] = h.flags;
}

// Whether a frame starts with the format's magic (the header may still be short).
inline bool HasMagic(const std::uint8_t* frame)
{
    return frame && rd32(frame) == SdkFrameHeader::kMagic;
}

// Rewrites the pixel format of a frame whose pixels were converted in place:
// bits per sample, samples per pixel and row length.
inline void WritePixelFormat(std::uint8_t* frame, std::uint8_t bitsPerSample, std::uint8_t samplesPerPixel,
                             std::uint16_t rowLength)
{
    frame[8] = bitsPerSample;
    frame[9] = samplesPerPixel;
    wr16(frame + 14, rowLength);
}

// Offset from the frame start to the end of the pixels: where the histogram blocks
// of a decoded frame begin.
inline std::size_t PixelEnd(const SdkFrameHeader& h)
{
    return std::size_t(h.headerLength) + h.pixelBytes();
}

// One histogram block: the counts and the automatic low and high level.
struct Histogram {
    std::uint32_t counts[256] = {};
    std::uint32_t autoLow = 0;
    std::uint32_t autoHigh = 0;
};

inline Histogram ReadHistogramBlock(const std::uint8_t* block)
{
    Histogram b;
    for (int i = 0; i < 256; ++i) b.counts[i] = rd32(block + 4 * i);
    b.autoLow = rd32(block + 1024);
    b.autoHigh = rd32(block + 1028);
    return b;
}

// Start of histogram block k (0..3) of a decoded frame.
inline const std::uint8_t* HistogramBlock(const std::uint8_t* frame, int k)
{
    const SdkFrameHeader h = ReadHeader(frame);
    return frame + h.headerLength + h.pixelBytes() + std::size_t(k) * SDK_HISTOGRAM_BLOCK_BYTES;
}

// Bytes a decoded frame of this size occupies, histogram blocks included.
inline std::size_t DecodedFrameBytes(int width, int height, int samplesPerPixel, int bytesPerSample)
{
    return std::size_t(SDK_FRAME_HEADER_BYTES) + std::size_t(width) * height * samplesPerPixel * bytesPerSample +
           std::size_t(SDK_HISTOGRAM_BLOCKS) * SDK_HISTOGRAM_BLOCK_BYTES;
}

} // namespace sdkframe
