// Recordings read back with libavformat and libavcodec: every compressor of the
// table at an even and an odd width and at a height the conversion cuts into
// chunks, the stream rate, the picture's orientation, and the FOURCC table itself.
#include "AviReadBack.h"
#include "RecorderTestSupport.h"

extern "C" {
#include <libavcodec/codec_id.h>
}

#include <gtest/gtest.h>

namespace {

using namespace recordertest;
using oscura_avi::FOURCC_DIB;
using testsupport::ColorDistance;
using testsupport::PixelAt;

// The upper case matters: the codec table matches FOURCCs exactly, and 'xvid' in lower case is
// expected to fall back to uncompressed.
constexpr std::uint32_t kMP42 = MakeFourcc('M', 'P', '4', '2');
constexpr std::uint32_t kXVID = MakeFourcc('X', 'V', 'I', 'D');
constexpr std::uint32_t kHFYU = MakeFourcc('H', 'F', 'Y', 'U');

// codecId and tag are what the file must hold, not what was asked for: a FOURCC without an
// encoder, such as MPG4, ends up as raw video with tag 0.
struct CodecCase {
    const char* name;
    std::uint32_t fourcc;
    AVCodecID codecId;
    std::uint32_t tag;
    int tolerance; // lossy: a hard red/blue edge rings a little in 9 rows
};

const CodecCase kCodecCases[] = {
    {"DIB", FOURCC_DIB, AV_CODEC_ID_RAWVIDEO, 0, 0},
    {"HFYU", kHFYU, AV_CODEC_ID_HUFFYUV, kHFYU, 0},
    {"XVID", kXVID, AV_CODEC_ID_MPEG4, kXVID, 48},
    {"MP42", kMP42, AV_CODEC_ID_MSMPEG4V2, kMP42, 48},
    {"MPG4", MakeFourcc('M', 'P', 'G', '4'), AV_CODEC_ID_RAWVIDEO, 0, 0},
};

// Records through one recorder and reads the result back. A failed Open returns a default
// AviReadBack, whose ok is false, so callers check ok before anything else.
AviReadBack Record(std::uint32_t fourcc, int rate, int width, int height, int frames, const QString& path)
{
    CAviRecorder recorder;
    int uncompressed = -1;
    EXPECT_EQ(recorder.SetCodec(fourcc, &uncompressed), 1);
    EXPECT_EQ(recorder.SetRate(rate), 1);
    if (recorder.Open(path, static_cast<WORD>(width), static_cast<WORD>(height)) != 1) return {};
    EXPECT_EQ(Feed(recorder, width, height, frames), frames);
    // The counters below are read only after the stop has finished; before that the writer thread
    // may still have queued frames to write, and written could be lower than frames.
    EXPECT_TRUE(StopAndWait(recorder));
    EXPECT_EQ(recorder.LastError(), 0);
    EXPECT_EQ(recorder.Stats().written, frames);
    EXPECT_EQ(recorder.Stats().dropped, 0);
    recorder.Close();
    return ReadAvi(path);
}

// An uncompressed row of 17 pixels takes 51 bytes, which a DIB pads to 52; the widths 64 and 24
// give 192 and 72 bytes and need no padding.
TEST(AviRecorderFiles, EveryCompressorWritesAFileThatPlaysTheRightWayUp)
{
    for (const auto& size : {QSize(64, 48), QSize(17, 9), QSize(24, 600)}) {
        for (const CodecCase& c : kCodecCases) {
            const int w = size.width();
            const int h = size.height();
            SCOPED_TRACE(QStringLiteral("%1 %2x%3").arg(QLatin1String(c.name)).arg(w).arg(h).toStdString());
            const QString path = PathIn(QStringLiteral("%1_%2x%3.avi").arg(QLatin1String(c.name)).arg(w).arg(h));
            const AviReadBack r = Record(c.fourcc, 25000000, w, h, 5, path);
            ASSERT_TRUE(r.ok) << r.error.toStdString();
            EXPECT_EQ(r.codecId, c.codecId);
            EXPECT_EQ(r.tag, c.tag);
            EXPECT_EQ(r.width, w);
            EXPECT_EQ(r.height, h);
            EXPECT_EQ(r.headerFrames, 5);
            EXPECT_EQ(r.packets, 5);
            // Each packet has to be a key frame, for XVID and MP42 too, so that any frame decodes
            // without the ones before it.
            EXPECT_EQ(r.keyPackets, 5);
            EXPECT_NEAR(r.fps, 25.0, 1e-9);
            // A positive height means bottom-up rows in a BITMAPINFOHEADER; a top-down picture
            // would be stored as -h.
            EXPECT_EQ(StoredBitmapHeight(path), h);
            ASSERT_EQ(r.frames.size(), 5u);
            for (const int index : {0, 4}) {
                const QImage& frame = r.frames[index];
                ASSERT_EQ(frame.size(), size);
                // Lossless files give the picture back exactly, every pixel.
                if (c.tolerance == 0) {
                    // Mismatches are counted and reported once; checking each pixel by itself
                    // could print 3072 failures for a single 64 x 48 frame.
                    int wrong = 0;
                    for (int y = 0; y < h; ++y)
                        for (int x = 0; x < w; ++x) wrong += frame.pixelColor(x, y) != PicturePixel(x, y, h, index);
                    EXPECT_EQ(wrong, 0) << "frame " << index;
                }
                // Lossy files are checked at the corners only, which is enough to tell top from
                // bottom. In the 17 x 9 picture the last column and row, 16 and 8, have no partner
                // to share a 4:2:0 chroma sample with.
                for (const QPoint& p : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)})
                    EXPECT_LE(ColorDistance(PixelAt(frame, p.x(), p.y()), PicturePixel(p.x(), p.y(), h, index)),
                              c.tolerance)
                        << "frame " << index << " at " << p.x() << "," << p.y();
            }
        }
    }
}

// Rates are frames per second times 1000000, so 7500000 is 7.5 fps and the lowest valid rate, 1,
// is one frame in 1000000 seconds.
TEST(AviRecorderFiles, StreamRateFollowsTheRecordingRate)
{
    // 29.6543 fps: 1000000 / 29654300 s a frame does not fit MPEG-4's 65535 limit.
    struct Case {
        std::uint32_t fourcc;
        int rate;
        double fps;
        // XVID is allowed 1e-3 at 29654300 because its rate can only be approximated: the reduced
        // fraction is 296543/10000, and 296543 is above 65535. The other formats must store that
        // rate exactly.
        double tolerance;
    };
    for (const Case& c : {Case{FOURCC_DIB, 29654300, 29.6543, 1e-9}, Case{kXVID, 29654300, 29.6543, 1e-3},
                          Case{kMP42, 29654300, 29.6543, 1e-9}, Case{kXVID, 1, 1e-6, 1e-12},
                          Case{FOURCC_DIB, 7500000, 7.5, 1e-9}}) {
        SCOPED_TRACE(oscura_avi::FourccText(c.fourcc).toStdString() + " " + std::to_string(c.rate));
        const AviReadBack r = Record(c.fourcc, c.rate, 32, 16, 2, PathIn(QStringLiteral("rate.avi")));
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_NEAR(r.fps, c.fps, c.tolerance);
        EXPECT_EQ(r.packets, 2);
    }

    CAviRecorder recorder;
    EXPECT_EQ(recorder.SetRate(12000000), 1);
    // A refused rate returns 0 and leaves the earlier one in force, so the file below still runs
    // at 12 fps.
    EXPECT_EQ(recorder.SetRate(0), 0);
    EXPECT_EQ(recorder.SetRate(-5), 0);
    const QString path = PathIn(QStringLiteral("kept-rate.avi"));
    ASSERT_EQ(recorder.Open(path, 16, 8), 1);
    EXPECT_EQ(Feed(recorder, 16, 8, 1), 1);
    recorder.Close();
    EXPECT_NEAR(ReadAvi(path).fps, 12.0, 1e-9);
}

TEST(AviCodecTable, FourccsWithoutAnEncoderRecordUncompressed)
{
    struct Case {
        std::uint32_t in;
        std::uint32_t out;
        // 1 for FOURCC_DIB as well as for a fallback: it tells what the file will hold, not
        // whether the request was replaced.
        int uncompressed;
        const char* encoder;
    };
    const Case cases[] = {
        {kMP42, kMP42, 0, "msmpeg4v2"},
        {kXVID, kXVID, 0, "mpeg4"},
        {kHFYU, kHFYU, 0, "huffyuv"},
        {FOURCC_DIB, FOURCC_DIB, 1, "rawvideo"},
        {MakeFourcc('M', 'P', 'G', '4'), FOURCC_DIB, 1, "rawvideo"},
        {MakeFourcc('W', 'M', 'V', '3'), FOURCC_DIB, 1, "rawvideo"},
        {MakeFourcc('A', 'C', 'D', 'V'), FOURCC_DIB, 1, "rawvideo"},
        {MakeFourcc('A', 'V', 'R', 'n'), FOURCC_DIB, 1, "rawvideo"},
        {MakeFourcc('M', 'J', 'P', 'G'), FOURCC_DIB, 1, "rawvideo"},
        {MakeFourcc('x', 'v', 'i', 'd'), FOURCC_DIB, 1, "rawvideo"},
        {0, FOURCC_DIB, 1, "rawvideo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(oscura_avi::FourccText(c.in).toStdString());
        // Starts at -1 so that a call which never sets it matches neither 0 nor 1.
        int uncompressed = -1;
        const oscura_avi::AviCodec& codec = oscura_avi::ResolveAviCodec(c.in, &uncompressed);
        EXPECT_EQ(codec.fourcc, c.out);
        EXPECT_EQ(uncompressed, c.uncompressed);
        EXPECT_STREQ(codec.encoder, c.encoder);

        CAviRecorder recorder;
        // Reset, because ResolveAviCodec has already left the right answer here. SetCodec must
        // agree with the table, and it returns 1 even when it falls back.
        uncompressed = -1;
        EXPECT_EQ(recorder.SetCodec(c.in, &uncompressed), 1);
        EXPECT_EQ(uncompressed, c.uncompressed);
    }
}

TEST(AviCodecTable, CompressorListIsTheTablesCompressedEntries)
{
    const QList<const oscura_avi::AviCodec*> list = oscura_avi::AviCompressors();
    std::vector<std::uint32_t> fourccs;
    for (const oscura_avi::AviCodec* codec : list) {
        fourccs.push_back(codec->fourcc);
        // Compares addresses: the list points at the table's own entries, not at copies of them.
        EXPECT_EQ(oscura_avi::FindAviCodec(codec->fourcc), codec);
        EXPECT_FALSE(codec->uncompressed);
        EXPECT_STRNE(codec->description, "");
    }
    // The order counts too, and DIB is absent because it is uncompressed. A new compressed entry
    // in the table has to be added here.
    EXPECT_EQ(fourccs, (std::vector<std::uint32_t>{kMP42, kXVID, kHFYU}));
    EXPECT_EQ(oscura_avi::FourccText(kXVID), QStringLiteral("XVID"));
}

} // namespace
