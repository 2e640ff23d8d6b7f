/*
 * Keeps named sets of camera parameters, called teams, and lets the user save, load, delete, back
 * up and recover them. The panel holds no team list of its own: an action on a team reads the
 * library's state afresh, looks the typed name up and passes its index on. Saving, deleting and
 * recovering then refill the name list, while loading and recovering also refresh the rest of the
 * page. The page is used only while its window exists, which m_pageWindow tracks.
 */
#include "ParamTeamPanel.h"
#include "CameraReads.h"

#include "app/CapturePageHost.h"
#include "app/ShellEngine.h"
#include "app/ShellFrame.h"

#include "Oscura.h"

#include "skin/SkinButton.h"
#include "skin/SkinComboBox.h"
#include "skin/SkinFrameControls.h"
#include "skin/SkinMessages.h"

#include "platform/StringTable.h"
#include "platform/UiServices.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QStandardPaths>

namespace {

// Both "/data/set" and "/data/set/" come out as "/data/set/". An empty path would become the root
// "/", so BrowseBackupFolder filters out a cancelled choice first.
QString WithSeparator(QString path)
{
    if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
    return path;
}

} // namespace

// Picks the folder the backup dialog opens in: a folder named after the title on the desktop, or
// the home folder when that cannot be had. Desktop "/home/u/Desktop" with title "Lab" gives
// "/home/u/Desktop/Lab/".
QString BackupStartFolder(const QString& desktop, const QString& home, const QString& title)
{
    const QFileInfo desk(desktop);
    if (!desktop.isEmpty() && !title.isEmpty() && desk.isDir()) {
        const QString folder = QDir(desktop).filePath(title);
        // Made when nothing of that name exists; never the desktop's parents.
        if (!QFileInfo::exists(folder)) QDir(desktop).mkdir(title);
        // Checked again after mkdir, since creation may have failed or a plain file may already
        // bear the name; both cases fall back to the home folder.
        if (QFileInfo(folder).isDir()) return WithSeparator(folder);
    }
    return WithSeparator(home);
}

CParamTeamPanel::CParamTeamPanel(IShellFrame* frame, ICapturePageHost* page, QWidget* parent)
    : CPanelDialog(parent, QStringLiteral("Arial"), 8), m_frame(frame), m_page(page),
      m_pageWindow(page ? page->PageWindow() : nullptr)
{
    setObjectName(QStringLiteral("paramTeamPanel"));
    SetTemplateSize(132, 83);
    OnInitDialog();
}

CParamTeamPanel::~CParamTeamPanel()
{
    DestroyWindowHandle();
}

void CParamTeamPanel::OnInitDialog()
{
    SetBackgroundFile(QStringLiteral("panel_small_bg.bmp"));

    m_comboName = new CSkinComboBox(this);
    m_comboName->Create(CBS_DROPDOWN | WS_VISIBLE | WS_TABSTOP, RECT::fromQRect(MapDialogRect(19, 6, 93, 12)), this,
                        IDC_NAME);
    m_comboName->SetBitmaps(303, 300, 302, 301);
    m_comboName->SetShowText(FALSE);

    // The last field tells whether the button is shown. Hidden ones are still created and can be
    // found by id, but lack WS_VISIBLE and get a narrower width.
    const std::tuple<int, const char*, int, int, bool> buttons[] = {
        {IDC_SAVE, "Save", 12, 27, true},       {IDC_LOAD, "Load", 12, 47, true},
        {IDC_DELETE, "Delete", 12, 67, true},   {IDC_BACKUP, "Backup", 73, 27, true},
        {IDC_RECOVER, "Recover", 73, 47, true}, {IDC_BACKGROUND, "B.Ground", 3, 6, false},
        {IDC_FULL_SCREEN, "Full Scr.", 11, 6, false}};
    for (const auto& [id, text, x, y, shown] : buttons) {
        auto* b = new CSkinButton(this);
        const int width = shown ? 46 : (id == IDC_BACKGROUND ? 7 : 6);
        b->Create(QString::fromLatin1(text), BS_PUSHBUTTON | WS_TABSTOP | (shown ? WS_VISIBLE : 0),
                  RECT::fromQRect(MapDialogRect(x, y, width, 12)), this, id);
        b->SetBitmaps(194, 196, 195, 197, 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 4);
        if (!shown) b->hide();
    }
    connect(Button(IDC_SAVE), &QAbstractButton::clicked, this, [this] { OnSave(); });
    connect(Button(IDC_LOAD), &QAbstractButton::clicked, this, [this] { OnLoad(); });
    connect(Button(IDC_DELETE), &QAbstractButton::clicked, this, [this] { OnDelete(); });
    connect(Button(IDC_BACKUP), &QAbstractButton::clicked, this, [this] { OnBackup(); });
    connect(Button(IDC_RECOVER), &QAbstractButton::clicked, this, [this] { OnRecover(); });
    connect(Button(IDC_BACKGROUND), &QAbstractButton::clicked, this, [this] { ToggleBackground(); });

    // The order matters: UpdateControlStates may disable Delete, and FillTeamList enables it again
    // when teams exist.
    UpdateControlStates();
    FillTeamList();
}

CSkinButton* CParamTeamPanel::Button(int id) const
{
    return qobject_cast<CSkinButton*>(GetDlgItem(id));
}

// --- States and list ------------------------------------------------------------------------

void CParamTeamPanel::UpdateControlStates()
{
    const CameraMgrParameter mgr = ReadMgr();
    // Team actions need a camera that is present and playing. Backup and Recover work on a folder
    // and stay enabled regardless.
    const bool live = mgr.cameraType != CAMERA_TYPE_NONE && mgr.runState == RUN_STATE_PLAYING;
    for (int id : {IDC_SAVE, IDC_LOAD, IDC_DELETE, IDC_NAME})
        if (QWidget* w = GetDlgItem(id)) w->setEnabled(live);
    for (int id : {IDC_BACKUP, IDC_RECOVER})
        if (QWidget* w = GetDlgItem(id)) w->setEnabled(true);
    update();
}

void CParamTeamPanel::FillTeamList()
{
    CameraParameter param;
    OscuraGetCurParameter(&param);
    const CameraMgrParameter mgr = ReadMgr();
    m_comboName->ResetContent();
    if (QWidget* del = GetDlgItem(IDC_DELETE); del && mgr.teamCount > 0) del->setEnabled(true);
    // The reported count is capped by the size of the name array, so a larger count cannot index
    // past its end.
    const int count = std::min<int>(mgr.teamCount, static_cast<int>(mgr.teamNames.size()));
    for (int i = 0; i < count; ++i) m_comboName->AddString(mgr.teamNames[static_cast<size_t>(i)]);
    int selection = -1;
    for (int i = 0; i < count && i < static_cast<int>(mgr.teamSlot.size()); ++i) {
        // The current team is known by its slot, which need not equal its place in the list. With
        // slots 0, 2, 3 and current team 2, the second entry, index 1, is selected.
        if (mgr.teamSlot[static_cast<size_t>(i)] == param.currentTeam) {
            selection = i;
            break;
        }
    }
    m_comboName->SetCurSel(selection);
    if (selection < 0 && m_comboName->lineEdit()) m_comboName->lineEdit()->clear();
}

// Takes the text as typed, without trimming, so a name made of blanks counts as a name. An empty
// one is reported here, and callers just return.
bool CParamTeamPanel::TakeName(QString* name) const
{
    *name = m_comboName->lineEdit() ? m_comboName->lineEdit()->text() : m_comboName->currentText();
    if (name->isEmpty()) {
        AfxMessageBox(61523);
        return false;
    }
    return true;
}

// Returns the index the library's team calls expect, or -1. If two teams share a name, the first
// one is found.
int CParamTeamPanel::FindTeam(const CameraMgrParameter& mgr, const QString& name)
{
    const int count = std::min<int>(mgr.teamCount, static_cast<int>(mgr.teamNames.size()));
    for (int i = 0; i < count; ++i)
        if (mgr.teamNames[static_cast<size_t>(i)] == name) return i; // exact, case-sensitive
    return -1;
}

// --- Save, load, delete ---------------------------------------------------------------------

void CParamTeamPanel::OnSave()
{
    QString name;
    if (!TakeName(&name)) return;
    CameraMgrParameter mgr = ReadMgr();
    int index = FindTeam(mgr, name);
    if (index >= 0) {
        OscuraSetParamterTeamName(index, &name);
    } else {
        // The limit depends on the camera type and applies to new names alone; saving under an
        // existing name works even when the list is full.
        const int limit = mgr.cameraType == CAMERA_TYPE_SENSILO ? PARAM_TEAM_MAX : 4;
        // A refused add must not fall through to overwriting the last team.
        if (mgr.teamCount >= limit || OscuraAddParamterTeam(&name) != OSCU_OK) {
            AfxMessageBox(61525);
            return;
        }
        // The state is read again because the add changed the count. The new team is taken to be
        // the last: a count that rises from 3 to 4 gives index 3.
        mgr = ReadMgr();
        index = mgr.teamCount > 0 ? mgr.teamCount - 1 : 0;
    }
    const int saved = OscuraSaveParamterTeam(index);
    if (mgr.sensorKind != SENSOR_KIND_HD) {
        OscuraParameterApply();
        OscuraReadParamterTeam(index);
        // This configuration was read before the team was read back, so the one sent below is not
        // taken from the team just loaded. The File Save panel's version is preferred if it can
        // supply one.
        CaptureConfig config = mgr.capture;
        if (m_pageWindow && m_page) {
            auto& fileSave = m_page->Panels().fileSave;
            // A failed call may have left the configuration partly filled, so it is set back to
            // the library's copy.
            if (fileSave && !fileSave.role->GetCaptureConfig(&config)) config = mgr.capture;
        }
        OscuraSetCameraCaptureConfig(&config);
    }
    UpdateControlStates();
    FillTeamList();
    // The message reflects the save call alone; the list has been refreshed in either case.
    AfxMessageBox(saved == OSCU_OK ? 61524 : 61690);
}

void CParamTeamPanel::OnLoad()
{
    QString name;
    if (!TakeName(&name)) return;
    const int index = FindTeam(ReadMgr(), name);
    if (index < 0) {
        AfxMessageBox(61526);
        return;
    }
    OscuraReadParamterTeam(index);
    RefreshPageAfterLoad();
}

void CParamTeamPanel::OnDelete()
{
    QString name;
    if (!TakeName(&name)) return;
    const int index = FindTeam(ReadMgr(), name);
    if (index < 0) {
        AfxMessageBox(61527);
        return;
    }
    OscuraDelParamterTeam(index);
    UpdateControlStates();
    FillTeamList();
}

void CParamTeamPanel::RefreshPageAfterLoad()
{
    if (m_pageWindow && m_page) {
        m_page->RelayoutSections();
        m_page->RefreshAllPanels();
        m_page->ExpandSection(ICapturePageHost::SECTION_PARAMETER);
    }
    // Outside the page check, so the live toolbar follows the camera even when the page is gone.
    if (ILiveToolBarRole* bar = m_frame ? m_frame->Links().liveToolBar : nullptr) bar->SyncFromCamera();
}

// --- Backup and restore ---------------------------------------------------------------------

QString CParamTeamPanel::BrowseBackupFolder() const
{
    // Finding the start folder may create it on the desktop, even if the user then cancels. A
    // cancelled dialog gives an empty string, at which both callers stop without a message.
    const QString start =
        BackupStartFolder(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation), QDir::homePath(), AppTitle());
    const QString chosen = Ui().GetExistingDirectory(LumiqoString(61581), start);
    if (chosen.isEmpty()) return QString();
    return WithSeparator(chosen);
}

void CParamTeamPanel::OnBackup()
{
    const QString folder = BrowseBackupFolder();
    if (folder.isEmpty()) return;
    AfxMessageBox(OscuraBackupParameter(&folder) == OSCU_OK ? 61634 : 61635);
}

void CParamTeamPanel::OnRecover()
{
    const QString folder = BrowseBackupFolder();
    if (folder.isEmpty()) return;
    // A failed recovery leaves before any control is refilled, so the panels keep showing what
    // they had.
    if (OscuraRecoverParameter(&folder) != OSCU_OK) {
        AfxMessageBox(61637);
        return;
    }
    FillTeamList();
    // The File Save panel's copy would otherwise write the old configuration back
    // at the next capture.
    if (m_pageWindow && m_page)
        if (auto& fileSave = m_page->Panels().fileSave) fileSave.role->ReloadCaptureConfig();
    RefreshPageAfterLoad();
    // Shown last, once the list, the File Save panel's copy and the page have been brought up to
    // date.
    AfxMessageBox(61636);
}

// --- Background -------------------------------------------------------------------------------

void CParamTeamPanel::ToggleBackground()
{
    // The flag describes the background in force, so v is its opposite: black turns to kGrey,
    // anything else to 0. It is flipped at the end, after all targets have received the colour.
    const BYTE v = m_bBlackBackground ? kGrey : 0;
    if (m_frame) {
        if (ILivePreviewRole* preview = m_frame->Links().livePreview) {
            preview->SetBackgroundColor(v, v, v);
            preview->Invalidate();
        }
    }
    // The engine gets the colour even without a frame; the preview and the colour bars are reached
    // through the frame and are skipped when absent.
    Engine().SetBackgroundColor(v, v, v);
    if (m_frame) {
        if (CColorPanelDlg* first = m_frame->ColorBar(0)) {
            first->SetColor(v, v, v);
            first->SetInnerColor(149, 149, 149);
            first->SetLowerColor(kGrey, kGrey, kGrey);
            first->update();
        }
        if (CColorPanelDlg* third = m_frame->ColorBar(2)) {
            third->SetColor(v, v, v);
            third->update();
        }
    }
    m_bBlackBackground = m_bBlackBackground ? FALSE : TRUE;
}

LRESULT CParamTeamPanel::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Picking a name does not load that team; the user has to press Load. The message ends here
    // and does not reach the base class.
    if (message == WM_SKINCOMBO_SELCHANGE) return 0; // the name list: nothing further
    return CPanelDialog::OnWindowMessage(message, wParam, lParam);
}
