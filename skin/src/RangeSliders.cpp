/*
 * Implements sliders whose two or three thumbs hang below a bar bitmap and pick values from one
 * range. CreateBase loads the pictures, FitBar scales the bar to the control, and PlaceThumb turns
 * values into pixels. Mouse handling goes the other way, from pixels to values, then stores them
 * through SetLowHigh or SetMiddleBase and posts a message to the parent. The thumbs ignore the
 * mouse, so the slider itself decides which one is grabbed. The two derived classes only supply
 * ids, a message and starting values.
 */
#include "skin/RangeSliders.h"

#include "skin/SkinMessages.h"

#include "platform/SkinResources.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

CBitmapStatic::CBitmapStatic(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CBitmapStatic::SetBitmap(const QImage& bitmap)
{
    m_bitmap = bitmap;
    // The widget takes the bitmap's size, and the thumb arithmetic relies on width() being the
    // picture's width.
    resize(bitmap.size());
    update();
}

void CBitmapStatic::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(QPoint(0, 0), m_bitmap);
}

CRangeSliderBase::CRangeSliderBase(int initialMiddle, UINT notifyMessage, std::array<int, 4> childIds, QWidget* parent)
    : QWidget(parent), m_bar(this), m_lowThumb(this), m_highThumb(this), m_middleThumb(this), m_middle(initialMiddle),
      m_notifyMessage(notifyMessage)
{
    SetDlgCtrlID(&m_bar, childIds[0]);
    SetDlgCtrlID(&m_lowThumb, childIds[1]);
    SetDlgCtrlID(&m_highThumb, childIds[2]);
    SetDlgCtrlID(&m_middleThumb, childIds[3]);
    // Stays hidden unless CreateBase is asked for a middle thumb.
    m_middleThumb.hide();
}

// All ids are checked and all needed bitmaps loaded before anything is changed, so a FALSE return
// leaves the control as it was.
BOOL CRangeSliderBase::CreateBase(QWidget* parent, const RECT& rect, UINT id, UINT barBitmap, UINT lowBitmap,
                                  UINT highBitmap, UINT middleBitmap, bool withMiddle)
{
    if (!barBitmap || !lowBitmap || !highBitmap || (withMiddle && !middleBitmap)) return FALSE;
    const QImage bar = LoadSkinBitmapOrNull(barBitmap);
    const QImage low = LoadSkinBitmapOrNull(lowBitmap);
    const QImage high = LoadSkinBitmapOrNull(highBitmap);
    const QImage middle = withMiddle ? LoadSkinBitmapOrNull(middleBitmap) : QImage();
    if (bar.isNull() || low.isNull() || high.isNull() || (withMiddle && middle.isNull())) return FALSE;

    // Qt hides a widget when its parent changes, which is one reason for the show() at the end.
    if (parent && parent != parentWidget()) setParent(parent);
    setGeometry(rect.toQRect());
    SetDlgCtrlID(this, static_cast<int>(id));
    m_background = LoadSkinFile(QStringLiteral("panel_small_bg.bmp"));

    // The unscaled bar is kept, and FitBar scales from it each time, so repeated resizing does not
    // wear the picture down.
    m_barBitmap = bar;
    m_lowThumb.SetBitmap(low);
    m_highThumb.SetBitmap(high);
    m_lowThumb.move(0, bar.height());
    m_highThumb.move(bar.width(), bar.height());
    m_hasMiddle = withMiddle;
    if (withMiddle) {
        m_middleThumb.SetBitmap(middle);
        m_middleThumb.move(bar.width() / 2, bar.height());
        m_middleThumb.show();
    }
    FitBar();
    show();
    return TRUE;
}

// With thumbs 11 wide, 5 pixels stay free on the left and 6 on the right: a control of 200 gets a
// bar of 189. A bar is never stretched beyond its bitmap, nor made narrower than one pixel.
int CRangeSliderBase::BarWidthFor(int controlWidth) const
{
    // A thumb is centred on its value, so half a thumb must stay free at both ends
    // of the bar for the end values to lie inside the control.
    const int lowHalf = m_lowThumb.width() / 2;
    const int highRest = m_highThumb.width() - m_highThumb.width() / 2;
    return std::clamp(controlWidth - lowHalf - highRest, 1, std::max(1, m_barBitmap.width()));
}

void CRangeSliderBase::FitBar()
{
    // Resize events can arrive before CreateBase has stored a bar, for example from its own
    // setGeometry call.
    if (m_barBitmap.isNull()) return;
    const int barWidth = BarWidthFor(width());
    m_bar.SetBitmap(barWidth == m_barBitmap.width()
                        ? m_barBitmap
                        : m_barBitmap.scaled(barWidth, m_barBitmap.height(), Qt::IgnoreAspectRatio,
                                             Qt::SmoothTransformation));
    m_bar.move(m_lowThumb.width() / 2, 0);
    // An empty range has no proportion to place thumbs by, so they stay where they are.
    if (m_rangeMax > m_rangeMin) {
        PlaceThumb(m_lowThumb, m_low);
        PlaceThumb(m_highThumb, m_high);
        if (m_hasMiddle) PlaceThumb(m_middleThumb, m_middle);
    }
}

// The reverse of BarWidthFor: a bar wanted at 20 and 189 wide, with thumbs of 11, puts the control
// at 15 with a width of 200. The resulting resize fits the bar, which still cannot exceed its
// bitmap.
void CRangeSliderBase::AlignBarWith(int left, int barWidth)
{
    const int lowHalf = m_lowThumb.width() / 2;
    const int highRest = m_highThumb.width() - m_highThumb.width() / 2;
    setGeometry(left - lowHalf, y(), barWidth + lowHalf + highRest, height());
}

void CRangeSliderBase::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FitBar();
}

// The maximum is never below 0 and the minimum never above the maximum, so 10 and -5 become 0 and
// 0. The values are reset to the new ends and centre: -5 to 10 puts the middle at 2. Thumbs move
// only at the next FitBar, SetLowHigh or SetMiddleBase.
void CRangeSliderBase::SetRange(int min, int max)
{
    m_rangeMin = std::min(min, std::max(max, 0));
    m_rangeMax = std::max(max, 0);
    m_low = m_rangeMin;
    m_high = m_rangeMax;
    m_middle = m_rangeMin + (m_rangeMax - m_rangeMin) / 2;
}

void CRangeSliderBase::PlaceThumb(CBitmapStatic& thumb, int value)
{
    const QRect bar = m_bar.geometry();
    const int span = m_rangeMax - m_rangeMin;
    const int half = thumb.width() / 2;
    // In proportion to the bar: a bar of the span's width (or one more) puts each
    // value on its own pixel, and a narrower bar keeps every value on it.
    const int offset = span > 0 ? static_cast<int>(static_cast<long long>(value - m_rangeMin) * bar.width() / span) : 0;
    // The maximum is pinned to the bar's right edge. On a 256 pixel bar with range 0 to 255, value
    // 100 lands at offset 100 and value 255 at 256.
    const int left = value == m_rangeMax ? bar.left() + bar.width() - half : bar.left() + offset - half;
    thumb.move(left, thumb.y());
}

void CRangeSliderBase::SetLowHigh(int low, int high)
{
    // A crossed pair is refused whole, so a thumb dragged past the other stays at its last
    // accepted value. Equal values are allowed.
    if (low > high) return;
    m_low = std::clamp(low, m_rangeMin, m_rangeMax);
    m_high = std::clamp(high, m_rangeMin, m_rangeMax);
    PlaceThumb(m_lowThumb, m_low);
    PlaceThumb(m_highThumb, m_high);
    repaint();
}

void CRangeSliderBase::SetMiddleBase(int middle)
{
    m_middle = std::clamp(middle, m_rangeMin, m_rangeMax);
    PlaceThumb(m_middleThumb, m_middle);
    repaint();
}

void CRangeSliderBase::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    StretchImage(p, rect(), m_background);
}

// Where thumbs overlap, the order of the tests decides: low before high, high before middle.
void CRangeSliderBase::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    // Only the left button drags; a right or middle press grabs nothing.
    if (event->button() != Qt::LeftButton) return;
    const QPoint pt = event->position().toPoint();
    // Two coinciding thumbs at an end can always be pulled apart.
    if (m_low == m_high && m_low == m_rangeMin)
        m_grabbed = GRAB_HIGH;
    else if (m_low == m_high && m_low == m_rangeMax)
        m_grabbed = GRAB_LOW;
    else if (m_lowThumb.geometry().contains(pt))
        m_grabbed = GRAB_LOW;
    else if (m_highThumb.geometry().contains(pt))
        m_grabbed = GRAB_HIGH;
    else if (m_hasMiddle && m_middleThumb.geometry().contains(pt))
        m_grabbed = GRAB_MIDDLE;
    else
        m_grabbed = GRAB_NONE;
}

void CRangeSliderBase::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (m_grabbed == GRAB_NONE) return;
    const QRect bar = m_bar.geometry();
    if (bar.width() <= 0) return;
    // Qt keeps sending moves while the button is held, even outside the control, so the position
    // is held to the bar.
    const int x = std::clamp(event->position().toPoint().x() - bar.left(), 0, bar.width());
    const int span = m_rangeMax - m_rangeMin;
    QWidget* parent = parentWidget();
    auto setText = [parent](const QString& text) {
        if (parent) parent->setWindowTitle(text);
    };
    if (m_grabbed == GRAB_MIDDLE) {
        // The middle value is rounded to the nearest, while low and high are cut off: span 100,
        // bar 200 and x 101 give 51 here but 50 below.
        const int v = m_rangeMin + static_cast<int>(static_cast<float>(span) * x / bar.width() + 0.5f);
        setText(QString::asprintf("%d", v));
        SetMiddleBase(v);
    } else {
        const int v = m_rangeMin + static_cast<int>(static_cast<long long>(span) * x / bar.width());
        if (m_grabbed == GRAB_LOW) {
            setText(QString::asprintf("%d, %d", v, m_high));
            SetLowHigh(v, m_high);
        } else {
            setText(QString::asprintf("%d, %d", m_low, v));
            SetLowHigh(m_low, v);
        }
    }
    // Posted after the values are stored. The message carries only the control's id, so the
    // receiver has to ask the slider for its values.
    PostToParent(this, m_notifyMessage, static_cast<WPARAM>(GetDlgCtrlID(this)), 0);
}

void CRangeSliderBase::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) m_grabbed = GRAB_NONE;
    event->accept();
}

CDualThumbSlider::CDualThumbSlider(QWidget* parent)
    : CRangeSliderBase(0, WM_DUALTHUMB_MOVED, {2020, 2021, 2022, 0}, parent)
{
    // Starting values before any SetRange call, which would replace them.
    m_low = 0;
    m_high = 5;
}

// Passing false makes CreateBase ignore the zero middle bitmap.
BOOL CDualThumbSlider::Create(QWidget* parent, const RECT& rect, UINT id, UINT barBitmap, UINT lowBitmap,
                              UINT highBitmap)
{
    return CreateBase(parent, rect, id, barBitmap, lowBitmap, highBitmap, 0, false);
}

CTriThumbSlider::CTriThumbSlider(QWidget* parent)
    : CRangeSliderBase(2, WM_TRITHUMB_MOVED, {2023, 2024, 2025, 2026}, parent)
{
}

BOOL CTriThumbSlider::Create(QWidget* parent, const RECT& rect, UINT id, UINT barBitmap, UINT lowBitmap,
                             UINT highBitmap, UINT middleBitmap)
{
    return CreateBase(parent, rect, id, barBitmap, lowBitmap, highBitmap, middleBitmap, true);
}
