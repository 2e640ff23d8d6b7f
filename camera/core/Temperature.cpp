// The temperature thread of the cooled camera models: every period it reads the
// sensor temperature, switches the cooling against the target, keeps the history
// the chart shows and tells the panel to repaint.
#include "LivePipeline.h"

#include "platform/WindowRegistry.h"
#include "sdk/UsbIds.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <thread>

namespace {

bool IsCooledModel(int productId)
{
    return productId == USB_PID_MODEL_17 || productId == USB_PID_MODEL_24 || productId == USB_PID_MODEL_25;
}

} // namespace

void CCameraManager::StartTemperatureThread()
{
    LivePipelineState& s = *m_live;
    if (s.temperatureThread.joinable() || !m_device || !IsCooledModel(savedInfo.productId))
        return;
    s.temperatureRun = true;
    CCameraDevice* device = m_device.get();
    try {
        s.temperatureThread = std::thread([this, device, &s] {
            using Clock = std::chrono::steady_clock;
            while (s.temperatureRun) {
                const Clock::time_point start = Clock::now();
                float t = 0.0f;
                if (device->GetTemperature(&t) == 1) {
                    device->SetCooled(coolingTarget < t ? 1 : 0);
                    {
                        std::lock_guard<std::mutex> lock(temperatureLock);
                        std::copy(temperatureHistory.begin() + 1, temperatureHistory.end(),
                                  temperatureHistory.begin());
                        temperatureHistory.back() = int(t * 2.0f);
                    }
                    if (HWND wnd = temperatureWnd.load())
                        PostMessage(wnd, WM_CAMERA_TEMPERATURE, 0, 0);
                }
                // The rest of the period; a full period when the step overran it.
                const std::chrono::milliseconds period(std::max(1, temperaturePeriodMs.load()));
                const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
                const auto wait = elapsed > period ? period : period - elapsed;
                std::unique_lock<std::mutex> lock(s.temperatureWaitLock);
                s.temperatureWake.wait_for(lock, wait, [&s] { return !s.temperatureRun; });
            }
        });
    } catch (const std::system_error&) {
        s.temperatureRun = false;
    }
}

void CCameraManager::StopTemperatureThread()
{
    LivePipelineState& s = *m_live;
    {
        std::lock_guard<std::mutex> lock(s.temperatureWaitLock);
        s.temperatureRun = false;
    }
    s.temperatureWake.notify_all();
    // The wait is interruptible and a device call is short: the thread is joined
    // before the device it reads can go.
    if (s.temperatureThread.joinable())
        s.temperatureThread.join();
}

int CCameraManager::GetCurTemperature(float* out)
{
    if (!m_device || !out)
        return OSCU_ERROR;
    m_device->GetTemperature(out);
    return OSCU_OK;
}
