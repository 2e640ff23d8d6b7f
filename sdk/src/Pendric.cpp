// Generated front end: every call forwards to the shared simulation core.
#include "sdk/Pendric.h"

#include "SdkCore.h"

namespace pendric {

using sdksim::Family;

// The family and the call's own name are fixed here, and the remaining arguments go to the core
// unchanged. The name is a string literal, so renaming a function means changing its literal by
// hand; nothing at compile time ties the two together.
int HdInitDevice(const char* folder)
{
    return sdksim::core::InitDevice(Family::Pendric, "HdInitDevice", folder);
}

int HdExitDevice()
{
    return sdksim::core::ExitDevice(Family::Pendric, "HdExitDevice");
}

int HdDeviceCount()
{
    return sdksim::core::DeviceCount(Family::Pendric, "HdDeviceCount");
}

// The device is picked by position, not by name. The index goes through unchecked, negative values
// included.
const char* HdDeviceName(int index)
{
    return sdksim::core::DeviceName(Family::Pendric, "HdDeviceName", index);
}

int HdDeviceVendor(const char* dev)
{
    return sdksim::core::DeviceVendor(Family::Pendric, "HdDeviceVendor", dev);
}

int HdDeviceProduct(const char* dev)
{
    return sdksim::core::DeviceProduct(Family::Pendric, "HdDeviceProduct", dev);
}

int HdGetResolutionCount(const char* dev)
{
    return sdksim::core::GetResolutionCount(Family::Pendric, "HdGetResolutionCount", dev);
}

const char* HdGetResItemName(int index, const char* dev)
{
    return sdksim::core::GetResItemName(Family::Pendric, "HdGetResItemName", index, dev);
}

// The index is a byte, so a wider value is cut before the core sees it: 256 arrives as 0 and -1 as
// 255. A caller must check the range before the call.
int HdSetResolution(std::uint8_t index, const char* dev)
{
    return sdksim::core::SetResolution(Family::Pendric, "HdSetResolution", index, dev);
}

int HdGetResolution(const char* dev)
{
    return sdksim::core::GetResolution(Family::Pendric, "HdGetResolution", dev);
}

// Both output pointers are passed on without a null test, so any such test has to be made in the
// core.
int HdGetRawSize(int* width, int* height, const char* dev)
{
    return sdksim::core::GetRawSize(Family::Pendric, "HdGetRawSize", width, height, dev);
}

int HdResumeDevice(const char* dev)
{
    return sdksim::core::ResumeDevice(Family::Pendric, "HdResumeDevice", dev);
}

int HdSuspendDevice(const char* dev)
{
    return sdksim::core::SuspendDevice(Family::Pendric, "HdSuspendDevice", dev);
}

int HdRecvMemSize(const char* dev)
{
    return sdksim::core::RecvMemSize(Family::Pendric, "HdRecvMemSize", dev);
}

// Pass 0 or 1 rather than a masked flag: the byte parameter keeps the low eight bits, so 0x100
// arrives as 0.
int HdSetHistogramState(std::uint8_t on, const char* dev)
{
    return sdksim::core::SetHistogramState(Family::Pendric, "HdSetHistogramState", on, dev);
}

int HdSetDisplayHWND(void* window, const char* dev)
{
    return sdksim::core::SetDisplayHWND(Family::Pendric, "HdSetDisplayHWND", window, dev);
}

int HdSetFlip(int flags, const char* dev)
{
    return sdksim::core::SetFlip(Family::Pendric, "HdSetFlip", flags, dev);
}

int HdGetFlip(const char* dev)
{
    return sdksim::core::GetFlip(Family::Pendric, "HdGetFlip", dev);
}

// The size is a signed int. A length held as size_t must fit it: 3,000,000,000 would arrive
// negative where int has 32 bits.
int HdGetRawData(std::uint8_t* buffer, int size, const char* dev)
{
    return sdksim::core::GetRawData(Family::Pendric, "HdGetRawData", buffer, size, dev);
}

// The raw data is the const input and the frame the writable output. Neither comes with a size, so
// the caller must make both large enough for what the core reads and writes.
int HdDecodeRaw2Image(const std::uint8_t* raw, std::uint8_t* frame, const char* dev)
{
    return sdksim::core::DecodeRaw2Image(Family::Pendric, "HdDecodeRaw2Image", raw, frame, dev);
}

// Four ints stand in a row, so swapping low with high, or autoOn with channel, still compiles.
// Keep this order in step with the core's parameter list.
int HdSetStretchEx(int low, int high, int autoOn, int channel, const char* dev)
{
    return sdksim::core::SetStretchEx(Family::Pendric, "HdSetStretchEx", low, high, autoOn, channel, dev);
}

// The channel is an input by value, although it stands after three output pointers.
int HdGetStretchEx(int* low, int* high, int* autoState, int channel, const char* dev)
{
    return sdksim::core::GetStretchEx(Family::Pendric, "HdGetStretchEx", low, high, autoState, channel, dev);
}

int HdSetImageFormat(int format, const char* dev)
{
    return sdksim::core::SetImageFormat(Family::Pendric, "HdSetImageFormat", format, dev);
}

// The byte index narrows as in HdSetResolution, so 255 is the largest value that can be passed.
int HdSaveImage(const char* basePath, std::uint8_t resolutionIndex, const char* dev)
{
    return sdksim::core::SaveImage(Family::Pendric, "HdSaveImage", basePath, resolutionIndex, dev);
}

int HdGetSaveImageState(int* error, const char* dev)
{
    return sdksim::core::GetSaveImageState(Family::Pendric, "HdGetSaveImageState", error, dev);
}

// Unlike HdSaveImage, this takes the pixels from the caller, as a pointer without size or
// dimensions, and the frame must stay valid until the call returns.
int HdSaveFile(const std::uint8_t* frame, const char* basePath, int format, const char* dev)
{
    return sdksim::core::SaveFile(Family::Pendric, "HdSaveFile", frame, basePath, format, dev);
}

// No device name is taken, so the arguments do not tell the core which camera the pixels came
// from.
int HdResizeImage(const std::uint8_t* src, std::uint8_t* dst, int width, int height)
{
    return sdksim::core::ResizeImage(Family::Pendric, "HdResizeImage", src, dst, width, height);
}

int HdSetExposure(float ms, const char* dev)
{
    return sdksim::core::SetExposure(Family::Pendric, "HdSetExposure", ms, dev);
}

// The value comes back as a float, unlike the int of the neighbouring getters; storing it in an
// int would turn 12.5 into 12.
float HdGetExposure(const char* dev)
{
    return sdksim::core::GetExposure(Family::Pendric, "HdGetExposure", dev);
}

int HdGetExposureRange(float* minimum, float* maximum, float* step, const char* dev)
{
    return sdksim::core::GetExposureRange(Family::Pendric, "HdGetExposureRange", minimum, maximum, step, dev);
}

int HdSetAutoExposure(std::uint8_t on, const char* dev)
{
    return sdksim::core::SetAutoExposure(Family::Pendric, "HdSetAutoExposure", on, dev);
}

// The state is written through a byte pointer, apart from the int that is returned. The caller
// needs a uint8_t variable, not an int or bool passed through a cast.
int HdGetAutoExposure(std::uint8_t* on, const char* dev)
{
    return sdksim::core::GetAutoExposure(Family::Pendric, "HdGetAutoExposure", on, dev);
}

int HdSetAETarget(std::uint8_t target, const char* dev)
{
    return sdksim::core::SetAETarget(Family::Pendric, "HdSetAETarget", target, dev);
}

int HdGetAETarget(const char* dev)
{
    return sdksim::core::GetAETarget(Family::Pendric, "HdGetAETarget", dev);
}

int HdGetAnaloggainRange(int* minimum, int* maximum, int* step, const char* dev)
{
    return sdksim::core::GetAnaloggainRange(Family::Pendric, "HdGetAnaloggainRange", minimum, maximum, step, dev);
}

// The gain has 16 bits although HdGetAnaloggainRange reports its limits as ints. Compare with the
// range before narrowing, because 65536 would arrive as 0.
int HdSetAnaloggain(std::uint16_t gain, const char* dev)
{
    return sdksim::core::SetAnaloggain(Family::Pendric, "HdSetAnaloggain", gain, dev);
}

int HdGetAnaloggain(const char* dev)
{
    return sdksim::core::GetAnaloggain(Family::Pendric, "HdGetAnaloggain", dev);
}

// The gains run blue, green, red. All three have one type, so a caller who passes red first still
// compiles and swaps the outer two.
int HdSetChannelGain(std::uint16_t blue, std::uint16_t green, std::uint16_t red, const char* dev)
{
    return sdksim::core::SetChannelGain(Family::Pendric, "HdSetChannelGain", blue, green, red, dev);
}

int HdGetChannelGain(int* blue, int* green, int* red, const char* dev)
{
    return sdksim::core::GetChannelGain(Family::Pendric, "HdGetChannelGain", blue, green, red, dev);
}

int HdGetWhiteBalance(std::uint8_t* on, const char* dev)
{
    return sdksim::core::GetWhiteBalance(Family::Pendric, "HdGetWhiteBalance", on, dev);
}

int HdCalcWhiteBalance(const std::uint8_t* frameOrMode, const SdkRect* area, const char* dev)
{
    return sdksim::core::CalcWhiteBalance(Family::Pendric, "HdCalcWhiteBalance", frameOrMode, area, dev);
}

// The outputs are not in channel order: channel2 and the largest value come before channel1 and
// channel0. The core takes one more pointer after them, which this interface does not offer, so
// null is passed. The area is given by its size: columns 10 up to but not including 50 are left
// 10, width 40.
int HdGetImageIntensity(const std::uint8_t* frame, int left, int top, int width, int height, float* all, float* channel2, float* largest, float* channel1, float* channel0)
{
    return sdksim::core::GetImageIntensity(Family::Pendric, "HdGetImageIntensity", frame, left, top, width, height, all, channel2, largest, channel1, channel0, nullptr);
}

int HdSetGamma(std::uint8_t value, const char* dev)
{
    return sdksim::core::SetGamma(Family::Pendric, "HdSetGamma", value, dev);
}

int HdGetGamma(const char* dev)
{
    return sdksim::core::GetGamma(Family::Pendric, "HdGetGamma", dev);
}

// The value comes before the channel, and swapped arguments still compile: HdSetGammaEx(2, 100,
// dev) asks for value 2 on channel 100.
int HdSetGammaEx(std::uint8_t value, int channel, const char* dev)
{
    return sdksim::core::SetGammaEx(Family::Pendric, "HdSetGammaEx", value, channel, dev);
}

int HdGetGammaEx(int channel, const char* dev)
{
    return sdksim::core::GetGammaEx(Family::Pendric, "HdGetGammaEx", channel, dev);
}

int HdSetContrast(std::uint8_t value, const char* dev)
{
    return sdksim::core::SetContrast(Family::Pendric, "HdSetContrast", value, dev);
}

int HdGetContrast(const char* dev)
{
    return sdksim::core::GetContrast(Family::Pendric, "HdGetContrast", dev);
}

int HdSetSaturation(std::uint8_t value, const char* dev)
{
    return sdksim::core::SetSaturation(Family::Pendric, "HdSetSaturation", value, dev);
}

int HdGetSaturation(const char* dev)
{
    return sdksim::core::GetSaturation(Family::Pendric, "HdGetSaturation", dev);
}

int HdSetMonochrome(std::uint8_t on, const char* dev)
{
    return sdksim::core::SetMonochrome(Family::Pendric, "HdSetMonochrome", on, dev);
}

int HdGetMonochrome(std::uint8_t* on, const char* dev)
{
    return sdksim::core::GetMonochrome(Family::Pendric, "HdGetMonochrome", on, dev);
}

int HdCalcFlatfield(const std::uint8_t* frame, int mode, const char* dev)
{
    return sdksim::core::CalcFlatfield(Family::Pendric, "HdCalcFlatfield", frame, mode, dev);
}

int HdSetFlatfieldState(std::uint8_t on, const char* dev)
{
    return sdksim::core::SetFlatfieldState(Family::Pendric, "HdSetFlatfieldState", on, dev);
}

int HdGetFlatfieldState(std::uint8_t* on, const char* dev)
{
    return sdksim::core::GetFlatfieldState(Family::Pendric, "HdGetFlatfieldState", on, dev);
}

// The slot is a full int, so nothing is cut on the way: -1 reaches the core as -1.
int HdSaveConfiguration(int slot, const char* dev)
{
    return sdksim::core::SaveConfiguration(Family::Pendric, "HdSaveConfiguration", slot, dev);
}

int HdLoadConfiguration(int slot, const char* dev)
{
    return sdksim::core::LoadConfiguration(Family::Pendric, "HdLoadConfiguration", slot, dev);
}

int HdGetCurrentConfiguration(const char* dev)
{
    return sdksim::core::GetCurrentConfiguration(Family::Pendric, "HdGetCurrentConfiguration", dev);
}

} // namespace pendric
