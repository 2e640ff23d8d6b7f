// The "Fluorescence Mode" section of the Capture page: the dye whose pseudo-colour
// the camera library paints the live picture in (hue slider, dye list and preset
// swatches of the shared dye chooser), the pseudo-colour switch, the sensor's black
// level, the cooling target with the library's temperature chart, black balance and
// the fluorescence wizard. It receives the library's temperature messages.
#pragma once

#include "app/CapturePanelRoles.h"
#include "app/ShellFrame.h"

#include "Oscura.h"

#include "skin/DyeChooser.h"
#include "skin/DyeControls.h"
#include "skin/PanelDialog.h"

#include <QFont>
#include <QPointer>
#include <functional>
#include <memory>

class CSkinButton;
class CSkinComboBox;
class CSkinSlider;
class ICapturePageHost;

// "%d ℃" of a temperature truncated towards zero.
QString FormatDegrees(double degrees);

class CFluoModePanel : public CPanelDialog, public IFluoModeRole {
    Q_OBJECT
public:
    enum {
        IDD = 708,
        // The dye controls' ids: DyeControlId (skin/DyeControls.h).
        IDC_BLACK_BALANCE = 1084,
        IDC_COOLING = 1094,
        IDC_BLACK_LEVEL = 1095,
        IDC_DEFAULT = 1195,
        IDC_BLACK_LEVEL_VALUE = 1204,
        IDC_BLACK_LEVEL_LABEL = 1293,
        IDC_APPLY = 1473,
        IDC_APPLY_LABEL = 1474,
        IDC_FLUO_WIZARD = 1510,
        IDC_COOLING_LABEL = 1531,
        IDC_COOLING_VALUE = 1532,
        IDC_CHART = 1533,
        IDC_TEMPERATURE_LABEL = 1534,
        IDC_TEMPERATURE_VALUE = 1535,
    };

    CFluoModePanel(IShellFrame* frame, ICapturePageHost* page, QWidget* parent = nullptr);
    ~CFluoModePanel() override;

    // IFluoModeRole
    void UpdateControlStates() override;
    void RefreshTemperature() override;
    void LoadFromCamera() override;

    // Handlers (callable from tests).
    void OnLButtonDown(const QPoint& point);
    void ApplyDyeColor(int mode);
    void OnDefault();
    void OnApplyDye();
    void OnDyeSelChange(int id);
    LRESULT OnSliderMoved(int id, int position);
    LRESULT OnCameraTemperature();
    void OnBlackBalance();
    void OnFluoWizard();
    // The long exposure, resolutions and exposure the wizard found, back after it
    // was cancelled.
    void PutBackWhatTheWizardFound(const CameraMgrParameter& found, const CameraParameter& foundParam);
    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Runs the wizard modally and answers how it ended (QDialog::Accepted after
    // Finish); tests replace it.
    using WizardRunner = std::function<int()>;
    void SetWizardRunner(WizardRunner runner) { m_wizardRunner = std::move(runner); }

    const FluorescenceDyeSetting& DyeSetting() const { return m_dye; }
    COLORREF CurrentColor() const { return m_crCurrent; }
    CDyeChooser& Chooser() { return *m_chooser; }
    CSkinSlider* Slider(int id) const;
    CSkinComboBox* DyeList() const { return m_list; }
    QString ControlText(int id) const;
    // The chart area in client coordinates.
    QRect ChartRect() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void OnInitDialog();
    void EnableControl(int id, bool enable);
    void SetText(int id, const QString& text);
    void ShowCurrentColor();
    ICapturePageHost* Page() const;

    IShellFrame* m_frame;
    ICapturePageHost* m_page;
    QPointer<QWidget> m_pageWindow;

    CSkinComboBox* m_list = nullptr;
    CSkinButton* m_checkApply = nullptr;
    CColorSwatch* m_current = nullptr;
    std::unique_ptr<CDyeChooser> m_chooser;
    BOOL m_bApply = FALSE;
    FluorescenceDyeSetting m_dye;
    COLORREF m_crCurrent = RGB(255, 255, 255);
    QFont m_chartFont;
    WizardRunner m_wizardRunner;
};
