// Finds the driver cameras (the ones without an SDK enumeration of their own) by
// walking the USB device tree: every bus's root hub, every port of every hub, down
// through external hubs, depth first, until a connected device carries the ids of
// a driver camera model. The result is that model's camera type, or -1.
//
// On Linux the tree is /sys/bus/usb/devices: "usb<bus>" is a bus's root hub,
// "<bus>-<port>" a device on one of its ports and "<parent>.<port>" a device
// behind an external hub. LUMIQO_USB_SYSFS_ROOT, when set, names another tree of
// that layout: the camera simulation writes its USB devices there and sets it.
#pragma once

#include <cstdint>
#include <string>

class CUsbCameraScanner {
public:
    // Scans the default tree: the root set with SetDefaultRoot, else
    // LUMIQO_USB_SYSFS_ROOT, else the system's.
    CUsbCameraScanner();
    // Scans the tree under root.
    explicit CUsbCameraScanner(std::string root);
    virtual ~CUsbCameraScanner();

    // Tests point every default-constructed scanner at a fake tree; "" restores
    // the system's.
    static void SetDefaultRoot(const std::string& root);

    // Runs the scan; the camera type found, -1 when none.
    int FindCameraType();
    // Walks the buses in ascending order; returns found (1 or 0).
    int ScanHostControllers();
    // Scans one hub (a device directory name such as "usb1" or "1-4").
    void ScanHub(const std::string& hubName);
    // Reads ports 1..portCount of an open hub; enters external hubs depth first.
    void ScanHubPorts(const std::string& hubName, unsigned portCount);
    // The root hub of a bus, "" when the bus has none.
    std::string GetRootHubName(int bus) const;
    // The device name of the hub attached to a port of a hub, "" when there is none.
    std::string GetExternalHubName(const std::string& hubName, unsigned port) const;
    // 1 and cameraType set when the pair names a driver camera, else 0 and
    // cameraType untouched.
    int MapProductId(std::uint16_t vendorId, std::uint16_t productId);

    int found = 0;        // 1 once a driver camera has been met: every loop stops
    int cameraType = -1;  // CAMERA_TYPE_NONE until a camera is found

private:
    std::string PortDevice(const std::string& hubName, unsigned port) const;

    std::string root_;
};
