/*
 * Runs a small frameless tool window whose button leaves full screen and whose free area drags it.
 * OnExit toggles the preview first and then passes the resulting zoom to the engine, the tool bar
 * and the image view, so the order of its steps matters.
 */
#include "FullScreenExitWnd.h"

#include "LivePreviewWnd.h"
#include "MainFrame.h"

#include "app/ShellEngine.h"

#include "Oscura.h"

#include <QMouseEvent>

CFullScreenExitWnd::CFullScreenExitWnd(CLivePreviewWnd* preview) : CPanelDialog(preview), m_preview(preview)
{
    // A pop-up of its own over the full-screen picture.
    setParent(preview, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setObjectName(QStringLiteral("fullScreenExit"));
    SetTemplateSize(53, 26);
    OnInitDialog();
}

CFullScreenExitWnd::~CFullScreenExitWnd()
{
    DestroyWindowHandle();
}

void CFullScreenExitWnd::OnInitDialog()
{
    SetBackgroundFile(QStringLiteral("panel_small_bg.bmp"));
    m_btnExit.Create(QStringLiteral("Exit"), BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE,
                     RECT::fromQRect(MapDialogRect(3, 12, 46, 12)), this, IDC_EXIT);
    m_btnExit.SetBitmaps(194, 196, 195, 197, 0, 0, 0, 0, 4);
    connect(&m_btnExit, &QAbstractButton::clicked, this, [this] { OnExit(); });
}

void CFullScreenExitWnd::OnExit()
{
    CameraInfo info;
    OscuraGetParameterInfo(&info, 1);
    if (!m_preview) return;
    m_preview->ToggleFullScreen();
    // The frame and each of its links may be null, so each is tested before use.
    CMainFrame* frame = CMainFrame::GetMainFrame();
    ILiveOverlayRole* overlay = frame ? frame->Links().liveOverlay : nullptr;
    // For these two models the preview and its overlay both go to actual size, and the tool bar's
    // zoom text follows.
    if (info.modelId == CAMERA_MODEL_28 || info.modelId == CAMERA_MODEL_34) {
        m_preview->ZoomActualSize();
        if (overlay) overlay->ZoomActualSize();
        if (frame && frame->Links().liveToolBar) frame->Links().liveToolBar->SetZoomText(m_preview->GetZoom());
    }
    // Read only now, so the engine gets the zoom left by the toggle and by any change to actual
    // size.
    Engine().SetZoom(m_preview->GetZoom());
    if (frame) {
        if (IImageViewRole* view = frame->Links().imageView) view->UpdateScrollSizes();
        if (QWidget* view = frame->ImageView()) view->update();
    }
}

// Any point of the client area drags the window, as its caption would.
void CFullScreenExitWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        // The grip point within the window. Pressed at (120, 60) with the window at (100, 50), it
        // is (20, 10); moving the pointer to (150, 90) then puts the window at (130, 80).
        m_dragOffset = event->globalPosition().toPoint() - pos();
    }
    CPanelDialog::mousePressEvent(event);
}

void CFullScreenExitWnd::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging) move(event->globalPosition().toPoint() - m_dragOffset);
    CPanelDialog::mouseMoveEvent(event);
}

void CFullScreenExitWnd::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing any button ends the drag.
    m_dragging = false;
    CPanelDialog::mouseReleaseEvent(event);
}
