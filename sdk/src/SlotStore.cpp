/*
 * Stores camera configuration slots as text, with one line for the current slot number and one
 * line of name=value pairs for each filled slot. Saving and loading both go through VisitSettings,
 * which hands each field with its name to a callback, and the field's type then selects the
 * matching Write or Parse overload. Loading is lenient and skips what it cannot read. Saving
 * writes a complete new file beside the old one and renames it into place, so a failed write
 * leaves the previous file as it was.
 */
#include "SlotStore.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <system_error>

namespace sdksim {
namespace {

// Every setting a slot keeps, by name, for reading and writing alike.
template <class Visit>
void VisitSettings(CameraSettings& s, Visit&& v)
{
    // These names are the file format. Renaming one makes the value in existing files go
    // unrecognised, so that setting returns to its default; reordering them does no harm, because
    // reading matches by name.
    v("rawDepth", s.rawDepth);
    v("flip", s.flip);
    v("pixelClock", s.pixelClock);
    v("exposure", s.exposure);
    v("autoExposure", s.autoExposure);
    v("aeTarget", s.aeTarget);
    v("analogGain", s.analogGain);
    v("blackLevel", s.blackLevel);
    for (int k = 0; k < 3; ++k) v("gain" + std::to_string(k), s.gain[k]);
    v("awbContinuous", s.awbContinuous);
    v("colorTemperature", s.colorTemperature);
    v("gamma", s.gamma);
    for (int k = 0; k < 3; ++k) v("gammaEx" + std::to_string(k), s.gammaEx[k]);
    v("contrast", s.contrast);
    v("saturation", s.saturation);
    v("colorEnhancement", s.colorEnhancement);
    v("monochrome", s.monochrome);
    v("flatField", s.flatField);
    v("defectCorrection", s.defectCorrection);
    v("filter", s.filter);
    v("shiftOperator", s.shiftOperator);
    v("sharpness", s.sharpness);
    v("denoise", s.denoise);
    for (int k = 0; k < 3; ++k) {
        v("stretchLow" + std::to_string(k), s.stretchLow[k]);
        v("stretchHigh" + std::to_string(k), s.stretchHigh[k]);
        v("stretchAuto" + std::to_string(k), s.stretchAuto[k]);
    }
}

void Write(std::ostream& out, const std::string& name, int value) { out << ' ' << name << '=' << value; }
void Write(std::ostream& out, const std::string& name, bool value) { out << ' ' << name << '=' << (value ? 1 : 0); }
void Write(std::ostream& out, const std::string& name, float value)
{
    // Nine significant digits are enough for a float to read back as exactly the same value; 0.1f
    // is written as 0.100000001.
    out << ' ' << name << '=' << std::setprecision(9) << value;
}

// A number of the file: whole text only, within int range.
bool Parse(const std::string& text, int& out)
{
    // strtol sets errno on overflow but does not clear it on success, so an old error would
    // otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // Empty text needs its own test, because strtol would stop at the terminator and report 0.
    // Text such as "12x" fails because parsing stops at the x. On failure the output keeps its old
    // value.
    if (text.empty() || *end != '\0' || errno != 0 || v < -1000000000L || v > 1000000000L) return false;
    out = int(v);
    return true;
}
bool Parse(const std::string& text, bool& out)
{
    int v = 0;
    if (!Parse(text, v) || (v != 0 && v != 1)) return false;
    out = v == 1;
    return true;
}
bool Parse(const std::string& text, float& out)
{
    errno = 0;
    char* end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
    // Written as a negated range test so that NaN is rejected too, since comparisons with NaN are
    // false.
    if (text.empty() || *end != '\0' || errno != 0 || !(v >= 0.f && v <= 1.0e9f)) return false;
    out = v;
    return true;
}

// "slot <n> name=value ...": the slot's settings over the defaults of a fresh slot.
void ReadSlotLine(std::istringstream& in, SlotArray& slots)
{
    int slot = -1;
    if (!(in >> slot) || slot < 0 || slot >= kConfigurationSlots) return;
    CameraSettings s;
    std::string pair;
    while (in >> pair) {
        const std::size_t eq = pair.find('=');
        if (eq == std::string::npos) continue;
        const std::string name = pair.substr(0, eq), value = pair.substr(eq + 1);
        VisitSettings(s, [&](const std::string& key, auto& field) {
            // The result of Parse is ignored on purpose: a bad value leaves the field at its
            // default, and an unknown name matches no key.
            if (key == name) Parse(value, field);
        });
    }
    // Assigned once the line is used up, so a second line for the same slot replaces the first
    // instead of merging with it.
    slots[std::size_t(slot)] = s;
}

} // namespace

std::string SlotFilePath(const std::string& deviceName)
{
    // Only names that are plain file names: a device name never reaches outside
    // the folder.
    if (deviceName.empty() || deviceName.find('/') != std::string::npos || deviceName == "." || deviceName == "..")
        return {};
    std::filesystem::path base;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // A relative XDG_DATA_HOME is passed over in favour of HOME, and with no absolute path in
    // either the result is empty.
    if (dataHome && dataHome[0] == '/') base = dataHome;
    else if (home && home[0] == '/') base = std::filesystem::path(home) / ".local/share";
    else return {};
    return (base / "Lumiqo" / "SimulatedCameras" / (deviceName + ".slots")).string();
}

// Slots that the file does not mention keep what the caller passed in, as nothing is cleared
// first.
void LoadSlots(const std::string& path, SlotArray& slots, int& current)
{
    if (path.empty()) return;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream in(line);
        std::string word;
        in >> word;
        if (word == "slot") {
            ReadSlotLine(in, slots);
        } else if (word == "current") {
            int slot = -1;
            if (in >> slot && slot >= 0 && slot < kConfigurationSlots) current = slot;
        }
    }
}

bool SaveSlots(const std::string& path, const SlotArray& slots, int current)
{
    if (path.empty()) return false;
    std::error_code error;
    const std::filesystem::path target(path);
    // A failure here is not checked, because opening the temporary file then fails as well and
    // returns false.
    std::filesystem::create_directories(target.parent_path(), error);
    const std::string temporary = path + ".tmp";
    {
        // The enclosing block closes the stream before the rename below.
        std::ofstream out(temporary, std::ios::trunc);
        if (!out) return false;
        out << "current " << current << '\n';
        for (int i = 0; i < kConfigurationSlots; ++i) {
            if (!slots[std::size_t(i)]) continue;
            // VisitSettings takes a mutable reference, so it works on a copy of the const slot.
            CameraSettings s = *slots[std::size_t(i)];
            out << "slot " << i;
            VisitSettings(s, [&](const std::string& key, auto& field) { Write(out, key, field); });
            out << '\n';
        }
        // Flushing brings out late errors such as a full disk while the old file is still in
        // place.
        out.flush();
        if (!out) {
            std::filesystem::remove(temporary, error);
            return false;
        }
    }
    std::filesystem::rename(temporary, target, error);
    return !error;
}

} // namespace sdksim
