// The Image page's "Image Processing" section: five sliders that request brightness,
// gamma, contrast, saturation and sharpening from the image engine (the view's
// re-render thread applies them), Apply and Default, and the Levels dialog.
#pragma once

#include "app/ImagePanelRoles.h"

#include "skin/PanelDialog.h"

class CSkinButton;
class CSkinEdit;
class CSkinSlider;
class IShellFrame;
class QLabel;

class CImageAdjustPanel : public CPanelDialog, public IImageAdjustRole {
    Q_OBJECT
public:
    enum {
        IDD = 141,
        IDC_BRIGHTNESS = 1005,
        IDC_GAMMA = 1006,
        IDC_CONTRAST = 1009,
        IDC_SATURATION = 1013,
        IDC_SHARPEN = 1014,
        IDC_LEVELS = 1192,
        IDC_APPLY = 1023,
        IDC_DEFAULT = 1024,
    };
    static constexpr int kSliders = 5;

    // frame: where the image view and the Image page are found; may be null (tests).
    explicit CImageAdjustPanel(IShellFrame* frame, QWidget* parent = nullptr);
    ~CImageAdjustPanel() override;

    // IImageAdjustRole
    void UpdateControlStates() override;
    void ResetSliders() override;

    void ShowValues();
    LRESULT OnSliderChanged(UINT id);
    void OnApply();
    void OnDefault();
    void OnLevels();

    CSkinSlider* Slider(UINT id) const;
    CSkinEdit* ValueDisplay(UINT id) const;
    CSkinButton* Button(UINT id) const;

    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnInitDialog();
    // Writes the slider's position into its display; -1 when id is no slider.
    int ShowValue(int index);
    void RepaintView(bool scrollSizes);

    IShellFrame* m_frame;
    CSkinSlider* m_sliders[kSliders] = {};
    CSkinEdit* m_values[kSliders] = {};
    QLabel* m_labels[kSliders] = {};
    CSkinButton* m_btnLevels = nullptr;
    CSkinButton* m_btnApply = nullptr;
    CSkinButton* m_btnDefault = nullptr;
};
