// The simulated USB devices as a device tree laid out like /sys/bus/usb/devices,
// in a folder of this process, so the camera library's bus scan meets them the way
// it meets real devices and never has to ask the simulation. The folder is made
// when the simulation loads and named in LUMIQO_USB_SYSFS_ROOT.
#pragma once

#include "sdk/SimControl.h"
#include "sdk/UsbIds.h"

#include <string>
#include <vector>

namespace sdksim {

// Writes the devices under root as bus 1: root hub "usb1" with one port per device,
// device k on port k ("1-k") with its ids and "authorized" 0 when it failed to
// enumerate. Port folders left from a longer list are removed. Each attribute is
// replaced whole, so a scan running meanwhile reads old or new values, never half.
// False when something could not be written.
bool WriteUsbTree(const std::string& root, const std::vector<UsbDevice>& devices);

// This process's tree: made once, removed at exit.
class UsbTree {
public:
    static UsbTree& Get();
    // The folder; "" when it could not be made (the scan then sees the real buses).
    const std::string& root() const { return root_; }
    void Write(const std::vector<UsbDevice>& devices);

    UsbTree(const UsbTree&) = delete;
    UsbTree& operator=(const UsbTree&) = delete;

private:
    UsbTree();
    ~UsbTree();
    std::string root_;   // set once in the constructor
};

} // namespace sdksim
