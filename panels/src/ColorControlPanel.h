// The "Color Control" section of the Capture page: gamma, contrast, saturation, the
// channel gains, colour temperature, noise reduction and sharpness, colour
// enhancement and monochrome, white balance (one push, lock, on a screen area),
// black balance, flat field and the camera defaults. Every change goes straight to
// the camera library; the panel keeps no copy of the camera state beyond its
// controls and four switches. Its white balance, black balance and flat-field
// commands also serve the buttons of the Main Control and Fluorescence Mode panels.
#pragma once

#include "CameraReads.h"

#include "app/CapturePanelRoles.h"
#include "app/ShellFrame.h"

#include "skin/PanelDialog.h"

#include <QPointer>
#include <functional>

class CSkinButton;
class CSkinEdit;
class CSkinSlider;
class ICapturePageHost;

// Kelvin of a colour-temperature step; positions outside the table read its ends.
int ColorTemperatureKelvin(int position);
// A channel gain (64 = 1.0) as its read-out shows it.
QString FormatChannelGain(int gain);

class CColorControlPanel : public CPanelDialog, public IColorControlRole {
    Q_OBJECT
public:
    enum {
        IDD = 148,
        IDC_GAMMA = 1006,
        IDC_DENOISE = 1007,
        IDC_SHARPNESS = 1008,
        IDC_CONTRAST = 1009,
        IDC_COLOR_TEMPERATURE = 1010,
        IDC_SATURATION = 1013,
        IDC_LOCK_WB = 1030,
        IDC_GAIN_RED = 1036,
        IDC_GAIN_BLUE = 1038,
        IDC_GAIN_GREEN = 1040,
        IDC_COLOR_ENHANCEMENT = 1042,
        IDC_MONOCHROME = 1044,
        IDC_CONTRAST_LABEL = 1068,
        IDC_GAMMA_LABEL = 1069,
        IDC_BLUE_LABEL = 1070,
        IDC_GREEN_LABEL = 1071,
        IDC_RED_LABEL = 1072,
        IDC_SATURATION_LABEL = 1073,
        IDC_DENOISE_LABEL = 1074,
        IDC_SHARPNESS_LABEL = 1075,
        IDC_COLOR_TEMPERATURE_LABEL = 1076,
        IDC_DEFAULT = 1083,
        IDC_BLACK_BALANCE = 1084,
        IDC_AREA_WB = 1085,
        IDC_WHITE_BALANCE = 1122,
        IDC_COLOR_ENHANCEMENT_LABEL = 1127,
        IDC_MONOCHROME_LABEL = 1128,
        IDC_GAMMA_VALUE = 1178,
        IDC_CONTRAST_VALUE = 1179,
        IDC_SATURATION_VALUE = 1180,
        IDC_RED_VALUE = 1181,
        IDC_GREEN_VALUE = 1182,
        IDC_BLUE_VALUE = 1183,
        IDC_DENOISE_VALUE = 1184,
        IDC_SHARPNESS_VALUE = 1185,
        IDC_COLOR_TEMPERATURE_VALUE = 1186,
        IDC_FLAT_FIELDING = 1284,
        IDC_FLAT_FIELD_ON = 1285,
        IDC_LOCK_WB_LABEL = 1540,
    };

    CColorControlPanel(IShellFrame* frame, ICapturePageHost* page, QWidget* parent = nullptr);
    ~CColorControlPanel() override;

    // IColorControlRole
    void UpdateControlStates() override;
    void LoadFromCamera() override;
    void ShowValues() override;
    void OnWhiteBalance() override;
    void OnBlackBalance() override;
    void OnFlatFielding() override;

    // Handlers (callable from tests).
    LRESULT OnSliderMoved(int id);
    void ApplyGains();
    void OnLockWhiteBalance();
    void OnAreaWhiteBalance();
    void OnFlatFieldOnOff();
    void OnColorEnhancement();
    void OnMonochrome();
    void OnDefault();
    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The picker of the area white balance (empty: the default one).
    void SetAreaPicker(AreaPicker picker);

    CSkinSlider* Slider(int id) const;
    CSkinButton* Button(int id) const;
    QString ReadoutText(int id) const;
    BOOL IsWhiteBalanceLocked() const { return m_bLockWb; }

private:
    void OnInitDialog();
    void UpdateData(bool saveAndValidate);
    void EnableControl(int id, bool enable);
    void EnableControls(std::initializer_list<int> ids, bool enable);
    void ShowControl(int id, bool show);
    void SetReadout(int id, const QString& text);
    void ShowGains(int red, int green, int blue);
    void SetWhiteBalanceCaption(int awbState);
    void UpdateMainWhiteBalance();
    ICapturePageHost* Page() const;

    IShellFrame* m_frame;
    ICapturePageHost* m_page;
    QPointer<QWidget> m_pageWindow;

    BOOL m_bColorEnhancement = FALSE;
    BOOL m_bMonochrome = FALSE;
    BOOL m_bFlatFieldOn = FALSE;
    BOOL m_bLockWb = FALSE; // TRUE: the automatic white balance is off
    AreaPicker m_areaPicker;
};
