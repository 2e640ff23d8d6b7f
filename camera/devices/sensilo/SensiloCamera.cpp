/*
 * Drives a camera through the Sensilo SDK. OpenEntry picks the capability profile, Resume starts
 * the stream, Init loads ranges and prepares the RGB scratch buffer, and after that GrabFrame
 * fetches raw frames which Decode turns into pictures. GrabFrame and Decode share the levels
 * refresh flag under levelsMutex, while the dye setting has its own lock. The remaining methods
 * are thin setters and getters over the SDK: some return 0 when the SDK fails, others return 1
 * whatever happened, so the result of each must be read from its own code.
 */
#include "SensiloCamera.h"

#include "SensiloProfiles.h"

#include "platform/WindowInterfaces.h"
#include "sdk/Sensilo.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <new>
#include <thread>

namespace {

// Capture file types to the SDK's format numbers.
int FormatOf(int fileType)
{
    // File types not listed here fall back to JPEG, so an unknown type still produces a file.
    switch (fileType) {
    case CAPTURE_FILE_BMP:
        return SDK_FORMAT_BMP;
    case CAPTURE_FILE_RAW:
        return SDK_FORMAT_RAW;
    case CAPTURE_FILE_TIFF:
        return SDK_FORMAT_TIFF;
    default:
        return SDK_FORMAT_JPEG;
    }
}

// Collapses the SDK result to the 1 or 0 that the device methods return; the particular error code
// is lost here.
int Status(int sdkResult) { return sdkResult == SDK_OK ? 1 : 0; }

bool IsModel(int model, std::initializer_list<int> models)
{
    return std::find(models.begin(), models.end(), model) != models.end();
}

// "2720*2048" from "1360*1024" (the separator of the SDK's name kept); empty when
// the name gives no size.
QString DoubledName(const QString& name)
{
    int sep = -1;
    for (int i = 0; i < name.size() && sep < 0; ++i)
        if (name[i] == u'*' || name[i] == u'x' || name[i] == u'X') sep = i;
    // Rejects both a name without a separator (-1) and one that starts with it (0), since neither
    // has a width in front.
    if (sep <= 0) return QString();
    bool okW = false, okH = false;
    const int w = name.left(sep).trimmed().toInt(&okW);
    QString rest = name.mid(sep + 1).trimmed();
    // Only the leading digits after the separator count as the height, so a suffix is tolerated
    // and dropped: "640x480 Bin" gives "1280x960". With no digits at all the conversion below
    // fails and the result is empty.
    int digits = 0;
    while (digits < rest.size() && rest[digits].isDigit()) ++digits;
    const int h = rest.left(digits).toInt(&okH);
    if (!okW || !okH || w <= 0 || h <= 0) return QString();
    return QString::number(2 * w) + name[sep] + QString::number(2 * h);
}

} // namespace

// Fills the local parameter set only; nothing is sent to the camera. The values agree with what
// LoadDefaultParameter gives a model it has no special case for and that has no CCD sensor, so
// change the two together.
CSensiloCamera::CSensiloCamera()
{
    param.aeTarget = 100;
    param.gamma = 100;
    param.contrast = 128;
    param.saturation = 100;
    param.analogGain = 1;
    param.gainIndex = 1;
    param.gainValue = 1;
    param.exposureLines = 1;
    param.exposureTimeUs = 33000;
    param.exposureValue = 20;
    param.contrastValue = 0;
    param.saturationValue = 0;
    param.aeState = 0;
    param.awbState = 0;
    param.blackLevel = 0;
    param.filter = 0;
}

CSensiloCamera::~CSensiloCamera() = default;

// The byte count GrabFrame offers the SDK for a raw frame, and the bound CorrectExposure checks
// the frame header against.
int CSensiloCamera::SdkSize() const { return sensilo::RecvMemSize(Dev()); }

bool CSensiloCamera::SetStretch(int low, int high, int autoOn, int channel)
{
    return sensilo::SetStretchEx(low, high, autoOn, channel, Dev()) == SDK_OK;
}

// ---------------------------------------------------------------- stream

int CSensiloCamera::Resume(int resolutionIndex)
{
    // A running stream is left as it is, so a different resolutionIndex has no effect until
    // Suspend has succeeded.
    if (active) return 1;
    const int n = sensilo::GetResolutionCount(Dev());
    if (n <= 0) return 0;   // no resolution to open the stream at
    // The index is cut to its low byte and then limited to the last resolution. With three
    // resolutions, 5 becomes 2, and -1 becomes 255 and then also 2.
    const int wanted = resolutionIndex & 0xFF;
    const int index = wanted < n - 1 ? wanted : n - 1;
    if (sensilo::SetResolution(std::uint8_t(index), Dev()) != SDK_OK) return 0;
    if (sensilo::ResumeDevice(Dev()) != SDK_OK) return 0;
    sensilo::SetCooled(1, Dev());
    // Blocks the calling thread after the cooler is switched on. A value of 0 or less skips the
    // wait.
    if (resumeSettleMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(resumeSettleMs));
    // Set last, so that a failure in any checked step above leaves the camera marked as stopped
    // and Resume can be tried again.
    active = 1;
    return 1;
}

int CSensiloCamera::Suspend()
{
    if (active) {
        sensilo::SetCooled(0, Dev());
        // The cooler is already off at this point, but active stays set, so another Suspend call
        // tries to stop the stream again.
        if (sensilo::SuspendDevice(Dev()) != SDK_OK) return 0;
        active = 0;
    }
    return 1;
}

int CSensiloCamera::RegisterPixelClock(HWND comboBox)
{
    IComboTarget* combo = ComboFromHandle(comboBox);
    const int n = sensilo::GetPixelclockCount(Dev());
    for (int i = 0; i < n; ++i)
        if (combo) combo->AddString(QString::fromUtf8(sensilo::GetPixclkItemName(i, Dev())));
    // Read from the SDK even when there is no combo box, so the call also serves to bring
    // param.frameSpeed up to date.
    param.frameSpeed = std::uint8_t(sensilo::GetPixelclock(Dev()));
    if (combo) combo->SetCurSel(0);
    return 1;
}

int CSensiloCamera::RegisterResolution(HWND comboBox, int forPreview)
{
    IComboTarget* combo = ComboFromHandle(comboBox);
    // Tolerates a missing combo box, so that the counts and the extra name in info are still
    // worked out without a window.
    auto add = [&](const QString& text) {
        if (combo) combo->AddString(text);
    };
    const int n = sensilo::GetResolutionCount(Dev());
    const int model = info.modelId;
    // Each capture entry names the size it writes. Models 28, 29 and 34 preview at
    // resolution 0 but capture at resolution 1, so their capture entry is that one's
    // name; the extra entry is the 3264 x 1836 resize of models 28 and 34, or twice
    // resolution 0 (the synthetic double resolution) for the other models.
    const auto sdkName = [&](int i) { return QString::fromUtf8(sensilo::GetResItemName(i, Dev())); };
    // The n > 1 test keeps the code from asking for the name of resolution 1 when only resolution
    // 0 exists. Such a camera falls through to the fixed names below.
    const bool capturesAtOne = IsModel(model, {CAMERA_MODEL_28, CAMERA_MODEL_29, CAMERA_MODEL_34}) && n > 1;
    // The order of the branches matters: the capture cases come first, because models 28, 29 and
    // 34 also match the later fixed names meant for their preview.
    if (model == CAMERA_MODEL_27 && !forPreview)
        add(QStringLiteral("3264X1836"));
    else if (capturesAtOne && !forPreview)
        add(sdkName(1));
    else if (model == CAMERA_MODEL_28 || model == CAMERA_MODEL_34)
        add(QStringLiteral("1920X1080"));
    else if (model == CAMERA_MODEL_29)
        add(QStringLiteral("2592*1932"));
    else if (model == CAMERA_MODEL_33)
        add(QStringLiteral("2304*1728"));
    else
        for (int i = 0; i < n; ++i) add(sdkName(i));
    info.resolutionCount = n;
    info.resolutionEntryCount = n;
    if (!forPreview) {
        if (info.hasExtraResolution) {
            // A name that is already set wins. A name built here is stored in info and reused by
            // later calls.
            if (info.extraResolutionName.isEmpty())
                info.extraResolutionName = IsModel(model, {CAMERA_MODEL_28, CAMERA_MODEL_34})
                                               ? QStringLiteral("3264X1836")
                                               : DoubledName(sdkName(0));
            // Last resort when resolution 0 has a name without a readable size: "Full" would be
            // listed as "Full x2" rather than as a blank entry.
            if (info.extraResolutionName.isEmpty())
                info.extraResolutionName = sdkName(0) + QStringLiteral(" x2");
            add(info.extraResolutionName);
            ++info.resolutionEntryCount;
        }
        if (model == CAMERA_MODEL_32) add(QStringLiteral("2304*1728-S"));
        if (model == CAMERA_MODEL_33) add(QStringLiteral("4608*3456"));
    }
    if (combo) combo->SetCurSel(0);
    return 1;
}

// Each range that the SDK fails to report leaves the matching fields of info as they were, so a
// failed query does not stop the initialisation. Only the scratch buffer is required: without it
// the result is -2. Otherwise the result tells whether Resume has already started the stream.
int CSensiloCamera::Init(StatusCallback, int, HWND, HWND, int)
{
    int lo = 0, hi = 0, step = 0;
    if (sensilo::GetDenoiseRange(&lo, &hi, &step, Dev()) == SDK_OK) {
        info.denoiseMin = lo;
        info.denoiseMax = hi;
    }
    // Passing info itself is allowed; GetExposureRange notices that and applies its changes once.
    GetExposureRange(&info, 0);
    if (sensilo::GetSharpnessRange(&lo, &hi, &step, Dev()) == SDK_OK) {
        info.sharpnessMin = lo;
        info.sharpnessMax = hi;
    }
    if (sensilo::GetShiftOperatorRange(&lo, &hi, &step, Dev()) == SDK_OK) {
        info.shiftOperatorMin = lo;
        info.shiftOperatorMax = hi;
    }
    if (sensilo::GetColorTemperatureRange(&lo, &hi, &step, Dev()) == SDK_OK) {
        info.colorTemperatureMin = lo;
        info.colorTemperatureMax = hi;
    }
    if (sensilo::GetChannelGainRange(&lo, &hi, &step, Dev()) == SDK_OK) {
        // The SDK reports a single range for the channel gains, and all three colours take it.
        info.gainRedMin = info.gainGreenMin = info.gainBlueMin = lo;
        info.gainRedMax = info.gainGreenMax = info.gainBlueMax = hi;
    }
    sensilo::SetHistogramState(1, Dev());
    if (!PrepareRgbBuffer()) return -2;
    return active ? 1 : 0;
}

// ---------------------------------------------------------------- defaults

int CSensiloCamera::LoadDefaultParameter(CameraParameter* p, BYTE mode)
{
    if (!p) return -4;
    if (mode == 3) return 1;
    const int model = info.modelId;
    const bool combined = mode != 1 && mode != 2;
    auto exposureGroup = [&] {
        p->mirrorHorizontal = p->mirrorVertical = 0;
        p->dataWide = 0;
        p->frameSpeed = 1;
        if (IsModel(model, {27, 28, 29, 33, 34})) {
            p->aeState = 1;
            // The target depends on the mode: loading the exposure group alone gives 12, loading
            // both groups gives 10.
            p->aeTarget = mode == 1 ? 12 : 10;
            p->frameSpeed = 0;
        } else if (model == CAMERA_MODEL_32) {
            p->aeState = 1;
            p->aeTarget = 9;
            p->frameSpeed = 0;
        } else {
            p->awbState = 0;
            p->aeState = 0;
            p->aeTarget = 100;
            p->exposureTimeUs = 33000;
            p->exposureValue = 20;
            p->exposureLines = 1;
        }
        // Has to follow the block above, because model 1 replaces the target of 100 set there with
        // 150. The model cases also come before the sensor kind, so a CCD camera gets 256 only if
        // its model is not listed here.
        if (model == CAMERA_MODEL_5)
            p->analogGain = 20;
        else if (model == CAMERA_MODEL_2 || model == CAMERA_MODEL_3)
            p->analogGain = 7;
        else if (model == CAMERA_MODEL_1) {
            p->analogGain = 35;
            p->aeTarget = 150;
        } else if (info.sensorKind == SENSOR_KIND_CCD)
            p->analogGain = 256;
        else
            p->analogGain = 1;
        p->gainIndex = 1;
        p->blackLevel = 0;
    };
    auto colourGroup = [&] {
        p->monochrome = 0;
        p->colorEnhancement = 0;
        if (model == CAMERA_MODEL_27) {
            p->gamma = p->gammaValue = 2;
            p->contrast = p->contrastValue = 8;
            p->saturation = p->saturationValue = 6;
            p->gainRed = p->gainGreen = p->gainBlue = 50;
        } else if (IsModel(model, {28, 29, 33, 34, 32})) {
            p->gamma = p->gammaValue = 28;
            p->contrast = p->contrastValue = 8;
            p->saturation = p->saturationValue = model == CAMERA_MODEL_32 ? 7 : 8;
            p->gainRed = 21;
            p->gainGreen = 50;
            p->gainBlue = 28;
            // Mode 2 does not run the exposure group, so the target of model 32 is put back here;
            // in the combined mode that group has already set it to 9.
            if (model == CAMERA_MODEL_32 && mode == 2) p->aeTarget = 9;
        } else {
            p->gamma = 100;
            p->contrast = 128;
            p->saturation = 100;
            p->gammaValue = p->contrastValue = p->saturationValue = 0;
            p->gainRed = p->gainGreen = p->gainBlue = 64;
        }
        p->flatFieldState = 0;
        p->denoise = 5;
        p->sharpness = 3;
        if (combined) p->blackLevel = 0;
    };
    if (mode == 1) {
        exposureGroup();
    } else if (mode == 2) {
        colourGroup();
    } else {
        p->gammaValue = p->contrastValue = p->saturationValue = 0;
        p->gainValue = 1;
        exposureGroup();
        colourGroup();
    }
    return 1;
}

// ---------------------------------------------------------------- frames

int CSensiloCamera::GrabFrame(BYTE* buffer)
{
    if (!buffer) return GRAB_NONE;
    const int size = SdkSize();
    switch (sensilo::GetRawData(buffer, size, Dev())) {
    case SDK_RAW_FRAME:
        return GRAB_FRAME;
    case SDK_RAW_FLAGGED:
        return GRAB_FRAME_FLAGGED;
    case SDK_RAW_GUIDE_STEP: {
        std::lock_guard<std::mutex> lk(levelsMutex);
        // Picked up by a later Decode call. The lock is needed because Decode reads and clears the
        // flag under the same mutex.
        levelsRefresh = 1;
        return GRAB_GUIDE_STEP;
    }
    case SDK_RAW_CORRECT_EXPOSURE: {
        // Runs before levelsMutex is taken, so the histogram work and the SDK calls in it do not
        // hold up others waiting for the levels.
        CorrectExposure(buffer);
        std::lock_guard<std::mutex> lk(levelsMutex);
        levelsRefresh = 1;
        return GRAB_GUIDE_CORRECTED;
    }
    case SDK_RAW_OTHER:
        return GRAB_FRAME_OTHER;
    case SDK_RAW_READ_ERROR:
        return GRAB_READ_ERROR;
    default:
        return GRAB_NONE;
    }
}

// One-shot exposure correction on the raw frame: expose so that the mean of the
// brightest quarter (below a 0.5 % clip) lands at level 150.
void CSensiloCamera::CorrectExposure(const BYTE* raw)
{
    const SdkFrameHeader h = sdkframe::ReadHeader(raw);
    if (!h.valid()) return;
    const std::uint64_t n = std::uint64_t(h.width) * h.height;
    const int b = h.bitsPerSample == 8 ? 1 : 2;
    // A negative size counts as 0, so the check below turns the frame away instead of comparing
    // against a huge unsigned number.
    const std::uint64_t size = std::uint64_t(std::max(0, SdkSize()));
    // The header's own sizes are not enough to go by: the pixel loop must stay inside the buffer.
    // The arithmetic is done in 64 bits so that width times height cannot wrap.
    if (std::uint64_t(h.headerLength) + n * std::uint64_t(b) > size) return;
    std::uint64_t hist[256] = {};
    const BYTE* p = raw + h.headerLength;
    // Wider samples are reduced to 256 levels by taking the second byte of each pair, the same
    // byte Decode uses for display.
    for (std::uint64_t i = 0; i < n; ++i) ++hist[b == 1 ? p[i] : p[2 * i + 1]];
    // For 1,000,000 samples, t1 is 5,000 and t2 is 250,000. Dividing first drops the remainder,
    // and with fewer than 1,000 samples both are 0, so only the brightest occupied level is
    // averaged.
    const std::uint64_t t1 = (n / 1000) * 5, t2 = (n / 1000) * 250;
    int clip = 0;
    std::uint64_t sum = 0;
    for (int level = 255; level >= 0; --level) {
        sum += hist[level];
        // Walking down from 255, this finds the level at which more than 0.5 % of the samples have
        // been passed, so a few hot pixels do not set the exposure.
        if (sum > t1) {
            clip = level;
            break;
        }
    }
    std::uint64_t count = 0, weighted = 0;
    // Starts with all samples of the clip level itself and stops after the level that completes
    // the quarter, so the average may cover somewhat more than t2 samples.
    for (int level = clip; level >= 0; --level) {
        count += hist[level];
        weighted += hist[level] * std::uint64_t(level);
        if (count >= t2) break;
    }
    const std::uint64_t mean = count ? weighted / count : 0;
    // A mean of 0 would divide by zero below, so a black frame leaves the exposure alone.
    // Otherwise the scaling is linear: 20 ms with a mean of 200 becomes 15 ms.
    if (count != 0 && mean != 0) {
        float exposure = sensilo::GetExposure(Dev()) * 150.f / float(mean);
        // Keep the correction inside the range the camera reported.
        const float lo = float(info.exposureMinUs) / 1000.f, hi = float(info.exposureMaxUs) / 1000.f;
        // Skipped when no real range is known, for instance while both limits are 0; clamping to
        // that would force the exposure to 0.
        if (hi > lo) exposure = std::clamp(exposure, lo, hi);
        sensilo::SetExposure(exposure, Dev());
    }
    // Also reached when the exposure was not changed; only a frame rejected by the checks above
    // returns without the reset.
    sensilo::ResetDevice(Dev());
}

// Lets the SDK decode raw into frame, takes the histogram, refreshes manual levels after a guide
// step and then recolours the pixels in place. For display the result is 24-bit; otherwise the
// sample depth is kept and only a dye changes the pixels. It returns 0 only if no readable frame
// was decoded.
int CSensiloCamera::Decode(BYTE* raw, BYTE* frame, int, int, int forDisplay, DecodedFrame& out)
{
    if (!raw || !frame) return 0;
    if (sensilo::DecodeRaw2Image(raw, frame, Dev()) != SDK_OK) return 0;
    const DecodedLayout l(frame);
    const SdkFrameHeader& h = l.h;
    const int c = l.c;
    const int b = l.b;
    const std::uint64_t n = l.n;
    if (!h.valid() || !FitsFrameBuffer(l)) return 0;   // not a frame we can read safely
    // Every exit from here on goes through this, so out is filled and the result is 1 even when
    // the colouring has to be skipped.
    auto decoded = [&] {
        Describe(frame, l, out);
        return 1;
    };

    // Histogram and levels of the shown channel.
    BYTE channel;
    std::int32_t refresh;
    {
        // Channel and flag are copied together so that the whole frame works with one consistent
        // pair, without holding the lock during the histogram and SDK calls.
        std::lock_guard<std::mutex> lk(levelsMutex);
        channel = showChannel;
        refresh = levelsRefresh;
    }
    const bool automatic = TakeHistogram(HistogramBlock(frame, l, channel), channel, true);
    // Manual levels the guide moved are read back from the SDK.
    const bool readBack = !automatic && refresh != 0;
    if (readBack) {
        int low = 0, high = 255, state = 0;
        // For channel 3 the SDK is asked about channel 1, but the answer is stored under entry 3.
        const int sdkChannel = channel == 3 ? 1 : channel;
        if (sensilo::GetStretchEx(&low, &high, &state, sdkChannel, Dev()) == SDK_OK) {
            std::lock_guard<std::mutex> lk(levelsMutex);
            levelsLow[channel] = low;
            levelsHigh[channel] = high;
        }
        // The lock above ended with its block; std::mutex must not be locked twice by one thread,
        // so keep the two apart. The flag is cleared even if the SDK gave no levels, so a failed
        // read is not repeated for every frame.
        std::lock_guard<std::mutex> lk(levelsMutex);
        levelsRefresh = 0;
    }

    // The colouring needs the scratch buffer and one or three channels. Other frames stay as the
    // SDK decoded them, though their histogram has been taken.
    if (!rgbBuffer || (c != 1 && c != 3)) return decoded();
    FluorescenceDyeSetting dye;
    {
        std::lock_guard<std::mutex> lk(dyeMutex);
        dye = dyeSetting;
    }
    const bool dyed = dye.applyDye != 0;
    // Scale factors for the dye colour: 255 gives 1, and 128 gives about 0.502, so a level of 200
    // ends up as 100 once the fraction is cut off.
    const float fB = float(dye.dyeBChannel) / 255.f, fG = float(dye.dyeGChannel) / 255.f,
                fR = float(dye.dyeRChannel) / 255.f;
    BYTE* pix = frame + h.headerLength;
    auto byteOf = [&](std::uint64_t sample) -> int { return b == 1 ? pix[sample] : pix[2 * sample + 1]; };

    // Three-channel dyed frames take their values from the dominant sample position.
    int dominant = 0;
    if (c == 3 && dyed) {
        std::uint64_t sums[3] = {0, 0, 0};
        for (std::uint64_t i = 0; i < n; ++i)
            for (int k = 0; k < 3; ++k) sums[k] += std::uint64_t(byteOf(i * 3 + std::uint64_t(k)));
        // On a tie the later position wins: sums of 10, 10 and 5 choose position 1, and an
        // entirely black frame chooses position 2.
        for (int k = 1; k < 3; ++k)
            if (sums[k] >= sums[dominant]) dominant = k;
    }

    if (forDisplay) {
        // The display picture needs three bytes per pixel whatever the source depth. If the
        // scratch buffer is too small, the frame keeps its decoded format and is not marked as
        // 24-bit.
        if (n * 3 > rgbBufferSize) return decoded();
        if (!(c == 3 && b == 1 && !dyed)) {   // eight-bit colour without dye is already what is drawn
            // The picture is built in the scratch buffer because a grey frame grows: writing the
            // three bytes of pixel 0 in place would overwrite pixels 1 and 2 before they were
            // read.
            BYTE* rgb = rgbBuffer.get();
            for (std::uint64_t i = 0; i < n; ++i) {
                BYTE* o = rgb + i * 3;
                if (c == 1) {
                    const int v = byteOf(i);
                    if (dyed) {
                        o[0] = BYTE(float(v) * fB);
                        o[1] = BYTE(float(v) * fG);
                        o[2] = BYTE(float(v) * fR);
                    } else {
                        o[0] = o[1] = o[2] = BYTE(v);
                    }
                } else if (dyed) {
                    const int v = byteOf(i * 3 + std::uint64_t(dominant));
                    o[0] = BYTE(float(v) * fB);
                    o[1] = BYTE(float(v) * fG);
                    o[2] = BYTE(float(v) * fR);
                } else {
                    for (int k = 0; k < 3; ++k) o[k] = BYTE(byteOf(i * 3 + std::uint64_t(k)));
                }
            }
            std::memcpy(pix, rgb, n * 3);
        }
        // Also needed when the conversion was skipped, and done after the pixels have been copied
        // back, so header and pixels agree when the frame is described.
        MarkAs24Bit(frame, h);
        return decoded();
    }

    if (!dyed) return decoded();
    // The sample depth is kept on this path, so a 16-bit frame needs six bytes per pixel where the
    // display path needs three.
    if (n * 3 * std::uint64_t(b) > rgbBufferSize) return decoded();
    BYTE* rgb = rgbBuffer.get();
    for (std::uint64_t i = 0; i < n; ++i) {
        const std::uint64_t sample = c == 1 ? i : i * 3 + std::uint64_t(dominant);
        if (b == 1) {
            const int v = pix[sample];
            rgb[i * 3] = BYTE(float(v) * fB);
            rgb[i * 3 + 1] = BYTE(float(v) * fG);
            rgb[i * 3 + 2] = BYTE(float(v) * fR);
        } else {
            // The dye is applied to the upper twelve bits and the result is shifted back, which
            // leaves the low four bits at 0. With a factor of 1, 0xABCD becomes 0xABC0.
            const int v = sdkframe::rd16(pix + 2 * sample) >> 4;
            sdkframe::wr16(rgb + i * 6, std::uint16_t(int(float(v) * fB) << 4));
            sdkframe::wr16(rgb + i * 6 + 2, std::uint16_t(int(float(v) * fG) << 4));
            sdkframe::wr16(rgb + i * 6 + 4, std::uint16_t(int(float(v) * fR) << 4));
        }
    }
    std::memcpy(pix, rgb, n * 3 * std::uint64_t(b));
    // A grey frame now has three channels, so the header needs the new channel count and row
    // length: 1360 pixels of 16 bits take 8160 bytes per row.
    sdkframe::WritePixelFormat(frame, h.bitsPerSample, 3, std::uint16_t(h.width * 3 * b));
    return decoded();
}

int CSensiloCamera::CaptureFile(const QString& basePath, int fileType, int resolutionIndex)
{
    // The format is a setting of the device and not an argument of SaveImage, so it must be set
    // first. How the save went on is asked through CaptureFileState.
    sensilo::SetImageFormat(FormatOf(fileType), Dev());
    const QByteArray path = basePath.toUtf8();
    return Status(sensilo::SaveImage(path.constData(), std::uint8_t(resolutionIndex), Dev()));
}

int CSensiloCamera::CaptureFileState(QString* cause)
{
    int error = 0;
    const int state = sensilo::GetSaveImageState(&error, Dev());
    return SaveStateResult(state, error, cause);
}

int CSensiloCamera::GetImageSize(int* width, int* height)
{
    return Status(sensilo::GetRawSize(width, height, Dev()));
}

int CSensiloCamera::SaveFile(BYTE* frame, const QString& path, int fileType)
{
    const QByteArray p = path.toUtf8();
    return Status(sensilo::SaveFile(frame, p.constData(), FormatOf(fileType), Dev()));
}

// ---------------------------------------------------------------- exposure, gain, colour

int CSensiloCamera::SetAeState(int on)
{
    // The SDK's result is not passed on, so the 1 returned here does not prove that the camera
    // took the setting. Several setters below work the same way.
    sensilo::SetAutoExposure(on != 0, Dev());
    return 1;
}

int CSensiloCamera::GetAeState(int* on)
{
    std::uint8_t v = 0;
    const int r = sensilo::GetAutoExposure(&v, Dev());
    if (r == SDK_OK && on) *on = v;
    return Status(r);
}

int CSensiloCamera::GetAWBState(int* on)
{
    std::uint8_t v = 0;
    // On an SDK failure the output keeps its old value while the method still returns 1, unlike
    // GetAeState, which reports the failure.
    if (sensilo::GetWhiteBalanceState(&v, Dev()) == SDK_OK && on) *on = v;
    return 1;
}

// Restores the default channel gains held in param.
int CSensiloCamera::SetABBState()
{
    sensilo::SetChannelGain(std::uint16_t(param.defaultGainBlue), std::uint16_t(param.defaultGainGreen),
                            std::uint16_t(param.defaultGainRed), Dev());
    return 1;
}

int CSensiloCamera::CalcWhiteBalance(BYTE* frameOrMode, const RECT* area)
{
    // Only filled and passed on when an area is given; without one the SDK receives a null
    // pointer.
    SdkRect r;
    if (area) r = SdkRect{area->left, area->top, area->right, area->bottom};
    return sensilo::CalcWhiteBalance(frameOrMode, area ? &r : nullptr, Dev()) == SDK_OK ? 1 : -8;
}

int CSensiloCamera::CalcAreaLevels(BYTE* frame, const RECT* area, float* out0, float* out1, float* out2, float* out3)
{
    // All four outputs are required, and an empty area is refused before the SDK sees it.
    if (!frame || !area || area->IsRectEmpty() || !out0 || !out1 || !out2 || !out3) return -4;
    float unused = 0, b = 0;
    if (sensilo::GetImageIntensity(frame, area->left, area->top, area->Width(), area->Height(), out0, out1, &unused, &b,
                                   out3, Dev()) != SDK_OK)
        return -8;
    *out2 = b;
    return 1;
}

int CSensiloCamera::SetAeTarget(int target)
{
    // The cast keeps only the low eight bits, so the target has to lie between 0 and 255 to arrive
    // unchanged.
    sensilo::SetAETarget(std::uint8_t(target), Dev());
    return 1;
}

int CSensiloCamera::GetAeTarget(BYTE* target)
{
    if (target) *target = BYTE(sensilo::GetAETarget(Dev()));
    return 1;
}

// Takes microseconds while the SDK works in milliseconds. Off HD sensors the step is added: with a
// step of 0.5, a request for 33000 is sent as 33.5 ms. GetExposureTime must mirror any change made
// here.
int CSensiloCamera::SetExposureTime(std::int64_t microseconds)
{
    const double ms = double(microseconds) * 0.001 + (IsHd() ? 0.0 : double(info.exposureStepMs));
    return Status(sensilo::SetExposure(float(ms), Dev()));
}

int CSensiloCamera::GetExposureTime(std::int64_t* microseconds)
{
    // The setter added the step: take it off again so a read and set cycle is stable.
    const double ms = double(sensilo::GetExposure(Dev())) - (IsHd() ? 0.0 : double(info.exposureStepMs));
    // Rounding matters because the SDK value is a float: 33.1 ms is stored as slightly less, and
    // cutting it off would give 33099 instead of 33100. The lower limit covers an exposure shorter
    // than the step.
    if (microseconds) *microseconds = std::max<std::int64_t>(0, std::llround(ms * 1000.0));
    return 1;
}

int CSensiloCamera::RestartLongExposure(int)
{
    // Both resets are carried out before either result is looked at, so a failure of the first
    // does not prevent the second.
    const int a = sensilo::ResetSupport(Dev());
    const int b = sensilo::ResetDevice(Dev());
    return a == SDK_OK && b == SDK_OK ? 1 : 0;
}

// The limits read here are not applied to the gain, which is sent even if the range query fails.
// Success, however, needs both calls to succeed.
int CSensiloCamera::SetAnalogGain(int gain)
{
    int lo = 0, hi = 0, step = 0;
    const int range = sensilo::GetAnaloggainRange(&lo, &hi, &step, Dev());
    const int set = sensilo::SetAnaloggain(std::uint16_t(gain & 0xFFFF), Dev());
    return range == SDK_OK && set == SDK_OK ? 1 : 0;
}

int CSensiloCamera::GetAnalogGain(WORD* gain)
{
    int lo = 0, hi = 0, step = 0;
    // The gain is read only if the camera can report a gain range; otherwise the caller's value
    // stays and the result is still 1.
    if (sensilo::GetAnaloggainRange(&lo, &hi, &step, Dev()) == SDK_OK && gain)
        *gain = WORD(sensilo::GetAnaloggain(Dev()));
    return 1;
}

int CSensiloCamera::SetBlackLevel(int level) { return Status(sensilo::SetBlacklevel(level, Dev())); }

int CSensiloCamera::GetBlackLevel(int* level)
{
    if (level) *level = sensilo::GetBlacklevel(Dev());
    return 1;
}

int CSensiloCamera::SetGain(int red, int green, int blue)
{
    // The SDK takes the gains as blue, green, red, the reverse of this method's arguments; GetGain
    // swaps them back.
    sensilo::SetChannelGain(std::uint16_t(blue), std::uint16_t(green), std::uint16_t(red), Dev());
    return 1;
}

int CSensiloCamera::GetGain(int* red, int* green, int* blue)
{
    // Read into locals first so that a failed call leaves the caller's values untouched.
    int b = 0, g = 0, r = 0;
    const int result = sensilo::GetChannelGain(&b, &g, &r, Dev());
    if (result == SDK_OK) {
        if (red) *red = r;
        if (green) *green = g;
        if (blue) *blue = b;
    }
    return Status(result);
}

int CSensiloCamera::GetColorTemperature(int* temperature)
{
    if (temperature) *temperature = sensilo::GetColorTemperature(Dev());
    return 1;
}

int CSensiloCamera::SetColorTemperature(int temperature)
{
    return Status(sensilo::SetColorTemperature(temperature, Dev()));
}

int CSensiloCamera::SetGamma(int gamma)
{
    // HD sensors have one gamma for the picture, the others one per channel, so all three channels
    // get the same value.
    if (IsHd())
        sensilo::SetGamma(std::uint8_t(gamma), Dev());
    else
        for (int k = 0; k < 3; ++k) sensilo::SetGammaEx(std::uint8_t(gamma), k, Dev());
    return 1;
}

int CSensiloCamera::GetGamma(BYTE* gamma)
{
    // Read back where SetGamma wrote: off HD sensors that is the channel gamma, and
    // the global value would read 0 and wipe the mirrored gamma on every read-back.
    if (gamma) *gamma = BYTE(IsHd() ? sensilo::GetGamma(Dev()) : sensilo::GetGammaEx(1, Dev()));
    return 1;
}

int CSensiloCamera::SetSaturation(int saturation)
{
    sensilo::SetSaturation(std::uint8_t(saturation), Dev());
    return 1;
}

int CSensiloCamera::GetSaturation(BYTE* saturation)
{
    if (saturation) *saturation = BYTE(sensilo::GetSaturation(Dev()));
    return 1;
}

int CSensiloCamera::SetColorEnhancement(int on)
{
    sensilo::SetColorEnhancement(on != 0, Dev());
    return 1;
}

int CSensiloCamera::GetColorEnhancement(int* on)
{
    std::uint8_t v = 0;
    sensilo::GetColorEnhancement(&v, Dev());
    if (on) *on = v ? 1 : 0;
    return 1;
}

int CSensiloCamera::SetDataWide(int sixteenBit) { return Status(sensilo::SetRawDepth(sixteenBit ? 16 : 8, Dev())); }

int CSensiloCamera::GetDataWide(int* sixteenBit)
{
    // Any depth other than 16 is reported as 0.
    if (sixteenBit) *sixteenBit = sensilo::GetRawDepth(Dev()) == 16 ? 1 : 0;
    return 1;
}

int CSensiloCamera::SetContrast(int contrast)
{
    sensilo::SetContrast(std::uint8_t(contrast), Dev());
    return 1;
}

int CSensiloCamera::GetContrast(BYTE* contrast)
{
    if (contrast) *contrast = BYTE(sensilo::GetContrast(Dev()));
    return 1;
}

int CSensiloCamera::SetMirror(int axis, int on)
{
    if (axis != 0 && axis != 1) return -5;
    const int bit = axis == 0 ? SDK_FLIP_HORIZONTAL : SDK_FLIP_VERTICAL;
    // Both axes share one set of flags, so the current flags are read and a single bit is changed;
    // writing the bit alone would undo the other axis.
    const int flags = sensilo::GetFlip(Dev());
    sensilo::SetFlip(on ? (flags | bit) : (flags & ~bit), Dev());
    return 1;
}

int CSensiloCamera::GetMirror(int axis, int* on)
{
    if (axis != 0 && axis != 1) return -5;
    const int bit = axis == 0 ? SDK_FLIP_HORIZONTAL : SDK_FLIP_VERTICAL;
    // Yields the flag bit itself and not necessarily 1, so callers should test for nonzero.
    if (on) *on = sensilo::GetFlip(Dev()) & bit;
    return 1;
}

namespace {

// A byte-valued SDK getter into an int output, reporting the SDK status.
template <class Getter> int ByteGetter(Getter get, int* out, bool asFlag)
{
    std::uint8_t v = 0;
    const int r = get(&v);
    // The output is left alone on failure. With asFlag a value of 5 becomes 1; without it the byte
    // is passed on as it is.
    if (r == SDK_OK && out) *out = asFlag ? (v ? 1 : 0) : v;
    return Status(r);
}

} // namespace

int CSensiloCamera::SetMonochrome(int on)
{
    sensilo::SetMonochrome(on != 0, Dev());
    return 1;
}

int CSensiloCamera::GetMonochrome(int* on)
{
    return ByteGetter([&](std::uint8_t* v) { return sensilo::GetMonochrome(v, Dev()); }, on, false);
}

int CSensiloCamera::SetFrameSpeed(int speed) { return Status(sensilo::SetPixelclock(std::uint8_t(speed), Dev())); }

int CSensiloCamera::GetFrameSpeed(BYTE* speed)
{
    if (speed) *speed = BYTE(sensilo::GetPixelclock(Dev()));
    return 1;
}

// Has the SDK calculate the defect correction and then switches it on; neither result is reported.
int CSensiloCamera::CorrectionDead()
{
    sensilo::CalcDefectCorrection(Dev());
    sensilo::SetDefectCorrectionState(1, Dev());
    return 1;
}

int CSensiloCamera::SetCorrectionDeadState(int on) { return Status(sensilo::SetDefectCorrectionState(on != 0, Dev())); }

int CSensiloCamera::GetCorrectionDeadState(int* on)
{
    return ByteGetter([&](std::uint8_t* v) { return sensilo::GetDefectCorrectionState(v, Dev()); }, on, false);
}

int CSensiloCamera::SetResolution(int index) { return Status(sensilo::SetResolution(std::uint8_t(index), Dev())); }

int CSensiloCamera::GetResolution(BYTE* index)
{
    if (index) *index = BYTE(sensilo::GetResolution(Dev()));
    return 1;
}

int CSensiloCamera::SaveParameter(int slot) { return Status(sensilo::SaveConfiguration(slot, Dev())); }
int CSensiloCamera::ReadParameter(int slot) { return Status(sensilo::LoadConfiguration(slot, Dev())); }

int CSensiloCamera::GetCurrentParameterTeam(BYTE* slot)
{
    if (slot) *slot = BYTE(sensilo::GetCurrentConfiguration(Dev()));
    return 1;
}

int CSensiloCamera::CalcFlatField(BYTE* frame) { return Status(sensilo::CalcFlatfield(frame, 0, Dev())); }

int CSensiloCamera::SetFlatFieldingState(int on)
{
    sensilo::SetFlatfieldState(on != 0, Dev());
    return 1;
}

int CSensiloCamera::GetFlatFieldingState(int* on)
{
    return ByteGetter([&](std::uint8_t* v) { return sensilo::GetFlatfieldState(v, Dev()); }, on, false);
}

// Channel 3 stands for all three channels. HD cameras other than model 32 have only the global
// gamma, so for them a valid channel makes no difference.
int CSensiloCamera::SetGammaEx(int value, int channel)
{
    if (!ValidChannel(channel)) return -5;
    if (IsHd() && info.modelId != CAMERA_MODEL_32)
        sensilo::SetGamma(std::uint8_t(value), Dev());
    else if (channel == 3)
        for (int k = 0; k < 3; ++k) sensilo::SetGammaEx(std::uint8_t(value), k, Dev());
    else
        sensilo::SetGammaEx(std::uint8_t(value), channel, Dev());
    return 1;
}

int CSensiloCamera::GetGammaEx(int* value, int channel)
{
    if (!ValidChannel(channel)) return -5;
    int v;
    // Channel 3 has no value of its own in the SDK; SetGammaEx writes the same value to all three
    // channels, so reading channel 1 is enough.
    if (!IsHd() || info.modelId == CAMERA_MODEL_32)
        v = sensilo::GetGammaEx(channel == 3 ? 1 : channel, Dev());
    else
        v = sensilo::GetGamma(Dev());
    // Readings outside 20 to 150 are replaced by the neutral 100: a reading of 0 gives 100, while
    // 150 is kept.
    if (v < 20 || v > 150) v = 100;
    if (value) *value = v;
    return 1;
}

// ---------------------------------------------------------------- dye, guide, misc

int CSensiloCamera::SetFluorescenceDye(const FluorescenceDyeSetting* dye)
{
    if (!dye) return -4;
    std::lock_guard<std::mutex> lk(dyeMutex);
    dyeSetting = *dye;
    return 1;
}

int CSensiloCamera::GetFluorescenceDye(FluorescenceDyeSetting* dye)
{
    if (!dye) return -4;
    std::lock_guard<std::mutex> lk(dyeMutex);
    *dye = dyeSetting;
    return 1;
}

int CSensiloCamera::FluorescenceGuide(int mode, int step)
{
    // Refused here, so that the SDK only ever receives the modes 0, 1 and 2.
    if (mode < 0 || mode > 2) return -5;
    return Status(sensilo::FluorescenceGuide(mode, step, Dev()));
}

int CSensiloCamera::ResizeImage(BYTE* source, BYTE* destination, int width, int height)
{
    // Works on the two buffers alone and needs no device handle; the destination must be large
    // enough for the requested size.
    return Status(sensilo::ResizeImage(source, destination, width, height));
}

// Refreshes the range in info and, if given, in out, then narrows it for certain models. Without
// an SDK range it returns 0 and changes nothing.
int CSensiloCamera::GetExposureRange(CameraInfo* out, int longExposure)
{
    float lo = 1.f, hi = 1.f, offset = 1.f;
    if (sensilo::GetExposureRange(&lo, &hi, &offset, Dev()) != SDK_OK) return 0;
    auto both = [&](auto&& apply) {
        apply(info);
        // Init passes info itself as out; the comparison keeps the change from being applied twice
        // to the same record.
        if (out && out != &info) apply(*out);
    };
    both([&](CameraInfo& r) {
        // The SDK reports milliseconds and the records hold microseconds, so 33.5 becomes 33500.
        r.exposureMinUs = std::int64_t(double(lo) * 1000.0);
        r.exposureMaxUs = std::int64_t(double(hi) * 1000.0);
        r.exposureStepMs = offset;
    });
    const int model = info.modelId;
    // For all other cameras the range is final as the SDK reported it, in long exposure as well.
    if (info.sensorKind != SENSOR_KIND_CCD && !IsModel(model, {11, 12, 13})) return 1;
    auto model13Gains = [&](CameraInfo& r) {
        r.analogGainMin = 1;
        r.analogGainMax = 50;
        r.gainValueMin = 1;
        r.gainValueMax = 50;
    };
    if (longExposure) {
        if (out) {
            // Takes the smaller of the reported maximum and the exposure of the highest index,
            // then derives the index again so that both fields agree. If the index stands for
            // 60000 ms but the camera reports 30000 ms, the maximum is 30000000 microseconds and
            // the index is the one for 30000 ms.
            out->exposureMaxUs = std::min<std::int64_t>(out->exposureMaxUs,
                                                        std::int64_t(IndexToExposure(out->exposureValueMax)) * 1000);
            out->exposureValueMax = ExposureToIndex(unsigned(out->exposureMaxUs / 1000));
        }
        if (model == CAMERA_MODEL_13) {
            both(model13Gains);
            param.analogGain = std::clamp(param.analogGain, 1, 53);
            // For model 13 this query also writes to the camera: the limited gain is sent straight
            // away.
            SetAnalogGain(param.analogGain);
        }
    } else {
        // Outside long exposure the maximum is limited to 0.793 s for model 13, 1 s for models 11
        // and 12, and 2 s for the CCD cameras left. A reported 5 s on such a CCD camera becomes 2
        // s, while a smaller reported maximum stays.
        const std::int64_t cap = model == CAMERA_MODEL_13 ? 793000 : IsModel(model, {11, 12}) ? 1000000 : 2000000;
        both([&](CameraInfo& r) { r.exposureMaxUs = std::min(r.exposureMaxUs, cap); });
        if (model == CAMERA_MODEL_13) both(model13Gains);
    }
    return 1;
}

int CSensiloCamera::SetShiftOperator(int shift) { return Status(sensilo::SetShiftOperator(shift, Dev())); }

int CSensiloCamera::GetShiftOperator(int* shift)
{
    if (shift) *shift = sensilo::GetShiftOperator(Dev());
    return 1;
}

int CSensiloCamera::SetSharpness(int level) { return Status(sensilo::SetSharpness(level, Dev())); }

int CSensiloCamera::GetSharpness(int* level)
{
    if (level) *level = sensilo::GetSharpness(Dev());
    return 1;
}

int CSensiloCamera::SetDenoise(int level) { return Status(sensilo::SetDenoise(level, Dev())); }

int CSensiloCamera::GetDenoise(int* level)
{
    if (level) *level = sensilo::GetDenoise(Dev());
    return 1;
}

int CSensiloCamera::SetCooled(int on) { return Status(sensilo::SetCooled(on != 0, Dev())); }

int CSensiloCamera::GetCooled(int* on)
{
    return ByteGetter([&](std::uint8_t* v) { return sensilo::GetCooled(v, Dev()); }, on, false);
}

int CSensiloCamera::GetTemperature(float* degrees) { return Status(sensilo::GetTemperature(degrees, Dev())); }

int CSensiloCamera::SetFilter(int on) { return Status(sensilo::SetFilter(on != 0, Dev())); }

int CSensiloCamera::GetFilter(int* on)
{
    // Unlike the other byte getters here, this one reduces the value to 0 or 1.
    return ByteGetter([&](std::uint8_t* v) { return sensilo::GetFilter(v, Dev()); }, on, true);
}

// ---------------------------------------------------------------- binding

BYTE CSensiloCamera::OpenEntry(const CameraListEntry& entry)
{
    TakeEntry(entry);
    if (!ApplySensiloProfile(SelectSensiloProfile(entry.vendorId, entry.productId), *this)) {
        // No profile could be applied for these USB ids, so model and sensor kind are set to none
        // and the caller receives the same answer.
        info.modelId = CAMERA_MODEL_NONE;
        info.sensorKind = SENSOR_KIND_NONE;
        return SENSOR_KIND_NONE;
    }
    return entry.sensorKind;
}
