// The forwarding bodies the driver-camera adapters share, written once as macros
// over a library prefix (P) and camera type (T), and the few translations between
// the device interface and the drivers' units. Included only by the adapters' own
// source files, each after its library's header.
#pragma once

#include "DriverCameras.h"
#include "DriverProfiles.h"

#include <QFile>

namespace driveradapter {

// How the adapters wait between driver calls (tests replace it; null restores).
void SetAdapterSleep(void (*sleep)(int milliseconds));
// Takes milliseconds, like the function given to SetAdapterSleep. The namespace keeps it apart
// from a platform function of the same name.
void Sleep(int milliseconds);

// Microseconds of the device interface to the drivers' whole milliseconds.
int ToMilliseconds(std::int64_t microseconds);
// The driver's milliseconds as microseconds; a failed read leaves *out untouched.
int ReadExposure(int (*get)(int*), std::int64_t* out);
// The same, read again every 5 ms while the driver reports 0 (at most about a second).
int ReadExposureUntilSet(int (*get)(int*), std::int64_t* out);
// After a successful CameraInit: the driver's maximum exposure, capped, as the
// exposure limit. A failed read or a 0 keeps the constructor's limit.
void ReadExposureLimit(int (*getMax)(int*), int cap, CameraInfo& info);
// Frame speed of the types that count it differently from the library.
int SetFrameSpeedShifted(int (*set)(int), int speed);
// Takes the driver's setter as well as its getter, so reading the speed may also write to the
// driver. GetFrameSpeedFloor is given no setter and has only the getter to work with.
int GetFrameSpeedShifted(int (*get)(unsigned char*), int (*set)(int), BYTE* speed);
// Setter and getter of one scheme belong together: an adapter that sets through the Floor form has
// to read through the Floor form too, or the speed it reports is counted differently from the one
// it was given.
int SetFrameSpeedFloor(int (*set)(int), int speed);
// The driver's getter must have exactly this signature, with an unsigned char result, because its
// address is passed without a cast.
int GetFrameSpeedFloor(int (*get)(unsigned char*), BYTE* speed);
// Colour enhancement off, then the model's preset gains; the result of the gains.
int BlackBalance(int (*setEnhancement)(int), int (*setGain)(int, int, int), const DriverProfile& profile);
// Describes what CameraDecode wrote: bottom-up rows of blue, green, red, 8 bits
// (rows padded to 4 bytes) or 16 bits little-endian.
int DescribeDecode(int result, BYTE* frame, int width, int height, bool sixteenBit, DecodedFrame& out);

// The result of FindProfile is dereferenced without a test, so the type must be one that has a
// profile. The macros below call this at each use with their T and keep no copy of the profile.
inline const DriverProfile& Profile(int type) { return *FindProfile(type); }

} // namespace driveradapter

// Joins the prefix, the word Camera and the operation into one function name: DRIVER_FN(Abc, Play)
// becomes AbcCameraPlay. Operands of ## are not macro-expanded, so an operation name that is also
// a macro elsewhere is still pasted as written. The result is a bare name, which lets the macros
// below either call it or take its address with &.
#define DRIVER_FN(P, Op) P##Camera##Op

// Constructor (name, model id, capabilities, steps; no driver call) and destructor.
#define DRIVER_DEFINE_LIFETIME(C, T)                                                   \
    C::C() { driveradapter::ApplyProfile(*this, driveradapter::Profile(T)); }          \
    C::~C() = default;

// The members nearly every adapter needs. Each driver call's result is returned unchanged and
// nothing is cached, so a getter asks the driver every time. RegisterResolution is the exception:
// it fills the combo box from the profile and names no driver function. The class must declare
// every member defined here, and the library must provide every function named. The lifetime macro
// is expanded inside, so a class that uses this one must not expand that one again. Reading the
// exposure and Init are left out because their forms differ between libraries.
#define DRIVER_DEFINE_COMMON(C, P, T)                                                                          \
    DRIVER_DEFINE_LIFETIME(C, T)                                                                               \
    int C::RegisterResolution(HWND comboBox, int forPreview)                                                   \
    {                                                                                                          \
        return driveradapter::RegisterResolutionNames(ComboFromHandle(comboBox), driveradapter::Profile(T),    \
                                                      forPreview);                                             \
    }                                                                                                          \
    int C::UnInit() { return DRIVER_FN(P, UnInit)(); }                                                         \
    int C::Play() { return DRIVER_FN(P, Play)(); }                                                             \
    int C::Stop() { return DRIVER_FN(P, Stop)(); }                                                             \
    int C::GrabFrame(BYTE* buffer) { return DRIVER_FN(P, GrabFrame)(buffer); }                                 \
    int C::GetImageSize(int* width, int* height) { return DRIVER_FN(P, GetImageSize)(width, height); }        \
    int C::SetAeState(int on) { return DRIVER_FN(P, SetAeState)(on); }                                         \
    int C::GetAeState(int* on) { return DRIVER_FN(P, GetAeState)(on); }                                       \
    int C::SetAeTarget(int target) { return DRIVER_FN(P, SetAeTarget)(target); }                              \
    int C::GetAeTarget(BYTE* target) { return DRIVER_FN(P, GetAeTarget)(target); }                            \
    int C::SetExposureTime(std::int64_t us) { return DRIVER_FN(P, SetExposureTime)(driveradapter::ToMilliseconds(us)); } \
    int C::GetRowTime(float* rowTime) { return DRIVER_FN(P, GetRowTime)(rowTime); }                           \
    int C::SetAnalogGain(int gain) { return DRIVER_FN(P, SetAnalogGain)(gain); }                               \
    int C::GetAnalogGain(WORD* gain) { return DRIVER_FN(P, GetAnalogGain)(gain); }                             \
    int C::SetGamma(int gamma) { return DRIVER_FN(P, SetGamma)(gamma); }                                       \
    int C::GetGamma(BYTE* gamma) { return DRIVER_FN(P, GetGamma)(gamma); }                                     \
    int C::SetContrast(int contrast) { return DRIVER_FN(P, SetContrast)(contrast); }                           \
    int C::GetContrast(BYTE* contrast) { return DRIVER_FN(P, GetContrast)(contrast); }                         \
    int C::SetMirror(int axis, int on) { return DRIVER_FN(P, SetMirror)(axis, on); }                           \
    int C::GetMirror(int axis, int* on) { return DRIVER_FN(P, GetMirror)(axis, on); }                          \
    int C::SaveParameter(int slot) { return DRIVER_FN(P, SaveParameter)(slot); }                               \
    int C::ReadParameter(int slot) { return DRIVER_FN(P, ReadParameter)(slot); }                               \
    int C::GetCurrentParameterTeam(BYTE* slot) { return DRIVER_FN(P, GetCurrentParameterTeam)(slot); }         \
    int C::CalcFlatFielding() { return DRIVER_FN(P, CalcFlatFielding)(); }                                     \
    int C::GetCalcFlatFieldingState(int* busy, int* succeeded)                                                 \
    {                                                                                                          \
        return DRIVER_FN(P, GetCalcFlatFieldingState)(busy, succeeded);                                        \
    }                                                                                                          \
    int C::SetFlatFieldingState(int on) { return DRIVER_FN(P, SetFlatFieldingState)(on); }                     \
    int C::GetFlatFieldingState(int* on) { return DRIVER_FN(P, GetFlatFieldingState)(on); }                   \
    /* one set of levels: the channel is not passed on */                                                      \
    int C::SetLevelsValues(int low, int high, int) { return DRIVER_FN(P, SetLevelsValues)(low, high); }       \
    int C::GetLevelsValues(int* low, int* high, int) { return DRIVER_FN(P, GetLevelsValues)(low, high); }     \
    int C::SetAutoLevelsState(int on, int) { return DRIVER_FN(P, SetAutoLevelsState)(on); }                   \
    int C::GetAutoLevelsState(int* on, int) { return DRIVER_FN(P, GetAutoLevelsState)(on); }                  \
    int C::GetLevelsCounts(int* counts256) { return DRIVER_FN(P, GetLevelsCounts)(counts256); }

// Init: with the status callback, without it (Fennic), or followed by the maximum
// exposure read of the models that report one.
#define DRIVER_DEFINE_INIT(C, P)                                                             \
    int C::Init(StatusCallback callback, int resolutionIndex, HWND displayWnd, HWND, int)    \
    {                                                                                        \
        return DRIVER_FN(P, Init)(callback, resolutionIndex, displayWnd, 0);                 \
    }
// For a library whose Init has no callback parameter: the caller's callback is dropped, so no
// status reaches it this way. As in the other two forms, the second window and the last integer
// are ignored and the driver gets 0 as its last argument. All three define C::Init, so an adapter
// expands only one of them.
#define DRIVER_DEFINE_INIT_PLAIN(C, P)                                        \
    int C::Init(StatusCallback, int resolutionIndex, HWND displayWnd, HWND, int) \
    {                                                                         \
        return DRIVER_FN(P, Init)(resolutionIndex, displayWnd, 0);            \
    }
// The limit is read only after Init returned 1, since the driver must be up before it can report
// its maximum. ReadExposureLimit gives no result, so a failed read does not turn a successful Init
// into a failed one: the caller still gets 1. The limit goes into the device's info, bounded by
// exposureCap of the profile for T. The address of the driver's getter is passed, so it must be a
// function taking an int pointer and returning int.
#define DRIVER_DEFINE_INIT_LIMITED(C, P, T)                                                                   \
    int C::Init(StatusCallback callback, int resolutionIndex, HWND displayWnd, HWND, int)                     \
    {                                                                                                         \
        const int result = DRIVER_FN(P, Init)(callback, resolutionIndex, displayWnd, 0);                      \
        if (result == 1)                                                                                      \
            driveradapter::ReadExposureLimit(&DRIVER_FN(P, GetMaxExposure), driveradapter::Profile(T).exposureCap, info); \
        return result;                                                                                        \
    }

// Decode: 24-bit always, or 48-bit when 16-bit data is on and the picture is not
// for display.
#define DRIVER_DEFINE_DECODE(C, P)                                                                   \
    int C::Decode(BYTE* raw, BYTE* frame, int width, int height, int forDisplay, DecodedFrame& out)  \
    {                                                                                                \
        return driveradapter::DescribeDecode(DRIVER_FN(P, Decode)(raw, frame, width, height, forDisplay), frame, \
                                             width, height, false, out);                             \
    }
// The format told to DescribeDecode has to match what the driver wrote, so the mode is asked for
// before each decode rather than remembered. For display the query is skipped and wide stays 0.
// Otherwise a query that does not return 1 resets wide to 0, even if the driver had written to it,
// and the frame is described as 8 bits. For a width of 5, a row holds 15 bytes of samples padded
// to 16 in the 8-bit case, and 30 bytes of samples in the 16-bit case.
#define DRIVER_DEFINE_DECODE_WIDE(C, P)                                                              \
    int C::Decode(BYTE* raw, BYTE* frame, int width, int height, int forDisplay, DecodedFrame& out)  \
    {                                                                                                \
        int wide = 0;                                                                                \
        if (!forDisplay && DRIVER_FN(P, GetDataWide)(&wide) != 1)                                    \
            wide = 0;                                                                                \
        return driveradapter::DescribeDecode(DRIVER_FN(P, Decode)(raw, frame, width, height, forDisplay), frame, \
                                             width, height, !forDisplay && wide, out);               \
    }

// Converts the path to the 8-bit file name encoding of the system. The encoded bytes are a
// temporary that lives until the end of the full expression, so the pointer is valid during the
// driver call and no longer. Storing constData() in a variable first would leave it dangling.
#define DRIVER_DEFINE_CAPTURE(C, P)                                                                 \
    int C::CaptureFile(const QString& basePath, int fileType, int resolutionIndex)                  \
    {                                                                                               \
        return DRIVER_FN(P, CaptureFile)(QFile::encodeName(basePath).constData(), fileType, resolutionIndex); \
    }
// For a library whose CaptureFile takes no resolution: the index the caller passes is dropped and
// has no effect here. The encoded path has the same short lifetime as in the form above.
#define DRIVER_DEFINE_CAPTURE_PLAIN(C, P)                                                  \
    int C::CaptureFile(const QString& basePath, int fileType, int)                         \
    {                                                                                      \
        return DRIVER_FN(P, CaptureFile)(QFile::encodeName(basePath).constData(), fileType); \
    }

// Reads once and converts: a driver value of 20 arrives as 20000. The drivers count whole
// milliseconds, so a set time of 20500 can only be read back as a multiple of 1000. After a failed
// read the caller's variable keeps its old value, so it should be initialised. A library that
// reports 0 for a while needs its own body over ReadExposureUntilSet in place of this macro.
#define DRIVER_DEFINE_EXPOSURE_READ(C, P) \
    int C::GetExposureTime(std::int64_t* us) { return driveradapter::ReadExposure(&DRIVER_FN(P, GetExposureTime), us); }

// Passes the speed through as the library counts it. A type that counts differently defines these
// two members itself over the Shifted or Floor helpers and must not expand this macro as well, as
// both would define the same members.
#define DRIVER_DEFINE_FRAME_SPEED(C, P)                                              \
    int C::SetFrameSpeed(int speed) { return DRIVER_FN(P, SetFrameSpeed)(speed); }  \
    int C::GetFrameSpeed(BYTE* speed) { return DRIVER_FN(P, GetFrameSpeed)(speed); }

// The members of a colour camera. SetABBState is the one that does not forward to a driver
// function of its own name: it hands the enhancement and gain setters to BlackBalance, which takes
// the preset gains from the profile. It therefore replaces gains set earlier through SetGain and
// leaves colour enhancement off. T is needed for that profile alone. White balance is reported
// through the busy and succeeded flags, not through the result of SetAWBState.
#define DRIVER_DEFINE_COLOUR(C, P, T)                                                                   \
    int C::SetGain(int red, int green, int blue) { return DRIVER_FN(P, SetGain)(red, green, blue); }    \
    int C::GetGain(int* red, int* green, int* blue) { return DRIVER_FN(P, GetGain)(red, green, blue); } \
    int C::SetSaturation(int saturation) { return DRIVER_FN(P, SetSaturation)(saturation); }            \
    int C::GetSaturation(BYTE* saturation) { return DRIVER_FN(P, GetSaturation)(saturation); }          \
    int C::SetColorEnhancement(int on) { return DRIVER_FN(P, SetColorEnhancement)(on); }                \
    int C::GetColorEnhancement(int* on) { return DRIVER_FN(P, GetColorEnhancement)(on); }               \
    int C::SetMonochrome(int on) { return DRIVER_FN(P, SetMonochrome)(on); }                            \
    int C::GetMonochrome(int* on) { return DRIVER_FN(P, GetMonochrome)(on); }                           \
    int C::SetAWBState(int on) { return DRIVER_FN(P, SetAWBState)(on); }                                \
    int C::GetAWBStateResult(int* busy, int* succeeded) { return DRIVER_FN(P, GetAWBStateResult)(busy, succeeded); } \
    int C::SetABBState()                                                                                \
    {                                                                                                   \
        return driveradapter::BlackBalance(&DRIVER_FN(P, SetColorEnhancement), &DRIVER_FN(P, SetGain),  \
                                           driveradapter::Profile(T));                                  \
    }

// Belongs with DRIVER_DEFINE_DECODE_WIDE. Once SetDataWide can switch the driver to 16 bits, the
// plain decode macro no longer fits, because it describes every frame as 8 bits.
#define DRIVER_DEFINE_WIDE(C, P)                                                           \
    int C::SetBlackLevel(int level) { return DRIVER_FN(P, SetBlackLevel)(level); }         \
    int C::GetBlackLevel(int* level) { return DRIVER_FN(P, GetBlackLevel)(level); }        \
    int C::SetDataWide(int sixteenBit) { return DRIVER_FN(P, SetDataWide)(sixteenBit); }   \
    int C::GetDataWide(int* sixteenBit) { return DRIVER_FN(P, GetDataWide)(sixteenBit); }

// Kept apart from the common set because the expansion names the library's filter functions: an
// adapter whose library lacks them would not build with it.
#define DRIVER_DEFINE_FILTER(C, P)                                 \
    int C::SetFilter(int on) { return DRIVER_FN(P, SetFilter)(on); } \
    int C::GetFilter(int* on) { return DRIVER_FN(P, GetFilter)(on); }

// The driver's return code is all the caller learns: there is no progress or state query beside
// it.
#define DRIVER_DEFINE_DEAD_PIXEL(C, P) \
    int C::CorrectionDead() { return DRIVER_FN(P, CorrectionDead)(); }

// The index goes to the driver unchanged and comes back as a BYTE, so it has to stay within 0 to
// 255 to read back the same.
#define DRIVER_DEFINE_RESOLUTION(C, P)                                           \
    int C::SetResolution(int index) { return DRIVER_FN(P, SetResolution)(index); } \
    int C::GetResolution(BYTE* index) { return DRIVER_FN(P, GetResolution)(index); }

// The argument is handed on as it is, without a check or a conversion of units, unlike the
// exposure time in the common set.
#define DRIVER_DEFINE_LONG_EXPOSURE(C, P) \
    int C::RestartLongExposure(int arg) { return DRIVER_FN(P, RestartLongExposure)(arg); }

// Takes no library prefix, as it names no driver function: the defaults come from the profile for
// T and the given mode, and are written to the caller's structure. The result is that of
// LoadDriverDefaults.
#define DRIVER_DEFINE_DEFAULTS(C, T)                                    \
    int C::LoadDefaultParameter(CameraParameter* p, BYTE mode)          \
    {                                                                   \
        return driveradapter::LoadDriverDefaults(p, mode, driveradapter::Profile(T)); \
    }
