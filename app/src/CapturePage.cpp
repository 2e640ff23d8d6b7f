/*
 * Runs the capture page: it builds the collapsible sections, takes in the camera panels as they
 * are attached, and passes the library's capture messages on to them. OnWindowMessage() sends
 * saved pictures to OnCaptureSaved() and progress to OnCaptureProgress(). Both read the current
 * capture settings from the library and then update whichever panels are present in m_panels.
 * During a lapse series with the feeder running, file names and counter text are left to the file
 * save panel.
 */
#include "CapturePage.h"

#include "MainFrame.h"

#include "app/CaptureListing.h"
#include "app/LiveMessages.h"

#include "Oscura.h"

#include "skin/CollapsiblePanelDlg.h"

#include "platform/StringTable.h"

namespace {

constexpr int kTopPanelX = 5;
constexpr int kTopPanelY = 22;

// Indexed by section id, so the order must match the section constants.
const UINT kSectionCaptions[CCapturePage::SECTION_COUNT] = {61450, 61454, 61451, 61452, 61624, 61453};

} // namespace

CCapturePage::CCapturePage(CMainFrame* frame, QWidget* parent)
    : CControlPage(parent, QStringLiteral("capturePage"), 105, 184), m_frame(frame)
{
    OnInitDialog();
}

CCapturePage::~CCapturePage()
{
    DestroyWindowHandle();
}

void CCapturePage::OnInitDialog()
{
    CreatePageControls();

    // The camera library looks for the cameras again.
    OscuReflashCamera();

    // Six section frames in id order; their panels attach as they are created.
    for (int id = 0; id < SECTION_COUNT; ++id) {
        CCollapsiblePanelDlg* section = CreateSection(id, LumiqoString(kSectionCaptions[id]));
        // Folding changes a section's height, which is why LayoutSections() runs once after the
        // loop.
        if (id != SECTION_MAIN_CONTROL) section->SetExpanded(FALSE);
    }
    LayoutSections();
}

void CCapturePage::AttachSectionPanel(int section, QWidget* panel)
{
    // An id out of range is ignored and the panel stays with its caller.
    if (section < 0 || section >= SECTION_COUNT) return;
    AttachPanel(section, panel);
}

// Either argument may be null, so the two panels can be attached in separate calls. Only the
// windows are stored here, not the preview control's role.
void CCapturePage::AttachTopPanels(QWidget* previewControl, QWidget* captureProgress)
{
    if (previewControl) {
        previewControl->setParent(this);
        // setParent() hides a widget, so it has to be shown again.
        previewControl->show();
        m_panels.previewControl.window = previewControl;
    }
    if (captureProgress) {
        captureProgress->setParent(this);
        captureProgress->hide();
        m_panels.captureProgress = captureProgress;
    }
    LayoutSections();
}

// Both panels share one spot; RestoreAfterCapture() hides the progress panel and shows the preview
// control there. The returned point is where the first section starts.
QPoint CCapturePage::PlaceTopPanels()
{
    QWidget* progress = m_panels.captureProgress;
    QWidget* preview = m_panels.previewControl.window;
    if (progress) progress->move(kTopPanelX, kTopPanelY);
    if (preview) preview->move(kTopPanelX, kTopPanelY);
    // Section 0 goes 5 px below the preview control panel.
    if (preview) return QPoint(preview->x(), preview->geometry().bottom() + 1 + kSectionGap);
    return QPoint(kSectionX, kSectionGap);
}

// --- The camera panels --------------------------------------------------------------

void CCapturePage::RefreshAllPanels()
{
    // Panels arrive one by one; each refresh skips the panels not built yet.
    if (auto& p = m_panels.previewControl) p.role->UpdateControlStates();
    if (auto& p = m_panels.mainControl) {
        p.role->UpdateControlStates();
        p.role->UpdateWhiteBalanceState();
        p.role->FillResolutionLists();
    }
    // The range is set up before the camera's values are loaded, so they meet controls already
    // fitted to them.
    if (auto& p = m_panels.exposure) {
        p.role->SetupExposureRange();
        p.role->LoadFromCamera();
        p.role->RefreshFromCamera();
    }
    if (auto& p = m_panels.colorControl) {
        p.role->UpdateControlStates();
        p.role->LoadFromCamera();
        p.role->ShowValues();
    }
    if (auto& p = m_panels.fluoMode) {
        p.role->UpdateControlStates();
        p.role->RefreshTemperature();
        p.role->LoadFromCamera();
    }
    if (auto& p = m_panels.paramTeam) {
        p.role->UpdateControlStates();
        p.role->FillTeamList();
    }
    if (auto& p = m_panels.fileSave) p.role->UpdateButtonStates();
}

void CCapturePage::ExpandSection(int section)
{
    if (CCollapsiblePanelDlg* s = Section(section)) s->SetExpanded(TRUE);
}

bool CCapturePage::IsLive() const
{
    CameraMgrParameter mgr;
    OscuraGetMgrParameter(&mgr);
    return mgr.runState == RUN_STATE_PLAYING;
}

// The caller passes live as it read it at the start of its message; the capture button is enabled
// only if the preview was playing then.
void CCapturePage::RestoreAfterCapture(bool live)
{
    PostMessage(m_panels.captureProgressWnd, WM_CAPTURE_BAR_STOP, 0, 0);
    if (m_panels.captureProgress) m_panels.captureProgress->hide();
    if (auto& p = m_panels.previewControl) {
        p.role->ShowFrameRateLabels(TRUE);
        p.window->show();
        p.role->EnableCaptureButton(live);
        p.role->ShowCounterLabel(FALSE);
    }
    if (auto& p = m_panels.fileSave) p.role->ShowCounterLabel(FALSE);
}

// wParam selects the file name in the library and lParam tells what kind of save this is. The
// steps are not exclusive: the end of a recording releases the capture first and then still lists
// its file below.
LRESULT CCapturePage::OnCaptureSaved(WPARAM wParam, LPARAM lParam)
{
    QString name;
    OscuraGetSaveImageFileName(&name, static_cast<int>(wParam));
    CameraMgrParameter mgr;
    OscuraGetMgrParameter(&mgr);
    const bool live = mgr.runState == RUN_STATE_PLAYING;
    const int kind = static_cast<int>(lParam);
    auto& fileSave = m_panels.fileSave;
    auto& preview = m_panels.previewControl;

    if (kind == CAPTURE_SAVED_RECORD_END) {
        if (preview) {
            preview.role->ShowCounterLabel(FALSE);
            preview.window->repaint();
        }
        OscuraReleaseCapture();
        if (fileSave) {
            fileSave.role->SetVideoButtonIdle(live);
            fileSave.role->ShowCounterLabel(FALSE);
        }
        if (preview) preview.role->EnableCaptureButton(live);
    }

    // A name the library could not give is never listed.
    if (kind != CAPTURE_SAVED_REFUSED && !name.isEmpty()) {
        const bool feederRunning = fileSave && fileSave.role->IsFeederRunning();
        // While the feeder runs a lapse series the name is queued with the file save panel, and
        // the thumbnail list is not touched from here.
        if (feederRunning && mgr.capture.isLapse) {
            fileSave.role->QueueSavedPath(name);
        } else {
            const ShellLinks* links = m_frame ? &m_frame->Links() : nullptr;
            if (links) ListCapturedFile(links->thumbnailList, name);
            if (links && links->thumbnailBar) links->thumbnailBar->RefreshList();
            PostMessage(m_panels.captureProgressWnd, WM_CAPTURE_BAR_SET, 0, 0);
        }
    }

    // A refused save ends the series just as the last picture does, otherwise the progress display
    // would stay open.
    if (kind == CAPTURE_SAVED_LAST || kind == CAPTURE_SAVED_REFUSED) {
        const bool feederRunning = fileSave && fileSave.role->IsFeederRunning();
        if (!feederRunning) RestoreAfterCapture(live);
        else fileSave.role->EndSeries(); // a series that ended short closes too
        if (fileSave) fileSave.role->SetVideoButtonIdle(live);
    }

    if (preview) preview.window->update();
    if (fileSave) fileSave.window->update();
    return 0;
}

// wParam counts from zero. For pictures, value 4 of 10 shows "5 / 10" and sets the picture counter
// to 5; a timed or manual recording shows the value unchanged, so 12 gives "12S".
LRESULT CCapturePage::OnCaptureProgress(WPARAM wParam, LPARAM)
{
    CameraMgrParameter mgr;
    OscuraGetMgrParameter(&mgr);
    const CaptureConfig& cfg = mgr.capture;
    const int value = static_cast<int>(wParam);
    auto& fileSave = m_panels.fileSave;
    if (fileSave) fileSave.role->SetPictureCounter(value + 1);

    QString text;
    const bool video = cfg.captureType == CAPTURE_FILE_AVI;
    if (video && (cfg.isTimeRecord || cfg.isManual))
        text = QStringLiteral("%1S").arg(value);
    else
        text = QStringLiteral("%1 / %2").arg(value + 1).arg(video ? cfg.aviFrame : static_cast<int>(cfg.count));

    // In a lapse series with the feeder running the counter text is not overwritten here, though
    // the picture counter above is still set.
    const bool feederShows = fileSave && fileSave.role->IsFeederRunning() && cfg.isLapse;
    if (!feederShows) {
        if (auto& p = m_panels.previewControl) p.role->SetCounterText(text);
        if (fileSave) fileSave.role->SetCounterText(text);
    }
    return 0;
}

// Both capture messages end here; anything else belongs to the base page.
LRESULT CCapturePage::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CAPTURE_SAVED:
        return OnCaptureSaved(wParam, lParam);
    case WM_CAPTURE_PROGRESS:
        return OnCaptureProgress(wParam, lParam);
    default:
        return CControlPage::OnWindowMessage(message, wParam, lParam);
    }
}
