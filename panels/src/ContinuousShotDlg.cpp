/*
 * Edits a private copy of the library's manager parameters and hands only its capture part back on
 * OK. The constructor builds the controls, reads the parameters and fills the controls from them,
 * so the dialog is complete before it is shown. From then on data goes from the controls through
 * ReadControls into the members, from there into the copy, and back through ConfigToControls.
 * Toggling the recording switch changes the copy alone; the library hears of it when OnOK stores
 * the configuration.
 */
#include "ContinuousShotDlg.h"

#include "skin/DurationEdit.h"
#include "skin/SkinButton.h"
#include "skin/SkinCommon.h"
#include "skin/SkinEdit.h"
#include "skin/SkinWidgets.h"

#include "platform/StringTable.h"

#include <QLabel>

#include <algorithm>

namespace {

// Milliseconds. The duration entry and the clamp in ReadControls share these two limits.
constexpr UINT kIntervalMin = 1;
constexpr UINT kIntervalMax = 3600000; // one hour

} // namespace

CContinuousShotDlg::CContinuousShotDlg(QWidget* parent) : CSkinDialog(parent, QStringLiteral("Arial"), 8)
{
    setObjectName(QStringLiteral("continuousShotDlg"));
    SetTemplateSize(140, 145);
    OnInitDialog();
}

CContinuousShotDlg::~CContinuousShotDlg() = default;

// The parameters are read last because UpdateControlStates and ConfigToControls look up and write
// controls that must exist by then.
void CContinuousShotDlg::OnInitDialog()
{
    SetBackgroundFile(QStringLiteral("panel_small_bg.bmp"));
    SetTitleBandHeight(20);
    const auto label = [this](int id, const QString& text, int x, int y, int cx, int cy) {
        return MakeSkinLabel(this, id, text, MapDialogRect(x, y, cx, cy));
    };
    label(IDC_TITLE, LumiqoString(61547), 6, 1, 103, 11);
    label(IDC_INTERVAL_LABEL, QStringLiteral("Interval Time:"), 16, 18, 63, 8);
    label(1198, QStringLiteral("M"), 25, 30, 10, 8);
    label(1199, QStringLiteral("S"), 58, 30, 10, 8);
    label(1200, QStringLiteral("Ms"), 96, 30, 12, 8);

    m_interval = new CDurationEdit(this);
    m_interval->Create(this, RECT::fromQRect(MapDialogRect(14, 38, 111, 16)), IDC_INTERVAL, 319, 320);
    m_interval->SetEditBitmaps(319, 318);
    m_interval->SetUpButtonBitmaps(317, 314, 316, 315);
    m_interval->SetDownButtonBitmaps(313, 310, 312, 311);
    m_interval->SetTickButtonBitmaps(320, 320, 320, 320);
    m_interval->SetLimits(kIntervalMin, kIntervalMax);

    label(IDC_FRAME_LABEL, QStringLiteral("Frame"), 17, 61, 21, 8);
    m_editCount = new CNumberEdit(this);
    m_editCount->Create(WS_VISIBLE | WS_TABSTOP, RECT::fromQRect(MapDialogRect(41, 61, 34, 12)), this,
                        IDC_FRAME_COUNT);
    m_editCount->SetBitmaps(294, 295);
    // ReadControls repeats this range, and the 1 to 100 of the play speed, as plain numbers;
    // change both places together.
    m_editCount->SetRange(1, 20000);
    label(IDC_NUMS_LABEL, QStringLiteral("Nums"), 78, 61, 21, 8);
    auto* line = new QLabel(this);
    line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    line->setGeometry(MapDialogRect(12, 77, 116, 1));

    m_checkRecording = new CSkinButton(this);
    m_checkRecording->Create(QString(), BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP,
                             RECT::fromQRect(MapDialogRect(16, 86, 10, 10)), this, IDC_USE_RECORDING);
    m_checkRecording->SetBitmaps(180, 179, 0, 181, 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 4);
    label(IDC_USE_RECORDING_LABEL, QStringLiteral("Use Recording"), 27, 86, 48, 8);
    label(IDC_SPEED_LABEL, QStringLiteral("Play Speed:"), 16, 104, 39, 8);
    m_editSpeed = new CNumberEdit(this);
    m_editSpeed->Create(WS_VISIBLE | WS_TABSTOP, RECT::fromQRect(MapDialogRect(61, 105, 34, 12)), this, IDC_SPEED);
    m_editSpeed->SetBitmaps(294, 295);
    m_editSpeed->setAlignment(Qt::AlignCenter);
    m_editSpeed->SetRange(1, 100);
    label(IDC_FPS_LABEL, QStringLiteral("FPS"), 102, 104, 14, 8);

    auto* ok = new CSkinButton(this);
    ok->Create(QStringLiteral("OK"), BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP,
               RECT::fromQRect(MapDialogRect(83, 127, 46, 12)), this, IDOK);
    ok->SetBitmaps(194, 196, 195, 197, 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 4);
    connect(ok, &QAbstractButton::clicked, this, [this] { OnOK(); });
    connect(m_checkRecording, &QAbstractButton::clicked, this, [this] { OnUseRecording(); });

    OscuraGetMgrParameter(&m_mgrParam);
    UpdateControlStates();
    ConfigToControls();
}

// Takes the switch from the copy, not from the check box, so the copy's isMode has to be written
// before this is called.
void CContinuousShotDlg::UpdateControlStates()
{
    const bool recording = m_mgrParam.capture.isMode != 0;
    for (int id : {IDC_SPEED_LABEL, IDC_SPEED, IDC_FPS_LABEL}) GetDlgItem(id)->setEnabled(recording);
}

// Goes through the members so that they and the controls agree afterwards. All four controls are
// rewritten, so typed text that has not been passed through ReadControls into the copy is lost.
void CContinuousShotDlg::ConfigToControls()
{
    const CaptureConfig& cfg = m_mgrParam.capture;
    m_nInterval = cfg.space;
    m_nFrameCount = static_cast<int>(cfg.count);
    m_bUseRecording = cfg.isMode ? TRUE : FALSE;
    m_nPlaySpeed = static_cast<UINT>(cfg.fps);
    m_interval->SetValue(m_nInterval);
    m_editCount->setText(QString::number(m_nFrameCount));
    m_checkRecording->SetCheck(m_bUseRecording ? 1 : 0);
    m_editSpeed->setText(QString::number(m_nPlaySpeed));
    update();
}

// Clamps instead of rejecting: a frame count of 0 becomes 1, and 25000 becomes 20000. The controls
// keep their text; only the members are corrected.
void CContinuousShotDlg::ReadControls()
{
    m_nInterval = std::clamp(m_interval->GetValue(), kIntervalMin, kIntervalMax);
    m_nFrameCount = std::clamp(CNumberEdit::ParseInteger(m_editCount->text()), 1, 20000);
    m_bUseRecording = m_checkRecording->GetCheck() ? TRUE : FALSE;
    m_nPlaySpeed = static_cast<UINT>(std::clamp(CNumberEdit::ParseInteger(m_editSpeed->text()), 1, 100));
}

void CContinuousShotDlg::OnUseRecording()
{
    ReadControls();
    CaptureConfig& cfg = m_mgrParam.capture;
    // What was typed so far survives the rewrite of the controls.
    cfg.count = static_cast<std::uint32_t>(m_nFrameCount);
    cfg.space = m_nInterval;
    cfg.fps = static_cast<std::int32_t>(m_nPlaySpeed);
    // Must precede UpdateControlStates, which enables the play speed controls by this field.
    cfg.isMode = m_bUseRecording;
    UpdateControlStates();
    ConfigToControls();
}

// Reads the controls once more, since edits made after the last toggle are not in the copy yet.
void CContinuousShotDlg::OnOK()
{
    ReadControls();
    CaptureConfig& cfg = m_mgrParam.capture;
    // The copy holds the time between pictures twice, as space and as the signed interval. Both
    // are set here from one value; at most 3600000, it fits a signed 32-bit number.
    cfg.space = m_nInterval;
    cfg.interval = static_cast<std::int32_t>(m_nInterval);
    // The number of pictures only: the recording stop belongs to Rec Config, and a
    // time-lapse series takes its count of frames when it starts.
    cfg.count = static_cast<std::uint32_t>(m_nFrameCount);
    cfg.fps = static_cast<std::int32_t>(m_nPlaySpeed);
    // The dialog closes whatever the library answers; a caller learns of a refusal only through
    // StoreResult().
    m_storeResult = OscuraSetCameraCaptureConfig(&cfg);
    CSkinDialog::OnOK();
}
