// The camera device over the Sensilo SDK: every camera of the Sensilo camera list.
// It maps the device operations onto the SDK, applies the capability profile of
// the camera's USB ids, turns decoded frames into the 24-bit picture the manager
// draws (with fluorescence dye colouring), keeps the histogram and display levels
// of the shown channel, and corrects the exposure when the fluorescence guide asks.
#pragma once

#include "../common/SdkCameraBase.h"

#include <cstdint>

class CSensiloCamera : public CSdkCameraBase {
public:
    CSensiloCamera();
    ~CSensiloCamera() override;

    int Resume(int resolutionIndex) override;
    int Suspend() override;
    int RegisterPixelClock(HWND comboBox) override;
    int RegisterResolution(HWND comboBox, int forPreview) override;
    int Init(StatusCallback callback, int resolutionIndex, HWND displayWnd, HWND displayWnd2, int flag) override;
    int LoadDefaultParameter(CameraParameter* p, BYTE mode) override;
    int GrabFrame(BYTE* buffer) override;
    int Decode(BYTE* raw, BYTE* frame, int width, int height, int forDisplay, DecodedFrame& out) override;
    int CaptureFile(const QString& basePath, int fileType, int resolutionIndex) override;
    int CaptureFileState(QString* cause) override;
    int GetImageSize(int* width, int* height) override;
    int SaveFile(BYTE* frame, const QString& path, int fileType) override;
    int SetAeState(int on) override;
    int GetAeState(int* on) override;
    int GetAWBState(int* on) override;
    int SetABBState() override;
    int CalcWhiteBalance(BYTE* frameOrMode, const RECT* area) override;
    int CalcAreaLevels(BYTE* frame, const RECT* area, float* out0, float* out1, float* out2, float* out3) override;
    int SetAeTarget(int target) override;
    int GetAeTarget(BYTE* target) override;
    int SetExposureTime(std::int64_t microseconds) override;
    int GetExposureTime(std::int64_t* microseconds) override;
    int RestartLongExposure(int arg) override;
    int SetAnalogGain(int gain) override;
    int GetAnalogGain(WORD* gain) override;
    int SetBlackLevel(int level) override;
    int GetBlackLevel(int* level) override;
    int SetGain(int red, int green, int blue) override;
    int GetGain(int* red, int* green, int* blue) override;
    int GetColorTemperature(int* temperature) override;
    int SetColorTemperature(int temperature) override;
    int SetGamma(int gamma) override;
    int GetGamma(BYTE* gamma) override;
    int SetSaturation(int saturation) override;
    int GetSaturation(BYTE* saturation) override;
    int SetColorEnhancement(int on) override;
    int GetColorEnhancement(int* on) override;
    int SetDataWide(int sixteenBit) override;
    int GetDataWide(int* sixteenBit) override;
    int SetContrast(int contrast) override;
    int GetContrast(BYTE* contrast) override;
    int SetMirror(int axis, int on) override;
    int GetMirror(int axis, int* on) override;
    int SetMonochrome(int on) override;
    int GetMonochrome(int* on) override;
    int SetFrameSpeed(int speed) override;
    int GetFrameSpeed(BYTE* speed) override;
    int CorrectionDead() override;
    int SetCorrectionDeadState(int on) override;
    int GetCorrectionDeadState(int* on) override;
    int SetResolution(int index) override;
    int GetResolution(BYTE* index) override;
    int SaveParameter(int slot) override;
    int ReadParameter(int slot) override;
    int GetCurrentParameterTeam(BYTE* slot) override;
    int CalcFlatField(BYTE* frame) override;
    int SetFlatFieldingState(int on) override;
    int GetFlatFieldingState(int* on) override;
    int SetGammaEx(int value, int channel) override;
    int GetGammaEx(int* value, int channel) override;
    int SetFluorescenceDye(const FluorescenceDyeSetting* dye) override;
    int GetFluorescenceDye(FluorescenceDyeSetting* dye) override;
    int FluorescenceGuide(int mode, int step) override;
    int ResizeImage(BYTE* source, BYTE* destination, int width, int height) override;
    int GetExposureRange(CameraInfo* out, int longExposure) override;
    int SetShiftOperator(int shift) override;
    int GetShiftOperator(int* shift) override;
    int SetSharpness(int level) override;
    int GetSharpness(int* level) override;
    int SetDenoise(int level) override;
    int GetDenoise(int* level) override;
    int SetCooled(int on) override;
    int GetCooled(int* on) override;
    int GetTemperature(float* degrees) override;
    BYTE OpenEntry(const CameraListEntry& entry) override;
    int SetFilter(int on) override;
    int GetFilter(int* on) override;

    // How long Resume lets the cooler settle (tests shorten it).
    int resumeSettleMs = 400;

protected:
    // Written by SetFluorescenceDye on the caller's thread and copied once per frame
    // by Decode on the display thread; its own lock, so a dye change never waits
    // for a whole decode.
    mutable std::mutex dyeMutex;
    FluorescenceDyeSetting dyeSetting; // dyeMutex
    // Set when the fluorescence guide moved the levels; guarded by levelsMutex.
    std::int32_t levelsRefresh = 0;

private:
    void CorrectExposure(const BYTE* raw);
    int SdkSize() const override;
    bool SetStretch(int low, int high, int autoOn, int channel) override;
    bool IsHd() const { return info.sensorKind == SENSOR_KIND_HD; }
};
