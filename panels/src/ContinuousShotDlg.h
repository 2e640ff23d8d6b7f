// The continuous shooting settings behind the File Save panel's "Config": the
// interval between the pictures of a series, their number, and whether the series
// is recorded as a time-lapse video at a given play speed. OK stores the result in
// the library.
#pragma once

#include "skin/SkinDialog.h"

#include "Oscura.h"

class CDurationEdit;
class CNumberEdit;
class CSkinButton;

class CContinuousShotDlg : public CSkinDialog {
    Q_OBJECT
public:
    enum {
        IDD = 650, IDC_TITLE = 1422, IDC_INTERVAL_LABEL = 1147, IDC_INTERVAL = 1423, IDC_FRAME_LABEL = 1003,
        IDC_FRAME_COUNT = 1424, IDC_NUMS_LABEL = 1143, IDC_USE_RECORDING = 1570, IDC_USE_RECORDING_LABEL = 1562,
        IDC_SPEED_LABEL = 1564, IDC_SPEED = 1150, IDC_FPS_LABEL = 1566
    };

    explicit CContinuousShotDlg(QWidget* parent = nullptr);
    ~CContinuousShotDlg() override;

    void UpdateControlStates();
    void ConfigToControls();
    void OnUseRecording();
    void OnOK() override;

    const CaptureConfig& Config() const { return m_mgrParam.capture; }
    // What the camera library answered when OK handed it the configuration.
    int StoreResult() const { return m_storeResult; }
    CDurationEdit* IntervalEntry() const { return m_interval; }
    CNumberEdit* FrameCountEdit() const { return m_editCount; }
    CNumberEdit* SpeedEdit() const { return m_editSpeed; }
    CSkinButton* UseRecordingCheck() const { return m_checkRecording; }

private:
    void OnInitDialog();
    void ReadControls();

    CameraMgrParameter m_mgrParam;

    int m_storeResult = OSCU_OK;
    UINT m_nInterval = 1;
    int m_nFrameCount = 1;
    BOOL m_bUseRecording = FALSE;
    UINT m_nPlaySpeed = 1;

    CDurationEdit* m_interval = nullptr;
    CNumberEdit* m_editCount = nullptr;
    CNumberEdit* m_editSpeed = nullptr;
    CSkinButton* m_checkRecording = nullptr;
};
