// The capture progress panel above the Capture page's sections: while a still
// capture runs it estimates how far the current picture has got, and between the
// pictures of a series it counts the interval down. Driven by posted messages.
#pragma once

#include "skin/PanelDialog.h"

#include "Oscura.h"

class CSkinEdit;
class CSkinSlider;
class QLabel;

// Steps of an estimate, the period of its timer and whether the bar starts at 0.
struct CaptureProgressEstimate {
    int max = 1;
    UINT periodMs = 1;
    bool resetPosition = true;
    bool operator==(const CaptureProgressEstimate&) const = default;
};

// The estimate at the start of a capture (exposure in microseconds).
CaptureProgressEstimate EstimateCaptureStart(std::int64_t exposureUs, const CameraMgrParameter& mgr, int modelId,
                                             int flatFieldState);
// The estimate of the next picture of a series, after the interval.
CaptureProgressEstimate EstimateNextPicture(std::int64_t exposureUs, const CameraMgrParameter& mgr,
                                            int flatFieldState);

class CCaptureProgressPanel : public CPanelDialog {
    Q_OBJECT
public:
    enum { IDD = 579, IDC_COMPLETE = 1283, IDC_TEXT = 1150, IDC_BAR = 1093 };
    static constexpr UINT_PTR TIMER_PICTURE = 20;
    static constexpr UINT_PTR TIMER_INTERVAL = 21;

    explicit CCaptureProgressPanel(QWidget* parent = nullptr);
    ~CCaptureProgressPanel() override;

    LRESULT OnStartProgress(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetProgress(WPARAM wParam, LPARAM lParam);
    LRESULT OnStopProgress(WPARAM wParam, LPARAM lParam);

    int ProgressMax() const { return m_nProgressMax; }
    int ProgressStep() const { return m_nProgressStep; }
    QString Text() const;
    CSkinSlider* Bar() const { return m_bar; }

    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR id) override;

private:
    void OnInitDialog();
    void RefreshLabel();
    void Arm(const CaptureProgressEstimate& estimate);
    void SetText(const QString& text);

    int m_nProgressMax = 100;
    int m_nProgressStep = 0;
    CSkinSlider* m_bar = nullptr;
    CSkinEdit* m_text = nullptr;
    QLabel* m_complete = nullptr;
};
