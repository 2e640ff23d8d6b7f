// The Pendric device against the recording SDK stand-in: binding and profiles,
// stream, resolution lists, grab results, exposure units, decoding, levels and the
// forwarding of the colour settings.
#include "PendricTestSupport.h"

#include "sdk/SdkFrame.h"

#include <cstring>
#include <functional>

namespace {

using Device = PendricDeviceTest;

// ---------------------------------------------------------------- binding

TEST_F(Device, Model27BindsWithCaptureOnlyExtraResolution)
{
    // The entry pairs model 27 with USB product 29, so tests that bind this way also get the
    // exposure unit of product 29, half a millisecond.
    BindModel27();
    EXPECT_EQ(kindReturned, SENSOR_KIND_HD);
    EXPECT_EQ(camera->appliedVariant, CPendricCamera::Variant::A);
    CameraInfo info;
    camera->GetParameterInfo(&info);
    EXPECT_EQ(info.modelId, CAMERA_MODEL_27);
    EXPECT_EQ(info.sdkDeviceName, QString::fromStdString(dev));
    EXPECT_EQ(camera->deviceName, QString::fromStdString(dev));
    EXPECT_EQ(info.hasExtraResolution, 1);
    EXPECT_EQ(info.extraResolutionName, QStringLiteral("3264X1836"));
    EXPECT_EQ(info.vendorId, 0) << "the vendor id is not copied";
    EXPECT_EQ(info.aeTargetMax, 15);
    EXPECT_EQ(info.analogGainMax, 128);
    EXPECT_EQ(info.gainBlueMax, 99);
    EXPECT_EQ(info.exposureLimit, 21600);
    EXPECT_EQ(info.hasFrameSpeed, 0);
    EXPECT_EQ(info.hasSaturation, 1);
    EXPECT_EQ(camera->param.profileMode, 2);
    EXPECT_EQ(camera->param.defaultGainGreen, 50);
    // The base table is read from a fresh, unbound device, so its contents are not repeated here.
    // The profile's six steps must follow it in this order, not replace it or be sorted into it.
    const std::vector<std::int32_t> base = CPendricCamera().gainSteps;
    std::vector<std::int32_t> steps = base;
    steps.insert(steps.end(), {20, 28, 44, 68, 100, 120});
    EXPECT_EQ(camera->gainSteps, steps) << "appended to the base table";

    // The SDK's own list is the reference for both combos: the preview shows exactly these names,
    // the capture list the same names with the extra one last.
    const int n = pendric::HdGetResolutionCount(dev.c_str());
    ASSERT_GT(n, 0);
    QStringList sdkNames;
    for (int i = 0; i < n; ++i) sdkNames << QString::fromUtf8(pendric::HdGetResItemName(i, dev.c_str()));

    TestCombo preview, capture;
    // The test empties the combo itself, so the capture comparison below sees the registered names
    // alone.
    capture.items << QStringLiteral("stale");
    capture.ResetContent();
    EXPECT_EQ(camera->RegisterResolution(preview.GetSafeHwnd(), 1), 1);
    EXPECT_EQ(preview.items, sdkNames);
    EXPECT_EQ(preview.selection, 0);
    EXPECT_EQ(camera->info.resolutionEntryCount, n);
    EXPECT_EQ(camera->RegisterResolution(capture.GetSafeHwnd(), 0), 1);
    EXPECT_EQ(capture.items, sdkNames + QStringList{QStringLiteral("3264X1836")});
    // resolutionCount keeps the SDK's number, while resolutionEntryCount follows the last
    // registration: n after the preview list, n + 1 after the capture list. Entry n is therefore
    // the extra resolution, which has no index in the SDK.
    EXPECT_EQ(camera->info.resolutionCount, n);
    EXPECT_EQ(camera->info.resolutionEntryCount, n + 1);
}

TEST_F(Device, OtherIdentitiesBindAsTheListLeavesThem)
{
    // The first five fields describe the simulated camera and the identity handed to OpenEntry;
    // the others are what the device must hold afterwards. A model of -1 goes in and must come out
    // unchanged.
    struct Case {
        const char* spec;
        int model, kind, vendor, product;
        BYTE expectKind;
        int expectModel;
        CPendricCamera::Variant variant;
        int extra;
    };
    const Case cases[] = {
        // The products of variant B always end without a model, their profile applied.
        {"pendric:0xA1D0:0x021C", -1, 0, USB_VID_PENDRIC, USB_PID_MODEL_28, 0, -1, CPendricCamera::Variant::B, 0},
        {"pendric:0xA1D0:0x0222", -1, 0, USB_VID_PENDRIC, USB_PID_MODEL_34, 0, -1, CPendricCamera::Variant::B, 0},
        // Product 29 of another vendor: variant C on top of A.
        {"pendric:0xA171:0x021D", -1, 0, USB_VID_SECOND, USB_PID_MODEL_29, 0, -1, CPendricCamera::Variant::C, 0},
        // An unknown product gets no profile.
        {"pendric:0xA1D0:0x0201", -1, 0, USB_VID_PENDRIC, USB_PID_MODEL_1, 0, -1, CPendricCamera::Variant::None, 0},
    };
    // Bind makes a new device on each pass, so gain steps appended for one case cannot be counted
    // in the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spec);
        Bind(c.spec, c.model, c.kind, c.vendor, c.product);
        EXPECT_EQ(kindReturned, c.expectKind);
        EXPECT_EQ(camera->info.modelId, c.expectModel);
        EXPECT_EQ(camera->info.sensorKind, c.expectKind);
        EXPECT_EQ(camera->appliedVariant, c.variant);
        EXPECT_EQ(camera->info.hasExtraResolution, c.extra);
        // A profile fills in the extra resolution's name even where hasExtraResolution stays 0, so
        // an empty name marks a device without a profile. One profile adds six gain steps;
        // applying it twice would leave twelve.
        const bool profiled = c.variant != CPendricCamera::Variant::None;
        EXPECT_EQ(camera->info.extraResolutionName.isEmpty(), !profiled);
        // Applied once, never twice, even when C follows A.
        EXPECT_EQ(camera->gainSteps.size(), CPendricCamera().gainSteps.size() + (profiled ? 6u : 0u));
    }
}

TEST_F(Device, ConstructorDefaults)
{
    // Nothing is bound here: the values come from the constructor, and reading the levels must
    // work without a camera. Channel 3 stands for all channels together and starts at the full
    // range.
    CPendricCamera fresh;
    EXPECT_EQ(fresh.param.exposureTimeUs, 33000);
    EXPECT_EQ(fresh.param.gamma, 2);
    EXPECT_EQ(fresh.param.contrast, 8);
    EXPECT_EQ(fresh.param.saturation, 6);
    EXPECT_EQ(fresh.param.gainRed, 50);
    EXPECT_EQ(fresh.param.saturationValue, 6);
    int low = -1, high = -1;
    EXPECT_EQ(fresh.GetLevelsValues(&low, &high, 3), 1);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 255);
}

// ---------------------------------------------------------------- stream

TEST_F(Device, ResumeClampsTheIndexAndResumesOnce)
{
    BindModel27();
    const int n = pendric::HdGetResolutionCount(dev.c_str());
    // Logging starts after the test's own count call, so the log holds just what Resume asks for.
    // Calls() also takes the entries out, which the empty checks further down rely on.
    sdksim::SetCallLogging(true);
    // Index 9 lies past the list and falls back to the last entry: with three resolutions it would
    // become 2. The count is therefore read before the resolution is set, and the stream starts
    // last.
    ASSERT_EQ(camera->Resume(9), 1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"HdGetResolutionCount()", "HdSetResolution(" + std::to_string(n - 1) + ")",
                                                  "HdResumeDevice()"}));
    EXPECT_EQ(camera->active, 1);
    EXPECT_TRUE(sdksim::State(dev).streaming);
    // An active stream answers 1 without an SDK call, even though index 0 differs from the
    // resolution in use. Resume cannot serve to change the resolution of a running stream.
    EXPECT_EQ(camera->Resume(0), 1);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(camera->Suspend(), 1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"HdSuspendDevice()"}));
    EXPECT_EQ(camera->active, 0);
    EXPECT_EQ(camera->Suspend(), 1);
    EXPECT_TRUE(Calls().empty());
    // A negative index opens the first resolution rather than wrapping round.
    EXPECT_EQ(camera->Resume(-1), 1);
    EXPECT_TRUE(Has(Calls(), "HdSetResolution(0)"));
}

TEST_F(Device, ResumeAndInitFailures)
{
    BindModel27();
    // The scripted results follow the order of the calls in Resume: count, resolution, start. Each
    // one is used up by a single call, so the next attempt gets one step further and the last one,
    // unscripted, succeeds.
    sdksim::ScriptFailure(dev, "GetResolutionCount", 0);   // a camera listing no resolution
    EXPECT_EQ(camera->Resume(0), 0);
    sdksim::ScriptFailure(dev, "SetResolution", SDK_ERR_FAILED);
    EXPECT_EQ(camera->Resume(0), 0);
    sdksim::ScriptFailure(dev, "ResumeDevice", SDK_ERR_FAILED);
    EXPECT_EQ(camera->Resume(0), 0);
    EXPECT_EQ(camera->active, 0);
    EXPECT_EQ(camera->Init(nullptr, 0, nullptr, nullptr, 1), 0) << "the stream is not open";
    ASSERT_EQ(camera->Resume(0), 1);
    sdksim::SetCallLogging(true);
    EXPECT_EQ(camera->Init(nullptr, 0, nullptr, nullptr, 1), 1);
    const auto log = Calls();
    ASSERT_GE(log.size(), 4u);
    // The exposure range has to be the first thing Init asks for. The rest of the log is checked
    // loosely, so other settings may move without breaking this test.
    EXPECT_EQ(log[0], "HdGetExposureRange()");
    EXPECT_TRUE(Has(log, "HdSetHistogramState(1)"));
    EXPECT_TRUE(sdksim::State(dev).histogram);
    // When the SDK refuses to suspend, the device stays marked active, so that it still matches
    // the running stream and a later Suspend tries again. UnInit reports success all the same.
    sdksim::ScriptFailure(dev, "SuspendDevice", SDK_ERR_FAILED);
    EXPECT_EQ(camera->Suspend(), 0);
    EXPECT_EQ(camera->active, 1);
    EXPECT_EQ(camera->UnInit(), 1);
}

TEST_F(Device, SetResolutionRefusesTheCurrentOne)
{
    BindModel27();
    ASSERT_EQ(camera->Resume(0), 1);
    sdksim::SetCallLogging(true);
    // The device asks the SDK for the current index and answers -8 when it is the one wanted,
    // before HdSetResolution is reached.
    EXPECT_EQ(camera->SetResolution(0), -8);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"HdGetResolution()"}));
    // A change needs a second entry, so this part is skipped for a camera that lists a single
    // resolution.
    if (pendric::HdGetResolutionCount(dev.c_str()) > 1) {
        EXPECT_EQ(camera->SetResolution(1), 1);
        BYTE index = 0;
        EXPECT_EQ(camera->GetResolution(&index), 1);
        EXPECT_EQ(index, 1);
    }
}

// ---------------------------------------------------------------- grabbing and decoding

TEST_F(Device, GrabResultsMapTheSdkCodes)
{
    BindModel27();
    Start();
    std::vector<BYTE> raw(Frame());
    // Codes 0 and 1 deliver a picture and 2 is a guide step. The other codes, positive or
    // negative, must come out as GRAB_NONE, so a caller need not know the SDK's error numbers.
    const std::pair<int, int> map[] = {{0, GRAB_FRAME}, {1, GRAB_FRAME_FLAGGED}, {2, GRAB_GUIDE_STEP},
                                       {3, GRAB_NONE},  {5, GRAB_NONE},          {-5, GRAB_NONE},
                                       {-1, GRAB_NONE}};
    std::vector<int> codes;
    for (const auto& m : map) codes.push_back(m.first);
    // The codes are queued once and each GrabFrame takes the next, so the second loop must run in
    // the order of the map.
    sdksim::ScriptGrabResults(dev, codes);
    for (const auto& m : map) EXPECT_EQ(camera->GrabFrame(raw.data()), m.second) << "SDK code " << m.first;
    EXPECT_EQ(camera->GrabFrame(nullptr), GRAB_NONE);
}

TEST_F(Device, DecodedColourFrameBecomesTheDrawnPicture)
{
    BindModel27();
    Start();
    // The same raw frame is decoded twice: into plain with the fifth argument 0, which keeps the
    // SDK's own layout, and into shown with 1, which converts it for drawing. The first result is
    // the reference for the second.
    std::vector<BYTE> raw(Frame()), plain(Frame()), shown(Frame());
    ASSERT_EQ(GrabNext(raw), GRAB_FRAME);
    ASSERT_EQ(camera->Decode(raw.data(), plain.data(), 0, 0, 0, view), 1);
    const SdkFrameHeader h = sdkframe::ReadHeader(plain.data());
    ASSERT_EQ(h.samplesPerPixel, 3);
    const std::size_t n = std::size_t(h.width) * h.height;
    const int b = h.bytesPerSample();

    // The histogram of all channels: block 0 behind the pixels.
    std::vector<int> counts(256);
    ASSERT_EQ(camera->GetLevelsCounts(counts.data()), 1);
    // The histogram starts right behind the last sample, so its offset depends on the sample
    // width. A picture of 4 by 2 pixels with two bytes per sample has 8 * 3 * 2 = 48 bytes of
    // pixels before it.
    const BYTE* block0 = plain.data() + h.headerLength + n * 3 * std::size_t(b);
    std::uint64_t sum = 0;
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(counts[std::size_t(i)], int(sdkframe::rd32(block0 + 4 * i)));
        sum += std::uint64_t(counts[std::size_t(i)]);
    }
    // The block for all channels counts each pixel once, so the sum is n and not 3 * n.
    EXPECT_EQ(sum, n);

    ASSERT_EQ(camera->Decode(raw.data(), shown.data(), 0, 0, 1, view), 1);
    const SdkFrameHeader s = sdkframe::ReadHeader(shown.data());
    EXPECT_EQ(view.pixels, shown.data() + s.headerLength);
    // The histogram is found at the offset of the unconverted picture, with the old sample width
    // b. Narrowing the samples to 8 bits shortens the pixels in place and must not move the blocks
    // behind them.
    EXPECT_EQ(view.histogram, shown.data() + h.headerLength + n * 3 * std::size_t(b));
    EXPECT_EQ(s.bitsPerSample, 8);
    EXPECT_EQ(s.samplesPerPixel, 3);
    EXPECT_EQ(s.rowLength, h.width * 3);
    // Three samples stand for the whole picture: the first, the second channel of the middle pixel
    // and the last. With n = 8 they are 0, 13 and 23, so a wrong step or a conversion that stops
    // early shows up.
    for (std::size_t i : {std::size_t(0), n / 2 * 3 + 1, n * 3 - 1}) {
        // Of a two-byte sample the second byte is kept: sample 13 is taken from byte 27 of the
        // pixels.
        const BYTE expect = b == 1 ? plain[h.headerLength + i] : plain[h.headerLength + 2 * i + 1];
        EXPECT_EQ(shown[h.headerLength + i], expect) << i;
    }
    // A missing raw frame and a failed SDK decode both give 0.
    EXPECT_EQ(camera->Decode(nullptr, shown.data(), 0, 0, 1, view), 0);
    sdksim::ScriptFailure(dev, "DecodeRaw2Image", SDK_ERR_FAILED);
    EXPECT_EQ(camera->Decode(raw.data(), shown.data(), 0, 0, 1, view), 0);
}

// A raw grey frame of the stand-in's format, 16 bits per sample.
std::vector<BYTE> GreyRaw16(int w, int h, std::size_t size, const std::vector<std::uint16_t>& samples)
{
    // The buffer takes the full size asked for and is zero behind the samples. The caller must
    // leave room for the header and two bytes per sample, since the loop below writes without
    // checking.
    std::vector<BYTE> raw(size, 0);
    SdkFrameHeader hd;
    hd.magic = SdkFrameHeader::kMagic;
    hd.width = std::uint16_t(w);
    hd.height = std::uint16_t(h);
    hd.bitsPerSample = 16;
    hd.samplesPerPixel = 1;
    hd.kind = SDK_FRAME_RAW_MONO;
    hd.headerLength = SDK_FRAME_HEADER_BYTES;
    // Rows are packed without padding: a width of 2 gives 4 bytes. The samples are then written as
    // one run, row after row.
    hd.rowLength = std::uint16_t(w * 2);
    sdkframe::WriteHeader(raw.data(), hd);
    for (std::size_t i = 0; i < samples.size(); ++i) sdkframe::wr16(raw.data() + SDK_FRAME_HEADER_BYTES + 2 * i, samples[i]);
    return raw;
}

TEST_F(Device, SixteenBitGreyFrameBecomesTwelveBytes)
{
    BindModel27();
    Start();
    // The four samples differ in their high bytes, so swapped pixels would be noticed.
    const std::vector<BYTE> raw = GreyRaw16(2, 2, Frame(), {0x1000, 0x4000, 0x8000, 0xF000});
    // The 0xEE filling makes any byte that the conversion fails to write stand out from the
    // expected values.
    std::vector<BYTE> plain(Frame()), shown(Frame(), 0xEE);
    ASSERT_EQ(camera->Decode(const_cast<BYTE*>(raw.data()), plain.data(), 2, 2, 0, view), 1);
    const SdkFrameHeader h = sdkframe::ReadHeader(plain.data());
    ASSERT_EQ(h.samplesPerPixel, 1);
    ASSERT_EQ(h.bitsPerSample, 16);
    std::vector<int> counts(256);
    camera->GetLevelsCounts(counts.data());
    int total = 0;
    for (int v : counts) total += v;
    // One count per pixel of the 2 by 2 picture.
    EXPECT_EQ(total, 4);

    // Two bytes per pixel grow to three, so 8 bytes of pixels become 12 and run 4 bytes into the
    // first histogram block. That is why the view must not offer a histogram here, unlike for a
    // colour frame, whose pixels never grow.
    ASSERT_EQ(camera->Decode(const_cast<BYTE*>(raw.data()), shown.data(), 2, 2, 1, view), 1);
    const BYTE* src = plain.data() + h.headerLength;
    const BYTE* out = shown.data() + h.headerLength;
    // The view describes the 24-bit picture; the wider pixels covered the histogram.
    EXPECT_EQ(view.pixels, out);
    EXPECT_TRUE(view.Is24Bit());
    EXPECT_EQ(view.width, 2);
    EXPECT_EQ(view.height, 2);
    // Three bytes for each of two pixels, without padding the row to a multiple of four.
    EXPECT_EQ(view.stride, 6);
    EXPECT_EQ(view.histogram, nullptr);
    // Grey is drawn by repeating the second byte of each sample in all three colour bytes: pixel 1
    // fills bytes 3 to 5 from source byte 3.
    for (int p = 0; p < 4; ++p)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(out[p * 3 + k], src[2 * p + 1]) << "pixel " << p << " byte " << k;
    // The header in the buffer is rewritten along with the pixels, so a later reader of the frame
    // finds the drawn layout.
    EXPECT_EQ(sdkframe::ReadHeader(shown.data()).rowLength, 6);

    // Without a conversion buffer nothing is converted.
    camera->UnInit();
    // Decode still succeeds after UnInit, but the buffer keeps the SDK's picture: the 8 bytes of
    // four 16-bit samples equal the plain decode.
    std::vector<BYTE> untouched(Frame());
    ASSERT_EQ(camera->Decode(const_cast<BYTE*>(raw.data()), untouched.data(), 2, 2, 1, view), 1);
    EXPECT_EQ(std::memcmp(untouched.data() + h.headerLength, src, 8), 0);
    EXPECT_EQ(untouched[8], 16);
}

TEST_F(Device, AutoLevelsFollowTheShownChannelsBlock)
{
    BindModel27();
    Start();
    std::vector<BYTE> raw(Frame()), frame(Frame());
    ASSERT_EQ(GrabNext(raw), GRAB_FRAME);
    // The manual range has to be set before auto levels are switched on, because SetLevelsValues
    // answers -8 for a channel in auto mode. Its 30 and 200 must then give way to the values of
    // the decoded frame.
    ASSERT_EQ(camera->SetLevelsValues(30, 200, 1), 1);
    ASSERT_EQ(camera->SetShowChannel(1), 1);
    ASSERT_EQ(camera->SetAutoLevelsState(1, 1), 1);
    // The levels are taken over while decoding, even with the drawing conversion turned off.
    ASSERT_EQ(camera->Decode(raw.data(), frame.data(), 0, 0, 0, view), 1);
    const SdkFrameHeader h = sdkframe::ReadHeader(frame.data());
    // Block 0 counts all channels, so the block of channel 1 is the third one, two block lengths
    // behind the pixels.
    const BYTE* block = frame.data() + h.headerLength + h.pixelBytes() + 2 * SDK_HISTOGRAM_BLOCK_BYTES;
    int low = -1, high = -1;
    ASSERT_EQ(camera->GetLevelsValues(&low, &high, 1), 1);
    EXPECT_EQ(low, 0);
    // The 256 counts of four bytes fill the first 1024 bytes of a block; the high level is the
    // second value behind them, at 1028.
    EXPECT_EQ(high, int(sdkframe::rd32(block + 1028)));
    std::vector<int> counts(256);
    camera->GetLevelsCounts(counts.data());
    // GetLevelsCounts reads the block of the shown channel too: bin 100 lies at byte 4 * 100.
    EXPECT_EQ(counts[100], int(sdkframe::rd32(block + 400)));
}

// ---------------------------------------------------------------- exposure and gain

TEST_F(Device, ExposureCountsHalfMillisecondsForProduct29)
{
    BindModel27();
    Start();
    const float step = camera->info.exposureStepMs;
    sdksim::SetCallLogging(true);
    // For this product one SDK unit is half a millisecond: 10000 microseconds become 20 units, and
    // the step is added on top. Reading back takes the step off and multiplies by 500, which gives
    // 10000 again.
    EXPECT_EQ(camera->SetExposureTime(10000), 1);
    const auto log = Calls();
    ASSERT_EQ(log.size(), 1u);
    // This checks the start of the text alone; the number is compared as a float through the
    // simulated state, where its printed form does not matter.
    EXPECT_EQ(log[0].rfind("HdSetExposure(", 0), 0u);
    EXPECT_FLOAT_EQ(sdksim::State(dev).exposureMs, 20.0f + step);
    std::int64_t us = 0;
    EXPECT_EQ(camera->GetExposureTime(&us), 1);
    EXPECT_EQ(us, 10000);

    float lo = 0, hi = 0, st = 0;
    ASSERT_EQ(pendric::HdGetExposureRange(&lo, &hi, &st, dev.c_str()), 0);
    CameraInfo out;
    EXPECT_EQ(camera->GetExposureRange(&out, 1), 1);
    // The range is converted with the same unit, 500 microseconds each, but without the step: a
    // limit of 100 units would be 50000. The result goes to the caller's structure and to the
    // device's own info.
    EXPECT_EQ(out.exposureMinUs, std::int64_t(double(lo) * 500.0));
    EXPECT_EQ(out.exposureMaxUs, std::int64_t(double(hi) * 500.0));
    EXPECT_EQ(camera->info.exposureMaxUs, out.exposureMaxUs);
    sdksim::ScriptFailure(dev, "GetExposureRange", SDK_ERR_FAILED);
    EXPECT_EQ(camera->GetExposureRange(&out, 0), 0);
    sdksim::ScriptFailure(dev, "SetExposure", SDK_ERR_FAILED);
    EXPECT_EQ(camera->SetExposureTime(5000), 0);
}

TEST_F(Device, ExposureInMillisecondsForOtherProducts)
{
    Bind("pendric:0xA1D0:0x021C", -1, 0, USB_VID_PENDRIC, USB_PID_MODEL_28);
    ASSERT_EQ(camera->Resume(0), 1);
    camera->info.exposureStepMs = 0.5f;   // the step is added on the way out, taken off on the way back
    // With whole milliseconds, 10000 microseconds are 10, and the step of 0.5 makes 10.5.
    EXPECT_EQ(camera->SetExposureTime(10000), 1);
    EXPECT_FLOAT_EQ(sdksim::State(dev).exposureMs, 10.5f);
    std::int64_t us = 0;
    camera->GetExposureTime(&us);
    EXPECT_EQ(us, 10000);
    // Exposures beyond 32 bits of microseconds stay in 64-bit arithmetic.
    camera->info.exposureStepMs = 0.f;
    sdksim::SetCallLogging(true);
    // 5000000000 microseconds are 5000000 milliseconds, logged as 5e+06. Cut to 32 bits the time
    // would be 705032704 microseconds, about 705033 milliseconds, and the text would differ.
    camera->SetExposureTime(std::int64_t(5000000000));
    const auto log = Calls();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("5e+06"), std::string::npos) << log[0];
}

TEST_F(Device, AnalogGainCountsFromTheSdkMinimum)
{
    BindModel27();
    int lo = 0, hi = 0, st = 0;
    ASSERT_EQ(pendric::HdGetAnaloggainRange(&lo, &hi, &st, dev.c_str()), 0);
    // The device's gain is an offset from the SDK's minimum: if that were 100, a gain of 3 would
    // be sent as 103 and read back as 3.
    EXPECT_EQ(camera->SetAnalogGain(3), 1);
    EXPECT_EQ(pendric::HdGetAnaloggain(dev.c_str()), lo + 3);
    WORD g = 0;
    EXPECT_EQ(camera->GetAnalogGain(&g), 1);
    EXPECT_EQ(g, 3);
    // The range call fails twice, once for the setter and once for the getter, as both need the
    // minimum. The setter reports 0, whereas the getter still returns 1, so its caller has to
    // preset the value.
    sdksim::ScriptFailure(dev, "GetAnaloggainRange", SDK_ERR_FAILED, 2);
    EXPECT_EQ(camera->SetAnalogGain(5), 0);
    g = 77;
    EXPECT_EQ(camera->GetAnalogGain(&g), 1);
    EXPECT_EQ(g, 77) << "nothing written when the range call fails";
}

// ---------------------------------------------------------------- colour settings

TEST_F(Device, ChannelGainsTravelBlueGreenRed)
{
    BindModel27();
    sdksim::SetCallLogging(true);
    // SetGain takes red, green, blue, but the SDK call takes blue first. Three different values
    // make a swapped channel visible.
    EXPECT_EQ(camera->SetGain(70, 64, 80), 1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"HdSetChannelGain(80,64,70)"}));
    int r = 0, g = 0, b = 0;
    EXPECT_EQ(camera->GetGain(&r, &g, &b), 1);
    EXPECT_EQ(r, 70);
    EXPECT_EQ(g, 64);
    EXPECT_EQ(b, 80);
    // SetABBState puts all three gains back to 50, the default.
    EXPECT_EQ(camera->SetABBState(), 1);
    EXPECT_TRUE(Has(Calls(), "HdSetChannelGain(50,50,50)"));
    sdksim::ScriptFailure(dev, "GetChannelGain", SDK_ERR_FAILED);
    // The preset -1 shows that a failed read leaves the caller's values alone.
    r = -1;
    EXPECT_EQ(camera->GetGain(&r, &g, &b), 0);
    EXPECT_EQ(r, -1);
}

TEST_F(Device, ByteSettingsForwardAndReadBack)
{
    BindModel27();
    // Each case pairs a setter with its getter and the exact SDK call expected, so a setting wired
    // to the wrong SDK function fails by name. The setters take an int, while the getters write a
    // BYTE.
    struct Case {
        const char* call;
        int (CPendricCamera::*set)(int);
        int (CPendricCamera::*get)(BYTE*);
        int value;
    };
    const Case cases[] = {
        {"HdSetGamma(3)", &CPendricCamera::SetGamma, &CPendricCamera::GetGamma, 3},
        {"HdSetContrast(12)", &CPendricCamera::SetContrast, &CPendricCamera::GetContrast, 12},
        {"HdSetSaturation(9)", &CPendricCamera::SetSaturation, &CPendricCamera::GetSaturation, 9},
        {"HdSetAETarget(7)", &CPendricCamera::SetAeTarget, &CPendricCamera::GetAeTarget, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        sdksim::SetCallLogging(true);
        // The getter of the previous pass ran after Calls() had emptied the log, so its entry must
        // go before the setter's single call can be compared.
        sdksim::ClearCallLog();
        EXPECT_EQ((camera.get()->*c.set)(c.value), 1);
        EXPECT_EQ(Calls(), (std::vector<std::string>{c.call}));
        BYTE v = 0;
        EXPECT_EQ((camera.get()->*c.get)(&v), 1);
        EXPECT_EQ(v, c.value);
    }
}

TEST_F(Device, FlagGettersLeaveTheValueOnFailure)
{
    BindModel27();
    // The setter accepts a value other than 1 as on, and it reads back as 1.
    EXPECT_EQ(camera->SetMonochrome(5), 1);
    int on = 0;
    EXPECT_EQ(camera->GetMonochrome(&on), 1);
    EXPECT_EQ(on, 1);
    EXPECT_EQ(camera->SetAeState(1), 1);
    EXPECT_EQ(camera->GetAeState(&on), 1);
    EXPECT_EQ(on, 1);
    // The return value on failure is not the same for all getters: white balance gives -8, the
    // others 0. Common to them is that the caller's 42 survives.
    struct Case {
        const char* function;
        int (CPendricCamera::*get)(int*);
        int failure;
    };
    const Case cases[] = {
        {"GetMonochrome", &CPendricCamera::GetMonochrome, 0},
        {"GetAutoExposure", &CPendricCamera::GetAeState, 0},
        {"GetFlatfieldState", &CPendricCamera::GetFlatFieldingState, 0},
        {"GetWhiteBalance", &CPendricCamera::GetAWBState, -8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        sdksim::ScriptFailure(dev, c.function, SDK_ERR_FAILED);
        int v = 42;
        EXPECT_EQ((camera.get()->*c.get)(&v), c.failure);
        EXPECT_EQ(v, 42);
    }
}

TEST_F(Device, MirrorBitsPerAxis)
{
    BindModel27();
    // Each axis has its own bit, 1 for axis 0 and 2 for axis 1, and GetMirror returns the bit
    // itself. Callers must test for non-zero rather than compare with 1.
    EXPECT_EQ(camera->SetMirror(1, 1), 1);
    int on = -1;
    EXPECT_EQ(camera->GetMirror(1, &on), 1);
    EXPECT_EQ(on, 2);
    EXPECT_EQ(camera->GetMirror(0, &on), 1);
    EXPECT_EQ(on, 0);
    // Setting one axis keeps the other: 2 with bit 1 added is 3, and clearing axis 1 afterwards
    // leaves 1.
    EXPECT_EQ(camera->SetMirror(0, 1), 1);
    EXPECT_EQ(sdksim::State(dev).flip, 3);
    EXPECT_EQ(camera->SetMirror(1, 0), 1);
    EXPECT_EQ(sdksim::State(dev).flip, 1);
    EXPECT_EQ(camera->SetMirror(2, 1), -5);
    EXPECT_EQ(camera->GetMirror(-1, &on), -5);
}

TEST_F(Device, ChannelGamma)
{
    BindModel27();
    sdksim::SetCallLogging(true);
    // Channel 3 has no SDK call of its own and is spread over channels 0 to 2. Setting channel 1
    // alone to 120 afterwards shows which channel answers for 3.
    EXPECT_EQ(camera->SetGammaEx(90, 3), 1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"HdSetGammaEx(90,0)", "HdSetGammaEx(90,1)", "HdSetGammaEx(90,2)"}));
    EXPECT_EQ(camera->SetGammaEx(120, 1), 1);
    int v = 0;
    EXPECT_EQ(camera->GetGammaEx(&v, 3), 1);
    EXPECT_EQ(v, 120) << "channel 3 reads channel 1";
    // The setter lets 200 through; the range is applied on reading.
    EXPECT_EQ(camera->SetGammaEx(200, 0), 1);
    EXPECT_EQ(camera->GetGammaEx(&v, 0), 1);
    EXPECT_EQ(v, 100) << "outside 20 to 150 reads as 100";
    EXPECT_EQ(camera->SetGammaEx(90, 4), -5);
    EXPECT_EQ(camera->GetGammaEx(&v, -1), -5);
}

// ---------------------------------------------------------------- levels

TEST_F(Device, LevelsValuesClampRefuseAndStore)
{
    BindModel27();
    sdksim::SetCallLogging(true);
    // Both values are clamped to 255 before they are compared, so 300 and 400 end as an equal
    // pair, which is allowed. The clamped pair is what gets stored.
    EXPECT_EQ(camera->SetLevelsValues(300, 400, 0), 1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"HdSetStretchEx(255,255,0,0)"}));
    int low = 0, high = 0;
    camera->GetLevelsValues(&low, &high, 0);
    EXPECT_EQ(low, 255);
    EXPECT_EQ(high, 255);
    // A low value above the high one is refused with -4 before any SDK call.
    EXPECT_EQ(camera->SetLevelsValues(200, 100, 0), -4);
    EXPECT_TRUE(Calls().empty());

    EXPECT_EQ(camera->SetLevelsValues(10, 240, 3), 1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"HdSetStretchEx(10,240,0,0)", "HdSetStretchEx(10,240,0,1)",
                                                  "HdSetStretchEx(10,240,0,2)"}));
    camera->GetLevelsValues(&low, &high, 3);
    EXPECT_EQ(low, 10);
    EXPECT_EQ(high, 240);

    // Stops at the first failing channel and keeps the old values.
    sdksim::ScriptFailure(dev, "SetStretchEx", SDK_ERR_FAILED);
    EXPECT_EQ(camera->SetLevelsValues(20, 220, 3), 0);
    EXPECT_EQ(Calls().size(), 1u);
    camera->GetLevelsValues(&low, &high, 3);
    EXPECT_EQ(low, 10);

    // Switching to auto sends the full range with the auto flag set and stores 0 and 255 for the
    // channel. Manual values are then refused with -8, so they cannot overwrite what auto mode
    // maintains.
    ASSERT_EQ(camera->SetAutoLevelsState(1, 2), 1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"HdSetStretchEx(0,255,1,2)"}));
    EXPECT_EQ(camera->SetLevelsValues(5, 50, 2), -8);
    EXPECT_TRUE(Calls().empty());
    camera->GetLevelsValues(&low, &high, 2);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 255);
    int on = 0;
    EXPECT_EQ(camera->GetAutoLevelsState(&on, 2), 1);
    EXPECT_EQ(on, 1);
}

TEST_F(Device, LevelsChannelOutOfRange)
{
    BindModel27();
    int a = 0, b = 0;
    // Valid channels are 0 to 3. The list tries both neighbours of that range and a far value, and
    // each call must answer -5.
    for (int channel : {-1, 4, 255}) {
        EXPECT_EQ(camera->SetLevelsValues(0, 10, channel), -5);
        EXPECT_EQ(camera->GetLevelsValues(&a, &b, channel), -5);
        EXPECT_EQ(camera->SetAutoLevelsState(1, channel), -5);
        EXPECT_EQ(camera->GetAutoLevelsState(&a, channel), -5);
        EXPECT_EQ(camera->SetShowChannel(channel), -5);
    }
    EXPECT_EQ(camera->GetLevelsCounts(nullptr), -4);
}

TEST_F(Device, AutoLevelsFailureKeepsTheFlagAndShowChannelReapplies)
{
    BindModel27();
    sdksim::ScriptFailure(dev, "SetStretchEx", SDK_ERR_FAILED);
    EXPECT_EQ(camera->SetAutoLevelsState(1, 0), 0);
    // The preset 1 makes sure that the 0 read below was written by the getter: a failed switch
    // must leave auto levels off.
    int on = 1;
    camera->GetAutoLevelsState(&on, 0);
    EXPECT_EQ(on, 0);
    ASSERT_EQ(camera->SetAutoLevelsState(1, 0), 1);
    sdksim::SetCallLogging(true);
    sdksim::ClearCallLog();
    // All three channels are first set to manual, then auto is switched on for the shown one. The
    // auto call has to come last, since the manual call for channel 0 would otherwise undo it.
    EXPECT_EQ(camera->SetShowChannel(0), 1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"HdSetStretchEx(0,255,0,0)", "HdSetStretchEx(0,255,0,1)",
                                                  "HdSetStretchEx(0,255,0,2)", "HdSetStretchEx(0,255,1,0)"}));
}

// ---------------------------------------------------------------- files, areas, defaults

TEST_F(Device, FileFormatCodes)
{
    BindModel27();
    ASSERT_EQ(camera->Resume(0), 1);
    sdksim::SetCallLogging(true);
    const std::pair<int, int> formats[] = {
        {CAPTURE_FILE_BMP, 16}, {CAPTURE_FILE_RAW, 1}, {CAPTURE_FILE_TIFF, 2}, {CAPTURE_FILE_JPEG, 8}};
    for (const auto& f : formats) {
        sdksim::ScriptFailure(dev, "SaveImage", 0);   // format only: nothing written to disk
        EXPECT_EQ(camera->CaptureFile(QStringLiteral("/nonexistent/x"), f.first, 1), 1);
        const auto log = Calls();
        ASSERT_GE(log.size(), 1u);
        // The format has to be set before the picture is saved, so it is the first call in the
        // log.
        EXPECT_EQ(log[0], "HdSetImageFormat(" + std::to_string(f.second) + ")");
    }
    // CaptureFile and SaveFile end in different SDK functions, so a failure is scripted for each;
    // both must return 0.
    sdksim::ScriptFailure(dev, "SaveImage", SDK_ERR_FAILED);
    EXPECT_EQ(camera->CaptureFile(QStringLiteral("/nonexistent/x"), CAPTURE_FILE_TIFF, 0), 0);
    sdksim::ScriptFailure(dev, "SaveFile", SDK_ERR_FAILED);
    BYTE dummy[4] = {};
    EXPECT_EQ(camera->SaveFile(dummy, QStringLiteral("/nonexistent/x"), CAPTURE_FILE_BMP), 0);
}

TEST_F(Device, AreaCallsCheckTheirArguments)
{
    BindModel27();
    Start();
    std::vector<BYTE> raw(Frame()), frame(Frame());
    ASSERT_EQ(GrabNext(raw), GRAB_FRAME);
    ASSERT_EQ(camera->Decode(raw.data(), frame.data(), 0, 0, 0, view), 1);
    float o[4] = {-1, -1, -1, -1};
    const RECT area{0, 0, 16, 16};
    // Left equals right, so the area has no width despite its height of 4, and it counts as a
    // wrong argument.
    const RECT empty{5, 5, 5, 9};
    EXPECT_EQ(camera->CalcAreaLevels(nullptr, &area, o, o + 1, o + 2, o + 3), -4);
    EXPECT_EQ(camera->CalcAreaLevels(frame.data(), &empty, o, o + 1, o + 2, o + 3), -4);
    EXPECT_EQ(camera->CalcAreaLevels(frame.data(), &area, o, o + 1, o + 2, o + 3), 1);
    // The outputs start at -1, so a value of zero or more proves that the call wrote this one.
    EXPECT_GE(o[2], 0.f);
    sdksim::ScriptFailure("", "GetImageIntensity", SDK_ERR_FAILED);
    // Wrong arguments give -4 and a failing SDK gives -8, so callers can tell the two apart.
    EXPECT_EQ(camera->CalcAreaLevels(frame.data(), &area, o, o + 1, o + 2, o + 3), -8);
    EXPECT_EQ(camera->CalcWhiteBalance(nullptr, &area), -4);
    sdksim::ScriptFailure(dev, "CalcWhiteBalance", SDK_ERR_FAILED);
    EXPECT_EQ(camera->CalcWhiteBalance(frame.data(), &area), -8);
}

TEST_F(Device, StatusCallsReportSdkFailure)
{
    BindModel27();
    ASSERT_EQ(camera->Resume(0), 1);
    BYTE frame[16] = {};
    int w = 0, h = 0;
    struct Case {
        const char* function;
        std::function<int()> call;
    };
    const Case cases[] = {
        {"SaveConfiguration", [&] { return camera->SaveParameter(1); }},
        {"LoadConfiguration", [&] { return camera->ReadParameter(1); }},
        {"CalcFlatfield", [&] { return camera->CalcFlatField(frame); }},
        {"ResizeImage", [&] { return camera->ResizeImage(frame, frame, 2, 2); }},
        {"GetRawSize", [&] { return camera->GetImageSize(&w, &h); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        // Every call runs once against a scripted error and once against a scripted 0, which must
        // map to 0 and 1.
        sdksim::ScriptFailure("", c.function, SDK_ERR_FAILED);
        EXPECT_EQ(c.call(), 0);
        sdksim::ScriptFailure("", c.function, 0);
        EXPECT_EQ(c.call(), 1);
    }
    // Asked again without a script, so the size now comes from the simulated camera.
    EXPECT_EQ(camera->GetImageSize(&w, &h), 1);
    EXPECT_EQ(w, sdksim::State(dev).width);
    EXPECT_EQ(h, sdksim::State(dev).height);
}

TEST_F(Device, DefaultParameterGroups)
{
    BindModel27();
    CameraParameter p;
    // Values that differ from the defaults show which fields a group writes. Group 1 sets the
    // exposure fields, group 2 the colour fields and 0 both; gainValue is still 9 after groups 1
    // and 2.
    p.gamma = 77;
    p.gainValue = 9;
    EXPECT_EQ(camera->LoadDefaultParameter(&p, 1), 1);
    EXPECT_EQ(p.aeState, 1);
    EXPECT_EQ(p.aeTarget, 12);
    EXPECT_EQ(p.exposureTimeUs, 10);
    EXPECT_EQ(p.exposureValue, 5);
    EXPECT_EQ(p.gamma, 77) << "the colour group is untouched";
    EXPECT_EQ(camera->LoadDefaultParameter(&p, 2), 1);
    EXPECT_EQ(p.gamma, 2);
    EXPECT_EQ(p.contrastValue, 8);
    EXPECT_EQ(p.saturation, 6);
    EXPECT_EQ(p.gainBlue, 50);
    EXPECT_EQ(p.gainValue, 9);
    CameraParameter q;
    EXPECT_EQ(camera->LoadDefaultParameter(&q, 0), 1);
    EXPECT_EQ(q.aeTarget, 12);
    EXPECT_EQ(q.saturationValue, 6);
    EXPECT_EQ(q.gainValue, 1);
    // A missing structure is refused with -4.
    EXPECT_EQ(camera->LoadDefaultParameter(nullptr, 0), -4);
}

} // namespace
