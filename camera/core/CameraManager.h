// The camera manager: the one object behind the exported interface. It owns the
// camera lists, the open camera device, the parameter teams, the capture
// configuration and the manager state copied out to the main program.
#pragma once

#include "CameraDevice.h"
#include "CameraList.h"
#include "Oscura.h"

#include <QString>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CRegistryKey;
struct LivePipelineState;
struct LivePipelineOps;

class CCameraManager {
public:
    // Creates the device class of a camera type, or null when there is none here.
    using DeviceFactory = std::function<std::unique_ptr<CCameraDevice>(int cameraType)>;

    struct Lists {
        std::unique_ptr<CSensiloCameraList> sensilo;
        std::unique_ptr<CPendricCameraList> pendric;
        std::unique_ptr<CSensiloCameraList2> third;
    };

    // Start-up with the SDKs of this build and the device classes of this build.
    CCameraManager();
    // Start-up over given lists and device factory (tests).
    CCameraManager(Lists lists, DeviceFactory factory);
    virtual ~CCameraManager();
    CCameraManager(const CCameraManager&) = delete;
    CCameraManager& operator=(const CCameraManager&) = delete;

    // --- life cycle ---
    int Init(int resolutionIndex, HWND previewWnd, HWND displayWnd, int mode);
    int UnInit();
    int MgrUninitialize();
    int GetMgrParameter(CameraMgrParameter* out) const;

    // --- discovery and choice ---
    int ReflashCamera();
    int RegisterCamera(HWND comboBox);
    int ChoiceCamera(int index);
    int GetCameraCount(int* count) const;
    int RemoveCurrentCamera();
    int SetCamera(int cameraType);
    int GetCameraGUID(GUID* out) const;
    int ChangeCamera(int* out, const char* deviceName, int removed);

    // --- drawing target, region of interest, overlays ---
    int SetShowRect(const RECT* rect);
    int GetShowRect(RECT* out);
    int CropImage(const RECT* screenRect);
    int RestoreImage();
    int GetImageSize(int* width, int* height);
    int SetDrawHWnd(HWND wnd);
    int SetDrawHDC(HDC dc);
    int GetDrawHDC(HDC* out);
    int DrawImage();
    int ShowCross(int on);
    int GetShowCross(int* out) const;
    int SetCrossColor(COLORREF colour);
    int GetCrossColor(COLORREF* out) const;
    int SetComparisonImage(const BYTE* data, int width, int height, int bytesPerPixel);
    int SetTransparency(float transparency);
    int SetCmpImageDisplay(int on);
    int GetComparisonParam(ComparisonParam* out);

    // --- resolution ---
    int RegisterPixelClock(HWND comboBox);
    int RegisterResolution(HWND comboBox, int forPreview);
    int SetResPreview(int index);
    int SetResCapture(int index);
    int SetResLockState(int on);
    int SetLongExposureState(int on);

    // --- exposure and gain ---
    int SetAeState(int on);
    int SetAELock(int on);
    int SetAeTarget(int target);
    int SetAnalogGain(int gain);
    int SetISO(int gainIndex);
    int SetGainValue(int value);
    int GetRowTime(float* out);
    int SetExposureTimeMS(std::int64_t microseconds, int apply);
    int SetExposureLineTime(int lines);
    int SetExposureValue(int index);
    int ValueToTime(int* out, int index);
    int TimeToValue(int* out, int milliseconds);
    int ReStartLongExpTime();
    int TransformGainExposure(int on);

    // --- colour, white balance, processing ---
    int SetAWBState(int on);
    int SetABBState();
    int SetAreaWBState(const RECT* clientRect);
    int SetGain(int red, int green, int blue);
    int SetGamma(int gamma);
    int SetGammaValue(int value);
    int SetSaturation(int saturation);
    int SetSaturationValue(int value);
    int SetContrast(int contrast);
    int SetContrastValue(int value);
    int SetColorEnhancement(int on);
    int SetColorTemperature(int temperature);
    int GetColorTemperature(int* out);
    int SetDataWide(int wide);
    int SetMirror(int axis, int on);
    int SetMonochrome(int on);
    int SetBlackLevel(int level);
    int SetFrameSpeed(int speed);
    int SetLightFrequency(int frequency);
    int SetB2RGBMode(int mode);
    int SetShiftOperator(int shift);
    int GetShiftOperator(int* out);
    int SetDenoise(int level);
    int GetDenoise(int* out);
    int SetSharpness(int level);
    int GetSharpness(int* out);
    int SetFilter(int filter);
    int CorrectionDead();
    int SetCorrectionDeadState(int on);
    int CalcFlatFielding();
    int SetFlatFieldingState(int on);

    // --- levels and histogram ---
    int SetShowChannel(int channel);
    int SetGammaEx(int gamma);
    int GetGammaEx(int* out);
    int SetLevelsValues(int low, int high);
    int GetLevelsValues(int* low, int* high);
    int SetAutoLevelsState(int on);
    int LevelsDefault();
    int CalcAreaLevels(const RECT* clientRect);
    int DrawHistogramFrame(QPainter* dc, RECT* rect);
    int DrawHistogramData(QPainter* dc, RECT* rect);

    // --- fluorescence ---
    int SetFluorescenceDye(const FluorescenceDyeSetting* dye);
    int FluorescenceGuide(HWND notifyWnd, int mode);
    int FluoSpeedupRes(int on);

    // --- cooling and temperature ---
    int SetHWndReceive(HWND wnd);
    int SetTemperature(float degrees);
    int GetCurTemperature(float* out);
    int DrawTemperature(QPainter* dc, RECT* rect);

    // --- parameters, teams, capture configuration ---
    int ParameterInit();
    int ParameterApply();
    int ParameterReset();
    int ParameterDefault(int mode);
    int ReadValue();
    int GetParameterInfo(CameraInfo* out, int saved);
    int GetLastParameter(CameraParameter* out);
    int GetCurParameter(CameraParameter* out);
    int SaveParameter(int slot);
    int ReadParameter(int slot);
    int GetCurrentParameterTeam(BYTE* out);
    int AddParamterTeam(const QString* name);
    int DelParamterTeam(int index);
    int ReadParamterTeam(int index);
    int SaveParamterTeam(int index);
    int SetParamterTeamName(int index, const QString* name);
    int SetMsgLock(int on);
    int SetCapMsgLock(int on);
    int SetCameraCaptureConfig(const CaptureConfig* config);
    int SetCapParameter(const CaptureConfig* config);
    int BackupParameter(const QString* file);
    int RecoverParameter(const QString* file);

    // --- capture and recording ---
    int Capture(const CaptureConfig* config);
    int StopRecording();
    int ReleaseCapture();
    int GetSaveImageFileName(QString* out, int index) const;

    // --- settings persistence ---
    void GetModelCode(QString& code) const;
    void ResolutionDefaults(int* preview, int* capture, int* lock) const;
    void ClampResolutions(BYTE* preview, BYTE* capture, int lock) const;
    BOOL CheckFirstUse();
    int LoadCameraSettings();
    int SaveSettings();
    int ApplyParameters();
    void ReadManagerSettings();
    // All channels shown, neutral gamma, full levels, automatic levels off (the
    // manager's mirror only; the device is told by the caller).
    void ResetLevelsMirror();

    // --- access for the worker threads and capture code ---
    CCameraDevice* Device() const { return m_device.get(); }
    // The USB bus scan run by ReflashCamera (replaceable for tests).
    void SetUsbScan(std::function<int()> scan) { m_usbScan = std::move(scan); }
    const CameraMgrParameter& State() const { return mgr; }

    // Manager state, copied out by GetMgrParameter.
    CameraMgrParameter mgr;
    // The manager's mirror of the device parameters (the kept parameters).
    CameraParameter params;
    // Camera information taken when the camera was opened or initialised.
    CameraInfo savedInfo;
    std::vector<QString> savedFileNames;
    QString currentFileName;
    std::atomic<int> initialised{0};
    std::atomic<std::uint8_t> threadState{RUN_STATE_STOPPED};
    int showCross = 0;
    COLORREF crossColor = 255;
    std::atomic<int> coolingTarget{-30};
    // Half degrees, oldest first; written by the temperature thread under
    // temperatureLock, read by the chart under it.
    std::array<int, 172> temperatureHistory{};
    std::mutex temperatureLock;
    std::atomic<HWND> temperatureWnd{nullptr};
    int firstUseApplied = 0;
    int lastSessionLoaded = 0;

    // --- live pipeline (LivePipeline.cpp, DisplayTargets.cpp, Charts.cpp, Temperature.cpp) ---
    // The grab thread fills grabBuffer and swaps it with readyBuffer under swapLock;
    // the display thread swaps readyBuffer with displayBuffer, decodes it into
    // decodedFrame under decodeLock, then swaps displayBuffer with processingCopy
    // under processingLock. No raw frame is ever copied: processingCopy is the
    // newest raw frame and may be used only while processingLock is held.
    // Lock order: decodeLock before processingLock; swapLock alone.
    struct FreeBlock {
        void operator()(BYTE* p) const;
    };
    using FrameBlock = std::unique_ptr<BYTE[], FreeBlock>;
    // Starts the grab and display threads; 1, or -8 when not initialised. Idempotent.
    int StartThreads();
    // Stops them (bounded waits); pause 1 keeps the run state playing. Always 1.
    int StopThreads(int pause);
    // Counts one frame of the grab (0) or display (1) thread.
    void UpdateFrameRate(int display);
    // Stops the threads, runs apply (a resolution change on the device), reallocates
    // the frame buffers when the device now needs more and restarts the threads
    // that ran. Returns apply's result, or -2 when the buffers could not grow.
    int ChangeStreamResolution(const std::function<int()>& apply);
    // Population variance of the luminance over region (picture rows, top first)
    // of a bottom-up 24-bit frame of frameHeight rows.
    static double CalcFocusValue(const BYTE* pixels, const RECT& region, int stride, int frameHeight);
    // The millisecond clock of the frame-rate counters (tests inject one).
    void SetTickSource(std::function<std::int64_t()> ticks);
    // Allocation of the frame buffers (tests inject failures); zero-filled blocks.
    void SetFrameAllocator(std::function<FrameBlock(std::size_t)> allocate);
    void StartTemperatureThread();
    void StopTemperatureThread();
    // Period of the temperature thread (tests shorten it).
    std::atomic<int> temperaturePeriodMs{1740};

    std::atomic<int> imageWidth{0};
    std::atomic<int> imageHeight{0};
    std::size_t bufferSize = 0;
    FrameBlock grabBuffer, readyBuffer, displayBuffer, decodedFrame, processingCopy, roiBuffer;
    std::size_t roiBufferSize = 0;
    std::atomic<int> newFrame{0};
    std::mutex swapLock;
    std::mutex decodeLock;
    std::mutex processingLock;
    std::atomic<HWND> previewWnd{nullptr};
    std::atomic<HWND> guideWnd{nullptr};
    std::atomic<int> roiActive{0};
    std::atomic<int> focusBusy{0};
    std::atomic<float> grabFps{1.0f};
    std::atomic<float> displayFps{1.0f};
    std::atomic<int> triggerArmed{0};
    std::atomic<int> frameSeen{0};
    std::atomic<int> capturePending{0};
    std::atomic<int> resolutionSwitched{0};
    // A recording runs (set and cleared by the recorder).
    std::atomic<int> recording{0};
    std::atomic<float> lastFocusValue{0.0f};

    // --- settings forwarding: shared steps and state ---
    // Limits the mirrored channel gains to the camera's ranges; nothing is sent.
    void ClampGains();
    // Reads a driver device's exposure back: time, exposure value and rows.
    void ReadBackDriverExposure();
    // Reads the analog gain back with its gain index and gain value.
    void ReadBackAnalogGain();
    // Models whose frame speed must follow the preview resolution.
    void FollowFrameSpeedRule();
    // Waits that let the device settle; replaceable so tests do not wait.
    void SettleSleep(int milliseconds);
    void SetSettleSleep(std::function<void(int)> sleep) { m_settleSleep = std::move(sleep); }
    // Polls a device's busy/succeeded pair every 10 ms until it is no longer busy;
    // false when it failed or stayed busy past the timeout.
    bool PollDevice(const std::function<int(int* busy, int* succeeded)>& poll);
    // True while the live pipeline holds frames for processing.
    bool PipelineReady() const;
    // Runs fn on the newest frame under the processing lock; -8 without a pipeline.
    int WithProcessingFrame(const std::function<int(BYTE* frame)>& fn);
    // Maps a rectangle in the preview window's client coordinates onto the frame:
    // normalised, clamped to the frame; false when empty or the window has no width.
    bool MapPreviewArea(const RECT* clientRect, RECT* area) const;
    // Stops the live threads around a device change; true when they ran. Resume
    // restarts them only then.
    bool PauseLiveThreads();
    void ResumeLiveThreads(bool ran);
    // An exposure was set or a long exposure restarted: no frame seen since.
    void ClearFrameSeen();
    // The window that receives the fluorescence guide's step notices.
    void SetGuideWindow(HWND wnd);
    // White balance of a driver camera computed here from the area's colour means.
    int DriverAreaWhiteBalance(const RECT& area);
    // Bounded number of 10 ms polls of a device computation.
    int devicePollLimit = 500;
    // Gain-to-exposure transfer applied (exposure changes are refused meanwhile).
    int gainTransferActive = 0;
    // Fluorescence speed-up: on, the resolution and the exposure it replaced.
    int speedUpActive = 0;
    std::uint8_t speedUpResolution = 0;
    std::int64_t speedUpExposure = 0;

private:
    std::function<void(int)> m_settleSleep;

private:
    void Construct();
    void Shutdown(bool saveSettings);
    // Closes the open device: stream teardown, temperature thread, Suspend, delete.
    void CloseDevice();
    // Creates the device of an SDK type and binds it to the list's current entry.
    void OpenSdkDevice(int cameraType, CCameraList* list);
    void StopStream();
    void ResetTeams();

    Lists m_lists;
    DeviceFactory m_factory;
    std::function<int()> m_usbScan;
    std::unique_ptr<CCameraDevice> m_device;
    // Live pipeline: threads, events, drawing target and presented images.
    std::shared_ptr<LivePipelineState> m_live = MakeLivePipelineState();
    static std::shared_ptr<LivePipelineState> MakeLivePipelineState();
    friend struct LivePipelineOps;
    ComparisonParam m_comparison;
    std::vector<BYTE> m_comparisonImage;
    std::mutex m_comparisonLock;
    std::recursive_mutex m_recordingLock;
    // Settings are read and written from the GUI thread and from whichever thread
    // stops the live threads: one at a time, each with its own settings object.
    mutable std::mutex m_settingsLock;
    bool m_shutDown = false;
};

// The singleton behind the exports, built on the first call.
CCameraManager* GetCameraManager();

// The device classes of this build, by camera type.
std::unique_ptr<CCameraDevice> CreateCameraDevice(int cameraType);
