// The "Main Control" section of the Capture page: preview and capture resolutions
// with their lock, exposure with its read-out and auto exposure, white balance,
// defaults. It is also the one place where the live preview starts and stops
// (start-up, power resume and the other panels all run its Play/Stop), and it
// carries the live tool bar's flips and region-of-interest crop and restore, and the
// removal of an unplugged camera.
#pragma once

#include "CameraReads.h"
#include "ExposureScale.h" // the exposure arithmetic, shared with the Exposure panel and the tests

#include "app/CapturePanelRoles.h"
#include "app/ShellFrame.h"

#include "skin/PanelDialog.h"

#include <QLabel>
#include <QPointer>
#include <cstdint>
#include <functional>

class CSkinButton;
class ICapturePageHost;
class CSkinComboBox;
class CSkinEdit;
class CSkinSlider;
struct CameraInfo;
struct CameraMgrParameter;

class CCameraControlPanel : public CPanelDialog, public ICameraControlRole {
    Q_OBJECT
public:
    enum {
        IDD = 145,
        IDC_RES_LOCK = 1026,
        IDC_PREVIEW_RES = 1027,
        IDC_CAPTURE_RES = 1028,
        IDC_AUTO_EXPOSURE = 1029,
        IDC_LOCK_WB = 1030,
        IDC_EXPOSURE = 1032,
        IDC_EXPOSURE_LABEL = 1076,
        IDC_LOCK_MARK_PREVIEW = 1116,
        IDC_LOCK_MARK_CAPTURE = 1117,
        IDC_WHITE_BALANCE = 1122,
        IDC_PREVIEW_RES_LABEL = 1138,
        IDC_CAPTURE_RES_LABEL = 1139,
        IDC_EXPOSURE_TIME = 1150,
        IDC_DEFAULT = 1195,
        IDC_AUTO_EXPOSURE_LABEL = 1434,
        IDC_WB_WIZARD = 1446,
        IDC_LOCK_WB_LABEL = 1540,
    };
    // Timers.
    static constexpr UINT_PTR TIMER_EXPOSURE_APPLY = 11;
    static constexpr UINT_PTR TIMER_STOP_RETRY = 15;
    static constexpr UINT_PTR TIMER_REMOVE_RETRY = 16;
    static constexpr UINT_PTR TIMER_DESELECT_RETRY = 17;
    // While auto exposure runs: the read-outs follow the exposure in use.
    static constexpr UINT_PTR TIMER_AE_READOUT = 21;
    static constexpr int kAeReadoutMs = 500;

    CCameraControlPanel(IShellFrame* frame, ICapturePageHost* page, QWidget* parent = nullptr);
    ~CCameraControlPanel() override;

    // The one Play/Stop operation.
    void OnPlay();
    void TogglePreview() override { OnPlay(); }
    void UpdateControlStates() override;
    void FillResolutionLists() override;
    void UpdateWhiteBalanceState() override;

    void ToggleHorizontalFlip() override;
    void ToggleVerticalFlip() override;
    void CropFromToolBar() override;
    void RestoreFromToolBar() override;
    BOOL IsCropped() const override { return m_bCropped; }
    void SelectSecondLastPreviewResolution();
    // The preview and capture lists set to these entries, as the user picks them.
    void SelectResolutions(int preview, int capture);
    void CropArea();
    void RestoreArea();
    void ShowExposureTime();
    // Slider and read-out to the exposure the camera runs at while auto exposure is
    // on; stops its timer when it is off or the preview has stopped.
    void FollowAutoExposure();

    // Handlers (callable from tests).
    void OnResolutionLock();
    void OnPreviewResolutionChanged();
    void OnCaptureResolutionChanged();
    void OnComboSelChange(int id);
    // True (lists restored, user told) when a still capture runs.
    bool RefuseResolutionChangeWhileCapturing();
    void OnExposureSlider(int position);
    void OnAutoExposure();
    void OnWhiteBalance();
    void OnLockWb();
    void OnWbWizard();
    LRESULT OnWbWizardClosed();
    void OnDefaultSetting();
    LRESULT OnCameraRemoved(WPARAM wParam);
    void OnTimer(UINT_PTR id) override;
    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The region-of-interest picker (empty: the default one).
    void SetAreaPicker(AreaPicker picker);
    // The white balance wizard's window (a later part builds it).
    using WizardFactory = std::function<QWidget*(CCameraControlPanel* owner)>;
    void SetWizardFactory(WizardFactory factory) { m_wizardFactory = std::move(factory); }

    QString PlayCaption() const { return m_strPlayCaption; }
    CSkinComboBox* PreviewCombo() const { return m_comboPreview; }
    CSkinComboBox* CaptureCombo() const { return m_comboCapture; }
    CSkinSlider* ExposureSlider() const { return m_sliderExposure; }
    CSkinEdit* ExposureReadout() const { return m_editExposure; }
    CSkinButton* Button(int id) const;
    QWidget* Control(int id) const { return GetDlgItem(id); }
    QWidget* Wizard() const { return m_pWizard; }

private:
    void OnInitDialog();
    void StartPreview();
    void StopPreview();
    // Step 2.3 on of a stop that the library accepted.
    void FinishStop();
    // What follows a removal the library accepted, at once or from the retry timer.
    void FinishCameraRemoval(bool removeFromList);
    // The zoom of both live windows after a start or a resolution change.
    void FitLiveWindows(bool actualSize);
    // The blank measuring canvas of the camera's image size, opened in the image view.
    void WriteMeasureCanvas();
    void UpdateData(bool saveAndValidate);
    void ShowControl(int id, bool show);
    void EnableControl(int id, bool enable);
    void SetPlayCaptions();
    ILivePreviewRole* Preview() const;
    ILiveOverlayRole* Overlay() const;
    ILiveToolBarRole* ToolBar() const;
    CapturePanels* Panels() const;
    // The camera list of the caption bar follows the preview state.
    void UpdateCaptionBar();
    IMeasurePaletteRole* Palette() const;
    void RefreshLayerList();
    // The page while it exists.
    ICapturePageHost* Page() const;

    IShellFrame* m_frame;
    ICapturePageHost* m_page;
    QPointer<QWidget> m_pageWindow;

    CSkinComboBox* m_comboPreview = nullptr;
    CSkinComboBox* m_comboCapture = nullptr;
    CSkinSlider* m_sliderExposure = nullptr;
    CSkinEdit* m_editExposure = nullptr;
    CSkinButton* m_checkResLock = nullptr;
    CSkinButton* m_checkAutoExposure = nullptr;
    CSkinButton* m_checkLockWb = nullptr;
    CSkinButton* m_btnWhiteBalance = nullptr;
    CSkinButton* m_btnWbWizard = nullptr;
    CSkinButton* m_btnDefault = nullptr;

    BOOL m_bResLock = FALSE;
    BOOL m_bAutoExposure = FALSE;
    BOOL m_bLockWb = FALSE;
    BOOL m_bFlipH = FALSE;
    BOOL m_bFlipV = FALSE;
    BOOL m_bCropped = FALSE;
    QPointer<QWidget> m_pWizard;
    QString m_strPlayCaption;
    AreaPicker m_areaPicker;
    WizardFactory m_wizardFactory;
};
