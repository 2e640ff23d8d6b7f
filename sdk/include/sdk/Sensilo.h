// The Sensilo camera SDK (stand-in over the shared sensor simulation).
//
// Every call except InitDevice, ExitDevice, DeviceCount, DeviceName and
// ResizeImage names its camera by the SDK device name (a string from DeviceName)
// as the last argument. Calls that report a status return 0 on success and a
// negative value on failure (SDK_ERR_*); getters return their value.
//
// Frames use the layout of sdk/SdkFrame.h. Calls never block for more than about
// 200 ms; GetRawData returns SDK_RAW_NONE when no frame became due in that time.
// Settings calls may come from any thread while GetRawData runs on another.
#pragma once

#include "sdk/SdkFrame.h"

#include <cstdint>

// Status results.
inline constexpr int SDK_OK = 0;
inline constexpr int SDK_ERR_FAILED = -1;        // the call failed
inline constexpr int SDK_ERR_NO_DEVICE = -2;     // unknown or unplugged device name
inline constexpr int SDK_ERR_ARGUMENT = -3;      // bad argument (range, null pointer, frame)
inline constexpr int SDK_ERR_NOT_RUNNING = -4;   // the stream is suspended

// GetSaveImageState while the picture of SaveImage is awaited or being written.
inline constexpr int SDK_SAVE_PENDING = 1;

// GetRawData results.
inline constexpr int SDK_RAW_FRAME = 0;          // a frame is in the buffer
inline constexpr int SDK_RAW_FLAGGED = 1;        // a trigger frame is in the buffer
inline constexpr int SDK_RAW_GUIDE_STEP = 2;     // fluorescence guide step, no frame
inline constexpr int SDK_RAW_CORRECT_EXPOSURE = 3; // a frame; the caller should correct the exposure
inline constexpr int SDK_RAW_OTHER = 5;          // a frame of another kind (not shown)
inline constexpr int SDK_RAW_READ_ERROR = -5;    // the read failed (e.g. camera unplugged)
inline constexpr int SDK_RAW_NONE = -1;          // no frame within the wait

// File formats of SetImageFormat and SaveFile; the extension is added by the SDK.
inline constexpr int SDK_FORMAT_RAW = 1;   // ".raw": the pixel data as stored
inline constexpr int SDK_FORMAT_TIFF = 2;  // ".tif": 8 or 16 bits per sample
inline constexpr int SDK_FORMAT_JPEG = 8;  // ".jpg"
inline constexpr int SDK_FORMAT_BMP = 16;  // ".bmp"

// Flip bits of SetFlip/GetFlip.
inline constexpr int SDK_FLIP_HORIZONTAL = 1;
inline constexpr int SDK_FLIP_VERTICAL = 2;

// Area of GetImageIntensity and CalcWhiteBalance in picture coordinates (top row
// 0), right and bottom exclusive; the same layout as the platform's RECT.
struct SdkRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

namespace sensilo {

// Library and enumeration.
int InitDevice(const char* folder);
int ExitDevice();
int DeviceCount();
const char* DeviceName(int index);          // null out of range; the text stays valid for the process
int DeviceVendor(const char* dev);          // USB vendor id, -1 for an unknown name
int DeviceProduct(const char* dev);         // USB product id, -1 for an unknown name

// Stream and geometry.
int GetResolutionCount(const char* dev);
const char* GetResItemName(int index, const char* dev);   // "2592*1944"; "" out of range
int SetResolution(std::uint8_t index, const char* dev);
int GetResolution(const char* dev);
int GetRawSize(int* width, int* height, const char* dev); // current resolution
int ResumeDevice(const char* dev);
int SuspendDevice(const char* dev);
int RecvMemSize(const char* dev);           // bytes of a raw frame buffer (largest resolution, widest depth)
int SetHistogramState(std::uint8_t on, const char* dev);
int GetPixelclockCount(const char* dev);
const char* GetPixclkItemName(int index, const char* dev);
int SetPixelclock(std::uint8_t index, const char* dev);
int GetPixelclock(const char* dev);
int SetRawDepth(int bits, const char* dev);              // 8 or 16
int GetRawDepth(const char* dev);                        // 8 or 16
int SetFlip(int flags, const char* dev);                 // SDK_FLIP_* bits
int GetFlip(const char* dev);

// Frames. A decoded frame needs at most 3 x RecvMemSize bytes.
int GetRawData(std::uint8_t* buffer, int size, const char* dev);
int DecodeRaw2Image(const std::uint8_t* raw, std::uint8_t* frame, const char* dev);
int GetStretchEx(int* low, int* high, int* autoState, int channel, const char* dev);
int SetStretchEx(int low, int high, int autoOn, int channel, const char* dev);
int SetImageFormat(int format, const char* dev);
// Saves the next frame taken at resolutionIndex to basePath + extension. The file
// is written after the call returns: GetSaveImageState tells when it is complete.
int SaveImage(const char* basePath, std::uint8_t resolutionIndex, const char* dev);
// The outcome of the last SaveImage: SDK_SAVE_PENDING until its frame is taken and
// written, then SDK_OK (the file is complete) or SDK_ERR_FAILED with the system's
// error number of the failed write in *error (0 when there is none, e.g. no picture
// was asked for); SDK_ERR_NO_DEVICE once the camera is unplugged. Without a pending
// SaveImage, the outcome of the last SaveFile. A final outcome is told once; asked
// again, the answer is SDK_ERR_FAILED.
int GetSaveImageState(int* error, const char* dev);
// Saves a raw or decoded frame to basePath + extension.
int SaveFile(const std::uint8_t* frame, const char* basePath, int format, const char* dev);
// Resizes a decoded frame into dst (header copied, size fields updated).
int ResizeImage(const std::uint8_t* src, std::uint8_t* dst, int width, int height);

// Exposure and gain. Exposure times are milliseconds.
int SetExposure(float ms, const char* dev);
float GetExposure(const char* dev);
int GetExposureRange(float* minimum, float* maximum, float* offset, const char* dev);
int SetAutoExposure(std::uint8_t on, const char* dev);
int GetAutoExposure(std::uint8_t* on, const char* dev);
int SetAETarget(std::uint8_t target, const char* dev);
int GetAETarget(const char* dev);
int ResetSupport(const char* dev);          // abandons a running long exposure
int ResetDevice(const char* dev);           // restarts the exposure
int GetAnaloggainRange(int* minimum, int* maximum, int* step, const char* dev);
int SetAnaloggain(std::uint16_t gain, const char* dev);
int GetAnaloggain(const char* dev);
int SetBlacklevel(int level, const char* dev);
int GetBlacklevel(const char* dev);

// Colour. Channel gains are passed blue, green, red.
int SetChannelGain(std::uint16_t blue, std::uint16_t green, std::uint16_t red, const char* dev);
int GetChannelGain(int* blue, int* green, int* red, const char* dev);
int GetChannelGainRange(int* minimum, int* maximum, int* step, const char* dev);
int GetWhiteBalanceState(std::uint8_t* on, const char* dev);
// frameOrMode: a frame (one-push white balance over area, or the whole frame when
// area is null), a mode byte of 1 (continuous white balance on), or null
// (continuous white balance off).
int CalcWhiteBalance(const std::uint8_t* frameOrMode, const SdkRect* area, const char* dev);
// Mean levels of an area of a raw or decoded frame: all channels, channel 2, the
// largest channel mean, channel 1, channel 0 (channels in stored order b, g, r).
int GetImageIntensity(const std::uint8_t* frame, int left, int top, int width, int height, float* all,
                      float* channel2, float* largest, float* channel1, float* channel0, const char* dev);
int GetColorTemperature(const char* dev);
int SetColorTemperature(int value, const char* dev);
int GetColorTemperatureRange(int* minimum, int* maximum, int* step, const char* dev);
int SetGamma(std::uint8_t value, const char* dev);
int GetGamma(const char* dev);
int SetGammaEx(std::uint8_t value, int channel, const char* dev);
int GetGammaEx(int channel, const char* dev);
int SetContrast(std::uint8_t value, const char* dev);
int GetContrast(const char* dev);
int SetSaturation(std::uint8_t value, const char* dev);
int GetSaturation(const char* dev);
int SetColorEnhancement(std::uint8_t on, const char* dev);
int GetColorEnhancement(std::uint8_t* on, const char* dev);
int SetMonochrome(std::uint8_t on, const char* dev);
int GetMonochrome(std::uint8_t* on, const char* dev);

// Corrections and processing.
int CalcFlatfield(const std::uint8_t* frame, int mode, const char* dev);
int SetFlatfieldState(std::uint8_t on, const char* dev);
int GetFlatfieldState(std::uint8_t* on, const char* dev);
int CalcDefectCorrection(const char* dev);
int SetDefectCorrectionState(std::uint8_t on, const char* dev);
int GetDefectCorrectionState(std::uint8_t* on, const char* dev);
int SetFilter(std::uint8_t on, const char* dev);
int GetFilter(std::uint8_t* on, const char* dev);
int SetShiftOperator(int value, const char* dev);
int GetShiftOperator(const char* dev);
int GetShiftOperatorRange(int* minimum, int* maximum, int* step, const char* dev);
int SetSharpness(int value, const char* dev);
int GetSharpness(const char* dev);
int GetSharpnessRange(int* minimum, int* maximum, int* step, const char* dev);
int SetDenoise(int value, const char* dev);
int GetDenoise(const char* dev);
int GetDenoiseRange(int* minimum, int* maximum, int* step, const char* dev);
// mode 0..2; step 1 starts a guide run, step 2 ends it.
int FluorescenceGuide(int mode, int step, const char* dev);

// Cooling.
int SetCooled(std::uint8_t on, const char* dev);
int GetCooled(std::uint8_t* on, const char* dev);
int GetTemperature(float* degrees, const char* dev);

// Configuration slots kept by the camera (0..21), across program runs.
int SaveConfiguration(int slot, const char* dev);
int LoadConfiguration(int slot, const char* dev);
int GetCurrentConfiguration(const char* dev);

} // namespace sensilo
