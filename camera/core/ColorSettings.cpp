// Colour: channel gains, white and black balance, gamma/saturation/contrast in
// device units and user values, flat field, fluorescence dye, guide and speed-up.
#include "CameraManager.h"
#include "SettingsForwarding.h"

#include <algorithm>
#include <functional>

using settingsfwd::IsAnyOf;

namespace {

// Cameras whose white balance runs inside the camera, switched as a continuous mode.
bool HasContinuousWhiteBalance(int model, int cameraType)
{
    return IsAnyOf(model, {CAMERA_MODEL_28, CAMERA_MODEL_29, CAMERA_MODEL_32, CAMERA_MODEL_33, CAMERA_MODEL_34}) ||
           cameraType == CAMERA_TYPE_SENSILO_B;
}

using Convert = std::function<int(int)>;

// Gamma, saturation or contrast given in device units: the low byte is kept, the
// user value follows (HD cameras take user values as they are), and the device
// receives the value as given.
int ToneFromDeviceUnits(int input, std::int32_t& device, std::int32_t& value, bool hd, const Convert& toValue,
                        const Convert& send)
{
    device = input & 0xFF;
    value = hd ? device : toValue(device);
    return send(input);
}

// The same given as a user value: the device value follows and is sent.
int ToneFromUserValue(int input, std::int32_t& device, std::int32_t& value, bool hd, const Convert& toDevice,
                      const Convert& send)
{
    value = input;
    device = hd ? input : toDevice(input);
    return send(device & 0xFF);
}

} // namespace

int CCameraManager::SetGain(int red, int green, int blue)
{
    if (!m_device)
        return OSCU_ERROR;
    CCameraDevice& d = *m_device;
    const int model = m_state.savedInfo.modelId;
    const bool hd = m_state.mgr.sensorKind == SENSOR_KIND_HD;
    m_state.params.gainRed = red & 0xFFFF;
    m_state.params.gainGreen = green & 0xFFFF;
    m_state.params.gainBlue = blue & 0xFFFF;
    if (hd)
        d.GetAWBState(&m_state.params.awbState);
    const int result = d.SetGain(red, green, blue);
    if (hd && !IsAnyOf(model, {CAMERA_MODEL_28, CAMERA_MODEL_32, CAMERA_MODEL_33, CAMERA_MODEL_34})) {
        // Put the camera's automatic white balance back as it was.
        BYTE mode = 1;
        d.CalcWhiteBalance(m_state.params.awbState ? &mode : nullptr, nullptr);
        d.GetAWBState(&m_state.params.awbState);
        d.GetGain(&m_state.params.gainRed, &m_state.params.gainGreen, &m_state.params.gainBlue);
        ClampGains();
    }
    if (IsAnyOf(model, {CAMERA_MODEL_32, CAMERA_MODEL_33})) {
        if (!m_state.params.awbState)
            d.CalcWhiteBalance(nullptr, nullptr);
        if (hd)
            d.GetAWBState(&m_state.params.awbState);
    }
    return result;
}

int CCameraManager::SetAWBState(int on)
{
    if (!m_device)
        return OSCU_ERROR;
    CCameraDevice& d = *m_device;
    const int model = m_state.savedInfo.modelId;
    const bool hd = m_state.mgr.sensorKind == SENSOR_KIND_HD;
    int result = OSCU_OK;
    if (m_state.mgr.isSdkDevice) {
        if (HasContinuousWhiteBalance(model, m_state.mgr.cameraType)) {
            // The switch toggles the camera's continuous white balance.
            if (m_state.params.awbState) {
                m_state.params.awbState = 0;
                result = d.CalcWhiteBalance(nullptr, nullptr);
            } else {
                m_state.params.awbState = 1;
                BYTE mode = 1;
                result = d.CalcWhiteBalance(&mode, nullptr);
            }
        } else if (hd && m_state.params.awbState) {
            result = d.SetGain(m_state.params.gainRed & 0xFFFF, m_state.params.gainGreen & 0xFFFF, m_state.params.gainBlue & 0xFFFF);
        } else {
            // One push on the newest frame, which only the running pipeline holds.
            if (!PipelineReady())
                return OSCU_ERROR;
            result = WithProcessingFrame([&](BYTE* frame) { return d.CalcWhiteBalance(frame, nullptr); });
        }
    } else {
        // The driver balances on frames of its own: no stream needed.
        d.SetAWBState(on);
        if (!PollDevice([&](int* busy, int* ok) { return d.GetAWBStateResult(busy, ok); }))
            result = OSCU_ERROR;
    }
    if (hd)
        d.GetAWBState(&m_state.params.awbState);
    d.GetGain(&m_state.params.gainRed, &m_state.params.gainGreen, &m_state.params.gainBlue);
    d.GetColorTemperature(&m_state.params.colorTemperature);
    ClampGains();
    return result;
}

int CCameraManager::SetABBState()
{
    if (!m_device)
        return OSCU_ERROR;
    m_device->SetABBState();
    m_device->GetGain(&m_state.params.gainRed, &m_state.params.gainGreen, &m_state.params.gainBlue);
    return OSCU_OK;
}

int CCameraManager::SetAreaWBState(const RECT* clientRect)
{
    if (!m_device || !PipelineReady())
        return OSCU_ERROR;
    RECT area{};
    if (!m_live.MapPreviewArea(clientRect, &area))
        return OSCU_ERROR;
    CCameraDevice& d = *m_device;
    if (m_state.mgr.isSdkDevice) {
        const int result = WithProcessingFrame([&](BYTE* frame) { return d.CalcWhiteBalance(frame, &area); });
        d.GetGain(&m_state.params.gainRed, &m_state.params.gainGreen, &m_state.params.gainBlue);
        ClampGains();
        return result;
    }
    return DriverAreaWhiteBalance(area);
}

int CCameraManager::SetGamma(int gamma)
{
    if (!m_device)
        return OSCU_ERROR;
    CCameraDevice& d = *m_device;
    return ToneFromDeviceUnits(
        gamma, m_state.params.gamma, m_state.params.gammaValue, m_state.savedInfo.sensorKind == SENSOR_KIND_HD,
        [&d](int v) { return d.GammaToValue(v); }, [&d](int v) { return d.SetGamma(v); });
}

int CCameraManager::SetGammaValue(int value)
{
    if (!m_device)
        return OSCU_ERROR;
    CCameraDevice& d = *m_device;
    return ToneFromUserValue(
        value, m_state.params.gamma, m_state.params.gammaValue, m_state.savedInfo.sensorKind == SENSOR_KIND_HD,
        [&d](int v) { return d.ValueToGamma(v); }, [&d](int v) { return d.SetGamma(v); });
}

int CCameraManager::SetSaturation(int saturation)
{
    if (!m_device)
        return OSCU_ERROR;
    CCameraDevice& d = *m_device;
    const int sdk = m_state.mgr.isSdkDevice;
    return ToneFromDeviceUnits(
        saturation, m_state.params.saturation, m_state.params.saturationValue, m_state.savedInfo.sensorKind == SENSOR_KIND_HD,
        [&d, sdk](int v) { return d.SaturationToValue(v, sdk); }, [&d](int v) { return d.SetSaturation(v); });
}

int CCameraManager::SetSaturationValue(int value)
{
    if (!m_device)
        return OSCU_ERROR;
    CCameraDevice& d = *m_device;
    const int sdk = m_state.mgr.isSdkDevice;
    return ToneFromUserValue(
        value, m_state.params.saturation, m_state.params.saturationValue, m_state.savedInfo.sensorKind == SENSOR_KIND_HD,
        [&d, sdk](int v) { return d.ValueToSaturation(v, sdk); }, [&d](int v) { return d.SetSaturation(v); });
}

int CCameraManager::SetContrast(int contrast)
{
    if (!m_device)
        return OSCU_ERROR;
    CCameraDevice& d = *m_device;
    const int sdk = m_state.mgr.isSdkDevice;
    return ToneFromDeviceUnits(
        contrast, m_state.params.contrast, m_state.params.contrastValue, m_state.savedInfo.sensorKind == SENSOR_KIND_HD,
        [&d, sdk](int v) { return d.ContrastToValue(v, sdk); }, [&d](int v) { return d.SetContrast(v); });
}

int CCameraManager::SetContrastValue(int value)
{
    if (!m_device)
        return OSCU_ERROR;
    CCameraDevice& d = *m_device;
    const int sdk = m_state.mgr.isSdkDevice;
    return ToneFromUserValue(
        value, m_state.params.contrast, m_state.params.contrastValue, m_state.savedInfo.sensorKind == SENSOR_KIND_HD,
        [&d, sdk](int v) { return d.ValueToContrast(v, sdk); }, [&d](int v) { return d.SetContrast(v); });
}

int CCameraManager::CalcFlatFielding()
{
    // The SDK computes on the newest frame, which only the running pipeline holds;
    // the driver computes on frames of its own.
    if (!m_device || (m_state.mgr.isSdkDevice && !PipelineReady()))
        return OSCU_ERROR;
    CCameraDevice& d = *m_device;
    bool ok = false;
    if (m_state.mgr.isSdkDevice) {
        ok = WithProcessingFrame([&](BYTE* frame) { return d.CalcFlatField(frame); }) == OSCU_OK;
        if (ok)
            SetFlatFieldingState(1);
    } else {
        // The driver switches the correction on itself when it succeeds.
        d.CalcFlatFielding();
        ok = PollDevice([&](int* busy, int* succeeded) { return d.GetCalcFlatFieldingState(busy, succeeded); });
    }
    m_state.params.flatFieldState = ok ? 1 : 0;
    m_state.savedInfo.flatFieldReady = ok ? 1 : 0;
    return ok ? OSCU_OK : OSCU_ERROR;
}

int CCameraManager::SetFluorescenceDye(const FluorescenceDyeSetting* dye)
{
    if (!m_device || !dye)
        return OSCU_ERROR;
    m_state.mgr.dye = *dye;
    return HandDyeToDevice();
}

int CCameraManager::HandDyeToDevice()
{
    if (!m_device)
        return OSCU_ERROR;
    const FluorescenceDyeSetting dye = m_state.mgr.dye;
    return m_device->SetFluorescenceDye(&dye);
}

int CCameraManager::FluorescenceGuide(HWND notifyWnd, int mode)
{
    if (!m_device)
        return OSCU_ERROR;
    m_live.SetGuideWindow(notifyWnd);
    return m_device->FluorescenceGuide(mode, 1);
}

int CCameraManager::FluoSpeedupRes(int on)
{
    if (!m_device)
        return OSCU_ERROR;
    if (m_state.savedInfo.modelId != CAMERA_MODEL_25)
        return OSCU_OK;
    CCameraDevice& d = *m_device;
    // Model 25's resolutions: three windows of the whole sensor (0 to 2), then 2 x 2
    // and 4 x 4 binning (3, 4). A binned CCD pixel gathers the light of all it bins.
    const auto binning = [](int index) { return index == 3 ? 2 : index == 4 ? 4 : 1; };
    if (!on && !m_state.speedUpActive) {
        // The guide runs on the fast unbinned window; the resolution it replaces
        // comes back when the speed-up ends.
        m_state.speedUpActive = 1;
        d.GetResolution(&m_state.speedUpResolution);
        ChangeStreamResolution([&d] { return d.SetResolution(1); });
        d.FluorescenceGuide(0, 2);
    } else if (on && m_state.speedUpActive) {
        // Back to the resolution the speed-up replaced, with the exposure the guide
        // found on the unbinned window divided by that resolution's binning squared,
        // so the picture looks as bright as it did on the window. Without a speed-up
        // in effect nothing changes.
        m_state.speedUpActive = 0;
        std::int64_t t = 0;
        d.GetExposureTime(&t);
        const int bin = binning(m_state.speedUpResolution);
        if (t > 0 && bin > 1)
            d.SetExposureTime(std::max<std::int64_t>(1, t / (bin * bin)));
        d.FluorescenceGuide(0, 1);
        ChangeStreamResolution([&d, r = m_state.speedUpResolution] { return d.SetResolution(r); });
    }
    return OSCU_OK;
}

// --- driver area white balance ----------------------------------------------------

int CCameraManager::DriverAreaWhiteBalance(const RECT& area)
{
    CCameraDevice& d = *m_device;
    int saved[3] = {m_state.params.gainRed, m_state.params.gainGreen, m_state.params.gainBlue};
    d.GetGain(&saved[0], &saved[1], &saved[2]);
    int enhancement = 0;
    d.GetColorEnhancement(&enhancement);
    BYTE gamma = 100;
    d.GetGamma(&gamma);
    BYTE contrast = 20;
    d.GetContrast(&contrast);
    auto restoreLook = [&] {
        d.SetColorEnhancement(enhancement);
        d.SetGamma(gamma);
        d.SetContrast(contrast);
    };

    // The frame is measured without gains, gamma or contrast of its own.
    const bool ran = PauseLiveThreads();
    SetGain(64, 64, 64);
    d.SetColorEnhancement(0);
    d.SetGamma(100);
    d.SetContrast(0);

    // Decode the newest frame again and average the area's channels (picture row
    // y is stored row height - 1 - y of the bottom-up frame).
    std::uint64_t sums[3] = {0, 0, 0};
    std::uint64_t pixels = 0;
    m_live.RedecodeProcessingFrame(d, [&](const DecodedFrame& frame) {
        const LONG right = std::min<LONG>(area.right, frame.width);
        const LONG bottom = std::min<LONG>(area.bottom, frame.height);
        for (LONG y = std::max<LONG>(area.top, 0); y < bottom; ++y) {
            const BYTE* row = frame.pixels + std::size_t(frame.stride) * static_cast<std::size_t>(frame.height - 1 - y);
            for (LONG x = std::max<LONG>(area.left, 0); x < right; ++x) {
                const BYTE* p = row + static_cast<std::size_t>(x) * 3;
                sums[0] += p[0];
                sums[1] += p[1];
                sums[2] += p[2];
                ++pixels;
            }
        }
    });
    const std::uint64_t blue = pixels ? sums[0] / pixels : 0;
    const std::uint64_t green = pixels ? sums[1] / pixels : 0;
    const std::uint64_t red = pixels ? sums[2] / pixels : 0;
    if (red == 0 || green == 0 || blue == 0) {
        ResumeLiveThreads(ran);
        SetGain(saved[0], saved[1], saved[2]);
        restoreLook();
        return OSCU_ERROR;
    }
    const std::uint64_t top = std::max({red, green, blue});
    auto gainFor = [top](std::uint64_t mean, int max) { return static_cast<int>(std::min<std::uint64_t>(64 * top / mean, std::max(max, 0))); };
    SetGain(gainFor(red, m_state.savedInfo.gainRedMax), gainFor(green, m_state.savedInfo.gainGreenMax),
            gainFor(blue, m_state.savedInfo.gainBlueMax));
    restoreLook();
    ResumeLiveThreads(ran);
    return OSCU_OK;
}
