// Control of the sensor simulation behind the SDK stand-ins: which cameras are
// present, hot-plug, scripted results for tests, a call log, an injectable clock,
// and pre-generated frames for benchmarks.
//
// Which cameras are present comes from LUMIQO_SIM_CAMERAS (syntax in
// sdk/README.md); unset or empty gives one Sensilo camera. SetCameras() replaces
// the set at run time with the same syntax.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sdksim {

enum class Family { Sensilo, Pendric, Usb };

// One present camera.
struct DeviceInfo {
    Family family = Family::Sensilo;
    std::string name;          // SDK device name; for USB cameras "usb-<n>"
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    int modelId = -1;          // simulated sensor model (camera type for USB cameras)
    bool connected = true;     // USB: false for a device that failed to enumerate
};

// What the simulation currently holds for a camera (for tests).
struct DeviceState {
    bool present = false;
    bool streaming = false;
    int resolution = 0;
    int width = 0;
    int height = 0;
    int rawDepth = 8;
    float exposureMs = 0;      // SDK units
    int analogGain = 0;
    int gainBlue = 0, gainGreen = 0, gainRed = 0;
    int flip = 0;
    int pixelClock = 0;
    bool autoExposure = false;
    bool continuousWhiteBalance = false;
    bool cooled = false;
    float temperature = 0;
    bool histogram = false;
    int imageFormat = 0;
    std::uint32_t framesDelivered = 0;
};

// Replaces the present cameras (LUMIQO_SIM_CAMERAS syntax). Returns false and
// leaves the set unchanged on a syntax error (message in *error).
bool SetCameras(const std::string& spec, std::string* error = nullptr);
// Back to LUMIQO_SIM_CAMERAS; clears scripts, fed frames, the call log, the clock
// override and pacing changes.
void ResetAll();
std::vector<DeviceInfo> Devices(Family family);
// Hot-plug: one entry of the syntax; returns the new device name ("" on error).
std::string Plug(const std::string& entry);
bool Unplug(const std::string& name);
DeviceState State(const std::string& name);

// Scripted results. The next GetRawData calls of the device return these codes in
// turn (frames are written for 0, 1, 3 and 5), without waiting.
void ScriptGrabResults(const std::string& name, const std::vector<int>& codes);
// The next `times` calls of `function` (name without the Hd prefix, e.g.
// "SetResolution") for the device return `result` without effect. name "" matches
// every device and the calls that take no device name.
void ScriptFailure(const std::string& name, const std::string& function, int result, int times = 1);
void ClearScripts();

// Frame pacing: on (default), GetRawData waits for the frame time of exposure and
// pixel clock (at most ~200 ms per call); off, a frame is ready at every call.
void SetPacing(bool realTime);
// The next frame of the device is a trigger frame (GetRawData answers 1).
void FireTrigger(const std::string& name);
// Defocus of the specimen in pixels (0 sharp).
void SetDefocus(const std::string& name, int radius);
// Memory checks: every device forgets the specimens it rendered (a few per device,
// by resolution), so two quiet moments compare alike; frames render them again.
void DropRenderCaches();

// Benchmarks and tests: render one raw frame of the device's current settings;
// and feed pre-made raw frames that GetRawData then hands out in turn (copying),
// answering a scripted frame code when one is pending, else 0.
bool RenderRawFrame(const std::string& name, std::vector<std::uint8_t>& out);
void FeedFrames(const std::string& name, std::vector<std::vector<std::uint8_t>> frames);

// Call log: "Function(arg,arg)" per SDK call, device name left out.
void SetCallLogging(bool on);
std::vector<std::string> CallLog();
void ClearCallLog();

// Clock in milliseconds for cooling and timing; null restores the steady clock.
void SetClock(std::function<std::int64_t()> nowMs);

// USB devices of the simulation, in bus order, for the USB bus scan.
struct UsbDevice {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    bool connected = true;
};
std::vector<UsbDevice> UsbDevices();

} // namespace sdksim
