// Generated front end: every call forwards to the shared simulation core.
#include "sdk/Sensilo.h"

#include "SdkCore.h"

namespace sensilo {

using sdksim::Family;

// The family tag and the entry's own name go along with each call, so the core can tell which
// front end and function it serves. The name is a separate string, so a renamed function needs its
// literal changed too. The folder pointer is passed on unchecked, null included.
int InitDevice(const char* folder)
{
    return sdksim::core::InitDevice(Family::Sensilo, "InitDevice", folder);
}

// Takes no device name, so the family tag and the entry name are all the core has to work from.
int ExitDevice()
{
    return sdksim::core::ExitDevice(Family::Sensilo, "ExitDevice");
}

int DeviceCount()
{
    return sdksim::core::DeviceCount(Family::Sensilo, "DeviceCount");
}

// The pointer comes back exactly as the core returned it. No copy is made here, so how long the
// text stays valid is decided by the core.
const char* DeviceName(int index)
{
    return sdksim::core::DeviceName(Family::Sensilo, "DeviceName", index);
}

int DeviceVendor(const char* dev)
{
    return sdksim::core::DeviceVendor(Family::Sensilo, "DeviceVendor", dev);
}

int DeviceProduct(const char* dev)
{
    return sdksim::core::DeviceProduct(Family::Sensilo, "DeviceProduct", dev);
}

// The count and the item names come from two separate calls, so a caller that lists resolutions
// asks for the count first and then passes an index to GetResItemName.
int GetResolutionCount(const char* dev)
{
    return sdksim::core::GetResolutionCount(Family::Sensilo, "GetResolutionCount", dev);
}

const char* GetResItemName(int index, const char* dev)
{
    return sdksim::core::GetResItemName(Family::Sensilo, "GetResItemName", index, dev);
}

// The index is one byte wide and converts before the core sees it: a caller passing 256 selects
// index 0, and -1 arrives as 255. GetResItemName takes a full int, so there a negative index
// reaches the core unchanged.
int SetResolution(std::uint8_t index, const char* dev)
{
    return sdksim::core::SetResolution(Family::Sensilo, "SetResolution", index, dev);
}

int GetResolution(const char* dev)
{
    return sdksim::core::GetResolution(Family::Sensilo, "GetResolution", dev);
}

// Both results go through pointers and the return value is left for a status. The pointers are not
// tested for null here.
int GetRawSize(int* width, int* height, const char* dev)
{
    return sdksim::core::GetRawSize(Family::Sensilo, "GetRawSize", width, height, dev);
}

int ResumeDevice(const char* dev)
{
    return sdksim::core::ResumeDevice(Family::Sensilo, "ResumeDevice", dev);
}

int SuspendDevice(const char* dev)
{
    return sdksim::core::SuspendDevice(Family::Sensilo, "SuspendDevice", dev);
}

int RecvMemSize(const char* dev)
{
    return sdksim::core::RecvMemSize(Family::Sensilo, "RecvMemSize", dev);
}

// The switch is a byte and is not reduced to 0 or 1 here: 2 reaches the core as 2, while 256
// converts to 0.
int SetHistogramState(std::uint8_t on, const char* dev)
{
    return sdksim::core::SetHistogramState(Family::Sensilo, "SetHistogramState", on, dev);
}

int GetPixelclockCount(const char* dev)
{
    return sdksim::core::GetPixelclockCount(Family::Sensilo, "GetPixelclockCount", dev);
}

const char* GetPixclkItemName(int index, const char* dev)
{
    return sdksim::core::GetPixclkItemName(Family::Sensilo, "GetPixclkItemName", index, dev);
}

// As with SetResolution, the index narrows to a byte on the way in, so 257 would select entry 1.
int SetPixelclock(std::uint8_t index, const char* dev)
{
    return sdksim::core::SetPixelclock(Family::Sensilo, "SetPixelclock", index, dev);
}

int GetPixelclock(const char* dev)
{
    return sdksim::core::GetPixelclock(Family::Sensilo, "GetPixelclock", dev);
}

// The depth travels as a plain int, so an unsupported or negative value reaches the core intact
// and can be refused there.
int SetRawDepth(int bits, const char* dev)
{
    return sdksim::core::SetRawDepth(Family::Sensilo, "SetRawDepth", bits, dev);
}

int GetRawDepth(const char* dev)
{
    return sdksim::core::GetRawDepth(Family::Sensilo, "GetRawDepth", dev);
}

int SetFlip(int flags, const char* dev)
{
    return sdksim::core::SetFlip(Family::Sensilo, "SetFlip", flags, dev);
}

int GetFlip(const char* dev)
{
    return sdksim::core::GetFlip(Family::Sensilo, "GetFlip", dev);
}

// The size is the one thing that tells the core how far it may write, so it must be the real
// capacity of the buffer in bytes.
int GetRawData(std::uint8_t* buffer, int size, const char* dev)
{
    return sdksim::core::GetRawData(Family::Sensilo, "GetRawData", buffer, size, dev);
}

// The input comes first and the output second, and no size goes with either. SimCamera::Decode
// limits its output to three times RecvMemSize, so a frame buffer of that size holds a colour
// result of the largest raw frame.
int DecodeRaw2Image(const std::uint8_t* raw, std::uint8_t* frame, const char* dev)
{
    return sdksim::core::DecodeRaw2Image(Family::Sensilo, "DecodeRaw2Image", raw, frame, dev);
}

// Low, high and automatic state are results, while the channel is an input that follows them. The
// three pointers share one type, so the compiler would not notice two of them swapped.
int GetStretchEx(int* low, int* high, int* autoState, int channel, const char* dev)
{
    return sdksim::core::GetStretchEx(Family::Sensilo, "GetStretchEx", low, high, autoState, channel, dev);
}

// Takes the same order as GetStretchEx but by value. Low, high, switch and channel are plain ints,
// so an exchanged pair compiles and silently sets the wrong thing.
int SetStretchEx(int low, int high, int autoOn, int channel, const char* dev)
{
    return sdksim::core::SetStretchEx(Family::Sensilo, "SetStretchEx", low, high, autoOn, channel, dev);
}

int SetImageFormat(int format, const char* dev)
{
    return sdksim::core::SetImageFormat(Family::Sensilo, "SetImageFormat", format, dev);
}

int SaveImage(const char* basePath, std::uint8_t resolutionIndex, const char* dev)
{
    return sdksim::core::SaveImage(Family::Sensilo, "SaveImage", basePath, resolutionIndex, dev);
}

// The state is the return value and the error number goes through the pointer, so the two must be
// read from the same call.
int GetSaveImageState(int* error, const char* dev)
{
    return sdksim::core::GetSaveImageState(Family::Sensilo, "GetSaveImageState", error, dev);
}

int SaveFile(const std::uint8_t* frame, const char* basePath, int format, const char* dev)
{
    return sdksim::core::SaveFile(Family::Sensilo, "SaveFile", frame, basePath, format, dev);
}

// Has no device argument, so the core gets the two buffers and two sizes and nothing that names a
// camera. Neither buffer's capacity is passed; the caller has to make them large enough.
int ResizeImage(const std::uint8_t* src, std::uint8_t* dst, int width, int height)
{
    return sdksim::core::ResizeImage(Family::Sensilo, "ResizeImage", src, dst, width, height);
}

int SetExposure(float ms, const char* dev)
{
    return sdksim::core::SetExposure(Family::Sensilo, "SetExposure", ms, dev);
}

// Returns the exposure itself as a float, unlike the neighbouring getters that return int. There
// is no separate status, so a failure has to be told through the same value.
float GetExposure(const char* dev)
{
    return sdksim::core::GetExposure(Family::Sensilo, "GetExposure", dev);
}

// The third pointer is an offset, not the step that the integer range getters end with. The types
// match, so only the order tells them apart.
int GetExposureRange(float* minimum, float* maximum, float* offset, const char* dev)
{
    return sdksim::core::GetExposureRange(Family::Sensilo, "GetExposureRange", minimum, maximum, offset, dev);
}

int SetAutoExposure(std::uint8_t on, const char* dev)
{
    return sdksim::core::SetAutoExposure(Family::Sensilo, "SetAutoExposure", on, dev);
}

// The setter takes the byte by value and this getter writes it through a pointer. The caller needs
// a real one-byte variable: with a cast int the remaining bytes would keep their old content.
int GetAutoExposure(std::uint8_t* on, const char* dev)
{
    return sdksim::core::GetAutoExposure(Family::Sensilo, "GetAutoExposure", on, dev);
}

// The target is a byte, so values above 255 wrap before they reach the core: 260 arrives as 4.
int SetAETarget(std::uint8_t target, const char* dev)
{
    return sdksim::core::SetAETarget(Family::Sensilo, "SetAETarget", target, dev);
}

int GetAETarget(const char* dev)
{
    return sdksim::core::GetAETarget(Family::Sensilo, "GetAETarget", dev);
}

int ResetSupport(const char* dev)
{
    return sdksim::core::ResetSupport(Family::Sensilo, "ResetSupport", dev);
}

int ResetDevice(const char* dev)
{
    return sdksim::core::ResetDevice(Family::Sensilo, "ResetDevice", dev);
}

int GetAnaloggainRange(int* minimum, int* maximum, int* step, const char* dev)
{
    return sdksim::core::GetAnaloggainRange(Family::Sensilo, "GetAnaloggainRange", minimum, maximum, step, dev);
}

// The gain is sixteen bits wide and wraps above 65535: 70000 arrives as 4464. The range from
// GetAnaloggainRange uses full ints, so compare against it before calling.
int SetAnaloggain(std::uint16_t gain, const char* dev)
{
    return sdksim::core::SetAnaloggain(Family::Sensilo, "SetAnaloggain", gain, dev);
}

int GetAnaloggain(const char* dev)
{
    return sdksim::core::GetAnaloggain(Family::Sensilo, "GetAnaloggain", dev);
}

// The level is a signed int, so a negative value keeps its sign up to the core.
int SetBlacklevel(int level, const char* dev)
{
    return sdksim::core::SetBlacklevel(Family::Sensilo, "SetBlacklevel", level, dev);
}

int GetBlacklevel(const char* dev)
{
    return sdksim::core::GetBlacklevel(Family::Sensilo, "GetBlacklevel", dev);
}

// The order is blue, green, red, which matches gain entries 0, 1 and 2 in SimCamera. Callers that
// hold red first must swap, as the types give no warning.
int SetChannelGain(std::uint16_t blue, std::uint16_t green, std::uint16_t red, const char* dev)
{
    return sdksim::core::SetChannelGain(Family::Sensilo, "SetChannelGain", blue, green, red, dev);
}

// Keeps the blue, green, red order of the setter but writes ints, so the sixteen-bit variables
// used for setting cannot be passed by address.
int GetChannelGain(int* blue, int* green, int* red, const char* dev)
{
    return sdksim::core::GetChannelGain(Family::Sensilo, "GetChannelGain", blue, green, red, dev);
}

int GetChannelGainRange(int* minimum, int* maximum, int* step, const char* dev)
{
    return sdksim::core::GetChannelGainRange(Family::Sensilo, "GetChannelGainRange", minimum, maximum, step, dev);
}

int GetWhiteBalanceState(std::uint8_t* on, const char* dev)
{
    return sdksim::core::GetWhiteBalanceState(Family::Sensilo, "GetWhiteBalanceState", on, dev);
}

// The first argument has several meanings in SimCamera::CalcWhiteBalance: null or a first byte of
// 0 ends continuous balance, a first byte of 1 starts it, and a frame is measured. Null must
// therefore be forwarded and not rejected here.
int CalcWhiteBalance(const std::uint8_t* frameOrMode, const SdkRect* area, const char* dev)
{
    return sdksim::core::CalcWhiteBalance(Family::Sensilo, "CalcWhiteBalance", frameOrMode, area, dev);
}

// The five results do not run in channel order: the overall value is followed by channel 2, the
// largest, channel 1 and channel 0. All are float pointers, so the forwarding call must list them
// in exactly this order.
int GetImageIntensity(const std::uint8_t* frame, int left, int top, int width, int height, float* all, float* channel2, float* largest, float* channel1, float* channel0, const char* dev)
{
    return sdksim::core::GetImageIntensity(Family::Sensilo, "GetImageIntensity", frame, left, top, width, height, all, channel2, largest, channel1, channel0, dev);
}

int GetColorTemperature(const char* dev)
{
    return sdksim::core::GetColorTemperature(Family::Sensilo, "GetColorTemperature", dev);
}

int SetColorTemperature(int value, const char* dev)
{
    return sdksim::core::SetColorTemperature(Family::Sensilo, "SetColorTemperature", value, dev);
}

int GetColorTemperatureRange(int* minimum, int* maximum, int* step, const char* dev)
{
    return sdksim::core::GetColorTemperatureRange(Family::Sensilo, "GetColorTemperatureRange", minimum, maximum, step, dev);
}

// One byte wide, so 300 arrives as 44.
int SetGamma(std::uint8_t value, const char* dev)
{
    return sdksim::core::SetGamma(Family::Sensilo, "SetGamma", value, dev);
}

int GetGamma(const char* dev)
{
    return sdksim::core::GetGamma(Family::Sensilo, "GetGamma", dev);
}

// The value comes before the channel here, while GetGammaEx starts with the channel.
int SetGammaEx(std::uint8_t value, int channel, const char* dev)
{
    return sdksim::core::SetGammaEx(Family::Sensilo, "SetGammaEx", value, channel, dev);
}

int GetGammaEx(int channel, const char* dev)
{
    return sdksim::core::GetGammaEx(Family::Sensilo, "GetGammaEx", channel, dev);
}

int SetContrast(std::uint8_t value, const char* dev)
{
    return sdksim::core::SetContrast(Family::Sensilo, "SetContrast", value, dev);
}

int GetContrast(const char* dev)
{
    return sdksim::core::GetContrast(Family::Sensilo, "GetContrast", dev);
}

int SetSaturation(std::uint8_t value, const char* dev)
{
    return sdksim::core::SetSaturation(Family::Sensilo, "SetSaturation", value, dev);
}

int GetSaturation(const char* dev)
{
    return sdksim::core::GetSaturation(Family::Sensilo, "GetSaturation", dev);
}

int SetColorEnhancement(std::uint8_t on, const char* dev)
{
    return sdksim::core::SetColorEnhancement(Family::Sensilo, "SetColorEnhancement", on, dev);
}

int GetColorEnhancement(std::uint8_t* on, const char* dev)
{
    return sdksim::core::GetColorEnhancement(Family::Sensilo, "GetColorEnhancement", on, dev);
}

int SetMonochrome(std::uint8_t on, const char* dev)
{
    return sdksim::core::SetMonochrome(Family::Sensilo, "SetMonochrome", on, dev);
}

int GetMonochrome(std::uint8_t* on, const char* dev)
{
    return sdksim::core::GetMonochrome(Family::Sensilo, "GetMonochrome", on, dev);
}

// The mode follows the frame and both are passed on as given, so a null frame is for the core to
// judge.
int CalcFlatfield(const std::uint8_t* frame, int mode, const char* dev)
{
    return sdksim::core::CalcFlatfield(Family::Sensilo, "CalcFlatfield", frame, mode, dev);
}

int SetFlatfieldState(std::uint8_t on, const char* dev)
{
    return sdksim::core::SetFlatfieldState(Family::Sensilo, "SetFlatfieldState", on, dev);
}

int GetFlatfieldState(std::uint8_t* on, const char* dev)
{
    return sdksim::core::GetFlatfieldState(Family::Sensilo, "GetFlatfieldState", on, dev);
}

int CalcDefectCorrection(const char* dev)
{
    return sdksim::core::CalcDefectCorrection(Family::Sensilo, "CalcDefectCorrection", dev);
}

int SetDefectCorrectionState(std::uint8_t on, const char* dev)
{
    return sdksim::core::SetDefectCorrectionState(Family::Sensilo, "SetDefectCorrectionState", on, dev);
}

int GetDefectCorrectionState(std::uint8_t* on, const char* dev)
{
    return sdksim::core::GetDefectCorrectionState(Family::Sensilo, "GetDefectCorrectionState", on, dev);
}

int SetFilter(std::uint8_t on, const char* dev)
{
    return sdksim::core::SetFilter(Family::Sensilo, "SetFilter", on, dev);
}

int GetFilter(std::uint8_t* on, const char* dev)
{
    return sdksim::core::GetFilter(Family::Sensilo, "GetFilter", on, dev);
}

// Signed, so shifts below zero pass through unchanged.
int SetShiftOperator(int value, const char* dev)
{
    return sdksim::core::SetShiftOperator(Family::Sensilo, "SetShiftOperator", value, dev);
}

int GetShiftOperator(const char* dev)
{
    return sdksim::core::GetShiftOperator(Family::Sensilo, "GetShiftOperator", dev);
}

int GetShiftOperatorRange(int* minimum, int* maximum, int* step, const char* dev)
{
    return sdksim::core::GetShiftOperatorRange(Family::Sensilo, "GetShiftOperatorRange", minimum, maximum, step, dev);
}

int SetSharpness(int value, const char* dev)
{
    return sdksim::core::SetSharpness(Family::Sensilo, "SetSharpness", value, dev);
}

int GetSharpness(const char* dev)
{
    return sdksim::core::GetSharpness(Family::Sensilo, "GetSharpness", dev);
}

int GetSharpnessRange(int* minimum, int* maximum, int* step, const char* dev)
{
    return sdksim::core::GetSharpnessRange(Family::Sensilo, "GetSharpnessRange", minimum, maximum, step, dev);
}

int SetDenoise(int value, const char* dev)
{
    return sdksim::core::SetDenoise(Family::Sensilo, "SetDenoise", value, dev);
}

int GetDenoise(const char* dev)
{
    return sdksim::core::GetDenoise(Family::Sensilo, "GetDenoise", dev);
}

int GetDenoiseRange(int* minimum, int* maximum, int* step, const char* dev)
{
    return sdksim::core::GetDenoiseRange(Family::Sensilo, "GetDenoiseRange", minimum, maximum, step, dev);
}

// The mode comes before the step. In SimCamera::Guide the mode must be 0 to 2 and the step 1 or 2,
// so a swapped pair such as 1 and 2 would still be accepted.
int FluorescenceGuide(int mode, int step, const char* dev)
{
    return sdksim::core::FluorescenceGuide(Family::Sensilo, "FluorescenceGuide", mode, step, dev);
}

int SetCooled(std::uint8_t on, const char* dev)
{
    return sdksim::core::SetCooled(Family::Sensilo, "SetCooled", on, dev);
}

int GetCooled(std::uint8_t* on, const char* dev)
{
    return sdksim::core::GetCooled(Family::Sensilo, "GetCooled", on, dev);
}

// The degrees go through the pointer, which leaves the return value free for a status, negative
// temperatures included.
int GetTemperature(float* degrees, const char* dev)
{
    return sdksim::core::GetTemperature(Family::Sensilo, "GetTemperature", degrees, dev);
}

int SaveConfiguration(int slot, const char* dev)
{
    return sdksim::core::SaveConfiguration(Family::Sensilo, "SaveConfiguration", slot, dev);
}

// The slot is a full int, so a negative or too large number reaches the core as it is and is not
// wrapped onto a valid slot.
int LoadConfiguration(int slot, const char* dev)
{
    return sdksim::core::LoadConfiguration(Family::Sensilo, "LoadConfiguration", slot, dev);
}

int GetCurrentConfiguration(const char* dev)
{
    return sdksim::core::GetCurrentConfiguration(Family::Sensilo, "GetCurrentConfiguration", dev);
}

} // namespace sensilo
