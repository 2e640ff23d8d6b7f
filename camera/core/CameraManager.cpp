// The camera manager's start-up and shutdown, the copy-out of its record, camera
// discovery and choice, and the settings that need no device.
#include "CameraManager.h"

#include "OscuraStrings.h"
#include "UsbScan.h"

#include "platform/WindowInterfaces.h"
#include "platform/WindowRegistry.h"

#include <QDir>
#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// The third list is a plain CCameraList with no SDK behind it, so nothing here starts or scans it.
CCameraManager::Lists DefaultLists()
{
    CCameraManager::Lists lists;
    lists.sensilo = std::make_unique<CSensiloCameraList>();
    lists.pendric = std::make_unique<CPendricCameraList>();
    lists.third = std::make_unique<CSensiloCameraList2>();
    return lists;
}

} // namespace

// The one manager is built on the first call, which also starts both SDKs and reads the settings.
// The static owns it, so callers must not delete the pointer; its destructor runs when the program
// ends or the library unloads.
CCameraManager* GetCameraManager()
{
    static CCameraManager manager;
    return &manager;
}

CCameraManager::CCameraManager()
    : CCameraManager(DefaultLists(), &CreateCameraDevice)
{
}

// Takes the lists and the device factory from outside. Either SDK list may be null, and an empty
// factory simply yields no device. Construct runs in the body because it needs the lists already
// moved in.
CCameraManager::CCameraManager(Lists lists, DeviceFactory factory)
    : m_lists(std::move(lists))
    , m_factory(std::move(factory))
    , m_usbScan(&ScanUsbForCameraType)
{
    Construct();
}

void CCameraManager::Construct()
{
    // Lists exist from the start (still empty); both SDKs are started. A failed
    // start only means the list finds no camera later.
    if (m_lists.sensilo)
        m_lists.sensilo->InitSdk();
    if (m_lists.pendric)
        m_lists.pendric->InitSdk();

    // The whole record is reset before ReadManagerSettings runs; the other way round, the reset
    // would wipe what had just been read.
    m_state.mgr = CameraMgrParameter{};
    m_teams.Reset();
    m_state.mgr.teamCount = 0;

    CaptureConfig& cap = m_state.mgr.capture;
    cap = CaptureConfig{};
    cap.fileName = OscuraString(IDS_DEFAULT_FILE_NAME);
    // The capture folder starts as the working directory, with exactly one slash at its end: a
    // root of "/" stays as it is.
    QString folder = QDir::currentPath();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    if (!QDir(folder).exists())
        QDir().mkpath(folder);
    cap.path = folder;

    m_state.mgr.dye = FluorescenceDyeSetting{};
    m_state.showCross = 0;
    m_state.crossColor = 255;

    ReadManagerSettings();

    // Set after the settings are read, so the saved camera info and the display levels start
    // neutral whatever was stored.
    m_state.savedInfo = CameraInfo{};
    m_state.savedInfo.modelId = CAMERA_MODEL_NONE;
    m_state.savedInfo.displayName = OscuraString(IDS_UNKNOWN_DEVICE);
    ResetLevelsMirror();
    m_state.firstUseApplied = 0;
    m_state.lastSessionLoaded = 0;
}

CCameraManager::~CCameraManager()
{
    // Unloading the library without a shutdown call still leaves no stream, thread
    // or SDK running. Settings are not written this late.
    Shutdown(false);
}

int CCameraManager::MgrUninitialize()
{
    Shutdown(true);
    return OSCU_OK;
}

// Runs once: the flag makes the destructor's call do nothing after MgrUninitialize. The order
// matters: first the capture thread ends, then the device closes, and only then do the SDKs stop,
// so nothing still uses a layer that is already gone.
void CCameraManager::Shutdown(bool saveSettings)
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    m_capture.RequestStop();
    JoinCaptureThread();
    // Settings are written while the device still exists, since CloseDevice destroys it and resets
    // the levels and the dye. With no device open nothing is written, even when saveSettings is
    // true.
    if (m_device) {
        if (saveSettings)
            SaveSettings();
        // The current state becomes device team 21.
        m_device->SaveParameter(21);
        m_state.params.currentTeam = 21;
        CloseDevice();
    }
    // Resetting the pointer also marks the manager as shut down for later calls: ChoiceCamera,
    // ReflashCamera and RegisterCamera answer OSCU_ERROR once the lists are null.
    if (m_lists.sensilo) {
        m_lists.sensilo->ExitSdk();
        m_lists.sensilo.reset();
    }
    if (m_lists.pendric) {
        m_lists.pendric->ExitSdk();
        m_lists.pendric.reset();
    }
    m_lists.third.reset();
    m_comparison.Clear();
}

int CCameraManager::GetMgrParameter(CameraMgrParameter* out) const
{
    if (!out)
        return OSCU_ERROR;
    *out = m_state.mgr;
    // Owned by the pipeline and the capture state, which other threads change.
    out->runState = m_live.RunState();
    // The conditional binds weaker than ||, so this reads (running or busy) ? 1 : 0.
    out->capturing = m_capture.Running() || m_captureThreadBusy ? 1 : 0;
    return OSCU_OK;
}

// --- discovery and choice -------------------------------------------------

void CCameraManager::CloseDevice()
{
    if (!m_device)
        return;
    // The stream and the temperature thread are stopped before the device is suspended and
    // destroyed, so neither can call into a deleted device.
    if (m_live.Initialised())
        StopStream();
    StopTemperatureThread();
    m_device->Suspend();
    m_device.reset();
    // The display levels and the dye belong to the camera closed (its settings were
    // written under its own key): a camera opened next starts from neutral ones, or
    // from its own stored dye, not from a gamma, black point or colour set for another.
    ResetLevelsMirror();
    m_state.mgr.dye = FluorescenceDyeSetting{};
}

// Opens the current entry of the list as the device. The caller must already have closed the old
// device and set cameraType and the resolutions in the record. On failure m_device stays null and
// nothing is reported, so callers test m_device.
void CCameraManager::OpenSdkDevice(int cameraType, CCameraList* list)
{
    m_device = m_factory ? m_factory(cameraType) : nullptr;
    if (!m_device)
        return;
    const CameraListEntry* entry = list ? list->Current() : nullptr;
    if (!entry) {
        // Nothing to bind the device to: no device rather than a half-open one.
        m_device.reset();
        return;
    }
    // Binding comes first because the device learns from the entry which camera it is. Resume
    // comes after LoadCameraSettings and reads resPreview only then, so a value changed by loading
    // is the one used.
    m_state.mgr.sensorKind = m_device->OpenEntry(*entry);
    m_device->GetParameterInfo(&m_state.savedInfo);
    LoadCameraSettings();
    m_device->Resume(m_state.mgr.resPreview);
    if (cameraType == CAMERA_TYPE_SENSILO || cameraType == CAMERA_TYPE_SENSILO_B)
        StartTemperatureThread();
}

// Switches to a camera type, closing the open camera first. Answers OSCU_OK even when no device
// could be opened. Settings are saved before cameraType changes, while the record still describes
// the old camera.
int CCameraManager::SetCamera(int cameraType)
{
    SaveSettings();
    m_state.mgr.cameraType = cameraType;
    CloseDevice();
    m_state.mgr.isSdkDevice = 0;

    // Driver cameras have no list entry to bind, so the sensor kind comes from the switch below
    // rather than from OpenEntry. The device is created but not resumed here.
    auto driver = [&](int kind, int preview, int capture, int lock, bool resetLongExposure) {
        m_state.mgr.sensorKind = kind;
        m_state.mgr.resPreview = static_cast<std::uint8_t>(preview);
        m_state.mgr.resCapture = static_cast<std::uint8_t>(capture);
        m_state.mgr.resLock = lock;
        if (resetLongExposure)
            m_state.mgr.longExposure = 0;
        m_device = m_factory ? m_factory(cameraType) : nullptr;
    };
    // For SDK cameras the sensor kind is left to OpenSdkDevice, which takes it from the device.
    // The record is filled before that call because OpenSdkDevice works from it.
    auto sdk = [&](int lock, CCameraList* list) {
        m_state.mgr.isSdkDevice = 1;
        m_state.mgr.resPreview = 0;
        m_state.mgr.resCapture = 0;
        m_state.mgr.resLock = lock;
        m_state.mgr.longExposure = 0;
        OpenSdkDevice(cameraType, list);
    };

    // The arguments of driver are sensor kind, preview index, capture index, resolution lock and
    // whether to clear longExposure. CAMERA_TYPE_DRIVER_9, for example, previews at index 1,
    // captures at index 0, is not locked and keeps the longExposure value it finds.
    switch (cameraType) {
    case CAMERA_TYPE_DRIVER_1: case CAMERA_TYPE_DRIVER_2: case CAMERA_TYPE_DRIVER_3:
    case CAMERA_TYPE_DRIVER_5: case CAMERA_TYPE_DRIVER_11: case CAMERA_TYPE_DRIVER_12:
    case CAMERA_TYPE_DRIVER_13: case CAMERA_TYPE_DRIVER_20:
        driver(SENSOR_KIND_CMOS, 0, 0, 0, true);
        break;
    case CAMERA_TYPE_DRIVER_7: case CAMERA_TYPE_DRIVER_8:
        driver(SENSOR_KIND_CCD, 0, 0, 1, false);
        break;
    case CAMERA_TYPE_DRIVER_9:
        driver(SENSOR_KIND_CCD, 1, 0, 0, false);
        break;
    case CAMERA_TYPE_SENSILO:
        sdk(0, m_lists.sensilo.get());
        break;
    case CAMERA_TYPE_SENSILO_B:
        sdk(0, m_lists.third.get());
        break;
    case CAMERA_TYPE_PENDRIC:
        sdk(1, m_lists.pendric.get());
        break;
    // Also taken for CAMERA_TYPE_NONE: the old device is already closed, so the manager is left
    // without one.
    default:
        m_state.mgr.sensorKind = SENSOR_KIND_NONE;
        break;
    }

    if (m_device) {
        m_device->GetParameterInfo(&m_state.savedInfo);
        // The capture configuration outlives a camera change, so a fluorescence choice made for
        // the previous camera has to be dropped when this one cannot do it.
        if (!m_state.savedInfo.hasFluorescence)
            m_state.mgr.capture.fluorescenceType = FLUO_CAPTURE_NONE;
        // SDK devices had their settings loaded inside OpenSdkDevice, before Resume; only driver
        // devices still need it.
        if (!m_state.mgr.isSdkDevice)
            LoadCameraSettings();
    }
    return OSCU_OK;
}

// Opens the camera at a combo box position. The lists are used as they stand, without a rescan.
// Choosing the camera that is already open closes and reopens it.
int CCameraManager::ChoiceCamera(int index)
{
    if (!m_lists.sensilo || !m_lists.pendric)
        return OSCU_ERROR;

    int type = CAMERA_TYPE_NONE;
    CCameraList* list = nullptr;
    // Call this only for a list that is not empty: with a count of 0 the upper bound would be -1,
    // below the lower one, which std::clamp does not allow.
    auto choose = [&](CCameraList* l, int t, int i) {
        l->currentIndex = std::clamp(i, 0, l->GetCount() - 1);
        list = l;
        type = t;
    };
    // The index is a position in the combo box, which lists the Sensilo cameras
    // followed by the Pendric cameras.
    const int sensiloCount = m_lists.sensilo->GetCount();
    // With 2 Sensilo and 3 Pendric cameras, index 3 is past the Sensilo part and selects Pendric
    // entry 3 - 2 = 1. With no Pendric cameras the same index is clamped to the last Sensilo
    // entry, 1. A third list with entries takes the index before either of them.
    const int pendricCount = m_lists.pendric->GetCount();
    if (m_lists.third && m_lists.third->GetCount() > 0)
        choose(m_lists.third.get(), CAMERA_TYPE_SENSILO_B, index);
    else if (sensiloCount > 0 && (index < sensiloCount || pendricCount == 0))
        choose(m_lists.sensilo.get(), CAMERA_TYPE_SENSILO, index);
    else if (pendricCount > 0)
        choose(m_lists.pendric.get(), CAMERA_TYPE_PENDRIC, index - sensiloCount);

    // Both happen before the record is rewritten, so the settings are saved under the type of the
    // camera being closed.
    SaveSettings();
    CloseDevice();

    if (type == CAMERA_TYPE_NONE) {
        // No camera: nothing may still claim an SDK device or a sensor.
        m_state.mgr.cameraType = CAMERA_TYPE_NONE;
        m_state.mgr.isSdkDevice = 0;
        m_state.mgr.sensorKind = SENSOR_KIND_NONE;
        m_state.savedInfo.modelId = CAMERA_MODEL_NONE;
        m_state.savedInfo.sensorKind = SENSOR_KIND_NONE;
        return OSCU_OK;
    }
    // These fields must be in place before OpenSdkDevice, which loads the settings and resumes at
    // resPreview.
    m_state.mgr.cameraType = type;
    m_state.mgr.isSdkDevice = 1;
    m_state.mgr.resPreview = 0;
    m_state.mgr.resCapture = 0;
    m_state.mgr.resLock = 0;
    m_state.mgr.longExposure = 0;
    OpenSdkDevice(type, list);
    if (!m_state.savedInfo.hasFluorescence)
        m_state.mgr.capture.fluorescenceType = FLUO_CAPTURE_NONE;
    return OSCU_OK;
}

int CCameraManager::ReflashCamera()
{
    if (!m_lists.sensilo || !m_lists.pendric || !m_lists.third)
        return OSCU_ERROR;
    // A camera type found by the USB scan wins, and then neither SDK list is rescanned. Otherwise
    // Sensilo is tried first and Pendric only if Sensilo lists nothing.
    int type = m_usbScan ? m_usbScan() : CAMERA_TYPE_NONE;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (type == CAMERA_TYPE_NONE) {
        m_lists.sensilo->Rescan();
        if (m_lists.sensilo->GetCount() > 0)
            type = CAMERA_TYPE_SENSILO;
    }
    if (type == CAMERA_TYPE_NONE) {
        m_lists.pendric->Rescan();
        if (m_lists.pendric->GetCount() > 0)
            type = CAMERA_TYPE_PENDRIC;
    }
    // SetCamera writes the settings of the camera being closed under its own key
    // before the type changes.
    return SetCamera(type);
}

int CCameraManager::RegisterCamera(HWND comboBox)
{
    if (!m_lists.sensilo || !m_lists.pendric)
        return OSCU_ERROR;
    // A handle with no combo box behind it is not an error: there is simply nothing to fill.
    IComboTarget* combo = FindWindowAs<IComboTarget>(comboBox);
    if (!combo)
        return OSCU_OK;
    combo->ResetContent();
    const int thirdCount = m_lists.third ? m_lists.third->GetCount() : 0;
    if (m_lists.third)
        m_lists.third->AppendNames(*combo);
    // Sensilo before Pendric is the order ChoiceCamera relies on to turn a position back into a
    // list entry; change both together.
    m_lists.sensilo->AppendNames(*combo);
    m_lists.pendric->AppendNames(*combo);

    // One selection: the current entry of the list the open camera comes from,
    // at that list's place in the combo box.
    int selection = -1;
    // With an empty third list, 2 Sensilo cameras and Pendric entry 1 open, the selection is 0 + 2
    // + 1 = 3, which ChoiceCamera maps back to the same camera. The last two cases preselect an
    // entry when neither of the first two types is open. If no case applies, -1 leaves nothing
    // selected.
    if (m_state.mgr.cameraType == CAMERA_TYPE_PENDRIC)
        selection = thirdCount + m_lists.sensilo->GetCount() + m_lists.pendric->currentIndex;
    else if (m_state.mgr.cameraType == CAMERA_TYPE_SENSILO_B)
        selection = m_lists.third->currentIndex;
    else if (m_lists.sensilo->GetCount() > 0)
        selection = thirdCount + m_lists.sensilo->currentIndex;
    else if (m_lists.pendric->GetCount() > 0)
        selection = thirdCount + m_lists.pendric->currentIndex;
    combo->SetCurSel(selection);
    return OSCU_OK;
}

// Counts the Sensilo list only; Pendric and driver cameras are not included. A null pointer is
// accepted and nothing is written.
int CCameraManager::GetCameraCount(int* count) const
{
    if (!m_lists.sensilo)
        return OSCU_ERROR;
    if (count)
        *count = m_lists.sensilo->GetCount();
    return OSCU_OK;
}

int CCameraManager::RemoveCurrentCamera()
{
    if (!m_lists.sensilo)
        return OSCU_ERROR;
    // The name is copied because RemoveByName erases the entry that holds it.
    if (const CameraListEntry* current = m_lists.sensilo->Current())
        m_lists.sensilo->RemoveByName(QString(current->sdkDeviceName));
    // RemoveByName has put currentIndex back to 0, so the first remaining Sensilo camera is
    // opened. If none is left, ChoiceCamera goes on to the Pendric list, or ends with no camera.
    ChoiceCamera(m_lists.sensilo->currentIndex);
    return OSCU_OK;
}

int CCameraManager::GetCameraGUID(GUID* out) const
{
    if (!m_lists.sensilo)
        return OSCU_ERROR;
    m_lists.sensilo->GetCameraGUID(out);
    return OSCU_OK;
}

// The list's answer is ignored: the result is OSCU_ERROR either way.
int CCameraManager::ChangeCamera(int* out, const char* deviceName, int removed)
{
    if (m_lists.sensilo)
        m_lists.sensilo->ChangeCamera(out, deviceName, removed);
    return OSCU_ERROR;
}

// --- settings that need no device -----------------------------------------

int CCameraManager::ShowCross(int on)
{
    m_state.showCross = on;
    return OSCU_OK;
}

// A null pointer is accepted here and in GetCrossColor: nothing is written and the result is still
// OSCU_OK.
int CCameraManager::GetShowCross(int* out) const
{
    if (out)
        *out = m_state.showCross;
    return OSCU_OK;
}

int CCameraManager::SetCrossColor(COLORREF colour)
{
    m_state.crossColor = colour;
    return OSCU_OK;
}

int CCameraManager::GetCrossColor(COLORREF* out) const
{
    if (out)
        *out = m_state.crossColor;
    return OSCU_OK;
}

int CCameraManager::SetAELock(int on)
{
    m_state.mgr.aeLock = on;
    return OSCU_OK;
}

int CCameraManager::SetMsgLock(int on)
{
    m_state.mgr.lockShowAgain = on;
    return OSCU_OK;
}

int CCameraManager::SetCapMsgLock(int on)
{
    m_state.mgr.lockShowAgain1 = on;
    return OSCU_OK;
}

int CCameraManager::SetHWndReceive(HWND wnd)
{
    m_temperature.SetReceiver(wnd);
    return OSCU_OK;
}

int CCameraManager::SetTemperature(float degrees)
{
    // Limited to -30 to 30 and then cut toward zero: 12.7 becomes 12, -12.7 becomes -12 and 45
    // becomes 30. The whole number goes both to the temperature control and into the parameters,
    // so the two agree.
    const int target = static_cast<int>(std::clamp(degrees, -30.0f, 30.0f));
    m_temperature.SetTarget(target);
    m_state.params.coolingDegree = target;
    return OSCU_OK;
}

int CCameraManager::SetCameraCaptureConfig(const CaptureConfig* config)
{
    // The capture thread reads the configuration while it runs.
    if (m_capture.Running())
        return OSCU_ERROR;
    // A null configuration fails here, before anything is saved. The save below also works from
    // the manager's state when no camera is open; the device pointer passed is then null.
    if (SetCapParameter(config) != OSCU_OK)
        return OSCU_ERROR;
    // The user's choices of a dialog's OK are kept at once: a program that ends
    // without closing must not lose them.
    return m_settings.Save(m_state, m_device.get()) ? OSCU_OK : OSCU_ERROR;
}

// Changes the configuration in memory only; SetCameraCaptureConfig adds the check for a running
// capture and the save.
int CCameraManager::SetCapParameter(const CaptureConfig* config)
{
    if (!config)
        return OSCU_ERROR;
    m_state.mgr.capture = *config;
    return OSCU_OK;
}

int CCameraManager::GetParameterInfo(CameraInfo* out, int saved)
{
    if (!out)
        return OSCU_ERROR;
    // Without a device the caller still gets the last saved info, together with OSCU_ERROR, so out
    // is filled although the call reports failure.
    if (!m_device) {
        *out = m_state.savedInfo;
        return OSCU_ERROR;
    }
    // With saved at 0 the device is asked for its present info; otherwise the copy taken when the
    // camera was opened is returned.
    if (!saved)
        return m_device->GetParameterInfo(out);
    *out = m_state.savedInfo;
    return OSCU_OK;
}

int CCameraManager::GetSaveImageFileName(QString* out, int index) const
{
    return m_capture.NameAt(index, out) ? OSCU_OK : OSCU_ERROR;
}

int CCameraManager::SetComparisonImage(const BYTE* data, int width, int height, int bytesPerPixel)
{
    return m_comparison.Set(data, width, height, bytesPerPixel);
}

int CCameraManager::SetTransparency(float transparency)
{
    return m_comparison.SetTransparency(transparency);
}

int CCameraManager::SetCmpImageDisplay(int on)
{
    return m_comparison.SetShown(on);
}

// Hands out a copy of the record, so changing it does not affect the comparison image.
int CCameraManager::GetComparisonParam(ComparisonParam* out)
{
    if (!out)
        return OSCU_ERROR;
    *out = m_comparison.Record();
    return OSCU_OK;
}

// Resets only the manager's record and makes no device call, which is why CloseDevice can use it
// after the device is gone. Neutral means gamma 100 and the full range 0 to 255 with auto levels
// off, for all four channels.
void CCameraManager::ResetLevelsMirror()
{
    m_state.mgr.showChannel = SHOW_CHANNEL_ALL;
    for (int c = 0; c < 4; ++c) {
        m_state.mgr.gammaEx[c] = 100;
        m_state.mgr.levelsLow[c] = 0;
        m_state.mgr.levelsHigh[c] = 255;
        m_state.mgr.autoLevels[c] = 0;
    }
}
