// The Pendric camera SDK (stand-in over the shared sensor simulation). Same
// conventions as the Sensilo SDK (sdk/Sensilo.h: status 0 on success, getters
// return their value, device name last, frames of sdk/SdkFrame.h); every call
// carries the prefix "Hd". HdGetImageIntensity and HdResizeImage take no device
// name.
//
// Exposure times are milliseconds; for product USB_PID_MODEL_29 the SDK counts in
// half milliseconds (a value of 20.0 exposes for 10 ms).
#pragma once

#include "sdk/Sensilo.h"

#include <cstdint>

namespace pendric {

int HdInitDevice(const char* folder);
int HdExitDevice();
int HdDeviceCount();
// The name returned here is what the other calls take as dev; the index serves only to list the
// devices.
const char* HdDeviceName(int index);
int HdDeviceVendor(const char* dev);
int HdDeviceProduct(const char* dev);

int HdGetResolutionCount(const char* dev);
const char* HdGetResItemName(int index, const char* dev);
int HdSetResolution(std::uint8_t index, const char* dev);
int HdGetResolution(const char* dev);
int HdGetRawSize(int* width, int* height, const char* dev);
int HdResumeDevice(const char* dev);
int HdSuspendDevice(const char* dev);
int HdRecvMemSize(const char* dev);
// While this is off, the four histogram blocks behind a decoded frame are zero, yet they still
// take up their room in the buffer.
int HdSetHistogramState(std::uint8_t on, const char* dev);
int HdSetDisplayHWND(void* window, const char* dev);
int HdSetFlip(int flags, const char* dev);
int HdGetFlip(const char* dev);

// A nonzero result can still bring a frame: one is written for 0, 1, 3 and 5, and 1 marks a
// trigger frame. With pacing on, the call blocks for the frame time, up to about 200 ms.
int HdGetRawData(std::uint8_t* buffer, int size, const char* dev);
// No size is passed for frame, so the caller must provide sdkframe::DecodedFrameBytes: for 640 x
// 480 in 8-bit colour, 512 + 921600 + 4128 = 926240 bytes, the last part being the histogram
// blocks.
int HdDecodeRaw2Image(const std::uint8_t* raw, std::uint8_t* frame, const char* dev);
int HdSetStretchEx(int low, int high, int autoOn, int channel, const char* dev);
int HdGetStretchEx(int* low, int* high, int* autoState, int channel, const char* dev);
int HdSetImageFormat(int format, const char* dev);
int HdSaveImage(const char* basePath, std::uint8_t resolutionIndex, const char* dev);
int HdGetSaveImageState(int* error, const char* dev);
int HdSaveFile(const std::uint8_t* frame, const char* basePath, int format, const char* dev);
int HdResizeImage(const std::uint8_t* src, std::uint8_t* dst, int width, int height);

// For 35 ms on product USB_PID_MODEL_29 the caller passes 70.0, on other products 35.0.
int HdSetExposure(float ms, const char* dev);
float HdGetExposure(const char* dev);
int HdGetExposureRange(float* minimum, float* maximum, float* step, const char* dev);
int HdSetAutoExposure(std::uint8_t on, const char* dev);
int HdGetAutoExposure(std::uint8_t* on, const char* dev);
int HdSetAETarget(std::uint8_t target, const char* dev);
int HdGetAETarget(const char* dev);
int HdGetAnaloggainRange(int* minimum, int* maximum, int* step, const char* dev);
int HdSetAnaloggain(std::uint16_t gain, const char* dev);
int HdGetAnaloggain(const char* dev);

// Blue comes first, as in the stored colour samples, whereas SetGain of the driver libraries takes
// red first; swapped values would compile unnoticed.
int HdSetChannelGain(std::uint16_t blue, std::uint16_t green, std::uint16_t red, const char* dev);
int HdGetChannelGain(int* blue, int* green, int* red, const char* dev);
int HdGetWhiteBalance(std::uint8_t* on, const char* dev);
int HdCalcWhiteBalance(const std::uint8_t* frameOrMode, const SdkRect* area, const char* dev);
// The float results do not follow channel order: after all come channel 2 (red), the largest, then
// channel 1 (green) and channel 0 (blue).
int HdGetImageIntensity(const std::uint8_t* frame, int left, int top, int width, int height, float* all,
                        float* channel2, float* largest, float* channel1, float* channel0);
int HdSetGamma(std::uint8_t value, const char* dev);
int HdGetGamma(const char* dev);
int HdSetGammaEx(std::uint8_t value, int channel, const char* dev);
int HdGetGammaEx(int channel, const char* dev);
int HdSetContrast(std::uint8_t value, const char* dev);
int HdGetContrast(const char* dev);
int HdSetSaturation(std::uint8_t value, const char* dev);
int HdGetSaturation(const char* dev);
int HdSetMonochrome(std::uint8_t on, const char* dev);
int HdGetMonochrome(std::uint8_t* on, const char* dev);

int HdCalcFlatfield(const std::uint8_t* frame, int mode, const char* dev);
int HdSetFlatfieldState(std::uint8_t on, const char* dev);
// The switch comes back through on and the return value is a status, unlike HdGetGamma, which
// returns the setting itself.
int HdGetFlatfieldState(std::uint8_t* on, const char* dev);

int HdSaveConfiguration(int slot, const char* dev);
int HdLoadConfiguration(int slot, const char* dev);
int HdGetCurrentConfiguration(const char* dev);

} // namespace pendric
