#include "CapturePage.h"

#include "MainFrame.h"
#include "ScrollSteps.h"

#include "app/LiveMessages.h"

#include "Oscura.h"

#include "skin/CollapsiblePanelDlg.h"
#include "skin/SkinMessages.h"

#include "platform/Paths.h"
#include "platform/SkinResources.h"
#include "platform/StringTable.h"
#include "platform/UiServices.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

constexpr int kSectionX = 6;
constexpr int kSectionWidth = 198;
constexpr int kSectionGap = 5;
constexpr int kTopPanelX = 5;
constexpr int kTopPanelY = 22;
constexpr int kLogoCentre = 100;

const UINT kSectionCaptions[CCapturePage::SECTION_COUNT] = {61450, 61454, 61451, 61452, 61624, 61453};

} // namespace

CCapturePage::CCapturePage(CMainFrame* frame, QWidget* parent) : CPanelDialog(parent), m_frame(frame)
{
    setObjectName(QStringLiteral("capturePage"));
    SetTemplateSize(105, 184);
    OnInitDialog();
}

CCapturePage::~CCapturePage()
{
    DestroyWindowHandle();
}

void CCapturePage::OnInitDialog()
{
    // Background and the Check Update button.
    SetBackgroundFile(QStringLiteral("panel_bg.bmp"));

    m_logo = new QLabel(this);
    SetDlgCtrlID(m_logo, IDC_LOGO);
    const QImage logo = LoadSkinBitmap(640);
    m_logo->setPixmap(QPixmap::fromImage(logo));
    m_logo->resize(logo.isNull() ? QSize(60, 40) : logo.size());
    m_logo->setAttribute(Qt::WA_TransparentForMouseEvents); // the page handles the click

    m_maker = new QLabel(QStringLiteral("Korvane"), this);
    SetDlgCtrlID(m_maker, IDC_MAKER);
    m_maker->setAttribute(Qt::WA_TranslucentBackground);
    m_maker->setAutoFillBackground(false);

    m_btnCheckUpdate = new CSkinButton(this);
    const QImage normal = LoadSkinBitmap(639);
    const QSize buttonSize = normal.isNull() ? QSize(90, 23) : normal.size();
    m_btnCheckUpdate->Create(QStringLiteral("Check Update"), BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE,
                             RECT{0, 0, buttonSize.width(), buttonSize.height()}, this, IDC_CHECK_UPDATE);
    m_btnCheckUpdate->SetBitmaps(639, 636, 638, 637, 0, 0, SKIN_DRAW_STRETCH, 0, 4);
    connect(m_btnCheckUpdate, &QAbstractButton::clicked, this, [this] { OnCheckUpdate(); });

    m_bar = new QScrollBar(Qt::Vertical, this);
    m_bar->setObjectName(QStringLiteral("capturePageScrollBar"));
    connect(m_bar, &QAbstractSlider::actionTriggered, this, [this](int action) {
        if (m_settingBar) return;
        const int code = ScrollCodeOfSliderAction(action);
        const int track = m_bar->sliderPosition();
        OnVScroll(code, track);
        m_bar->setSliderPosition(m_scroll.pos);
    });

    // The camera library looks for the cameras again.
    OscuReflashCamera();

    // Six section frames in id order; their panels attach as they are created.
    for (int id = 0; id < SECTION_COUNT; ++id) {
        auto* section = new CCollapsiblePanelDlg(this);
        section->SetSectionId(id);
        section->SetCaption(LumiqoString(kSectionCaptions[id]));
        section->setGeometry(kSectionX, 0, kSectionWidth, section->GetHeaderHeight() + 2);
        section->show();
        section->SetExpanded(TRUE);
        if (id != SECTION_MAIN_CONTROL) section->SetExpanded(FALSE);
        m_sections.push_back(section);
    }
    LayoutSections();
}

CCollapsiblePanelDlg* CCapturePage::Section(int id) const
{
    return id >= 0 && id < static_cast<int>(m_sections.size()) ? m_sections[id] : nullptr;
}

void CCapturePage::AttachSectionPanel(int section, QWidget* panel)
{
    if (section < 0 || section >= SECTION_COUNT || !panel) return;
    // A section frame remembers its unfolded size the first time it folds, so the
    // frame that hosts the panel is made afresh with the panel's size.
    CCollapsiblePanelDlg* old = m_sections[section];
    const BOOL expanded = old ? old->IsExpanded() : (section == SECTION_MAIN_CONTROL);
    auto* frame = new CCollapsiblePanelDlg(this);
    frame->SetSectionId(section);
    frame->SetCaption(LumiqoString(kSectionCaptions[section]));
    panel->setParent(frame);
    const QSize panelSize = panel->size();
    panel->show();
    frame->setGeometry(kSectionX, old ? old->y() : 0, kSectionWidth, frame->GetHeaderHeight() + panelSize.height() + 2);
    frame->show();
    frame->SetExpanded(TRUE);
    frame->SetChild(panel);
    m_sections[section] = frame;
    if (!expanded) frame->SetExpanded(FALSE);
    if (old) {
        old->hide();
        old->deleteLater();
    }
    LayoutSections();
}

void CCapturePage::AttachTopPanels(QWidget* previewControl, QWidget* captureProgress)
{
    if (previewControl) {
        previewControl->setParent(this);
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

int CCapturePage::ClientWidth() const
{
    return std::max(0, width() - (m_bar ? m_bar->width() : 0));
}

int CCapturePage::ClientHeight() const
{
    return height();
}

void CCapturePage::resizeEvent(QResizeEvent* event)
{
    CPanelDialog::resizeEvent(event);
    if (m_bar) {
        const int w = m_bar->sizeHint().width();
        m_bar->setGeometry(width() - w, 0, w, height());
    }
    LayoutSections();
}

void CCapturePage::LayoutSections()
{
    if (m_sections.empty() || !m_logo) return;

    QWidget* progress = m_panels.captureProgress;
    QWidget* preview = m_panels.previewControl.window;
    if (progress) progress->move(kTopPanelX, kTopPanelY);
    if (preview) preview->move(kTopPanelX, kTopPanelY);

    int x = preview ? preview->x() : kSectionX;
    int y = preview ? preview->geometry().bottom() + 1 + kSectionGap : kSectionGap;
    for (CCollapsiblePanelDlg* section : m_sections) {
        if (!section) continue;
        section->move(x, y);
        x = section->x();
        y = section->y() + section->height() + kSectionGap;
    }
    const CCollapsiblePanelDlg* last = m_sections.back();
    const int lastBottom = last->y() + last->height();

    const int logoLeft = kLogoCentre - m_logo->width() / 2;
    int logoTop;
    // Content taller than the page: the logo follows the sections; otherwise it is
    // pinned to the bottom of the page.
    if (lastBottom + 80 > ClientHeight())
        logoTop = lastBottom + 30;
    else
        logoTop = ClientHeight() - 30 - m_logo->height();
    m_logo->move(logoLeft, logoTop);
    m_maker->setGeometry(logoLeft + m_logo->width() + 8, logoTop + 11, 150, 20);
    m_btnCheckUpdate->move(kLogoCentre - m_btnCheckUpdate->width() / 2, logoTop + m_logo->height() + 8);

    // Content height: logo bottom + button height + 10.
    SetScrollRange(logoTop + m_logo->height() + m_btnCheckUpdate->height() + 10);
    m_nScrollOffset = 0;
    update();
}

void CCapturePage::SetScrollRange(int contentHeight)
{
    m_scroll.min = 0;
    m_scroll.max = contentHeight / kScrollUnit - 1;
    m_scroll.page = ClientHeight() / kScrollUnit;
    m_scroll.pos = 0;
    m_bScrollNeeded = m_scroll.page <= m_scroll.max ? 1 : 0;
    if (m_bar) {
        m_settingBar = true;
        m_bar->setRange(0, std::max(0, m_scroll.max - m_scroll.page + 1));
        m_bar->setPageStep(std::max(1, m_scroll.page));
        m_bar->setValue(0);
        m_bar->setEnabled(m_bScrollNeeded != 0); // disabled rather than hidden
        m_settingBar = false;
    }
}

void CCapturePage::SetScrollPos(int pos)
{
    m_scroll.pos = pos;
    if (m_bar) {
        m_settingBar = true;
        m_bar->setValue(pos);
        m_settingBar = false;
    }
}

void CCapturePage::ScrollContent(int dy)
{
    if (dy == 0) return;
    for (QObject* child : children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w == m_bar || w->isWindow()) continue;
        w->move(w->x(), w->y() + dy);
    }
}

void CCapturePage::OnVScroll(int code, int trackPos)
{
    const int pos = m_scroll.pos;
    const int target = ScrollTarget(code, trackPos, m_scroll.min, m_scroll.max - m_scroll.page + 1, pos);
    if (target != pos) {
        ScrollContent((pos - target) * kScrollUnit);
        SetScrollPos(target);
    }
    m_nScrollOffset = m_scroll.pos * kScrollUnit;
    update();
}

void CCapturePage::wheelEvent(QWheelEvent* event)
{
    if (m_bScrollNeeded) OnVScroll(event->angleDelta().y() < 0 ? SB_LINEDOWN : SB_LINEUP, 0);
    event->accept();
}

LRESULT CCapturePage::OnPanelToggled(WPARAM, LPARAM)
{
    const int oldPos = m_scroll.pos;
    const int oldMax = m_scroll.max;
    SetScrollRange(10);
    update();
    LayoutSections();
    if (m_bScrollNeeded && m_scroll.max >= oldMax) {
        const int last = m_scroll.max - m_scroll.page + 1;
        const int pos = std::clamp(oldPos, m_scroll.min, std::max(m_scroll.min, last));
        ScrollContent(-pos * kScrollUnit);
        m_nScrollOffset = pos * kScrollUnit;
        SetScrollPos(pos);
    }
    return 0;
}

void CCapturePage::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_logo->geometry().contains(event->position().toPoint()))
        Ui().OpenDocument(LumiqoString(61576));
    CPanelDialog::mousePressEvent(event);
}

void CCapturePage::OnCheckUpdate()
{
    // The updater gets this program's full path as its one argument; an argument
    // list keeps a path with spaces whole.
    const QString updater = GetAppPath() + QStringLiteral("LumqUpdate");
    if (!Ui().StartProgram(updater, {QCoreApplication::applicationFilePath()})) AfxMessageBox(61535, MB_OK);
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

bool CCapturePage::IsLive() const
{
    CameraMgrParameter mgr;
    OscuraGetMgrParameter(&mgr);
    return mgr.runState == RUN_STATE_PLAYING;
}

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
        if (feederRunning && mgr.capture.isLapse) {
            fileSave.role->QueueSavedPath(name);
        } else {
            const ShellLinks* links = m_frame ? &m_frame->Links() : nullptr;
            if (links && links->thumbnailList) {
                links->thumbnailList->ShowProgressBar(TRUE);
                links->thumbnailList->AddFile(name, TRUE);
            }
            if (links && links->thumbnailBar) links->thumbnailBar->RefreshList();
            PostMessage(m_panels.captureProgressWnd, WM_CAPTURE_BAR_SET, 0, 0);
        }
    }

    if (kind == CAPTURE_SAVED_LAST || kind == CAPTURE_SAVED_REFUSED) {
        const bool feederRunning = fileSave && fileSave.role->IsFeederRunning();
        if (!feederRunning) RestoreAfterCapture(live);
        if (fileSave) fileSave.role->SetVideoButtonIdle(live);
    }

    if (preview) preview.window->update();
    if (fileSave) fileSave.window->update();
    return 0;
}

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

    const bool feederShows = fileSave && fileSave.role->IsFeederRunning() && cfg.isLapse;
    if (!feederShows) {
        if (auto& p = m_panels.previewControl) p.role->SetCounterText(text);
        if (fileSave) fileSave.role->SetCounterText(text);
    }
    return 0;
}

LRESULT CCapturePage::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PANEL_TOGGLED:
        return OnPanelToggled(wParam, lParam);
    case WM_CAPTURE_SAVED:
        return OnCaptureSaved(wParam, lParam);
    case WM_CAPTURE_PROGRESS:
        return OnCaptureProgress(wParam, lParam);
    case WM_VSCROLL:
        OnVScroll(static_cast<int>(wParam & 0xFFFF), static_cast<int>(wParam >> 16));
        return 0;
    default:
        return CPanelDialog::OnWindowMessage(message, wParam, lParam);
    }
}
