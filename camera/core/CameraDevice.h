// The abstract camera device. Every camera family derives from it; the manager
// holds at most one device and talks to it only through this interface.
//
// Results: 1 success, 0 device/SDK failure, -2 out of memory, -4 invalid argument,
// -5 channel/axis/mode out of range, -8 not supported or refused. An operation a
// class does not override answers with the base body (as a rule 1, no effect).
// Exposure times are microseconds, 64-bit, for every device family. The device
// keeps no lock: the manager serialises buffers and calls, and hands settings that
// Decode reads (the fluorescence dye) over under the live pipeline's decode lock.
#pragma once

#include "DecodedFrame.h"
#include "Oscura.h"

#include <QString>
#include <cstdint>
#include <vector>

class IComboTarget;

class CCameraDevice {
public:
    // Status callback handed to Init; the manager's always answers 1.
    using StatusCallback = int (*)(int);

    CCameraDevice();
    virtual ~CCameraDevice();
    CCameraDevice(const CCameraDevice&) = delete;
    CCameraDevice& operator=(const CCameraDevice&) = delete;

    // --- virtual operations, in interface order ---
    virtual int Resume(int resolutionIndex);
    virtual int Suspend();
    virtual int RegisterPixelClock(HWND comboBox);
    virtual int RegisterResolution(HWND comboBox, int forPreview);
    virtual int Init(StatusCallback callback, int resolutionIndex, HWND displayWnd, HWND displayWnd2, int flag);
    virtual int UnInit();
    virtual int Play();
    virtual int Stop();
    virtual int GetBufferSize(int* bytes);
    virtual int LoadDefaultParameter(CameraParameter* p, BYTE mode);
    virtual int GrabFrame(BYTE* buffer);
    // Decodes a raw frame into `frame` and describes the picture in `out` (left as
    // it was when the result is below 1). forDisplay asks for the 24-bit picture
    // that is drawn; width and height are the manager's frame size. The base
    // describes the driver cameras' layout: a 24-bit bitmap from the first byte.
    virtual int Decode(BYTE* raw, BYTE* frame, int width, int height, int forDisplay, DecodedFrame& out);
    virtual int DecodeEx(BYTE* raw, BYTE* frame, int width, int height);
    // basePath: the picture's path without extension; fileType: CAPTURE_FILE_*;
    // resolutionIndex: the capture resolution the device writes at.
    virtual int CaptureFile(const QString& basePath, int fileType, int resolutionIndex);
    virtual int GetImageSize(int* width, int* height);
    virtual int GetImageDataRGB24(BYTE* buffer);
    virtual int Reserved17(int arg);
    virtual int SaveFile(BYTE* frame, const QString& path, int fileType);
    virtual int SetAeState(int on);
    virtual int GetAeState(int* on);
    virtual int SetAWBState(int on);
    virtual int GetAWBState(int* on);
    virtual int GetAWBStateResult(int* busy, int* succeeded);
    virtual int SetABBState();
    virtual int CalcWhiteBalance(BYTE* frameOrMode, const RECT* area);
    virtual int CalcAreaLevels(BYTE* frame, const RECT* area, float* out0, float* out1, float* out2, float* out3);
    virtual int SetAeTarget(int target);
    virtual int GetAeTarget(BYTE* target);
    // Microseconds for every device family (the driver adapters convert to their
    // libraries' milliseconds inside).
    virtual int SetExposureTime(std::int64_t microseconds);
    virtual int GetExposureTime(std::int64_t* microseconds);
    virtual int SetExposureLines(int rows);
    virtual int Reserved32(int arg);
    virtual int GetRowTime(float* milliseconds);
    virtual int RestartLongExposure(int arg);
    virtual int SetAnalogGain(int gain);
    virtual int GetAnalogGain(WORD* gain);
    virtual int SetBlackLevel(int level);
    virtual int GetBlackLevel(int* level);
    virtual int SetGain(int red, int green, int blue);
    virtual int GetGain(int* red, int* green, int* blue);
    virtual int GetColorTemperature(int* temperature);
    virtual int SetColorTemperature(int temperature);
    virtual int SetGamma(int gamma);
    virtual int GetGamma(BYTE* gamma);
    virtual int SetSaturation(int saturation);
    virtual int GetSaturation(BYTE* saturation);
    virtual int SetColorEnhancement(int on);
    virtual int GetColorEnhancement(int* on);
    virtual int SetDataWide(int sixteenBit);
    virtual int GetDataWide(int* sixteenBit);
    virtual int SetContrast(int contrast);
    virtual int GetContrast(BYTE* contrast);
    virtual int SetMirror(int axis, int on);
    virtual int GetMirror(int axis, int* on);
    virtual int SetMonochrome(int on);
    virtual int GetMonochrome(int* on);
    virtual int SetFrameSpeed(int speed);
    virtual int GetFrameSpeed(BYTE* speed);
    virtual int SetLightFrequency(int frequency);
    virtual int GetLightFrequency(int* frequency);
    virtual int SetB2RGBMode(int mode);
    virtual int GetB2RGBMode(int* mode);
    virtual int Reserved63(int arg);
    virtual int Reserved64(int arg);
    virtual int CorrectionDead();
    virtual int SetCorrectionDeadState(int on);
    virtual int GetCorrectionDeadState(int* on);
    virtual int SetResolution(int index);
    virtual int GetResolution(BYTE* index);
    virtual int SaveParameter(int slot);
    virtual int ReadParameter(int slot);
    virtual int GetCurrentParameterTeam(BYTE* slot);
    virtual int CalcFlatFielding();
    virtual int CalcFlatField(BYTE* frame);
    virtual int GetCalcFlatFieldingState(int* busy, int* succeeded);
    virtual int SetFlatFieldingState(int on);
    virtual int GetFlatFieldingState(int* on);
    virtual int SetGammaEx(int value, int channel);
    virtual int GetGammaEx(int* value, int channel);
    virtual int SetLevelsValues(int low, int high, int channel);
    virtual int GetLevelsValues(int* low, int* high, int channel);
    virtual int SetAutoLevelsState(int on, int channel);
    virtual int GetAutoLevelsState(int* on, int channel);
    virtual int GetLevelsCounts(int* counts256);
    virtual int SetShowChannel(int channel);
    virtual int SetFluorescenceDye(const FluorescenceDyeSetting* dye);
    virtual int GetFluorescenceDye(FluorescenceDyeSetting* dye);
    virtual int FluorescenceGuide(int mode, int step);
    virtual int ResizeImage(BYTE* source, BYTE* destination, int width, int height);
    virtual int GetExposureRange(CameraInfo* out, int longExposure);
    virtual int SetShiftOperator(int shift);
    virtual int GetShiftOperator(int* shift);
    virtual int Reserved93(int arg1, int arg2);
    virtual int SetSharpness(int level);
    virtual int GetSharpness(int* level);
    virtual int SetDenoise(int level);
    virtual int GetDenoise(int* level);
    virtual int SetCooled(int on);
    virtual int GetCooled(int* on);
    virtual int GetTemperature(float* degrees);
    // Binds an SDK device to a camera list entry; returns its sensor kind.
    virtual BYTE OpenEntry(const CameraListEntry& entry);
    virtual BYTE Reserved102(int arg);
    virtual void Reserved103();
    virtual int SetFilter(int on);
    virtual int GetFilter(int* on);
    // The outcome of the last CaptureFile, which a camera may write after the call
    // returned: 1 the file is complete, 0 it failed (*cause: why, as the device says
    // it; empty when it does not), 2 still being taken or written. The base answers 1
    // (a device whose CaptureFile returns with the file written).
    virtual int CaptureFileState(QString* cause);

    // --- non-virtual operations ---
    int GetParameterInfo(CameraInfo* out) const;
    int GetParameter(CameraParameter* out) const;
    int SetParameter(const CameraParameter* in);

    // Step tables, 1-based. Indexes outside the table are clamped to it.
    int AnalogGainToIndex(int gain) const;
    int IndexToAnalogGain(int index) const;
    int ExposureToIndex(unsigned int milliseconds) const;
    unsigned int IndexToExposure(int index) const;

    // Unit conversions between device units and the values the panels show.
    int GammaToValue(int gamma) const;
    int ValueToGamma(int value) const;
    int ContrastToValue(int contrast, int sdk) const;
    int ValueToContrast(int value, int sdk) const;
    int SaturationToValue(int saturation, int sdk) const;
    int ValueToSaturation(int value, int sdk) const;
    int AnalogGainToValue(int gain) const;
    int ValueToAnalogGain(int value) const;

    CameraInfo info;
    CameraParameter param;
    std::vector<std::int32_t> gainSteps;
    std::vector<std::int32_t> exposureSteps;
    QString deviceName;
    int active = 0;

protected:
    // The combo box behind a handle (GUI thread), or null when the handle is stale.
    static IComboTarget* ComboFromHandle(HWND comboBox);
};
