// The live preview: the window over the image area that shows the camera's live
// picture. It owns the drawing surface the camera library presents frames to, sizes
// and places that surface for fitting, zooming and scrolling, tells the library the
// rectangle to draw into, and turns the library's status messages into the frame
// rate read-out, the levels refresh, triggered captures and the focus meter.
#pragma once

#include "LiveWindowParts.h"

#include "app/ShellRoles.h"

#include "platform/WinCompat.h"
#include "platform/WinTimer.h"
#include "platform/WindowInterfaces.h"
#include "platform/WindowRegistry.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class CCapturePage;
class CFocusMeterBar;
class CFullScreenExitWnd;

// --- Geometry of the live picture (pure, shared with the tests) -------------------

struct LiveSurfaceRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const LiveSurfaceRect&, const LiveSurfaceRect&) = default;
};

// The whole image fitted into a client area with a 3-pixel margin: never enlarged,
// reduced by the real ratio below 2 and by a whole divisor from 2 on.
LiveSurfaceRect ComputeFitToWindow(int clientWidth, int clientHeight, int imageWidth, int imageHeight);
// The source rectangle fitted into the whole client area (full-screen switch); the
// surface is 2 pixels narrower than computed.
LiveSurfaceRect ComputeFitShowRect(int clientWidth, int clientHeight, int sourceWidth, int sourceHeight);
// One side of the zoomed surface: truncated, rounded down to a multiple of 4, never negative.
int ZoomedExtent(int size, float zoom);
// The zoom ladders; the factor itself when no step applies.
float NextZoomIn(float zoom);
float NextZoomOut(float zoom);
// The zoom that fits the image into the client, in whole 5 % steps, 1.0 when it fits.
float ComputeZoomFit(int clientWidth, int clientHeight, int imageWidth, int imageHeight);
// Meter position of a focus value: its square root, truncated.
int FocusMeterPosition(WPARAM focusValue);
// The image size from the library, 640 x 480 when it does not answer 1.
void LiveImageSize(int& width, int& height);

// --- The drawing surface -------------------------------------------------------------

// Child 146 of the preview: the library's display thread presents each converted
// frame here; the newest one is kept under a lock and painted on the GUI thread.
class CLiveDrawSurface : public QWidget, public MessageReceiver, public IDrawSurface {
    Q_OBJECT
public:
    enum { IDC_DRAW_SURFACE = 146 };

    explicit CLiveDrawSurface(QWidget* parent);
    ~CLiveDrawSurface() override;

    // IDrawSurface (any thread)
    void present(const QImage& frame) override;
    RECT surfaceClientRect() const override;
    RECT surfaceScreenRect() const override;

    // Colour painted where no frame lies.
    void SetBackground(const QColor& colour);
    // Frames handed over by the library and frames painted (tests, benchmark).
    long PresentedCount() const { return m_presented.load(); }
    long PaintedCount() const { return m_painted.load(); }
    // The newest frame (a shared copy).
    QImage CurrentFrame() const;
    // Forgets the shown frame (the surface shows its background again).
    void ClearFrame();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    mutable std::mutex m_lock;
    QImage m_frame;
    RECT m_client{};
    QColor m_background{189, 189, 189};
    std::atomic<bool> m_repaintQueued{false};
    std::atomic<long> m_presented{0};
    std::atomic<long> m_painted{0};
};

// --- The preview window ------------------------------------------------------------

class CLivePreviewWnd : public CLiveInputWidget, public MessageReceiver, public TimerHost, public ILivePreviewRole {
    Q_OBJECT
public:
    enum { IDD = 130, IDC_DISPLAY = 1213 };
    static constexpr int kScrollStep = 10;

    explicit CLivePreviewWnd(QWidget* parent);
    ~CLivePreviewWnd() override;

    // The window the library draws into and the display window handed to OscuraInit.
    CLiveDrawSurface* DrawSurface() const { return m_surface; }
    HWND DrawSurfaceHwnd() const override;
    HWND DisplayHwnd() const override;
    CFullScreenExitWnd* ExitWnd() const { return m_exitWnd; }

    void FitToWindow() override;
    void FitShowRectToWindow();
    void ApplyZoom() override;
    void ApplyZoomToShowRect() override;
    void UpdateScrollRanges(int width, int height);
    void ZoomIn();
    void ZoomOut();
    void ZoomActualSize() override;
    void ZoomFit() override;
    float GetZoom() const override { return m_fZoom; }
    void GetScrollState(int* horizontal, int* vertical) const override;
    QRect SurfaceScreenRect() const override;
    QRect WindowScreenRect() const override;
    void Invalidate() override { update(); }
    void ToggleFullScreen();
    void SetBackgroundColor(BYTE r, BYTE g, BYTE b) override;
    QColor BackgroundColor() const { return m_bgColor; }

    // The client area without the scroll bars.
    QRect ClientRect() const;
    // bar 0 horizontal, 1 vertical.
    using ScrollInfo = LiveScrollInfo;
    ScrollInfo GetScrollInfo(int bar) const { return m_bars->Info(bar); }
    bool IsScrollBarShown(int bar) const;

    // Handlers (callable from tests).
    LRESULT OnCameraNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnFocusValue(WPARAM wParam, LPARAM lParam);
    void OnHScroll(int code, int trackPos);
    void OnVScroll(int code, int trackPos);
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnMouseMove(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnLButtonDblClk(UINT flags, POINT point) override;
    // Esc: leaves full screen (and hands the zoom to the engine and the image view).
    void OnEscape();

    // Where the notifications go; found through the main frame unless set.
    void SetCapturePage(CCapturePage* page) { m_capturePage = page; }
    void SetFocusMeter(CFocusMeterBar* meter) { m_focusMeter = meter; }
    // Millisecond tick source of the rate pass-on (tests inject one).
    void SetTickSource(std::function<DWORD()> ticks);

    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR id) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    // Esc leaves full screen.
    void OnEscapeKey() override { OnEscape(); }

private:
    void OnInitDialog();
    // Moves the surface and tells the library its client rectangle.
    void PlaceSurface(int left, int top, int width, int height);
    void ApplyZoomFromSize(int width, int height);
    void ScrollContent(int dx, int dy);
    // False (and a repaint) while the camera does not preview.
    bool CanZoom();
    void ZoomTo(float zoom);
    int ViewMode() const;
    ILiveOverlayRole* Overlay() const;
    CCapturePage* CapturePage() const;
    CFocusMeterBar* FocusMeter() const;
    // The overlay's bar (or this window's own without an overlay).
    ScrollInfo DragBarInfo(int bar) const;
    // The picture was scrolled to pos: this window's bar and the overlay (its bar,
    // drawing and mouse offsets) follow.
    void SetDragBarPos(int bar, int pos);

    CLiveDrawSurface* m_surface = nullptr;
    QWidget* m_display = nullptr;
    QColor m_bgColor{189, 189, 189};
    CFullScreenExitWnd* m_exitWnd = nullptr;
    float m_fZoom = 1.0f;
    POINT m_ptAnchor{};
    int m_bVScroll = 0;
    int m_bHScroll = 0;
    int m_nDragStartH = 0;
    int m_nDragStartV = 0;
    DWORD m_dwLastRatePost = 0;
    std::mutex m_zoomLock;

    std::unique_ptr<CLiveScrollBars> m_bars;
    std::function<DWORD()> m_ticks;
    CCapturePage* m_capturePage = nullptr;
    CFocusMeterBar* m_focusMeter = nullptr;
};
