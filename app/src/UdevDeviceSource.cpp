// The USB device events of the running system: a udev monitor of USB devices whose
// socket is watched by a QSocketNotifier on the GUI thread, so the listener gets
// each event in the event loop without a thread of its own.
#include "CameraDeviceListener.h"

#include <QSocketNotifier>

#include <libudev.h>

namespace {

class UdevEventSource final : public IUsbDeviceEventSource {
public:
    ~UdevEventSource() override { Stop(); }

    bool Start(std::function<void(const UsbDeviceEvent&)> sink) override
    {
        Stop();
        m_udev = udev_new();
        if (!m_udev) return false;
        m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
        if (!m_monitor || udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "usb", "usb_device") < 0 ||
            udev_monitor_enable_receiving(m_monitor) < 0) {
            Stop();
            return false;
        }
        const int fd = udev_monitor_get_fd(m_monitor);
        if (fd < 0) {
            Stop();
            return false;
        }
        m_sink = std::move(sink);
        m_notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { ReadEvents(); });
        return true;
    }

    void Stop() override
    {
        m_notifier.reset();
        m_sink = nullptr;
        if (m_monitor) udev_monitor_unref(m_monitor);
        m_monitor = nullptr;
        if (m_udev) udev_unref(m_udev);
        m_udev = nullptr;
    }

private:
    static QString Text(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

    void ReadEvents()
    {
        // Every event waiting on the socket; the monitor's socket does not block.
        while (m_monitor) {
            udev_device* device = udev_monitor_receive_device(m_monitor);
            if (!device) break;
            UsbDeviceEvent event;
            event.action = Text(udev_device_get_action(device));
            event.devType = Text(udev_device_get_devtype(device));
            event.product = Text(udev_device_get_property_value(device, "PRODUCT"));
            event.sysPath = Text(udev_device_get_syspath(device));
            udev_device_unref(device);
            if (m_sink) m_sink(event);
        }
    }

    udev* m_udev = nullptr;
    udev_monitor* m_monitor = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::function<void(const UsbDeviceEvent&)> m_sink;
};

} // namespace

std::unique_ptr<IUsbDeviceEventSource> MakeUdevEventSource()
{
    return std::make_unique<UdevEventSource>();
}
