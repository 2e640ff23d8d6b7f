/*
 * Implements a horizontal slider drawn from channel and thumb bitmaps, each with an optional
 * active version and a transparent key colour. The position is the one stored value; two
 * conversion methods turn it into the thumb's centre pixel and back, and painting and dragging
 * both go through them. Mouse, keys and wheel change the position through the clamping setter and
 * then notify the parent, with one message during a drag and another when a move is complete.
 * Loading bitmaps also sets the channel and thumb sizes on which the conversions depend.
 */
#include "skin/SkinSlider.h"

#include "skin/SkinMessages.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <climits>

CSkinSlider::CSkinSlider(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    m_rcClient = rect();
}

CSkinSlider::~CSkinSlider() = default;

bool CSkinSlider::Create(DWORD style, const RECT& rect, QWidget* parent, int id)
{
    // Reparenting hides the widget and resets its place, so geometry and visibility are set after
    // it.
    if (parent && parent != parentWidget()) setParent(parent);
    setGeometry(rect.toQRect());
    SetDlgCtrlID(this, id);
    setEnabled((style & WS_DISABLED) == 0);
    setVisible((style & WS_VISIBLE) != 0);
    return true;
}

void CSkinSlider::SetRangeMax(int max, BOOL redraw)
{
    m_nRangeMax = max;
    // Pulls the current position into the changed range.
    SetPos(m_nPosition);
    if (redraw) update();
}

void CSkinSlider::SetRangeMin(int min, BOOL redraw)
{
    m_nRangeMin = min;
    SetPos(m_nPosition);
    if (redraw) update();
}

void CSkinSlider::SetRange(int min, int max, BOOL redraw)
{
    // The position is clamped after each step, so the order can shape the result. Going from 0..10
    // at position 5 to 20..30, the first step moves it to 20 and the second leaves it there.
    SetRangeMin(min, FALSE);
    SetRangeMax(max, redraw);
}

void CSkinSlider::SetPos(int pos)
{
    // If the limits are crossed, the minimum wins. No message is sent from here, so code can set
    // the position without hearing its own change back.
    m_nPosition = std::max(std::min(pos, m_nRangeMax), m_nRangeMin);
    update();
}

void CSkinSlider::Enable(BOOL enable)
{
    // Mouse, key and paint code test this flag; QWidget's own enabled state is not touched here.
    m_bEnabled = enable;
    if (!enable && m_bDragging) {
        // The drag is dropped at once and no WM_SKINSLIDER_MOVED follows for it.
        m_bDragging = FALSE;
        if (QWidget::mouseGrabber() == this) releaseMouse();
    }
    update();
}

int CSkinSlider::PosToPixel(int pos) const
{
    // Taken in double because the distance between two far-apart int limits can overflow an int.
    const double span = static_cast<double>(m_nRangeMax) - m_nRangeMin;
    const int travel = m_cxChannel - m_cxThumb;
    if (span <= 0 || travel <= 0) return m_cxThumb / 2;
    // The result is the centre of the thumb, which stays half a thumb away from both ends. With
    // range 0..100, a channel of 110 and a thumb of 10, the travel is 100 and position 50 gives
    // pixel 55.
    return static_cast<int>((static_cast<double>(pos) - m_nRangeMin) / span * travel) + m_cxThumb / 2;
}

int CSkinSlider::PixelToPos(int pixel) const
{
    const double span = static_cast<double>(m_nRangeMax) - m_nRangeMin;
    const int travel = m_cxChannel - m_cxThumb;
    if (span <= 0 || travel <= 0) return m_nRangeMin;
    // The inverse of PosToPixel, with the fraction cut off. With range 0..10 and the same sizes,
    // pixel 59 gives 5.4 and thus position 5, whose own pixel is 55.
    return static_cast<int>(static_cast<double>(pixel - m_cxThumb / 2) / travel * span + m_nRangeMin);
}

void CSkinSlider::BuildMask(QImage& bitmap, QRegion& mask, COLORREF key, int x, int y)
{
    // Replaces the caller's image too, so that the picture drawn later is the one the mask was
    // made from.
    bitmap = bitmap.convertToFormat(QImage::Format_RGB32);
    QRgb keyRgb;
    if (key == SKIN_KEY_FROM_PIXEL) {
        if (!bitmap.valid(x, y)) {
            // No such pixel: nothing is transparent.
            mask = QRegion(bitmap.rect());
            return;
        }
        keyRgb = bitmap.pixel(x, y) | 0xFF000000u;
    } else {
        keyRgb = qRgb(GetRValue(key), GetGValue(key), GetBValue(key));
    }
    // The mask describes the part to be drawn, as DrawBitmapPart clips to it.
    mask = RegionFromMask(bitmap, RGB(qRed(keyRgb), qGreen(keyRgb), qBlue(keyRgb)));
}

bool CSkinSlider::LoadPair(UINT id, UINT activeId, BOOL transparent, COLORREF key, int x, int y, QImage& bitmap,
                          QRegion& mask, QImage& active, QRegion& activeMask, BOOL& hasActive)
{
    // Outputs are emptied first and filled at the very end, so a failed load leaves no half-set
    // pair behind.
    bitmap = QImage();
    mask = QRegion();
    active = QImage();
    activeMask = QRegion();
    hasActive = FALSE;
    // An id of 0 is a request for no bitmap and counts as success.
    if (id == 0) return true;
    QImage b = LoadSkinBitmapOrNull(id);
    QImage a = activeId ? LoadSkinBitmapOrNull(activeId) : QImage();
    // A second bitmap that fails takes the first one with it.
    if (b.isNull() || (activeId && a.isNull())) return false;
    if (transparent) {
        BuildMask(b, mask, key, x, y);
        if (!a.isNull()) BuildMask(a, activeMask, key, x, y);
    }
    bitmap = b;
    active = a;
    hasActive = activeId != 0;
    return true;
}

BOOL CSkinSlider::SetChannelBitmaps(UINT channelId, UINT activeId, BOOL transparent, COLORREF key, int x, int y)
{
    const bool loaded = LoadPair(channelId, activeId, transparent, key, x, y, m_bmpChannel, m_bmpChannelMask,
                                 m_bmpChannelOn, m_bmpChannelOnMask, m_bHasActiveChannel);
    // A removed and a failed channel end in the same state, with the widget's size standing in for
    // the bitmap's; only the return value tells them apart.
    if (!loaded || channelId == 0) {
        m_bHasChannel = FALSE;
        m_bChannelKeyed = FALSE;
        m_cxChannel = width();
        m_cyChannel = height();
        update();
        return loaded ? TRUE : FALSE;
    }
    m_cxChannel = m_bmpChannel.width();
    m_cyChannel = m_bmpChannel.height();
    // The widget takes the bitmap's size, so mouse coordinates are channel pixels without scaling.
    // m_rcClient must be read after this.
    resize(m_cxChannel, m_cyChannel);
    m_rcClient = rect();
    m_bChannelKeyed = transparent;
    m_bHasChannel = TRUE;
    update();
    return TRUE;
}

BOOL CSkinSlider::SetThumbBitmaps(UINT thumbId, UINT activeId, BOOL transparent, COLORREF key, int x, int y)
{
    const bool loaded = LoadPair(thumbId, activeId, transparent, key, x, y, m_bmpThumb, m_bmpThumbMask, m_bmpThumbOn,
                                 m_bmpThumbOnMask, m_bHasActiveThumb);
    if (!loaded || thumbId == 0) {
        m_bHasThumb = FALSE;
        m_bThumbKeyed = FALSE;
        // A thumb width of 0 lets the position travel over the full channel.
        m_cxThumb = m_cyThumb = 0;
        update();
        return loaded ? TRUE : FALSE;
    }
    m_cxThumb = m_bmpThumb.width();
    m_cyThumb = m_bmpThumb.height();
    // Without a channel bitmap the widget's own size becomes the track on which the thumb moves.
    if (!m_bHasChannel) {
        m_rcClient = rect();
        m_cxChannel = m_rcClient.width();
        m_cyChannel = m_rcClient.height();
    }
    m_bThumbKeyed = transparent;
    m_bHasThumb = TRUE;
    update();
    return TRUE;
}

QSize CSkinSlider::sizeHint() const
{
    return m_bHasChannel ? QSize(m_cxChannel, m_cyChannel) : QSize(162, 14);
}

void CSkinSlider::DrawBitmapPart(QPainter& p, int x, int y, int width, int height, const QImage& source,
                                 int sourceX, int sourceY, const QRegion& mask, BOOL transparent)
{
    if (source.isNull() || width <= 0 || height <= 0) return;
    p.save();
    // The mask is in bitmap coordinates and is moved to where the bitmap's origin would fall. A
    // channel part with x and sourceX both 40 needs no shift, while a thumb at x 50 with sourceX 0
    // shifts by 50.
    if (transparent) p.setClipRegion(mask.translated(x - sourceX, y - sourceY), Qt::IntersectClip);
    p.drawImage(QPoint(x, y), source, QRect(sourceX, sourceY, width, height));
    p.restore();
}

void CSkinSlider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect client = rect();
    // The buffer starts as what lies under the control when the channel is keyed
    // (the parent's painting), else as the plain background colour.
    if (!m_bChannelKeyed) p.fillRect(client, Qt::white);

    const int thumbPixel = PosToPixel(m_nPosition);
    if (m_bHasChannel) {
        // The channel is split at the thumb's centre: with the thumb at 55 in a channel of 110,
        // pixels 0 to 54 come from the active image and the rest from the normal one. A disabled
        // slider shows the normal image throughout.
        if (m_bHasActiveChannel && m_bEnabled) {
            DrawBitmapPart(p, thumbPixel, 0, m_cxChannel - thumbPixel, m_cyChannel, m_bmpChannel, thumbPixel, 0,
                           m_bmpChannelMask, m_bChannelKeyed);
            DrawBitmapPart(p, 0, 0, thumbPixel, m_cyChannel, m_bmpChannelOn, 0, 0, m_bmpChannelOnMask,
                           m_bChannelKeyed);
        } else {
            DrawBitmapPart(p, 0, 0, m_cxChannel, m_cyChannel, m_bmpChannel, 0, 0, m_bmpChannelMask,
                           m_bChannelKeyed);
        }
    }
    // A disabled slider shows no thumb at all.
    if (m_bHasThumb && m_bEnabled) {
        const bool active = m_bDragging && m_bHasActiveThumb;
        const QImage& thumb = active ? m_bmpThumbOn : m_bmpThumb;
        const QRegion& mask = active ? m_bmpThumbOnMask : m_bmpThumbMask;
        DrawBitmapPart(p, thumbPixel - m_cxThumb / 2, 0, m_cxThumb, m_cyThumb, thumb, 0, 0, mask, m_bThumbKeyed);
    }
}

void CSkinSlider::Notify(UINT message)
{
    // The position travels in the message, so the receiver gets the value at this moment even if
    // the thumb moves on before it is handled.
    PostToParent(this, message, static_cast<WPARAM>(GetDlgCtrlID(this)), static_cast<LPARAM>(m_nPosition));
}

void CSkinSlider::mousePressEvent(QMouseEvent* event)
{
    if (!m_bEnabled || event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    setFocus(Qt::MouseFocusReason);
    m_bDragging = TRUE;
    const int x = event->position().toPoint().x();
    const int thumbPixel = PosToPixel(m_nPosition);
    // Pressing on the thumb keeps the distance from its centre, so it does not jump. For a thumb
    // 10 wide at 55, a press at 58 stores 3; a press at 80 lies outside, stores 0 and brings the
    // centre to the pointer.
    m_nDragOffset = std::abs(x - thumbPixel) > m_cxThumb / 2 ? 0 : x - thumbPixel;
    // Moves the thumb to a press beside it by way of the drag code, which needs m_bDragging and
    // the offset to be set already.
    mouseMoveEvent(event);
    update();
    event->accept();
}

void CSkinSlider::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_bDragging || !m_bEnabled) return;
    const int lo = m_cxThumb / 2;
    // std::clamp needs lo not above hi, which a channel narrower than the thumb would break.
    const int hi = std::max(lo, m_cxChannel - m_cxThumb / 2);
    const int target = std::clamp(event->position().toPoint().x() - m_nDragOffset, lo, hi);
    // Pixels are compared, not positions, so a coarse range can repeat a message: with range 0..10
    // and a travel of 100, a pointer at 57 differs from pixel 55 but still gives position 5.
    if (target != PosToPixel(m_nPosition)) {
        SetPos(PixelToPos(target));
        Notify(WM_SKINSLIDER_MOVING);
    }
}

void CSkinSlider::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_bEnabled || event->button() != Qt::LeftButton) return;
    m_bDragging = FALSE;
    update();
    // Sent on release even if the position did not change, so it marks the end of a click as well
    // as of a drag.
    Notify(WM_SKINSLIDER_MOVED);
}

void CSkinSlider::keyPressEvent(QKeyEvent* event)
{
    if (!m_bEnabled) {
        event->accept();
        return;
    }
    // Wider than int, so that a page step near the int limits cannot overflow before the value is
    // clamped.
    long long pos = m_nPosition;
    switch (event->key()) {
    case Qt::Key_PageUp: pos -= m_nPageSize; break;
    case Qt::Key_PageDown: pos += m_nPageSize; break;
    case Qt::Key_End: pos = m_nRangeMax; break;
    case Qt::Key_Home: pos = m_nRangeMin; break;
    case Qt::Key_Left:
    case Qt::Key_Up: pos -= 1; break;
    case Qt::Key_Right:
    case Qt::Key_Down: pos += 1; break;
    // Other keys go to QWidget, which passes them on to the parent; no message is sent.
    default: QWidget::keyPressEvent(event); return;
    }
    SetPos(static_cast<int>(std::clamp<long long>(pos, INT_MIN, INT_MAX)));
    // Sent for each handled key, also when the position is already at the end of the range.
    Notify(WM_SKINSLIDER_MOVED);
    event->accept();
}

void CSkinSlider::focusInEvent(QFocusEvent* event)
{
    update();
    QWidget::focusInEvent(event);
}

void CSkinSlider::focusOutEvent(QFocusEvent* event)
{
    update();
    QWidget::focusOutEvent(event);
}

void CSkinSlider::wheelEvent(QWheelEvent* event)
{
    // Only the slider being worked with (it has the keyboard focus) takes the wheel,
    // a notch as an arrow key; otherwise the pane around it scrolls.
    const int dy = event->angleDelta().y();
    if (!hasFocus() || dy == 0) {
        event->ignore();
        return;
    }
    // The size of the turn is not used: one wheel event moves by 1, and turning up lowers the
    // position as the Up key does.
    QKeyEvent key(QEvent::KeyPress, dy > 0 ? Qt::Key_Up : Qt::Key_Down, Qt::NoModifier);
    keyPressEvent(&key);
    event->accept();
}
