/*
 * Holds the user's choices for saving pictures and recordings, checks the target and hands the
 * configuration to the camera library. The controls are read into members, the members go into the
 * working copy m_mgrParam.capture, and a capture or recording passes that copy on; some choices
 * are also stored in the library as soon as they are made. The library's present state is read
 * fresh, because the working copy does not follow it. For a series, a feeder reports saved files
 * back by message, and OnFeedProgress lists them, moves the counter and closes the series.
 */
#include "CaptureSavePanel.h"

#include "CameraControlPanel.h"
#include "ContinuousShotDlg.h"
#include "VideoConfigDlg.h"

#include "app/CaptureListing.h"
#include "app/CapturePageHost.h"
#include "app/LiveMessages.h"
#include "app/ShellFrame.h"
#include "app/ShellMessages.h"

#include "engine/ImageEngine.h"
#include "mensoria/VexoMeasure.h"

#include "skin/SkinButton.h"
#include "skin/SkinComboBox.h"
#include "skin/SkinCommon.h"
#include "skin/SkinEdit.h"
#include "skin/SkinMessages.h"
#include "skin/SkinWidgets.h"

#include "platform/FileWrites.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "platform/UiServices.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QStorageInfo>

#include <algorithm>

namespace {

// Texts of the checks made before a capture starts.
constexpr UINT IDS_BAD_FILE_NAME = 61850;
constexpr UINT IDS_BAD_FOLDER = 61851;
constexpr UINT IDS_NO_ROOM = 61852;
constexpr UINT IDS_SETTINGS_NOT_SAVED = 61891;

// Video button looks: idle and recording (normal, pressed, hover, disabled).
constexpr UINT kVideoIdle[4] = {655, 652, 654, 653};
constexpr UINT kVideoRecording[4] = {651, 656, 657, 653};

// Format list index <-> capture file type.
int TypeOfIndex(int index)
{
    // The indices follow the order in which FillFormatList adds its entries. No selection (-1)
    // falls to BMP.
    switch (index) {
    case 1: return CAPTURE_FILE_JPEG;
    case 2: return CAPTURE_FILE_TIFF;
    case 3: return CAPTURE_FILE_RAW;
    default: return CAPTURE_FILE_BMP;
    }
}

// AVI answers 4, which is past the end of the format list even with RAW in it, so ConfigToControls
// then selects nothing.
int IndexOfType(int type)
{
    switch (type) {
    case CAPTURE_FILE_JPEG: return 1;
    case CAPTURE_FILE_TIFF: return 2;
    case CAPTURE_FILE_RAW: return 3;
    case CAPTURE_FILE_AVI: return 4;
    default: return 0;
    }
}

// Decisions about a running capture, the camera or the resolutions use this reading, since
// m_mgrParam is only refreshed when the panel is built or reloaded.
CameraMgrParameter FreshMgr()
{
    CameraMgrParameter mgr;
    OscuraGetMgrParameter(&mgr);
    return mgr;
}

// The capturing flag is set for still captures too, so the capture type has to tell the two apart.
bool IsRecording(const CameraMgrParameter& mgr)
{
    return mgr.capturing && mgr.capture.captureType == CAPTURE_FILE_AVI;
}

} // namespace

CCaptureSavePanel::CCaptureSavePanel(IShellFrame* frame, ICapturePageHost* page, QWidget* parent)
    : CPanelDialog(parent, QStringLiteral("Arial"), 8), m_frame(frame), m_page(page)
{
    setObjectName(QStringLiteral("captureSavePanel"));
    SetTemplateSize(132, 219);
    m_runVideoConfig = [](CVideoConfigDlg& dlg) { return dlg.DoModal(); };
    m_runContinuousShot = [](CContinuousShotDlg& dlg) { return dlg.DoModal(); };
    // An answer of -1 means the free space is unknown; CheckCaptureTarget then lets the capture go
    // ahead.
    m_freeSpace = [](const QString& folder) {
        const QStorageInfo storage(folder);
        return storage.isValid() ? storage.bytesAvailable() : qint64(-1);
    };
    OnInitDialog();
}

CCaptureSavePanel::~CCaptureSavePanel()
{
    // No feeder outlives the window it reports to.
    m_feeder.StopAndJoin();
    DestroyWindowHandle();
}

CapturePanels* CCaptureSavePanel::Panels() const
{
    return m_page ? &m_page->Panels() : nullptr;
}

// The page window must also be a MessageReceiver to have a handle. Without a page, or with another
// kind of window, the answer is null.
HWND CCaptureSavePanel::PageHwnd() const
{
    auto* receiver = m_page ? dynamic_cast<MessageReceiver*>(m_page->PageWindow()) : nullptr;
    return receiver ? receiver->GetSafeHwnd() : nullptr;
}

CSkinButton* CCaptureSavePanel::Button(int id) const
{
    return qobject_cast<CSkinButton*>(GetDlgItem(id));
}

void CCaptureSavePanel::OnInitDialog()
{
    SetBackgroundFile(QStringLiteral("panel_small_bg.bmp"));
    const auto label = [this](int id, const QString& text, int x, int y, int cx, int cy,
                              Qt::Alignment align = Qt::AlignLeft) {
        QLabel* l = MakeSkinLabel(this, id, text, MapDialogRect(x, y, cx, cy));
        l->setAlignment(align | Qt::AlignVCenter);
        return l;
    };
    const auto button = [this](int id, const QString& text, DWORD style, int x, int y, int cx, int cy,
                               const UINT (&bitmaps)[4]) {
        auto* b = new CSkinButton(this);
        b->Create(text, style | WS_VISIBLE | WS_TABSTOP, RECT::fromQRect(MapDialogRect(x, y, cx, cy)), this, id);
        b->SetBitmaps(bitmaps[0], bitmaps[1], bitmaps[2], bitmaps[3], 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 4);
        return b;
    };
    const auto edit = [this](int id, int x, int y, int cx, int cy) {
        auto* e = new CSkinEdit(this);
        e->Create(WS_VISIBLE | WS_TABSTOP, RECT::fromQRect(MapDialogRect(x, y, cx, cy)), this, id);
        e->SetBitmaps(297, 296);
        return e;
    };
    const auto line = [this](int y) {
        auto* l = new QLabel(this);
        l->setFrameStyle(QFrame::HLine | QFrame::Sunken);
        l->setGeometry(MapDialogRect(8, y, 108, 1));
    };
    constexpr UINT kCheck[4] = {180, 179, 0, 181};
    constexpr UINT kRadio[4] = {183, 182, 0, 184};
    constexpr UINT kPush[4] = {194, 196, 195, 197};

    label(IDC_FORMAT_LABEL, QStringLiteral("Image File Format"), 16, 8, 58, 8);
    m_comboFormat = new CSkinComboBox(this);
    m_comboFormat->Create(CBS_DROPDOWNLIST | WS_VISIBLE | WS_TABSTOP, RECT::fromQRect(MapDialogRect(77, 6, 37, 67)),
                          this, IDC_FORMAT);
    m_comboFormat->SetBitmaps(307, 304, 306, 305);
    button(IDC_DENOISE, QString(), BS_AUTOCHECKBOX, 18, 26, 10, 10, kCheck);
    label(IDC_DENOISE_LABEL, QStringLiteral("Image Denoise"), 32, 27, 48, 8);
    button(IDC_COMBINE, QString(), BS_AUTOCHECKBOX, 18, 40, 10, 10, kCheck);
    label(IDC_COMBINE_LABEL, QStringLiteral("Combined Measurement"), 31, 40, 78, 8);
    line(54);
    button(IDC_USE_DIALOG, QString(), BS_AUTORADIOBUTTON | WS_GROUP, 18, 58, 11, 10, kRadio);
    label(IDC_USE_DIALOG_LABEL, QStringLiteral("Use File Save Dialog"), 31, 59, 66, 8);
    button(IDC_USE_CONFIG, QString(), BS_AUTORADIOBUTTON, 18, 69, 12, 10, kRadio);
    label(IDC_USE_CONFIG_LABEL, QStringLiteral("Use File Save Config"), 31, 70, 68, 8);
    // The save radios' group ends here, so their clicks leave the checks below alone.
    SetDlgGroupStart(label(IDC_NAME_LABEL, QStringLiteral("File Name:"), 8, 84, 37, 9), true);
    button(IDC_TIMESTAMP, QString(), BS_AUTOCHECKBOX, 45, 84, 10, 10, kCheck);
    label(IDC_TIMESTAMP_LABEL, QStringLiteral("Use Time-stamped"), 57, 84, 60, 8);
    m_editName = edit(IDC_FILE_NAME, 8, 96, 109, 12);
    label(IDC_PATH_LABEL, QStringLiteral("Path:"), 8, 111, 21, 9);
    m_editPath = edit(IDC_PATH, 8, 122, 109, 12);
    m_editPath->SetPassFocusOnClick(TRUE, nullptr);
    button(IDC_BROWSE, QStringLiteral("Browse..."), BS_PUSHBUTTON, 72, 138, 46, 12, kPush);
    line(155);
    button(IDC_CONTINUOUS, QString(), BS_AUTOCHECKBOX, 3, 163, 10, 10, kCheck);
    label(IDC_CONTINUOUS_LABEL, QStringLiteral("Continuous Shooting"), 14, 163, 67, 8);
    button(IDC_CONTINUOUS_CONFIG, QStringLiteral("Config"), BS_PUSHBUTTON, 82, 162, 46, 12, kPush);
    line(178);
    m_btnVideo = button(IDC_VIDEO, LumiqoString(61548), BS_PUSHBUTTON, 8, 183, 52, 16, kVideoIdle);
    m_btnVideo->SetAlignRight(TRUE);
    button(IDC_REC_CONFIG, QStringLiteral("Rec Config"), BS_PUSHBUTTON, 73, 185, 46, 12, kPush);
    m_counter = label(IDC_COUNTER, QStringLiteral("0"), 8, 203, 51, 8, Qt::AlignHCenter);
    m_counter->hide();

    const auto onClick = [this](int id, void (CCaptureSavePanel::*handler)()) {
        connect(Button(id), &QAbstractButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    onClick(IDC_TIMESTAMP, &CCaptureSavePanel::OnTimeStampCheck);
    onClick(IDC_CONTINUOUS, &CCaptureSavePanel::OnContinuousCheck);
    onClick(IDC_USE_DIALOG, &CCaptureSavePanel::OnUseSaveDialog);
    onClick(IDC_USE_CONFIG, &CCaptureSavePanel::OnUseSaveConfig);
    onClick(IDC_COMBINE, &CCaptureSavePanel::OnCombineCheck);
    onClick(IDC_DENOISE, &CCaptureSavePanel::OnDenoiseCheck);
    onClick(IDC_BROWSE, &CCaptureSavePanel::OnBrowse);
    onClick(IDC_REC_CONFIG, &CCaptureSavePanel::OnRecConfig);
    onClick(IDC_CONTINUOUS_CONFIG, &CCaptureSavePanel::OnContinuousConfig);
    onClick(IDC_VIDEO, &CCaptureSavePanel::OnVideo);

    // The format list comes first because ConfigToControls compares the stored format's index with
    // the number of entries. The configuration is read before the three updates below, which take
    // their states from it.
    FillFormatList();
    OscuraGetMgrParameter(&m_mgrParam);
    m_mgrParam.capture.notifyWnd = PageHwnd();
    UpdateButtonStates();
    ConfigToControls();
    UpdateConfigControls();
}

// The order of the entries is the index mapping of TypeOfIndex and IndexOfType. RAW stands last,
// so leaving it out for some models does not shift the other formats.
void CCaptureSavePanel::FillFormatList()
{
    m_comboFormat->ResetContent();
    m_comboFormat->AddString(QStringLiteral(".bmp"));
    m_comboFormat->AddString(QStringLiteral(".jpg"));
    m_comboFormat->AddString(QStringLiteral(".tif"));
    CameraInfo info;
    OscuraGetParameterInfo(&info, 1);
    if (info.modelId != CAMERA_MODEL_28 && info.modelId != CAMERA_MODEL_29 && info.modelId != CAMERA_MODEL_32)
        m_comboFormat->AddString(QStringLiteral(".raw"));
    ShowRawSize();
}

void CCaptureSavePanel::CaptureEntryChanged()
{
    ShowRawSize();
}

// Renames the RAW entry in place; the format is chosen by index, so the text can change without
// changing the choice. Lists without RAW have three entries and return at once. If the page, the
// extra resolution or the image size is not there, the entry reads plain ".raw"; a live size of
// 2000 by 1000 would read ".raw 2000x1000".
void CCaptureSavePanel::ShowRawSize()
{
    const int raw = IndexOfType(CAPTURE_FILE_RAW);
    if (raw < 0 || raw >= m_comboFormat->GetCount()) return;
    // RAW holds the sensor's own data. An HD camera's extra capture entry (the
    // "3264X1836" resize) is a live frame resized, which raw data cannot be: RAW
    // writes the live sensor frame, and its entry names that size.
    QString text = QStringLiteral(".raw");
    CameraInfo info;
    OscuraGetParameterInfo(&info, 1);
    const CapturePanels* panels = Panels();
    const auto* main = panels ? dynamic_cast<const CCameraControlPanel*>(panels->mainControl.window) : nullptr;
    int width = 0, height = 0;
    if (main && FreshMgr().sensorKind == SENSOR_KIND_HD && !info.extraResolutionName.isEmpty() &&
        main->CaptureCombo()->currentText() == info.extraResolutionName &&
        OscuraGetImageSize(&width, &height) == OSCU_OK && width > 0 && height > 0)
        text = QStringLiteral(".raw %1x%2").arg(width).arg(height);
    if (m_comboFormat->itemText(raw) != text) m_comboFormat->setItemText(raw, text);
}

// --- Data exchange -----------------------------------------------------------------------

BOOL CCaptureSavePanel::GetCaptureConfig(CaptureConfig* out) const
{
    if (!out) return FALSE;
    *out = m_mgrParam.capture;
    // The edit boxes can hold text that has not reached the working copy yet, so both names come
    // straight from them.
    out->fileName = m_editName->text();
    out->path = m_editPath->text();
    return TRUE;
}

// Replaces the whole working copy, so typed names and checks that had not reached the library are
// lost. The notify window is set again because the library's record overwrote it.
void CCaptureSavePanel::ReloadCaptureConfig()
{
    OscuraGetMgrParameter(&m_mgrParam);
    m_mgrParam.capture.notifyWnd = PageHwnd();
    ConfigToControls();
    UpdateConfigControls();
    UpdateButtonStates();
}

// Fills the members only; the working copy is left to the caller. The format and the save radios
// are not read here.
void CCaptureSavePanel::ReadControls()
{
    m_strFileName = m_editName->text();
    m_strPath = m_editPath->text();
    m_bTimeStamp = Button(IDC_TIMESTAMP)->GetCheck() ? TRUE : FALSE;
    m_bContinuous = Button(IDC_CONTINUOUS)->GetCheck() ? TRUE : FALSE;
    m_bCombine = Button(IDC_COMBINE)->GetCheck() ? TRUE : FALSE;
    m_bDenoise = Button(IDC_DENOISE)->GetCheck() ? TRUE : FALSE;
}

void CCaptureSavePanel::WriteControls()
{
    m_editName->setText(m_strFileName);
    m_editPath->setText(m_strPath);
    Button(IDC_TIMESTAMP)->SetCheck(m_bTimeStamp ? 1 : 0);
    Button(IDC_CONTINUOUS)->SetCheck(m_bContinuous ? 1 : 0);
    Button(IDC_COMBINE)->SetCheck(m_bCombine ? 1 : 0);
    Button(IDC_DENOISE)->SetCheck(m_bDenoise ? 1 : 0);
}

// Needed before a call of ConfigToControls, which writes the configuration's names into the edit
// boxes and would otherwise wipe out what the user typed.
void CCaptureSavePanel::CommitTypedNames()
{
    ReadControls();
    m_mgrParam.capture.fileName = m_strFileName;
    m_mgrParam.capture.path = m_strPath;
}

void CCaptureSavePanel::ConfigToControls()
{
    const CaptureConfig& cfg = m_mgrParam.capture;
    m_strFileName = cfg.fileName;
    m_strPath = cfg.path;
    // The frame count and the time-record flag have no control on this panel. They are held here,
    // and StartCapture and StartVideo put them back into the configuration.
    m_nHeldFrame = cfg.aviFrame;
    m_nHeldCount = static_cast<int>(cfg.count);
    m_bTimeStamp = cfg.isTimeStamp ? TRUE : FALSE;
    m_bContinuous = cfg.isLapse ? TRUE : FALSE;
    m_nHeldTimeRecord = cfg.isTimeRecord;
    const int index = IndexOfType(cfg.pictureType);
    // A format the list does not offer, such as RAW on a model without it, leaves the list without
    // a selection.
    m_comboFormat->SetCurSel(index < m_comboFormat->GetCount() ? index : -1);
    m_bCombine = cfg.combineMeasurement ? TRUE : FALSE;
    // The check is the denoise choice the panel writes, not the gain transfer.
    m_bDenoise = cfg.fluorescenceType == FLUO_CAPTURE_AVERAGE ? TRUE : FALSE;
    WriteControls();
    update();
}

// Works from the working copy, not from the checks, so a handler must store its change there
// before calling this.
void CCaptureSavePanel::UpdateConfigControls()
{
    const CaptureConfig& cfg = m_mgrParam.capture;
    const bool dialog = cfg.useSaveDialog != 0;
    Button(IDC_USE_DIALOG)->SetCheck(dialog ? 1 : 0);
    Button(IDC_USE_CONFIG)->SetCheck(dialog ? 0 : 1);
    // The name box is open only when the name is really used: the save dialog asks for its own,
    // and a time stamp replaces it.
    const bool named = !dialog && !cfg.isTimeStamp;
    GetDlgItem(IDC_NAME_LABEL)->setEnabled(named);
    m_editName->setEnabled(named);
    for (int id : {IDC_FORMAT, IDC_CONTINUOUS, IDC_CONTINUOUS_LABEL, IDC_TIMESTAMP, IDC_TIMESTAMP_LABEL,
                   IDC_PATH_LABEL, IDC_PATH, IDC_BROWSE})
        GetDlgItem(id)->setEnabled(!dialog);
    m_comboFormat->update();
    GetDlgItem(IDC_CONTINUOUS_CONFIG)->setEnabled(!dialog && cfg.isLapse);
    // Whether a camera is present now, not at start-up.
    const bool present = FreshMgr().cameraType != CAMERA_TYPE_NONE;
    // Denoise and continuous shooting exclude each other. Only the control is disabled; the
    // denoise choice itself stays as it was.
    GetDlgItem(IDC_DENOISE)->setEnabled(present && !cfg.isLapse);
    GetDlgItem(IDC_DENOISE_LABEL)->setEnabled(present && !cfg.isLapse);
    ReadControls();
    update();
}

// --- Buttons ----------------------------------------------------------------------------

void CCaptureSavePanel::SetVideoLook(bool recording)
{
    const UINT* b = recording ? kVideoRecording : kVideoIdle;
    m_btnVideo->SetBitmaps(b[0], b[1], b[2], b[3], 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 4);
    m_btnVideo->SetTextColor(recording ? RGB(255, 0, 0) : RGB(0, 0, 0));
}

// Brings the look and the enabled state in line with the library. During a still capture the video
// button is disabled, as OnVideo would do nothing then. The recording counter is shown by
// StartVideo, so only the still counter is shown here.
void CCaptureSavePanel::UpdateButtonStates()
{
    ShowRawSize();
    const CameraMgrParameter mgr = FreshMgr();
    if (mgr.capturing) {
        SetVideoLook(true);
        if (mgr.capture.captureType != CAPTURE_FILE_AVI) m_counter->show();
    } else {
        SetVideoLook(false);
        m_counter->hide();
    }
    const bool present = mgr.cameraType != CAMERA_TYPE_NONE;
    // A running recording is stopped with this button: it stays enabled for it.
    m_btnVideo->setEnabled(present && (!mgr.capturing || IsRecording(mgr)));
    const bool denoise = present && !m_mgrParam.capture.isLapse;
    GetDlgItem(IDC_DENOISE)->setEnabled(denoise);
    GetDlgItem(IDC_DENOISE_LABEL)->setEnabled(denoise);
    update();
}

void CCaptureSavePanel::SetPlayCaption(const QString& caption)
{
    // The template's Play button is never shown; its caption is kept.
    m_strPlayCaption = caption;
}

void CCaptureSavePanel::SetVideoButtonIdle(BOOL enable)
{
    SetVideoLook(false);
    m_btnVideo->setText(LumiqoString(61548));
    m_btnVideo->setEnabled(enable);
}

void CCaptureSavePanel::ShowCounterLabel(BOOL show)
{
    m_counter->setVisible(show);
}

void CCaptureSavePanel::SetCounterText(const QString& text)
{
    m_counter->setText(text);
    // Paints before returning, so the new count is visible even if the caller keeps the event loop
    // waiting.
    m_counter->repaint();
}

void CCaptureSavePanel::SetPictureCounter(int count)
{
    m_nPictureCounter = count;
}

void CCaptureSavePanel::EnablePreviewCapture(bool enable)
{
    if (CapturePanels* panels = Panels())
        if (auto& p = panels->previewControl) p.role->EnableCaptureButton(enable);
}

// The order matters: SetVideoButtonIdle restores caption and colours but leaves the button
// disabled, and UpdateButtonStates then enables it if the camera's present state allows it.
void CCaptureSavePanel::RestoreAfterRefusal()
{
    const CameraMgrParameter mgr = FreshMgr();
    EnablePreviewCapture(mgr.runState == RUN_STATE_PLAYING && !mgr.capturing);
    SetVideoButtonIdle(FALSE);
    UpdateButtonStates();
}

// --- The feeder -------------------------------------------------------------------------

BOOL CCaptureSavePanel::IsFeederRunning() const
{
    return m_feeder.IsRunning() ? TRUE : FALSE;
}

void CCaptureSavePanel::QueueSavedPath(const QString& path)
{
    m_feeder.QueueSavedPath(path);
}

void CCaptureSavePanel::SetFeederStop()
{
    m_feeder.SetStop();
}

void CCaptureSavePanel::EndSeries()
{
    m_feeder.EndSeries();
}

// The number goes up before the feeder starts, so messages still under way from an earlier series
// no longer match and cannot move this one's counter.
void CCaptureSavePanel::StartSeriesFeeder(int expected)
{
    ++m_nSeries;
    m_bSeriesOpen = true;
    m_feeder.Start(GetSafeHwnd(), expected, m_nSeries);
}

void CCaptureSavePanel::StopFeeder()
{
    m_feeder.StopAndJoin();
}

// Handles a feeder message in two parts. The file is listed first, whatever series it belongs to,
// so late files of an earlier series still appear; the counter and the end of the series follow
// only for the series now open. The count done comes in wParam, the series number and the end mark
// in lParam.
LRESULT CCaptureSavePanel::OnFeedProgress(WPARAM wParam, LPARAM lParam)
{
    const bool end = CListFeeder::IsEnd(lParam);
    const ShellLinks* links = m_frame ? &m_frame->Links() : nullptr;
    if (!end) {
        // One handed-over path per message, in the order the feeder took them.
        QString path;
        int series = 0;
        // TakeDelivered stands first in the condition, so a path is taken for this message even
        // when there is no shell to list it in, and paths and messages stay in step.
        if (m_feeder.TakeDelivered(path, series) && links) ListCapturedFile(links->thumbnailList, path);
        if (links && links->thumbnailBar) links->thumbnailBar->RefreshList();
    }
    // When the last picture has closed the series, the feeder's end message stops here, so
    // CloseSeries runs once per series.
    if (CListFeeder::SeriesOf(lParam) != m_nSeries || !m_bSeriesOpen) return 1;

    const CameraMgrParameter mgr = FreshMgr();
    const int done = static_cast<int>(wParam);
    // The total comes from the library's own configuration, as the user may have changed the
    // panel's copy since the start.
    const int total = static_cast<int>(mgr.capture.count);
    CapturePanels* panels = Panels();
    if (!end) {
        if (panels)
            if (auto& p = panels->previewControl) {
                p.role->SetCounterText(QStringLiteral("%1 / %2").arg(done).arg(total));
                p.window->repaint();
            }
        PostMessage(panels ? panels->captureProgressWnd : nullptr, WM_CAPTURE_BAR_SET, 0, 0);
    }
    // The feeder's end closes a series that ended short as a complete one.
    if (done == total || end) CloseSeries(mgr.runState == RUN_STATE_PLAYING);
    return 1;
}

// Puts the preview panel back to its state before the series: frame rate shown, counter hidden.
// The capture button comes back only with a live picture.
void CCaptureSavePanel::CloseSeries(bool live)
{
    m_bSeriesOpen = false;
    if (CapturePanels* panels = Panels()) {
        // Posted, not called, so it arrives after the set message that OnFeedProgress has just
        // posted for the last picture. The stop then ends the interval timer which that message
        // may have started.
        PostMessage(panels->captureProgressWnd, WM_CAPTURE_BAR_STOP, 0, 0);
        if (panels->captureProgress) panels->captureProgress->hide();
        if (auto& p = panels->previewControl) {
            p.role->ShowFrameRateLabels(TRUE);
            p.window->show();
            p.role->EnableCaptureButton(live);
            p.role->ShowCounterLabel(FALSE);
            p.window->repaint();
        }
    }
    m_counter->hide();
    repaint();
}

// --- Capture and recording -------------------------------------------------------------

bool CCaptureSavePanel::IsPlainFileName(const QString& name)
{
    // The name must be a single path component, because the folder is given separately: "a/b", "."
    // and ".." are refused, "a.b" passes.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0)) &&
           name != QStringLiteral(".") && name != QStringLiteral("..");
}

// Estimates the size of one picture for the free space check. A camera that gives no image size
// yields 0, and the check then passes with whatever room there is. The products are formed in 64
// bits, so large sensors do not overflow an int. A colour picture of 2000 by 1000 with 8-bit
// samples needs 6,004,096 bytes as TIFF and 1,500,000 as JPEG.
qint64 CCaptureSavePanel::PictureBytes(int type) const
{
    int width = 0, height = 0;
    if (OscuraGetImageSize(&width, &height) != OSCU_OK || width <= 0 || height <= 0) return 0;
    CameraParameter param;
    OscuraGetCurParameter(&param);
    CameraInfo info;
    OscuraGetParameterInfo(&info, 1);
    const qint64 pixels = qint64(width) * height;
    const qint64 channels = info.isColor ? 3 : 1;
    const qint64 sampleBytes = param.dataWide ? 2 : 1;
    // What each writer puts on disk: BMP holds 8-bit samples in padded rows (a grey
    // picture with its palette is smaller); TIFF keeps the camera's depth; RAW is the
    // sensor's data, one sample per pixel from an SDK camera; JPEG is compressed,
    // where a quarter of the samples is a generous size for a microscope picture
    // (a write that still runs short names its cause).
    switch (type) {
    case CAPTURE_FILE_TIFF: return pixels * channels * sampleBytes + 4096;
    case CAPTURE_FILE_RAW: return pixels * (FreshMgr().isSdkDevice ? 1 : channels) * sampleBytes;
    case CAPTURE_FILE_JPEG: return pixels * channels / 4;
    // Rows are rounded up to a multiple of four bytes: a width of 2001 has 6003 bytes of samples
    // and takes 6004.
    default: return 54 + 1024 + ((qint64(width) * 3 + 3) & ~qint64(3)) * height;
    }
}

// Tests the members, not the controls, so the caller must run ReadControls first. The user is told
// of the first problem found, and false means nothing may be started.
bool CCaptureSavePanel::CheckCaptureTarget(bool video)
{
    // With the save dialog the user picks the file in it.
    if (m_mgrParam.capture.useSaveDialog) return true;
    if (!m_bTimeStamp && !IsPlainFileName(m_strFileName)) {
        AfxMessageBox(LumiqoString(IDS_BAD_FILE_NAME).arg(m_strFileName));
        return false;
    }
    const QFileInfo folder(m_strPath);
    if (m_strPath.isEmpty() || !folder.isDir() || !folder.isWritable()) {
        AfxMessageBox(LumiqoString(IDS_BAD_FOLDER).arg(m_strPath));
        return false;
    }
    // The length of a recording is not known beforehand, so a fixed amount of room is asked for
    // instead of a computed size.
    const qint64 need = video ? kRecordingRoom : PictureBytes(TypeOfIndex(m_comboFormat->GetCurSel()));
    const qint64 room = m_freeSpace ? m_freeSpace(m_strPath) : -1;
    if (room >= 0 && room < need) {
        AfxMessageBox(LumiqoString(IDS_NO_ROOM).arg(m_strPath));
        return false;
    }
    return true;
}

// Takes a still picture or a series. The buttons are disabled before the library is called and, if
// it refuses, RestoreAfterRefusal sets them by the actual state. The progress panel and the
// counter change only after the library has accepted.
void CCaptureSavePanel::StartCapture()
{
    // A request while a capture or recording runs would restart it.
    if (FreshMgr().capturing) return;
    CaptureConfig& cfg = m_mgrParam.capture;
    if (cfg.isMode && cfg.isLapse) {
        // A time-lapse series is recorded as a video.
        PostMessage(GetSafeHwnd(), WM_RECORD_START_REQUEST, 0, 0);
        return;
    }
    ReadControls();
    if (!CheckCaptureTarget(false)) return;
    // A feeder still listing the last series ends first (nothing queued is lost).
    m_feeder.StopAndJoin();

    EnablePreviewCapture(false);
    m_btnVideo->setEnabled(false);
    m_nPictureCounter = 0;
    WriteControls();

    const CameraMgrParameter fresh = FreshMgr();
    cfg.isLapse = m_bContinuous;
    cfg.isTimeStamp = m_bTimeStamp;
    cfg.captureType = cfg.pictureType = static_cast<std::uint8_t>(TypeOfIndex(m_comboFormat->GetCurSel()));
    cfg.fileName = m_strFileName;
    cfg.path = m_strPath;
    cfg.isTimeRecord = m_nHeldTimeRecord;
    cfg.aviFrame = m_nHeldFrame;
    cfg.allowGainTransfer = 1;
    // Measurements are combined only when preview and capture use the same resolution. The
    // measuring object is passed along only in that case and is null otherwise.
    cfg.combineMeasurement = m_bCombine && fresh.resPreview == fresh.resCapture ? 1 : 0;
    cfg.measure = nullptr;
    if (cfg.combineMeasurement)
        cfg.measure = dynamic_cast<CVexoMeasure*>(CImageEngine::GetInstance()->GetMeasure());
    cfg.notifyWnd = PageHwnd();

    const int started = OscuraCapture(&cfg);
    // The library got what applies to this capture; the panel keeps the user's choice,
    // which a resolution change may have set aside for it.
    cfg.combineMeasurement = m_bCombine ? 1 : 0;
    if (started != OSCU_OK) {
        // A refusal the library did not report leaves nothing disabled.
        RestoreAfterRefusal();
        update();
        return;
    }

    CapturePanels* panels = Panels();
    if (panels) {
        if (auto& p = panels->previewControl) p.role->ShowFrameRateLabels(FALSE);
        if (panels->captureProgress) panels->captureProgress->show();
        PostMessage(panels->captureProgressWnd, WM_CAPTURE_BAR_START, 0, 0);
    }
    // With the save dialog a capture counts as one picture even if continuous shooting is checked.
    // A count of 5 shows "0 / 5" without the dialog and "0 / 1" with it, and in the second case no
    // feeder starts.
    const int total = cfg.isLapse && !cfg.useSaveDialog ? static_cast<int>(cfg.count) : 1;
    if (panels)
        if (auto& p = panels->previewControl) {
            p.role->SetCounterText(QStringLiteral("%1 / %2").arg(0).arg(total));
            p.role->ShowCounterLabel(TRUE);
        }
    if (cfg.isLapse && total > 1) StartSeriesFeeder(total);
    update();
}

// Starts a recording, either a plain one or a time-lapse written as a video. The changed caption
// is taken back by RestoreAfterRefusal if the library says no.
void CCaptureSavePanel::StartVideo()
{
    if (FreshMgr().capturing) return;
    ReadControls();
    if (!CheckCaptureTarget(true)) return;
    EnablePreviewCapture(false);
    m_btnVideo->setText(LumiqoString(61475));
    m_nPictureCounter = 0;
    WriteControls();

    const CameraMgrParameter fresh = FreshMgr();
    CaptureConfig& cfg = m_mgrParam.capture;
    cfg.isTimeStamp = m_bTimeStamp;
    cfg.isLapse = m_bContinuous;
    cfg.captureType = CAPTURE_FILE_AVI;
    cfg.fileName = m_strFileName;
    cfg.path = m_strPath;
    cfg.isTimeRecord = m_nHeldTimeRecord;
    cfg.aviFrame = m_nHeldFrame;
    cfg.allowGainTransfer = 1;
    cfg.notifyWnd = PageHwnd();
    // These three come from the library's present configuration and replace the panel's own
    // values, so the time-lapse decision below rests on what the library holds now.
    cfg.isMode = fresh.capture.isMode;
    cfg.fps = fresh.capture.fps;
    cfg.interval = fresh.capture.interval;

    // A time-lapse series records one frame per picture of the series; Rec Config's
    // stop is for plain recordings and stays as the user set it.
    const bool lapse = cfg.isMode && cfg.isLapse;
    // The changes for a time-lapse go into a copy, so the user's recording settings in cfg
    // survive. With a count of 20 the copy stops after 20 frames and the counter starts at "0 /
    // 20". The count is unsigned, so it is capped before it becomes an int.
    CaptureConfig run = cfg;
    if (lapse) {
        run.aviFrame = static_cast<int>(std::min<std::uint32_t>(cfg.count, INT32_MAX));
        run.isTimeRecord = 0;
        run.isManual = 0;
    }
    if (OscuraCapture(&run) == OSCU_OK) {
        // The library keeps the configuration it was handed; it keeps Rec Config's.
        if (lapse) OscuraSetCapParameter(&cfg);
        SetVideoLook(true);
        // Enabled again because the same button stops the recording.
        m_btnVideo->setEnabled(true);
        // Recordings that end by time or by hand count seconds; the others count frames against
        // the limit.
        m_counter->setText(run.isTimeRecord || run.isManual ? QStringLiteral("0S")
                                                            : QStringLiteral("0 / %1").arg(run.aviFrame));
        m_counter->show();
    } else {
        RestoreAfterRefusal();
    }
    update();
}

// --- Commands ---------------------------------------------------------------------------

void CCaptureSavePanel::OnFormatChange()
{
    ReadControls();
    const auto type = static_cast<std::uint8_t>(TypeOfIndex(m_comboFormat->GetCurSel()));
    // The still format also sets the capture type, in the panel's copy and in the library's.
    StoreChoice([type](CaptureConfig& c) { c.captureType = c.pictureType = type; });
    UpdateConfigControls();
}

// Changes the working copy only; the library learns of it with the next capture or recording. The
// name box follows at once.
void CCaptureSavePanel::OnTimeStampCheck()
{
    ReadControls();
    m_mgrParam.capture.isTimeStamp = m_bTimeStamp;
    UpdateConfigControls();
}

// Kept in the working copy until the next capture, like the time stamp. It also opens the Config
// button and disables denoise.
void CCaptureSavePanel::OnContinuousCheck()
{
    ReadControls();
    m_mgrParam.capture.isLapse = m_bContinuous;
    UpdateConfigControls();
}

void CCaptureSavePanel::OnUseSaveDialog()
{
    CommitTypedNames();
    StoreChoice([](CaptureConfig& c) { c.useSaveDialog = 1; });
    ConfigToControls();
    UpdateConfigControls();
}

void CCaptureSavePanel::OnUseSaveConfig()
{
    CommitTypedNames();
    StoreChoice([](CaptureConfig& c) { c.useSaveDialog = 0; });
    ConfigToControls();
    UpdateConfigControls();
}

void CCaptureSavePanel::OnCombineCheck()
{
    // Kept in the configuration at once, so another dialog's OK shows it as chosen.
    ReadControls();
    const std::int32_t combine = m_bCombine ? 1 : 0;
    StoreChoice([combine](CaptureConfig& c) { c.combineMeasurement = combine; });
}

void CCaptureSavePanel::OnDenoiseCheck()
{
    ReadControls();
    // Written to the working copy only. The progress estimate reads this field as well, and allows
    // for seven frames when averaging is chosen.
    m_mgrParam.capture.fluorescenceType = m_bDenoise ? FLUO_CAPTURE_AVERAGE : FLUO_CAPTURE_NONE;
}

QString CCaptureSavePanel::BrowseFolderCallback() const
{
    return m_editPath->text();
}

// A folder that already ends in a slash stays as it is: "/a" and "/a/" both give "/a/".
QString CCaptureSavePanel::FolderWithSeparator(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

void CCaptureSavePanel::OnBrowse()
{
    const QString chosen = Ui().GetExistingDirectory(LumiqoString(61581), BrowseFolderCallback());
    // An empty answer is a cancelled dialog and leaves path and configuration alone.
    if (chosen.isEmpty()) return;
    m_editPath->setText(FolderWithSeparator(chosen));
    ReadControls();
    m_mgrParam.capture.path = m_strPath;
}

void CCaptureSavePanel::ReportUnkeptSettings(int stored) const
{
    // While a capture runs the library refuses the configuration without writing
    // anything; any other refusal is a settings file that could not be written.
    if (stored == OSCU_OK || FreshMgr().capturing) return;
    const QString path = SettingsFilePath();
    const QString cause = WriteFailureCause(path, 64 * 1024);
    QString text = LumiqoString(IDS_SETTINGS_NOT_SAVED).arg(QDir::toNativeSeparators(path));
    if (!cause.isEmpty()) text += QLatin1Char('\n') + cause;
    AfxMessageBox(text, MB_OK | MB_ICONWARNING);
}

void CCaptureSavePanel::StoreChoice(const std::function<void(CaptureConfig&)>& choose)
{
    // Kept when made, as the dialogs' OK keeps theirs: the panel's copy reaches the
    // library only with a capture, and a program closed before that would lose it.
    choose(m_mgrParam.capture);
    // The library's copy is read fresh and gets this one choice alone, so typed names or checks
    // still waiting in the panel are not stored along with it. For that reason the function must
    // set its own fields and nothing else.
    CaptureConfig stored = FreshMgr().capture;
    choose(stored);
    ReportUnkeptSettings(OscuraSetCameraCaptureConfig(&stored));
}

// Only the dialog's own fields are copied, so the rest of the working copy keeps choices the
// library does not know yet. A missing runner counts as a cancel. The result of storing is
// reported last, when the panel already shows the new values.
void CCaptureSavePanel::OnRecConfig()
{
    CommitTypedNames();
    CVideoConfigDlg dlg;
    if (!m_runVideoConfig || m_runVideoConfig(dlg) != IDOK) return;
    const CaptureConfig& chosen = dlg.Config();
    CaptureConfig& cfg = m_mgrParam.capture;
    cfg.isManual = chosen.isManual;
    cfg.isTimeRecord = chosen.isTimeRecord;
    cfg.aviFrame = chosen.aviFrame;
    cfg.compressId = chosen.compressId;
    cfg.compress = dlg.GetSelectedFourcc();
    ConfigToControls();
    ReportUnkeptSettings(dlg.StoreResult());
}

// Works like OnRecConfig for the series settings. The count later sets the length of a series or
// of a time-lapse video.
void CCaptureSavePanel::OnContinuousConfig()
{
    CommitTypedNames();
    CContinuousShotDlg dlg;
    if (!m_runContinuousShot || m_runContinuousShot(dlg) != IDOK) return;
    const CaptureConfig& chosen = dlg.Config();
    CaptureConfig& cfg = m_mgrParam.capture;
    cfg.count = chosen.count;
    cfg.space = chosen.space;
    cfg.isMode = chosen.isMode;
    cfg.interval = chosen.interval;
    cfg.fps = chosen.fps;
    ConfigToControls();
    ReportUnkeptSettings(dlg.StoreResult());
}

// One button starts and stops. While a still capture runs it does neither.
void CCaptureSavePanel::OnVideo()
{
    const CameraMgrParameter mgr = FreshMgr();
    if (IsRecording(mgr)) OscuraStopRecording();
    else if (!mgr.capturing) StartVideo();
}

LRESULT CCaptureSavePanel::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Requests arrive as messages, so the state may have changed since they were sent; it is read
    // again here or in the called method before anything starts or stops.
    switch (message) {
    case WM_CAPTURE_REQUEST:
        StartCapture();
        return 0;
    case WM_RECORD_START_REQUEST:
        if (!FreshMgr().capturing) StartVideo();
        return 0;
    case WM_RECORD_STOP_REQUEST:
        // Only a recording stops; a still capture runs on.
        if (IsRecording(FreshMgr())) OscuraStopRecording();
        return 0;
    case WM_FEED_PROGRESS:
        return OnFeedProgress(wParam, lParam);
    case WM_SKINCOMBO_SELCHANGE:
        if (wParam == IDC_FORMAT) OnFormatChange();
        return 0;
    default:
        return CPanelDialog::OnWindowMessage(message, wParam, lParam);
    }
}
