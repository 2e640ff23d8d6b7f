/*
 * Keeps the list of simulated devices and builds it from a text spec. ParseCameraSpec makes the
 * entries for the environment, SetCameras and Plug; lookups then hand out shared pointers, so a
 * camera can outlive its place in the list. mu_ guards the entries, the initialised flags and the
 * scripted failures, logMu_ the call log and gClockMu the replaceable clock. Cameras are suspended
 * or unplugged after mu_ is released, and a change of the list ends with PublishUsb, which must be
 * called without mu_. The free functions at the end mostly forward to the single Registry.
 */
#include "Registry.h"

#include "UsbTree.h"

#include "sdk/UsbIds.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>

namespace sdksim {
namespace {

std::atomic<bool> gPacing{true};
std::mutex gClockMu;
std::function<std::int64_t()> gClock;

// Empty parts are kept, so "a,,b" gives three parts and an empty string gives one. ParseCameraSpec
// relies on this to reject a stray comma.
std::vector<std::string> Split(const std::string& s, char sep)
{
    std::vector<std::string> parts;
    std::string cur;
    for (char ch : s) {
        if (ch == sep) {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += ch;
        }
    }
    parts.push_back(cur);
    return parts;
}

std::string Trim(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// Accepts 0 to 65535 with no text after the number, and leaves out untouched on failure. A number
// too large for long is clamped by strtol to a limit of long, which the range test then refuses.
bool ParseInt(const std::string& s, int base, int& out)
{
    if (s.empty()) return false;
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, base);
    if (*end != '\0' || v < 0 || v > 0xFFFF) return false;
    out = int(v);
    return true;
}

// The 0x prefix is required, since it is what tells a vendor id from a decimal model number in a
// spec: "0x0547" gives 1351, while "0547" is refused here.
bool ParseHexId(const std::string& s, int& out)
{
    if (s.size() < 3 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X')) return false;
    return ParseInt(s.substr(2), 16, out);
}

// Device names must stay printable and free of the separators of the syntax.
bool ValidName(const std::string& n)
{
    if (n.empty() || n.size() > 64) return false;
    // Bytes above 127 fail whether char is signed or not: they are negative in one case and not
    // below 127 in the other.
    return std::all_of(n.begin(), n.end(), [](char c) { return c > ' ' && c < 127 && c != ',' && c != '='; });
}

} // namespace

// The variable is read again on each call. Unset, empty or with trailing text ("250ms") it gives
// 0; a number is clamped to between 0 and one hour.
int StillWriteMs()
{
    const char* v = std::getenv("LUMIQO_SIM_STILL_WRITE_MS");
    if (!v || !*v) return 0;
    char* end = nullptr;
    const long ms = std::strtol(v, &end, 10);
    return *end == '\0' ? int(std::clamp(ms, 0L, 3600000L)) : 0;
}

// The steady clock has no defined starting point, so only differences between two readings mean
// anything.
std::int64_t SteadyMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::int64_t NowMs()
{
    {
        std::lock_guard<std::mutex> lk(gClockMu);
        // The installed clock runs with gClockMu held, so it must not call NowMs or SetClock
        // itself.
        if (gClock) return gClock();
    }
    return SteadyMicros() / 1000;
}

bool PacingEnabled() { return gPacing.load(); }

// Set nodes do not move and nothing is erased from the pool, so the pointer stays valid after the
// device is gone, and equal texts give the same pointer.
const char* Intern(const std::string& text)
{
    static std::mutex mu;
    static std::set<std::string> pool;
    std::lock_guard<std::mutex> lk(mu);
    return pool.insert(text).first->c_str();
}

// An empty spec means the default camera and "none" an empty list; otherwise entries are separated
// by commas, as in "sensilo:5=left,usb:0x0547:0x1234:off". On failure out may hold the entries
// read before the bad one, so callers must not use it.
bool ParseCameraSpec(const std::string& specIn, std::vector<Entry>& out, std::string* error)
{
    auto fail = [&](const std::string& msg) {
        if (error) *error = msg;
        return false;
    };
    out.clear();
    const std::string spec = Trim(specIn);
    if (spec.empty()) {
        const SimModel& m = DefaultModel();
        Entry e;
        e.info = DeviceInfo{Family::Sensilo, "SL0005.1", m.vendorId, m.productId, m.modelId, true};
        e.camera = std::make_shared<SimCamera>(m, e.info.name);
        out.push_back(std::move(e));
        return true;
    }
    if (spec == "none") return true;
    std::set<std::string> names;
    int usbCount = 0;
    for (const std::string& raw : Split(spec, ',')) {
        std::string item = Trim(raw);
        std::string name;
        // The name is cut off before the split at colons, so a name may itself contain a colon. A
        // second equals sign ends up in the name and fails ValidName.
        if (const auto eq = item.find('='); eq != std::string::npos) {
            name = Trim(item.substr(eq + 1));
            item = Trim(item.substr(0, eq));
            if (!ValidName(name)) return fail("bad device name in \"" + raw + "\"");
        }
        const std::vector<std::string> tok = Split(item, ':');
        if (tok.size() < 2) return fail("entry without family and model: \"" + raw + "\"");
        Family family;
        if (tok[0] == "sensilo")
            family = Family::Sensilo;
        else if (tok[0] == "pendric")
            family = Family::Pendric;
        else if (tok[0] == "usb")
            family = Family::Usb;
        else
            return fail("unknown family \"" + tok[0] + "\"");
        SimModel model;
        bool connected = true;
        int vid = 0, pid = 0, id = 0;
        if (ParseHexId(tok[1], vid)) {
            if (tok.size() < 3 || !ParseHexId(tok[2], pid)) return fail("product id missing in \"" + raw + "\"");
            // Only a usb entry may be listed as not connected; any other fourth part is an error.
            if (tok.size() == 4 && tok[3] == "off" && family == Family::Usb)
                connected = false;
            else if (tok.size() > 3)
                return fail("unexpected text in \"" + raw + "\"");
            // The casts lose nothing, as ParseInt has limited both ids to 16 bits.
            model = ModelForIds(family, std::uint16_t(vid), std::uint16_t(pid));
        } else if (ParseInt(tok[1], 10, id) && tok.size() == 2) {
            const SimModel* m = FindModel(family, id);
            if (!m) return fail("no simulated model " + tok[1] + " in family " + tok[0]);
            model = *m;
        } else {
            return fail("bad model in \"" + raw + "\"");
        }
        Entry e;
        e.info.family = family;
        e.info.vendorId = model.vendorId;
        e.info.productId = model.productId;
        e.info.modelId = model.modelId;
        e.info.connected = connected;
        if (family == Family::Usb) {
            // Usb entries are numbered in spec order, whatever name was given. One that is off or
            // of unknown type gets no camera, so users of the list must test the pointer.
            e.info.name = "usb-" + std::to_string(++usbCount);
            // A driver camera of a known type has a sensor its driver library reads.
            if (model.modelId >= 0 && connected) e.camera = std::make_shared<SimCamera>(model, e.info.name);
        } else {
            if (name.empty()) {
                char prefix[32];
                // A negative model id marks ids without a known model, so the name is built from
                // the ids, as in SLX05471234; model 5 gives SL0005.
                if (model.modelId < 0)
                    std::snprintf(prefix, sizeof prefix, "%sX%04X%04X", family == Family::Sensilo ? "SL" : "PD",
                                  unsigned(model.vendorId), unsigned(model.productId));
                else
                    std::snprintf(prefix, sizeof prefix, "%s%04d", family == Family::Sensilo ? "SL" : "PD", model.modelId);
                // Takes the first number not yet used in this spec: two "pendric:5" entries become
                // PD0005.1 and PD0005.2.
                for (int n = 1;; ++n) {
                    name = std::string(prefix) + "." + std::to_string(n);
                    if (!names.count(name)) break;
                }
            }
            if (names.count(name)) return fail("device name \"" + name + "\" used twice");
            names.insert(name);
            e.info.name = name;
            e.camera = std::make_shared<SimCamera>(model, name);
        }
        out.push_back(std::move(e));
    }
    return true;
}

// The first call builds the registry, reads the environment and publishes the USB list.
// Initialisation of the local static is thread-safe, but nothing run by the constructor may call
// Get again.
Registry& Registry::Get()
{
    static Registry r;
    return r;
}

Registry::Registry()
{
    entries_ = LoadEnvironment();
    PublishUsb();
}

void Registry::PublishUsb()
{
    // The list is read and written out under one lock. Otherwise two threads could each take a
    // copy and the older one be written last. Usb() locks mu_ in turn, so the order is usbTreeMu_,
    // then mu_.
    std::lock_guard<std::mutex> lk(usbTreeMu_);
    UsbTree::Get().Write(Usb());
}

std::vector<Entry> Registry::LoadEnvironment()
{
    const char* env = std::getenv("LUMIQO_SIM_CAMERAS");
    std::vector<Entry> e;
    std::string error;
    if (!ParseCameraSpec(env ? env : "", e, &error)) {
        std::fprintf(stderr, "LUMIQO_SIM_CAMERAS: %s; using the default camera\n", error.c_str());
        // Parsing again clears the entries left over from the failed attempt.
        ParseCameraSpec("", e, nullptr);
    }
    return e;
}

std::shared_ptr<SimCamera> Registry::Find(Family family, const char* name)
{
    if (!name) return nullptr;
    std::lock_guard<std::mutex> lk(mu_);
    for (const Entry& e : entries_)
        if (e.info.family == family && e.camera && e.info.name == name) return e.camera;
    return nullptr;
}

int Registry::Count(Family family)
{
    std::lock_guard<std::mutex> lk(mu_);
    // The Usb test must come first: that family has no initialised state, and SetInitialised
    // ignores it too.
    if (family == Family::Usb || !initialised_[int(family)]) return 0;
    return int(std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.info.family == family; }));
}

// The index counts only devices of this family, because it is decremented after the family test
// has passed. With SL, PD, PD and index 1, the first PD lowers it to 0 and the second is returned.
// Interning keeps the pointer valid after an unplug.
const char* Registry::NameAt(Family family, int index)
{
    std::lock_guard<std::mutex> lk(mu_);
    if (family == Family::Usb || !initialised_[int(family)] || index < 0) return nullptr;
    for (const Entry& e : entries_)
        if (e.info.family == family && index-- == 0) return Intern(e.info.name);
    return nullptr;
}

std::optional<DeviceInfo> Registry::Info(Family family, const char* name)
{
    if (!name) return std::nullopt;
    std::lock_guard<std::mutex> lk(mu_);
    for (const Entry& e : entries_)
        if (e.info.family == family && e.info.name == name) return e.info;
    return std::nullopt;
}

void Registry::SetInitialised(Family family, bool on)
{
    if (family == Family::Usb) return;
    // The cameras are collected under the lock and suspended after it, so other lookups do not
    // wait for them. The shared pointers keep them alive meanwhile.
    std::vector<std::shared_ptr<SimCamera>> stop;
    {
        std::lock_guard<std::mutex> lk(mu_);
        initialised_[int(family)] = on;
        if (!on)
            for (const Entry& e : entries_)
                if (e.info.family == family && e.camera) stop.push_back(e.camera);
    }
    for (auto& c : stop) c->Suspend();
}

// The spec is parsed in full before anything is installed, so a bad one leaves the current devices
// running.
bool Registry::Replace(const std::string& spec, std::string* error)
{
    std::vector<Entry> fresh;
    if (!ParseCameraSpec(spec, fresh, error)) return false;
    Install(std::move(fresh));
    return true;
}

void Registry::Install(std::vector<Entry> fresh)
{
    std::vector<Entry> old;
    {
        std::lock_guard<std::mutex> lk(mu_);
        old.swap(entries_);
        entries_ = std::move(fresh);
    }
    // Whoever still holds a camera of the old set sees it unplugged.
    for (Entry& e : old)
        if (e.camera) e.camera->Unplug();
    PublishUsb();
}

void Registry::Reset()
{
    Install(LoadEnvironment());
    ClearFailures();
    // Logging goes off before the log is cleared; the other way round, a call on another thread
    // could add a line in between.
    SetLogging(false);
    ClearLog();
    gPacing = true;
    std::lock_guard<std::mutex> lk(gClockMu);
    gClock = nullptr;
}

std::vector<DeviceInfo> Registry::Devices(Family family)
{
    std::lock_guard<std::mutex> lk(mu_);
    std::vector<DeviceInfo> out;
    for (const Entry& e : entries_)
        if (e.info.family == family) out.push_back(e.info);
    return out;
}

std::string Registry::Plug(const std::string& entry)
{
    const std::string name = Add(entry);
    // Add has released mu_ by now, which PublishUsb needs, since it takes that lock itself.
    if (!name.empty()) PublishUsb();
    return name;
}

// Takes exactly one entry and returns its final name, or an empty string if refused. "none" is
// refused because it parses to no entry.
std::string Registry::Add(const std::string& entry)
{
    if (entry.find(',') != std::string::npos) return {};
    std::vector<Entry> parsed;
    if (!ParseCameraSpec(entry, parsed, nullptr) || parsed.size() != 1) return {};
    Entry e = std::move(parsed.front());
    std::lock_guard<std::mutex> lk(mu_);
    // Names are unique across the present set: count on past the ones taken.
    if (e.info.family == Family::Usb) {
        int n = 0;
        for (const Entry& x : entries_)
            if (x.info.family == Family::Usb) ++n;
        // The number is the count of usb entries plus one. With only usb-2 left, this gives usb-2
        // again, and the search below turns it into usb-2.2.
        e.info.name = "usb-" + std::to_string(n + 1);
        // A camera receives its name when it is built, so a renamed entry needs a new one.
        if (e.camera) e.camera = std::make_shared<SimCamera>(e.camera->model(), e.info.name);
    }
    auto taken = [&](const std::string& n) {
        return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& x) { return x.info.name == n; });
    };
    if (taken(e.info.name)) {
        const std::string base = e.info.name.substr(0, e.info.name.rfind('.'));
        // A name the caller chose is refused when taken, not changed; only generated names count
        // on, from SL0005.1 to SL0005.2.
        if (entry.find('=') != std::string::npos) return {};
        for (int n = 2;; ++n) {
            const std::string candidate = base + "." + std::to_string(n);
            if (!taken(candidate)) {
                e.info.name = candidate;
                break;
            }
        }
        if (e.camera) e.camera = std::make_shared<SimCamera>(e.camera->model(), e.info.name);
    }
    entries_.push_back(e);
    return e.info.name;
}

bool Registry::Unplug(const std::string& name)
{
    std::shared_ptr<SimCamera> cam;
    {
        std::lock_guard<std::mutex> lk(mu_);
        auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.info.name == name; });
        if (it == entries_.end()) return false;
        // This copy keeps the camera alive past the erase, so it can be unplugged without the
        // lock.
        cam = it->camera;
        entries_.erase(it);
    }
    if (cam) cam->Unplug();
    PublishUsb();
    return true;
}

// The first match in list order wins, and name is written only when a camera is found.
std::shared_ptr<SimCamera> Registry::FindUsbType(int type, std::string* name)
{
    std::lock_guard<std::mutex> lk(mu_);
    for (const Entry& e : entries_)
        if (e.info.family == Family::Usb && e.camera && e.info.modelId == type) {
            if (name) *name = e.info.name;
            return e.camera;
        }
    return nullptr;
}

std::shared_ptr<SimCamera> Registry::FindAny(const std::string& name)
{
    std::lock_guard<std::mutex> lk(mu_);
    for (const Entry& e : entries_)
        if (e.camera && e.info.name == name) return e.camera;
    return nullptr;
}

std::vector<std::shared_ptr<SimCamera>> Registry::Cameras()
{
    std::lock_guard<std::mutex> lk(mu_);
    std::vector<std::shared_ptr<SimCamera>> out;
    for (const Entry& e : entries_)
        if (e.camera) out.push_back(e.camera);
    return out;
}

std::vector<UsbDevice> Registry::Usb()
{
    std::lock_guard<std::mutex> lk(mu_);
    std::vector<UsbDevice> out;
    for (const Entry& e : entries_)
        if (e.info.family == Family::Usb) out.push_back(UsbDevice{e.info.vendorId, e.info.productId, e.info.connected});
    return out;
}

// Uses up one repeat of the oldest matching entry; an empty device name matches any device. An
// entry added with times 2 answers two calls and is then removed.
std::optional<int> Registry::TakeFailure(const std::string& device, const std::string& function)
{
    std::lock_guard<std::mutex> lk(mu_);
    if (!anyFailures_) return std::nullopt;
    for (auto it = failures_.begin(); it != failures_.end(); ++it)
        if (it->function == function && (it->device.empty() || it->device == device)) {
            // The result is copied first because erase invalidates the iterator; returning at once
            // means it is not advanced afterwards.
            const int r = it->result;
            if (--it->times <= 0) failures_.erase(it);
            anyFailures_ = !failures_.empty();
            return r;
        }
    return std::nullopt;
}

void Registry::AddFailure(const std::string& device, const std::string& function, int result, int times)
{
    // Without this test an entry with times 0 would still fire once, since TakeFailure decrements
    // before it compares.
    if (times <= 0) return;
    std::lock_guard<std::mutex> lk(mu_);
    failures_.push_back(Failure{device, function, result, times});
    anyFailures_ = true;
}

void Registry::ClearFailures()
{
    std::lock_guard<std::mutex> lk(mu_);
    failures_.clear();
    anyFailures_ = false;
}

void Registry::SetLogging(bool on)
{
    std::lock_guard<std::mutex> lk(logMu_);
    logging_ = on;
}

void Registry::Log(std::string line)
{
    std::lock_guard<std::mutex> lk(logMu_);
    // Lines are dropped while logging is off, but switching it off keeps those already collected.
    if (logging_) log_.push_back(std::move(line));
}

std::vector<std::string> Registry::LogLines()
{
    std::lock_guard<std::mutex> lk(logMu_);
    return log_;
}

void Registry::ClearLog()
{
    std::lock_guard<std::mutex> lk(logMu_);
    log_.clear();
}

// ---------------------------------------------------------------- control API

bool SetCameras(const std::string& spec, std::string* error) { return Registry::Get().Replace(spec, error); }
void ResetAll()
{
    Registry::Get().Reset();
}
std::vector<DeviceInfo> Devices(Family family) { return Registry::Get().Devices(family); }
std::string Plug(const std::string& entry) { return Registry::Get().Plug(entry); }
bool Unplug(const std::string& name) { return Registry::Get().Unplug(name); }

DeviceState State(const std::string& name)
{
    auto cam = Registry::Get().FindAny(name);
    // An unknown name, or a device without a camera, gives a default state and not an error.
    return cam ? cam->State() : DeviceState{};
}

void ScriptGrabResults(const std::string& name, const std::vector<int>& codes)
{
    if (auto cam = Registry::Get().FindAny(name)) cam->ScriptGrabResults(codes);
}

void ScriptFailure(const std::string& name, const std::string& function, int result, int times)
{
    std::string fn = function;
    // Failures are stored without the prefix: "HdSetExposure" and "SetExposure" script the same
    // function.
    if (fn.rfind("Hd", 0) == 0) fn.erase(0, 2);
    Registry::Get().AddFailure(name, fn, result, times);
}

void ClearScripts()
{
    // Clears the scripted failures only; grab codes already passed to a camera are not touched
    // here.
    Registry::Get().ClearFailures();
}

void SetPacing(bool realTime) { gPacing = realTime; }

void FireTrigger(const std::string& name)
{
    if (auto cam = Registry::Get().FindAny(name)) cam->FireTrigger();
}

void DropRenderCaches()
{
    // Cameras() returns a copy, so the loop runs without holding mu_.
    for (const auto& cam : Registry::Get().Cameras()) cam->DropRenderCaches();
}

void SetDefocus(const std::string& name, int radius)
{
    if (auto cam = Registry::Get().FindAny(name)) cam->SetDefocus(radius);
}

bool RenderRawFrame(const std::string& name, std::vector<std::uint8_t>& out)
{
    auto cam = Registry::Get().FindAny(name);
    return cam && cam->RenderRawFrame(out);
}

void FeedFrames(const std::string& name, std::vector<std::vector<std::uint8_t>> frames)
{
    if (auto cam = Registry::Get().FindAny(name)) cam->FeedFrames(std::move(frames));
}

void SetCallLogging(bool on) { Registry::Get().SetLogging(on); }
std::vector<std::string> CallLog() { return Registry::Get().LogLines(); }
void ClearCallLog() { Registry::Get().ClearLog(); }

// An empty function brings back the steady clock. Times from the two clocks must not be compared,
// as their starting points differ.
void SetClock(std::function<std::int64_t()> nowMs)
{
    std::lock_guard<std::mutex> lk(gClockMu);
    gClock = std::move(nowMs);
}

std::vector<UsbDevice> UsbDevices() { return Registry::Get().Usb(); }

} // namespace sdksim
