// The camera manager library's public interface: the records that cross the
// library boundary, their constants, the window messages the library posts, and
// every exported function (listed in OscuraExports.def). Lumiqo reaches the
// library only through this header.
//
// Records are owned by the caller and filled by copy. Strings are QString, windows
// are handles (HWND), exposure times in microseconds are 64-bit (the long-exposure
// tables exceed 2^31 us). A few CameraInfo/CameraParameter fields carry a second,
// shorter name used by the main program's panels; both names are the same storage.
#pragma once

#include "platform/WinCompat.h"

#include <QString>
#include <cstdint>
#include <vector>

#define OSCURA_API __attribute__((visibility("default")))

class QPainter;
class CVexoMeasure;
class COverlayMarks;

// ---------------------------------------------------------------------------
// Result codes
constexpr int OSCU_OK = 1;
constexpr int OSCU_ERROR = -8;
constexpr int OSCU_NO_MEMORY = -2;
constexpr int OSCU_BAD_INDEX = -5;
constexpr int OSCU_BUSY = 0;

// Camera types: the camera family and the device class that drives it.
constexpr int CAMERA_TYPE_NONE = -1;
constexpr int CAMERA_TYPE_DRIVER_1 = 1;
constexpr int CAMERA_TYPE_DRIVER_2 = 2;
constexpr int CAMERA_TYPE_DRIVER_3 = 3;
constexpr int CAMERA_TYPE_DRIVER_5 = 5;
constexpr int CAMERA_TYPE_DRIVER_7 = 7;
constexpr int CAMERA_TYPE_DRIVER_8 = 8;
constexpr int CAMERA_TYPE_DRIVER_9 = 9;
constexpr int CAMERA_TYPE_DRIVER_10 = 10;
constexpr int CAMERA_TYPE_DRIVER_11 = 11;
constexpr int CAMERA_TYPE_DRIVER_12 = 12;
constexpr int CAMERA_TYPE_DRIVER_13 = 13;
constexpr int CAMERA_TYPE_SENSILO = 18;
constexpr int CAMERA_TYPE_SENSILO_B = 19;
constexpr int CAMERA_TYPE_DRIVER_20 = 20;
constexpr int CAMERA_TYPE_PENDRIC = 26;

// Camera model ids (CameraInfo::modelId); -1 when the model is not recognised.
constexpr int CAMERA_MODEL_NONE = -1;
constexpr int CAMERA_MODEL_1 = 1;
constexpr int CAMERA_MODEL_2 = 2;
constexpr int CAMERA_MODEL_3 = 3;
constexpr int CAMERA_MODEL_4 = 4;
constexpr int CAMERA_MODEL_5 = 5;
constexpr int CAMERA_MODEL_6 = 6;
constexpr int CAMERA_MODEL_7 = 7;
constexpr int CAMERA_MODEL_8 = 8;
constexpr int CAMERA_MODEL_9 = 9;
constexpr int CAMERA_MODEL_11 = 11;
constexpr int CAMERA_MODEL_12 = 12;
constexpr int CAMERA_MODEL_13 = 13;
constexpr int CAMERA_MODEL_14 = 14;
constexpr int CAMERA_MODEL_15 = 15;
constexpr int CAMERA_MODEL_16 = 16;
constexpr int CAMERA_MODEL_17 = 17;
constexpr int CAMERA_MODEL_21 = 21;
constexpr int CAMERA_MODEL_22 = 22;
constexpr int CAMERA_MODEL_23 = 23;
constexpr int CAMERA_MODEL_24 = 24;
constexpr int CAMERA_MODEL_25 = 25;
constexpr int CAMERA_MODEL_27 = 27;
constexpr int CAMERA_MODEL_28 = 28;
constexpr int CAMERA_MODEL_29 = 29;
constexpr int CAMERA_MODEL_30 = 30;
constexpr int CAMERA_MODEL_32 = 32;
constexpr int CAMERA_MODEL_33 = 33;
constexpr int CAMERA_MODEL_34 = 34;

// Sensor kinds.
constexpr int SENSOR_KIND_NONE = 0;
constexpr int SENSOR_KIND_CMOS = 1;
constexpr int SENSOR_KIND_CCD = 2;
constexpr int SENSOR_KIND_HD = 3;

// Run state of the live threads (CameraMgrParameter::runState).
constexpr int RUN_STATE_PLAYING = 0;
constexpr int RUN_STATE_STOPPED = 2;

// Channels of levels and histogram; 3 stands for all channels together.
constexpr int SHOW_CHANNEL_RED = 0;
constexpr int SHOW_CHANNEL_GREEN = 1;
constexpr int SHOW_CHANNEL_BLUE = 2;
constexpr int SHOW_CHANNEL_ALL = 3;

// Capture file types (CaptureConfig::captureType); any other code names a BMP.
constexpr int CAPTURE_FILE_JPEG = 1;
constexpr int CAPTURE_FILE_BMP = 2;
constexpr int CAPTURE_FILE_RAW = 4;
constexpr int CAPTURE_FILE_TIFF = 8;
constexpr int CAPTURE_FILE_AVI = 32;

// Fluorescence capture modes (CaptureConfig::fluorescenceType).
constexpr int FLUO_CAPTURE_NONE = 0;
constexpr int FLUO_CAPTURE_TRANSFER = 1;
constexpr int FLUO_CAPTURE_AVERAGE = 2;

// Grab results of a camera device.
constexpr int GRAB_NONE = 0;
constexpr int GRAB_FRAME = 1;
constexpr int GRAB_FRAME_FLAGGED = 2;
constexpr int GRAB_GUIDE_STEP = 3;
constexpr int GRAB_GUIDE_CORRECTED = 4;
constexpr int GRAB_FRAME_OTHER = 5;
constexpr int GRAB_READ_ERROR = -9;

// Window messages posted by the library's threads.
constexpr UINT WM_CAMERA_STATUS = WM_USER + 101;      // 0x465
constexpr UINT WM_CAMERA_TEMPERATURE = WM_USER + 103; // 0x467
constexpr UINT WM_CAMERA_FOCUS_VALUE = WM_USER + 104; // 0x468
constexpr UINT WM_CAPTURE_SAVED = WM_USER + 768;      // 0x700
constexpr UINT WM_CAPTURE_PROGRESS = WM_USER + 769;   // 0x701

// wParam of WM_CAMERA_STATUS.
constexpr int CAMERA_STATUS_CAPTURE_FRAME = 0;
constexpr int CAMERA_STATUS_FRAME = 1;
constexpr int CAMERA_STATUS_TRIGGER = 2;
constexpr int CAMERA_STATUS_ERROR = 3;

// lParam of WM_CAPTURE_SAVED.
constexpr int CAPTURE_SAVED_LAST = 0;
constexpr int CAPTURE_SAVED_RECORD_END = 1;
constexpr int CAPTURE_SAVED_MORE = 2;
constexpr int CAPTURE_SAVED_REFUSED = -1;

// Number of parameter-team entries (20 user teams and the "Default" team).
constexpr int PARAM_TEAM_ENTRIES = 21;
constexpr int PARAM_TEAM_MAX = 20;

#ifndef LUMIQO_GUID_DEFINED
#define LUMIQO_GUID_DEFINED
struct GUID {
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::uint8_t Data4[8] = {};
};
#endif

// ---------------------------------------------------------------------------
// Records

struct FluorescenceDyeSetting {
    std::int32_t applyDye = 0;
    std::int32_t dyeColorIndex = 40;
    std::int32_t dyeNameIndex = 78;
    std::int32_t dyeExWaveLen = 550;
    std::int32_t dyeEmWaveLen = 550;
    std::int32_t dyeRChannel = 255;
    std::int32_t dyeGChannel = 255;
    std::int32_t dyeBChannel = 255;

    friend bool operator==(const FluorescenceDyeSetting&, const FluorescenceDyeSetting&) = default;
};

// One camera of a camera list.
struct CameraListEntry {
    std::int32_t modelId = CAMERA_MODEL_NONE;
    std::uint8_t sensorKind = SENSOR_KIND_NONE;
    QString displayName;
    std::int32_t vendorId = 0;
    std::int32_t productId = 0;
    QString sdkDeviceName;
};

// The device's identity, capability flags and limits.
struct CameraInfo {
    std::int32_t modelId = CAMERA_MODEL_NONE;
    std::uint8_t sensorKind = SENSOR_KIND_NONE;
    QString displayName;
    std::int32_t vendorId = 0;
    std::int32_t productId = 0;
    QString sdkDeviceName;

    std::int32_t hasFluorescence = 0;
    union { std::int32_t hasResolutionLock = 1; std::int32_t hasResLock; };
    union { std::int32_t hasGain = 1; std::int32_t hasGainDb; };
    std::int32_t hasSaturation = 1;
    std::int32_t hasColorEnhancement = 1;
    std::int32_t hasMonochrome = 1;
    std::int32_t hasDataWide16 = 0;
    std::int32_t isColor = 1;
    std::int32_t hasFrameSpeed = 1;
    std::int32_t hasLongExposure = 0;
    std::int32_t reservedFeature1 = 1;
    std::int32_t correctionDeadUsed = 0;
    std::int32_t hasCooling = 0;
    std::int32_t reservedFeature2 = 0;
    std::int32_t hasSharpnessDenoise = 0;
    std::int32_t flatFieldReady = 0;
    std::int32_t hasBlackLevel = 0;
    std::int32_t reservedFeature3 = 0;
    std::int32_t reservedFeature4 = 0;
    std::int32_t reservedFeature5 = 0;
    std::int32_t hasExtraResolution = 0;
    std::int32_t resolutionCount = 1;
    std::int32_t resolutionEntryCount = 1;
    QString extraResolutionName;

    std::int32_t aeTargetMin = 40, aeTargetMax = 200;
    std::int32_t analogGainMin = 1, analogGainMax = 100;
    std::int32_t gammaMin = 50, gammaMax = 150;
    std::int32_t contrastMin = 0, contrastMax = 100;
    std::int32_t saturationMin = 0, saturationMax = 255;
    std::int32_t blackLevelMin = 0, blackLevelMax = 255;
    union { std::int32_t gainRedMin = 20; std::int32_t gainRMin; };
    union { std::int32_t gainRedMax = 238; std::int32_t gainRMax; };
    union { std::int32_t gainGreenMin = 20; std::int32_t gainGMin; };
    union { std::int32_t gainGreenMax = 238; std::int32_t gainGMax; };
    union { std::int32_t gainBlueMin = 20; std::int32_t gainBMin; };
    union { std::int32_t gainBlueMax = 238; std::int32_t gainBMax; };
    std::int32_t colorTemperatureMin = 0, colorTemperatureMax = 63;
    std::int32_t gainIndexMin = 1, gainIndexMax = 3;
    std::int32_t exposureValueMin = 1, exposureValueMax = 100;
    union { std::int64_t exposureMinUs = 1; std::int64_t exposureTimeMin; };
    union { std::int64_t exposureMaxUs = 100; std::int64_t exposureTimeMax; };
    union { float exposureStepMs = 1.0f; float exposureUnit; };
    union { std::int32_t exposureLimit = 1000; std::int32_t maxExposure; };
    std::int32_t gammaValueMin = -20, gammaValueMax = 20;
    std::int32_t contrastValueMin = -20, contrastValueMax = 20;
    std::int32_t saturationValueMin = -20, saturationValueMax = 20;
    union { std::int32_t gainValueMin = 1; std::int32_t gainRangeMin; };
    union { std::int32_t gainValueMax = 11; std::int32_t gainRangeMax; };
    std::int32_t shiftOperatorMin = 1, shiftOperatorMax = 4;
    std::int32_t coolingMin = -30, coolingMax = 30;
    std::int32_t denoiseMin = 0, denoiseMax = 10;
    std::int32_t sharpnessMin = 0, sharpnessMax = 10;
};

// The device's current settings.
struct CameraParameter {
    std::int32_t aeState = 0;
    union { std::int64_t exposureTimeUs = 33000; std::int64_t exposureTime; };
    std::int32_t aeTarget = 100;
    std::int32_t analogGain = 1;
    std::int32_t gainIndex = 1;
    std::int32_t exposureValue = 20;
    std::int32_t exposureLines = 1;
    union { std::int32_t gainRed = 64; std::int32_t gainR; };
    union { std::int32_t gainGreen = 64; std::int32_t gainG; };
    union { std::int32_t gainBlue = 64; std::int32_t gainB; };
    std::int32_t defaultGainRed = 64;
    std::int32_t defaultGainGreen = 64;
    std::int32_t defaultGainBlue = 64;
    std::int32_t gamma = 100;
    std::int32_t contrast = 0;
    std::int32_t saturation = 128;
    std::int32_t blackLevel = 0;
    std::int32_t awbState = 0;
    std::int32_t colorEnhancement = 0;
    union { std::int32_t mirrorHorizontal = 0; std::int32_t mirrorH; };
    union { std::int32_t mirrorVertical = 0; std::int32_t mirrorV; };
    std::int32_t monochrome = 0;
    std::int32_t dataWide = 0;
    std::int32_t flatFieldState = 0;
    std::int32_t correctionDeadState = 0;
    std::uint8_t frameSpeed = 1;
    std::int32_t lightFrequency = 0;
    std::uint8_t b2rgbMode = 0;
    std::uint8_t currentTeam = 0;
    std::uint8_t profileMode = 4;
    std::int32_t gainValue = 1;
    std::int32_t gammaValue = 0;
    std::int32_t contrastValue = 0;
    std::int32_t saturationValue = 0;
    std::int32_t shiftOperator = 1;
    std::int32_t coolingDegree = -30;
    std::int32_t denoise = 0;
    std::int32_t sharpness = 0;
    std::int32_t colorTemperature = 0;
    std::int32_t filter = 0;
};

// What and where to capture. Copied member by member.
struct CaptureConfig {
    std::int32_t useSaveDialog = 0;
    QString path;
    QString fileName;
    std::uint8_t captureType = CAPTURE_FILE_TIFF;
    std::uint8_t pictureType = CAPTURE_FILE_TIFF;
    std::uint32_t count = 1;
    std::uint32_t space = 2000;
    std::int32_t isNum = 1;
    std::int32_t isTimeStamp = 0;
    std::int32_t isLapse = 0;
    std::uint32_t compress = 0;
    std::uint8_t compressId = 0;
    std::int32_t aviFrame = 10;
    std::int32_t isTimeRecord = 0;
    std::int32_t isManual = 0;
    std::int32_t allowGainTransfer = 0;
    std::uint8_t fluorescenceType = FLUO_CAPTURE_NONE;
    HWND notifyWnd = nullptr;
    std::int32_t combineMeasurement = 0;
    CVexoMeasure* measure = nullptr;
    COverlayMarks* marks = nullptr;
    std::int32_t isMode = 0;
    std::int32_t fps = 25;
    std::int32_t interval = 10000;
};

// The comparison image shown over the live picture. The library keeps its own lock
// beside the record; `data` of a copy handed out points into the library's image
// and is valid only until the next comparison call.
struct ComparisonParam {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t bytesPerPixel = 3;
    BYTE* data = nullptr;
    std::int32_t show = 0;
    float transparency = 0.5f;
};

// The manager state copied out by OscuraGetMgrParameter.
struct CameraMgrParameter {
    std::int32_t isSdkDevice = 0;
    std::int32_t cameraType = CAMERA_TYPE_NONE;
    std::int32_t sensorKind = SENSOR_KIND_NONE;
    std::uint8_t runState = RUN_STATE_STOPPED;
    std::uint8_t resCapture = 0;
    std::uint8_t resPreview = 0;
    std::int32_t resLock = 0;
    std::int32_t longExposure = 0;
    std::int32_t exposurePending = 0;
    std::int32_t aeLock = 0;
    std::int32_t capturing = 0;
    std::int32_t lockShowAgain = 0;
    std::int32_t lockShowAgain1 = 0;
    std::uint8_t showChannel = SHOW_CHANNEL_ALL;
    std::int32_t gammaEx[4] = {100, 100, 100, 100};
    std::int32_t levelsLow[4] = {0, 0, 0, 0};
    std::int32_t levelsHigh[4] = {255, 255, 255, 255};
    std::int32_t autoLevels[4] = {0, 0, 0, 0};
    FluorescenceDyeSetting dye; // the dye setting the panels call dyeSetting
    std::uint8_t teamCount = 0;
    std::vector<QString> teamNames;
    std::vector<std::uint8_t> teamResPreview;
    std::vector<std::uint8_t> teamResCapture;
    std::vector<std::int32_t> teamResLock;
    std::vector<std::uint8_t> teamSlot;
    std::vector<std::int32_t> teamWbState;
    std::vector<std::uint8_t> teamAeState;
    CaptureConfig capture;
};

// ---------------------------------------------------------------------------
// Exported functions, listed in OscuraExports.def. Each fetches the manager, calls
// one operation with its arguments unchanged and returns its result. Called from
// the GUI thread only.

extern "C" {
#define OSCURA_EXPORT(name, method, params, args) OSCURA_API int name params;
#include "OscuraExports.def"
#undef OSCURA_EXPORT
} // extern "C"
