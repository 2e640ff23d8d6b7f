// Display levels per channel: the shown channel, its gamma, low and high level and
// auto levels; 3 stands for all channels together.
#include "CameraManager.h"
#include "SettingsForwarding.h"

#include "sdk/SdkFrame.h"

#include <cmath>

namespace {

// The result indexes the per-channel arrays of the stored state, so a stored channel outside the
// range is pulled to the nearest end before use.
int ShownChannel(const CameraMgrParameter& mgr)
{
    return std::clamp<int>(mgr.showChannel, SHOW_CHANNEL_RED, SHOW_CHANNEL_ALL);
}

} // namespace

int CCameraManager::SetShowChannel(int channel)
{
    if (!m_device)
        return OSCU_ERROR;
    // Limiting comes before the narrowing to eight bits: 256 ends as all channels, where a cast
    // first would wrap it to 0.
    m_state.mgr.showChannel = static_cast<std::uint8_t>(std::clamp(channel, SHOW_CHANNEL_RED, SHOW_CHANNEL_ALL));
    return m_device->SetShowChannel(m_state.mgr.showChannel);
}

int CCameraManager::SetGammaEx(int gamma)
{
    if (!m_device)
        return OSCU_ERROR;
    const int c = ShownChannel(m_state.mgr);
    // Out-of-range gammas are limited, not refused: 10 becomes 20 and 200 becomes 150. State and
    // device both get the limited value.
    const int g = gamma < 20 ? 20 : (gamma >= 150 ? 150 : gamma);
    m_state.mgr.gammaEx[c] = g;
    m_device->SetGammaEx(g, c);
    return OSCU_OK;
}

int CCameraManager::GetGammaEx(int* out)
{
    if (!m_device || !out)
        return OSCU_ERROR;
    const int c = ShownChannel(m_state.mgr);
    m_device->GetGammaEx(out, c);
    m_state.mgr.gammaEx[c] = *out;
    return OSCU_OK;
}

int CCameraManager::SetLevelsValues(int low, int high)
{
    if (!m_device)
        return OSCU_ERROR;
    const int c = ShownChannel(m_state.mgr);
    // The low level is read as an unsigned 16-bit value, so -1 is 65535 and ends at 255.
    const int l = std::min<int>(static_cast<std::uint16_t>(low), 255);
    // The high level is only narrowed to 16 bits, with no limit at 255: 300 stays 300 and -1
    // becomes 65535.
    const int h = static_cast<std::uint16_t>(high);
    m_state.mgr.levelsLow[c] = l;
    m_state.mgr.levelsHigh[c] = h;
    return m_device->SetLevelsValues(l, h, c);
}

// The device writes straight into the stored levels of the shown channel and the caller gets
// copies, so a read also refreshes the state.
int CCameraManager::GetLevelsValues(int* low, int* high)
{
    if (!m_device || !low || !high)
        return OSCU_ERROR;
    const int c = ShownChannel(m_state.mgr);
    m_device->GetLevelsValues(&m_state.mgr.levelsLow[c], &m_state.mgr.levelsHigh[c], c);
    *low = m_state.mgr.levelsLow[c];
    *high = m_state.mgr.levelsHigh[c];
    return OSCU_OK;
}

int CCameraManager::SetAutoLevelsState(int on)
{
    if (!m_device)
        return OSCU_ERROR;
    const int c = ShownChannel(m_state.mgr);
    m_state.mgr.autoLevels[c] = on;
    m_device->SetAutoLevelsState(on, c);
    return OSCU_OK;
}

int CCameraManager::LevelsDefault()
{
    if (!m_device)
        return OSCU_ERROR;
    CCameraDevice& d = *m_device;
    ResetLevelsMirror();
    for (int i = 0; i < 4; ++i) {
        d.SetGammaEx(100, SHOW_CHANNEL_ALL);
        d.SetAutoLevelsState(0, i);
        d.SetLevelsValues(0, 255, SHOW_CHANNEL_ALL);
    }
    d.SetShowChannel(SHOW_CHANNEL_ALL);
    return OSCU_OK;
}

// Measures an area of the preview and makes the result the shown channel's low level, with the
// high level at 255. Every failure returns before the stored levels are touched.
int CCameraManager::CalcAreaLevels(const RECT* clientRect)
{
    if (!m_device || !m_state.mgr.isSdkDevice || !PipelineReady())
        return OSCU_ERROR;
    RECT area{};
    if (!m_live.MapPreviewArea(clientRect, &area))
        return OSCU_ERROR;
    CCameraDevice& d = *m_device;
    float r0 = 0, r1 = 0, r2 = 0, r3 = 0;
    int channels = 0;
    // The sample count is taken from the header while the frame is at hand, because the choice of
    // level below needs it after the callback has ended.
    const int result = WithProcessingFrame([&](BYTE* frame) {
        channels = sdkframe::ReadHeader(frame).samplesPerPixel;
        return d.CalcAreaLevels(frame, &area, &r0, &r1, &r2, &r3);
    });
    if (result != OSCU_OK)
        return result; // nothing measured: the levels stay as they are

    const int c = ShownChannel(m_state.mgr);
    float level = r0;
    switch (c) {
    case SHOW_CHANNEL_RED: level = r3; break;
    case SHOW_CHANNEL_GREEN: level = r2; break;
    case SHOW_CHANNEL_BLUE: level = r1; break;
    // For all channels together, a three-sample frame takes the largest channel result: 12, 30 and
    // 21 give 30. Other frames use the first result.
    default: level = channels == 3 ? std::max({r1, r2, r3}) : r0; break;
    }
    // Rounds to the nearest whole level: 37.6 becomes 38.1 and is cut to 38.
    const double rounded = std::trunc(static_cast<double>(level) + 0.5);
    // The limit of 254 keeps low under the fixed high of 255. NaN would pass through the clamp and
    // has no defined conversion to int, so non-finite results become 0.
    const int low = std::isfinite(rounded) ? static_cast<int>(std::clamp(rounded, 0.0, 254.0)) : 0;
    m_state.mgr.autoLevels[c] = 0;
    m_state.mgr.levelsHigh[c] = 255;
    m_state.mgr.levelsLow[c] = low;
    d.SetAutoLevelsState(0, c);
    d.SetLevelsValues(m_state.mgr.levelsLow[c], 255, c);
    return result;
}
