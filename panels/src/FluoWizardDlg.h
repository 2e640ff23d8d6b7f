// The modal "Fluorescence Wizard": while it is open the camera library draws the
// live video into the wizard's video area instead of the preview, and the user lets
// the library find exposure and gain for a fluorescence specimen in two guided steps
// (Imaging, Optimize) after choosing the dye whose colour it applies. Every way of
// closing hands the drawing back to the preview.
#pragma once

#include "app/CapturePanelRoles.h"
#include "app/ShellFrame.h"

#include "Oscura.h"

#include "skin/DyeChooser.h"
#include "skin/SkinDialog.h"

#include <QPointer>
#include <cstdint>
#include <vector>

class CSkinButton;
class CSkinComboBox;
class CSkinSlider;
class ICapturePageHost;

// The step report: exposure in seconds and gain in dB with single-precision factors.
QString FluoGuideReport(const QString& caption, std::int64_t exposureUs, int analogGain);

class CFluoWizardDlg : public CSkinDialog {
    Q_OBJECT
public:
    enum {
        IDD = 688,
        IDC_DYE_SLIDER = 1094,
        IDC_DEFAULT = 1195,
        IDC_DYE_LIST = 1397,
        IDC_CURRENT_LABEL = 1406,
        IDC_CURRENT_COLOR = 1407,
        IDC_CURRENT_TEXT = 1408,
        IDC_VIDEO = 1449,
        IDC_INFO = 1452,
        IDC_IMAGING = 1454,
        IDC_OPTIMIZE = 1455,
        IDC_FINISH = 1457,
        IDC_SPEED_UP = 1508,
        IDC_SPEED_UP_LABEL = 1509,
        IDC_APPLY = 1535,
        IDC_APPLY_LABEL = 1536,
    };

    CFluoWizardDlg(IShellFrame* frame, ICapturePageHost* page, QWidget* parent = nullptr);
    ~CFluoWizardDlg() override;

    void LoadDyeSettings();
    void OnDyeSliderMove();
    void OnApply();
    void OnDefault();
    void OnImaging();
    void OnOptimize();
    LRESULT OnGuideStepDone();
    void OnFinish();
    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    const FluorescenceDyeSetting& DyeSetting() const { return m_dyeSetting; }
    int GuideStep() const { return m_nGuideStep; }
    // The info text as the library's report wrote it (with its CR LF pairs).
    QString InfoText() const { return m_strInfo; }
    QWidget* VideoArea() const { return m_video; }
    CSkinSlider* DyeSlider() const { return m_slider; }
    CSkinButton* Button(int id) const;
    QString CurrentColorText() const;

    void done(int result) override;
    // Lays the wizard out for a screen's available area: the left column with its
    // whole texts, the video area beside it as large as the template's or smaller,
    // and the window with its caption inside the area. Run at construction with
    // the screen the wizard opens on.
    void FitInto(const QRect& available);

protected:
    void OnOK() override;

private:
    void OnInitDialog();
    void ShowDyeColor();
    void SetInfo(const QString& text);
    // Gives the library's drawing back to the target it had before the wizard.
    void RestoreDrawing();
    ICapturePageHost* Page() const;

    IShellFrame* m_frame;
    ICapturePageHost* m_page;
    QPointer<QWidget> m_pageWindow;

    std::uint8_t m_nGuideStep = 0;
    FluorescenceDyeSetting m_dyeSetting;
    COLORREF m_crDyeColor = RGB(255, 255, 255);
    std::vector<QString> m_dyeNames;
    std::vector<DyeEntry> m_dyeMap;
    BOOL m_bApply = FALSE;
    BOOL m_bSpeedUp = TRUE;
    HDC m_savedDc = nullptr;
    RECT m_savedShowRect{};
    bool m_drawingTaken = false;
    QString m_strInfo;

    QWidget* m_video = nullptr;
    CSkinSlider* m_slider = nullptr;
    CSkinComboBox* m_list = nullptr;
    CColorSwatch* m_swatch = nullptr;
    CSkinButton* m_checkApply = nullptr;
    CSkinButton* m_checkSpeedUp = nullptr;
};
