// Horizontal slider drawn from a channel bitmap, an optional second channel bitmap
// left of the thumb and a thumb bitmap with an optional transparent colour. It moves
// in whole steps of an integer range and posts WM_SKINSLIDER_MOVING while the thumb
// is dragged and WM_SKINSLIDER_MOVED on release and after each handled key.
// Without thumb bitmaps it shows as a progress bar.
#pragma once

#include "skin/SkinCommon.h"

#include <QImage>
#include <QRegion>
#include <QWidget>

// Take the transparent colour from a pixel of the bitmap itself.
constexpr COLORREF SKIN_KEY_FROM_PIXEL = 0xFF000000;

class CSkinSlider : public QWidget {
    Q_OBJECT
public:
    explicit CSkinSlider(QWidget* parent = nullptr);
    ~CSkinSlider() override;

    // Creates the control as a template would (rect in the parent's pixels).
    bool Create(DWORD style, const RECT& rect, QWidget* parent, int id);

    // Each end may be set alone; the position is kept inside the new range.
    void SetRangeMax(int max, BOOL redraw = FALSE);
    void SetRangeMin(int min, BOOL redraw = FALSE);
    void SetRange(int min, int max, BOOL redraw = FALSE);
    int GetRangeMin() const { return m_nRangeMin; }
    int GetRangeMax() const { return m_nRangeMax; }
    void SetPos(int pos);
    int GetPos() const { return m_nPosition; }
    void Enable(BOOL enable);
    BOOL IsSliderEnabled() const { return m_bEnabled; }
    bool IsDragging() const { return m_bDragging; }

    BOOL SetChannelBitmaps(UINT channelId, UINT activeId, BOOL transparent, COLORREF key, int x, int y);
    BOOL SetThumbBitmaps(UINT thumbId, UINT activeId, BOOL transparent, COLORREF key, int x, int y);

    // Thumb centre pixel of a position and position of a thumb centre pixel, both
    // truncating toward zero. An empty range or a channel no wider than the thumb
    // maps everything to the left end.
    int PosToPixel(int pos) const;
    int PixelToPos(int pixel) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // Only with the keyboard focus: otherwise the pane around it scrolls.
    void wheelEvent(QWheelEvent* event) override;

private:
    // Key pixels of bitmap become transparent (in Qt terms: the mask is the region
    // of the bitmap's other pixels, through which it is drawn).
    static void BuildMask(QImage& bitmap, QRegion& mask, COLORREF key, int x, int y);
    // A bitmap and its optional second bitmap with their masks; id 0 clears them.
    // False, with every slot empty, when one fails to load.
    static bool LoadPair(UINT id, UINT activeId, BOOL transparent, COLORREF key, int x, int y, QImage& bitmap,
                         QRegion& mask, QImage& active, QRegion& activeMask, BOOL& hasActive);
    void DrawBitmapPart(QPainter& p, int x, int y, int width, int height, const QImage& source, int sourceX,
                        int sourceY, const QRegion& mask, BOOL transparent);
    void Notify(UINT message);

    int m_nRangeMax = 100;
    int m_nRangeMin = 0;
    int m_nPosition = 0;
    int m_nPageSize = 20;
    QRect m_rcClient;
    int m_cxChannel = 0;
    int m_cyChannel = 0;
    int m_cxThumb = 0;
    int m_cyThumb = 0;
    int m_nDragOffset = 0;
    BOOL m_bHasActiveChannel = FALSE;
    BOOL m_bHasActiveThumb = FALSE;
    BOOL m_bChannelKeyed = FALSE;
    BOOL m_bThumbKeyed = FALSE;
    BOOL m_bHasThumb = FALSE;
    BOOL m_bHasChannel = FALSE;
    BOOL m_bDragging = FALSE;
    BOOL m_bEnabled = TRUE;
    QImage m_bmpChannel;
    QRegion m_bmpChannelMask;
    QImage m_bmpChannelOn;
    QRegion m_bmpChannelOnMask;
    QImage m_bmpThumb;
    QRegion m_bmpThumbMask;
    QImage m_bmpThumbOn;
    QRegion m_bmpThumbOnMask;
};
