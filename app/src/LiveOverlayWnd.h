// The live overlay: a see-through window lying exactly over the live preview, on
// which the image engine draws the cross ruler, the measurements and the crop
// tracker over live video (which the camera library paints itself). It paints with
// alpha into a cache that is rebuilt only when what it shows changes, never per
// video frame, and its input mask is the drawn pixels plus its scroll bars, so every
// click on an empty pixel falls through to the live preview below. Mouse input that
// reaches it goes on to the image view's handlers; its scroll bars move the overlay
// and the live picture together and keep the image view in step.
#pragma once

#include "LiveWindowParts.h"

#include "app/ShellMessages.h"
#include "app/ShellRoles.h"

#include "platform/WinCompat.h"
#include "platform/WindowRegistry.h"

#include <QImage>
#include <QRegion>
#include <QWidget>
#include <memory>
#include <mutex>

class CMainFrame;
class CLivePreviewWnd;

// --- Pure parts (shared with the tests and the benchmark) -------------------------------

// The overlay's own zoom ladder in: 0.2 and below go to 0.5 (the preview's step is at
// 0.3). The factor itself from 4.0 on. Its ladder out is the preview's NextZoomOut.
float NextOverlayZoomIn(float zoom);
// The factor that fits the image into the client, 1.0 when it fits; not rounded to
// 5 % steps as the preview's is.
float ComputeOverlayZoomFit(int clientWidth, int clientHeight, int imageWidth, int imageHeight);
// Cells of cell x cell pixels that hold any pixel that is not fully transparent.
QRegion DrawnRegion(const QImage& argb, int cell);
// The input mask of the overlay: the drawn cells and the scroll bars. Never an empty
// region (which would mean "no mask", the whole window): nothing drawn and no bars
// give a mask that takes no pixel of the window.
QRegion OverlayInputMask(const QRegion& drawn, const QRegion& bars);

class CLiveOverlayWnd : public CLiveInputWidget, public MessageReceiver, public ILiveOverlayRole {
    Q_OBJECT
public:
    enum { IDD = 658 };
    static constexpr UINT WM_RULER_CHANGED = ::WM_RULER_CHANGED;
    static constexpr int kScrollStep = 10;
    // Granularity of the input mask, pixels.
    static constexpr int kMaskCell = 4;

    // parent: the frame that lays it out; preview: the window it lies over.
    CLiveOverlayWnd(CMainFrame* frame, CLivePreviewWnd* preview);
    ~CLiveOverlayWnd() override;

    // --- Zoom and scroll ranges -------------------------------------------------------
    void ZoomIn();
    void ZoomOut();
    void ZoomActualSize() override;
    void ZoomFit() override;
    void ApplyZoom() override;
    void UpdateScrollForImage() override;
    void UpdateScrollRanges(int width, int height);
    float GetZoom() const { return m_fZoom; }
    // Whether it lies below the live preview among the frame's children.
    bool IsBelowPreview() const;
    void GetScrollNeeded(int* horizontal, int* vertical) const override;
    void GetScrollOffset(POINT* out) const override;
    POINT DrawOffset() const { return m_ptDraw; }

    // bar 0 horizontal, 1 vertical.
    void GetScrollInfo(int bar, int& min, int& max, int& page, int& pos, int& trackPos) const override;
    // The live picture was scrolled by the preview (wheel, drag): the bar, the
    // drawing and the mouse offsets follow, so measurements stay on the specimen.
    void SetScrollPos(int bar, int pos) override;
    bool IsScrollBarShown(int bar) const;
    // The client area without the scroll bars.
    QRect ClientRect() const;

    // --- Drawing ----------------------------------------------------------------------------
    // What the overlay shows has changed: the cache is rebuilt once, on the next turn
    // of the event loop or the next paint, whichever comes first.
    void Invalidate() override;
    // Hides QWidget::update for callers that name the overlay, and receives the
    // repaints the engine and the measurement library ask for by name ("update").
    using QWidget::update;
    Q_INVOKABLE void update();
    // Draws the overlay into its cache and sets the input mask now.
    void RebuildCache();
    bool IsCacheDirty() const { return m_dirty; }
    const QImage& Cache() const { return m_cache; }
    QRegion DrawnArea() const { return m_drawn; }
    // Cache rebuilds so far, and the paints with their time (tests, benchmark).
    long RebuildCount() const { return m_rebuilds; }
    long PaintCount() const { return m_paints; }
    double PaintMilliseconds() const { return double(m_paintNs) / 1e6; }

    // --- Handlers (callable from tests) -----------------------------------------------------
    void OnHScroll(int code, int trackPos);
    void OnVScroll(int code, int trackPos);
    void OnLButtonDblClk(UINT flags, POINT point) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnMouseMove(UINT flags, POINT point) override;
    LRESULT OnRulerChanged();
    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    // Keeps the overlay above the preview whenever the preview is restacked.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Esc leaves full screen as over the preview.
    void OnEscapeKey() override;

private:
    void OnInitDialog();
    void OnScroll(int bar, int code, int trackPos);
    // Drawing and mouse offsets (and the image view's scroll) from the bar's position.
    void FollowBar(int bar);
    // False (and a repaint) while the camera does not preview.
    bool CanZoom();
    void ZoomTo(float zoom);
    // The factor the scroll ranges are sized with: the live picture's.
    float RangeZoom() const;
    // Zoom in or out: ranges and offsets re-applied when the live picture's zoom changed.
    void FollowPreviewZoom();
    void ApplyInputMask();
    // repaint: the old and the new drawn cells are shown again (not from a paint).
    void DrawCache(bool repaint);
    void QueueRebuild();
    int ViewMode() const;
    IImageViewRole* ImageView() const;

    CMainFrame* m_frame;
    CLivePreviewWnd* m_preview;

    POINT m_ptDraw{};   // drawing offset, pixels: 10 x the scroll positions
    float m_fZoom = 1.0f;
    float m_fAppliedZoom = 0.0f; // the live picture's zoom the ranges were last sized for
    POINT m_ptScroll{}; // the same offset, read by the image view's mouse handlers
    int m_bVScroll = 0;
    int m_bHScroll = 0;
    std::mutex m_zoomLock; // held while scroll ranges are recomputed

    std::unique_ptr<CLiveScrollBars> m_bars;

    QImage m_cache;    // premultiplied ARGB of the client size; transparent where nothing is drawn
    QRegion m_drawn;   // cells of the cache that hold drawn pixels
    bool m_dirty = true;
    bool m_rebuildQueued = false;
    long m_rebuilds = 0;
    long m_paints = 0;
    long long m_paintNs = 0;
};
