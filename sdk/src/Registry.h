// The process-wide set of simulated cameras, the SDK libraries' init state, the
// call log and scripted failures.
#pragma once

#include "SimCamera.h"
#include "sdk/SimControl.h"

#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace sdksim {

struct Entry {
    DeviceInfo info;
    std::shared_ptr<SimCamera> camera;   // null for USB devices
};

// Parses LUMIQO_SIM_CAMERAS syntax into entries; false with a message on error.
bool ParseCameraSpec(const std::string& spec, std::vector<Entry>& out, std::string* error);

class Registry {
public:
    static Registry& Get();

    std::shared_ptr<SimCamera> Find(Family family, const char* name);
    // Enumeration (empty before the family's InitDevice).
    int Count(Family family);
    const char* NameAt(Family family, int index);
    std::optional<DeviceInfo> Info(Family family, const char* name);
    void SetInitialised(Family family, bool on);

    bool Replace(const std::string& spec, std::string* error);
    void Reset();
    std::vector<DeviceInfo> Devices(Family family);
    std::string Plug(const std::string& entry);
    bool Unplug(const std::string& name);
    std::shared_ptr<SimCamera> FindAny(const std::string& name);
    std::vector<std::shared_ptr<SimCamera>> Cameras();
    // The first present driver camera of a camera type (its device name in *name).
    std::shared_ptr<SimCamera> FindUsbType(int type, std::string* name);
    std::vector<UsbDevice> Usb();

    // Scripted failure of a call (function name without "Hd"); consumes one use.
    std::optional<int> TakeFailure(const std::string& device, const std::string& function);
    void AddFailure(const std::string& device, const std::string& function, int result, int times);
    void ClearFailures();
    bool logging() const { return logging_; }
    void SetLogging(bool on);
    void Log(std::string line);
    std::vector<std::string> LogLines();
    void ClearLog();

private:
    Registry();
    std::vector<Entry> LoadEnvironment();
    void Install(std::vector<Entry> fresh);
    // Plug without the tree: the entry added under the lock, its name or "".
    std::string Add(const std::string& entry);
    // Rewrites the USB device tree from the present set.
    void PublishUsb();
    std::mutex mu_;
    std::mutex usbTreeMu_;   // one tree writer at a time, each with the latest set
    std::vector<Entry> entries_;
    bool initialised_[2] = {false, false};
    struct Failure {
        std::string device, function;
        int result = 0;
        int times = 0;
    };
    std::vector<Failure> failures_;
    bool anyFailures_ = false;
    bool logging_ = false;
    std::vector<std::string> log_;
    std::mutex logMu_;
};

// Interned text that stays valid for the process (names handed out by the SDKs).
const char* Intern(const std::string& text);

// Call bookkeeping of one SDK call: log line and scripted failure.
template <class... A>
std::optional<int> Enter(const char* function, const char* device, const A&... args)
{
    Registry& r = Registry::Get();
    if (r.logging()) {
        std::ostringstream os;
        os << function << '(';
        int i = 0;
        ((os << (i++ ? "," : "") << args), ...);
        os << ')';
        r.Log(os.str());
    }
    std::string fn(function);
    if (fn.rfind("Hd", 0) == 0) fn.erase(0, 2);
    return r.TakeFailure(device ? device : "", fn);
}

} // namespace sdksim
