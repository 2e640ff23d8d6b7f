/*
 * Turns what a camera SDK reports into list entries and offers them to combo boxes and to the code
 * that opens a camera. A rescan asks the SDK for each device name, and the derived class looks up
 * that device's vendor and product ids in its own table to get model, sensor kind and display
 * name. The entries and currentIndex are the shared state: filling a combo box, removing by name
 * and Current() work on what the last rescan left. InitSdk is meant to come before a rescan and
 * ExitSdk after the last use. A list without an SDK stays empty and does not fail.
 */
#include "CameraList.h"

#include "OscuraStrings.h"

#include "platform/Paths.h"
#include "platform/WindowInterfaces.h"
#include "platform/WindowRegistry.h"
#include "sdk/UsbIds.h"

#include <QDir>
#include <algorithm>

CCameraList::~CCameraList() = default;

void CCameraList::AppendNames(IComboTarget& combo) const
{
    for (const CameraListEntry& e : entries)
        combo.AddString(e.displayName);
}

void CCameraList::FillComboBox(HWND combo) const
{
    IComboTarget* target = FindWindowAs<IComboTarget>(combo);
    if (!target)
        return;
    // Cleared first so a second fill does not list the cameras twice.
    target->ResetContent();
    AppendNames(*target);
    target->SetCurSel(currentIndex);
}

// Removes every entry with this name, not just the first. The name must not refer to a string
// inside entries, because the elements are moved about while it is still being compared.
void CCameraList::RemoveByName(const QString& name)
{
    // Tested before the erase, while currentIndex still points at the entry it was set for. If
    // that entry goes, the choice falls back to the first one.
    if (currentIndex >= 0 && currentIndex < GetCount() && entries[currentIndex].sdkDeviceName == name)
        currentIndex = 0;
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const CameraListEntry& e) { return e.sdkDeviceName == name; }),
                  entries.end());
}

// The pointer leads into the entries vector, so it is valid only until the next Rescan or
// RemoveByName. An empty list gives null even though currentIndex is 0.
const CameraListEntry* CCameraList::Current() const
{
    if (currentIndex < 0 || currentIndex >= GetCount())
        return nullptr;
    return &entries[currentIndex];
}

CSdkCameraList::CSdkCameraList(std::unique_ptr<ICameraSdk> sdk)
    : m_sdk(std::move(sdk))
{
}

// Returns -1 when the list has no SDK, otherwise the SDK's own result. The folder is created
// first, so the SDK is handed a path that mkpath has already tried to make.
int CSdkCameraList::InitSdk()
{
    if (!m_sdk)
        return -1;
    // The per-user data folder, shared with the main program.
    const QString folder = GetDataFolder();
    QDir().mkpath(folder);
    return m_sdk->InitDevice(WithTrailingSlash(folder));
}

int CSdkCameraList::ExitSdk()
{
    return m_sdk ? m_sdk->ExitDevice() : 0;
}

void CSdkCameraList::Rescan()
{
    // Cleared ahead of the SDK check, so a list without an SDK ends up empty too. currentIndex is
    // left alone and may now lie past the end; Current() checks for that.
    entries.clear();
    if (!m_sdk)
        return;
    const int count = m_sdk->DeviceCount();
    for (int i = 0; i < count; ++i) {
        CameraListEntry entry;
        ClassifyDevice(entry, m_sdk->DeviceName(i));
        entries.push_back(entry);
    }
}

namespace {

struct ClassRow {
    std::uint16_t vendor;
    std::uint16_t product;
    int model;
    int kind;
};

// The key is the vendor and product pair, since a product id such as USB_PID_MODEL_4 occurs under
// two vendors. Rows are searched from the top and the first match wins.
constexpr ClassRow kSensiloRows[] = {
    {USB_VID_FIRST, USB_PID_MODEL_5, 5, SENSOR_KIND_CMOS},
    {USB_VID_FIRST, USB_PID_MODEL_5B, 5, SENSOR_KIND_CMOS},
    {USB_VID_FIRST, USB_PID_DRIVER_5, 5, SENSOR_KIND_CMOS},
    {USB_VID_FIRST, USB_PID_MODEL_3, 3, SENSOR_KIND_CMOS},
    {USB_VID_FIRST, USB_PID_DRIVER_3, 3, SENSOR_KIND_CMOS},
    {USB_VID_FIRST, USB_PID_MODEL_2, 2, SENSOR_KIND_CMOS},
    {USB_VID_FIRST, USB_PID_DRIVER_2, 2, SENSOR_KIND_CMOS},
    {USB_VID_FIRST, USB_PID_MODEL_1, 1, SENSOR_KIND_CMOS},
    {USB_VID_FIRST, USB_PID_MODEL_4, 4, SENSOR_KIND_CMOS},
    {USB_VID_FIRST, USB_PID_MODEL_6, 6, SENSOR_KIND_CMOS},
    {USB_VID_FIRST, USB_PID_MODEL_11, 11, SENSOR_KIND_CMOS},
    {USB_VID_FIRST, USB_PID_MODEL_12, 12, SENSOR_KIND_CMOS},
    {USB_VID_FIRST, USB_PID_MODEL_13, 13, SENSOR_KIND_CMOS},
    {USB_VID_FIRST, USB_PID_MODEL_16, 16, SENSOR_KIND_CMOS},
    {USB_VID_FIRST, USB_PID_MODEL_21, 21, SENSOR_KIND_CMOS},
    {USB_VID_FIRST, USB_PID_MODEL_23, 23, SENSOR_KIND_CMOS},
    {USB_VID_FIRST, USB_PID_MODEL_7, 7, SENSOR_KIND_CCD},
    {USB_VID_FIRST, USB_PID_MODEL_8, 8, SENSOR_KIND_CCD},
    {USB_VID_FIRST, USB_PID_MODEL_9, 9, SENSOR_KIND_CCD},
    {USB_VID_FIRST, USB_PID_MODEL_14, 14, SENSOR_KIND_CCD},
    {USB_VID_FIRST, USB_PID_MODEL_15, 15, SENSOR_KIND_CCD},
    {USB_VID_FIRST, USB_PID_MODEL_17, 17, SENSOR_KIND_CCD},
    {USB_VID_FIRST, USB_PID_MODEL_22, 22, SENSOR_KIND_CCD},
    {USB_VID_FIRST, USB_PID_MODEL_24, 24, SENSOR_KIND_CCD},
    {USB_VID_FIRST, USB_PID_MODEL_25, 25, SENSOR_KIND_CCD},
    {USB_VID_SECOND, USB_PID_MODEL_5B, 5, SENSOR_KIND_CMOS},
    {USB_VID_SECOND, USB_PID_MODEL_4, 4, SENSOR_KIND_CMOS},
    {USB_VID_SECOND, USB_PID_MODEL_6, 6, SENSOR_KIND_CMOS},
    {USB_VID_SECOND, USB_PID_MODEL_30, 30, SENSOR_KIND_CMOS},
    {USB_VID_SECOND, USB_PID_MODEL_32, 32, SENSOR_KIND_HD},
    {USB_VID_THIRD, USB_PID_MODEL_28, 28, SENSOR_KIND_HD},
    {USB_VID_THIRD, USB_PID_MODEL_29, 29, SENSOR_KIND_HD},
    {USB_VID_THIRD, USB_PID_MODEL_33, 33, SENSOR_KIND_HD},
    {USB_VID_THIRD, USB_PID_MODEL_34, 34, SENSOR_KIND_HD},
};

// USB_PID_MODEL_29 means model 27 here but model 29 under USB_VID_THIRD in the table above, so a
// product id says nothing without its vendor.
constexpr ClassRow kPendricRows[] = {
    {USB_VID_PENDRIC, USB_PID_MODEL_29, 27, SENSOR_KIND_HD},
};

template <std::size_t N>
ModelClass Lookup(const ClassRow (&rows)[N], int vendorId, int productId)
{
    // The ids are compared as int. The -1 that stands for "no SDK" therefore matches no row, as
    // the 16-bit table values widen to 0 to 65535. No match gives the default ModelClass: no
    // model, no sensor kind.
    for (const ClassRow& r : rows) {
        if (r.vendor == vendorId && r.product == productId)
            return ModelClass{r.model, r.kind};
    }
    return ModelClass{};
}

// sdkDeviceName keeps the SDK's name unchanged because RemoveByName matches on it; displayName is
// only for showing. An unrecognised device still gets an entry, with its ids filled in.
void FillEntry(CameraListEntry& entry, const QString& name, int vendor, int product, const ModelClass& mc)
{
    entry.vendorId = vendor;
    entry.productId = product;
    entry.sdkDeviceName = name;
    entry.modelId = mc.modelId;
    entry.sensorKind = static_cast<std::uint8_t>(mc.sensorKind);
    entry.displayName = ListDisplayName(mc.modelId, name);
}

} // namespace

ModelClass ClassifySensilo(int vendorId, int productId)
{
    return Lookup(kSensiloRows, vendorId, productId);
}

ModelClass ClassifyPendric(int vendorId, int productId)
{
    return Lookup(kPendricRows, vendorId, productId);
}

QString ListDisplayName(int modelId, const QString& deviceName)
{
    // Must come first: without a model there is no string id to build from IDS_MODEL_NAME_BASE.
    if (modelId == CAMERA_MODEL_NONE)
        return OscuraString(IDS_UNKNOWN_DEVICE);
    // The part after the last dot tells apart several cameras of one model: "SL0001.2" gives the
    // suffix 2 and a text ending in "#2". A name without a dot counts as number 1.
    const int dot = deviceName.lastIndexOf(u'.');
    const QString suffix = dot < 0 ? QStringLiteral("1") : deviceName.mid(dot + 1);
    QString modelName = OscuraString(IDS_MODEL_NAME_BASE + modelId);
    // Model 1 goes by two names under the same model id. Only the part before the last dot
    // decides: "SL0001.2" keeps the regular name, while any other stem takes
    // IDS_MODEL_1_OTHER_NAME.
    if (modelId == CAMERA_MODEL_1) {
        const QString stem = dot < 0 ? deviceName : deviceName.left(dot);
        if (stem != QLatin1String(kModel1Code))
            modelName = OscuraString(IDS_MODEL_1_OTHER_NAME);
    }
    return QStringLiteral("%1 #%2").arg(modelName, suffix);
}

CSensiloCameraList::CSensiloCameraList(std::unique_ptr<ICameraSdk> sdk)
    : CSdkCameraList(std::move(sdk))
{
}

void CSensiloCameraList::ClassifyDevice(CameraListEntry& entry, const QString& name)
{
    const int vendor = m_sdk ? m_sdk->DeviceVendor(name) : -1;
    const int product = m_sdk ? m_sdk->DeviceProduct(name) : -1;
    FillEntry(entry, name, vendor, product, ClassifySensilo(vendor, product));
}

void CSensiloCameraList::GetCameraGUID(GUID*) const
{
    // No device interface GUID exists here: the record stays as the caller set it
    // (the program zeroes it first and registers with that).
}

int CSensiloCameraList::ChangeCamera(int*, const char*, int)
{
    return 0;
}

CPendricCameraList::CPendricCameraList(std::unique_ptr<ICameraSdk> sdk)
    : CSdkCameraList(std::move(sdk))
{
}

void CPendricCameraList::ClassifyDevice(CameraListEntry& entry, const QString& name)
{
    const int vendor = m_sdk ? m_sdk->DeviceVendor(name) : -1;
    const int product = m_sdk ? m_sdk->DeviceProduct(name) : -1;
    FillEntry(entry, name, vendor, product, ClassifyPendric(vendor, product));
}
