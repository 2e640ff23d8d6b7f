// Settings persistence: the "ParamMgr" group (capture configuration and display
// options) and one "Camera/<code>" group per camera model, and the two moves of
// the kept parameters into the device and back.
#include "CameraManager.h"
#include "OscuraStrings.h"
#include "RegistryKey.h"

#include <algorithm>
#include <cmath>

namespace {

// Number of dyes of the catalogue the dye indexes point into.
constexpr int kDyeCount = 148;

bool IsModelCodeType18(int model)
{
    return (model >= 1 && model <= 9) || (model >= 11 && model <= 17) || (model >= 21 && model <= 25) ||
           model == 27 || model == 28 || model == 32 || model == 33 || model == 34;
}

int ReadInt(const CRegistryKey& key, const QString& name)
{
    int v = 0;
    key.QueryDWord(name, &v);
    return v;
}

int ReadBool(const CRegistryKey& key, const QString& name)
{
    return ReadInt(key, name) == 1 ? 1 : 0;
}

std::uint8_t ReadLowByte(const CRegistryKey& key, const QString& name)
{
    return static_cast<std::uint8_t>(ReadInt(key, name) & 0xFF);
}

DWORD AsDWord(int v)
{
    return static_cast<DWORD>(v);
}

} // namespace

void CCameraManager::GetModelCode(QString& code) const
{
    const int type = mgr.cameraType;
    const int model = savedInfo.modelId;
    switch (type) {
    case 1: case 2: case 3: case 5: case 7: case 8: case 9: case 10: case 11: case 12: case 13: case 20:
        code = QStringLiteral("DRV%1").arg(type, 2, 10, QLatin1Char('0'));
        return;
    case CAMERA_TYPE_SENSILO:
        if (IsModelCodeType18(model)) {
            code = QStringLiteral("MOD%1").arg(model, 2, 10, QLatin1Char('0'));
            return;
        }
        break;
    case CAMERA_TYPE_PENDRIC:
        // The model keeps one key whichever SDK drives it.
        if (model == 27 || model == 28 || model == 34) {
            code = QStringLiteral("MOD%1").arg(model, 2, 10, QLatin1Char('0'));
            return;
        }
        break;
    default:
        break;
    }
    code = QStringLiteral("CAMERA_UNKNOW");
}

void CCameraManager::ResolutionDefaults(int* preview, int* capture, int* lock) const
{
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

void CCameraManager::ClampResolutions(BYTE* preview, BYTE* capture, int lock) const
{
    if (mgr.isSdkDevice && lock)
        *capture = *preview;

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
    case 11:
        limit(2, 3);
        break;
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
            if (lock) {
                if (*capture != 2)
                    *capture = *preview;
            } else {
                *capture = static_cast<BYTE>(std::min<int>(*capture, 2));
            }
        } else if (savedInfo.modelId == 33) {
            *preview = 0;
            *capture = 0;
        }
    }

    // Indexes read from a damaged or foreign settings file must still name one of
    // the device's own resolutions.
    if (m_device && mgr.isSdkDevice && m_device->info.resolutionCount > 1) {
        const int previewCount = m_device->info.resolutionCount;
        const int captureCount = std::max(previewCount, m_device->info.resolutionEntryCount);
        *preview = static_cast<BYTE>(std::min<int>(*preview, previewCount - 1));
        *capture = static_cast<BYTE>(std::min<int>(*capture, captureCount - 1));
    }
}

void CCameraManager::ReadManagerSettings()
{
    std::lock_guard<std::mutex> lock(m_settingsLock);
    CRegistryKey key;
    if (!key.Open(regkey::ParamMgr))
        return;
    CaptureConfig& cap = mgr.capture;
    // A missing folder or name keeps the default.
    key.QueryString(regkey::Path, &cap.path);
    key.QueryString(regkey::FileName, &cap.fileName);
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
    showCross = ReadInt(key, regkey::ShowCross);
    crossColor = static_cast<COLORREF>(ReadInt(key, regkey::CrossColor)) & 0x00FFFFFFu;
    mgr.lockShowAgain = ReadBool(key, regkey::LockShowAgain);
    mgr.lockShowAgain1 = ReadBool(key, regkey::LockShowAgain1);
    params.awbState = ReadBool(key, regkey::HDAutoWB);
    params.frameSpeed = ReadLowByte(key, regkey::HDFrameSpeed);
    key.Close();
}

int CCameraManager::LoadCameraSettings()
{
    if (!m_device)
        return OSCU_ERROR;
    std::lock_guard<std::mutex> lock(m_settingsLock);

    QString code;
    GetModelCode(code);
    int preview = 0, capture = 0, resLock = 1;
    ResolutionDefaults(&preview, &capture, &resLock);
    mgr.resPreview = static_cast<std::uint8_t>(preview);
    mgr.resCapture = static_cast<std::uint8_t>(capture);
    mgr.resLock = resLock;
    mgr.teamCount = 0;
    const QString nullName = OscuraString(IDS_PARAM_NULL);
    for (int i = 0; i < PARAM_TEAM_MAX; ++i)
        mgr.teamNames[static_cast<std::size_t>(i)] = nullName;

    CRegistryKey key;
    if (key.Open(regkey::CameraPrefix + code)) {
        mgr.resLock = ReadBool(key, regkey::ResLock);
        if (mgr.cameraType == CAMERA_TYPE_DRIVER_7 || mgr.cameraType == CAMERA_TYPE_DRIVER_8 ||
            savedInfo.modelId == CAMERA_MODEL_22)
            mgr.resLock = 1;
        mgr.resPreview = ReadLowByte(key, regkey::ResPreview);
        mgr.resCapture = ReadLowByte(key, regkey::ResCapture);
        mgr.teamCount = static_cast<std::uint8_t>(std::clamp(ReadInt(key, regkey::CntParam), 0, PARAM_TEAM_MAX));
        for (int i = 0; i < PARAM_TEAM_ENTRIES; ++i) {
            const std::size_t n = static_cast<std::size_t>(i);
            QString name;
            mgr.teamNames[n] = key.QueryString(regkey::Param(i), &name) ? name : nullName;
            mgr.teamSlot[n] = static_cast<std::uint8_t>(std::clamp(ReadInt(key, regkey::ParamIndex(i)), 0, 20));
            mgr.teamWbState[n] = ReadInt(key, regkey::ParamWBLock(i));
            params.awbState = mgr.teamWbState[n];
            mgr.teamAeState[n] = ReadLowByte(key, regkey::ParamAELock(i));
            params.aeState = mgr.teamAeState[n];
        }
        FluorescenceDyeSetting& dye = mgr.dye;
        dye.applyDye = ReadBool(key, regkey::ApplyDye);
        dye.dyeColorIndex = std::clamp(ReadInt(key, regkey::DyeColorIndex), 0, kDyeCount - 1);
        dye.dyeNameIndex = std::clamp(ReadInt(key, regkey::DyeNameIndex), -1, kDyeCount - 1);
        dye.dyeEmWaveLen = std::clamp(ReadInt(key, regkey::DyeEmWaveLen), 0, 10000);
        dye.dyeExWaveLen = std::clamp(ReadInt(key, regkey::DyeExWaveLen), 0, 10000);
        dye.dyeRChannel = std::clamp(ReadInt(key, regkey::DyeRChannel), 0, 255);
        dye.dyeGChannel = std::clamp(ReadInt(key, regkey::DyeGChannel), 0, 255);
        dye.dyeBChannel = std::clamp(ReadInt(key, regkey::DyeBChannel), 0, 255);
        params.awbState = ReadBool(key, regkey::HDAutoWB);
        params.frameSpeed = ReadLowByte(key, regkey::HDFrameSpeed);
        params.colorTemperature = std::clamp(ReadInt(key, regkey::Temperature),
                                             std::min(savedInfo.colorTemperatureMin, savedInfo.colorTemperatureMax),
                                             std::max(savedInfo.colorTemperatureMin, savedInfo.colorTemperatureMax));
        key.Close();
    }
    BYTE p = mgr.resPreview;
    BYTE c = mgr.resCapture;
    ClampResolutions(&p, &c, mgr.resLock);
    mgr.resPreview = p;
    mgr.resCapture = c;
    return OSCU_OK;
}

int CCameraManager::SaveSettings()
{
    std::lock_guard<std::mutex> lock(m_settingsLock);
    // A store that cannot be written (full disk, write-protected file) is no success.
    bool written = true;
    {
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
            key.SetDWord(regkey::ShowCross, AsDWord(showCross));
            key.SetDWord(regkey::CrossColor, crossColor);
            key.SetDWord(regkey::LockShowAgain, AsDWord(mgr.lockShowAgain));
            key.SetDWord(regkey::LockShowAgain1, AsDWord(mgr.lockShowAgain1));
            key.SetDWord(regkey::HDAutoWB, AsDWord(params.awbState));
            key.SetDWord(regkey::HDFrameSpeed, params.frameSpeed);
            written = key.Close() && written;
        }
    }
    if (!m_device)
        return OSCU_ERROR;

    QString code;
    GetModelCode(code);
    CRegistryKey key;
    const QString group = regkey::CameraPrefix + code;
    if (key.Open(group) || key.Create(group)) {
        key.SetDWord(regkey::IsFirstUse, 1);
        key.SetDWord(regkey::ResLock, AsDWord(mgr.resLock));
        key.SetDWord(regkey::ResPreview, mgr.resPreview);
        key.SetDWord(regkey::ResCapture, mgr.resCapture);
        key.SetDWord(regkey::CntParam, mgr.teamCount);
        for (int i = 0; i < PARAM_TEAM_MAX; ++i) {
            const std::size_t n = static_cast<std::size_t>(i);
            key.SetString(regkey::Param(i), mgr.teamNames[n]);
            key.SetDWord(regkey::ParamIndex(i), mgr.teamSlot[n]);
            key.SetDWord(regkey::ParamWBLock(i), AsDWord(mgr.teamWbState[n]));
            key.SetDWord(regkey::ParamAELock(i), mgr.teamAeState[n]);
        }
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
        written = key.Close() && written;
    }
    return written ? OSCU_OK : OSCU_ERROR;
}

BOOL CCameraManager::CheckFirstUse()
{
    std::lock_guard<std::mutex> lock(m_settingsLock);
    QString code;
    GetModelCode(code);
    const QString group = regkey::CameraPrefix + code;
    CRegistryKey key;
    if (!key.Open(group) && !key.Create(group))
        return TRUE;
    int value = 0;
    const BOOL present = key.QueryDWord(regkey::IsFirstUse, &value);
    if (present && value == 1)
        return FALSE;
    key.SetDWord(regkey::IsFirstUse, 1);
    key.Close();
    return (!present || value == 0) ? TRUE : FALSE;
}

int CCameraManager::ApplyParameters()
{
    if (!m_device)
        return OSCU_ERROR;
    CCameraDevice& d = *m_device;
    auto recomputeCcdExposure = [&] {
        if (mgr.sensorKind == SENSOR_KIND_CCD)
            params.exposureTimeUs = static_cast<std::int64_t>(d.IndexToExposure(params.exposureValue)) * 1000;
    };

    SetGamma(params.gamma);
    SetContrast(params.contrast);
    SetSaturation(params.saturation);
    d.SetBlackLevel(params.blackLevel);
    d.SetColorEnhancement(params.colorEnhancement);
    d.SetMonochrome(params.monochrome);
    d.SetFlatFieldingState(params.flatFieldState);
    d.SetMirror(0, params.mirrorHorizontal);
    d.SetMirror(1, params.mirrorVertical);
    d.SetGain(params.gainRed, params.gainGreen, params.gainBlue);
    recomputeCcdExposure();
    SetExposureTimeMS(params.exposureTimeUs, 1);
    if (mgr.cameraType == CAMERA_TYPE_DRIVER_13 || savedInfo.modelId == CAMERA_MODEL_9) {
        if (params.frameSpeed >= 2)
            d.SetFrameSpeed(3);
    } else {
        SetFrameSpeed(params.frameSpeed);
    }
    d.SetDataWide(params.dataWide);
    d.SetAeState(params.aeState);
    d.SetAeTarget(params.aeTarget);
    recomputeCcdExposure();
    SetExposureTimeMS(params.exposureTimeUs, 1);
    SetAnalogGain(params.analogGain);

    // The device takes channel 3 as all channels at once.
    const int channel = std::clamp<int>(mgr.showChannel, 0, 3);
    d.SetAutoLevelsState(mgr.autoLevels[channel], channel);
    d.SetLevelsValues(mgr.levelsLow[channel], mgr.levelsHigh[channel], channel);
    d.SetGammaEx(mgr.gammaEx[channel], channel);
    d.SetFluorescenceDye(&mgr.dye);
    d.GetCurrentParameterTeam(&params.currentTeam);
    d.SetFilter(params.filter);
    return OSCU_OK;
}

int CCameraManager::ReadValue()
{
    if (!m_device)
        return OSCU_ERROR;
    CCameraDevice& d = *m_device;
    const bool hd = mgr.sensorKind == SENSOR_KIND_HD;
    const int model = savedInfo.modelId;

    d.GetAeState(&params.aeState);
    if (hd && model != 28 && model != 32 && model != 33 && model != 34)
        SetAutoLevelsState(params.aeState);

    BYTE target = static_cast<BYTE>(params.aeTarget);
    d.GetAeTarget(&target);
    params.aeTarget = std::clamp<int>(target, std::min(savedInfo.aeTargetMin, savedInfo.aeTargetMax),
                                      std::max(savedInfo.aeTargetMin, savedInfo.aeTargetMax));

    float rowTime = 1.0f;
    d.GetRowTime(&rowTime);
    // A device that reports no row time must not make the line count divide by 0.
    if (!(rowTime > 0.0f) || !std::isfinite(rowTime))
        rowTime = 1.0f;
    std::int64_t exposure = params.exposureTimeUs;
    d.GetExposureTime(&exposure);
    params.exposureTimeUs = exposure;
    const std::int64_t ms = exposure / 1000;
    params.exposureValue = d.ExposureToIndex(static_cast<unsigned int>(std::clamp<std::int64_t>(ms, 0, UINT32_MAX)));
    // Whole rows covering the exposure (row time in milliseconds).
    params.exposureLines = static_cast<int>(std::ceil(static_cast<double>(ms) / rowTime));

    WORD gain = static_cast<WORD>(params.analogGain);
    d.GetAnalogGain(&gain);
    params.analogGain = gain;
    params.gainIndex = d.AnalogGainToIndex(gain);
    params.gainValue = d.AnalogGainToValue(gain);

    BYTE gamma = static_cast<BYTE>(params.gamma), contrast = static_cast<BYTE>(params.contrast),
         saturation = static_cast<BYTE>(params.saturation);
    d.GetGamma(&gamma);
    d.GetContrast(&contrast);
    d.GetSaturation(&saturation);
    params.gamma = gamma;
    params.contrast = contrast;
    params.saturation = saturation;
    params.gammaValue = hd ? gamma : d.GammaToValue(gamma);
    params.contrastValue = hd ? contrast : d.ContrastToValue(contrast, mgr.isSdkDevice);
    params.saturationValue = hd ? saturation : d.SaturationToValue(saturation, mgr.isSdkDevice);

    d.GetBlackLevel(&params.blackLevel);
    d.GetColorEnhancement(&params.colorEnhancement);
    d.GetMonochrome(&params.monochrome);
    d.GetFlatFieldingState(&params.flatFieldState);
    savedInfo.flatFieldReady = d.info.flatFieldReady;
    d.GetMirror(0, &params.mirrorHorizontal);
    d.GetMirror(1, &params.mirrorVertical);
    d.GetGain(&params.gainRed, &params.gainGreen, &params.gainBlue);

    BYTE speed = params.frameSpeed;
    if (!mgr.isSdkDevice) {
        d.GetFrameSpeed(&speed);
        params.frameSpeed = std::min<BYTE>(speed, 2);
    } else if (model != 28 && model != 34) {
        d.GetFrameSpeed(&speed);
        params.frameSpeed = speed;
    }
    d.GetExposureRange(&savedInfo, mgr.longExposure);
    d.GetDataWide(&params.dataWide);
    int frequency = params.lightFrequency;
    d.GetLightFrequency(&frequency);
    params.lightFrequency = frequency & 0xFF;
    int rawMode = params.b2rgbMode;
    d.GetB2RGBMode(&rawMode);
    params.b2rgbMode = static_cast<std::uint8_t>(rawMode);

    const int channel = std::clamp<int>(mgr.showChannel, 0, 3);
    d.GetAutoLevelsState(&mgr.autoLevels[channel], channel);
    d.GetLevelsValues(&mgr.levelsLow[channel], &mgr.levelsHigh[channel], channel);
    d.GetGammaEx(&mgr.gammaEx[channel], channel);
    d.GetFluorescenceDye(&mgr.dye);
    d.GetCurrentParameterTeam(&params.currentTeam);
    d.GetFilter(&params.filter);
    d.GetDenoise(&params.denoise);
    d.GetSharpness(&params.sharpness);

    if (model == 28 || model == 29 || model == 32 || model == 33 || model == 34) {
        if (params.awbState) {
            BYTE on = 1;
            d.CalcWhiteBalance(&on, nullptr);
        } else {
            d.CalcWhiteBalance(nullptr, nullptr);
        }
        d.GetAWBState(&params.awbState);
        d.GetGain(&params.gainRed, &params.gainGreen, &params.gainBlue);
        params.gainRed = std::clamp(params.gainRed, savedInfo.gainRedMin, std::max(savedInfo.gainRedMin, savedInfo.gainRedMax));
        params.gainGreen =
            std::clamp(params.gainGreen, savedInfo.gainGreenMin, std::max(savedInfo.gainGreenMin, savedInfo.gainGreenMax));
        params.gainBlue =
            std::clamp(params.gainBlue, savedInfo.gainBlueMin, std::max(savedInfo.gainBlueMin, savedInfo.gainBlueMax));
    }
    return OSCU_OK;
}
