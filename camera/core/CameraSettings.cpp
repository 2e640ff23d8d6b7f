// Settings persistence: the "ParamMgr" group (capture configuration and display
// options) and one "Camera/<code>" group per camera model.
#include "CameraSettingsStore.h"

#include "CameraDevice.h"
#include "OscuraStrings.h"
#include "RegistryKey.h"

#include <algorithm>
#include <cmath>

namespace {

// Positions of the fluorescence panels' hue slider, which the dye colour index
// names. The dye name index is a place in the whole catalogue's list of names,
// which the library does not know: a panel's list leaves an index it does not
// hold unselected.
constexpr int kDyeHueCount = 148;

// Lists the models that get a "MODnn" group of their own. The gaps matter: 10, 18 to 20, 26 and 29
// to 31 are refused, so ModelCode gives those models the shared fallback name.
bool IsModelCodeType18(int model)
{
    return (model >= 1 && model <= 9) || (model >= 11 && model <= 17) || (model >= 21 && model <= 25) ||
           model == 27 || model == 28 || model == 32 || model == 33 || model == 34;
}

// v starts at 0, so a name the query does not fill reads as 0 and the caller cannot tell it from a
// stored 0. Use ReadIfPresent where that difference matters.
int ReadInt(const CRegistryKey& key, const QString& name)
{
    int v = 0;
    key.QueryDWord(name, &v);
    return v;
}

// Only a stored 1 counts as on; 2 or -1 reads as 0, so flags reach the state as 0 or 1 whatever
// the store holds.
int ReadBool(const CRegistryKey& key, const QString& name)
{
    return ReadInt(key, name) == 1 ? 1 : 0;
}

// Keeps the low eight bits and does not limit the value: 300 becomes 44 and -1 becomes 255. A
// field with a narrower range needs its own clamp.
std::uint8_t ReadLowByte(const CRegistryKey& key, const QString& name)
{
    return static_cast<std::uint8_t>(ReadInt(key, name) & 0xFF);
}

// A value the key does not hold (yet) keeps what the caller has.
void ReadIfPresent(const CRegistryKey& key, const QString& name, int* inOut)
{
    // The query fills a local, so *inOut changes only when the query reports success.
    int v = 0;
    if (key.QueryDWord(name, &v))
        *inOut = v;
}

// Negative values wrap modulo 2^32: a dye name index of -1 is handed to the store as 4294967295.
DWORD AsDWord(int v)
{
    return static_cast<DWORD>(v);
}

} // namespace

// Builds the group name from cameraType and, for the two SDK types, from savedInfo.modelId; both
// must be set before a camera's settings are touched. Loading, saving and the first-use check all
// come through here, so a changed format would leave existing groups unread.
QString CCameraSettingsStore::ModelCode(const CameraManagerState& state)
{
    const int type = state.mgr.cameraType;
    const int model = state.savedInfo.modelId;
    switch (type) {
    case 1: case 2: case 3: case 5: case 7: case 8: case 9: case 10: case 11: case 12: case 13: case 20:
        // The number is padded to two digits: type 3 gives "DRV03", type 12 gives "DRV12".
        return QStringLiteral("DRV%1").arg(type, 2, 10, QLatin1Char('0'));
    case CAMERA_TYPE_SENSILO:
        if (IsModelCodeType18(model))
            return QStringLiteral("MOD%1").arg(model, 2, 10, QLatin1Char('0'));
        break;
    case CAMERA_TYPE_PENDRIC:
        // The model keeps one key whichever SDK drives it.
        if (model == 27 || model == 28 || model == 34)
            return QStringLiteral("MOD%1").arg(model, 2, 10, QLatin1Char('0'));
        break;
    default:
        break;
    }
    // Cameras that match no case share this one group, so the last one saved sets what the next
    // one loads. The spelling is part of the stored key and has to stay as it is.
    return QStringLiteral("CAMERA_UNKNOW");
}

// Writes through all three pointers without testing them, so none may be null. The values are
// starting points only: LoadCameraSettings lets stored values replace them and then passes the
// result to ClampResolutions.
void CCameraSettingsStore::ResolutionDefaults(const CameraManagerState& state, int* preview, int* capture, int* lock)
{
    const CameraMgrParameter& mgr = state.mgr;
    const CameraInfo& savedInfo = state.savedInfo;
    // Types without a case, such as 7, 8 and 10, keep these values: first entry for both, locked
    // together.
    int p = 0, c = 0, l = 1;
    switch (mgr.cameraType) {
    case 1: case 2: case 3: case 5: case 9: case 12: case 20:
        p = 1; c = 0; l = 0;
        break;
    case 11:
        p = 0; c = 2; l = 0;
        break;
    case 13:
        p = 0; c = 3; l = 0;
        break;
    case CAMERA_TYPE_SENSILO:
        if (savedInfo.modelId == 29) {
            p = 0; c = 1; l = 1;
        } else if (savedInfo.modelId == 32) {
            p = 0; c = 0; l = 0;
        }
        break;
    default:
        break;
    }
    *preview = p;
    *capture = c;
    *lock = l;
}

// Works in stages on the caller's two indexes: the lock tie, the limits by camera type, the HD
// model rules, then the device's own counts. `device` may be null, which skips the last stage.
// `lock` is only read; changing it is up to the caller.
void CCameraSettingsStore::ClampResolutions(const CameraManagerState& state, const CCameraDevice* device,
                                            BYTE* preview, BYTE* capture, int lock)
{
    const CameraMgrParameter& mgr = state.mgr;
    const CameraInfo& savedInfo = state.savedInfo;
    // The lock ties the capture entry to the preview's, except for the capture
    // entries no preview shares: models 28, 33 and 34 preview at one resolution and
    // capture at either entry, model 32's third entry is a resize, and the extra
    // entry follows the device's own resolutions.
    const int model = savedInfo.modelId;
    // The extra entry sits one past the device's own: with resolutionCount 3 it is capture index
    // 3. The null test comes before the device is used, so without a device the extra entry is not
    // recognised and a locked capture index follows the preview.
    const bool ownCapture = model == CAMERA_MODEL_28 || model == CAMERA_MODEL_33 || model == CAMERA_MODEL_34 ||
                            (model == CAMERA_MODEL_32 && *capture == 2) ||
                            (savedInfo.hasExtraResolution && device && device->info.resolutionCount > 0 &&
                             *capture == device->info.resolutionCount);
    // Only SDK devices are tied here; for the types listed in the switch below, limit() does it.
    if (mgr.isSdkDevice && lock && !ownCapture)
        *capture = *preview;

    // The preview is lowered before it is copied, so a locked capture gets the limited index. With
    // limit(2, 3) and both indexes at 3, the lock gives 2 and 2; without it the result is 2 and 3.
    auto limit = [&](int maxPreview, int maxCapture) {
        *preview = static_cast<BYTE>(std::min<int>(*preview, maxPreview));
        if (lock)
            *capture = *preview;
        else
            *capture = static_cast<BYTE>(std::min<int>(*capture, maxCapture));
    };
    switch (mgr.cameraType) {
    case 1: case 2: case 7: case 8: case 13: case 20:
        limit(2, 2);
        break;
    case 3: case 9: case 12:
        limit(3, 3);
        break;
    // Capture reaches one entry further than preview, but only with the lock off, since limit()
    // otherwise copies the preview index.
    case 11:
        limit(2, 3);
        break;
    // The braces are needed: without them the jump to `default` would cross the initialisation of
    // m, which does not compile.
    case 5: {
        const int m = mgr.isSdkDevice ? 3 : 4;
        limit(m, m);
        break;
    }
    default:
        break;
    }

    if (mgr.sensorKind == SENSOR_KIND_HD) {
        if (savedInfo.modelId == 27) {
            *preview = static_cast<BYTE>(std::min<int>(*preview, 1));
            // Preview stops at 1 here, so capture index 2 has no preview counterpart and is let
            // through even under the lock. Any other locked value follows the preview.
            if (lock) {
                if (*capture != 2)
                    *capture = *preview;
            } else {
                *capture = static_cast<BYTE>(std::min<int>(*capture, 2));
            }
        } else if (savedInfo.modelId == 33) {
            *preview = 0;
            *capture = static_cast<BYTE>(std::min<int>(*capture, 1)); // "2304*1728" or "4608*3456"
        }
    }

    // Indexes read from a damaged or foreign settings file must still name one of
    // the device's own resolutions.
    if (device && mgr.isSdkDevice && device->info.resolutionCount > 1) {
        // The test for more than one resolution also keeps the subtraction below sound: a count of
        // 0 would give -1, which turns into 255 as a BYTE.
        const int previewCount = device->info.resolutionCount;
        // Taking the larger count means an entry count of 0 cannot shrink the capture range. With
        // 3 resolutions and 4 entries, preview ends at 2 and capture at 3; with 3 and 0, both end
        // at 2.
        const int captureCount = std::max(previewCount, device->info.resolutionEntryCount);
        *preview = static_cast<BYTE>(std::min<int>(*preview, previewCount - 1));
        *capture = static_cast<BYTE>(std::min<int>(*capture, captureCount - 1));
    }
}

void CCameraSettingsStore::ReadManagerSettings(CameraManagerState& state)
{
    // The mutex is not recursive, so a method holding it must not call another one that locks. The
    // static helpers take no lock and can be called from inside.
    std::lock_guard<std::mutex> lock(m_lock);
    CameraMgrParameter& mgr = state.mgr;
    CRegistryKey key;
    if (!key.Open(regkey::ParamMgr))
        return;
    CaptureConfig& cap = mgr.capture;
    // A missing folder or name keeps the default.
    key.QueryString(regkey::Path, &cap.path);
    key.QueryString(regkey::FileName, &cap.fileName);
    // From here on a missing name does not keep the default: once the group is open, absent
    // numbers and flags become 0.
    cap.useSaveDialog = ReadBool(key, regkey::LumiqoDlg);
    cap.captureType = ReadLowByte(key, regkey::CaptureType);
    cap.pictureType = ReadLowByte(key, regkey::PictureType);
    cap.count = static_cast<std::uint32_t>(ReadInt(key, regkey::Count));
    cap.space = static_cast<std::uint32_t>(ReadInt(key, regkey::Space));
    cap.isNum = ReadBool(key, regkey::IsNum);
    cap.isTimeStamp = ReadBool(key, regkey::IsTimeStamp);
    cap.isLapse = ReadBool(key, regkey::IsLapse);
    cap.isManual = ReadBool(key, regkey::IsManual);
    cap.isTimeRecord = ReadBool(key, regkey::IsTimeRecord);
    cap.aviFrame = ReadInt(key, regkey::AviFrame);
    cap.compress = static_cast<std::uint32_t>(ReadInt(key, regkey::Compress));
    cap.compressId = ReadLowByte(key, regkey::CompressID);
    cap.combineMeasurement = ReadBool(key, regkey::CombineMeasurement);
    cap.isMode = ReadBool(key, regkey::IsMode);
    cap.interval = ReadInt(key, regkey::Interval);
    cap.fps = ReadInt(key, regkey::FPS);
    cap.fluorescenceType = ReadLowByte(key, regkey::FluorescenceType);
    state.showCross = ReadInt(key, regkey::ShowCross);
    // A COLORREF uses only its low three bytes, so the top one is cleared: 0xFF0000FF becomes
    // 0x000000FF, which is red.
    state.crossColor = static_cast<COLORREF>(ReadInt(key, regkey::CrossColor)) & 0x00FFFFFFu;
    mgr.lockShowAgain = ReadBool(key, regkey::LockShowAgain);
    mgr.lockShowAgain1 = ReadBool(key, regkey::LockShowAgain1);
    // These two values are also kept per camera; LoadCameraSettings replaces them when the
    // camera's group opens.
    state.params.awbState = ReadBool(key, regkey::HDAutoWB);
    state.params.frameSpeed = ReadLowByte(key, regkey::HDFrameSpeed);
    key.Close();
}

// Puts the camera's defaults into the record first, lets the stored group override them, and
// clamps at the end whether or not a group was found. mgr.cameraType and savedInfo must already
// describe the open camera, as they choose both the group and the limits.
void CCameraSettingsStore::LoadCameraSettings(CameraManagerState& state, const CCameraDevice& device)
{
    std::lock_guard<std::mutex> lock(m_lock);
    CameraMgrParameter& mgr = state.mgr;
    CameraParameter& params = state.params;
    const CameraInfo& savedInfo = state.savedInfo;

    const QString code = ModelCode(state);
    int preview = 0, capture = 0, resLock = 1;
    ResolutionDefaults(state, &preview, &capture, &resLock);
    mgr.resPreview = static_cast<std::uint8_t>(preview);
    mgr.resCapture = static_cast<std::uint8_t>(capture);
    mgr.resLock = resLock;
    // The count and names are cleared before the group is tried, so a camera without one does not
    // show the previous camera's teams.
    mgr.teamCount = 0;
    const QString nullName = OscuraString(IDS_PARAM_NULL);
    for (int i = 0; i < PARAM_TEAM_MAX; ++i)
        mgr.teamNames[static_cast<std::size_t>(i)] = nullName;

    CRegistryKey key;
    if (key.Open(regkey::CameraPrefix + code)) {
        // A key holding only the first-use mark (the camera was played but its
        // settings not written yet) keeps the camera's resolution defaults.
        ReadIfPresent(key, regkey::ResLock, &resLock);
        ReadIfPresent(key, regkey::ResPreview, &preview);
        ReadIfPresent(key, regkey::ResCapture, &capture);
        mgr.resLock = resLock == 1 ? 1 : 0;
        // These cameras are locked whatever the store says, so this has to follow the stored value
        // and come before the clamp below.
        if (mgr.cameraType == CAMERA_TYPE_DRIVER_7 || mgr.cameraType == CAMERA_TYPE_DRIVER_8 ||
            savedInfo.modelId == CAMERA_MODEL_22)
            mgr.resLock = 1;
        mgr.resPreview = static_cast<std::uint8_t>(preview & 0xFF);
        mgr.resCapture = static_cast<std::uint8_t>(capture & 0xFF);
        // Clamped as an int before narrowing; the other way round a stored 256 would turn into 0
        // instead of the maximum.
        mgr.teamCount = static_cast<std::uint8_t>(std::clamp(ReadInt(key, regkey::CntParam), 0, PARAM_TEAM_MAX));
        for (int i = 0; i < PARAM_TEAM_ENTRIES; ++i) {
            const std::size_t n = static_cast<std::size_t>(i);
            QString name;
            mgr.teamNames[n] = key.QueryString(regkey::Param(i), &name) ? name : nullName;
            mgr.teamSlot[n] = static_cast<std::uint8_t>(std::clamp(ReadInt(key, regkey::ParamIndex(i)), 0, 20));
            mgr.teamWbState[n] = ReadInt(key, regkey::ParamWBLock(i));
            // Each pass overwrites the live value. For white balance this is temporary, as
            // HDAutoWB replaces it after the loop; aeState keeps what the last entry held.
            params.awbState = mgr.teamWbState[n];
            mgr.teamAeState[n] = ReadLowByte(key, regkey::ParamAELock(i));
            params.aeState = mgr.teamAeState[n];
        }
        FluorescenceDyeSetting& dye = mgr.dye;
        dye.applyDye = ReadBool(key, regkey::ApplyDye);
        // Limited to the slider's positions, 0 to 147, so a stored 200 becomes 147.
        dye.dyeColorIndex = std::clamp(ReadInt(key, regkey::DyeColorIndex), 0, kDyeHueCount - 1);
        // -1 is kept as a valid value and lower ones are raised to it. There is no upper limit
        // here because the length of the name list is not known.
        dye.dyeNameIndex = std::max(ReadInt(key, regkey::DyeNameIndex), -1);
        dye.dyeEmWaveLen = std::clamp(ReadInt(key, regkey::DyeEmWaveLen), 0, 10000);
        dye.dyeExWaveLen = std::clamp(ReadInt(key, regkey::DyeExWaveLen), 0, 10000);
        dye.dyeRChannel = std::clamp(ReadInt(key, regkey::DyeRChannel), 0, 255);
        dye.dyeGChannel = std::clamp(ReadInt(key, regkey::DyeGChannel), 0, 255);
        dye.dyeBChannel = std::clamp(ReadInt(key, regkey::DyeBChannel), 0, 255);
        params.awbState = ReadBool(key, regkey::HDAutoWB);
        params.frameSpeed = ReadLowByte(key, regkey::HDFrameSpeed);
        // std::clamp is undefined when its lower bound exceeds the upper, so min and max put the
        // camera's limits in order first. With limits 2000 and 10000, a missing temperature reads
        // as 0 and becomes 2000.
        params.colorTemperature = std::clamp(ReadInt(key, regkey::Temperature),
                                             std::min(savedInfo.colorTemperatureMin, savedInfo.colorTemperatureMax),
                                             std::max(savedInfo.colorTemperatureMin, savedInfo.colorTemperatureMax));
        key.Close();
    }
    // Runs for defaults and stored values alike. For camera type 1 with the lock on, a stored
    // preview of 7 and capture of 1 both end at 2, or lower if an SDK device offers fewer
    // resolutions.
    BYTE p = mgr.resPreview;
    BYTE c = mgr.resCapture;
    ClampResolutions(state, &device, &p, &c, mgr.resLock);
    mgr.resPreview = p;
    mgr.resCapture = c;
}

// Writes the general group first, then the camera's group if a device is given. The state is only
// read.
bool CCameraSettingsStore::Save(const CameraManagerState& state, const CCameraDevice* device)
{
    std::lock_guard<std::mutex> lock(m_lock);
    const CameraMgrParameter& mgr = state.mgr;
    const CameraParameter& params = state.params;
    // A store that cannot be written (full disk, write-protected file) is no success.
    bool written = true;
    {
        // The inner block ends this key's lifetime before the camera's group is opened.
        CRegistryKey key;
        if (key.Open(regkey::ParamMgr) || key.Create(regkey::ParamMgr)) {
            const CaptureConfig& cap = mgr.capture;
            key.SetDWord(regkey::LumiqoDlg, AsDWord(cap.useSaveDialog));
            key.SetString(regkey::Path, cap.path);
            key.SetString(regkey::FileName, cap.fileName);
            key.SetDWord(regkey::CaptureType, cap.captureType);
            key.SetDWord(regkey::PictureType, cap.pictureType);
            key.SetDWord(regkey::Count, cap.count);
            key.SetDWord(regkey::Space, cap.space);
            key.SetDWord(regkey::IsNum, AsDWord(cap.isNum));
            key.SetDWord(regkey::IsTimeStamp, AsDWord(cap.isTimeStamp));
            key.SetDWord(regkey::IsLapse, AsDWord(cap.isLapse));
            key.SetDWord(regkey::IsManual, AsDWord(cap.isManual));
            key.SetDWord(regkey::IsTimeRecord, AsDWord(cap.isTimeRecord));
            key.SetDWord(regkey::AviFrame, AsDWord(cap.aviFrame));
            key.SetDWord(regkey::Compress, cap.compress);
            key.SetDWord(regkey::CompressID, cap.compressId);
            key.SetDWord(regkey::CombineMeasurement, AsDWord(cap.combineMeasurement));
            key.SetDWord(regkey::IsMode, AsDWord(cap.isMode));
            key.SetDWord(regkey::Interval, AsDWord(cap.interval));
            key.SetDWord(regkey::FPS, AsDWord(cap.fps));
            key.SetDWord(regkey::FluorescenceType, cap.fluorescenceType);
            key.SetDWord(regkey::ShowCross, AsDWord(state.showCross));
            key.SetDWord(regkey::CrossColor, state.crossColor);
            key.SetDWord(regkey::LockShowAgain, AsDWord(mgr.lockShowAgain));
            key.SetDWord(regkey::LockShowAgain1, AsDWord(mgr.lockShowAgain1));
            key.SetDWord(regkey::HDAutoWB, AsDWord(params.awbState));
            key.SetDWord(regkey::HDFrameSpeed, params.frameSpeed);
            written = key.Close() && written;
        }
    }
    if (!device)
        return written;

    CRegistryKey key;
    const QString group = regkey::CameraPrefix + ModelCode(state);
    if (key.Open(group) || key.Create(group)) {
        // Saving also marks the model as met, so CheckFirstUse has to run before the first save if
        // its answer is wanted.
        key.SetDWord(regkey::IsFirstUse, 1);
        key.SetDWord(regkey::ResLock, AsDWord(mgr.resLock));
        key.SetDWord(regkey::ResPreview, mgr.resPreview);
        key.SetDWord(regkey::ResCapture, mgr.resCapture);
        key.SetDWord(regkey::CntParam, mgr.teamCount);
        // Every team is written, not just the first teamCount, so entries beyond the count do not
        // keep values from an earlier save.
        for (int i = 0; i < PARAM_TEAM_MAX; ++i) {
            const std::size_t n = static_cast<std::size_t>(i);
            key.SetString(regkey::Param(i), mgr.teamNames[n]);
            key.SetDWord(regkey::ParamIndex(i), mgr.teamSlot[n]);
            key.SetDWord(regkey::ParamWBLock(i), AsDWord(mgr.teamWbState[n]));
            key.SetDWord(regkey::ParamAELock(i), mgr.teamAeState[n]);
        }
        // One further entry after the teams holds the current white balance and exposure states
        // under a fixed name and slot 20, the highest slot loading accepts.
        key.SetString(regkey::Param(PARAM_TEAM_MAX), QStringLiteral("Default"));
        key.SetDWord(regkey::ParamIndex(PARAM_TEAM_MAX), 20);
        key.SetDWord(regkey::ParamWBLock(PARAM_TEAM_MAX), AsDWord(params.awbState));
        key.SetDWord(regkey::ParamAELock(PARAM_TEAM_MAX), AsDWord(params.aeState) & 0xFF);
        const FluorescenceDyeSetting& dye = mgr.dye;
        key.SetDWord(regkey::ApplyDye, AsDWord(dye.applyDye));
        key.SetDWord(regkey::DyeColorIndex, AsDWord(dye.dyeColorIndex));
        key.SetDWord(regkey::DyeNameIndex, AsDWord(dye.dyeNameIndex));
        key.SetDWord(regkey::DyeEmWaveLen, AsDWord(dye.dyeEmWaveLen));
        key.SetDWord(regkey::DyeExWaveLen, AsDWord(dye.dyeExWaveLen));
        key.SetDWord(regkey::DyeRChannel, AsDWord(dye.dyeRChannel));
        key.SetDWord(regkey::DyeGChannel, AsDWord(dye.dyeGChannel));
        key.SetDWord(regkey::DyeBChannel, AsDWord(dye.dyeBChannel));
        key.SetDWord(regkey::CoolingDegree, AsDWord(params.coolingDegree));
        key.SetDWord(regkey::HDAutoWB, AsDWord(params.awbState));
        key.SetDWord(regkey::HDFrameSpeed, params.frameSpeed);
        key.SetDWord(regkey::Temperature, AsDWord(params.colorTemperature));
        // Close() stands first so that it runs even if the general group has already failed; with
        // the operands swapped, && would skip it.
        written = key.Close() && written;
    }
    return written;
}

// Tests and sets the mark under one lock, so two callers cannot both find the same model unmarked.
bool CCameraSettingsStore::CheckFirstUse(const CameraManagerState& state)
{
    std::lock_guard<std::mutex> lock(m_lock);
    const QString group = regkey::CameraPrefix + ModelCode(state);
    CRegistryKey key;
    // Without a group no mark can be stored, so the model counts as new, and does so again on the
    // next call.
    if (!key.Open(group) && !key.Create(group))
        return true;
    int value = 0;
    // Presence is kept apart from the value because an absent mark also leaves value at 0.
    const BOOL present = key.QueryDWord(regkey::IsFirstUse, &value);
    if (present && value == 1)
        return false;
    // In a new group this is the only entry, which is why loading reads the resolutions with
    // ReadIfPresent.
    key.SetDWord(regkey::IsFirstUse, 1);
    key.Close();
    // An absent mark or a stored 0 means first use. Any other number, say 5, returns false, though
    // the mark has just been rewritten as 1.
    return !present || value == 0;
}

