// The camera device over the Pendric SDK: every camera of the Pendric camera list.
// It maps the device operations onto the SDK's Hd calls, applies the capability
// profile of the camera's product id, turns decoded frames into the 24-bit picture
// the manager draws, and keeps the histogram and display levels of the shown
// channel.
#pragma once

#include "../common/SdkCameraBase.h"

#include <cstdint>

class CPendricCamera : public CSdkCameraBase {
public:
    CPendricCamera();
    ~CPendricCamera() override;

    int Resume(int resolutionIndex) override;
    int Suspend() override;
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
    int SetAnalogGain(int gain) override;
    int GetAnalogGain(WORD* gain) override;
    int SetGain(int red, int green, int blue) override;
    int GetGain(int* red, int* green, int* blue) override;
    int SetGamma(int gamma) override;
    int GetGamma(BYTE* gamma) override;
    int SetSaturation(int saturation) override;
    int GetSaturation(BYTE* saturation) override;
    int SetContrast(int contrast) override;
    int GetContrast(BYTE* contrast) override;
    int SetMirror(int axis, int on) override;
    int GetMirror(int axis, int* on) override;
    int SetMonochrome(int on) override;
    int GetMonochrome(int* on) override;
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
    int ResizeImage(BYTE* source, BYTE* destination, int width, int height) override;
    int GetExposureRange(CameraInfo* out, int longExposure) override;
    BYTE OpenEntry(const CameraListEntry& entry) override;

    // Which capability profile variant OpenEntry applied.
    enum class Variant { None, A, B, C };
    Variant appliedVariant = Variant::None;

private:
    void ApplyVariant(Variant v);
    int SdkSize() const override;
    bool SetStretch(int low, int high, int autoOn, int channel) override;
    // The SDK of this product counts exposure in half milliseconds.
    bool HalfMs() const;
};
