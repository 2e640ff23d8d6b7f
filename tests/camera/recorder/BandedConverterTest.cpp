// The chunked conversion of recordings against the conversion of the whole picture
// on one thread: the same bytes in every plane, at chunk edges, for odd sizes and
// for 4:2:0 chroma rows, whichever worker converts which chunk.
#include "BandedConverter.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
}

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using oscura_avi::BandedConverter;

struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;

// A picture of the format, every byte (padding included) set to `fill`.
FramePtr MakePicture(AVPixelFormat format, int width, int height, std::uint8_t fill)
{
    FramePtr frame(av_frame_alloc());
    frame->format = format;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame.get(), 0) < 0) return nullptr;
    for (int p = 0; p < 4 && frame->buf[p]; ++p) std::memset(frame->buf[p]->data, fill, frame->buf[p]->size);
    return frame;
}

// Bottom-up BGR rows as the recorder holds them: noise, so every filter tap counts.
std::vector<std::uint8_t> Noise(int width, int height)
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 3);
    std::uint32_t state = 0x9e3779b9u ^ static_cast<std::uint32_t>(width * 131 + height);
    for (std::uint8_t& byte : pixels) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    return pixels;
}

// First row of the first plane where the visible bytes differ, or -1.
struct Difference {
    int plane = -1;
    int row = -1;
};

Difference Compare(const AVFrame& a, const AVFrame& b, AVPixelFormat format)
{
    int rowBytes[4] = {};
    av_image_fill_linesizes(rowBytes, format, a.width);
    const int chromaShift = format == AV_PIX_FMT_YUV420P ? 1 : 0;
    for (int p = 0; p < 4 && a.data[p]; ++p) {
        const int shift = (p == 1 || p == 2) ? chromaShift : 0;
        const int rows = (a.height + (1 << shift) - 1) >> shift;
        for (int y = 0; y < rows; ++y) {
            if (std::memcmp(a.data[p] + static_cast<std::ptrdiff_t>(y) * a.linesize[p],
                            b.data[p] + static_cast<std::ptrdiff_t>(y) * b.linesize[p],
                            static_cast<std::size_t>(rowBytes[p])) != 0)
                return {p, y};
        }
    }
    return {};
}

struct ConversionCase {
    AVPixelFormat format;
    int width;
    int height;
    int workers;
    int chunkRows;
    bool chunked; // false: one worker converts the whole picture
};

TEST(BandedConverter, ChunksGiveTheBytesOfTheWholePicture)
{
    const ConversionCase cases[] = {
        // 4:2:0: chunk edges every 16 rows, even and odd widths, a last chunk
        // shorter than the margin, a picture of one chunk per worker.
        {AV_PIX_FMT_YUV420P, 64, 96, 3, 16, true},
        {AV_PIX_FMT_YUV420P, 63, 98, 3, 16, true},
        {AV_PIX_FMT_YUV420P, 100, 162, 4, 32, true},
        {AV_PIX_FMT_YUV420P, 37, 70, 2, 16, true},
        {AV_PIX_FMT_YUV420P, 2, 50, 3, 16, true},
        {AV_PIX_FMT_YUV420P, 641, 600, 4, 256, true},
        // Chunk rows that are not a multiple of 16 are rounded up.
        {AV_PIX_FMT_YUV420P, 48, 90, 3, 5, true},
        // An odd number of rows: the whole picture on one worker.
        {AV_PIX_FMT_YUV420P, 63, 97, 3, 16, false},
        {AV_PIX_FMT_YUV420P, 64, 161, 4, 32, false},
        // Packed output: chunks straight into the picture, any number of rows.
        {AV_PIX_FMT_BGRA, 64, 96, 3, 16, true},
        {AV_PIX_FMT_BGRA, 63, 97, 4, 16, true},
        {AV_PIX_FMT_BGRA, 5, 33, 2, 16, true},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(testing::Message() << av_get_pix_fmt_name(c.format) << " " << c.width << "x" << c.height
                                        << " workers " << c.workers << " chunk " << c.chunkRows);
        const std::vector<std::uint8_t> pixels = Noise(c.width, c.height);
        const int stride = c.width * 3;
        // Top row first: the last stored row, stepping back.
        const std::uint8_t* top = pixels.data() + static_cast<std::ptrdiff_t>(c.height - 1) * stride;

        BandedConverter whole;
        ASSERT_EQ(whole.Open(c.width, c.height, c.format, 1), 0);
        FramePtr expected = MakePicture(c.format, c.width, c.height, 0x00);
        ASSERT_TRUE(expected);
        ASSERT_EQ(whole.Convert(top, -stride, expected->data, expected->linesize), 0);

        BandedConverter banded;
        ASSERT_EQ(banded.Open(c.width, c.height, c.format, c.workers, c.chunkRows), 0);
        EXPECT_EQ(banded.Workers() > 1, c.chunked);
        // Twice into the same picture, filled with another byte first: every byte
        // of the picture is written each time, by whichever worker.
        for (int round = 0; round < 2; ++round) {
            FramePtr actual = MakePicture(c.format, c.width, c.height, round == 0 ? 0xA5 : 0x5A);
            ASSERT_TRUE(actual);
            ASSERT_EQ(banded.Convert(top, -stride, actual->data, actual->linesize), 0);
            const Difference d = Compare(*expected, *actual, c.format);
            EXPECT_EQ(d.plane, -1) << "round " << round << ": plane " << d.plane << " row " << d.row;
        }
    }
}

TEST(BandedConverter, RefusesWhatItCannotConvert)
{
    BandedConverter converter;
    EXPECT_LT(converter.Open(0, 10, AV_PIX_FMT_YUV420P, 2), 0);
    EXPECT_LT(converter.Open(10, 0, AV_PIX_FMT_YUV420P, 2), 0);
    EXPECT_LT(converter.Open(10, 10, AV_PIX_FMT_NONE, 2), 0);
    std::uint8_t pixel[3] = {};
    std::uint8_t* planes[4] = {};
    const int strides[4] = {};
    EXPECT_LT(converter.Convert(pixel, 3, planes, strides), 0); // not open
}

} // namespace
