// The base bodies of the camera device interface, its step tables and unit conversions.
#include "CameraDevice.h"

#include "OscuraStrings.h"

#include "platform/WindowInterfaces.h"
#include "platform/WindowRegistry.h"

#include <algorithm>

namespace {

// The lower bound is applied last, so it wins when the bounds cross: ClampTo(5, 1, 0) gives 1. The
// table lookups below therefore rule out an empty table before they pass its size as hi.
int ClampTo(int x, int lo, int hi)
{
    return std::max(lo, std::min(hi, x));
}

} // namespace

CCameraDevice::CCameraDevice()
{
    deviceName = OscuraString(IDS_UNKNOWN_DEVICE);
    info.displayName = deviceName;
    // Index 1 always yields 1; capability profiles append their steps behind it.
    gainSteps.push_back(1);
    // With one entry in each table, the lookups in both directions work before a profile has added
    // anything: index 1 is valid and gives 1.
    exposureSteps.push_back(1);
}

CCameraDevice::~CCameraDevice() = default;

// These base bodies do nothing and return 1, the value LoadDefaultParameter also returns after
// real work. A derived device overrides what it supports, and a caller cannot tell from the result
// that a call had no effect.
int CCameraDevice::Resume(int) { return 1; }
int CCameraDevice::Suspend() { return 1; }
// Unlike its neighbours this one reports an error, so a caller can see that no pixel clock list
// was filled.
int CCameraDevice::RegisterPixelClock(HWND) { return OSCU_ERROR; }
int CCameraDevice::RegisterResolution(HWND, int) { return 1; }
int CCameraDevice::Init(StatusCallback, int, HWND, HWND, int) { return 1; }
int CCameraDevice::UnInit() { return 1; }
int CCameraDevice::Play() { return 1; }
int CCameraDevice::Stop() { return 1; }
// The pointer is not written. This holds for most of the getters below as well, so a caller must
// initialise its variable before asking and not rely on the result of 1.
int CCameraDevice::GetBufferSize(int*) { return 1; }

// Fills the caller's struct only; neither the param member nor the device is touched. Mode 1
// resets the exposure fields, mode 2 the colour fields, and every other mode both. A null struct
// gives -4.
int CCameraDevice::LoadDefaultParameter(CameraParameter* p, BYTE mode)
{
    if (!p)
        return -4;
    const int model = info.modelId;
    auto exposureGroup = [&] {
        p->mirrorHorizontal = 0;
        p->mirrorVertical = 0;
        p->dataWide = 0;
        switch (model) {
        case CAMERA_MODEL_27: case CAMERA_MODEL_28: case CAMERA_MODEL_29:
        case CAMERA_MODEL_32: case CAMERA_MODEL_33: case CAMERA_MODEL_34:
            // awbState is not assigned for these models, so it keeps whatever the caller's struct
            // held, even in a full reset.
            p->aeState = 1;
            p->aeTarget = 10;
            break;
        default:
            p->awbState = 0;
            p->aeState = 0;
            p->aeTarget = 100;
            break;
        }
        // In microseconds, so 33 ms, whereas the exposure step table further down works in
        // milliseconds.
        p->exposureTimeUs = 33000;
        p->exposureValue = 20;
        p->exposureLines = 1;
        p->frameSpeed = 0;
        p->blackLevel = 0;
        p->gainIndex = 1;
        if (model == CAMERA_MODEL_5)
            p->analogGain = 20;
        else if (model == CAMERA_MODEL_2 || model == CAMERA_MODEL_3)
            p->analogGain = 7;
        else
            p->analogGain = 1;
    };
    auto colourGroup = [&] {
        p->monochrome = 0;
        p->colorEnhancement = 0;
        p->gammaValue = 0;
        p->flatFieldState = 0;
        switch (model) {
        case CAMERA_MODEL_27: case CAMERA_MODEL_28: case CAMERA_MODEL_29:
        case CAMERA_MODEL_33: case CAMERA_MODEL_34:
        case CAMERA_MODEL_32: {
            // Model 32 differs from the rest of this group only here. The raw and the displayed
            // saturation get the same number, so these models start without the offset scales used
            // in the default branch.
            const int saturation = model == CAMERA_MODEL_32 ? 7 : 8;
            p->gamma = 0;
            p->contrast = 8;
            p->contrastValue = 8;
            p->saturation = saturation;
            p->saturationValue = saturation;
            p->gainRed = p->gainGreen = p->gainBlue = 50;
            break;
        }
        default:
            // Gamma 100 and saturation 128 are the neutral points of GammaToValue and of
            // SaturationToValue with sdk 0: both convert to 0, in step with gammaValue and
            // saturationValue.
            p->gamma = 100;
            p->contrast = 0;
            p->saturation = 128;
            p->contrastValue = 0;
            p->saturationValue = 0;
            p->gainRed = p->gainGreen = p->gainBlue = 64;
            break;
        }
    };

    // A partial reset leaves the fields of the other group as the caller had them, so the struct
    // should already hold valid parameters.
    if (mode == 1) {
        exposureGroup();
    } else if (mode == 2) {
        colourGroup();
    } else {
        p->mirrorHorizontal = 0;
        p->mirrorVertical = 0;
        p->monochrome = 0;
        p->colorEnhancement = 0;
        p->gammaValue = 0;
        p->contrastValue = 0;
        p->saturationValue = 0;
        p->dataWide = 0;
        // Neither group sets gainValue, so it is reset only in this branch and survives modes 1
        // and 2.
        p->gainValue = 1;
        // The groups must run after the plain zeroes above, because they overwrite some of them:
        // contrastValue, for instance, ends as 8 on models 27 to 29 and 32 to 34.
        exposureGroup();
        colourGroup();
    }
    return 1;
}

int CCameraDevice::GrabFrame(BYTE*) { return 1; }
int CCameraDevice::Decode(BYTE*, BYTE* frame, int width, int height, int, DecodedFrame& out)
{
    // No pixels are converted here: the result is described directly from the frame buffer and its
    // size, and the raw input is ignored.
    out = DecodedFrame::Dib(frame, width, height);
    return 1;
}

int CCameraDevice::DecodeEx(BYTE*, BYTE*, int, int) { return 1; }
int CCameraDevice::CaptureFile(const QString&, int, int) { return 1; }
int CCameraDevice::GetImageSize(int*, int*) { return 1; }
int CCameraDevice::GetImageDataRGB24(BYTE*) { return 1; }
int CCameraDevice::Reserved17(int) { return 1; }
int CCameraDevice::SaveFile(BYTE*, const QString&, int) { return 1; }
int CCameraDevice::SetAeState(int) { return 1; }
int CCameraDevice::GetAeState(int*) { return 1; }
int CCameraDevice::SetAWBState(int) { return 1; }
int CCameraDevice::GetAWBState(int*) { return 1; }

int CCameraDevice::GetAWBStateResult(int* busy, int* succeeded)
{
    // Reports a white balance that has already finished and succeeded, so a caller polling for the
    // end stops at the first query. Either pointer may be null.
    if (busy)
        *busy = 0;
    if (succeeded)
        *succeeded = 1;
    return 1;
}

int CCameraDevice::SetABBState() { return 1; }
int CCameraDevice::CalcWhiteBalance(BYTE*, const RECT*) { return 1; }
int CCameraDevice::CalcAreaLevels(BYTE*, const RECT*, float*, float*, float*, float*) { return 1; }
int CCameraDevice::SetAeTarget(int) { return 1; }
int CCameraDevice::GetAeTarget(BYTE*) { return 1; }
int CCameraDevice::SetExposureTime(std::int64_t) { return 1; }
int CCameraDevice::GetExposureTime(std::int64_t*) { return 1; }
int CCameraDevice::SetExposureLines(int) { return 1; }
int CCameraDevice::Reserved32(int) { return 1; }
int CCameraDevice::GetRowTime(float*) { return 1; }
int CCameraDevice::RestartLongExposure(int) { return 1; }
int CCameraDevice::SetAnalogGain(int) { return 1; }
int CCameraDevice::GetAnalogGain(WORD*) { return 1; }
int CCameraDevice::SetBlackLevel(int) { return 1; }
int CCameraDevice::GetBlackLevel(int*) { return 1; }
int CCameraDevice::SetGain(int, int, int) { return 1; }
int CCameraDevice::GetGain(int*, int*, int*) { return 1; }
int CCameraDevice::GetColorTemperature(int*) { return 1; }
int CCameraDevice::SetColorTemperature(int) { return 1; }
int CCameraDevice::SetGamma(int) { return 1; }
int CCameraDevice::GetGamma(BYTE*) { return 1; }
int CCameraDevice::SetSaturation(int) { return 1; }
int CCameraDevice::GetSaturation(BYTE*) { return 1; }
int CCameraDevice::SetColorEnhancement(int) { return 1; }
int CCameraDevice::GetColorEnhancement(int*) { return 1; }
int CCameraDevice::SetDataWide(int) { return 1; }

int CCameraDevice::GetDataWide(int* sixteenBit)
{
    // The base SetDataWide ignores its argument, so this stays 0 even after a request for wide
    // data.
    if (sixteenBit)
        *sixteenBit = 0;
    return 1;
}

int CCameraDevice::SetContrast(int) { return 1; }
int CCameraDevice::GetContrast(BYTE*) { return 1; }
int CCameraDevice::SetMirror(int, int) { return 1; }
int CCameraDevice::GetMirror(int, int*) { return 1; }
int CCameraDevice::SetMonochrome(int) { return 1; }
int CCameraDevice::GetMonochrome(int*) { return 1; }
int CCameraDevice::SetFrameSpeed(int) { return 1; }
int CCameraDevice::GetFrameSpeed(BYTE*) { return 1; }
int CCameraDevice::SetLightFrequency(int) { return 1; }
int CCameraDevice::GetLightFrequency(int*) { return 1; }
int CCameraDevice::SetB2RGBMode(int) { return 1; }
int CCameraDevice::GetB2RGBMode(int*) { return 1; }
int CCameraDevice::Reserved63(int) { return 1; }
int CCameraDevice::Reserved64(int) { return 1; }
int CCameraDevice::CorrectionDead() { return 1; }
int CCameraDevice::SetCorrectionDeadState(int) { return 1; }
int CCameraDevice::GetCorrectionDeadState(int*) { return 1; }
int CCameraDevice::SetResolution(int) { return 1; }
int CCameraDevice::GetResolution(BYTE*) { return 1; }
int CCameraDevice::SaveParameter(int) { return 1; }
int CCameraDevice::ReadParameter(int) { return 1; }
int CCameraDevice::GetCurrentParameterTeam(BYTE*) { return 1; }
int CCameraDevice::CalcFlatFielding() { return 1; }
int CCameraDevice::CalcFlatField(BYTE*) { return 1; }
int CCameraDevice::GetCalcFlatFieldingState(int*, int*) { return 1; }
int CCameraDevice::SetFlatFieldingState(int) { return 1; }
int CCameraDevice::GetFlatFieldingState(int*) { return 1; }
int CCameraDevice::SetGammaEx(int, int) { return 1; }
int CCameraDevice::GetGammaEx(int*, int) { return 1; }
int CCameraDevice::SetLevelsValues(int, int, int) { return 1; }
int CCameraDevice::GetLevelsValues(int*, int*, int) { return 1; }
int CCameraDevice::SetAutoLevelsState(int, int) { return 1; }
int CCameraDevice::GetAutoLevelsState(int*, int) { return 1; }
int CCameraDevice::GetLevelsCounts(int*) { return 1; }
int CCameraDevice::SetShowChannel(int) { return 1; }
int CCameraDevice::SetFluorescenceDye(const FluorescenceDyeSetting*) { return 1; }
int CCameraDevice::GetFluorescenceDye(FluorescenceDyeSetting*) { return 1; }
int CCameraDevice::FluorescenceGuide(int, int) { return 1; }
int CCameraDevice::ResizeImage(BYTE*, BYTE*, int, int) { return 1; }
int CCameraDevice::GetExposureRange(CameraInfo*, int) { return 1; }
int CCameraDevice::SetShiftOperator(int) { return 1; }
int CCameraDevice::GetShiftOperator(int*) { return 1; }
int CCameraDevice::Reserved93(int, int) { return 1; }
int CCameraDevice::SetSharpness(int) { return 1; }
int CCameraDevice::GetSharpness(int*) { return 1; }
int CCameraDevice::SetDenoise(int) { return 1; }
int CCameraDevice::GetDenoise(int*) { return 1; }
int CCameraDevice::SetCooled(int) { return 1; }
int CCameraDevice::GetCooled(int*) { return 1; }
int CCameraDevice::GetTemperature(float*) { return 1; }
// No sensor kind is the answer for a device that cannot open a list entry; a derived class has to
// override this to be usable from the list.
BYTE CCameraDevice::OpenEntry(const CameraListEntry&) { return SENSOR_KIND_NONE; }
BYTE CCameraDevice::Reserved102(int) { return 0; }
void CCameraDevice::Reserved103() {}
// Returns 0 where most setters here return 1, while GetFilter succeeds and reports the filter as
// off.
int CCameraDevice::SetFilter(int) { return 0; }

int CCameraDevice::GetFilter(int* on)
{
    if (on)
        *on = 0;
    return 1;
}

int CCameraDevice::CaptureFileState(QString*) { return 1; }

int CCameraDevice::GetParameterInfo(CameraInfo* out) const
{
    // A null pointer is skipped and the result is still 1; the same goes for GetParameter and
    // SetParameter.
    if (out)
        *out = info;
    return 1;
}

int CCameraDevice::GetParameter(CameraParameter* out) const
{
    if (out)
        *out = param;
    return 1;
}

int CCameraDevice::SetParameter(const CameraParameter* in)
{
    // Only the stored copy changes. No setter is called, so the base version does not bring the
    // new values into force on a device.
    if (in)
        param = *in;
    return 1;
}

// --- step tables ---

int CCameraDevice::AnalogGainToIndex(int gain) const
{
    // Finds the first step that is at least the wanted gain, which needs the table in ascending
    // order. Indices start at 1: with steps 1, 2, 4 a gain of 3 gives index 3, and a gain of 9
    // also gives 3, the last one. An empty table gives 0.
    const int n = static_cast<int>(gainSteps.size());
    for (int i = 0; i < n; ++i) {
        if (gainSteps[i] >= gain)
            return i + 1;
    }
    return n;
}

int CCameraDevice::IndexToAnalogGain(int index) const
{
    // Without this check ClampTo would return 1 for a size of 0 and the read below would go past
    // the end of the empty table.
    if (gainSteps.empty())
        return 0;
    // An index outside the table falls to the nearest end, so 0 or a negative index gives the
    // first step.
    const int i = ClampTo(index, 1, static_cast<int>(gainSteps.size()));
    return gainSteps[i - 1];
}

int CCameraDevice::ExposureToIndex(unsigned int milliseconds) const
{
    const int n = static_cast<int>(exposureSteps.size());
    for (int i = 0; i < n; ++i) {
        // The step is cast so that both sides compare as unsigned. As with gain, the search rounds
        // up to the next step, and times beyond the table get the last index.
        if (static_cast<unsigned int>(exposureSteps[i]) >= milliseconds)
            return i + 1;
    }
    return n;
}

unsigned int CCameraDevice::IndexToExposure(int index) const
{
    if (exposureSteps.empty())
        return 0;
    const int i = ClampTo(index, 1, static_cast<int>(exposureSteps.size()));
    return static_cast<unsigned int>(exposureSteps[i - 1]);
}

// --- unit conversions ---

int CCameraDevice::GammaToValue(int g) const
{
    // The scale has its zero at 100 and two slopes: 4 gamma units per step below, 2.5 above. Gamma
    // 60 gives -10 and 150 gives 20. Each side can only cross its own limit, so only that one is
    // checked. Division truncates towards zero, so 97 still gives 0.
    if (g < 100)
        return std::max(info.gammaValueMin, (g - 100) / 4);
    return std::min(info.gammaValueMax, static_cast<int>(static_cast<float>(g - 100) * 0.4f));
}

int CCameraDevice::ValueToGamma(int v) const
{
    // Limiting first keeps the gamma inside the range the device information allows. Then -10
    // gives 60 and 10 gives 125; above zero the fraction is dropped, so 3 gives 107.
    const int c = ClampTo(v, info.gammaValueMin, info.gammaValueMax);
    if (c < 0)
        return 100 + 4 * c;
    return 100 + static_cast<int>(2.5f * static_cast<float>(c));
}

int CCameraDevice::ContrastToValue(int c, int sdk) const
{
    // The sdk scale is centred on 128 with 6 units per step on both sides, so 158 gives 5. The
    // other scale is centred on 20, with 1 unit per step below and 4 above: 12 gives -8 and 60
    // gives 10.
    if (sdk)
        return ClampTo((c - 128) / 6, info.contrastValueMin, info.contrastValueMax);
    if (c < 20)
        return std::max(info.contrastValueMin, c - 20);
    return std::min(info.contrastValueMax, (c - 20) / 4);
}

int CCameraDevice::ValueToContrast(int v, int sdk) const
{
    // Exact inverse of ContrastToValue for values within the limits: with sdk 0, -8 gives 12 and
    // 10 gives 60. The same sdk flag must be used in both directions.
    const int x = ClampTo(v, info.contrastValueMin, info.contrastValueMax);
    if (sdk)
        return 128 + 6 * x;
    return x < 0 ? 20 + x : 20 + 4 * x;
}

int CCameraDevice::SaturationToValue(int s, int sdk) const
{
    int v;
    // Here the sdk scale is the uneven one, the reverse of contrast: centre 100, 5 units per step
    // below and 7 above, so 75 gives -5 and 135 gives 5. The plain scale is centred on 128 with 6
    // per step.
    if (sdk)
        v = s <= 100 ? (s - 100) / 5 : (s - 100) / 7;
    else
        v = (s - 128) / 6;
    return ClampTo(v, info.saturationValueMin, info.saturationValueMax);
}

int CCameraDevice::ValueToSaturation(int v, int sdk) const
{
    const int x = ClampTo(v, info.saturationValueMin, info.saturationValueMax);
    // Uses the same two slopes as SaturationToValue, so 5 gives 135 and -5 gives 75; zero gives
    // 100 on either slope.
    if (sdk)
        return v > 0 ? 100 + 7 * x : 100 + 5 * x;
    return 128 + 6 * x;
}

int CCameraDevice::AnalogGainToValue(int g) const
{
    // The lowest gain maps to value 1, and each gain unit adds 0.0351 before truncation. With a
    // minimum of 100, gain 128 gives 1.98, hence 1, and gain 129 gives 2.02, hence 2.
    const int x = ClampTo(g, info.analogGainMin, info.analogGainMax);
    const double v = static_cast<double>(x - info.analogGainMin) * 0.0351 + 1.0;
    return static_cast<int>(std::min(v, static_cast<double>(info.gainValueMax)));
}

// The factor is 1 / 0.0351, the inverse of the slope in AnalogGainToValue.
int CCameraDevice::ValueToAnalogGain(int v) const
{
    // The gain at the top of value v's band, so AnalogGainToValue gives v back. The
    // result is kept inside the gain range so a value beyond it cannot reach the device.
    const double g = static_cast<double>(v) * 28.49002849002849 + info.analogGainMin;
    const double lo = info.analogGainMin;
    const double hi = info.analogGainMax;
    // The cast must truncate, not round. With a minimum of 100, value 2 gives 156.98: gain 156
    // converts back to 2, but 157 would already convert to 3.
    return static_cast<int>(std::max(lo, std::min(hi, g)));
}

// Turns a window handle into the combo box interface, so device code that fills a list needs no
// concrete widget class.
IComboTarget* CCameraDevice::ComboFromHandle(HWND comboBox)
{
    return FindWindowAs<IComboTarget>(comboBox);
}
