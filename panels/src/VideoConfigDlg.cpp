/*
 * Edits a private copy of the capture configuration and hands it to the camera library only on OK.
 * On opening, the controls are built, the list is filled from the codec source and the library's
 * parameters are read into m_mgrParam. A change of stop mode or unit goes into that copy first,
 * then UpdateControlStates adapts the enabled controls and the range, and ConfigToControls writes
 * the copy back to the controls. The compressor and the stop value reach the copy only in OnOK.
 * The codec arrays run in parallel, and the combo follows their order with one uncompressed entry
 * at the end.
 */
#include "VideoConfigDlg.h"

#include "AviCodecTable.h"

#include "skin/SkinButton.h"
#include "skin/SkinComboBox.h"
#include "skin/SkinCommon.h"
#include "skin/SkinEdit.h"
#include "skin/SkinMessages.h"
#include "skin/SkinWidgets.h"

#include "platform/StringTable.h"

#include <QGroupBox>
#include <QLabel>

#include <algorithm>

namespace {

// The default codec source. Descriptions are decoded as UTF-8, and the table's order is kept.
QList<VideoCodecEntry> RecorderCodecs()
{
    QList<VideoCodecEntry> list;
    for (const oscura_avi::AviCodec* codec : oscura_avi::AviCompressors())
        list.append({QString::fromUtf8(codec->description), codec->fourcc});
    return list;
}

} // namespace

// An empty codec source is replaced by the recorder's table. EnumerateCodecs relies on this and
// calls m_codecSource untested, and calling an empty std::function throws.
CVideoConfigDlg::CVideoConfigDlg(VideoCodecSource codecs, QWidget* parent)
    : CSkinDialog(parent, QStringLiteral("Arial"), 8),
      m_codecSource(codecs ? std::move(codecs) : VideoCodecSource(&RecorderCodecs))
{
    setObjectName(QStringLiteral("videoConfigDlg"));
    SetTemplateSize(127, 144);
    OnInitDialog();
}

CVideoConfigDlg::~CVideoConfigDlg() = default;

CSkinButton* CVideoConfigDlg::Button(int id) const
{
    // Gives null for an unknown id and for a control that is not a CSkinButton. The callers in
    // this class use the result untested, so they may pass only ids of buttons made in
    // OnInitDialog.
    return qobject_cast<CSkinButton*>(GetDlgItem(id));
}

// The order matters: buttons must exist before they are connected, both lists must be filled
// before an entry is selected, and the manager parameters must be read before StoredCodecIndex,
// InitFromManager and ConfigToControls use them.
void CVideoConfigDlg::OnInitDialog()
{
    SetBackgroundFile(QStringLiteral("panel_small_bg.bmp"));
    SetTitleBandHeight(20);
    const auto label = [this](int id, const QString& text, int x, int y, int cx, int cy) {
        return MakeSkinLabel(this, id, text, MapDialogRect(x, y, cx, cy));
    };
    const auto group = [this](int id, const QString& text, int x, int y, int cx, int cy) {
        auto* g = new QGroupBox(text, this);
        SetDlgCtrlID(g, id);
        g->setGeometry(MapDialogRect(x, y, cx, cy));
        g->setStyleSheet(QStringLiteral("QGroupBox { background: rgb(216, 220, 227); }"));
    };
    const auto button = [this](int id, const QString& text, DWORD style, int x, int y, int cx, int cy, UINT n,
                               UINT p, UINT h, UINT d) {
        auto* b = new CSkinButton(this);
        b->Create(text, style | WS_VISIBLE | WS_TABSTOP, RECT::fromQRect(MapDialogRect(x, y, cx, cy)), this, id);
        b->SetBitmaps(n, p, h, d, 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 4);
        return b;
    };

    label(IDC_TITLE, LumiqoString(61461), 6, 1, 103, 11);
    // The group boxes come before the controls that lie inside them. Qt stacks later siblings on
    // top, so a box created afterwards would cover them with its opaque background.
    group(IDC_CODEC_GROUP, QStringLiteral("Codec"), 6, 14, 115, 42);
    group(IDC_STOP_GROUP, QStringLiteral("Recording Stop"), 6, 64, 115, 53);
    m_comboCodec = new CSkinComboBox(this);
    m_comboCodec->Create(CBS_DROPDOWNLIST | WS_VISIBLE | WS_TABSTOP, RECT::fromQRect(MapDialogRect(11, 25, 106, 87)),
                         this, IDC_CODEC);
    m_comboCodec->SetBitmaps(624, 625, 627, 626);
    // Codec names run past the combo's usual 18 characters ("MPEG-4 Part 2 (XVID)").
    m_comboCodec->SetMaxTextChars(64);
    button(IDC_CODEC_CONFIG, QStringLiteral("Config"), BS_PUSHBUTTON, 71, 40, 46, 12, 194, 196, 195, 197);
    // WS_GROUP opens the radio group here, and the group start set on the "Automatic Stop" label
    // ends it, so Manual and Auto form one pair.
    button(IDC_MANUAL, QString(), BS_AUTORADIOBUTTON | WS_GROUP, 15, 75, 11, 10, 183, 182, 0, 184);
    label(IDC_MANUAL_LABEL, QStringLiteral("Manual"), 27, 76, 35, 8);
    button(IDC_AUTO, QString(), BS_AUTORADIOBUTTON, 78, 75, 11, 10, 183, 182, 0, 184);
    label(IDC_AUTO_LABEL, QStringLiteral("Auto"), 92, 76, 23, 8);
    SetDlgGroupStart(label(IDC_AUTO_STOP_LABEL, QStringLiteral("Automatic Stop"), 18, 88, 50, 8), true);
    m_editStop = new CNumberEdit(this);
    m_editStop->Create(WS_VISIBLE | WS_TABSTOP, RECT::fromQRect(MapDialogRect(38, 99, 34, 13)), this, IDC_STOP_VALUE);
    m_editStop->SetBitmaps(294, 295);
    m_comboUnit = new CSkinComboBox(this);
    // Wide enough for "Frame" beside the drop button, still inside its group box.
    m_comboUnit->Create(CBS_DROPDOWNLIST | WS_VISIBLE | WS_TABSTOP, RECT::fromQRect(MapDialogRect(74, 97, 44, 51)),
                        this, IDC_UNIT);
    m_comboUnit->SetBitmaps(307, 304, 306, 305);
    auto* ok = button(IDOK, QStringLiteral("OK"), BS_PUSHBUTTON, 73, 126, 46, 12, 194, 196, 195, 197);
    connect(ok, &QAbstractButton::clicked, this, [this] { OnOK(); });
    connect(Button(IDC_CODEC_CONFIG), &QAbstractButton::clicked, this, [this] { OnCodecConfig(); });
    connect(Button(IDC_MANUAL), &QAbstractButton::clicked, this, [this] { OnManual(); });
    connect(Button(IDC_AUTO), &QAbstractButton::clicked, this, [this] { OnAuto(); });

    m_comboUnit->ResetContent();
    // The order of these two entries is relied on elsewhere: index 0 means frames and index 1
    // means seconds.
    m_comboUnit->AddString(LumiqoString(61549));
    m_comboUnit->AddString(LumiqoString(61550));
    m_comboUnit->SetCurSel(0);

    const int kept = EnumerateCodecs();
    for (const QString& name : m_codecNames) m_comboCodec->AddString(name);
    // This entry lands at index kept, one past the last codec. With 5 codecs they take 0 to 4 and
    // it takes 5, an index that has no element in the codec arrays.
    m_comboCodec->AddString(QStringLiteral("No Compressor"));
    m_comboCodec->SetCurSel(kept);
    m_nCodecIndex = kept;
    m_bCodecConfigurable = FALSE;

    OscuraGetMgrParameter(&m_mgrParam);
    // Replaces the provisional selection made above, now that the stored configuration is known.
    m_comboCodec->SetCurSel(StoredCodecIndex());
    OnCodecChange();
    Button(IDC_CODEC_CONFIG)->setEnabled(m_bCodecConfigurable);
    InitFromManager();
    ConfigToControls();
}

int CVideoConfigDlg::EnumerateCodecs()
{
    m_codecNames.clear();
    m_codecFourccs.clear();
    m_codecEnumIndexes.clear();
    const QList<VideoCodecEntry> codecs = m_codecSource();
    for (int i = 0; i < codecs.size(); ++i) {
        // Uncompressed recording is the list's own last entry.
        if (codecs[i].fourcc == oscura_avi::FOURCC_DIB) continue;
        // A repeated description keeps the later compressor.
        const auto same = m_codecNames.indexOf(codecs[i].description);
        // All three arrays lose the same position, which keeps them aligned. For descriptions A,
        // B, A the first A goes and the result is B, A with source indexes 1 and 2.
        if (same >= 0) {
            m_codecNames.removeAt(same);
            m_codecFourccs.erase(m_codecFourccs.begin() + same);
            m_codecEnumIndexes.erase(m_codecEnumIndexes.begin() + same);
        }
        m_codecNames.append(codecs[i].description);
        m_codecFourccs.push_back(codecs[i].fourcc);
        // This is the position in the source list, not in the combo; the two differ once an entry
        // has been skipped or removed.
        m_codecEnumIndexes.push_back(i);
    }
    return static_cast<int>(m_codecNames.size());
}

int CVideoConfigDlg::StoredCodecIndex() const
{
    // The recorder goes by `compress` alone (0, the first-start value, and any FOURCC
    // not offered record uncompressed), so the list shows that compressor; the stored
    // index only tells apart entries with the same FOURCC.
    const CaptureConfig& cfg = m_mgrParam.capture;
    const int kept = static_cast<int>(m_codecFourccs.size());
    // The bound is tested before the element is read. With FOURCCs X, Y, Y and a stored Y, a
    // stored index of 2 gives 2, while an index of 0 does not match and the search gives 1. A
    // stored Z gives 3, the uncompressed entry.
    if (cfg.compressId < kept && m_codecFourccs[cfg.compressId] == cfg.compress) return cfg.compressId;
    const auto named = std::find(m_codecFourccs.begin(), m_codecFourccs.end(), cfg.compress);
    return named != m_codecFourccs.end() ? static_cast<int>(named - m_codecFourccs.begin()) : kept;
}

void CVideoConfigDlg::OnCodecChange()
{
    m_bCodecConfigurable = FALSE;
    m_nCodecIndex = m_comboCodec->GetCurSel();
}

void CVideoConfigDlg::OnCodecConfig()
{
    if (!m_bCodecConfigurable) return;
    m_nCodecIndex = m_comboCodec->GetCurSel();
}

// An index outside the array means uncompressed. This covers the list's last entry, which lies one
// past the last codec, as well as a negative index.
std::uint32_t CVideoConfigDlg::GetSelectedFourcc() const
{
    if (m_nCodecIndex < 0 || m_nCodecIndex >= static_cast<int>(m_codecFourccs.size())) return oscura_avi::FOURCC_DIB;
    return m_codecFourccs[static_cast<size_t>(m_nCodecIndex)];
}

// The limit depends on the unit: 7200 seconds, which is two hours, or 10000 frames.
int CVideoConfigDlg::StopMax() const
{
    return m_mgrParam.capture.isTimeRecord ? 7200 : 10000;
}

// Leaves m_mgrParam untouched: the radio buttons and the range come from a new read of the
// library, while the enabled state follows the dialog's copy. OnInitDialog fills that copy shortly
// before and lets ConfigToControls follow.
void CVideoConfigDlg::InitFromManager()
{
    CameraMgrParameter fresh;
    OscuraGetMgrParameter(&fresh);
    Button(fresh.capture.isManual ? IDC_MANUAL : IDC_AUTO)->SetCheck(1);
    Button(fresh.capture.isManual ? IDC_AUTO : IDC_MANUAL)->SetCheck(0);
    m_editStop->SetRange(1, fresh.capture.isTimeRecord ? 7200 : 10000);
    const bool automatic = !m_mgrParam.capture.isManual;
    for (int id : {IDC_AUTO_STOP_LABEL, IDC_STOP_VALUE, IDC_UNIT}) GetDlgItem(id)->setEnabled(automatic);
}

// Reads only the dialog's copy, so a handler must change the copy before calling this.
void CVideoConfigDlg::UpdateControlStates()
{
    const bool automatic = !m_mgrParam.capture.isManual;
    for (int id : {IDC_AUTO_STOP_LABEL, IDC_STOP_VALUE, IDC_UNIT}) GetDlgItem(id)->setEnabled(automatic);
    m_editStop->SetRange(1, StopMax());
    Button(IDC_CODEC_CONFIG)->setEnabled(m_bCodecConfigurable);
}

void CVideoConfigDlg::ConfigToControls()
{
    const CaptureConfig& cfg = m_mgrParam.capture;
    Button(IDC_MANUAL)->SetCheck(cfg.isManual ? 1 : 0);
    Button(IDC_AUTO)->SetCheck(cfg.isManual ? 0 : 1);
    m_comboUnit->SetCurSel(cfg.isTimeRecord ? 1 : 0);
    // As an unsigned number: a negative limit is a huge one.
    const auto stop = std::clamp<std::uint32_t>(static_cast<std::uint32_t>(cfg.aviFrame), 1u,
                                                static_cast<std::uint32_t>(StopMax()));
    // A stored 9000 shows as 7200 in seconds, 0 shows as 1, and -1 shows as the maximum. Only the
    // shown value is clamped; cfg.aviFrame keeps 9000, so going back to frames shows 9000 again.
    m_nStopValue = static_cast<int>(stop);
    m_editStop->setText(QString::number(m_nStopValue));
    update();
}

void CVideoConfigDlg::ReadControls()
{
    const int value = CNumberEdit::ParseInteger(m_editStop->text());
    // Keeps the value within the unit's limits whatever was typed: 0 becomes 1, and 9000 becomes
    // 7200 when the unit is seconds.
    m_nStopValue = std::clamp(value, 1, StopMax());
}

void CVideoConfigDlg::OnManual()
{
    m_mgrParam.capture.isManual = 1;
    UpdateControlStates();
    ConfigToControls();
}

void CVideoConfigDlg::OnAuto()
{
    m_mgrParam.capture.isManual = 0;
    UpdateControlStates();
    ConfigToControls();
}

LRESULT CVideoConfigDlg::OnSkinComboSelChange(WPARAM wParam, LPARAM)
{
    if (wParam == IDC_UNIT) {
        // The unit has to be stored before the two calls below, since StopMax takes the new range
        // from it.
        m_mgrParam.capture.isTimeRecord = m_comboUnit->GetCurSel() == 1 ? 1 : 0;
        UpdateControlStates();
        ConfigToControls();
    } else if (wParam == IDC_CODEC) {
        OnCodecChange();
        Button(IDC_CODEC_CONFIG)->setEnabled(m_bCodecConfigurable);
        update();
    }
    return 0;
}

void CVideoConfigDlg::OnOK()
{
    ReadControls();
    CaptureConfig& cfg = m_mgrParam.capture;
    // Must come before GetSelectedFourcc, which works from this index.
    m_nCodecIndex = m_comboCodec->GetCurSel();
    // The stored index has only eight bits, but compress identifies the codec: StoredCodecIndex
    // searches by FOURCC when the index does not fit.
    cfg.compressId = static_cast<std::uint8_t>(m_nCodecIndex);
    cfg.aviFrame = m_nStopValue;
    cfg.compress = GetSelectedFourcc();
    // fps, isMode and interval are the series dialog's: they stay as stored.
    m_storeResult = OscuraSetCameraCaptureConfig(&cfg);
    // Runs whatever the library answered, so a caller that needs to know of a failure has to ask
    // StoreResult.
    CSkinDialog::OnOK();
}

LRESULT CVideoConfigDlg::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SKINCOMBO_SELCHANGE) return OnSkinComboSelChange(wParam, lParam);
    return CSkinDialog::OnWindowMessage(message, wParam, lParam);
}
