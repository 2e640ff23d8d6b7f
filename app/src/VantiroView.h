// The main image view: the scroll view in which the current still picture is shown,
// panned, cropped and measured. It keeps no picture of its own: the image engine
// draws, zooms, pans, crops and measures, and the view routes the mouse to it by the
// document's interaction mode. It owns the adjustment re-render thread.
#pragma once

#include "AdjustWorker.h"

#include "app/ShellRoles.h"

#include "engine/ViewGeometry.h"

#include "platform/WindowRegistry.h"

#include <QAbstractScrollArea>

class CImageEngine;
class CMainFrame;
class CSkinMenu;

class CVantiroView : public QAbstractScrollArea, public MessageReceiver, public IScrollView, public IImageViewRole {
    Q_OBJECT
public:
    // frame: the creating frame (its document, links and worker stops); may be null.
    explicit CVantiroView(CMainFrame* frame, QWidget* parent = nullptr);
    ~CVantiroView() override;

    // Scroll sizes from the picture's size times the zoom, then the zoom label.
    void UpdateScrollSizes() override;
    // The same without touching the tool bar.
    void OnUpdate();
    // Scroll sizes 100 x 100.
    void OnInitialUpdate();
    // The live overlay window, measured on during live video.
    void SetOverlayWindow(HWND overlay);

    // Command 32773 of the crop menu: crop to the selection and leave crop mode.
    void OnCropCommand();
    // The crop menu's commands and the print commands; TRUE when handled.
    BOOL OnCommand(UINT id);
    CSkinMenu* CropMenu() const { return m_cropMenu; }

    // The re-render thread (tests, the frame's close).
    CAdjustWorker& Worker() { return m_worker; }
    void StopWorker() { m_worker.Stop(); }
    bool IsCropTracking() const { return m_crop.active; }

    // --- IScrollView ----------------------------------------------------------------
    RECT GetViewClientRect() const override;
    POINT GetViewScrollPosition() const override;
    SIZE GetViewTotalSize() const override { return m_total; }
    void SetViewScrollPosition(POINT pos) override;
    void SetPanCursor() override;
    // The crop gesture here is event-driven (mouse press, moves, release, Esc), so
    // there is no modal loop to run: answers "cancelled" without tracking.
    BOOL TrackCropRect(POINT start, RECT& rect, int hit) override;

    // --- IImageViewRole: mouse input passed on by the live overlay ------------------
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnLButtonDblClk(UINT flags, POINT point) override;
    void OnMouseMove(UINT flags, POINT point) override;
    void SetScrollPos(int bar, int pos) override;

    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The crop rectangle being drawn out, moved or resized, in client pixels.
    struct CropGesture {
        bool active = false;
        bool moved = false;
        int hit = TRACKER_HIT_NOTHING; // the part grabbed; nothing: a fresh rubber band
        POINT start{};
        RECT origin{};
        RECT rect{};
    };

    void SetScrollSizes(SIZE total);
    void UpdateBars();
    int ViewMode() const;
    bool HasDocument() const;
    POINT OverlayOffset() const;
    const ShellLinks* Links() const;
    void SyncPalette();
    void RunRulerProperties();
    void CropAndLeaveCropMode();
    void OnAdjustDone();
    void OnScroll(int bar, int code);

    void BeginCropGesture(POINT point);
    void MoveCropGesture(POINT point);
    void EndCropGesture(bool tracked);

    void OnLButtonDown(POINT point);
    void OnMouseMove(POINT point, bool leftHeld);
    void OnLButtonUp(POINT point);
    void OnLButtonDblClk(POINT point);
    void OnRButtonDown(POINT point, const QPoint& globalPoint);

    CMainFrame* m_frame;
    CImageEngine* m_engine;
    CSkinMenu* m_cropMenu = nullptr;
    SIZE m_total{0, 0};
    bool m_updatingBars = false;
    CropGesture m_crop;
    CAdjustWorker m_worker;
};
