// The seven-frame average and the region crops of the snapshots.
#include "SnapFrames.h"

#include "sdk/SdkFrame.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace snapframes {

// Sums the samples of each frame that arrives, then writes the rounded mean. Bytes before offset
// are never written in target, so a caller that needs a header there must supply it.
int AverageFrames(const GrabOne& grab, BYTE* grabBuffer, BYTE* target, std::size_t offset, std::size_t samples,
                  bool wide, bool bigEndian)
{
    std::vector<std::uint32_t> sum;
    try {
        sum.assign(samples, 0);
    } catch (const std::bad_alloc&) {
        // Running out of memory looks the same to the caller as getting no frame, and target is
        // untouched.
        return 0;
    }
    int frames = 0;
    for (int pass = 0; pass < kAveragePasses; ++pass) {
        // A lost pass is not retried; it uses up one of the seven.
        if (!grab(grabBuffer))
            continue;
        ++frames;
        const BYTE* p = grabBuffer + offset;
        if (!wide) {
            for (std::size_t i = 0; i < samples; ++i)
                sum[i] += p[i];
        } else {
            for (std::size_t i = 0; i < samples; ++i) {
                std::uint16_t v;
                // Driver samples are put together by hand: bytes 0x01 and 0x2C give 300. The
                // native case uses memcpy because p may not be aligned for 16-bit reads.
                if (bigEndian)
                    v = std::uint16_t((p[2 * i] << 8) | p[2 * i + 1]);
                else
                    std::memcpy(&v, p + 2 * i, 2);
                // Seven samples of 65535 add up to 458745, which fits in 32 bits and is still
                // exact as a float.
                sum[i] += v;
            }
        }
    }
    if (frames == 0)
        return 0;
    const float factor = 1.0f / float(frames);
    BYTE* out = target + offset;
    for (std::size_t i = 0; i < samples; ++i) {
        // Adding 0.5 before truncating rounds to nearest: 10 and 11 over two frames give 11.
        const std::uint32_t v = std::uint32_t(float(sum[i]) * factor + 0.5f);
        if (!wide) {
            out[i] = BYTE(std::min<std::uint32_t>(v, 255));
        } else {
            const std::uint16_t s = std::uint16_t(std::min<std::uint32_t>(v, 65535));
            if (bigEndian) {
                out[2 * i] = BYTE(s >> 8);
                out[2 * i + 1] = BYTE(s & 0xFF);
            } else {
                std::memcpy(out + 2 * i, &s, 2);
            }
        }
    }
    return frames;
}

bool CropRows(int left, int top, int width, int height, const BYTE* source, int frameWidth, int frameHeight,
              int sourceStride, int bytesPerPixel, BYTE* target)
{
    if (!source || !target || left < 0 || top < 0 || width <= 0 || height <= 0 || left + width > frameWidth ||
        top + height > frameHeight)
        return false;
    const std::size_t rowBytes = std::size_t(width) * bytesPerPixel;
    // With frameHeight 10, top 2 and height 3, y = 0 copies stored row 7 to target row 2, and y =
    // 2 copies row 5 to row 0.
    for (int y = 0; y < height; ++y) {
        // Picture row top + y is stored row frameHeight - 1 - (top + y); the target
        // is bottom-up too, so picture row y of the region is its stored row height - 1 - y.
        const BYTE* src = source + std::size_t(frameHeight - 1 - (top + y)) * sourceStride +
                          std::size_t(left) * bytesPerPixel;
        std::memcpy(target + std::size_t(height - 1 - y) * rowBytes, src, rowBytes);
    }
    return true;
}

bool CropSdkFrame(int left, int top, int width, int height, const BYTE* source, BYTE* target, bool raw)
{
    if (!source || !target)
        return false;
    const SdkFrameHeader h = sdkframe::ReadHeader(source);
    if (!h.valid())
        return false;
    const int bpp = h.samplesPerPixel * h.bytesPerSample();
    BYTE* out = raw ? target : target + h.headerLength;
    // Cropping comes before the header is written, so a rejected region leaves target unchanged.
    if (!CropRows(left, top, width, height, source + h.headerLength, h.width, h.height, h.rowLength, bpp, out))
        return false;
    if (!raw) {
        // The whole header is copied first so its other fields survive; then the size and row
        // length are replaced. Cropped rows carry no padding: 100 pixels of 6 bytes give a row
        // length of 600.
        std::memcpy(target, source, h.headerLength);
        sdkframe::wr16(target + 4, std::uint16_t(width));
        sdkframe::wr16(target + 6, std::uint16_t(height));
        sdkframe::wr16(target + 14, std::uint16_t(width * bpp));
    }
    return true;
}

} // namespace snapframes
