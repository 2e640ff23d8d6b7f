/*
 * Drives a camera by forwarding each device operation to a pendric::Hd call on the handle from
 * Dev() and translating units, channel order and result codes on the way. OpenEntry comes first
 * and fills the capabilities in info; Resume then starts the stream, and Init reads the exposure
 * range whose step both exposure methods depend on. Frames pass from GrabFrame to Decode, which
 * checks the header, takes the histogram and, for display, rewrites the pixels as 24-bit. Several
 * setters drop the SDK result and return 1 regardless, so a 1 from them does not prove that the
 * camera took the value.
 */
#include "PendricCamera.h"

#include "platform/WindowInterfaces.h"
#include "sdk/Pendric.h"
#include "sdk/UsbIds.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

constexpr int kOk = 0;   // SDK success

// Capture file types to the SDK's format numbers.
int FormatOf(int fileType)
{
    // An unknown file type is not rejected; it falls through to JPEG like the default. CaptureFile
    // and SaveFile both rely on this mapping.
    switch (fileType) {
    case CAPTURE_FILE_BMP:
        return 16;
    case CAPTURE_FILE_RAW:
        return 1;
    case CAPTURE_FILE_TIFF:
        return 2;
    default:
        return 8;   // JPEG
    }
}

// The two conventions are opposite: the SDK's 0 becomes 1 and any other SDK result becomes 0.
// Returning an SDK result directly would turn success into failure for the caller.
int Status(int sdkResult) { return sdkResult == kOk ? 1 : 0; }

// A byte-valued SDK getter into an int output; the output stays untouched on failure.
template <class Getter> int ByteGetter(Getter get, int* out)
{
    // The SDK writes a single byte, so it gets a byte of its own; pointing it at the int would
    // leave the other bytes of the int as they were. A null out still performs the call and
    // reports its status.
    std::uint8_t v = 0;
    const int r = get(&v);
    if (r == kOk && out) *out = v;
    return Status(r);
}

} // namespace

CPendricCamera::CPendricCamera()
{
    param.aeState = 0;
    param.exposureTimeUs = 33000;
    param.aeTarget = 100;
    param.analogGain = 1;
    param.gainIndex = 1;
    param.exposureValue = 20;
    param.exposureLines = 1;
    // Gains, gamma, contrast and saturation use this SDK's own small scales, and the values lie
    // inside the ranges ApplyVariant sets: 50 of 0 to 99, 2 of 0 to 3, 8 and 6 of 0 to 15.
    param.gainRed = param.gainGreen = param.gainBlue = 50;
    param.gamma = 2;
    param.contrast = 8;
    param.saturation = 6;
    param.blackLevel = 0;
    param.awbState = 0;
    param.gainValue = 1;
    param.gammaValue = 2;
    param.contrastValue = 8;
    param.saturationValue = 6;
}

CPendricCamera::~CPendricCamera() = default;

int CPendricCamera::SdkSize() const { return pendric::HdRecvMemSize(Dev()); }

bool CPendricCamera::SetStretch(int low, int high, int autoOn, int channel)
{
    return pendric::HdSetStretchEx(low, high, autoOn, channel, Dev()) == kOk;
}

bool CPendricCamera::HalfMs() const { return info.productId == USB_PID_MODEL_29; }

// ---------------------------------------------------------------- stream

int CPendricCamera::Resume(int resolutionIndex)
{
    // While the stream runs, the call succeeds at once and ignores the requested index; a change
    // of resolution then needs SetResolution or a Suspend first.
    if (active) return 1;
    const int n = pendric::HdGetResolutionCount(Dev());
    if (n <= 0) return 0;   // no resolution to open the stream at
    // Clamps the index into 0 to n - 1. With three resolutions, 5 becomes 2 and -1 becomes 0.
    const int wanted = std::max(0, resolutionIndex);
    const int index = wanted < n - 1 ? wanted : n - 1;
    if (pendric::HdSetResolution(std::uint8_t(index), Dev()) != kOk) return 0;
    if (pendric::HdResumeDevice(Dev()) != kOk) return 0;
    // Set only after both SDK calls succeeded, so a failed start can simply be tried again.
    // Suspend likewise keeps active set if the SDK refuses to stop.
    active = 1;
    return 1;
}

int CPendricCamera::Suspend()
{
    if (!active) return 1;
    if (pendric::HdSuspendDevice(Dev()) != kOk) return 0;
    active = 0;
    return 1;
}

int CPendricCamera::RegisterResolution(HWND comboBox, int forPreview)
{
    IComboTarget* combo = ComboFromHandle(comboBox);
    const int n = std::max(0, pendric::HdGetResolutionCount(Dev()));
    pendric::HdGetResolution(Dev());
    for (int i = 0; i < n; ++i) {
        // A missing name is added as an empty entry, not skipped, so that the position in the
        // combo box stays equal to the SDK's resolution index.
        const char* name = pendric::HdGetResItemName(i, Dev());
        if (combo) combo->AddString(QString::fromUtf8(name ? name : ""));
    }
    // The counts are updated even without a combo box. For capture the extra size goes last: with
    // three SDK resolutions it gets index 3, resolutionEntryCount becomes 4 and resolutionCount
    // stays 3. A later preview call sets the entry count back to 3.
    info.resolutionCount = n;
    info.resolutionEntryCount = n;
    if (info.hasExtraResolution && !forPreview) {
        if (combo) combo->AddString(info.extraResolutionName);
        ++info.resolutionEntryCount;
    }
    if (combo) combo->SetCurSel(0);
    return 1;
}

int CPendricCamera::Init(StatusCallback, int, HWND displayWnd, HWND, int)
{
    // Fills the exposure limits and step in info before exposure times are converted with them. A
    // failure is not reported, and info then keeps its earlier values.
    GetExposureRange(&info, 0);
    pendric::HdSetDisplayHWND(displayWnd, Dev());
    pendric::HdSetHistogramState(1, Dev());
    if (!PrepareRgbBuffer()) return -2;
    // Init does not start the stream itself; without an earlier successful Resume the result is 0.
    return active ? 1 : 0;
}

// ---------------------------------------------------------------- defaults

int CPendricCamera::LoadDefaultParameter(CameraParameter* p, BYTE mode)
{
    // Only the given structure is written; nothing is sent to the camera. The exposure group
    // differs from the constructor's start values, for example with automatic exposure on and a
    // target of 12.
    if (!p) return -4;
    auto exposureGroup = [&] {
        p->mirrorHorizontal = p->mirrorVertical = 0;
        p->dataWide = 0;
        p->awbState = 0;
        p->aeState = 1;
        p->aeTarget = 12;
        p->exposureTimeUs = 10;
        p->exposureValue = 5;
        p->exposureLines = 1;
        p->analogGain = 1;
        p->gainIndex = 1;
        p->frameSpeed = 1;
        p->blackLevel = 0;
    };
    auto colourGroup = [&] {
        p->saturation = p->saturationValue = 6;
        p->monochrome = 0;
        p->colorEnhancement = 0;
        p->gamma = p->gammaValue = 2;
        p->contrast = p->contrastValue = 8;
        p->gainRed = p->gainGreen = p->gainBlue = 50;
        p->flatFieldState = 0;
    };
    // Mode 1 resets exposure, mode 2 colour, and any other value both. gainValue is part of
    // neither group and changes only in the last case.
    if (mode == 1) {
        exposureGroup();
    } else if (mode == 2) {
        colourGroup();
    } else {
        exposureGroup();
        colourGroup();
        p->gainValue = 1;
    }
    return 1;
}

// ---------------------------------------------------------------- frames

int CPendricCamera::GrabFrame(BYTE* buffer)
{
    if (!buffer) return GRAB_NONE;
    // This is the size announced to the SDK, so the caller's buffer must hold at least SdkSize()
    // bytes.
    const int size = SdkSize();
    if (size <= 0) return GRAB_NONE;
    // The result is a kind of frame here, not just success or failure: 1 and 2 are also usable
    // outcomes, which is why Status would be wrong.
    switch (pendric::HdGetRawData(buffer, size, Dev())) {
    case 0:
        return GRAB_FRAME;
    case 1:
        return GRAB_FRAME_FLAGGED;
    case 2:
        return GRAB_GUIDE_STEP;
    default:
        return GRAB_NONE;
    }
}

int CPendricCamera::Decode(BYTE* raw, BYTE* frame, int, int, int forDisplay, DecodedFrame& out)
{
    if (!raw || !frame) return 0;
    if (pendric::HdDecodeRaw2Image(raw, frame, Dev()) != kOk) return 0;
    // The layout is read from the header in frame, so it can only be built after the SDK has
    // decoded into that buffer.
    const DecodedLayout l(frame);
    const SdkFrameHeader& h = l.h;
    const int c = l.c;
    const int b = l.b;
    const std::uint64_t n = l.n;
    if (h.headerLength < 16 || !FitsFrameBuffer(l)) return 0;   // not a frame we can read safely
    // Both successful exits go through this, so out is filled whether or not the pixels are
    // converted. The failure returns above leave out untouched.
    auto decoded = [&] {
        Describe(frame, l, out);
        return 1;
    };

    BYTE channel;
    {
        // One copy of the channel is taken under the lock, so the choice of histogram block and
        // TakeHistogram agree even if another thread switches showChannel meanwhile.
        std::lock_guard<std::mutex> lk(levelsMutex);
        channel = showChannel;
    }
    // Automatic levels here run from 0 to the block's high level.
    TakeHistogram(HistogramBlock(frame, l, channel), channel, false);

    // A frame that is not for display, or that cannot be converted, still counts as decoded; it
    // keeps the SDK's pixel format. The size test protects rgbBuffer, which needs three bytes for
    // each of the n pixels.
    if (!forDisplay || !rgbBuffer || (c != 1 && c != 3) || n * 3 > rgbBufferSize) return decoded();
    BYTE* pix = frame + h.headerLength;
    // The conversion needs a second buffer. Expanding one sample to three bytes in place would
    // overwrite samples 1 and 2 while writing pixel 0.
    BYTE* rgb = rgbBuffer.get();
    // For two-byte samples only the high byte of the little-endian value is kept: sample 5 is read
    // from byte 11, and 0x1234 gives 0x12.
    auto byteOf = [&](std::uint64_t sample) -> BYTE { return b == 1 ? pix[sample] : pix[2 * sample + 1]; };
    if (c == 1) {
        for (std::uint64_t i = 0; i < n; ++i) rgb[i * 3] = rgb[i * 3 + 1] = rgb[i * 3 + 2] = byteOf(i);
    } else {
        for (std::uint64_t i = 0; i < n * 3; ++i) rgb[i] = byteOf(i);
    }
    // The frame needs room for headerLength + n * 3 bytes, which is more than the decoded data
    // took when c is 1. The header is changed to 24-bit together with the pixels, so that readers
    // of the frame see matching data.
    std::memcpy(pix, rgb, n * 3);
    MarkAs24Bit(frame, h);
    return decoded();
}

int CPendricCamera::CaptureFile(const QString& basePath, int fileType, int resolutionIndex)
{
    // HdSaveImage takes no format, so it has to be set beforehand. The progress and outcome of the
    // save are asked for separately through CaptureFileState.
    pendric::HdSetImageFormat(FormatOf(fileType), Dev());
    const QByteArray path = basePath.toUtf8();
    return Status(pendric::HdSaveImage(path.constData(), std::uint8_t(resolutionIndex), Dev()));
}

int CPendricCamera::CaptureFileState(QString* cause)
{
    int error = 0;
    const int state = pendric::HdGetSaveImageState(&error, Dev());
    return SaveStateResult(state, error, cause);
}

int CPendricCamera::GetImageSize(int* width, int* height)
{
    return Status(pendric::HdGetRawSize(width, height, Dev()));
}

int CPendricCamera::SaveFile(BYTE* frame, const QString& path, int fileType)
{
    const QByteArray p = path.toUtf8();
    return Status(pendric::HdSaveFile(frame, p.constData(), FormatOf(fileType), Dev()));
}

// ---------------------------------------------------------------- exposure, gain, colour

int CPendricCamera::SetAeState(int on)
{
    pendric::HdSetAutoExposure(on ? 1 : 0, Dev());
    return 1;
}

int CPendricCamera::GetAeState(int* on)
{
    return ByteGetter([&](std::uint8_t* v) { return pendric::HdGetAutoExposure(v, Dev()); }, on);
}

int CPendricCamera::GetAWBState(int* on)
{
    std::uint8_t v = 0;
    // Reports failure as -8 instead of 0, which is why ByteGetter is not used.
    if (pendric::HdGetWhiteBalance(&v, Dev()) != kOk) return -8;
    if (on) *on = v;
    return 1;
}

int CPendricCamera::SetABBState()
{
    // The SDK takes blue, green, red. The gains are the stored defaults, 50 each after variant A
    // or B; no frame is measured.
    pendric::HdSetChannelGain(std::uint16_t(param.defaultGainBlue), std::uint16_t(param.defaultGainGreen),
                              std::uint16_t(param.defaultGainRed), Dev());
    return 1;
}

int CPendricCamera::CalcWhiteBalance(BYTE* frameOrMode, const RECT* area)
{
    if (!frameOrMode) return -4;
    // A null area reaches the SDK as null, not as an empty rectangle.
    SdkRect r;
    if (area) r = SdkRect{area->left, area->top, area->right, area->bottom};
    return pendric::HdCalcWhiteBalance(frameOrMode, area ? &r : nullptr, Dev()) == kOk ? 1 : -8;
}

int CPendricCamera::CalcAreaLevels(BYTE* frame, const RECT* area, float* out0, float* out1, float* out2, float* out3)
{
    if (!frame || !area || area->IsRectEmpty() || !out0 || !out1 || !out2 || !out3) return -4;
    // The SDK delivers five values and the caller wants four: the third is dropped and the fourth
    // goes to out2, which is written on success only.
    float scratch = 0, value = 0;
    if (pendric::HdGetImageIntensity(frame, area->left, area->top, area->Width(), area->Height(), out0, out1, &scratch,
                                     &value, out3) != kOk)
        return -8;
    *out2 = value;
    return 1;
}

int CPendricCamera::SetAeTarget(int target)
{
    // The cast keeps the low eight bits, so 256 would arrive as 0. Callers have to stay within the
    // range in info; the same holds for gamma, contrast and saturation.
    pendric::HdSetAETarget(std::uint8_t(target), Dev());
    return 1;
}

int CPendricCamera::GetAeTarget(BYTE* target)
{
    if (target) *target = BYTE(pendric::HdGetAETarget(Dev()));
    return 1;
}

int CPendricCamera::SetExposureTime(std::int64_t microseconds)
{
    // Example with a step of 1: 10000 microseconds become 10 + 1 = 11, and on the half-millisecond
    // model 20 + 1 = 21. GetExposureTime reverses this as (21 - 1) * 500 = 10000, provided the
    // step in info has not changed in between.
    const double us = double(microseconds) * (HalfMs() ? 2.0 : 1.0);
    return Status(pendric::HdSetExposure(float(us * 0.001 + double(info.exposureStepMs)), Dev()));
}

int CPendricCamera::GetExposureTime(std::int64_t* microseconds)
{
    // The setter added the step: take it off again so a read and set cycle is stable.
    const double ms = double(pendric::HdGetExposure(Dev())) - double(info.exposureStepMs);
    if (microseconds) *microseconds = std::max<std::int64_t>(0, std::llround(ms * (HalfMs() ? 500.0 : 1000.0)));
    return 1;
}

int CPendricCamera::SetAnalogGain(int gain)
{
    int lo = 0, hi = 0, step = 0;
    if (pendric::HdGetAnaloggainRange(&lo, &hi, &step, Dev()) != kOk) return 0;
    // The device interface counts gain from the SDK's minimum: with lo at 100, a gain of 5 is sent
    // as 105. GetAnalogGain subtracts lo again and stops at 0; if the range cannot be read it
    // leaves the output unchanged but still returns 1.
    return Status(pendric::HdSetAnaloggain(std::uint16_t(lo + (gain & 0xFFFF)), Dev()));
}

int CPendricCamera::GetAnalogGain(WORD* gain)
{
    int lo = 0, hi = 0, step = 0;
    if (pendric::HdGetAnaloggainRange(&lo, &hi, &step, Dev()) == kOk && gain)
        *gain = WORD(std::max(0, pendric::HdGetAnaloggain(Dev()) - lo));
    return 1;
}

int CPendricCamera::SetGain(int red, int green, int blue)
{
    // The order is reversed for the SDK: red 10, green 20, blue 30 are sent as 30, 20, 10. GetGain
    // reads them back in the same blue-first order.
    pendric::HdSetChannelGain(std::uint16_t(blue), std::uint16_t(green), std::uint16_t(red), Dev());
    return 1;
}

int CPendricCamera::GetGain(int* red, int* green, int* blue)
{
    int b = 0, g = 0, r = 0;
    const int result = pendric::HdGetChannelGain(&b, &g, &r, Dev());
    if (result == kOk) {
        if (red) *red = r;
        if (green) *green = g;
        if (blue) *blue = b;
    }
    return Status(result);
}

int CPendricCamera::SetGamma(int gamma)
{
    pendric::HdSetGamma(std::uint8_t(gamma), Dev());
    return 1;
}

int CPendricCamera::GetGamma(BYTE* gamma)
{
    if (gamma) *gamma = BYTE(pendric::HdGetGamma(Dev()));
    return 1;
}

int CPendricCamera::SetSaturation(int saturation)
{
    pendric::HdSetSaturation(std::uint8_t(saturation), Dev());
    return 1;
}

int CPendricCamera::GetSaturation(BYTE* saturation)
{
    if (saturation) *saturation = BYTE(pendric::HdGetSaturation(Dev()));
    return 1;
}

int CPendricCamera::SetContrast(int contrast)
{
    pendric::HdSetContrast(std::uint8_t(contrast), Dev());
    return 1;
}

int CPendricCamera::GetContrast(BYTE* contrast)
{
    if (contrast) *contrast = BYTE(pendric::HdGetContrast(Dev()));
    return 1;
}

int CPendricCamera::SetMirror(int axis, int on)
{
    if (axis != 0 && axis != 1) return -5;
    const int bit = axis == 0 ? 1 : 2;
    // Both axes share one flag word, so the current flags are read first and only one bit is
    // changed. With flags at 1, switching axis 1 on gives 3, and switching axis 0 off then leaves
    // 2.
    const int flags = pendric::HdGetFlip(Dev());
    pendric::HdSetFlip(on ? (flags | bit) : (flags & ~bit), Dev());
    return 1;
}

int CPendricCamera::GetMirror(int axis, int* on)
{
    if (axis != 0 && axis != 1) return -5;
    const int bit = axis == 0 ? 1 : 2;
    // Yields the bit itself, so a mirrored axis 1 reads as 2. Test for nonzero, not for 1.
    if (on) *on = pendric::HdGetFlip(Dev()) & bit;
    return 1;
}

int CPendricCamera::SetMonochrome(int on)
{
    pendric::HdSetMonochrome(on ? 1 : 0, Dev());
    return 1;
}

int CPendricCamera::GetMonochrome(int* on)
{
    return ByteGetter([&](std::uint8_t* v) { return pendric::HdGetMonochrome(v, Dev()); }, on);
}

int CPendricCamera::SetResolution(int index)
{
    // Selecting the resolution already in use returns -8, distinct from the 0 of a failed SDK
    // call.
    if (pendric::HdGetResolution(Dev()) == index) return -8;
    return Status(pendric::HdSetResolution(std::uint8_t(index), Dev()));
}

int CPendricCamera::GetResolution(BYTE* index)
{
    if (index) *index = BYTE(pendric::HdGetResolution(Dev()));
    return 1;
}

int CPendricCamera::SaveParameter(int slot) { return Status(pendric::HdSaveConfiguration(slot, Dev())); }
// Loads the slot in the camera only; param is not refreshed here.
int CPendricCamera::ReadParameter(int slot) { return Status(pendric::HdLoadConfiguration(slot, Dev())); }

int CPendricCamera::GetCurrentParameterTeam(BYTE* slot)
{
    if (slot) *slot = BYTE(pendric::HdGetCurrentConfiguration(Dev()));
    return 1;
}

int CPendricCamera::CalcFlatField(BYTE* frame) { return Status(pendric::HdCalcFlatfield(frame, 0, Dev())); }

int CPendricCamera::SetFlatFieldingState(int on)
{
    pendric::HdSetFlatfieldState(on ? 1 : 0, Dev());
    return 1;
}

int CPendricCamera::GetFlatFieldingState(int* on)
{
    return ByteGetter([&](std::uint8_t* v) { return pendric::HdGetFlatfieldState(v, Dev()); }, on);
}

int CPendricCamera::SetGammaEx(int value, int channel)
{
    if (!ValidChannel(channel)) return -5;
    // Channel 3 stands for all three, and the value is written to channels 0, 1 and 2 in turn.
    if (channel == 3)
        for (int k = 0; k < 3; ++k) pendric::HdSetGammaEx(std::uint8_t(value), k, Dev());
    else
        pendric::HdSetGammaEx(std::uint8_t(value), channel, Dev());
    return 1;
}

int CPendricCamera::GetGammaEx(int* value, int channel)
{
    if (!ValidChannel(channel)) return -5;
    // For the combined channel 3, channel 1 is read as the representative. A value outside 20 to
    // 150 is replaced by 100, so 0 reads as 100 while 150 is kept.
    int v = pendric::HdGetGammaEx(channel == 3 ? 1 : channel, Dev());
    if (v < 20 || v > 150) v = 100;
    if (value) *value = v;
    return 1;
}

// ---------------------------------------------------------------- misc

int CPendricCamera::ResizeImage(BYTE* source, BYTE* destination, int width, int height)
{
    return Status(pendric::HdResizeImage(source, destination, width, height));
}

int CPendricCamera::GetExposureRange(CameraInfo* out, int)
{
    float lo = 1.f, hi = 1.f, step = 1.f;
    if (pendric::HdGetExposureRange(&lo, &hi, &step, Dev()) != kOk) return 0;
    // An SDK limit of 2000 becomes 1000000 microseconds on the half-millisecond model and 2000000
    // on the others. The step stays in the SDK's own unit, because SetExposureTime adds it after
    // scaling.
    const double factor = HalfMs() ? 500.0 : 1000.0;
    auto apply = [&](CameraInfo& r) {
        r.exposureMinUs = std::int64_t(double(lo) * factor);
        r.exposureMaxUs = std::int64_t(double(hi) * factor);
        r.exposureStepMs = step;
    };
    apply(info);
    if (out && out != &info) apply(*out);
    return 1;
}

// ---------------------------------------------------------------- binding

void CPendricCamera::ApplyVariant(Variant v)
{
    appliedVariant = v;
    if (v == Variant::C) {
        // Applied only on top of A: everything else is in place already, and its
        // gain steps must not be appended a second time.
        info.hasExtraResolution = 0;
        return;
    }
    // Variant B stores the name as well, but its flag stays 0, so RegisterResolution does not
    // offer the extra size.
    if (v == Variant::A || v == Variant::B) info.extraResolutionName = QStringLiteral("3264X1836");
    info.hasExtraResolution = v == Variant::A ? 1 : 0;
    info.hasFluorescence = 0;
    info.hasResolutionLock = 0;
    info.hasColorEnhancement = 0;
    info.hasDataWide16 = 0;
    info.hasFrameSpeed = 0;
    info.hasBlackLevel = 0;
    info.hasGain = 1;
    info.aeTargetMin = 0;
    info.aeTargetMax = 15;
    info.analogGainMin = 1;
    info.analogGainMax = 128;
    info.gammaMin = info.gammaValueMin = 0;
    info.gammaMax = info.gammaValueMax = 3;
    info.contrastMin = info.contrastValueMin = 0;
    info.contrastMax = info.contrastValueMax = 15;
    info.saturationMin = info.saturationValueMin = 0;
    info.saturationMax = info.saturationValueMax = 15;
    info.gainRedMin = info.gainGreenMin = info.gainBlueMin = 0;
    info.gainRedMax = info.gainGreenMax = info.gainBlueMax = 99;
    info.gainIndexMin = 1;
    info.gainIndexMax = 6;
    info.gainValueMin = 1;
    info.gainValueMax = 6;
    info.exposureLimit = 21600;
    param.analogGain = 1;
    param.defaultGainRed = param.defaultGainGreen = param.defaultGainBlue = 50;
    param.profileMode = 2;
    // Appended, so this part may run only once per device; the six steps match gainIndexMax.
    for (std::int32_t s : {20, 28, 44, 68, 100, 120}) gainSteps.push_back(s);
}

BYTE CPendricCamera::OpenEntry(const CameraListEntry& entry)
{
    TakeEntry(entry);

    // The list entry is the manager's and stays as the list made it; the device
    // records the outcome in its own identity.
    if (entry.productId == USB_PID_MODEL_28 || entry.productId == USB_PID_MODEL_34) {
        ApplyVariant(Variant::B);
    } else if (entry.productId == USB_PID_MODEL_29) {
        ApplyVariant(Variant::A);
    } else {
        info.modelId = CAMERA_MODEL_NONE;
        info.sensorKind = SENSOR_KIND_NONE;
    }
    // A product id outside the three known ones had its model cleared just above, so it never
    // returns here and ends at SENSOR_KIND_NONE.
    if (info.modelId != CAMERA_MODEL_NONE) return info.sensorKind;
    if (entry.productId == USB_PID_MODEL_29) {
        // Reached when the entry has the model 29 product id but no model: variant A is already
        // applied, and C only takes the extra resolution away again.
        ApplyVariant(Variant::C);
        return info.sensorKind;
    }
    info.modelId = CAMERA_MODEL_NONE;
    info.sensorKind = SENSOR_KIND_NONE;
    return SENSOR_KIND_NONE;
}
