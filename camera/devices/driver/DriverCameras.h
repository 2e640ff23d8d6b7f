// The adapter classes of the eleven driver cameras: each forwards its operations to
// its model's driver library (its prefix in the comment) and keeps nothing of its
// own; everything it does not forward keeps the base behaviour.
#pragma once

#include "CameraDevice.h"

// Operations every adapter forwards.
#define DRIVER_CAMERA_COMMON_OPS                                                                      \
    int RegisterResolution(HWND comboBox, int forPreview) override;                                   \
    int Init(StatusCallback callback, int resolutionIndex, HWND displayWnd, HWND displayWnd2, int flag) \
        override;                                                                                     \
    int UnInit() override;                                                                            \
    int Play() override;                                                                              \
    int Stop() override;                                                                              \
    int GrabFrame(BYTE* buffer) override;                                                             \
    int Decode(BYTE* raw, BYTE* frame, int width, int height, int forDisplay, DecodedFrame& out) override; \
    int CaptureFile(const QString& basePath, int fileType, int resolutionIndex) override;             \
    int GetImageSize(int* width, int* height) override;                                               \
    int SetAeState(int on) override;                                                                  \
    int GetAeState(int* on) override;                                                                 \
    int SetAeTarget(int target) override;                                                             \
    int GetAeTarget(BYTE* target) override;                                                           \
    int SetExposureTime(std::int64_t microseconds) override;                                          \
    int GetExposureTime(std::int64_t* microseconds) override;                                         \
    int GetRowTime(float* milliseconds) override;                                                     \
    int SetAnalogGain(int gain) override;                                                             \
    int GetAnalogGain(WORD* gain) override;                                                           \
    int SetGamma(int gamma) override;                                                                 \
    int GetGamma(BYTE* gamma) override;                                                               \
    int SetContrast(int contrast) override;                                                           \
    int GetContrast(BYTE* contrast) override;                                                         \
    int SetMirror(int axis, int on) override;                                                         \
    int GetMirror(int axis, int* on) override;                                                        \
    int SetFrameSpeed(int speed) override;                                                            \
    int GetFrameSpeed(BYTE* speed) override;                                                          \
    int SaveParameter(int slot) override;                                                             \
    int ReadParameter(int slot) override;                                                             \
    int GetCurrentParameterTeam(BYTE* slot) override;                                                 \
    int CalcFlatFielding() override;                                                                  \
    int GetCalcFlatFieldingState(int* busy, int* succeeded) override;                                 \
    int SetFlatFieldingState(int on) override;                                                        \
    int GetFlatFieldingState(int* on) override;                                                       \
    int SetLevelsValues(int low, int high, int channel) override;                                     \
    int GetLevelsValues(int* low, int* high, int channel) override;                                   \
    int SetAutoLevelsState(int on, int channel) override;                                             \
    int GetAutoLevelsState(int* on, int channel) override;                                            \
    int GetLevelsCounts(int* counts256) override;

// Colour models: channel gains, saturation, colour enhancement, monochrome, white
// and black balance.
#define DRIVER_CAMERA_COLOUR_OPS                               \
    int SetGain(int red, int green, int blue) override;        \
    int GetGain(int* red, int* green, int* blue) override;     \
    int SetSaturation(int saturation) override;                \
    int GetSaturation(BYTE* saturation) override;              \
    int SetColorEnhancement(int on) override;                  \
    int GetColorEnhancement(int* on) override;                 \
    int SetMonochrome(int on) override;                        \
    int GetMonochrome(int* on) override;                       \
    int SetAWBState(int on) override;                          \
    int GetAWBStateResult(int* busy, int* succeeded) override; \
    int SetABBState() override;

// Models with 16-bit data and a black level.
#define DRIVER_CAMERA_WIDE_OPS                 \
    int SetBlackLevel(int level) override;     \
    int GetBlackLevel(int* level) override;    \
    int SetDataWide(int sixteenBit) override;  \
    int GetDataWide(int* sixteenBit) override;

// Models with a filter switch: types 1, 2, 3, 5, 9 and 11. Listing the group in a class only
// declares the overrides, so that model's source must also use DRIVER_DEFINE_FILTER. Declaring
// without defining leaves the class's virtual functions unresolved at link time, and defining
// without declaring does not compile. The other adapters inherit both calls from CCameraDevice.
// The same pairing holds for each optional group here.
#define DRIVER_CAMERA_FILTER_OPS      \
    int SetFilter(int on) override;   \
    int GetFilter(int* on) override;

// Dead pixel correction, declared for types 5, 11, 12 and 13. It is a single action with no on/off
// argument and no matching getter, so the int result is all a caller gets back through this call.
// It does not depend on the 16-bit group: type 5 has it without the wide operations.
#define DRIVER_CAMERA_DEAD_PIXEL_OPS int CorrectionDead() override;

// Changing the resolution by index outside Init, declared for types 9, 11, 12 and 13. Every
// adapter already receives a resolution index in Init and in CaptureFile, so a model without this
// group can still be given one there. The getter writes the index through a BYTE pointer while the
// setter takes an int, so an index above 255 could not be read back unchanged.
#define DRIVER_CAMERA_RESOLUTION_OPS     \
    int SetResolution(int index) override; \
    int GetResolution(BYTE* index) override;

// Restarting a long exposure, declared for types 7, 8 and 9. It comes on top of SetExposureTime
// and GetExposureTime from the common group, which still carry the exposure in 64-bit
// microseconds. Each of these models also has the 16-bit group, but the reverse does not hold:
// types 11, 12 and 13 are wide without a restart.
#define DRIVER_CAMERA_LONG_EXPOSURE_OPS int RestartLongExposure(int arg) override;

// Default parameters of the model's own, declared for types 7, 8, 11, 12 and 13. The matching
// DRIVER_DEFINE_DEFAULTS takes the camera type number where most optional groups take the library
// prefix, so a copied adapter needs its number changed there as well as in DRIVER_DEFINE_COMMON.
// Type 9 is the wide model that leaves this call to the base class.
#define DRIVER_CAMERA_DEFAULTS_OPS int LoadDefaultParameter(CameraParameter* p, BYTE mode) override;

// Declares one adapter class. N is pasted into the class name, so it must be a literal number:
// DRIVER_CAMERA_CLASS(20, DRIVER_CAMERA_COLOUR_OPS) gives CDriverCamera20 with its constructor,
// destructor, the common operations and then the colour ones. Separate the groups with spaces,
// since a comma would be carried into the class body and break it. The closing semicolon is part
// of the macro, so uses need none. Because the operations are marked override, changing a
// signature in CCameraDevice stops the build here until the group is changed to match.
#define DRIVER_CAMERA_CLASS(N, ...)           \
    class CDriverCamera##N : public CCameraDevice { \
    public:                                   \
        CDriverCamera##N();                   \
        ~CDriverCamera##N() override;         \
        DRIVER_CAMERA_COMMON_OPS              \
        __VA_ARGS__                           \
    };

// Dastin (DastinC)
DRIVER_CAMERA_CLASS(1, DRIVER_CAMERA_COLOUR_OPS DRIVER_CAMERA_FILTER_OPS)
// Halvik (HalvikC)
DRIVER_CAMERA_CLASS(2, DRIVER_CAMERA_COLOUR_OPS DRIVER_CAMERA_FILTER_OPS)
// Istran (IstranC)
DRIVER_CAMERA_CLASS(3, DRIVER_CAMERA_COLOUR_OPS DRIVER_CAMERA_FILTER_OPS)
// Corvel (CorvelII)
DRIVER_CAMERA_CLASS(5, DRIVER_CAMERA_COLOUR_OPS DRIVER_CAMERA_FILTER_OPS DRIVER_CAMERA_DEAD_PIXEL_OPS)
// ElvaroII (ElvaroIIBW)
DRIVER_CAMERA_CLASS(7, DRIVER_CAMERA_WIDE_OPS DRIVER_CAMERA_LONG_EXPOSURE_OPS DRIVER_CAMERA_DEFAULTS_OPS)
// GorvanII (GorvanIIBW)
DRIVER_CAMERA_CLASS(8, DRIVER_CAMERA_WIDE_OPS DRIVER_CAMERA_LONG_EXPOSURE_OPS DRIVER_CAMERA_DEFAULTS_OPS)
// Fennic (Fennic)
DRIVER_CAMERA_CLASS(9, DRIVER_CAMERA_COLOUR_OPS DRIVER_CAMERA_WIDE_OPS DRIVER_CAMERA_FILTER_OPS
                           DRIVER_CAMERA_RESOLUTION_OPS DRIVER_CAMERA_LONG_EXPOSURE_OPS)
// Ardeno (ArdenoII)
DRIVER_CAMERA_CLASS(11, DRIVER_CAMERA_COLOUR_OPS DRIVER_CAMERA_WIDE_OPS DRIVER_CAMERA_FILTER_OPS
                            DRIVER_CAMERA_DEAD_PIXEL_OPS DRIVER_CAMERA_RESOLUTION_OPS DRIVER_CAMERA_DEFAULTS_OPS)
// ArdenoBW (ArdenoBW)
DRIVER_CAMERA_CLASS(12, DRIVER_CAMERA_WIDE_OPS DRIVER_CAMERA_DEAD_PIXEL_OPS DRIVER_CAMERA_RESOLUTION_OPS
                            DRIVER_CAMERA_DEFAULTS_OPS)
// Belvix (BelvixII)
DRIVER_CAMERA_CLASS(13, DRIVER_CAMERA_COLOUR_OPS DRIVER_CAMERA_WIDE_OPS DRIVER_CAMERA_DEAD_PIXEL_OPS
                            DRIVER_CAMERA_RESOLUTION_OPS DRIVER_CAMERA_DEFAULTS_OPS)
// HalvikG (HalvikGC)
DRIVER_CAMERA_CLASS(20, DRIVER_CAMERA_COLOUR_OPS)

#undef DRIVER_CAMERA_CLASS
