/*
 * Carries out the SDK calls that both front ends share, for simulated cameras. A call on a camera
 * first passes through Enter, which logs it and may return a scripted result. The Registry then
 * looks the camera up by family and name, and the call reads or changes its CameraSettings through
 * Read and With or hands the work to a SimCamera method. No state is kept here: settings live in
 * the camera, and the initialised flags, log and scripted failures in the Registry. InitDevice has
 * to come before the enumeration calls, which find nothing until then.
 */
#include "SdkCore.h"

#include <cerrno>
#include <chrono>
#include <thread>

#include "FrameOps.h"
#include "Registry.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace sdksim::core {
namespace {

// Scripted result or bookkeeping, then the camera; a missing camera answers `missing`.
#define SDK_CAMERA(missing, dev, ...)                                     \
    if (auto scripted_ = Enter(fn, dev __VA_OPT__(, ) __VA_ARGS__))       \
        return std::remove_cv_t<decltype(missing)>(*scripted_);           \
    auto cam = Registry::Get().Find(f, dev);                              \
    if (!cam) return missing

// An output stream prints a uint8_t as a character, so an index of 7 would put a control character
// in the log instead of "7".
int B(std::uint8_t v) { return int(v); }   // bytes are logged as numbers

// Enter streams its arguments when logging is on, and streaming a null char pointer is undefined,
// so optional strings pass through here first.
const char* NameOrEmpty(const char* s) { return s ? s : ""; }

// Fills the three outputs of a range query, with the step fixed at 1. The limits are the caller's,
// so they must match those its setter enforces.
int Range(int* minimum, int* maximum, int* step, int lo, int hi)
{
    // All three pointers are checked before the first write, so a refused call leaves none of them
    // half filled.
    if (!minimum || !maximum || !step) return SDK_ERR_ARGUMENT;
    *minimum = lo;
    *maximum = hi;
    *step = 1;
    return SDK_OK;
}

// Stores a value only when it lies within lo to hi, both included. Out-of-range values are refused
// rather than clamped, so the old setting stays. An empty range, such as 0 to -1, refuses
// everything.
template <class Setter> int SetIn(SimCamera& cam, int value, int lo, int hi, Setter set)
{
    if (value < lo || value > hi) return SDK_ERR_ARGUMENT;
    cam.With([&](CameraSettings& s) {
        set(s, value);
        return 0;
    });
    return SDK_OK;
}

// Reports one boolean setting as a byte of exactly 1 or 0. The null check belongs here, so callers
// pass their output pointer on unchecked.
template <class Getter> int Flag(SimCamera& cam, std::uint8_t* out, Getter get)
{
    if (!out) return SDK_ERR_ARGUMENT;
    *out = cam.Read([&](const CameraSettings& s) { return get(s) ? 1 : 0; });
    return SDK_OK;
}

// Tells HD sensors from the others; GetChannelGainRange needs it to choose its lower limit.
bool IsHd(const SimCamera& cam) { return cam.model().kind == SensorKind::Hd; }

} // namespace

// ---------------------------------------------------------------- library

int InitDevice(Family f, const char* fn, const char* folder)
{
    // Returning here leaves the family's initialised flag as it was, so a scripted start-up
    // failure also keeps the enumeration empty on a first start. No device is involved, so the
    // failure is looked up without a name.
    if (auto r = Enter(fn, nullptr, NameOrEmpty(folder))) return *r;
    Registry::Get().SetInitialised(f, true);
    return SDK_OK;
}

int ExitDevice(Family f, const char* fn)
{
    // A scripted failure leaves the family initialised, and its devices can still be enumerated.
    if (auto r = Enter(fn, nullptr)) return *r;
    Registry::Get().SetInitialised(f, false);
    return SDK_OK;
}

int DeviceCount(Family f, const char* fn)
{
    // A scripted result is returned as the count itself, so a script can report any number of
    // devices, even a negative one.
    if (auto r = Enter(fn, nullptr)) return *r;
    return Registry::Get().Count(f);
}

const char* DeviceName(Family f, const char* fn, int index)
{
    // The return type is a pointer, so the scripted number cannot be passed on; any scripted
    // result becomes null.
    if (Enter(fn, nullptr, index)) return nullptr;
    return Registry::Get().NameAt(f, index);
}

int DeviceVendor(Family f, const char* fn, const char* dev)
{
    if (auto r = Enter(fn, dev)) return *r;
    const auto info = Registry::Get().Info(f, dev);
    // -1 marks an unknown device, because 0 could be read as an id.
    return info ? int(info->vendorId) : -1;
}

int DeviceProduct(Family f, const char* fn, const char* dev)
{
    if (auto r = Enter(fn, dev)) return *r;
    const auto info = Registry::Get().Info(f, dev);
    return info ? int(info->productId) : -1;
}

// ---------------------------------------------------------------- stream and geometry

int GetResolutionCount(Family f, const char* fn, const char* dev)
{
    // cam is a shared_ptr held until the call returns, so the camera object outlives an unplug on
    // another thread. The scripted result is taken before the lookup, so it applies and is used up
    // even when no such camera exists.
    SDK_CAMERA(0, dev);
    return int(cam->model().resolutions.size());
}

const char* GetResItemName(Family f, const char* fn, int index, const char* dev)
{
    // Written out instead of using SDK_CAMERA because the macro would try to convert the scripted
    // integer to a string pointer.
    if (Enter(fn, dev, index)) return "";
    auto cam = Registry::Get().Find(f, dev);
    if (!cam || index < 0 || index >= int(cam->model().resolutions.size())) return "";
    const SimResolution& r = cam->model().resolutions[std::size_t(index)];
    // A name given by the model wins; a null or blank one falls through to a name built from the
    // size.
    if (r.name && *r.name) return r.name;
    // The built string is a temporary, so it is interned to keep the returned pointer valid. A
    // 1920 by 1080 mode without a name gives "1920*1080".
    return Intern(std::to_string(r.width) + "*" + std::to_string(r.height));
}

int SetResolution(Family f, const char* fn, std::uint8_t index, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev, B(index));
    const int r = cam->SetResolution(index);
    // Frames are prepared only after the camera has accepted the new resolution; on a refusal the
    // previous state stands and there is nothing new to prepare.
    if (r == SDK_OK) cam->Prerender();
    return r;
}

int GetResolution(Family f, const char* fn, const char* dev)
{
    SDK_CAMERA(0, dev);
    return cam->Read([](const CameraSettings& s) { return s.resolution; });
}

int GetRawSize(Family f, const char* fn, int* width, int* height, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev);
    if (!width || !height) return SDK_ERR_ARGUMENT;
    // The index is read once and used for both width and height, so a resolution change in between
    // cannot mix the sizes of two modes.
    const int res = cam->Read([](const CameraSettings& s) { return s.resolution; });
    *width = cam->model().resolutions[std::size_t(res)].width;
    *height = cam->model().resolutions[std::size_t(res)].height;
    return SDK_OK;
}

int ResumeDevice(Family f, const char* fn, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev);
    const int r = cam->Resume();
    // Prerender follows a successful resume only, as in SetResolution.
    if (r == SDK_OK) cam->Prerender();
    return r;
}

int SuspendDevice(Family f, const char* fn, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev);
    return cam->Suspend();
}

int RecvMemSize(Family f, const char* fn, const char* dev)
{
    SDK_CAMERA(0, dev);
    return cam->RecvMemSize();
}

int SetHistogramState(Family f, const char* fn, std::uint8_t on, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev, B(on));
    // Any non-zero byte counts as on; the other on/off setters here treat their byte the same way.
    cam->SetHistogram(on != 0);
    return SDK_OK;
}

int GetPixelclockCount(Family f, const char* fn, const char* dev)
{
    SDK_CAMERA(0, dev);
    return int(cam->model().pixelClocksMpx.size());
}

const char* GetPixclkItemName(Family f, const char* fn, int index, const char* dev)
{
    if (Enter(fn, dev, index)) return "";
    auto cam = Registry::Get().Find(f, dev);
    if (!cam) return "";
    // The names depend on how many clocks the model has. With three, index 0 is "Low" and 1 is
    // "Normal"; with two, index 0 is "Normal" and 1 is "High".
    static const char* const three[] = {"Low", "Normal", "High"};
    static const char* const two[] = {"Normal", "High"};
    const int n = int(cam->model().pixelClocksMpx.size());
    if (index < 0 || index >= n) return "";
    // The min keeps the lookup inside the two-entry table for other counts: with four clocks,
    // index 3 reads entry 1, "High".
    return n == 3 ? three[index] : two[std::min(index, 1)];
}

int SetPixelclock(Family f, const char* fn, std::uint8_t index, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev, B(index));
    // The upper limit is the last valid index. A model with no pixel clocks gives a limit of -1,
    // and every index is refused.
    return SetIn(*cam, index, 0, int(cam->model().pixelClocksMpx.size()) - 1,
                 [](CameraSettings& s, int v) { s.pixelClock = v; });
}

int GetPixelclock(Family f, const char* fn, const char* dev)
{
    SDK_CAMERA(0, dev);
    return cam->Read([](const CameraSettings& s) { return s.pixelClock; });
}

int SetRawDepth(Family f, const char* fn, int bits, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev, bits);
    // Only these two depths exist here; 10 or 12 bits are refused rather than rounded up.
    if (bits != 8 && bits != 16) return SDK_ERR_ARGUMENT;
    cam->With([&](CameraSettings& s) { return s.rawDepth = bits; });
    return SDK_OK;
}

int GetRawDepth(Family f, const char* fn, const char* dev)
{
    SDK_CAMERA(0, dev);
    return cam->Read([](const CameraSettings& s) { return s.rawDepth; });
}

int SetFlip(Family f, const char* fn, int flags, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev, flags);
    // The two flags can be combined, so the limit is both of them together and 0 means no flip.
    return SetIn(*cam, flags, 0, SDK_FLIP_HORIZONTAL | SDK_FLIP_VERTICAL, [](CameraSettings& s, int v) { s.flip = v; });
}

int GetFlip(Family f, const char* fn, const char* dev)
{
    SDK_CAMERA(0, dev);
    return cam->Read([](const CameraSettings& s) { return s.flip; });
}

// ---------------------------------------------------------------- frames

int GetRawData(Family f, const char* fn, std::uint8_t* buffer, int size, const char* dev)
{
    // A missing camera answers with the raw-read error code here, not with SDK_ERR_NO_DEVICE as in
    // the other stream calls, so callers can treat every result as a raw-read code.
    if (auto r = Enter(fn, dev, size)) return *r;
    auto cam = Registry::Get().Find(f, dev);
    if (!cam) return SDK_RAW_READ_ERROR;
    return cam->GetRawData(buffer, size);
}

int DecodeRaw2Image(Family f, const char* fn, const std::uint8_t* raw, std::uint8_t* frame, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev);
    // The pointers are passed on unchecked, and the camera's own result is returned.
    return cam->Decode(raw, frame);
}

int GetStretchEx(Family f, const char* fn, int* low, int* high, int* autoState, int channel, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev, channel);
    // The channel is used as an array index below, so it has to be checked before the settings are
    // read.
    if (!low || !high || !autoState || channel < 0 || channel > 2) return SDK_ERR_ARGUMENT;
    // All three values are copied in one Read, so they come from the same state of the settings.
    cam->Read([&](const CameraSettings& s) {
        *low = s.stretchLow[channel];
        *high = s.stretchHigh[channel];
        *autoState = s.stretchAuto[channel] ? 1 : 0;
        return 0;
    });
    return SDK_OK;
}

int SetStretchEx(Family f, const char* fn, int low, int high, int autoOn, int channel, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev, low, high, autoOn, channel);
    if (channel < 0 || channel > 2) return SDK_ERR_ARGUMENT;
    // Clamping comes before the order check: -20 and 300 become 0 and 255 and are accepted, and
    // 300 and 260 both become 255 and pass as equal. 200 and 100 stay in the wrong order and are
    // refused.
    low = std::clamp(low, 0, 255);
    high = std::clamp(high, 0, 255);
    if (low > high) return SDK_ERR_ARGUMENT;
    cam->With([&](CameraSettings& s) {
        s.stretchAuto[channel] = autoOn != 0;
        // With auto on, the given levels are not stored and the present ones stay. They are still
        // checked above, so a reversed pair fails in auto mode too.
        if (!autoOn) {
            s.stretchLow[channel] = low;
            s.stretchHigh[channel] = high;
        }
        return 0;
    });
    return SDK_OK;
}

int SetImageFormat(Family f, const char* fn, int format, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev, format);
    // Formats are checked against the list one by one, so a new format has to be added here before
    // SetImageFormat will accept it.
    if (format != SDK_FORMAT_RAW && format != SDK_FORMAT_TIFF && format != SDK_FORMAT_JPEG && format != SDK_FORMAT_BMP)
        return SDK_ERR_ARGUMENT;
    cam->SetImageFormat(format);
    return SDK_OK;
}

int SaveImage(Family f, const char* fn, const char* basePath, std::uint8_t resolutionIndex, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev, NameOrEmpty(basePath), B(resolutionIndex));
    if (!basePath) return SDK_ERR_ARGUMENT;
    return cam->SaveImage(basePath, resolutionIndex);
}

int GetSaveImageState(Family f, const char* fn, int* error, const char* dev)
{
    // Cleared before the macro, which can return early on a scripted result or a missing camera;
    // otherwise the caller would read a stale error code.
    if (error) *error = 0;
    // The camera of a name is gone once unplugged: its still can no longer come.
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev);
    int e = 0;
    // The camera writes to a local, so its error code is available even when the caller passes a
    // null pointer and only wants the state.
    const int r = cam->SaveImageState(&e);
    if (error) *error = e;
    return r;
}

int SaveFile(Family f, const char* fn, const std::uint8_t* frame, const char* basePath, int format, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev, NameOrEmpty(basePath), format);
    if (!frame || !basePath) return SDK_ERR_ARGUMENT;
    // Imitates a slow disk by blocking the calling thread for the configured time; zero or less
    // means no delay.
    if (const int ms = StillWriteMs(); ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    // errno is only set by failing calls and never cleared by successful ones. Without this reset,
    // an older error could be recorded for this save.
    errno = 0;
    const int r = cam->SaveFrame(frame, basePath, format);
    // This has to follow SaveFrame directly, since any library call in between could overwrite
    // errno.
    cam->NoteSaveFile(r, errno);
    return r;
}

int ResizeImage(Family, const char* fn, const std::uint8_t* src, std::uint8_t* dst, int width, int height)
{
    // Works on plain buffers without a camera, so the family is unnamed and any scripted failure
    // has to be set without a device name.
    if (auto r = Enter(fn, nullptr, width, height)) return *r;
    return ResizeFrame(src, dst, width, height) ? SDK_OK : SDK_ERR_ARGUMENT;
}

// ---------------------------------------------------------------- exposure and gain

int SetExposure(Family f, const char* fn, float ms, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev, ms);
    // clamp passes NaN through because its comparisons with NaN are false, so it would end up
    // stored as the exposure. Infinities are refused as well instead of being clamped.
    if (!std::isfinite(ms)) return SDK_ERR_ARGUMENT;
    // Finite values outside the model's range are moved to the nearest limit and the call still
    // succeeds, so GetExposure may return something other than what was set.
    const float v = std::clamp(ms, cam->model().exposureMinMs, cam->model().exposureMaxMs);
    cam->With([&](CameraSettings& s) { return s.exposure = v; });
    // Comes after the new time is stored, so that the restarted exposure can use it.
    cam->RestartExposure();
    return SDK_OK;
}

float GetExposure(Family f, const char* fn, const char* dev)
{
    SDK_CAMERA(0.f, dev);
    return cam->Read([](const CameraSettings& s) { return s.exposure; });
}

int GetExposureRange(Family f, const char* fn, float* minimum, float* maximum, float* offset, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev);
    if (!minimum || !maximum || !offset) return SDK_ERR_ARGUMENT;
    *minimum = cam->model().exposureMinMs;
    *maximum = cam->model().exposureMaxMs;
    *offset = cam->model().exposureOffsetMs;
    return SDK_OK;
}

int SetAutoExposure(Family f, const char* fn, std::uint8_t on, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev, B(on));
    cam->With([&](CameraSettings& s) { return s.autoExposure = on != 0; });
    return SDK_OK;
}

int GetAutoExposure(Family f, const char* fn, std::uint8_t* on, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev);
    return Flag(*cam, on, [](const CameraSettings& s) { return s.autoExposure; });
}

int SetAETarget(Family f, const char* fn, std::uint8_t target, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev, B(target));
    // As the sensor does: a target beyond its range is its highest target, never
    // a brightness no exposure reaches (which drove the exposure to its longest).
    const int kept = std::min<int>(target, cam->model().aeTargetMax);
    // With a highest target of 200, for example, a request for 250 stores 200 and still returns
    // SDK_OK.
    cam->With([&](CameraSettings& s) { return s.aeTarget = kept; });
    return SDK_OK;
}

int GetAETarget(Family f, const char* fn, const char* dev)
{
    SDK_CAMERA(0, dev);
    return cam->Read([](const CameraSettings& s) { return s.aeTarget; });
}

int ResetSupport(Family f, const char* fn, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev);
    // Settings are left alone; the only effect is that the running exposure starts again.
    // ResetDevice does the same under its own call name.
    cam->RestartExposure();
    return SDK_OK;
}

int ResetDevice(Family f, const char* fn, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev);
    cam->RestartExposure();
    return SDK_OK;
}

int GetAnaloggainRange(Family f, const char* fn, int* minimum, int* maximum, int* step, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev);
    return Range(minimum, maximum, step, cam->model().analogGainMin, cam->model().analogGainMax);
}

int SetAnaloggain(Family f, const char* fn, std::uint16_t gain, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev, gain);
    // Unlike SetExposure, a gain outside the model's range is refused and the old gain stays.
    return SetIn(*cam, gain, cam->model().analogGainMin, cam->model().analogGainMax,
                 [](CameraSettings& s, int v) { s.analogGain = v; });
}

int GetAnaloggain(Family f, const char* fn, const char* dev)
{
    SDK_CAMERA(0, dev);
    return cam->Read([](const CameraSettings& s) { return s.analogGain; });
}

int SetBlacklevel(Family f, const char* fn, int level, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev, level);
    return SetIn(*cam, level, 0, 255, [](CameraSettings& s, int v) { s.blackLevel = v; });
}

int GetBlacklevel(Family f, const char* fn, const char* dev)
{
    SDK_CAMERA(0, dev);
    return cam->Read([](const CameraSettings& s) { return s.blackLevel; });
}

// ---------------------------------------------------------------- colour

int SetChannelGain(Family f, const char* fn, std::uint16_t blue, std::uint16_t green, std::uint16_t red, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev, blue, green, red);
    const int top = cam->model().channelGainMax;
    // The three gains are stored in one With, in the order blue, green, red. Each is cut at the
    // model's maximum on its own: with a maximum of 500, the gains 600, 300, 500 become 500, 300,
    // 500.
    cam->With([&](CameraSettings& s) {
        s.gain[0] = std::min<int>(blue, top);
        s.gain[1] = std::min<int>(green, top);
        s.gain[2] = std::min<int>(red, top);
        return 0;
    });
    return SDK_OK;
}

int GetChannelGain(Family f, const char* fn, int* blue, int* green, int* red, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev);
    if (!blue || !green || !red) return SDK_ERR_ARGUMENT;
    cam->Read([&](const CameraSettings& s) {
        *blue = s.gain[0];
        *green = s.gain[1];
        *red = s.gain[2];
        return 0;
    });
    return SDK_OK;
}

int GetChannelGainRange(Family f, const char* fn, int* minimum, int* maximum, int* step, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev);
    // HD models report 0 as their lowest channel gain, the others 1.
    return Range(minimum, maximum, step, IsHd(*cam) ? 0 : 1, cam->model().channelGainMax);
}

int GetWhiteBalanceState(Family f, const char* fn, std::uint8_t* on, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev);
    return Flag(*cam, on, [](const CameraSettings& s) { return s.awbContinuous; });
}

int GetWhiteBalance(Family f, const char* fn, std::uint8_t* on, const char* dev)
{
    // fn is passed along, so the log and the scripted failures see the name the caller used and
    // not GetWhiteBalanceState.
    return GetWhiteBalanceState(f, fn, on, dev);
}

int CalcWhiteBalance(Family f, const char* fn, const std::uint8_t* frameOrMode, const SdkRect* area, const char* dev)
{
    // The pointer may lead to a mode byte or to a whole frame, so its first byte is sorted for the
    // log: null gives -1, 0 and 1 stay as they are, and anything larger gives 2. A first byte of
    // 128 is logged as 2. The camera gets the original pointer and decides for itself.
    const int mode = frameOrMode ? (frameOrMode[0] <= 1 ? int(frameOrMode[0]) : 2) : -1;
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev, mode, area ? 1 : 0);
    return cam->CalcWhiteBalance(frameOrMode, area);
}

int GetImageIntensity(Family f, const char* fn, const std::uint8_t* frame, int left, int top, int width, int height,
                      float* all, float* channel2, float* largest, float* channel1, float* channel0, const char* dev)
{
    if (auto r = Enter(fn, dev, left, top, width, height)) return *r;
    // A null device is allowed here and skips the buffer check; a name that matches no camera is
    // still an error.
    const auto cam = dev ? Registry::Get().Find(f, dev) : nullptr;
    if (dev && !cam) return SDK_ERR_NO_DEVICE;
    if (!frame || !all || !channel2 || !largest || !channel1 || !channel0 || width <= 0 || height <= 0)
        return SDK_ERR_ARGUMENT;
    // With a camera named, the frame must fit that camera's buffers.
    if (cam && !cam->FitsBuffers(frame)) return SDK_ERR_ARGUMENT;
    double m[3];
    // The rectangle holds edges, not sizes: left 10, top 20, width 30, height 40 becomes 10, 20,
    // 40, 60. If the means cannot be taken, no output has been written yet.
    if (!AreaMeans(frame, SdkRect{left, top, left + width, top + height}, m)) return SDK_ERR_ARGUMENT;
    *channel0 = float(m[0]);
    *channel1 = float(m[1]);
    *channel2 = float(m[2]);
    *all = float((m[0] + m[1] + m[2]) / 3.0);
    *largest = float(std::max({m[0], m[1], m[2]}));
    return SDK_OK;
}

int GetColorTemperature(Family f, const char* fn, const char* dev)
{
    SDK_CAMERA(0, dev);
    return cam->Read([](const CameraSettings& s) { return s.colorTemperature; });
}

int SetColorTemperature(Family f, const char* fn, int value, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev, value);
    // The limits 0 and 63 are repeated in GetColorTemperatureRange; change both together.
    return SetIn(*cam, value, 0, 63, [](CameraSettings& s, int v) { s.colorTemperature = v; });
}

int GetColorTemperatureRange(Family f, const char* fn, int* minimum, int* maximum, int* step, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev);
    return Range(minimum, maximum, step, 0, 63);
}

int SetGamma(Family f, const char* fn, std::uint8_t value, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev, B(value));
    // Setting the common gamma also overwrites the three channel gammas, so earlier SetGammaEx
    // values are lost.
    cam->With([&](CameraSettings& s) {
        s.gamma = value;
        for (int& g : s.gammaEx) g = value;
        return 0;
    });
    return SDK_OK;
}

int GetGamma(Family f, const char* fn, const char* dev)
{
    SDK_CAMERA(0, dev);
    return cam->Read([](const CameraSettings& s) { return s.gamma; });
}

int SetGammaEx(Family f, const char* fn, std::uint8_t value, int channel, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev, B(value), channel);
    if (channel < 0 || channel > 2) return SDK_ERR_ARGUMENT;
    // Changes one channel only and leaves the common value alone. After SetGamma with 100 and
    // SetGammaEx with 120 on channel 1, the channels hold 100, 120, 100 and GetGamma still returns
    // 100.
    cam->With([&](CameraSettings& s) { return s.gammaEx[channel] = value; });
    return SDK_OK;
}

int GetGammaEx(Family f, const char* fn, int channel, const char* dev)
{
    SDK_CAMERA(0, dev, channel);
    // The return value is the gamma itself, so a bad channel gives 0, the same answer as a missing
    // camera.
    if (channel < 0 || channel > 2) return 0;
    return cam->Read([&](const CameraSettings& s) { return s.gammaEx[channel]; });
}

int SetContrast(Family f, const char* fn, std::uint8_t value, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev, B(value));
    cam->With([&](CameraSettings& s) { return s.contrast = value; });
    return SDK_OK;
}

int GetContrast(Family f, const char* fn, const char* dev)
{
    SDK_CAMERA(0, dev);
    return cam->Read([](const CameraSettings& s) { return s.contrast; });
}

int SetSaturation(Family f, const char* fn, std::uint8_t value, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev, B(value));
    cam->With([&](CameraSettings& s) { return s.saturation = value; });
    return SDK_OK;
}

int GetSaturation(Family f, const char* fn, const char* dev)
{
    SDK_CAMERA(0, dev);
    return cam->Read([](const CameraSettings& s) { return s.saturation; });
}

int SetColorEnhancement(Family f, const char* fn, std::uint8_t on, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev, B(on));
    cam->With([&](CameraSettings& s) { return s.colorEnhancement = on != 0; });
    return SDK_OK;
}

int GetColorEnhancement(Family f, const char* fn, std::uint8_t* on, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev);
    return Flag(*cam, on, [](const CameraSettings& s) { return s.colorEnhancement; });
}

int SetMonochrome(Family f, const char* fn, std::uint8_t on, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev, B(on));
    cam->With([&](CameraSettings& s) { return s.monochrome = on != 0; });
    return SDK_OK;
}

int GetMonochrome(Family f, const char* fn, std::uint8_t* on, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev);
    return Flag(*cam, on, [](const CameraSettings& s) { return s.monochrome; });
}

// ---------------------------------------------------------------- corrections

int CalcFlatfield(Family f, const char* fn, const std::uint8_t* frame, int mode, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev, mode);
    return cam->CalcFlatField(frame);
}

int SetFlatfieldState(Family f, const char* fn, std::uint8_t on, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev, B(on));
    // Only switches the correction on or off; the reference for it comes from CalcFlatfield.
    cam->With([&](CameraSettings& s) { return s.flatField = on != 0; });
    return SDK_OK;
}

int GetFlatfieldState(Family f, const char* fn, std::uint8_t* on, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev);
    return Flag(*cam, on, [](const CameraSettings& s) { return s.flatField; });
}

int CalcDefectCorrection(Family f, const char* fn, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev);
    // Records that the defects are known without switching the correction on, which
    // SetDefectCorrectionState does separately.
    cam->MarkDefectsKnown();
    return SDK_OK;
}

int SetDefectCorrectionState(Family f, const char* fn, std::uint8_t on, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev, B(on));
    cam->With([&](CameraSettings& s) { return s.defectCorrection = on != 0; });
    return SDK_OK;
}

int GetDefectCorrectionState(Family f, const char* fn, std::uint8_t* on, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev);
    return Flag(*cam, on, [](const CameraSettings& s) { return s.defectCorrection; });
}

int SetFilter(Family f, const char* fn, std::uint8_t on, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev, B(on));
    cam->With([&](CameraSettings& s) { return s.filter = on != 0; });
    return SDK_OK;
}

int GetFilter(Family f, const char* fn, std::uint8_t* on, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev);
    return Flag(*cam, on, [](const CameraSettings& s) { return s.filter; });
}

int SetShiftOperator(Family f, const char* fn, int value, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev, value);
    // The range 1 to 4 is repeated in GetShiftOperatorRange. Zero is refused here, unlike for
    // sharpness and denoise, which start at 0.
    return SetIn(*cam, value, 1, 4, [](CameraSettings& s, int v) { s.shiftOperator = v; });
}

int GetShiftOperator(Family f, const char* fn, const char* dev)
{
    SDK_CAMERA(0, dev);
    return cam->Read([](const CameraSettings& s) { return s.shiftOperator; });
}

int GetShiftOperatorRange(Family f, const char* fn, int* minimum, int* maximum, int* step, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev);
    return Range(minimum, maximum, step, 1, 4);
}

int SetSharpness(Family f, const char* fn, int value, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev, value);
    // The limits 0 and 10 must stay the same as in GetSharpnessRange.
    return SetIn(*cam, value, 0, 10, [](CameraSettings& s, int v) { s.sharpness = v; });
}

int GetSharpness(Family f, const char* fn, const char* dev)
{
    SDK_CAMERA(0, dev);
    return cam->Read([](const CameraSettings& s) { return s.sharpness; });
}

int GetSharpnessRange(Family f, const char* fn, int* minimum, int* maximum, int* step, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev);
    return Range(minimum, maximum, step, 0, 10);
}

int SetDenoise(Family f, const char* fn, int value, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev, value);
    // The limits 0 and 10 must stay the same as in GetDenoiseRange.
    return SetIn(*cam, value, 0, 10, [](CameraSettings& s, int v) { s.denoise = v; });
}

int GetDenoise(Family f, const char* fn, const char* dev)
{
    SDK_CAMERA(0, dev);
    return cam->Read([](const CameraSettings& s) { return s.denoise; });
}

int GetDenoiseRange(Family f, const char* fn, int* minimum, int* maximum, int* step, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev);
    return Range(minimum, maximum, step, 0, 10);
}

int FluorescenceGuide(Family f, const char* fn, int mode, int step, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev, mode, step);
    // Neither mode nor step is checked here; the camera's answer is returned as it is.
    return cam->Guide(mode, step);
}

// ---------------------------------------------------------------- cooling and slots

int SetCooled(Family f, const char* fn, std::uint8_t on, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev, B(on));
    cam->SetCooled(on != 0);
    return SDK_OK;
}

int GetCooled(Family f, const char* fn, std::uint8_t* on, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev);
    // Flag cannot be used because it reads CameraSettings, while the cooling state comes from the
    // camera's own method.
    if (!on) return SDK_ERR_ARGUMENT;
    *on = cam->Cooled() ? 1 : 0;
    return SDK_OK;
}

int GetTemperature(Family f, const char* fn, float* degrees, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev);
    if (!degrees) return SDK_ERR_ARGUMENT;
    *degrees = cam->Temperature();
    return SDK_OK;
}

int SaveConfiguration(Family f, const char* fn, int slot, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev, slot);
    // The slot number goes to the camera unchecked, here and in LoadConfiguration, and its result
    // code is returned.
    return cam->SaveSlot(slot);
}

int LoadConfiguration(Family f, const char* fn, int slot, const char* dev)
{
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev, slot);
    return cam->LoadSlot(slot);
}

int GetCurrentConfiguration(Family f, const char* fn, const char* dev)
{
    SDK_CAMERA(0, dev);
    return cam->CurrentSlot();
}

int SetDisplayHWND(Family f, const char* fn, void* window, const char* dev)
{
    // Only whether a window was given is logged, since a handle's value would differ from run to
    // run.
    SDK_CAMERA(SDK_ERR_NO_DEVICE, dev, window ? 1 : 0);
    return SDK_OK;   // the stand-in never draws: the library draws its own frames
}

} // namespace sdksim::core
