// The compact panel above the Capture page's sections: Play/Stop and Capture, the
// live frame rate and the picture counter of a running capture.
#pragma once

#include "app/CapturePanelRoles.h"

#include "skin/PanelDialog.h"

class ICapturePageHost;
class CSkinButton;
class QLabel;

class CPreviewControlPanel : public CPanelDialog, public IPreviewControlRole {
    Q_OBJECT
public:
    enum { IDD = 379, IDC_PLAY = 1025, IDC_CAPTURE = 1060, IDC_RATE = 1218, IDC_RATE_LABEL = 1219, IDC_COUNTER = 1340 };
    static constexpr UINT_PTR TIMER_FRAME_PROGRESS = 10;

    explicit CPreviewControlPanel(ICapturePageHost* page, QWidget* parent = nullptr);
    ~CPreviewControlPanel() override;

    // IPreviewControlRole
    void UpdateControlStates() override;
    void SetPlayCaption(const QString& caption) override;
    void ShowCounterLabel(BOOL show) override;
    void SetCounterText(const QString& text) override;
    void ShowFrameRateLabels(BOOL show) override;
    void EnableCaptureButton(BOOL enable) override;

    // Button 1025: the Main Control panel's Play/Stop, then a refresh.
    void OnPlay();
    void OnCapture();
    LRESULT OnFrameRate(WPARAM wParam, LPARAM lParam);

    CSkinButton* PlayButton() const { return m_btnPlay; }
    CSkinButton* CaptureButton() const { return m_btnCapture; }
    QLabel* RateLabel() const { return m_rate; }
    // What the rate read-out shows while no frames come.
    static QString NoRateText();
    QLabel* CounterLabel() const { return m_counter; }

    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR id) override;

private:
    void OnInitDialog();

    ICapturePageHost* m_page;
    CSkinButton* m_btnPlay = nullptr;
    CSkinButton* m_btnCapture = nullptr;
    QLabel* m_rateLabel = nullptr;
    QLabel* m_rate = nullptr;
    QLabel* m_counter = nullptr;
    BOOL m_bFrameProgress = 0;
    int m_nFrameProgressMax = 0;
    int m_nFrameProgressPos = 0;
    bool m_bRunningLook = false;
};
