// Manager operations whose behaviour lands with the live pipeline, settings
// forwarding, parameter-team editing, capture and recording work. Until then each
// refuses with OSCU_ERROR and changes nothing.
#include "CameraManager.h"

int CCameraManager::Init(int, HWND, HWND, int) { return OSCU_ERROR; }
int CCameraManager::SetShowRect(const RECT*) { return OSCU_ERROR; }
int CCameraManager::GetShowRect(RECT*) { return OSCU_ERROR; }
int CCameraManager::CropImage(const RECT*) { return OSCU_ERROR; }
int CCameraManager::RestoreImage() { return OSCU_ERROR; }
int CCameraManager::GetImageSize(int*, int*) { return OSCU_ERROR; }
int CCameraManager::SetDrawHWnd(HWND) { return OSCU_ERROR; }
int CCameraManager::SetDrawHDC(HDC) { return OSCU_ERROR; }
int CCameraManager::GetDrawHDC(HDC*) { return OSCU_ERROR; }
int CCameraManager::DrawImage() { return OSCU_ERROR; }
int CCameraManager::SetComparisonImage(const BYTE*, int, int, int) { return OSCU_ERROR; }
int CCameraManager::SetTransparency(float) { return OSCU_ERROR; }
int CCameraManager::SetCmpImageDisplay(int) { return OSCU_ERROR; }
int CCameraManager::RegisterPixelClock(HWND) { return OSCU_ERROR; }
int CCameraManager::RegisterResolution(HWND, int) { return OSCU_ERROR; }
int CCameraManager::SetResPreview(int) { return OSCU_ERROR; }
int CCameraManager::SetResCapture(int) { return OSCU_ERROR; }
int CCameraManager::SetResLockState(int) { return OSCU_ERROR; }
int CCameraManager::SetLongExposureState(int) { return OSCU_ERROR; }
int CCameraManager::SetAeState(int) { return OSCU_ERROR; }
int CCameraManager::SetAeTarget(int) { return OSCU_ERROR; }
int CCameraManager::SetAnalogGain(int) { return OSCU_ERROR; }
int CCameraManager::SetISO(int) { return OSCU_ERROR; }
int CCameraManager::SetGainValue(int) { return OSCU_ERROR; }
int CCameraManager::GetRowTime(float*) { return OSCU_ERROR; }
int CCameraManager::SetExposureTimeMS(std::int64_t, int) { return OSCU_ERROR; }
int CCameraManager::SetExposureLineTime(int) { return OSCU_ERROR; }
int CCameraManager::SetExposureValue(int) { return OSCU_ERROR; }
int CCameraManager::ValueToTime(int*, int) { return OSCU_ERROR; }
int CCameraManager::TimeToValue(int*, int) { return OSCU_ERROR; }
int CCameraManager::ReStartLongExpTime() { return OSCU_ERROR; }
int CCameraManager::TransformGainExposure(int) { return OSCU_ERROR; }
int CCameraManager::SetAWBState(int) { return OSCU_ERROR; }
int CCameraManager::SetABBState() { return OSCU_ERROR; }
int CCameraManager::SetAreaWBState(const RECT*) { return OSCU_ERROR; }
int CCameraManager::SetGain(int, int, int) { return OSCU_ERROR; }
int CCameraManager::SetGamma(int) { return OSCU_ERROR; }
int CCameraManager::SetGammaValue(int) { return OSCU_ERROR; }
int CCameraManager::SetSaturation(int) { return OSCU_ERROR; }
int CCameraManager::SetSaturationValue(int) { return OSCU_ERROR; }
int CCameraManager::SetContrast(int) { return OSCU_ERROR; }
int CCameraManager::SetContrastValue(int) { return OSCU_ERROR; }
int CCameraManager::SetColorEnhancement(int) { return OSCU_ERROR; }
int CCameraManager::SetColorTemperature(int) { return OSCU_ERROR; }
int CCameraManager::GetColorTemperature(int*) { return OSCU_ERROR; }
int CCameraManager::SetDataWide(int) { return OSCU_ERROR; }
int CCameraManager::SetMirror(int, int) { return OSCU_ERROR; }
int CCameraManager::SetMonochrome(int) { return OSCU_ERROR; }
int CCameraManager::SetBlackLevel(int) { return OSCU_ERROR; }
int CCameraManager::SetFrameSpeed(int) { return OSCU_ERROR; }
int CCameraManager::SetLightFrequency(int) { return OSCU_ERROR; }
int CCameraManager::SetB2RGBMode(int) { return OSCU_ERROR; }
int CCameraManager::SetShiftOperator(int) { return OSCU_ERROR; }
int CCameraManager::GetShiftOperator(int*) { return OSCU_ERROR; }
int CCameraManager::SetDenoise(int) { return OSCU_ERROR; }
int CCameraManager::GetDenoise(int*) { return OSCU_ERROR; }
int CCameraManager::SetSharpness(int) { return OSCU_ERROR; }
int CCameraManager::GetSharpness(int*) { return OSCU_ERROR; }
int CCameraManager::SetFilter(int) { return OSCU_ERROR; }
int CCameraManager::CorrectionDead() { return OSCU_ERROR; }
int CCameraManager::SetCorrectionDeadState(int) { return OSCU_ERROR; }
int CCameraManager::CalcFlatFielding() { return OSCU_ERROR; }
int CCameraManager::SetFlatFieldingState(int) { return OSCU_ERROR; }
int CCameraManager::SetShowChannel(int) { return OSCU_ERROR; }
int CCameraManager::SetGammaEx(int) { return OSCU_ERROR; }
int CCameraManager::GetGammaEx(int*) { return OSCU_ERROR; }
int CCameraManager::SetLevelsValues(int, int) { return OSCU_ERROR; }
int CCameraManager::GetLevelsValues(int*, int*) { return OSCU_ERROR; }
int CCameraManager::SetAutoLevelsState(int) { return OSCU_ERROR; }
int CCameraManager::LevelsDefault() { return OSCU_ERROR; }
int CCameraManager::CalcAreaLevels(const RECT*) { return OSCU_ERROR; }
int CCameraManager::DrawHistogramFrame(QPainter*, RECT*) { return OSCU_ERROR; }
int CCameraManager::DrawHistogramData(QPainter*, RECT*) { return OSCU_ERROR; }
int CCameraManager::SetFluorescenceDye(const FluorescenceDyeSetting*) { return OSCU_ERROR; }
int CCameraManager::FluorescenceGuide(HWND, int) { return OSCU_ERROR; }
int CCameraManager::FluoSpeedupRes(int) { return OSCU_ERROR; }
int CCameraManager::GetCurTemperature(float*) { return OSCU_ERROR; }
int CCameraManager::DrawTemperature(QPainter*, RECT*) { return OSCU_ERROR; }
int CCameraManager::ParameterDefault(int) { return OSCU_ERROR; }
int CCameraManager::GetLastParameter(CameraParameter*) { return OSCU_ERROR; }
int CCameraManager::SaveParameter(int) { return OSCU_ERROR; }
int CCameraManager::GetCurrentParameterTeam(BYTE*) { return OSCU_ERROR; }
int CCameraManager::AddParamterTeam(const QString*) { return OSCU_ERROR; }
int CCameraManager::DelParamterTeam(int) { return OSCU_ERROR; }
int CCameraManager::SetParamterTeamName(int, const QString*) { return OSCU_ERROR; }
int CCameraManager::BackupParameter(const QString*) { return OSCU_ERROR; }
int CCameraManager::RecoverParameter(const QString*) { return OSCU_ERROR; }
int CCameraManager::Capture(const CaptureConfig*) { return OSCU_ERROR; }
int CCameraManager::StopRecording() { return OSCU_ERROR; }
int CCameraManager::ReleaseCapture() { return OSCU_ERROR; }

int CCameraManager::UnInit()
{
    if (!m_device)
        return OSCU_ERROR;
    return OSCU_OK; // no stream is opened before the live pipeline exists
}

void CCameraManager::StopStream() {}
void CCameraManager::StopTemperatureThread() {}
void CCameraManager::StartTemperatureThread() {}
