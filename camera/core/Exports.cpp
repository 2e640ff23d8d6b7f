// The exported functions: each fetches the manager and forwards its arguments to
// one manager operation, returning its result unchanged.
#include "CameraManager.h"
#include "Oscura.h"

extern "C" {

OSCURA_API int OscuraInit(int resolutionIndex, HWND previewWnd, HWND displayWnd, int mode)
{
    return GetCameraManager()->Init(resolutionIndex, previewWnd, displayWnd, mode);
}

OSCURA_API int OscuraUnInit()
{
    return GetCameraManager()->UnInit();
}

OSCURA_API int OscuraMgrUninitialize()
{
    return GetCameraManager()->MgrUninitialize();
}

OSCURA_API int OscuraGetMgrParameter(CameraMgrParameter* out)
{
    return GetCameraManager()->GetMgrParameter(out);
}

OSCURA_API int OscuReflashCamera()
{
    return GetCameraManager()->ReflashCamera();
}

OSCURA_API int OscuRegisterCamera(HWND comboBox)
{
    return GetCameraManager()->RegisterCamera(comboBox);
}

OSCURA_API int OscuChoiceCamera(int index)
{
    return GetCameraManager()->ChoiceCamera(index);
}

OSCURA_API int OscuGetCameraCount(int* count)
{
    return GetCameraManager()->GetCameraCount(count);
}

OSCURA_API int OscuRemoveCurrentCamera()
{
    return GetCameraManager()->RemoveCurrentCamera();
}

OSCURA_API int OscuSetCamera(int cameraType)
{
    return GetCameraManager()->SetCamera(cameraType);
}

OSCURA_API int OscuGetCameraGUID(GUID* out)
{
    return GetCameraManager()->GetCameraGUID(out);
}

OSCURA_API int OscuChangeCamera(int* out, const char* deviceName, int removed)
{
    return GetCameraManager()->ChangeCamera(out, deviceName, removed);
}

OSCURA_API int OscuraSetShowRect(const RECT* rect)
{
    return GetCameraManager()->SetShowRect(rect);
}

OSCURA_API int OscuraGetShowRect(RECT* out)
{
    return GetCameraManager()->GetShowRect(out);
}

OSCURA_API int OscuraCropImage(const RECT* screenRect)
{
    return GetCameraManager()->CropImage(screenRect);
}

OSCURA_API int OscuraRestoreImage()
{
    return GetCameraManager()->RestoreImage();
}

OSCURA_API int OscuraGetImageSize(int* width, int* height)
{
    return GetCameraManager()->GetImageSize(width, height);
}

OSCURA_API int OscuraSetDrawHWnd(HWND wnd)
{
    return GetCameraManager()->SetDrawHWnd(wnd);
}

OSCURA_API int OscuraSetDrawHDC(HDC dc)
{
    return GetCameraManager()->SetDrawHDC(dc);
}

OSCURA_API int OscuraGetDrawHDC(HDC* out)
{
    return GetCameraManager()->GetDrawHDC(out);
}

OSCURA_API int OscuDrawImage()
{
    return GetCameraManager()->DrawImage();
}

OSCURA_API int OscuraShowCross(int on)
{
    return GetCameraManager()->ShowCross(on);
}

OSCURA_API int OscuraGetShowCross(int* out)
{
    return GetCameraManager()->GetShowCross(out);
}

OSCURA_API int OscuraSetCrossColor(COLORREF colour)
{
    return GetCameraManager()->SetCrossColor(colour);
}

OSCURA_API int OscuraGetCrossColor(COLORREF* out)
{
    return GetCameraManager()->GetCrossColor(out);
}

OSCURA_API int OscuSetComparisonImage(const BYTE* data, int width, int height, int bytesPerPixel)
{
    return GetCameraManager()->SetComparisonImage(data, width, height, bytesPerPixel);
}

OSCURA_API int OscuSetTransparency(float transparency)
{
    return GetCameraManager()->SetTransparency(transparency);
}

OSCURA_API int OscuSetCmpImageDisplay(int on)
{
    return GetCameraManager()->SetCmpImageDisplay(on);
}

OSCURA_API int OscuGetComparisonParam(ComparisonParam* out)
{
    return GetCameraManager()->GetComparisonParam(out);
}

OSCURA_API int OscuraRegisterpixclk(HWND comboBox)
{
    return GetCameraManager()->RegisterPixelClock(comboBox);
}

OSCURA_API int OscuraRegisterpixel(HWND comboBox, int forPreview)
{
    return GetCameraManager()->RegisterResolution(comboBox, forPreview);
}

OSCURA_API int OscuraSetResPreview(int index)
{
    return GetCameraManager()->SetResPreview(index);
}

OSCURA_API int OscuraSetResCapture(int index)
{
    return GetCameraManager()->SetResCapture(index);
}

OSCURA_API int OscuraSetResLockState(int on)
{
    return GetCameraManager()->SetResLockState(on);
}

OSCURA_API int OscuraSetLongExposureState(int on)
{
    return GetCameraManager()->SetLongExposureState(on);
}

OSCURA_API int OscuraSetAeState(int on)
{
    return GetCameraManager()->SetAeState(on);
}

OSCURA_API int OscuraSetAELock(int on)
{
    return GetCameraManager()->SetAELock(on);
}

OSCURA_API int OscuraSetAeTarget(int target)
{
    return GetCameraManager()->SetAeTarget(target);
}

OSCURA_API int OscuraSetAnalogGain(int gain)
{
    return GetCameraManager()->SetAnalogGain(gain);
}

OSCURA_API int OscuraSetISO(int gainIndex)
{
    return GetCameraManager()->SetISO(gainIndex);
}

OSCURA_API int OscuraSetGainValue(int value)
{
    return GetCameraManager()->SetGainValue(value);
}

OSCURA_API int OscuraGetRowTime(float* out)
{
    return GetCameraManager()->GetRowTime(out);
}

OSCURA_API int OscuraSetExposureTimeMS(std::int64_t microseconds, int apply)
{
    return GetCameraManager()->SetExposureTimeMS(microseconds, apply);
}

OSCURA_API int OscuraSetExposureLineTime(int lines)
{
    return GetCameraManager()->SetExposureLineTime(lines);
}

OSCURA_API int OscuraSetExposureValue(int index)
{
    return GetCameraManager()->SetExposureValue(index);
}

OSCURA_API int OscuraValueToTime(int* out, int index)
{
    return GetCameraManager()->ValueToTime(out, index);
}

OSCURA_API int OscuraTimeToValue(int* out, int milliseconds)
{
    return GetCameraManager()->TimeToValue(out, milliseconds);
}

OSCURA_API int OscuraReStartLongExpTime()
{
    return GetCameraManager()->ReStartLongExpTime();
}

OSCURA_API int OscuTransformGainExposure(int on)
{
    return GetCameraManager()->TransformGainExposure(on);
}

OSCURA_API int OscuraSetAWBState(int on)
{
    return GetCameraManager()->SetAWBState(on);
}

OSCURA_API int OscuraSetABBState()
{
    return GetCameraManager()->SetABBState();
}

OSCURA_API int OscuraSetAreaWBState(const RECT* clientRect)
{
    return GetCameraManager()->SetAreaWBState(clientRect);
}

OSCURA_API int OscuraSetGain(int red, int green, int blue)
{
    return GetCameraManager()->SetGain(red, green, blue);
}

OSCURA_API int OscuraSetGamma(int gamma)
{
    return GetCameraManager()->SetGamma(gamma);
}

OSCURA_API int OscuraSetGammaValue(int value)
{
    return GetCameraManager()->SetGammaValue(value);
}

OSCURA_API int OscuraSetSaturation(int saturation)
{
    return GetCameraManager()->SetSaturation(saturation);
}

OSCURA_API int OscuraSetSaturationValue(int value)
{
    return GetCameraManager()->SetSaturationValue(value);
}

OSCURA_API int OscuraSetContrast(int contrast)
{
    return GetCameraManager()->SetContrast(contrast);
}

OSCURA_API int OscuraSetContrastValue(int value)
{
    return GetCameraManager()->SetContrastValue(value);
}

OSCURA_API int OscuraSetColorEnhancement(int on)
{
    return GetCameraManager()->SetColorEnhancement(on);
}

OSCURA_API int OscuraSetColorTemperature(int temperature)
{
    return GetCameraManager()->SetColorTemperature(temperature);
}

OSCURA_API int OscuraGetColorTemperature(int* out)
{
    return GetCameraManager()->GetColorTemperature(out);
}

OSCURA_API int OscuraSetDataWide(int wide)
{
    return GetCameraManager()->SetDataWide(wide);
}

OSCURA_API int OscuraSetMirror(int axis, int on)
{
    return GetCameraManager()->SetMirror(axis, on);
}

OSCURA_API int OscuraSetMonochrome(int on)
{
    return GetCameraManager()->SetMonochrome(on);
}

OSCURA_API int OscuraSetBlackLevel(int level)
{
    return GetCameraManager()->SetBlackLevel(level);
}

OSCURA_API int OscuraSetFrameSpeed(int speed)
{
    return GetCameraManager()->SetFrameSpeed(speed);
}

OSCURA_API int OscuraSetLightFrquency(int frequency)
{
    return GetCameraManager()->SetLightFrequency(frequency);
}

OSCURA_API int OscuraSetB2RGBMode(int mode)
{
    return GetCameraManager()->SetB2RGBMode(mode);
}

OSCURA_API int OscuraSetShiftOperator(int shift)
{
    return GetCameraManager()->SetShiftOperator(shift);
}

OSCURA_API int OscuraGetShiftOperator(int* out)
{
    return GetCameraManager()->GetShiftOperator(out);
}

OSCURA_API int OscuraSetDenoise(int level)
{
    return GetCameraManager()->SetDenoise(level);
}

OSCURA_API int OscuraGetDenoise(int* out)
{
    return GetCameraManager()->GetDenoise(out);
}

OSCURA_API int OscuraSetSharpness(int level)
{
    return GetCameraManager()->SetSharpness(level);
}

OSCURA_API int OscuraGetSharpness(int* out)
{
    return GetCameraManager()->GetSharpness(out);
}

OSCURA_API int OscuraSetFilter(int filter)
{
    return GetCameraManager()->SetFilter(filter);
}

OSCURA_API int OscuraCorrectionDead()
{
    return GetCameraManager()->CorrectionDead();
}

OSCURA_API int OscuraSetCorrectionDeadState(int on)
{
    return GetCameraManager()->SetCorrectionDeadState(on);
}

OSCURA_API int OscuraCalcFlatFielding()
{
    return GetCameraManager()->CalcFlatFielding();
}

OSCURA_API int OscuraSetFlatFieldingState(int on)
{
    return GetCameraManager()->SetFlatFieldingState(on);
}

OSCURA_API int OscuraSetShowChannel(int channel)
{
    return GetCameraManager()->SetShowChannel(channel);
}

OSCURA_API int OscuraSetGammaEx(int gamma)
{
    return GetCameraManager()->SetGammaEx(gamma);
}

OSCURA_API int OscuraGetGammaEx(int* out)
{
    return GetCameraManager()->GetGammaEx(out);
}

OSCURA_API int OscuraSetLevelsValues(int low, int high)
{
    return GetCameraManager()->SetLevelsValues(low, high);
}

OSCURA_API int OscuraGetLevelsValues(int* low, int* high)
{
    return GetCameraManager()->GetLevelsValues(low, high);
}

OSCURA_API int OscuraSetAutoLevelsState(int on)
{
    return GetCameraManager()->SetAutoLevelsState(on);
}

OSCURA_API int OscuraLevelsDefault()
{
    return GetCameraManager()->LevelsDefault();
}

OSCURA_API int OscuraCalcAreaLevels(const RECT* clientRect)
{
    return GetCameraManager()->CalcAreaLevels(clientRect);
}

OSCURA_API int OscuDrawHistogramFram(QPainter* dc, RECT* rect)
{
    return GetCameraManager()->DrawHistogramFrame(dc, rect);
}

OSCURA_API int OscuDrawHistogramData(QPainter* dc, RECT* rect)
{
    return GetCameraManager()->DrawHistogramData(dc, rect);
}

OSCURA_API int OscuraSetFluorescenceDye(const FluorescenceDyeSetting* dye)
{
    return GetCameraManager()->SetFluorescenceDye(dye);
}

OSCURA_API int OscuraFluorescenceGuide(HWND notifyWnd, int mode)
{
    return GetCameraManager()->FluorescenceGuide(notifyWnd, mode);
}

OSCURA_API int OscuraFluoSpeedupRes(int on)
{
    return GetCameraManager()->FluoSpeedupRes(on);
}

OSCURA_API int OscuraSetHWndReceive(HWND wnd)
{
    return GetCameraManager()->SetHWndReceive(wnd);
}

OSCURA_API int OscuraSetTemperature(float degrees)
{
    return GetCameraManager()->SetTemperature(degrees);
}

OSCURA_API int OscuraGetCurTemperature(float* out)
{
    return GetCameraManager()->GetCurTemperature(out);
}

OSCURA_API int OscuraDrawTemperature(QPainter* dc, RECT* rect)
{
    return GetCameraManager()->DrawTemperature(dc, rect);
}

OSCURA_API int OscuraParameterInit()
{
    return GetCameraManager()->ParameterInit();
}

OSCURA_API int OscuraParameterApply()
{
    return GetCameraManager()->ParameterApply();
}

OSCURA_API int OscuraParameterReset()
{
    return GetCameraManager()->ParameterReset();
}

OSCURA_API int OscuraParameterDefault(int mode)
{
    return GetCameraManager()->ParameterDefault(mode);
}

OSCURA_API int OscuraReadValue()
{
    return GetCameraManager()->ReadValue();
}

OSCURA_API int OscuraGetParameterInfo(CameraInfo* out, int saved)
{
    return GetCameraManager()->GetParameterInfo(out, saved);
}

OSCURA_API int OscuraGetLastParameter(CameraParameter* out)
{
    return GetCameraManager()->GetLastParameter(out);
}

OSCURA_API int OscuraGetCurParameter(CameraParameter* out)
{
    return GetCameraManager()->GetCurParameter(out);
}

OSCURA_API int OscuraSaveParameter(int slot)
{
    return GetCameraManager()->SaveParameter(slot);
}

OSCURA_API int OscuraReadParameter(int slot)
{
    return GetCameraManager()->ReadParameter(slot);
}

OSCURA_API int OscuraGetCurrentParameterTeam(BYTE* out)
{
    return GetCameraManager()->GetCurrentParameterTeam(out);
}

OSCURA_API int OscuraAddParamterTeam(const QString* name)
{
    return GetCameraManager()->AddParamterTeam(name);
}

OSCURA_API int OscuraDelParamterTeam(int index)
{
    return GetCameraManager()->DelParamterTeam(index);
}

OSCURA_API int OscuraReadParamterTeam(int index)
{
    return GetCameraManager()->ReadParamterTeam(index);
}

OSCURA_API int OscuraSaveParamterTeam(int index)
{
    return GetCameraManager()->SaveParamterTeam(index);
}

OSCURA_API int OscuraSetParamterTeamName(int index, const QString* name)
{
    return GetCameraManager()->SetParamterTeamName(index, name);
}

OSCURA_API int OscuraSetMsgLock(int on)
{
    return GetCameraManager()->SetMsgLock(on);
}

OSCURA_API int OscuraSetCapMsgLock(int on)
{
    return GetCameraManager()->SetCapMsgLock(on);
}

OSCURA_API int OscuraSetCameraCaptureConfig(const CaptureConfig* config)
{
    return GetCameraManager()->SetCameraCaptureConfig(config);
}

OSCURA_API int OscuraSetCapParameter(const CaptureConfig* config)
{
    return GetCameraManager()->SetCapParameter(config);
}

OSCURA_API int OscuraBackupParameter(const QString* file)
{
    return GetCameraManager()->BackupParameter(file);
}

OSCURA_API int OscuraRecoverParameter(const QString* file)
{
    return GetCameraManager()->RecoverParameter(file);
}

OSCURA_API int OscuraCapture(const CaptureConfig* config)
{
    return GetCameraManager()->Capture(config);
}

OSCURA_API int OscuraStopRecording()
{
    return GetCameraManager()->StopRecording(1);
}

OSCURA_API int OscuraReleaseCapture()
{
    return GetCameraManager()->ReleaseCapture();
}

OSCURA_API int OscuraGetSaveImageFileName(QString* out, int index)
{
    return GetCameraManager()->GetSaveImageFileName(out, index);
}

} // extern "C"
