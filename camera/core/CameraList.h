// Camera lists: the cameras one camera SDK reports, classified by their USB ids
// into model, sensor kind and display name.
#pragma once

#include "Oscura.h"

#include <QString>
#include <memory>
#include <vector>

class IComboTarget;

// The enumeration calls a camera list makes on its SDK.
class ICameraSdk {
public:
    virtual ~ICameraSdk() = default;
    virtual int InitDevice(const QString& folder) = 0;
    virtual int ExitDevice() = 0;
    virtual int DeviceCount() = 0;
    virtual QString DeviceName(int index) = 0;
    virtual int DeviceVendor(const QString& name) = 0;
    virtual int DeviceProduct(const QString& name) = 0;
};

// The stand-in SDKs of this build (an SDK that is not built here lists nothing).
std::unique_ptr<ICameraSdk> MakeSensiloSdk();
std::unique_ptr<ICameraSdk> MakePendricSdk();

class CCameraList {
public:
    virtual ~CCameraList();

    int GetCount() const { return static_cast<int>(entries.size()); }
    // Clears the combo box behind the handle, adds the display names in list order
    // and selects the current entry.
    void FillComboBox(HWND combo) const;
    void AppendNames(IComboTarget& combo) const;
    void RemoveByName(const QString& name);
    const CameraListEntry* Current() const;

    int currentIndex = 0;
    std::vector<CameraListEntry> entries;
};

// A list over one camera SDK: starts and stops it and rescans its devices.
class CSdkCameraList : public CCameraList {
public:
    explicit CSdkCameraList(std::unique_ptr<ICameraSdk> sdk);

    int InitSdk();
    int ExitSdk();
    void Rescan();
    virtual void ClassifyDevice(CameraListEntry& entry, const QString& name) = 0;

protected:
    std::unique_ptr<ICameraSdk> m_sdk;
};

class CSensiloCameraList : public CSdkCameraList {
public:
    explicit CSensiloCameraList(std::unique_ptr<ICameraSdk> sdk = MakeSensiloSdk());
    void ClassifyDevice(CameraListEntry& entry, const QString& name) override;
    // Entry points behind OscuGetCameraGUID and OscuChangeCamera; this system has
    // no device interface GUIDs and refuses change requests.
    void GetCameraGUID(GUID* out) const;
    int ChangeCamera(int* out, const char* deviceName, int removed);
};

class CPendricCameraList : public CSdkCameraList {
public:
    explicit CPendricCameraList(std::unique_ptr<ICameraSdk> sdk = MakePendricSdk());
    void ClassifyDevice(CameraListEntry& entry, const QString& name) override;
};

// The list of the second Sensilo variant: never started, never filled.
class CSensiloCameraList2 : public CCameraList {
};

// The device-name prefix of model 1 cameras that carry the model's first name.
inline constexpr const char* kModel1Code = "SL0001";

// Classification of the two lists, exposed for tests: model id, sensor kind.
struct ModelClass {
    int modelId = CAMERA_MODEL_NONE;
    int sensorKind = SENSOR_KIND_NONE;
};
ModelClass ClassifySensilo(int vendorId, int productId);
ModelClass ClassifyPendric(int vendorId, int productId);
// "name #suffix" for a recognised model, "Unknown Device" otherwise.
QString ListDisplayName(int modelId, const QString& deviceName);
