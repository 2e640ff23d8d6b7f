// The Levels dialog of the adjustment panel: the base picture's histogram with the
// black and white level, set with a two-thumb slider, two number fields or Auto.
// Every change is requested from the image engine at once (the view re-renders);
// Cancel requests the levels in force when the dialog opened.
#pragma once

#include "skin/SkinDialog.h"

#include "platform/WinCompat.h"

class CDualThumbSlider;
class CNumberEdit;
class CSkinButton;
class QLabel;

class CLevelsDlg : public CSkinDialog {
    Q_OBJECT
public:
    enum {
        IDD = 226,
        IDC_HISTOGRAM = 1191,
        IDC_SLIDER = 1203,
        IDC_LOW = 1204,
        IDC_HIGH = 1209,
        IDC_LABEL = 1206,
        IDC_AUTO = 1217,
    };

    explicit CLevelsDlg(QWidget* parent = nullptr);
    ~CLevelsDlg() override;

    int m_nLow = 0;
    int m_nHigh = 255;
    int m_nInitLow = 0;
    int m_nInitHigh = 255;

    void OnThumbsMoved();
    void OnLevelEdited();
    void OnAuto();

    // The histogram area in client coordinates (the hidden frame's rectangle).
    QRect HistogramRect() const;
    CDualThumbSlider* Slider() const { return m_slider; }
    CNumberEdit* LowField() const { return m_editLow; }
    CNumberEdit* HighField() const { return m_editHigh; }
    CSkinButton* Button(int id) const;

    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnOK() override;
    void OnCancel() override;
    void OnPaint(QPainter& painter) override;

private:
    void OnInitDialog();
    // The fields into m_nLow and m_nHigh; false (the member kept) for a field that
    // holds no integer.
    bool UpdateDataIn();
    void UpdateDataOut();
    void InvalidateHistogram();
    // The picture counts as edited after the dialog only when its levels end up other
    // than at the open: levels moved back, or a Cancel, leave it as unedited as it was.
    void SettleEditedMark();

    CDualThumbSlider* m_slider = nullptr;
    CNumberEdit* m_editLow = nullptr;
    CNumberEdit* m_editHigh = nullptr;
    CSkinButton* m_btnOk = nullptr;
    CSkinButton* m_btnCancel = nullptr;
    CSkinButton* m_btnAuto = nullptr;
    QWidget* m_histogram = nullptr;
    // Set while the dialog writes the fields itself, whose change notices come back.
    bool m_bWritingFields = false;
    // Whether the picture had no unsaved edit when the dialog opened.
    bool m_bInitSaved = true;
};
