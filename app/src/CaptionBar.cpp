/*
 * Builds the skinned bar across the top of the frame and turns its mouse events, button clicks and
 * menu commands into actions on the main window. The constructor creates the controls and then
 * watches the frame through an event filter, so the maximise button follows the frame's real
 * state. Qt mouse events are converted to Win32-style flags and points and passed to the OnLButton
 * and OnMouseMove handlers, which share the drag fields. Maximising or restoring refits the live
 * windows at once, and again on frame resizes while m_refitPending is set. Camera state is read
 * from the library at each use and is not cached here.
 */
#include "CaptionBar.h"

#include "DocumentOpener.h"
#include "LivePreviewWnd.h"
#include "MainFrame.h"
#include "ManageView.h"

#include "app/CapturePageHost.h"
#include "app/PageHosts.h"
#include "app/ShellMessages.h"

#include "Oscura.h"

#include "skin/SkinButton.h"
#include "skin/SkinComboBox.h"
#include "skin/SkinEdit.h"
#include "skin/SkinMenu.h"
#include "skin/SkinMessages.h"

#include "platform/Paths.h"
#include "platform/SkinResources.h"
#include "platform/StringTable.h"
#include "platform/UiServices.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>

namespace {

// Built on the first call and then shared, so BarHeight() can be asked before a bar exists.
const DialogUnits& TemplateUnits()
{
    static const DialogUnits units(QStringLiteral("Arial"), 9);
    return units;
}

bool PreviewRunning()
{
    CameraMgrParameter mgr;
    OscuraGetMgrParameter(&mgr);
    return mgr.runState == RUN_STATE_PLAYING;
}

// buttons() gives the buttons still held, which is what a move needs, since button() names none
// there. On the release of the left button the result is therefore 0.
UINT MouseFlags(const QMouseEvent* event)
{
    return (event->buttons() & Qt::LeftButton) ? MK_LBUTTON : 0;
}

POINT MousePoint(const QMouseEvent* event)
{
    return POINT::fromQPoint(event->position().toPoint());
}

} // namespace

// Worked example for 800 x 25: (25 - 20) / 2 + 3 = 5, so close is at (780, 5), maximise at (760,
// 5) and minimise at (740, 5). At height 15 the halving gives -2 and the top becomes 1.
CaptionButtonLayout ComputeCaptionButtons(int clientWidth, int clientHeight)
{
    CaptionButtonLayout l;
    // The halving truncates toward zero, as the integer division it always was.
    l.close = QRect(clientWidth - 20, (clientHeight - 20) / 2 + 3, 20, 20);
    l.maximize = QRect(l.close.left() - 20, l.close.top(), 14, 14);
    l.minimize = QRect(l.maximize.left() - 20, l.close.top(), 14, 14);
    return l;
}

// The event filter goes in after OnInitDialog() because it calls ShowMaximizeState(), which uses
// m_btnMaximize without a null check.
CCaptionBar::CCaptionBar(CMainFrame* frame)
    : CPanelDialog(frame, QStringLiteral("Arial"), 9), m_frame(frame)
{
    setObjectName(QStringLiteral("captionBar"));
    SetTemplateSize(434, 15);
    // Every move over the bar lays the frame out again, not only drags.
    setMouseTracking(true);
    OnInitDialog();
    if (m_frame) m_frame->installEventFilter(this);
}

// The filter is removed first, so the frame sends no more events to a bar being torn down. The
// help menu was created without a parent and is deleted by hand; the other controls are children
// of the bar.
CCaptionBar::~CCaptionBar()
{
    if (m_frame) m_frame->removeEventFilter(this);
    delete m_helpMenu;
    DestroyWindowHandle();
}

int CCaptionBar::BarHeight()
{
    // Must stay the same 15 units that the constructor passes to SetTemplateSize().
    return TemplateUnits().ToPixelsY(15);
}

void CCaptionBar::OnInitDialog()
{
    SetBackgroundFile(QStringLiteral("title_bg.bmp"));

    m_emblem = new QLabel(this);
    m_emblem->setObjectName(QStringLiteral("emblem"));
    const QRect emblemRect = MapDialogRect(1, 1, 14, 13);
    m_emblem->setGeometry(emblemRect);
    m_emblem->setPixmap(QPixmap::fromImage(LoadSkinBitmap(IDB_EMBLEM).scaled(emblemRect.size())));
    // Presses on the emblem go through to the bar, so the window can be dragged there too.
    m_emblem->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_combo = new CSkinComboBox(this);
    m_combo->Create(CBS_DROPDOWNLIST | WS_VISIBLE, RECT::fromQRect(MapDialogRect(30, 2, 94, 98)), this,
                    IDC_CAMERA_COMBO);
    m_combo->setObjectName(QStringLiteral("cameraCombo"));
    m_combo->SetBitmaps(624, 625, 627, 626);
    m_combo->SetCenterText(TRUE);

    // The name field covers part of the combo's area (units 50 to 125 against 30 to 124), so it
    // starts hidden.
    m_name = new CSkinEdit(this);
    m_name->Create(0, RECT::fromQRect(MapDialogRect(50, 3, 75, 12)), this, IDC_DEVICE_NAME);
    m_name->setObjectName(QStringLiteral("deviceName"));
    m_name->setReadOnly(true);
    m_name->SetBitmaps(368, 367);
    m_name->SetPassFocusOnClick(TRUE, nullptr);
    m_name->hide();

    // The id given here is the one Button() looks up; a new button needs an entry there as well.
    const auto makeButton = [this](int id, const QString& text, const QRect& rect, const char* name) {
        auto* b = new CSkinButton(this);
        b->Create(text, BS_PUSHBUTTON | WS_VISIBLE, RECT::fromQRect(rect), this, id);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    m_btnMeasure = makeButton(IDC_MEASURE, QStringLiteral("Measure"), MapDialogRect(136, 3, 38, 10), "measureButton");
    m_btnHelp = makeButton(IDC_HELP, QStringLiteral("Help"), MapDialogRect(181, 3, 32, 10), "helpButton");
    // The template places of the three window buttons end at 420 + 14 = 434, the template width.
    // They hold until resizeEvent() moves the buttons to their pixel places.
    m_btnMinimize = makeButton(IDC_MINIMIZE, QString(), MapDialogRect(390, 0, 14, 12), "minimizeButton");
    m_btnMaximize = makeButton(IDC_MAXIMIZE, QString(), MapDialogRect(405, 0, 14, 12), "maximizeButton");
    m_btnClose = makeButton(IDC_CLOSE, QString(), MapDialogRect(420, 0, 14, 12), "closeButton");

    m_btnMinimize->SetBitmaps(289, 286, 288, 287, 0, 0, SKIN_DRAW_STRETCH, 0, 4);
    m_btnClose->SetBitmaps(285, 282, 284, 283, 0, 0, SKIN_DRAW_STRETCH, 0, 4);
    m_btnHelp->SetBitmaps(292, 290, 291, 292, 0, 0, SKIN_DRAW_STRETCH, 0, 4);
    m_btnMeasure->SetBitmaps(660, 661, 662, 660, 0, 0, SKIN_DRAW_STRETCH, 0, 4);
    // The frame may already be maximised when the bar is built, so the first bitmaps come from its
    // state.
    ShowMaximizeState(IsMaximized());

    connect(m_btnClose, &QAbstractButton::clicked, this, [this] { OnClose(); });
    connect(m_btnMinimize, &QAbstractButton::clicked, this, [this] { OnMinimize(); });
    connect(m_btnMaximize, &QAbstractButton::clicked, this, [this] { OnMaximizeRestore(); });
    connect(m_btnHelp, &QAbstractButton::clicked, this, [this] { OnHelpMenu(); });
    connect(m_btnMeasure, &QAbstractButton::clicked, this, [this] { OnMeasure(); });

    BuildHelpMenu();
}

// The ids come back in OnWindowMessage() as WM_COMMAND: help and update are handled by the bar,
// About is passed to the frame.
void CCaptionBar::BuildHelpMenu()
{
    m_helpMenu = new CSkinMenu();
    m_helpMenu->setObjectName(QStringLiteral("helpMenu"));
    m_helpMenu->SetTextColor(RGB(0, 0, 0));
    m_helpMenu->SetBackColor(RGB(216, 220, 227));
    m_helpMenu->SetHighlightColor(RGB(178, 183, 190));
    m_helpMenu->SetHighlightTextColor(RGB(255, 255, 255));
    m_helpMenu->AppendItem(MF_OWNERDRAW, ID_HELP_DOCUMENT, LumiqoString(61482));
    m_helpMenu->AppendItem(MF_OWNERDRAW, ID_FILE_UPDATE, LumiqoString(61622));
    m_helpMenu->AppendItem(MF_OWNERDRAW, ID_APP_ABOUT, LumiqoString(61467));
}

// Returns null for an id that is not one of the five buttons, including the combo and the name
// field.
CSkinButton* CCaptionBar::Button(int id) const
{
    switch (id) {
    case IDC_MEASURE: return m_btnMeasure;
    case IDC_HELP: return m_btnHelp;
    case IDC_MINIMIZE: return m_btnMinimize;
    case IDC_MAXIMIZE: return m_btnMaximize;
    case IDC_CLOSE: return m_btnClose;
    default: return nullptr;
    }
}

// Changes the picture and nothing else; the window state is set by OnMaximizeRestore() or from
// outside.
void CCaptionBar::ShowMaximizeState(bool maximized)
{
    if (maximized) m_btnMaximize->SetBitmaps(331, 328, 330, 329, 0, 0, SKIN_DRAW_STRETCH, 0, 4);
    else m_btnMaximize->SetBitmaps(356, 355, 353, 354, 0, 0, SKIN_DRAW_STRETCH, 0, 0);
    m_btnMaximize->update();
}

// --- Window state ------------------------------------------------------------------------

BOOL CCaptionBar::IsMaximized() const
{
    // The window's own state: a window manager that maximises or restores the frame
    // by other means (a keyboard shortcut, a screen edge) is followed as well.
    return m_frame && m_frame->isMaximized() ? TRUE : FALSE;
}

// Packs the frame size as WM_SIZE does, width in the low word and height in the high word: 1280 x
// 800 gives 1280 and 800. The message is posted, so the frame handles it after the current handler
// has returned.
void CCaptionBar::PostFrameSize()
{
    if (!m_frame) return;
    PostMessage(m_frame->GetSafeHwnd(), WM_SIZE, 0, MAKELPARAM(WORD(m_frame->width()), WORD(m_frame->height())));
}

void CCaptionBar::OnMaximizeRestore()
{
    if (!m_frame || m_frame->IsFullScreen()) return;

    // The pages lay their sections out again for the new height.
    if (CManageView* pane = m_frame->GetManageView()) {
        // The cast yields null for a missing page or one that takes no messages, and that tab is
        // skipped.
        for (int tab = 0; tab < 3; ++tab) {
            if (auto* page = dynamic_cast<MessageReceiver*>(pane->Page(tab)))
                PostMessage(page->GetSafeHwnd(), WM_PANEL_TOGGLED, 0, 0);
        }
    }

    // The button is switched ahead of the window for a prompt response. The WindowStateChange
    // event later sets it again from the state the frame really reached.
    if (IsMaximized()) {
        ShowMaximizeState(false);
        m_frame->showNormal();
    } else {
        ShowMaximizeState(true);
        m_frame->showMaximized();
    }
    PostFrameSize();

    // This first refit uses whatever size the frame has now; eventFilter() repeats it for resizes
    // that come later.
    RefitLiveWindows();
    // The window system may resize the frame in steps and late: each resize within a
    // second of the request refits again.
    m_refitPending = true;
    QTimer::singleShot(1000, this, [this] { m_refitPending = false; });

    m_frame->update();
    if (QWidget* bar = m_frame->LiveToolBar()) bar->update();
}

// Does nothing without a frame, a sensor or a live preview. The overlay, comparison pane and
// toolbar are optional and are checked one by one.
void CCaptionBar::RefitLiveWindows()
{
    if (!m_frame) return;
    CameraMgrParameter mgr;
    OscuraGetMgrParameter(&mgr);
    if (mgr.sensorKind == SENSOR_KIND_NONE) return;
    const ShellLinks& links = m_frame->Links();
    ILivePreviewRole* preview = links.livePreview;
    if (!preview) return;
    preview->ZoomFit();
    preview->ApplyZoom();
    if (links.liveOverlay) {
        links.liveOverlay->ZoomFit();
        links.liveOverlay->UpdateScrollForImage();
    }
    // Read after ZoomFit() and ApplyZoom(), so the comparison pane and the toolbar text get the
    // fitted zoom and not the previous one.
    const float zoom = preview->GetZoom();
    if (links.comparisonPane) links.comparisonPane->SetZoom(zoom);
    if (links.liveToolBar) links.liveToolBar->SetZoomText(zoom);
}

void CCaptionBar::UpdateCameraState()
{
    m_combo->setEnabled(!PreviewRunning());
}

// The bar only observes the frame: the base class decides the result, and nothing is swallowed
// here.
bool CCaptionBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_frame) {
        if (event->type() == QEvent::WindowStateChange) {
            ShowMaximizeState(IsMaximized());
        } else if (event->type() == QEvent::Resize && m_refitPending) {
            // The frame has a new size after a maximise or restore; the refit runs
            // once the frame has laid its windows out for it.
            QMetaObject::invokeMethod(this, [this] { RefitLiveWindows(); }, Qt::QueuedConnection);
        }
    }
    return CPanelDialog::eventFilter(watched, event);
}

// --- Layout and mouse ------------------------------------------------------------------

void CCaptionBar::resizeEvent(QResizeEvent* event)
{
    CPanelDialog::resizeEvent(event);
    // A resize can arrive before OnInitDialog() has made the buttons. Close is created last of the
    // three, so once it exists the maximise button does too.
    if (!m_btnClose || !m_btnMinimize) return;
    const CaptionButtonLayout l = ComputeCaptionButtons(width(), height());
    m_btnClose->setGeometry(l.close);
    m_btnMaximize->setGeometry(l.maximize);
    m_btnMinimize->setGeometry(l.minimize);
}

// Both start points are kept in screen coordinates, because the bar moves along with the frame and
// its own coordinates shift during the drag.
void CCaptionBar::OnLButtonDown(UINT, POINT point)
{
    m_dragging = true;
    m_systemMove = false;
    m_dragStartGlobal = mapToGlobal(point.toQPoint());
    m_dragStartFrame = m_frame ? m_frame->pos() : QPoint();
}

void CCaptionBar::OnMouseMove(UINT flags, POINT point)
{
    // Mouse tracking brings moves without a button as well, so the flag is tested along with
    // m_dragging. A maximised frame is not dragged.
    if ((flags & MK_LBUTTON) && !IsMaximized() && m_frame && m_dragging && !m_systemMove) {
        // The window system moves the window with the mouse until the button is
        // released; where it cannot, the frame follows the mouse here.
        QWindow* window = m_frame->windowHandle();
        if (window && window->startSystemMove()) {
            // Set once the window system has taken over, so that later moves neither start a
            // second system move nor shift the frame by hand.
            m_systemMove = true;
        } else {
            // The offset is taken from the start of the drag, not from the last move, so errors
            // cannot add up. A press at (500, 10) with the frame at (100, 0) and the mouse now at
            // (530, 25) puts the frame at (130, 15).
            const QPoint global = mapToGlobal(point.toQPoint());
            m_frame->move(m_dragStartFrame + (global - m_dragStartGlobal));
        }
    }
    PostFrameSize();
}

void CCaptionBar::OnLButtonUp(UINT, POINT)
{
    m_dragging = false;
    m_systemMove = false;
    PostFrameSize();
}

// Uses the same path as the maximise button, so a double-click is ignored in full-screen mode as
// well.
void CCaptionBar::OnLButtonDblClk(UINT, POINT)
{
    m_dragging = false;
    OnMaximizeRestore();
}

void CCaptionBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) OnLButtonDown(MouseFlags(event), MousePoint(event));
    CPanelDialog::mousePressEvent(event);
}

void CCaptionBar::mouseMoveEvent(QMouseEvent* event)
{
    // Not filtered by button, unlike press and release, because OnMouseMove() also has work to do
    // for plain moves.
    OnMouseMove(MouseFlags(event), MousePoint(event));
    CPanelDialog::mouseMoveEvent(event);
}

void CCaptionBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) OnLButtonUp(MouseFlags(event), MousePoint(event));
    CPanelDialog::mouseReleaseEvent(event);
}

void CCaptionBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) OnLButtonDblClk(MouseFlags(event), MousePoint(event));
    CPanelDialog::mouseDoubleClickEvent(event);
}

// --- Commands ------------------------------------------------------------------------------

LRESULT CCaptionBar::OnCameraSelChange(WPARAM wParam, LPARAM)
{
    // Messages from other combos are ignored, and the camera is never switched while the preview
    // plays, even if a message arrives before the combo is disabled.
    if (static_cast<int>(wParam) != IDC_CAMERA_COMBO || PreviewRunning()) return 0;
    // The camera must be chosen before the refreshes below, so that the panels are updated for the
    // new camera and not the old one.
    OscuChoiceCamera(m_combo->GetCurSel());
    if (!m_frame) return 0;
    // The stopped picture was the old camera's: it must not pass for the new one's.
    if (CLivePreviewWnd* preview = m_frame->GetLivePreviewWnd()) preview->DrawSurface()->ClearFrame();
    const ShellLinks& links = m_frame->Links();
    if (links.mainControl) {
        links.mainControl->UpdateControlStates();
        links.mainControl->FillResolutionLists();
    }
    // The capture page and its panels may not exist yet, so each one is tested before its role is
    // used.
    if (ICapturePageHost* page = m_frame->CapturePageHost()) {
        CapturePanels& panels = page->Panels();
        if (panels.fileSave) panels.fileSave.role->UpdateButtonStates();
        if (panels.previewControl) panels.previewControl.role->UpdateControlStates();
    }
    if (IImagePageHost* image = m_frame->ImagePageHost()) image->RefreshPanels();
    if (links.liveToolBar) links.liveToolBar->UpdateControlStates();
    return 0;
}

void CCaptionBar::OnClose()
{
    // The frame's orderly close.
    if (m_frame) PostMessage(m_frame->GetSafeHwnd(), WM_CLOSE, 0, 0);
}

void CCaptionBar::OnMinimize()
{
    if (m_frame) m_frame->showMinimized();
}

void CCaptionBar::OnHelpMenu()
{
    // The menu opens at the lower left corner of the Help button, in screen coordinates.
    const QPoint corner = m_btnHelp->mapToGlobal(QPoint(0, m_btnHelp->height()));
    m_helpMenu->TrackPopupMenu(0, corner.x(), corner.y(), this);
}

// Toggles the palette. Its place is worked out again at each showing, so a palette the user moved
// returns to its default spot.
void CCaptionBar::OnMeasure()
{
    QWidget* palette = m_frame ? m_frame->MeasurePalette() : nullptr;
    if (!palette) return;
    if (palette->isVisible()) {
        palette->hide();
        return;
    }
    QWidget* pane = m_frame->GetManageView();
    // Six pixels right of the control pane and eight below the bar: a pane edge at 300 and a bar
    // bottom at 125 give (306, 133). Without a pane x is 6.
    const int x = (pane ? pane->mapToGlobal(QPoint(pane->width(), 0)).x() : 0) + 6;
    const int y = mapToGlobal(QPoint(0, height())).y() + 8;
    const QPoint place(x, y);
    // A top-level palette is moved in screen coordinates, a child palette in those of its parent.
    palette->move(palette->isWindow() ? place : palette->parentWidget()->mapFromGlobal(place));
    palette->show();
    palette->raise();
}

void CCaptionBar::OnHelp()
{
    OpenDocumentOrSay(GetAppPath() + LumiqoString(61483), 61511);
}

void CCaptionBar::OnUpdate()
{
    // The updater gets this program's full path as its one argument; an argument
    // list keeps a path with spaces whole.
    const QString updater = GetAppPath() + QStringLiteral("LumqUpdate");
    if (!Ui().StartProgram(updater, {QCoreApplication::applicationFilePath()})) AfxMessageBox(61535, MB_OK);
}

// Menu commands carry their id in the low word of wParam. Messages other than the combo's change
// and WM_COMMAND go to the base class.
LRESULT CCaptionBar::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SKINCOMBO_SELCHANGE:
        return OnCameraSelChange(wParam, lParam);
    case WM_COMMAND:
        switch (static_cast<UINT>(LOWORD(wParam))) {
        case ID_HELP_DOCUMENT: OnHelp(); return 0;
        case ID_FILE_UPDATE: OnUpdate(); return 0;
        default:
            // Not the bar's own: the command goes on to the application (About).
            if (m_frame) m_frame->OnAppCommand(static_cast<UINT>(LOWORD(wParam)));
            return 0;
        }
    default:
        return CPanelDialog::OnWindowMessage(message, wParam, lParam);
    }
}
