// Shared implementation of both SDK front ends; fn is the caller's call name
// (for the call log and scripted failures).
#pragma once

#include "sdk/Sensilo.h"
#include "sdk/SimControl.h"

#include <cstdint>

namespace sdksim::core {

// Call this before DeviceCount or DeviceName for the same family; each family has its own flag, so
// starting one does not start the other.
int InitDevice(Family f, const char* fn, const char* folder);
int ExitDevice(Family f, const char* fn);
int DeviceCount(Family f, const char* fn);
// Null means that the call was scripted to fail or that the registry has no name for the index.
const char* DeviceName(Family f, const char* fn, int index);
// Returns -1 when the registry has no information on the device.
int DeviceVendor(Family f, const char* fn, const char* dev);
int DeviceProduct(Family f, const char* fn, const char* dev);
int GetResolutionCount(Family f, const char* fn, const char* dev);
// Never null: a bad index, a missing camera or a scripted failure gives an empty string. The text
// is not the caller's to free.
const char* GetResItemName(Family f, const char* fn, int index, const char* dev);
int SetResolution(Family f, const char* fn, std::uint8_t index, const char* dev);
int GetResolution(Family f, const char* fn, const char* dev);
// Gives the size of the current resolution. Both pointers are required and stay untouched on an
// error.
int GetRawSize(Family f, const char* fn, int* width, int* height, const char* dev);
int ResumeDevice(Family f, const char* fn, const char* dev);
int SuspendDevice(Family f, const char* fn, const char* dev);
// Returns 0 when there is no such camera, so check for it before allocating a buffer of this size.
int RecvMemSize(Family f, const char* fn, const char* dev);
int SetHistogramState(Family f, const char* fn, std::uint8_t on, const char* dev);
int GetPixelclockCount(Family f, const char* fn, const char* dev);
// The names belong to the model's own list, so an index means nothing without GetPixelclockCount.
const char* GetPixclkItemName(Family f, const char* fn, int index, const char* dev);
int SetPixelclock(Family f, const char* fn, std::uint8_t index, const char* dev);
int GetPixelclock(Family f, const char* fn, const char* dev);
int SetRawDepth(Family f, const char* fn, int bits, const char* dev);
int GetRawDepth(Family f, const char* fn, const char* dev);
// flags is a combination of SDK_FLIP_HORIZONTAL and SDK_FLIP_VERTICAL, or 0; any bit beyond them
// is refused.
int SetFlip(Family f, const char* fn, int flags, const char* dev);
int GetFlip(Family f, const char* fn, const char* dev);
int GetRawData(Family f, const char* fn, std::uint8_t* buffer, int size, const char* dev);
int DecodeRaw2Image(Family f, const char* fn, const std::uint8_t* raw, std::uint8_t* frame, const char* dev);
int GetStretchEx(Family f, const char* fn, int* low, int* high, int* autoState, int channel, const char* dev);
// channel is 0 to 2, and the levels are kept within 0 to 255. Levels take effect only with autoOn
// at 0.
int SetStretchEx(Family f, const char* fn, int low, int high, int autoOn, int channel, const char* dev);
int SetImageFormat(Family f, const char* fn, int format, const char* dev);
int SaveImage(Family f, const char* fn, const char* basePath, std::uint8_t resolutionIndex, const char* dev);
// error may be null. It reads 0 when the call ends early, so look at the return value first.
int GetSaveImageState(Family f, const char* fn, int* error, const char* dev);
// Writes the caller's frame before it returns, so the call can block; SaveImage leaves its outcome
// to GetSaveImageState.
int SaveFile(Family f, const char* fn, const std::uint8_t* frame, const char* basePath, int format, const char* dev);
int ResizeImage(Family f, const char* fn, const std::uint8_t* src, std::uint8_t* dst, int width, int height);
int SetExposure(Family f, const char* fn, float ms, const char* dev);
// A scripted integer is converted to float, so a scripted 5 is returned as 5.0; a missing camera
// gives 0.
float GetExposure(Family f, const char* fn, const char* dev);
int GetExposureRange(Family f, const char* fn, float* minimum, float* maximum, float* offset, const char* dev);
int SetAutoExposure(Family f, const char* fn, std::uint8_t on, const char* dev);
int GetAutoExposure(Family f, const char* fn, std::uint8_t* on, const char* dev);
// Targets above the model's maximum are lowered to it without an error, so read the value back
// with GetAETarget.
int SetAETarget(Family f, const char* fn, std::uint8_t target, const char* dev);
int GetAETarget(Family f, const char* fn, const char* dev);
int ResetSupport(Family f, const char* fn, const char* dev);
int ResetDevice(Family f, const char* fn, const char* dev);
int GetAnaloggainRange(Family f, const char* fn, int* minimum, int* maximum, int* step, const char* dev);
// Ask GetAnaloggainRange first, because values outside it are refused with SDK_ERR_ARGUMENT.
int SetAnaloggain(Family f, const char* fn, std::uint16_t gain, const char* dev);
int GetAnaloggain(Family f, const char* fn, const char* dev);
int SetBlacklevel(Family f, const char* fn, int level, const char* dev);
int GetBlacklevel(Family f, const char* fn, const char* dev);
// The order is blue, green, red, as in GetChannelGain; swapping the outer two compiles without a
// warning.
int SetChannelGain(Family f, const char* fn, std::uint16_t blue, std::uint16_t green, std::uint16_t red, const char* dev);
int GetChannelGain(Family f, const char* fn, int* blue, int* green, int* red, const char* dev);
int GetChannelGainRange(Family f, const char* fn, int* minimum, int* maximum, int* step, const char* dev);
int GetWhiteBalanceState(Family f, const char* fn, std::uint8_t* on, const char* dev);
int CalcWhiteBalance(Family f, const char* fn, const std::uint8_t* frameOrMode, const SdkRect* area, const char* dev);
// Outputs come in the order all, channel 2, largest, channel 1, channel 0. Means of 10, 20 and 60
// give 30 for all and 60 for largest. Every output pointer is required, and dev may be null.
int GetImageIntensity(Family f, const char* fn, const std::uint8_t* frame, int left, int top, int width, int height, float* all, float* channel2, float* largest, float* channel1, float* channel0, const char* dev);
int GetColorTemperature(Family f, const char* fn, const char* dev);
int SetColorTemperature(Family f, const char* fn, int value, const char* dev);
int GetColorTemperatureRange(Family f, const char* fn, int* minimum, int* maximum, int* step, const char* dev);
int SetGamma(Family f, const char* fn, std::uint8_t value, const char* dev);
int GetGamma(Family f, const char* fn, const char* dev);
// channel is 0 to 2. Call this after SetGamma, which resets all channels to one value.
int SetGammaEx(Family f, const char* fn, std::uint8_t value, int channel, const char* dev);
int GetGammaEx(Family f, const char* fn, int channel, const char* dev);
int SetContrast(Family f, const char* fn, std::uint8_t value, const char* dev);
int GetContrast(Family f, const char* fn, const char* dev);
int SetSaturation(Family f, const char* fn, std::uint8_t value, const char* dev);
int GetSaturation(Family f, const char* fn, const char* dev);
int SetColorEnhancement(Family f, const char* fn, std::uint8_t on, const char* dev);
int GetColorEnhancement(Family f, const char* fn, std::uint8_t* on, const char* dev);
int SetMonochrome(Family f, const char* fn, std::uint8_t on, const char* dev);
int GetMonochrome(Family f, const char* fn, std::uint8_t* on, const char* dev);
// Needs a frame from the caller and returns the camera's verdict; SetFlatfieldState then applies
// or drops the correction.
int CalcFlatfield(Family f, const char* fn, const std::uint8_t* frame, int mode, const char* dev);
int SetFlatfieldState(Family f, const char* fn, std::uint8_t on, const char* dev);
int GetFlatfieldState(Family f, const char* fn, std::uint8_t* on, const char* dev);
int CalcDefectCorrection(Family f, const char* fn, const char* dev);
int SetDefectCorrectionState(Family f, const char* fn, std::uint8_t on, const char* dev);
int GetDefectCorrectionState(Family f, const char* fn, std::uint8_t* on, const char* dev);
int SetFilter(Family f, const char* fn, std::uint8_t on, const char* dev);
int GetFilter(Family f, const char* fn, std::uint8_t* on, const char* dev);
int SetShiftOperator(Family f, const char* fn, int value, const char* dev);
int GetShiftOperator(Family f, const char* fn, const char* dev);
// The limits do not depend on the model, but the camera must still exist for the call to succeed.
int GetShiftOperatorRange(Family f, const char* fn, int* minimum, int* maximum, int* step, const char* dev);
int SetSharpness(Family f, const char* fn, int value, const char* dev);
int GetSharpness(Family f, const char* fn, const char* dev);
int GetSharpnessRange(Family f, const char* fn, int* minimum, int* maximum, int* step, const char* dev);
int SetDenoise(Family f, const char* fn, int value, const char* dev);
int GetDenoise(Family f, const char* fn, const char* dev);
int GetDenoiseRange(Family f, const char* fn, int* minimum, int* maximum, int* step, const char* dev);
int FluorescenceGuide(Family f, const char* fn, int mode, int step, const char* dev);
int SetCooled(Family f, const char* fn, std::uint8_t on, const char* dev);
int GetCooled(Family f, const char* fn, std::uint8_t* on, const char* dev);
// degrees is written only on success, so a failed call leaves the caller's previous reading in
// place.
int GetTemperature(Family f, const char* fn, float* degrees, const char* dev);
int SaveConfiguration(Family f, const char* fn, int slot, const char* dev);
int LoadConfiguration(Family f, const char* fn, int slot, const char* dev);
// Returns the camera's current slot, or 0 when there is no such camera.
int GetCurrentConfiguration(Family f, const char* fn, const char* dev);
int SetDisplayHWND(Family f, const char* fn, void* window, const char* dev);
// Gives the same answer as GetWhiteBalanceState: whether continuous white balance is on, not the
// gains it has reached.
int GetWhiteBalance(Family f, const char* fn, std::uint8_t* on, const char* dev);

} // namespace sdksim::core
