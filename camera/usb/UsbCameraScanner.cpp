/*
 * Control runs from FindCameraType through ScanHostControllers to ScanHub and ScanHubPorts, and
 * the last two call each other for as long as a port holds another hub. MapProductId sets
 * cameraType on a match, and ScanHubPorts keeps its result in found, which ends the loops at every
 * depth. Nothing here clears found, so a repeated search on the same object after a hit returns
 * the earlier type. Unreadable attributes and absent directories count as no device, not as
 * errors.
 */
#include "UsbCameraScanner.h"

#include "sdk/UsbIds.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr const char* kSystemRoot = "/sys/bus/usb/devices";

std::mutex gRootMu;
std::string gDefaultRoot;   // guarded by gRootMu

std::string DefaultRoot()
{
    {
        // The inner block releases the lock before the environment is read; the returned string is
        // copied while it is still held.
        std::lock_guard<std::mutex> lk(gRootMu);
        if (!gDefaultRoot.empty()) return gDefaultRoot;
    }
    const char* root = std::getenv(USB_SYSFS_ROOT_VARIABLE);
    return root && *root ? std::string(root) : std::string(kSystemRoot);
}

// The driver camera models: product id and camera type, all under USB_VID_FIRST.
struct IdEntry {
    std::uint16_t productId;
    int cameraType;
};
constexpr IdEntry kIdTable[] = {
    {USB_PID_DRIVER_1, 1},  {USB_PID_DRIVER_2, 2},   {USB_PID_DRIVER_3, 3},   {USB_PID_DRIVER_5, 5},
    {USB_PID_DRIVER_7, 7},  {USB_PID_DRIVER_8, 8},   {USB_PID_DRIVER_9, 9},   {USB_PID_DRIVER_11, 11},
    {USB_PID_DRIVER_12, 12}, {USB_PID_DRIVER_13, 13}, {USB_PID_DRIVER_20, 20},
};

bool IsDirectory(const std::string& path)
{
    // stat follows symbolic links, which matters because sysfs lists its devices as links to
    // directories.
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// First line of a sysfs attribute; false when it cannot be read.
bool ReadAttribute(const std::string& path, std::string& out)
{
    std::ifstream f(path);
    if (!f) return false;
    // An empty file leaves out empty and still returns true, so ReadNumber tests for empty text
    // itself.
    std::getline(f, out);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ')) out.pop_back();
    return true;
}

// The whole text must be a number: in base 16 "1d6b" gives 7531, while "12x" in base 10 returns
// false but leaves 12 in out.
bool ReadNumber(const std::string& path, int base, long& out)
{
    std::string text;
    if (!ReadAttribute(path, text) || text.empty()) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an old error would look like a failure
    // here.
    errno = 0;
    out = std::strtol(text.c_str(), &end, base);
    return errno == 0 && end && *end == '\0';
}

struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};

} // namespace

// The root is fixed at construction; a later SetDefaultRoot reaches only scanners made after it.
CUsbCameraScanner::CUsbCameraScanner() : root_(DefaultRoot()) {}

CUsbCameraScanner::CUsbCameraScanner(std::string root) : root_(std::move(root)) {}

CUsbCameraScanner::~CUsbCameraScanner() = default;

void CUsbCameraScanner::SetDefaultRoot(const std::string& root)
{
    std::lock_guard<std::mutex> lk(gRootMu);
    gDefaultRoot = root;
}

int CUsbCameraScanner::FindCameraType()
{
    if (ScanHostControllers() == 0) cameraType = -1;
    return cameraType;
}

int CUsbCameraScanner::ScanHostControllers()
{
    std::vector<int> buses;
    if (std::unique_ptr<DIR, DirCloser> dir{::opendir(root_.c_str())}) {
        while (const dirent* e = ::readdir(dir.get())) {
            const std::string name = e->d_name;
            if (name.size() < 4 || name.compare(0, 3, "usb") != 0) continue;
            char* end = nullptr;
            const long bus = std::strtol(name.c_str() + 3, &end, 10);
            if (*end == '\0' && bus > 0 && bus < 100000) buses.push_back(int(bus));
        }
    }
    // readdir promises no order; sorting makes the lowest bus win when several hold a matching
    // camera.
    std::sort(buses.begin(), buses.end());
    for (int bus : buses) {
        const std::string hub = GetRootHubName(bus);
        if (!hub.empty()) ScanHub(hub);
        if (found) break;
    }
    return found;
}

void CUsbCameraScanner::ScanHub(const std::string& hubName)
{
    const std::string dir = root_ + "/" + hubName;
    // An empty name would give the tree's own root, which is a directory, so the name is tested
    // too.
    if (hubName.empty() || !IsDirectory(dir)) return;
    long ports = 0;
    if (!ReadNumber(dir + "/maxchild", 10, ports)) {
        // Older trees lack maxchild: take the highest port that has a device.
        ports = 0;
        // Gaps do not end the search: devices on ports 1 and 4 give 4.
        for (unsigned p = 1; p <= 31; ++p)
            if (IsDirectory(root_ + "/" + PortDevice(hubName, p))) ports = p;
    }
    if (ports > 0) ScanHubPorts(hubName, unsigned(std::min(ports, 255L)));
}

void CUsbCameraScanner::ScanHubPorts(const std::string& hubName, unsigned portCount)
{
    for (unsigned port = 1; port <= portCount && !found; ++port) {
        const std::string dev = root_ + "/" + PortDevice(hubName, port);
        if (!IsDirectory(dev)) continue;   // nothing on this port
        long vendor = 0, product = 0;
        const bool ids = ReadNumber(dev + "/idVendor", 16, vendor) && ReadNumber(dev + "/idProduct", 16, product);
        std::string authorized;
        // A missing authorized file counts as connected; only a value of "0" rules the device out.
        const bool connected = ids && !(ReadAttribute(dev + "/authorized", authorized) && authorized == "0");
        if (connected && !found) found = MapProductId(std::uint16_t(vendor), std::uint16_t(product));
        const std::string child = GetExternalHubName(hubName, port);
        if (!child.empty()) ScanHub(child);
    }
}

std::string CUsbCameraScanner::GetRootHubName(int bus) const
{
    const std::string name = "usb" + std::to_string(bus);
    return IsDirectory(root_ + "/" + name) ? name : std::string();
}

std::string CUsbCameraScanner::GetExternalHubName(const std::string& hubName, unsigned port) const
{
    const std::string name = PortDevice(hubName, port);
    long cls = 0;
    // Class 9 is the USB hub class; an unreadable class also means no hub.
    if (ReadNumber(root_ + "/" + name + "/bDeviceClass", 16, cls) && cls == 9) return name;
    return {};
}

int CUsbCameraScanner::MapProductId(std::uint16_t vendorId, std::uint16_t productId)
{
    if (vendorId != USB_VID_FIRST) return 0;
    for (const IdEntry& e : kIdTable)
        if (e.productId == productId) {
            cameraType = e.cameraType;
            return 1;
        }
    return 0;
}

std::string CUsbCameraScanner::PortDevice(const std::string& hubName, unsigned port) const
{
    // Port 4 of "usb1" is "1-4", and port 2 of that hub is "1-4.2".
    if (hubName.compare(0, 3, "usb") == 0) return hubName.substr(3) + "-" + std::to_string(port);
    return hubName + "." + std::to_string(port);
}
