// A small borderless window that shows one picture with an image engine of its own:
// it zooms, fits, mirrors and flips the picture, scrolls it in steps of 10 pixels and
// lets the user push it around with the left button held. Nothing it does touches
// the main view's picture. The frame's comparison pane is one; the multi-image
// container holds two or four.
#pragma once

#include "app/ShellRoles.h"
#include "skin/PanelDialog.h"

class CImageEngine;
class QScrollBar;

class CImagePaneDlg : public CPanelDialog, public IComparisonPaneRole, public IImagePaneRole {
    Q_OBJECT
public:
    enum { IDD = 597, IDC_SURFACE = 1317 };
    static constexpr int kScrollUnit = 10;
    static constexpr float kDefaultZoom = 1.0f;
    // A drag glides one scroll unit per this many pixels between press and mouse.
    static constexpr int kGlideDivisor = 50;

    struct ScrollInfo {
        int min = 0;
        int max = 0;
        int page = 0;
        int pos = 0;
        // The largest position the bar can take.
        int MaxPos() const { return max - page + 1; }
        // The platform hides a bar whose page covers its range.
        bool Visible() const { return page <= max - min; }
    };

    // No engine until the window is created.
    explicit CImagePaneDlg(QWidget* parent = nullptr);
    ~CImagePaneDlg() override;

    // Creates the window as owner's child (the dialog's creation); the engine comes
    // with it. FALSE when the engine cannot be made.
    BOOL Create(QWidget* owner);

    // The engine's open, then a fit whatever the result; the engine's result (0 without
    // an engine). An empty path empties the pane.
    int OpenImageFile(const QString& path, BOOL readFileInfo) override;
    void CloseImage() override;
    void FitToWindow() override;
    void SetZoom(float zoom) override;
    // The engine's zoom; 1.0 without an engine.
    float GetZoom() const override;
    void Mirror() override;
    void Flip() override;
    // Opens the thumbnail strip's current picture; 0 when the list has none at that
    // index, the file is a video or raw dump, or it does not open.
    int OpenSelectedListImage() override;
    void UpdateLayout();
    void SetScrollRanges(int width, int height);
    CImageEngine* GetEngine() const override { return m_engine; }
    void RepaintNow() override;

    // Scroll bar messages (SB_* codes); trackPos is read for SB_THUMBTRACK.
    void OnHScroll(int code, int trackPos = 0);
    void OnVScroll(int code, int trackPos = 0);
    ScrollInfo GetScrollInfo(int bar) const { return m_scroll[bar]; }
    QWidget* Surface() const { return m_surface; }
    // The client area: the pane without its shown scroll bars.
    QRect ClientRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    friend class CPaneSurface;
    void OnScroll(int bar, int code, int trackPos);
    // Moves the picture (the surface) by dx, dy.
    void ScrollContent(int dx, int dy);
    void ApplyScrollBars();
    void OnScrollBarAction(int bar, int action);
    void SetScrollPos(int bar, int pos);
    void PaintSurface(QPainter& painter);

    CImageEngine* m_engine = nullptr;
    float m_zoom = kDefaultZoom;
    int m_dragStartX = 0;
    int m_dragStartY = 0;
    QWidget* m_surface = nullptr;
    QScrollBar* m_bars[2] = {nullptr, nullptr};
    ScrollInfo m_scroll[2];
    bool m_settingBars = false;
};
