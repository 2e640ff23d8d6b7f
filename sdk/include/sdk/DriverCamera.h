// The flat C interface shared by the eleven per-model driver libraries. Each
// library exports `<prefix>Camera<Op>` for the operation families its model has;
// its own header (sdk/Dastin.h, sdk/Ardeno.h, ...) names the families.
//
// Results: 1 success, anything else a failure. GrabFrame answers 1 or 5 (a frame),
// 2 (a flagged frame), 3 or 4 (a guide step, no frame), -9 (the read failed, e.g.
// the camera was unplugged), anything else no frame this time. Exposure times are
// milliseconds, channel gains count 64 as unity. Raw frames carry no header (types
// 3 and 13: a 512-byte header before the pixels), samples are 8 bits or 16 bits
// big-endian. Decode writes bottom-up rows of blue, green, red: width x 3 bytes, or
// width x 6 (little-endian) when 16-bit data is on and the display flag is 0.
// CaptureFile appends ".jpg", ".bmp", ".raw" or ".tif" to the path it is given.
// The callback of Init is kept, never called.
#pragma once

#ifdef __cplusplus
#define SDKDRV_EXTERN_C extern "C"
#else
#define SDKDRV_EXTERN_C
#endif
#define SDKDRV_API __attribute__((visibility("default")))

typedef int (*SdkDrvCallback)(int);

// File type codes of CaptureFile.
#define SDKDRV_FILE_JPEG 1
#define SDKDRV_FILE_BMP 2
#define SDKDRV_FILE_RAW 4
#define SDKDRV_FILE_TIFF 8

// Operation families: X(prefix, Op, (parameters), (arguments)).
#define SDKDRV_COMMON_OPS(X, P)                                                                          \
    X(P, UnInit, (), ())                                                                                 \
    X(P, Play, (), ())                                                                                   \
    X(P, Stop, (), ())                                                                                   \
    X(P, GrabFrame, (unsigned char* buffer), (buffer))                                                   \
    X(P, Decode, (const unsigned char* raw, unsigned char* out, int width, int height, int display),    \
      (raw, out, width, height, display))                                                                \
    X(P, GetImageSize, (int* width, int* height), (width, height))                                       \
    X(P, SetAeState, (int on), (on))                                                                     \
    X(P, GetAeState, (int* on), (on))                                                                    \
    X(P, SetAeTarget, (int target), (target))                                                            \
    X(P, GetAeTarget, (unsigned char* target), (target))                                                 \
    X(P, SetExposureTime, (int milliseconds), (milliseconds))                                            \
    X(P, GetExposureTime, (int* milliseconds), (milliseconds))                                           \
    X(P, GetRowTime, (float* rowTime), (rowTime))                                                        \
    X(P, SetAnalogGain, (int gain), (gain))                                                              \
    X(P, GetAnalogGain, (unsigned short* gain), (gain))                                                  \
    X(P, SetGamma, (int value), (value))                                                                 \
    X(P, GetGamma, (unsigned char* value), (value))                                                      \
    X(P, SetContrast, (int value), (value))                                                              \
    X(P, GetContrast, (unsigned char* value), (value))                                                   \
    X(P, SetMirror, (int axis, int on), (axis, on))                                                      \
    X(P, GetMirror, (int axis, int* on), (axis, on))                                                     \
    X(P, SetFrameSpeed, (int speed), (speed))                                                            \
    X(P, GetFrameSpeed, (unsigned char* speed), (speed))                                                 \
    X(P, SaveParameter, (int slot), (slot))                                                              \
    X(P, ReadParameter, (int slot), (slot))                                                              \
    X(P, GetCurrentParameterTeam, (unsigned char* slot), (slot))                                         \
    X(P, CalcFlatFielding, (), ())                                                                       \
    X(P, GetCalcFlatFieldingState, (int* busy, int* succeeded), (busy, succeeded))                       \
    X(P, SetFlatFieldingState, (int on), (on))                                                           \
    X(P, GetFlatFieldingState, (int* on), (on))                                                          \
    X(P, SetLevelsValues, (int low, int high), (low, high))                                              \
    X(P, GetLevelsValues, (int* low, int* high), (low, high))                                            \
    X(P, SetAutoLevelsState, (int on), (on))                                                             \
    X(P, GetAutoLevelsState, (int* on), (on))                                                            \
    X(P, GetLevelsCounts, (int* counts256), (counts256))

// Init with the status callback (every model but Fennic), and without it.
#define SDKDRV_INIT_OPS(X, P) \
    X(P, Init, (SdkDrvCallback callback, int resolution, void* window, int reserved), (callback, resolution, window, reserved))
#define SDKDRV_INIT_PLAIN_OPS(X, P) X(P, Init, (int resolution, void* window, int reserved), (resolution, window, reserved))

// CaptureFile at a resolution index (every model but ElvaroII), and at the current one.
#define SDKDRV_CAPTURE_OPS(X, P) \
    X(P, CaptureFile, (const char* path, int fileType, int resolution), (path, fileType, resolution))
#define SDKDRV_CAPTURE_PLAIN_OPS(X, P) X(P, CaptureFile, (const char* path, int fileType), (path, fileType))

// Colour models.
#define SDKDRV_COLOUR_OPS(X, P)                                                  \
    X(P, SetGain, (int red, int green, int blue), (red, green, blue))            \
    X(P, GetGain, (int* red, int* green, int* blue), (red, green, blue))         \
    X(P, SetSaturation, (int value), (value))                                    \
    X(P, GetSaturation, (unsigned char* value), (value))                         \
    X(P, SetColorEnhancement, (int on), (on))                                    \
    X(P, GetColorEnhancement, (int* on), (on))                                   \
    X(P, SetMonochrome, (int on), (on))                                          \
    X(P, GetMonochrome, (int* on), (on))                                         \
    X(P, SetAWBState, (int on), (on))                                            \
    X(P, GetAWBStateResult, (int* busy, int* succeeded), (busy, succeeded))

// Models with 16-bit data and a black level.
#define SDKDRV_WIDE_OPS(X, P)                         \
    X(P, SetBlackLevel, (int level), (level))         \
    X(P, GetBlackLevel, (int* level), (level))        \
    X(P, SetDataWide, (int sixteenBit), (sixteenBit)) \
    X(P, GetDataWide, (int* sixteenBit), (sixteenBit))

#define SDKDRV_FILTER_OPS(X, P)             \
    X(P, SetFilter, (int value), (value))   \
    X(P, GetFilter, (int* value), (value))

#define SDKDRV_DEAD_PIXEL_OPS(X, P) X(P, CorrectionDead, (), ())

#define SDKDRV_RESOLUTION_OPS(X, P)                  \
    X(P, SetResolution, (int index), (index))        \
    X(P, GetResolution, (unsigned char* index), (index))

#define SDKDRV_LONG_EXPOSURE_OPS(X, P) X(P, RestartLongExposure, (int arg), (arg))

#define SDKDRV_MAX_EXPOSURE_OPS(X, P) X(P, GetMaxExposure, (int* milliseconds), (milliseconds))

#define SDKDRV_DECLARE(P, Op, params, args) SDKDRV_EXTERN_C SDKDRV_API int P##Camera##Op params;
