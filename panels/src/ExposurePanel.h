// The "Exposure Control" section of the Capture page: auto or manual exposure with
// its lock and target, gain, exposure time (slider and a duration entry), long
// exposure with an explicit Update, frame speed or pixel clock, data width, the
// anti-ripple filter, and the live histogram with a three-thumb levels slider per
// channel. Every setting goes straight to the camera library; the panel keeps only
// the values of its own controls and keeps the Main Control panel in step.
#pragma once

#include "CameraReads.h"

#include "app/CapturePanelRoles.h"

#include "skin/PanelDialog.h"

#include <QPointer>
#include <cstdint>
#include <functional>

class CDurationEditUs;
class CNumberEdit;
class CSkinButton;
class CSkinComboBox;
class CSkinEdit;
class CSkinSlider;
class CTriThumbSlider;
class ICapturePageHost;
class IShellFrame;

// --- Pure arithmetic of the panel (shared with the tests) ---------------------------

// The gain read-out of slider position p for the camera's sensor kind and type;
// empty where the camera has no gain.
QString GainReadout(int sensorKind, int cameraType, int position);
// Levels slider (0..188) to levels value (0..255), rounded.
int LevelsFromSlider(int sliderValue);
// Levels value (0..255) to the slider (0..188), cut.
int LevelsToSlider(int value);
// Milliseconds of the library's long-exposure table to microseconds, in 64 bits.
inline std::int64_t MillisecondsToUs(int milliseconds) { return static_cast<std::int64_t>(milliseconds) * 1000; }

class CExposurePanel : public CPanelDialog, public IExposurePanelRole {
    Q_OBJECT
public:
    enum {
        IDD = 147,
        IDC_APPLY = 1023,
        IDC_AE_TARGET = 1030,
        IDC_GAIN = 1031,
        IDC_EXPOSURE = 1032,
        IDC_GAIN_LABEL = 1075,
        IDC_EXPOSURE_LABEL = 1076,
        IDC_EXTEND = 1088,
        IDC_UPDATE = 1089,
        IDC_FRAME_SPEED_LABEL = 1102,
        IDC_NORMAL_LABEL = 1118,
        IDC_HIGH_LABEL = 1119,
        IDC_AUTO_EXPOSURE = 1123,
        IDC_MANUAL_EXPOSURE = 1124,
        IDC_AUTO_LABEL = 1125,
        IDC_MANUAL_LABEL = 1126,
        IDC_AE_LOCK = 1137,
        IDC_CHANNEL = 1148,
        IDC_LEVELS_LOW = 1150,
        IDC_LEVELS_HIGH = 1151,
        IDC_GAIN_READOUT = 1177,
        IDC_DURATION = 1184,
        IDC_UNIT_M = 1185,
        IDC_UNIT_S = 1186,
        IDC_UNIT_MS = 1187,
        IDC_HISTOGRAM = 1191,
        IDC_DEFAULT = 1195,
        IDC_LEVELS = 1289,
        IDC_AUTO_LEVELS = 1290,
        IDC_AUTO_LEVELS_LABEL = 1291,
        IDC_DATA_WIDTH_LABEL = 1297,
        IDC_8BIT_LABEL = 1300,
        IDC_16BIT_LABEL = 1301,
        IDC_FRAME_NORMAL = 1341,
        IDC_FRAME_HIGH = 1342,
        IDC_8BIT = 1343,
        IDC_16BIT = 1344,
        IDC_UNIT_US = 1441,
        IDC_CHANNEL_LABEL = 1447,
        IDC_LEVELS_MIDDLE = 1448,
        IDC_AREA = 1514,
        IDC_ANTI_RIPPLE = 1538,
        IDC_ANTI_RIPPLE_LABEL = 1539,
        IDC_PIXEL_CLOCK = 1577,
    };
    // Stores an exposure on camera types 11 to 13 and applies it 200 ms later.
    static constexpr UINT_PTR TIMER_EXPOSURE_APPLY = 11;
    // While auto exposure runs: the slider and entry follow the exposure in use.
    static constexpr UINT_PTR TIMER_AE_READOUT = 21;
    static constexpr int kAeReadoutMs = 500;
    static constexpr int kLevelsSliderMax = 188;
    static constexpr QRgb kHistogramBackground = 0xFFBFBFBF; // RGB(191, 191, 191)

    CExposurePanel(IShellFrame* frame, ICapturePageHost* page, QWidget* parent = nullptr);
    ~CExposurePanel() override;

    // --- IExposurePanelRole -------------------------------------------------------
    void SetupExposureRange() override;
    void LoadFromCamera() override;
    void RefreshFromCamera() override;
    void EnableLongExposure() override;
    void SetLongExposure(BOOL on) override;

    void ShowDurationFromCamera();
    // Slider and entry to the exposure the camera runs at while auto exposure is
    // on; stops its timer when it is off or the preview has stopped.
    void FollowAutoExposure();
    void UpdatePendingMark();
    void UpdateGainLabel();

    // Handlers (callable from tests).
    void OnAutoExposure();
    void OnManualExposure();
    void OnAeLock();
    void OnAeTargetSlider(int position);
    void OnGainSlider(int position);
    void OnExposureSlider(int position);
    LRESULT OnDurationChange();
    void OnExtend();
    void OnUpdate();
    void OnFrameSpeed(bool high);
    void OnDataWidth(bool sixteen);
    void OnAntiRipple();
    void OnChannelChange();
    void OnPixelClockChange();
    void OnLevelsSlider();
    void OnApply();
    void OnDefault();
    void OnArea();
    void OnAutoLevels();
    LRESULT OnLevelsRefresh();
    void OnTimer(UINT_PTR id) override;
    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The region picker of Area (empty: the default one).
    void SetAreaPicker(AreaPicker picker);

    QWidget* Control(int id) const { return GetDlgItem(id); }
    CSkinButton* Button(int id) const;
    CSkinSlider* Slider(int id) const;
    CSkinComboBox* ChannelCombo() const { return m_comboChannel; }
    CSkinComboBox* PixelClockCombo() const { return m_comboPixelClock; }
    CDurationEditUs* Duration() const { return m_duration; }
    CTriThumbSlider* LevelsSlider() const { return m_levels; }
    CSkinEdit* GainReadoutEdit() const { return m_editGain; }
    QRect HistogramRect() const;
    BOOL IsExposurePending() const { return m_bExposurePending; }
    // Whether a control is enabled as the user sees it (sliders keep their own flag).
    bool IsControlEnabled(int id) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void OnInitDialog();
    void UpdateData(bool saveAndValidate);
    void EnableControl(int id, bool enable);
    void ShowControl(int id, bool show);
    void FillChannelList(bool color);
    // Each unit label centred under its duration field, wherever the entry put it.
    void PlaceUnitLabels();
    int ChannelSelection(int showChannel) const;
    void RepaintHistogram();
    // The levels thumbs and edits from the library's low and high (Area, refresh).
    void ShowLevels(int low, int high);
    // After an exposure change: the Main Control panel shows it too.
    void SyncMainControl(bool fillResolutions);
    ICameraControlRole* MainControl() const;
    HWND PreviewControlHwnd() const;
    bool IsSdkCamera() const;
    bool IsGammaModel() const;

    IShellFrame* m_frame;
    ICapturePageHost* m_page;
    QPointer<QWidget> m_pageWindow;
    AreaPicker m_areaPicker;

    CSkinButton* m_radioAuto = nullptr;
    CSkinButton* m_radioManual = nullptr;
    CSkinButton* m_checkAeLock = nullptr;
    CSkinButton* m_checkExtend = nullptr;
    CSkinButton* m_btnUpdate = nullptr;
    CSkinButton* m_radioNormal = nullptr;
    CSkinButton* m_radioHigh = nullptr;
    CSkinButton* m_radio8Bit = nullptr;
    CSkinButton* m_radio16Bit = nullptr;
    CSkinButton* m_checkAntiRipple = nullptr;
    CSkinButton* m_checkAutoLevels = nullptr;
    CSkinSlider* m_sliderAeTarget = nullptr;
    CSkinSlider* m_sliderExposure = nullptr;
    CSkinSlider* m_sliderGain = nullptr;
    CSkinEdit* m_editGain = nullptr;
    CSkinComboBox* m_comboChannel = nullptr;
    CSkinComboBox* m_comboPixelClock = nullptr;
    CDurationEditUs* m_duration = nullptr;
    CTriThumbSlider* m_levels = nullptr;
    CNumberEdit* m_editLow = nullptr;
    CNumberEdit* m_editHigh = nullptr;
    CNumberEdit* m_editMiddle = nullptr;
    QWidget* m_histogram = nullptr;

    BOOL m_bAeLock = FALSE;
    BOOL m_bLongExposure = FALSE;
    BOOL m_bAntiRipple = FALSE;
    BOOL m_bAutoLevels = FALSE;
    int m_nLevelsHigh = 255;
    int m_nLevelsLow = 0;
    int m_nLevelsMiddle = 50;
    BOOL m_bExposurePending = FALSE;
};
