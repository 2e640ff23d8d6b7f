// Decoding through the device: the {8, 16 bit} x {1, 3 channels} x {dye, none}
// matrix against the SDK's own decode of the same raw frame, for display and for
// capture; histogram and levels of the shown channel.
#include "SensiloTestSupport.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

// Waits (bounded) until the decoding thread has done a few more frames.
void WaitForDecodes(const std::atomic<int>& decoded, int more)
{
    // The count is read once, so the target is relative to the moment of the call. The first of
    // the new counts may belong to a decode that had already begun; the ones after it started
    // later. Asking for 3 therefore gives at least two decodes that ran wholly after the caller's
    // last change.
    const int target = decoded + more;
    testsupport::WaitUntil([&] { return decoded >= target; });
}

// One camera at one raw depth. `channels` is what the SDK's decode must yield; the test asserts it
// before using it to index samples.
struct Case {
    const char* spec;
    int model, vendor, product;
    int rawDepth;
    int channels;
};

// The tuple holds the case, then dyed, then forDisplay. The structured binding in the test and the
// Combine call below rely on that order.
class Decode : public SensiloDeviceTest, public ::testing::WithParamInterface<std::tuple<Case, bool, bool>> {};

// `i` counts samples, not pixels, and rows are taken as unpadded. Channel 2 of pixel 10 in a
// three-channel frame is sample 32, which lies 64 bytes behind the header at 16 bits.
int Sample(const std::vector<BYTE>& f, const SdkFrameHeader& h, std::size_t i)
{
    return h.bitsPerSample == 8 ? f[h.headerLength + i] : sdkframe::rd16(&f[h.headerLength + 2 * i]);
}

TEST_P(Decode, MatchesTheSdkFrame)
{
    const auto& [c, dyed, forDisplay] = GetParam();
    Bind(c.spec, c.model, SENSOR_KIND_CMOS, c.vendor, c.product);
    Start();
    // The depth is set before the grab, so the raw frame below already has it.
    sensilo::SetRawDepth(c.rawDepth, dev.c_str());
    FluorescenceDyeSetting dye;
    dye.applyDye = dyed ? 1 : 0;
    // The three strengths differ, so swapped channels show up as mismatches. They become the
    // factors 1, 128/255 and 0, stored in `f` in blue, green, red order.
    dye.dyeRChannel = 255;
    dye.dyeGChannel = 128;
    dye.dyeBChannel = 0;
    camera->SetFluorescenceDye(&dye);

    // The decoded buffers need room for three channels even on a mono camera, since display and
    // dyed capture widen grey pixels to colour.
    std::vector<BYTE> raw(Size()), ref(Size(3)), out(Size(3));
    ASSERT_EQ(GrabNext(raw), GRAB_FRAME);
    // Both decodes read the same raw bytes, so a difference comes from the device's own processing
    // and not from a second frame.
    ASSERT_EQ(sensilo::DecodeRaw2Image(raw.data(), ref.data(), dev.c_str()), SDK_OK);
    ASSERT_EQ(camera->Decode(raw.data(), out.data(), 0, 0, forDisplay ? 1 : 0, view), 1);

    const SdkFrameHeader rh = sdkframe::ReadHeader(ref.data());
    const SdkFrameHeader oh = sdkframe::ReadHeader(out.data());
    ASSERT_EQ(rh.samplesPerPixel, c.channels);
    // The view says what the header says, so the manager needs no header of its own.
    EXPECT_EQ(view.pixels, out.data() + oh.headerLength);
    EXPECT_EQ(view.width, rh.width);
    EXPECT_EQ(view.height, rh.height);
    EXPECT_EQ(view.bitsPerSample, oh.bitsPerSample);
    EXPECT_EQ(view.samplesPerPixel, oh.samplesPerPixel);
    EXPECT_EQ(view.stride, int(oh.rowLength));
    EXPECT_EQ(view.resolutionIndex, int(rh.resolutionIndex));
    // The histogram blocks stay where the SDK put them unless wider pixels covered them.
    if (sdkframe::PixelEnd(oh) <= sdkframe::PixelEnd(rh))
        EXPECT_EQ(view.histogram, out.data() + sdkframe::PixelEnd(rh));
    else
        EXPECT_EQ(view.histogram, nullptr);
    const std::size_t n = std::size_t(rh.width) * rh.height;
    const float f[3] = {0.f, 128.f / 255.f, 1.f};   // blue, green, red factors
    // The value a pixel is coloured from: its grey sample or the dominant position.
    int dominant = 0;
    // The dominant channel has the largest sum of eight-bit values over the whole frame. The >=
    // gives a tie to the later channel: equal sums in 1 and 2 select 2.
    if (c.channels == 3) {
        std::uint64_t sums[3] = {0, 0, 0};
        for (std::size_t i = 0; i < n; ++i)
            for (int k = 0; k < 3; ++k) sums[k] += std::uint64_t(Sample(ref, rh, i * 3 + std::size_t(k)) >> (rh.bitsPerSample == 8 ? 0 : 8));
        for (int k = 1; k < 3; ++k)
            if (sums[k] >= sums[dominant]) dominant = k;
    }
    const bool grey = c.channels == 1;
    // Maps a pixel to the sample its dye colour is computed from: pixel 10 gives sample 10 in
    // grey, and sample 32 in colour when channel 2 dominates.
    auto source = [&](std::size_t i) { return grey ? i : i * 3 + std::size_t(dominant); };
    const int b = rh.bitsPerSample == 8 ? 1 : 2;
    // Differences are counted and checked once at the end, so a wrong frame gives one failure
    // instead of thousands.
    std::size_t mismatches = 0;
    if (forDisplay) {
        EXPECT_EQ(oh.bitsPerSample, 8);
        EXPECT_EQ(oh.samplesPerPixel, 3);
        EXPECT_EQ(oh.rowLength, rh.width * 3);
        // Checks a sparse set of pixels. The step 97 shares no factor with the widths 2592 and
        // 1280, so the tested columns shift from row to row.
        for (std::size_t i = 0; i < n; i += 97)
            for (int k = 0; k < 3; ++k) {
                // For display, 16-bit samples drop to eight bits before the dye factor is applied,
                // and the product is truncated. 0xABC0 becomes 171, and its green value is 171 x
                // 128 / 255 = 85.8, so 85.
                int expected;
                if (dyed)
                    expected = int(float(Sample(ref, rh, source(i)) >> (b == 1 ? 0 : 8)) * f[k]);
                else
                    expected = Sample(ref, rh, c.channels == 1 ? i : i * 3 + std::size_t(k)) >> (b == 1 ? 0 : 8);
                mismatches += out[oh.headerLength + i * 3 + std::size_t(k)] != expected;
            }
    } else if (!dyed) {
        // Without a dye, a capture must keep the SDK's pixels byte for byte, with the same
        // channels and row length.
        EXPECT_EQ(std::memcmp(&out[oh.headerLength], &ref[rh.headerLength], rh.pixelBytes()), 0);
        EXPECT_EQ(oh.samplesPerPixel, rh.samplesPerPixel);
        EXPECT_EQ(oh.rowLength, rh.rowLength);
    } else {
        EXPECT_EQ(oh.bitsPerSample, rh.bitsPerSample);   // capture keeps the depth
        EXPECT_EQ(oh.samplesPerPixel, 3);
        EXPECT_EQ(oh.rowLength, rh.width * 3 * b);
        for (std::size_t i = 0; i < n; i += 97)
            for (int k = 0; k < 3; ++k) {
                const int v = Sample(ref, rh, source(i));
                // At 16 bits the factor is applied to the upper twelve bits, and the result is
                // shifted back, leaving the low four at zero. 0xABC0 gives 2748, times 128/255 is
                // 1379 after truncation, stored as 22064. Scaling the full sample would give
                // different low bits.
                const int expected = b == 1 ? int(float(v) * f[k]) : int(float(v >> 4) * f[k]) << 4;
                mismatches += Sample(out, oh, i * 3 + std::size_t(k)) != expected;
            }
    }
    EXPECT_EQ(mismatches, 0u);
}

const Case kCases[] = {
    {"sensilo:5", 5, USB_VID_FIRST, USB_PID_MODEL_5, 8, 3},
    {"sensilo:5", 5, USB_VID_FIRST, USB_PID_MODEL_5, 16, 3},
    {"sensilo:21", 21, USB_VID_FIRST, USB_PID_MODEL_21, 8, 1},
    {"sensilo:21", 21, USB_VID_FIRST, USB_PID_MODEL_21, 16, 1},
};

// Four cases with both values of the two flags make 16 runs.
INSTANTIATE_TEST_SUITE_P(Matrix, Decode, ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Bool(), ::testing::Bool()));

using Levels = SensiloDeviceTest;

TEST_F(Levels, ShownChannelHistogramAndAutomaticLevels)
{
    Bind("sensilo:5", 5, SENSOR_KIND_CMOS, USB_VID_FIRST, USB_PID_MODEL_5);
    Start();
    std::vector<BYTE> raw(Size()), out(Size(3));
    ASSERT_EQ(camera->SetShowChannel(2), 1);
    ASSERT_EQ(camera->SetAutoLevelsState(1, 2), 1);
    ASSERT_EQ(GrabNext(raw), GRAB_FRAME);
    // Eight-bit colour without dye is drawn as decoded: the blocks behind the pixels stay.
    ASSERT_EQ(camera->Decode(raw.data(), out.data(), 0, 0, 1, view), 1);
    // Channel c has its block at index c + 1, hence 3 for channel 2.
    const BYTE* block = sdkframe::HistogramBlock(out.data(), 3);   // channel 2
    EXPECT_EQ(view.histogram + 3 * SDK_HISTOGRAM_BLOCK_BYTES, block);
    int counts[256];
    ASSERT_EQ(camera->GetLevelsCounts(counts), 1);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(counts[i], int(sdkframe::rd32(block + 4 * i))) << i;
    int low = -1, high = -1;
    camera->GetLevelsValues(&low, &high, 2);
    // The 256 counts of four bytes fill the first 1024 bytes of the block; the automatic low and
    // high levels follow as two more words.
    EXPECT_EQ(low, int(sdkframe::rd32(block + 1024)));
    EXPECT_EQ(high, int(sdkframe::rd32(block + 1028)));
    ASSERT_EQ(camera->SetShowChannel(3), 1);
    int on = -1;
    camera->GetAutoLevelsState(&on, 2);
    EXPECT_EQ(on, 1);   // switching the view keeps each channel's own setting
    camera->Decode(raw.data(), out.data(), 0, 0, 1, view);
    camera->GetLevelsCounts(counts);
    std::int64_t total = 0;
    for (int v : counts) total += v;
    // The counts for channel 3 add up to one per pixel, not one per colour sample.
    EXPECT_EQ(total, 2592 * 1944);
}

// Follows a level change made directly in the SDK: the device keeps its old values until a guide
// step is grabbed, and the next decode then fetches the new ones.
TEST_F(Levels, GuideStepMakesTheNextDecodeReadTheLevelsBack)
{
    Bind("sensilo:5", 5, SENSOR_KIND_CMOS, USB_VID_FIRST, USB_PID_MODEL_5);
    Start();
    std::vector<BYTE> raw(Size()), out(Size(3));
    sensilo::SetStretchEx(40, 210, 0, 1, dev.c_str());   // moved behind the device's back
    ASSERT_EQ(GrabNext(raw), GRAB_FRAME);
    camera->Decode(raw.data(), out.data(), 0, 0, 1, view);
    int low = -1, high = -1;
    camera->GetLevelsValues(&low, &high, 3);
    EXPECT_EQ(low, 0);   // no refresh asked for
    sdksim::ScriptGrabResults(dev, {SDK_RAW_GUIDE_STEP, SDK_RAW_FRAME});
    EXPECT_EQ(camera->GrabFrame(raw.data()), GRAB_GUIDE_STEP);
    ASSERT_EQ(GrabNext(raw), GRAB_FRAME);
    sdksim::SetCallLogging(true);
    camera->Decode(raw.data(), out.data(), 0, 0, 1, view);
    EXPECT_TRUE(Has(Calls(), "GetStretchEx(1)"));   // channel 1 stands for all
    camera->GetLevelsValues(&low, &high, 3);
    EXPECT_EQ(low, 40);
    EXPECT_EQ(high, 210);
    // Calls() emptied the log above, so the check below sees this decode alone.
    camera->Decode(raw.data(), out.data(), 0, 0, 1, view);
    EXPECT_FALSE(Has(Calls(), "GetStretchEx(1)"));   // read back once
}

TEST_F(Levels, DecodeRefusesFramesItCannotRead)
{
    Bind("sensilo:5", 5, SENSOR_KIND_CMOS, USB_VID_FIRST, USB_PID_MODEL_5);
    Start();
    // A frame filled with 0x33 has no readable header. It and a null frame must both be refused
    // with 0.
    std::vector<BYTE> junk(Size(), 0x33), out(Size(3));
    EXPECT_EQ(camera->Decode(junk.data(), out.data(), 0, 0, 1, view), 0);
    EXPECT_EQ(camera->Decode(nullptr, out.data(), 0, 0, 1, view), 0);
}

TEST_F(Levels, DecodeWithoutBufferStillKeepsTheHistogram)
{
    Bind("sensilo:21", 21, SENSOR_KIND_CMOS, USB_VID_FIRST, USB_PID_MODEL_21);
    Start();
    // After UnInit the decode still succeeds and counts the histogram, but the grey frame is not
    // widened to three channels for display.
    camera->UnInit();
    std::vector<BYTE> raw(Size()), out(Size(3));
    ASSERT_EQ(GrabNext(raw), GRAB_FRAME);
    ASSERT_EQ(camera->Decode(raw.data(), out.data(), 0, 0, 1, view), 1);
    EXPECT_EQ(sdkframe::ReadHeader(out.data()).samplesPerPixel, 1);   // left as the SDK produced it
    int counts[256];
    camera->GetLevelsCounts(counts);
    std::int64_t total = 0;
    for (int v : counts) total += v;
    EXPECT_EQ(total, 1280 * 1024);
}

} // namespace

namespace {

TEST_F(Levels, SettersRunWhileFramesDecode)
{
    Bind("sensilo:5", 5, SENSOR_KIND_CMOS, USB_VID_FIRST, USB_PID_MODEL_5);
    Start();
    std::vector<BYTE> raw(Size());
    // The frame is grabbed before the thread starts, so decoding and the setters are what overlap
    // here.
    ASSERT_EQ(GrabNext(raw), GRAB_FRAME);
    std::atomic<bool> run{true};
    std::atomic<int> decoded{0};
    std::thread display([&] {
        std::vector<BYTE> out(Size(3));
        DecodedFrame shown;
        while (run) {
            // Decoding works on a fresh copy, so `raw` stays as it was grabbed for the next round.
            std::vector<BYTE> copy = raw;
            if (camera->Decode(copy.data(), out.data(), 0, 0, 1, shown) == 1) ++decoded;
        }
    });
    for (int i = 0; i < 300; ++i) {
        camera->SetShowChannel(i % 4);
        // Low runs from 0 to 99 and high from 100 to 249, so no pair is refused for being in the
        // wrong order.
        camera->SetLevelsValues(i % 100, 100 + i % 150, i % 3);
        int counts[256];
        camera->GetLevelsCounts(counts);
    }
    camera->SetShowChannel(0);
    ASSERT_EQ(camera->SetLevelsValues(12, 34, 0), 1);
    // The final levels must outlive a few complete decodes before they are read, or a late
    // overwrite by the display thread would go unnoticed.
    WaitForDecodes(decoded, 3);
    // The flag must drop before the join, since the thread loops until it does.
    run = false;
    display.join();
    int low = -1, high = -1;
    camera->GetLevelsValues(&low, &high, 0);
    EXPECT_EQ(low, 12);   // manual levels are not overwritten by decoding
    EXPECT_EQ(high, 34);
}

} // namespace
