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

CCameraManager::Lists DefaultLists()
{
    CCameraManager::Lists lists;
    lists.sensilo = std::make_unique<CSensiloCameraList>();
    lists.pendric = std::make_unique<CPendricCameraList>();
    lists.third = std::make_unique<CSensiloCameraList2>();
    return lists;
}

} // namespace

CCameraManager* GetCameraManager()
{
    static CCameraManager manager;
    return &manager;
}

CCameraManager::CCameraManager()
    : CCameraManager(DefaultLists(), &CreateCameraDevice)
{
}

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

    mgr = CameraMgrParameter{};
    threadState = RUN_STATE_STOPPED;
    ResetTeams();
    mgr.teamCount = 0;

    coolingTarget = -30;
    temperatureHistory.fill(-300);
    temperatureWnd = nullptr;

    CaptureConfig& cap = mgr.capture;
    cap = CaptureConfig{};
    cap.fileName = OscuraString(IDS_DEFAULT_FILE_NAME);
    QString folder = QDir::currentPath();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    if (!QDir(folder).exists())
        QDir().mkpath(folder);
    cap.path = folder;

    mgr.dye = FluorescenceDyeSetting{};
    showCross = 0;
    crossColor = 255;

    ReadManagerSettings();

    savedInfo = CameraInfo{};
    savedInfo.modelId = CAMERA_MODEL_NONE;
    savedInfo.displayName = OscuraString(IDS_UNKNOWN_DEVICE);
    ResetLevelsMirror();
    m_comparison = ComparisonParam{};
    firstUseApplied = 0;
    lastSessionLoaded = 0;
}

void CCameraManager::ResetTeams()
{
    const QString nullName = OscuraString(IDS_PARAM_NULL);
    mgr.teamNames.assign(PARAM_TEAM_ENTRIES, nullName);
    mgr.teamResPreview.assign(PARAM_TEAM_ENTRIES, 0);
    mgr.teamResCapture.assign(PARAM_TEAM_ENTRIES, 0);
    mgr.teamResLock.assign(PARAM_TEAM_ENTRIES, 1);
    mgr.teamSlot.resize(PARAM_TEAM_ENTRIES);
    for (int i = 0; i < PARAM_TEAM_ENTRIES; ++i)
        mgr.teamSlot[i] = static_cast<std::uint8_t>(i);
    mgr.teamWbState.assign(PARAM_TEAM_ENTRIES, 0);
    mgr.teamAeState.assign(PARAM_TEAM_ENTRIES, 0);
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

void CCameraManager::Shutdown(bool saveSettings)
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    if (m_device) {
        if (saveSettings)
            SaveSettings();
        // The current state becomes device team 21.
        m_device->SaveParameter(21);
        params.currentTeam = 21;
        CloseDevice();
    }
    if (m_lists.sensilo) {
        m_lists.sensilo->ExitSdk();
        m_lists.sensilo.reset();
    }
    if (m_lists.pendric) {
        m_lists.pendric->ExitSdk();
        m_lists.pendric.reset();
    }
    m_lists.third.reset();
    std::lock_guard<std::mutex> lock(m_comparisonLock);
    m_comparisonImage.clear();
    m_comparisonImage.shrink_to_fit();
    m_comparison.data = nullptr;
}

int CCameraManager::GetMgrParameter(CameraMgrParameter* out) const
{
    if (!out)
        return OSCU_ERROR;
    *out = mgr;
    return OSCU_OK;
}

// --- discovery and choice -------------------------------------------------

void CCameraManager::CloseDevice()
{
    if (!m_device)
        return;
    if (initialised) {
        initialised = 0;
        StopStream();
    }
    StopTemperatureThread();
    m_device->Suspend();
    m_device.reset();
}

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
    mgr.sensorKind = m_device->OpenEntry(*entry);
    m_device->GetParameterInfo(&savedInfo);
    LoadCameraSettings();
    m_device->Resume(mgr.resPreview);
    if (cameraType == CAMERA_TYPE_SENSILO || cameraType == CAMERA_TYPE_SENSILO_B)
        StartTemperatureThread();
}

int CCameraManager::SetCamera(int cameraType)
{
    SaveSettings();
    mgr.cameraType = cameraType;
    CloseDevice();
    mgr.isSdkDevice = 0;

    auto driver = [&](int kind, int preview, int capture, int lock, bool resetLongExposure) {
        mgr.sensorKind = kind;
        mgr.resPreview = static_cast<std::uint8_t>(preview);
        mgr.resCapture = static_cast<std::uint8_t>(capture);
        mgr.resLock = lock;
        if (resetLongExposure)
            mgr.longExposure = 0;
        m_device = m_factory ? m_factory(cameraType) : nullptr;
    };
    auto sdk = [&](int lock, CCameraList* list) {
        mgr.isSdkDevice = 1;
        mgr.resPreview = 0;
        mgr.resCapture = 0;
        mgr.resLock = lock;
        mgr.longExposure = 0;
        OpenSdkDevice(cameraType, list);
    };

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
    default:
        mgr.sensorKind = SENSOR_KIND_NONE;
        break;
    }

    if (m_device) {
        m_device->GetParameterInfo(&savedInfo);
        if (!savedInfo.hasFluorescence)
            mgr.capture.fluorescenceType = FLUO_CAPTURE_NONE;
        if (!mgr.isSdkDevice)
            LoadCameraSettings();
    }
    return OSCU_OK;
}

int CCameraManager::ChoiceCamera(int index)
{
    if (!m_lists.sensilo || !m_lists.pendric)
        return OSCU_ERROR;

    int type = CAMERA_TYPE_NONE;
    CCameraList* list = nullptr;
    auto choose = [&](CCameraList* l, int t, int i) {
        l->currentIndex = std::clamp(i, 0, l->GetCount() - 1);
        list = l;
        type = t;
    };
    // The index is a position in the combo box, which lists the Sensilo cameras
    // followed by the Pendric cameras.
    const int sensiloCount = m_lists.sensilo->GetCount();
    const int pendricCount = m_lists.pendric->GetCount();
    if (m_lists.third && m_lists.third->GetCount() > 0)
        choose(m_lists.third.get(), CAMERA_TYPE_SENSILO_B, index);
    else if (sensiloCount > 0 && (index < sensiloCount || pendricCount == 0))
        choose(m_lists.sensilo.get(), CAMERA_TYPE_SENSILO, index);
    else if (pendricCount > 0)
        choose(m_lists.pendric.get(), CAMERA_TYPE_PENDRIC, index - sensiloCount);

    SaveSettings();
    CloseDevice();

    if (type == CAMERA_TYPE_NONE) {
        // No camera: nothing may still claim an SDK device or a sensor.
        mgr.cameraType = CAMERA_TYPE_NONE;
        mgr.isSdkDevice = 0;
        mgr.sensorKind = SENSOR_KIND_NONE;
        savedInfo.modelId = CAMERA_MODEL_NONE;
        savedInfo.sensorKind = SENSOR_KIND_NONE;
        return OSCU_OK;
    }
    mgr.cameraType = type;
    mgr.isSdkDevice = 1;
    mgr.resPreview = 0;
    mgr.resCapture = 0;
    mgr.resLock = 0;
    mgr.longExposure = 0;
    OpenSdkDevice(type, list);
    if (!savedInfo.hasFluorescence)
        mgr.capture.fluorescenceType = FLUO_CAPTURE_NONE;
    return OSCU_OK;
}

int CCameraManager::ReflashCamera()
{
    if (!m_lists.sensilo || !m_lists.pendric || !m_lists.third)
        return OSCU_ERROR;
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
    IComboTarget* combo = FindWindowAs<IComboTarget>(comboBox);
    if (!combo)
        return OSCU_OK;
    combo->ResetContent();
    const int thirdCount = m_lists.third ? m_lists.third->GetCount() : 0;
    if (m_lists.third)
        m_lists.third->AppendNames(*combo);
    m_lists.sensilo->AppendNames(*combo);
    m_lists.pendric->AppendNames(*combo);

    // One selection: the current entry of the list the open camera comes from,
    // at that list's place in the combo box.
    int selection = -1;
    if (mgr.cameraType == CAMERA_TYPE_PENDRIC)
        selection = thirdCount + m_lists.sensilo->GetCount() + m_lists.pendric->currentIndex;
    else if (mgr.cameraType == CAMERA_TYPE_SENSILO_B)
        selection = m_lists.third->currentIndex;
    else if (m_lists.sensilo->GetCount() > 0)
        selection = thirdCount + m_lists.sensilo->currentIndex;
    else if (m_lists.pendric->GetCount() > 0)
        selection = thirdCount + m_lists.pendric->currentIndex;
    combo->SetCurSel(selection);
    return OSCU_OK;
}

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
    if (const CameraListEntry* current = m_lists.sensilo->Current())
        m_lists.sensilo->RemoveByName(QString(current->sdkDeviceName));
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

int CCameraManager::ChangeCamera(int* out, const char* deviceName, int removed)
{
    if (m_lists.sensilo)
        m_lists.sensilo->ChangeCamera(out, deviceName, removed);
    return OSCU_ERROR;
}

// --- settings that need no device -----------------------------------------

int CCameraManager::ShowCross(int on)
{
    showCross = on;
    return OSCU_OK;
}

int CCameraManager::GetShowCross(int* out) const
{
    if (out)
        *out = showCross;
    return OSCU_OK;
}

int CCameraManager::SetCrossColor(COLORREF colour)
{
    crossColor = colour;
    return OSCU_OK;
}

int CCameraManager::GetCrossColor(COLORREF* out) const
{
    if (out)
        *out = crossColor;
    return OSCU_OK;
}

int CCameraManager::SetAELock(int on)
{
    mgr.aeLock = on;
    return OSCU_OK;
}

int CCameraManager::SetMsgLock(int on)
{
    mgr.lockShowAgain = on;
    return OSCU_OK;
}

int CCameraManager::SetCapMsgLock(int on)
{
    mgr.lockShowAgain1 = on;
    return OSCU_OK;
}

int CCameraManager::SetHWndReceive(HWND wnd)
{
    temperatureWnd = wnd;
    return OSCU_OK;
}

int CCameraManager::SetTemperature(float degrees)
{
    const float clamped = std::clamp(degrees, -30.0f, 30.0f);
    coolingTarget = static_cast<int>(clamped);
    params.coolingDegree = coolingTarget;
    return OSCU_OK;
}

int CCameraManager::SetCameraCaptureConfig(const CaptureConfig* config)
{
    if (mgr.capturing)
        return OSCU_ERROR;
    return SetCapParameter(config);
}

int CCameraManager::SetCapParameter(const CaptureConfig* config)
{
    if (!config)
        return OSCU_ERROR;
    mgr.capture = *config;
    return OSCU_OK;
}

int CCameraManager::GetParameterInfo(CameraInfo* out, int saved)
{
    if (!out)
        return OSCU_ERROR;
    if (!m_device) {
        *out = savedInfo;
        return OSCU_ERROR;
    }
    if (!saved)
        return m_device->GetParameterInfo(out);
    *out = savedInfo;
    return OSCU_OK;
}

int CCameraManager::GetSaveImageFileName(QString* out, int index) const
{
    if (!out || index < 0 || index >= static_cast<int>(savedFileNames.size()))
        return OSCU_ERROR;
    *out = savedFileNames[static_cast<std::size_t>(index)];
    return OSCU_OK;
}

int CCameraManager::GetComparisonParam(ComparisonParam* out)
{
    if (!out)
        return OSCU_ERROR;
    std::lock_guard<std::mutex> lock(m_comparisonLock);
    *out = m_comparison;
    return OSCU_OK;
}

void CCameraManager::ResetLevelsMirror()
{
    mgr.showChannel = SHOW_CHANNEL_ALL;
    for (int c = 0; c < 4; ++c) {
        mgr.gammaEx[c] = 100;
        mgr.levelsLow[c] = 0;
        mgr.levelsHigh[c] = 255;
        mgr.autoLevels[c] = 0;
    }
}
