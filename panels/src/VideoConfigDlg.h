// The video compressor settings behind the File Save panel's "Rec Config": the
// compressor of AVI recordings (the recorder's own codec table, those with an
// encoder in this build, then "No Compressor") and how a recording stops (by hand,
// or after a number of frames or seconds). OK stores the result in the library.
#pragma once

#include "skin/SkinDialog.h"

#include "Oscura.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class CNumberEdit;
class CSkinButton;
class CSkinComboBox;

struct VideoCodecEntry {
    QString description;
    std::uint32_t fourcc = 0;
};
// The compressors to offer; the default is the recorder's table.
using VideoCodecSource = std::function<QList<VideoCodecEntry>()>;

class CVideoConfigDlg : public CSkinDialog {
    Q_OBJECT
public:
    enum {
        IDD = 309, IDC_TITLE = 1205, IDC_CODEC_GROUP = 1413, IDC_CODEC = 1077, IDC_CODEC_CONFIG = 1183,
        IDC_STOP_GROUP = 1414, IDC_MANUAL = 1415, IDC_MANUAL_LABEL = 1417, IDC_AUTO = 1416, IDC_AUTO_LABEL = 1418,
        IDC_AUTO_STOP_LABEL = 1419, IDC_STOP_VALUE = 1421, IDC_UNIT = 1420
    };

    explicit CVideoConfigDlg(VideoCodecSource codecs = {}, QWidget* parent = nullptr);
    ~CVideoConfigDlg() override;

    // Fills the three arrays from the codec source; returns the number kept.
    int EnumerateCodecs();
    void OnCodecChange();
    // The compressors here have no configuration dialog of their own.
    void OnCodecConfig();
    std::uint32_t GetSelectedFourcc() const;
    void InitFromManager();
    void UpdateControlStates();
    void ConfigToControls();
    void OnManual();
    void OnAuto();
    LRESULT OnSkinComboSelChange(WPARAM wParam, LPARAM lParam);
    void OnOK() override;

    const CaptureConfig& Config() const { return m_mgrParam.capture; }
    // What the camera library answered when OK handed it the configuration.
    int StoreResult() const { return m_storeResult; }
    int StopValue() const { return m_nStopValue; }
    BOOL IsCodecConfigurable() const { return m_bCodecConfigurable; }
    CSkinComboBox* CodecCombo() const { return m_comboCodec; }
    CSkinComboBox* UnitCombo() const { return m_comboUnit; }
    CNumberEdit* StopEdit() const { return m_editStop; }
    CSkinButton* Button(int id) const;

    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnInitDialog();
    void ReadControls();
    int StopMax() const;
    // The list entry of the stored compressor; "No Compressor" when none is named.
    int StoredCodecIndex() const;

    VideoCodecSource m_codecSource;
    CameraMgrParameter m_mgrParam;
    int m_storeResult = OSCU_OK;
    int m_nCodecIndex = 0;
    QStringList m_codecNames;
    std::vector<std::uint32_t> m_codecFourccs;
    std::vector<int> m_codecEnumIndexes;
    BOOL m_bCodecConfigurable = FALSE;
    int m_nStopValue = 1;

    CSkinComboBox* m_comboCodec = nullptr;
    CSkinComboBox* m_comboUnit = nullptr;
    CNumberEdit* m_editStop = nullptr;
};
