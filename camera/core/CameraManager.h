// The camera manager: the one object behind the exported interface. It owns the
// camera lists and the open camera device, and holds its collaborators: the live
// pipeline (threads, buffers, drawing target), the settings store, the
// temperature monitor, the parameter team list, the still-capture state and the
// comparison image. Its own record (CameraManagerState) is kept on the caller's
// thread; everything the worker threads share lives in the collaborators, each
// with its own locks.
#pragma once

#include "AviRecorder.h"
#include "CameraDevice.h"
#include "CaptureJob.h"
#include "CameraList.h"
#include "CameraManagerState.h"
#include "CameraSettingsStore.h"
#include "ComparisonImage.h"
#include "LivePipeline.h"
#include "Oscura.h"
#include "ParameterTeamList.h"
#include "StillCaptureState.h"
#include "TemperatureMonitor.h"

#include <QDateTime>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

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
    int ReleaseCapture();
    int GetSaveImageFileName(QString* out, int index) const;

    // --- still capture: one picture (capture thread) ---
    // Each answers 1 when the picture's file is complete, else 0 (nothing listed).
    int SnapStill(const CaptureJob& job, const QString& name);
    int SnapStillSdk(const CaptureJob& job, const QString& name);
    int SnapDecoded(const CaptureJob& job, const QString& name);
    int SnapRoi(const CaptureJob& job, const QString& name);
    int SnapAveraged(const CaptureJob& job, const QString& name);
    int SnapRoiSdk(const CaptureJob& job, const QString& base);
    int SnapAveragedSdk(const CaptureJob& job, const QString& base);
    int SnapBinningSwitch(const CaptureJob& job, const QString& base);
    int SnapStillModel32(const CaptureJob& job, const QString& name);
    int SnapStillModel33(const CaptureJob& job, const QString& name);
    // The synthetic double resolution: device resolution 0 resized to twice its size.
    int SnapDoubleSize(const CaptureJob& job, const QString& base);
    // width/height 0: written at the frame's own size.
    int SnapSdkOverlay(const CaptureJob& job, const QString& base, int width = 0, int height = 0);
    int SnapSdkPlain(const CaptureJob& job, const QString& base, int width = 0, int height = 0);
    // Both: grab and decode (convert 1: the display form, 8-bit with three samples;
    // 0: the frame's own depth, so a dyed 16-bit picture stays 16-bit), burn the
    // overlays in when asked (display form only), resize when a size is given, write.
    int SnapSdkDecoded(const CaptureJob& job, const QString& base, int width, int height, int convert, bool overlays);
    // The device writes the next frame of the running stream itself.
    int SnapAsync(const CaptureJob& job, const QString& base, int resolution, bool switched);
    // Burns the capture record's overlays into a decoded SDK frame: 1, or 0 when
    // the frame is not a 24-bit or grey picture it can draw.
    int RenderWithOverlays(BYTE* frame, const CaptureConfig& cfg);
    // The still capture's clock for time-stamped names and its pacing sleeps (tests).
    void SetCaptureClock(std::function<QDateTime()> now) { m_captureClock = std::move(now); }
    void SetCapturePacing(std::function<void(int)> sleep) { m_capturePacing = std::move(sleep); }
    // The name Capture built for picture 0.
    const QString& CurrentFileName() const { return m_currentFileName; }
    // Ends a gain-to-exposure transfer on the device (any thread); -8 when none is applied.
    int EndGainTransfer();
    bool GainTransferApplied() const { return m_transferActive.load() != 0; }

    // --- AVI recording (Recording.cpp) ---
    // Capture hands an AVI request here with the first file name: the saved names
    // become that name, the capturing flag is raised (until ReleaseCapture) and the
    // live frames are recorded. 1; -8 while a recording is held; -8 with an error
    // message, CAPTURE_SAVED_REFUSED sent and the capturing flag cleared when the
    // file or encoder cannot be opened.
    int StartRecording(const CaptureConfig& config, const QString& name);
    // Ends a running recording; the recorder finishes the file, then posts
    // WM_CAPTURE_SAVED (0, CAPTURE_SAVED_RECORD_END) when notify is 1 (the export's
    // case). Always 1. Never on the display thread (detaching waits for the feed).
    int StopRecording(int notify = 1);
    // The millisecond clock of the recording limits (tests); set while none runs.
    void SetRecordingClock(std::function<std::int64_t()> nowMs) { m_recordingClock = std::move(nowMs); }
    const CAviRecorder& Recorder() const { return m_recorder; }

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

    // --- live threads (used by the capture code and the settings setters) ---
    // Starts the grab and display threads; 1, or -8 when not initialised. Idempotent.
    int StartThreads();
    // Stops them (bounded waits); pause 1 keeps the run state playing (a still
    // capture pauses the preview this way and restarts it with StartThreads). Always 1.
    int StopThreads(int pause);
    // Stops the threads, runs apply (a resolution change on the device), reallocates
    // the frame buffers when the device now needs more and restarts the threads
    // that ran. Returns apply's result, or -2 when the buffers could not grow.
    int ChangeStreamResolution(const std::function<int()>& apply);
    // The run state the main program sees (RUN_STATE_*).
    std::uint8_t RunState() const { return m_live.RunState(); }
    // Starts the temperature thread for the cooled models; stops it.
    void StartTemperatureThread();
    void StopTemperatureThread();

    // --- collaborators and the manager's own record ---
    CCameraDevice* Device() const { return m_device.get(); }
    CLivePipeline& Live() { return m_live; }
    const CLivePipeline& Live() const { return m_live; }
    CTemperatureMonitor& Temperature() { return m_temperature; }
    // Shared by Capture, its capture thread and OscuraReleaseCapture.
    CStillCaptureState& StillCapture() { return m_capture; }
    // The manager's record: caller's thread only.
    CameraManagerState& State() { return m_state; }
    const CameraManagerState& State() const { return m_state; }

    // --- seams for tests ---
    // The USB bus scan run by ReflashCamera.
    void SetUsbScan(std::function<int()> scan) { m_usbScan = std::move(scan); }
    // Waits that let the device settle.
    void SetSettleSleep(std::function<void(int)> sleep) { m_settleSleep = std::move(sleep); }
    // Bounded number of 10 ms polls of a device computation.
    void SetDevicePollLimit(int polls) { m_devicePollLimit = polls; }

private:
    void Construct();
    void Shutdown(bool saveSettings);
    // Closes the open device: stream teardown, temperature thread, Suspend, delete.
    // Writes no settings: its callers write them first, under the camera's own key.
    void CloseDevice();
    // Creates the device of an SDK type and binds it to the list's current entry.
    void OpenSdkDevice(int cameraType, CCameraList* list);
    // Camera change and shutdown: a still capture ends, threads stop, stream closes.
    void StopStream();
    // StopThreads without writing the settings; true when threads were running.
    bool HaltThreads(int pause);
    // Bytes of each frame buffer for the open device, 0 when it cannot be sized.
    std::size_t FrameBufferBytes(int width, int height) const;

    // --- settings forwarding: shared steps ---
    // Limits the mirrored channel gains to the camera's ranges; nothing is sent.
    void ClampGains();
    // Reads a driver device's exposure back: time, exposure value and rows.
    void ReadBackDriverExposure();
    // Reads the analog gain back with its gain index and gain value.
    void ReadBackAnalogGain();
    // Models whose frame speed must follow the preview resolution.
    void FollowFrameSpeedRule();
    void SettleSleep(int milliseconds);
    // Polls a device's busy/succeeded pair every 10 ms until it is no longer busy;
    // false when it failed or stayed busy past the poll limit.
    bool PollDevice(const std::function<int(int* busy, int* succeeded)>& poll);
    // True while the live pipeline holds frames for processing.
    bool PipelineReady() const { return m_live.Initialised(); }
    // Runs fn on the newest frame under the processing lock; -8 without a pipeline.
    int WithProcessingFrame(const std::function<int(BYTE* frame)>& fn);
    // Stops the live threads around a device change; true when they ran. Resume
    // restarts them only then.
    bool PauseLiveThreads();
    void ResumeLiveThreads(bool ran);
    // --- still capture (StillCapture.cpp) ---
    void CaptureThreadProc(CaptureJob job);
    void SdkCaptureThreadProc(CaptureJob job);
    void RunSeries(CaptureJob& job, bool driver, bool* aborted, int* saved);
    bool TakeNamed(const CaptureJob& job, const QString& name);
    // The capture thread goes on with its picture: the capture runs, or its single
    // picture is being finished after a Stop.
    bool PictureWanted() const { return m_capture.Running() || m_finishPicture; }
    void ReportCaptureFailure(const CaptureJob& job, const QString& name, int saved);
    // The capture thread's own pause and restart of the live threads: they write
    // nothing of the manager's record. False when the capture was asked to stop
    // while the stream's control was busy.
    bool PauseForCapture(const CaptureJob& job);
    bool ResumeAfterCapture(const CaptureJob& job);
    void CapturePace(int milliseconds);
    // Joins an ended capture thread (caller's thread).
    void JoinCaptureThread();
    // Up to `attempts` grabs into buffer; the result of the delivering grab, or 0.
    // Grabs until a frame is delivered (and not skipped): at most `attempts`, but
    // keeps trying for at least `atLeast` (a long exposure delivers late).
    int GrabInto(BYTE* buffer, int attempts, const std::function<bool(const BYTE*)>& skip = {},
                 std::chrono::milliseconds atLeast = {});
    // The retry rule of the SDK snapshots: 500 attempts, or longer for the exposure.
    int GrabSdk(BYTE* buffer, const std::function<bool(const BYTE*)>& skip = {});
    // Seven-frame average of SDK frames into average (header of the first frame
    // in front); the frames taken, 0 when none came.
    int AverageSdk(BYTE* grab, BYTE* average, const std::function<bool(const BYTE*)>& skip);
    // The device writes an SDK frame; 1 when the file is there and newer than the call.
    int SaveSdkFile(BYTE* frame, const QString& base, int type);
    // The device's SaveFile; on failure the device's cause is kept for the message.
    int DeviceSaveFile(BYTE* frame, const QString& base, int type);
    // Decodes an SDK frame (convert 1 with the overlays burned in when the capture
    // combines the measurement), resizes it by num/den when they differ and saves it;
    // a resize that cannot be done writes the unresized frame when keepUnresized.
    int SaveDecodedSdk(const CaptureJob& job, const QString& base, BYTE* frame, std::vector<BYTE>& decoded, int num,
                       int den, bool keepUnresized);

    // White balance of a driver camera computed here from the area's colour means.
    int DriverAreaWhiteBalance(const RECT& area);
    // Gives the device the kept dye; the device guards it against its own Decode.
    int HandDyeToDevice();

    CameraManagerState m_state;             // caller's thread only
    Lists m_lists;                          // caller's thread only
    DeviceFactory m_factory;                // caller's thread only
    std::function<int()> m_usbScan;         // caller's thread only
    std::function<void(int)> m_settleSleep; // caller's thread only
    int m_devicePollLimit = 500;            // caller's thread only
    // The open device. Created, replaced and deleted on the caller's thread with the
    // worker threads stopped; the live and temperature threads get it at start.
    std::unique_ptr<CCameraDevice> m_device;
    // Declared behind the device: destroyed first, so their threads end before it goes.
    CLivePipeline m_live;
    CTemperatureMonitor m_temperature;
    CCameraSettingsStore m_settings;
    CParameterTeamList m_teams{m_state};
    CStillCaptureState m_capture;
    std::thread m_captureThread;  // caller's thread: started by Capture, joined by the next one and at shutdown
    // Atomic: set by Capture, cleared by the capture thread when its work is done (a
    // single picture outlives the capturing flag when a Stop came).
    std::atomic<bool> m_captureThreadBusy{false};
    QString m_currentFileName;    // caller's thread only
    QString m_snapCause;          // capture thread only: why the picture failed, as its device said it
    // Capture thread only: the single picture asked for is finished even when Stop
    // comes meanwhile (a series ends at the Stop).
    bool m_finishPicture = false;
    std::function<QDateTime()> m_captureClock; // set while no capture runs
    std::function<void(int)> m_capturePacing;  // set while no capture runs
    std::mutex m_transferLock;
    std::atomic<int> m_transferActive{0}; // atomic: written under transferLock
    int m_transferGain = 0;               // transferLock
    std::int64_t m_transferExposureUs = 0; // transferLock
    CComparisonImage m_comparison;
    // Serialises starting and stopping a recording (the recorder's own lock
    // serialises a frame write against the stop notice).
    std::recursive_mutex m_recordingLock;

    // --- AVI recording (Recording.cpp) ---
    struct RecordingFeed final : IFrameRecorder {
        explicit RecordingFeed(CCameraManager* m) : manager(m) {}
        void OnLiveFrame(const LiveFrame& frame) override { manager->FeedRecording(frame); }
        CCameraManager* manager;
    };
    // What the display thread needs of a running recording: written under
    // recordingLock before the feed is attached, the display thread's while attached.
    struct RecordingFeedState {
        HWND notifyWnd = nullptr;
        int aviFrame = 0;
        bool timed = false;     // isTimeRecord or isManual: progress in seconds
        bool timeLimit = false; // isTimeRecord without isManual
        bool lapse = false;     // isMode
        std::int64_t interval = 0;
        std::int64_t limitMs = 0;
        std::int64_t startTick = 0;
        std::int64_t lastWriteTick = 0;
        int framesWritten = 0; // frames the recorder took, carried across parts
        bool firstPending = true;
        bool ended = false; // a limit was reached: no more frames until detached
    };
    void FeedRecording(const LiveFrame& frame);
    bool WriteRecordingFrame(const LiveFrame& frame);
    std::int64_t RecordingNow() const;
    // Display or writer thread: StopRecording(1) on a thread of its own.
    void StopRecordingLater();
    void JoinRecordingStopper();
    void RecordingFault(int error);
    // Teardown and release: stops without notice, finishes and closes the file,
    // clears the capturing flag; false when no recording was held.
    bool FinishRecording();

    CAviRecorder m_recorder; // its own lock; opened and closed under recordingLock
    RecordingFeed m_recordingFeed{this};
    RecordingFeedState m_feed;
    int m_uncompressed = 0;          // recordingLock: the codec fell back to "DIB "
    bool m_recordingHeld = false;    // recordingLock: a recording holds the capturing flag until released
    std::function<std::int64_t()> m_recordingClock; // set while no recording runs
    std::mutex m_stopperLock;
    std::jthread m_recordingStopper; // stopperLock; behind what it uses, so joined first
    bool m_shutDown = false; // caller's thread only
};

// The singleton behind the exports, built on the first call.
CCameraManager* GetCameraManager();

// The device classes of this build, by camera type.
std::unique_ptr<CCameraDevice> CreateCameraDevice(int cameraType);
