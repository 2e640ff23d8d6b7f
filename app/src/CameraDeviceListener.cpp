/*
 * Turns USB events into camera messages by way of the frame. OnUsbEvent builds a device path and
 * sends it synchronously; the frame hands it to OnDeviceChange, which posts the outcome back. Ids
 * found in the driver table are posted as a camera type with a last argument of 0; for other
 * devices the library is asked for an index, posted with 1. Register must come first, as it sets
 * the frame and the class id that the events use.
 */
#include "CameraDeviceListener.h"

#include "app/ShellMessages.h"

#include "sdk/UsbIds.h"

#include "platform/UiServices.h"
#include "platform/WindowRegistry.h"

#include <QByteArray>
#include <QStringList>

namespace {

struct DriverRow {
    int cameraType;
    std::uint16_t product;
};

// Tried in this order; every row has the older models' vendor.
const DriverRow kDriverRows[] = {
    {CAMERA_TYPE_DRIVER_5, USB_PID_DRIVER_5},   {CAMERA_TYPE_DRIVER_11, USB_PID_DRIVER_11},
    {CAMERA_TYPE_DRIVER_12, USB_PID_DRIVER_12}, {CAMERA_TYPE_DRIVER_13, USB_PID_DRIVER_13},
    {CAMERA_TYPE_DRIVER_1, USB_PID_DRIVER_1},   {CAMERA_TYPE_DRIVER_2, USB_PID_DRIVER_2},
    {CAMERA_TYPE_DRIVER_20, USB_PID_DRIVER_20}, {CAMERA_TYPE_DRIVER_3, USB_PID_DRIVER_3},
    {CAMERA_TYPE_DRIVER_7, USB_PID_DRIVER_7},   {CAMERA_TYPE_DRIVER_8, USB_PID_DRIVER_8},
    {CAMERA_TYPE_DRIVER_9, USB_PID_DRIVER_9},
};

// Pads to four upper-case digits, so 0x5a becomes 005A. The path needs this because
// DeviceIdsFromPath cuts out exactly four characters.
QString Hex4(std::uint16_t v)
{
    return QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')).toUpper();
}

// The four characters after the first marker, or empty without the marker.
QString IdAfter(const QString& upperPath, const QString& marker)
{
    const int at = upperPath.indexOf(marker);
    if (at < 0) return QString();
    return upperPath.mid(at + marker.size(), 4);
}

} // namespace

// A product of "abc/12/100" gives VID_0ABC and PID_0012; the third part is not used.
QString UsbDevicePath(const UsbDeviceEvent& event)
{
    const QStringList parts = event.product.split(QLatin1Char('/'));
    if (parts.size() < 2) return QString();
    bool okVendor = false, okProduct = false;
    const uint vendor = parts[0].toUInt(&okVendor, 16);
    const uint product = parts[1].toUInt(&okProduct, 16);
    // Checked before the casts below, which would cut 1ABCD down to ABCD and name another device.
    if (!okVendor || !okProduct || vendor > 0xFFFF || product > 0xFFFF) return QString();
    return QStringLiteral("USB\\VID_%1&PID_%2\\%3")
        .arg(Hex4(std::uint16_t(vendor)), Hex4(std::uint16_t(product)), event.sysPath);
}

void DeviceIdsFromPath(const QString& path, QString& vendorId, QString& productId)
{
    const QString upper = path.toUpper();
    vendorId = IdAfter(upper, QStringLiteral("VID_"));
    productId = IdAfter(upper, QStringLiteral("PID_"));
}

int CCameraDeviceListener::CameraTypeFromIds(const QString& productId, const QString& vendorId)
{
    // An empty id never matches, here or in the table, because Hex4 gives at least four digits.
    if (vendorId.compare(Hex4(USB_VID_FIRST), Qt::CaseInsensitive) != 0) return -1;
    for (const DriverRow& row : kDriverRows) {
        if (productId.compare(Hex4(row.product), Qt::CaseInsensitive) == 0) return row.cameraType;
    }
    return -1;
}

CCameraDeviceListener::CCameraDeviceListener(SourceFactory factory) : m_factory(std::move(factory))
{
    if (!m_factory) m_factory = &MakeUdevEventSource;
}

CCameraDeviceListener::~CCameraDeviceListener()
{
    // No monitor outlives its listener: an event would reach a destroyed object.
    if (m_source) m_source->Stop();
}

void CCameraDeviceListener::Register(HWND frame)
{
    // Registering again replaces the earlier source, which is stopped first so that two never
    // deliver side by side.
    if (m_source) m_source->Stop();
    m_source.reset();
    m_frame = frame;
    // The library names the interface class the cameras announce; the monitor
    // watches every USB device and the table below tells the cameras apart.
    m_classGuid = GUID{};
    OscuGetCameraGUID(&m_classGuid);
    std::unique_ptr<IUsbDeviceEventSource> source = m_factory ? m_factory() : nullptr;
    if (!source || !source->Start([this](const UsbDeviceEvent& e) { OnUsbEvent(e); })) {
        AfxMessageBox(QStringLiteral("Register Camera Listen make a error, Register Fail!"), MB_OK);
        return;
    }
    // Kept only once it has started, so IsRegistered stays false after a failure and the local
    // pointer destroys the source.
    m_source = std::move(source);
}

void CCameraDeviceListener::Unregister()
{
    // Nothing registered (a failed registration was reported then): nothing to end.
    if (!m_source) return;
    m_source->Stop();
    m_source.reset();
}

void CCameraDeviceListener::OnUsbEvent(const UsbDeviceEvent& event)
{
    // Plugging in one device also raises events for its interfaces; taking the device's alone
    // gives one change per plug.
    if (event.devType != QLatin1String("usb_device")) return;
    UINT change = 0;
    if (event.action == QLatin1String("add")) change = DBT_DEVICEARRIVAL;
    else if (event.action == QLatin1String("remove")) change = DBT_DEVICEREMOVECOMPLETE;
    else return;
    const QString path = UsbDevicePath(event);
    if (path.isEmpty()) return;
    DeviceInterfaceBroadcast record;
    record.classGuid = m_classGuid;
    record.name = path;
    // Sent, not posted: the record lives on this stack for the dispatch only.
    SendMessage(m_frame, WM_DEVICECHANGE, change, reinterpret_cast<LPARAM>(&record));
}

LRESULT CCameraDeviceListener::OnDeviceChange(UINT event, std::uintptr_t data)
{
    if (event != DBT_DEVICEARRIVAL && event != DBT_DEVICEREMOVECOMPLETE) return 0;
    const auto* record = reinterpret_cast<const DeviceInterfaceBroadcast*>(data);
    // The name is read only from a device interface record; other broadcasts end here.
    if (!record || record->deviceType != DBT_DEVTYP_DEVICEINTERFACE) return 0;

    QString vendorId, productId;
    DeviceIdsFromPath(record->name, vendorId, productId);
    const int type = CameraTypeFromIds(productId, vendorId);
    const bool arrival = event == DBT_DEVICEARRIVAL;
    const UINT message = arrival ? WM_CAMERA_ARRIVED : WM_CAMERA_REMOVED;

    if (type != -1) {
        int count = 0;
        OscuGetCameraCount(&count);
        // A driver camera is announced only while the library counts no camera of its own. The
        // count starts at 0, so it reads as none if the call leaves it untouched.
        if (count == 0) PostMessage(m_frame, message, static_cast<WPARAM>(type), 0);
    } else {
        int index = -1;
        const QByteArray name = record->name.toLocal8Bit();
        const int result = OscuChangeCamera(&index, name.constData(), arrival ? 1 : 0);
        // An index counts only with a result of 1. Otherwise -1 is posted, so the frame still
        // hears of the change.
        const int value = result == 1 ? index : -1;
        // The value is widened as a signed number first, so -1 keeps its sign bits and can be cast
        // back by the receiver.
        PostMessage(m_frame, message, static_cast<WPARAM>(static_cast<LPARAM>(value)), 1);
    }
    return 0;
}
