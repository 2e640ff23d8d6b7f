// The camera hot-plug listener: USB devices plugged in or pulled out become
// WM_CAMERA_ARRIVED and WM_CAMERA_REMOVED for the main frame. A source of USB device
// events (the udev monitor, or a test's fake) reports each USB device added or
// removed; the listener sends it to the frame as WM_DEVICECHANGE with a device
// interface record, and the frame hands that back to OnDeviceChange, which reads
// the vendor and product ids out of the device path, maps them to a driver camera
// type and tells the frame what happened.
#pragma once

#include "app/ShellRoles.h"

#include "Oscura.h"

#include <QString>
#include <functional>
#include <memory>

// Device-change events and the broadcast type looked at.
constexpr UINT DBT_DEVICEARRIVAL = 0x8000;
constexpr UINT DBT_DEVICEREMOVECOMPLETE = 0x8004;
constexpr DWORD DBT_DEVTYP_DEVICEINTERFACE = 5;

// The device interface record that a WM_DEVICECHANGE carries in its lParam (a
// pointer, valid during the synchronous dispatch only).
struct DeviceInterfaceBroadcast {
    DWORD size = sizeof(DeviceInterfaceBroadcast);
    DWORD deviceType = DBT_DEVTYP_DEVICEINTERFACE;
    DWORD reserved = 0;
    GUID classGuid;
    QString name; // the device path
};

// One USB device added or removed, as a device event source reports it.
struct UsbDeviceEvent {
    QString action;  // "add", "remove", others ignored
    QString devType; // "usb_device"; interfaces ("usb_interface") are ignored
    QString product; // udev's PRODUCT: "vid/pid/bcd" in hex without padding
    QString sysPath;
};

class IUsbDeviceEventSource {
public:
    virtual ~IUsbDeviceEventSource() = default;
    // Starts delivering events to sink on the GUI thread; false when the source
    // cannot watch the bus.
    virtual bool Start(std::function<void(const UsbDeviceEvent&)> sink) = 0;
    // Stops for good; no event arrives afterwards.
    virtual void Stop() = 0;
};

// The udev monitor of USB devices on the GUI thread's event loop.
std::unique_ptr<IUsbDeviceEventSource> MakeUdevEventSource();

// "USB\VID_vvvv&PID_pppp\<syspath>" for an event with a PRODUCT of "vid/pid/...";
// empty when the event carries no ids.
QString UsbDevicePath(const UsbDeviceEvent& event);
// The four characters after the first "VID_" and "PID_" of a device path (upper
// case); empty when the path has no such part.
void DeviceIdsFromPath(const QString& path, QString& vendorId, QString& productId);

class CCameraDeviceListener : public IDeviceListenerRole {
public:
    using SourceFactory = std::function<std::unique_ptr<IUsbDeviceEventSource>()>;

    // factory: the event source made at registration; the udev monitor when empty.
    explicit CCameraDeviceListener(SourceFactory factory = {});
    // Ends the monitor if it still runs.
    ~CCameraDeviceListener() override;

    void Register(HWND frame) override;
    void Unregister() override;
    // The frame's WM_DEVICECHANGE arguments; always answers 0.
    LRESULT OnDeviceChange(UINT event, std::uintptr_t data) override;
    // Driver camera type of the ids (four hex digits, any case); -1 for none.
    static int CameraTypeFromIds(const QString& productId, const QString& vendorId);

    bool IsRegistered() const { return m_source != nullptr; }
    // An event of the source: a USB device added or removed becomes WM_DEVICECHANGE
    // sent to the frame.
    void OnUsbEvent(const UsbDeviceEvent& event);

private:
    SourceFactory m_factory;
    std::unique_ptr<IUsbDeviceEventSource> m_source; // the registration
    HWND m_frame = nullptr;
    GUID m_classGuid;
};
