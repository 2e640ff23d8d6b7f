// What the Capture page, the live preview and the Main Control panel call on the
// camera panels of the Capture page. Each panel implements its role and is attached
// to the page when it is created; until then the page skips it.
#pragma once

#include "app/ShellRoles.h"

#include "platform/WinCompat.h"

#include <QString>

class QWidget;
struct CaptureConfig;

// The Main Control panel beyond what the frame asks of it.
class ICameraControlRole : public IMainControlRole {
public:
    virtual void UpdateWhiteBalanceState() = 0;
    // The live tool bar's flips and region of interest; each acts only while the
    // preview runs.
    virtual void ToggleHorizontalFlip() = 0;
    virtual void ToggleVerticalFlip() = 0;
    virtual void CropFromToolBar() = 0;
    virtual void RestoreFromToolBar() = 0;
    virtual BOOL IsCropped() const = 0;
};

// The compact preview control panel above the sections.
class IPreviewControlRole {
public:
    virtual ~IPreviewControlRole() = default;
    virtual void UpdateControlStates() = 0;
    virtual void SetPlayCaption(const QString& caption) = 0;
    virtual void ShowCounterLabel(BOOL show) = 0;
    virtual void SetCounterText(const QString& text) = 0;
    virtual void ShowFrameRateLabels(BOOL show) = 0;
    virtual void EnableCaptureButton(BOOL enable) = 0;
};

// The File Save panel: capture configuration, the saved-path queue of its series
// feeder, the Video button and the picture counter.
class ICaptureSaveRole {
public:
    virtual ~ICaptureSaveRole() = default;
    virtual void UpdateButtonStates() = 0;
    virtual void SetPlayCaption(const QString& caption) = 0;
    // The Capture button's command.
    virtual void StartCapture() = 0;
    virtual BOOL IsFeederRunning() const = 0;
    // Appends under the panel's saved-path lock; the feeder thread pops it.
    virtual void QueueSavedPath(const QString& path) = 0;
    virtual void SetFeederStop() = 0;
    // The capture is over (last picture saved or refused): a running feeder lists
    // what is queued and ends, closing the series.
    virtual void EndSeries() {}
    // Idle bitmaps, black text and the "Video" caption; enabled only when asked.
    virtual void SetVideoButtonIdle(BOOL enable) = 0;
    virtual void ShowCounterLabel(BOOL show) = 0;
    virtual void SetCounterText(const QString& text) = 0;
    // The picture counter written back into its controls.
    virtual void SetPictureCounter(int count) = 0;
    // The capture configuration the panel holds (FALSE: it holds none), and its
    // re-read from the library after the settings were restored from a backup.
    virtual BOOL GetCaptureConfig(CaptureConfig* out) const { (void)out; return FALSE; }
    virtual void ReloadCaptureConfig() {}
    // The user picked another capture resolution entry.
    virtual void CaptureEntryChanged() {}
};

class IExposurePanelRole {
public:
    virtual ~IExposurePanelRole() = default;
    virtual void SetupExposureRange() = 0;
    virtual void LoadFromCamera() = 0;
    virtual void RefreshFromCamera() = 0;
    // The fluorescence wizard works with long exposures.
    virtual void EnableLongExposure() = 0;
    // Long exposure as it was before the wizard switched it on.
    virtual void SetLongExposure(BOOL on)
    {
        if (on) EnableLongExposure();
    }
};

class IColorControlRole {
public:
    virtual ~IColorControlRole() = default;
    virtual void UpdateControlStates() = 0;
    virtual void LoadFromCamera() = 0;
    virtual void ShowValues() = 0;
    // The White Balance command.
    virtual void OnWhiteBalance() = 0;
    // The Black Balance and FlatFielding commands, shared with other panels' buttons.
    virtual void OnBlackBalance() = 0;
    virtual void OnFlatFielding() = 0;
};

class IFluoModeRole {
public:
    virtual ~IFluoModeRole() = default;
    virtual void UpdateControlStates() = 0;
    virtual void RefreshTemperature() = 0;
    virtual void LoadFromCamera() = 0;
};

class IParamTeamRole {
public:
    virtual ~IParamTeamRole() = default;
    virtual void UpdateControlStates() = 0;
    virtual void FillTeamList() = 0;
    // The live area's background between black and grey.
    virtual void ToggleBackground() = 0;
    // Whether the last toggle switched it to black.
    virtual BOOL IsBlackBackground() const = 0;
};

// A panel of the page: its window, its handle and its role (any may be null).
template <class Role>
struct CapturePanelLink {
    QWidget* window = nullptr;
    HWND hwnd = nullptr;
    Role* role = nullptr;
    explicit operator bool() const { return window && role; }
};

struct CapturePanels {
    CapturePanelLink<ICameraControlRole> mainControl;
    CapturePanelLink<ICaptureSaveRole> fileSave;
    CapturePanelLink<IExposurePanelRole> exposure;
    CapturePanelLink<IColorControlRole> colorControl;
    CapturePanelLink<IFluoModeRole> fluoMode;
    CapturePanelLink<IParamTeamRole> paramTeam;
    CapturePanelLink<IPreviewControlRole> previewControl;
    // The capture progress panel has no calls of its own: it is shown, hidden and posted to.
    QWidget* captureProgress = nullptr;
    HWND captureProgressWnd = nullptr;
};
