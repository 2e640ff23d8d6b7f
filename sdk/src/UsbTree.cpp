// Writes the simulated USB devices as a sysfs-like device tree (see UsbTree.h).
#include "UsbTree.h"

#include "Registry.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sdksim {
namespace {

// Each write rebuilds the tree in place: the hub folder first, then one folder per device numbered
// by its position in the list, then the removal of folders numbered past the end, and last the
// hub's port count. UsbTree owns the temporary root folder, and an empty root_ marks that it could
// not be made, which turns later writes and the final removal into no-ops. Removal works from the
// fixed attribute list, so an attribute added to the writer must be added there too.
constexpr int kBus = 1;
// Every attribute a port folder may hold, for removing it again.
constexpr const char* kAttributes[] = {"idVendor", "idProduct", "bDeviceClass", "authorized", "maxchild"};

// An existing path counts as success, because every rewrite meets the folders of the one before.
// Only the last path component is made, so the parent must exist.
bool MakeFolder(const std::string& path)
{
    return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

// Replaces the attribute file at once: written beside it, then renamed over it.
bool WriteAttribute(const std::string& folder, const char* name, const std::string& value)
{
    const std::string path = folder + "/" + name;
    const std::string temp = folder + "/." + name + ".new";
    std::FILE* f = std::fopen(temp.c_str(), "w");
    if (!f) return false;
    const bool written = std::fputs((value + "\n").c_str(), f) >= 0;
    // Buffered output may fail only when flushed, so fclose is checked before the rename; on
    // failure the old attribute stays in place.
    if (std::fclose(f) != 0 || !written || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

// Lower-case and zero-padded: 0x5a3 gives "05a3".
std::string Hex4(std::uint16_t v)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04x", unsigned(v));
    return buf;
}

// rmdir removes only an empty folder, so a file missing from kAttributes would keep the folder
// alive.
void RemoveDevice(const std::string& folder)
{
    for (const char* a : kAttributes) std::remove((folder + "/" + a).c_str());
    ::rmdir(folder.c_str());
}

// Port number of a device folder on the bus ("1-<port>"), 0 for anything else.
int PortOf(const char* name)
{
    const std::string prefix = std::to_string(kBus) + "-";
    if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0) return 0;
    char* end = nullptr;
    const long port = std::strtol(name + prefix.size(), &end, 10);
    // The whole rest of the name must be a number from 1 to 255: "1-3" gives 3, while "1-",
    // "1-3.2" and "usb1" give 0.
    return (*end == '\0' && port > 0 && port < 256) ? int(port) : 0;
}

std::string TreeBase()
{
    for (const char* var : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* v = std::getenv(var);
        struct stat st{};
        if (v && *v && ::stat(v, &st) == 0 && S_ISDIR(st.st_mode) && ::access(v, W_OK) == 0) return v;
    }
    return "/tmp";
}

} // namespace

bool WriteUsbTree(const std::string& root, const std::vector<UsbDevice>& devices)
{
    if (root.empty() || !MakeFolder(root)) return false;
    const std::string hub = root + "/usb" + std::to_string(kBus);
    // The call stands left of "&& ok" from here on, so one failure does not skip the remaining
    // writes.
    bool ok = MakeFolder(hub);
    ok = WriteAttribute(hub, "idVendor", "1d6b") && ok;
    ok = WriteAttribute(hub, "idProduct", "0002") && ok;
    ok = WriteAttribute(hub, "bDeviceClass", "09") && ok;

    int port = 0;
    for (const UsbDevice& d : devices) {
        const std::string dev = root + "/" + std::to_string(kBus) + "-" + std::to_string(++port);
        ok = MakeFolder(dev) && ok;
        ok = WriteAttribute(dev, "idVendor", Hex4(d.vendorId)) && ok;
        ok = WriteAttribute(dev, "idProduct", Hex4(d.productId)) && ok;
        ok = WriteAttribute(dev, "bDeviceClass", "00") && ok;
        ok = WriteAttribute(dev, "authorized", d.connected ? "1" : "0") && ok;
    }
    // After a list of three shrinks to one, port is 1 and "1-2" and "1-3" go. Names are collected
    // first, so the folder does not change while it is being read.
    if (DIR* dir = ::opendir(root.c_str())) {
        std::vector<std::string> stale;
        while (const dirent* e = ::readdir(dir))
            if (PortOf(e->d_name) > port) stale.push_back(root + "/" + e->d_name);
        ::closedir(dir);
        for (const std::string& s : stale) RemoveDevice(s);
    }
    return WriteAttribute(hub, "maxchild", std::to_string(port)) && ok;
}

UsbTree& UsbTree::Get()
{
    static UsbTree tree;
    return tree;
}

UsbTree::UsbTree()
{
    std::string pattern = TreeBase() + "/lumiqo-usb-XXXXXX";
    // mkdtemp replaces the X characters inside pattern itself, which then holds the real path.
    if (::mkdtemp(pattern.data())) {
        root_ = pattern;
        // Still single-threaded: the simulation is set up while its library loads.
        ::setenv(USB_SYSFS_ROOT_VARIABLE, root_.c_str(), 1);
    } else {
        std::fprintf(stderr, "simulated USB devices: cannot make a folder in %s: %s\n", TreeBase().c_str(),
                     std::strerror(errno));
    }
}

UsbTree::~UsbTree()
{
    if (root_.empty()) return;
    if (DIR* dir = ::opendir(root_.c_str())) {
        std::vector<std::string> folders;
        while (const dirent* e = ::readdir(dir))
            if (e->d_name[0] != '.') folders.push_back(root_ + "/" + e->d_name);
        ::closedir(dir);
        // The hub folder goes this way too, as its attributes are all in kAttributes.
        for (const std::string& f : folders) RemoveDevice(f);
    }
    ::rmdir(root_.c_str());
}

void UsbTree::Write(const std::vector<UsbDevice>& devices)
{
    if (!root_.empty() && !WriteUsbTree(root_, devices))
        std::fprintf(stderr, "simulated USB devices: cannot write the device tree in %s\n", root_.c_str());
}

// The tree and its variable exist from load time on, before anyone scans the bus.
[[maybe_unused]] const bool gUsbTreeAtLoad = (Registry::Get(), true);

} // namespace sdksim
