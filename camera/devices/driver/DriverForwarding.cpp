// The translations between the device interface and the driver libraries' units
// that the adapters share (see DriverAdapter.h).
#include "DriverAdapter.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <thread>

namespace driveradapter {
namespace {

std::atomic<void (*)(int)> g_sleep{nullptr};

// Reads of a driver reporting an exposure of 0 stop after about a second.
constexpr int kZeroExposureReads = 200;
constexpr int kZeroExposureWaitMs = 5;
// The settle time between the two speed writes of a speed read-back.
constexpr int kSpeedSettleMs = 100;

} // namespace

void SetAdapterSleep(void (*sleep)(int milliseconds)) { g_sleep = sleep; }

void Sleep(int milliseconds)
{
    if (auto hook = g_sleep.load())
        hook(milliseconds);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

int ToMilliseconds(std::int64_t microseconds)
{
    return int(std::clamp<std::int64_t>(microseconds / 1000, 0, INT_MAX));
}

int ReadExposure(int (*get)(int*), std::int64_t* out)
{
    int ms = 0;
    const int result = get(&ms);
    if (result == 1 && out)
        *out = std::int64_t(ms) * 1000;
    return result;
}

int ReadExposureUntilSet(int (*get)(int*), std::int64_t* out)
{
    int ms = 0;
    int result = get(&ms);
    for (int reads = 1; result == 1 && ms == 0 && reads < kZeroExposureReads; ++reads) {
        Sleep(kZeroExposureWaitMs);
        ms = 0;
        result = get(&ms);
    }
    if (result == 1 && out)
        *out = std::int64_t(ms) * 1000;
    return result;
}

void ReadExposureLimit(int (*getMax)(int*), int cap, CameraInfo& info)
{
    int reported = 0;
    if (getMax(&reported) != 1 || reported == 0)
        return; // no figure: the constructor's limit stays rather than a range of 0
    info.exposureLimit = int(std::min(unsigned(reported), unsigned(cap)));
}

int SetFrameSpeedShifted(int (*set)(int), int speed)
{
    return set(speed > 0 ? speed - 1 : 0);
}

int GetFrameSpeedShifted(int (*get)(unsigned char*), int (*set)(int), BYTE* speed)
{
    unsigned char driver = 0;
    const int result = get(&driver);
    if (result != 1 || !speed)
        return result;
    if (driver == 0) {
        *speed = 1;
    } else if (driver == 1) {
        // The driver's middle speed is confirmed by stepping down and back up.
        set(0);
        Sleep(kSpeedSettleMs);
        set(1);
        *speed = 2;
    } else {
        *speed = 2;
    }
    return result;
}

int SetFrameSpeedFloor(int (*set)(int), int speed)
{
    return set(speed == 1 ? 0 : speed);
}

int GetFrameSpeedFloor(int (*get)(unsigned char*), BYTE* speed)
{
    unsigned char driver = 0;
    const int result = get(&driver);
    if (result == 1 && speed)
        *speed = driver <= 1 ? 1 : driver;
    return result;
}

int BlackBalance(int (*setEnhancement)(int), int (*setGain)(int, int, int), const DriverProfile& profile)
{
    setEnhancement(0);
    return setGain(profile.abb[0], profile.abb[1], profile.abb[2]);
}

int DescribeDecode(int result, BYTE* frame, int width, int height, bool sixteenBit, DecodedFrame& out)
{
    if (result != 1)
        return result;
    out = DecodedFrame::Dib(frame, width, height);
    if (sixteenBit) {
        out.bitsPerSample = 16;
        out.stride = width * 6;
    }
    return result;
}

} // namespace driveradapter
