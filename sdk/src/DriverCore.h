// The one core behind the eleven driver libraries: each library's call arrives here
// with its camera type and its own function name (for the call log and scripted
// failures), and works on the simulated driver camera of that type ("usb:<type>").
#pragma once

#include "sdk/DriverCamera.h"

// Prepends a comma to a non-empty argument list.
#define SDKDRV_ARGS(...) __VA_OPT__(, ) __VA_ARGS__

namespace sdksim::driver {

// Passed by value as the first argument of every function below, so one set of functions can serve
// all camera types without the caller holding a handle.
struct Call {
    int type;
    // A plain pointer that the struct neither copies nor frees, so the text has to outlive the
    // call; a string literal does.
    const char* fn;
};

int Init(Call c, SdkDrvCallback callback, int resolution, void* window, int reserved);
// Told apart from the overload above by its argument count, for libraries whose start-up call
// takes no callback.
int Init(Call c, int resolution, void* window, int reserved);
int UnInit(Call c);
int Play(Call c);
int Stop(Call c);
// No length is passed, so the caller has to provide room for a whole frame beforehand.
int GrabFrame(Call c, unsigned char* buffer);
int Decode(Call c, const unsigned char* raw, unsigned char* out, int width, int height, int display);
int CaptureFile(Call c, const char* path, int fileType, int resolution);
int CaptureFile(Call c, const char* path, int fileType);
int GetImageSize(Call c, int* width, int* height);
int SetAeState(Call c, int on);
int GetAeState(Call c, int* on);
int SetAeTarget(Call c, int target);
// The setter takes an int but the value comes back in a single byte, so only 0 to 255 can be
// reported; 300 could not come back unchanged.
int GetAeTarget(Call c, unsigned char* target);
int SetExposureTime(Call c, int milliseconds);
int GetExposureTime(Call c, int* milliseconds);
int GetMaxExposure(Call c, int* milliseconds);
int GetRowTime(Call c, float* rowTime);
int RestartLongExposure(Call c, int arg);
int SetAnalogGain(Call c, int gain);
// Two bytes wide, unlike the one-byte getters, so the caller's variable must be an unsigned short.
int GetAnalogGain(Call c, unsigned short* gain);
int SetBlackLevel(Call c, int level);
int GetBlackLevel(Call c, int* level);
int SetGain(Call c, int red, int green, int blue);
int GetGain(Call c, int* red, int* green, int* blue);
int SetGamma(Call c, int value);
int GetGamma(Call c, unsigned char* value);
int SetSaturation(Call c, int value);
int GetSaturation(Call c, unsigned char* value);
int SetColorEnhancement(Call c, int on);
int GetColorEnhancement(Call c, int* on);
int SetDataWide(Call c, int sixteenBit);
int GetDataWide(Call c, int* sixteenBit);
int SetContrast(Call c, int value);
int GetContrast(Call c, unsigned char* value);
int SetMirror(Call c, int axis, int on);
int GetMirror(Call c, int axis, int* on);
int SetMonochrome(Call c, int on);
int GetMonochrome(Call c, int* on);
int SetFrameSpeed(Call c, int speed);
int GetFrameSpeed(Call c, unsigned char* speed);
int CorrectionDead(Call c);
int SetResolution(Call c, int index);
int GetResolution(Call c, unsigned char* index);
int SaveParameter(Call c, int slot);
int ReadParameter(Call c, int slot);
int GetCurrentParameterTeam(Call c, unsigned char* slot);
int CalcFlatFielding(Call c);
// Two outputs, so a caller can tell a calculation still running from one that ended without
// success.
int GetCalcFlatFieldingState(Call c, int* busy, int* succeeded);
int SetFlatFieldingState(Call c, int on);
int GetFlatFieldingState(Call c, int* on);
int SetLevelsValues(Call c, int low, int high);
int GetLevelsValues(Call c, int* low, int* high);
int SetAutoLevelsState(Call c, int on);
int GetAutoLevelsState(Call c, int* on);
// The pointer carries no size; the parameter name asks for room for 256 ints.
int GetLevelsCounts(Call c, int* counts256);
int SetFilter(Call c, int value);
int GetFilter(Call c, int* value);
int SetAWBState(Call c, int on);
int GetAWBStateResult(Call c, int* busy, int* succeeded);

} // namespace sdksim::driver
