/*
 * Draws a rectangle with grab handles and lets the user move or resize it with the mouse. A drag
 * is a series of calls, not a loop: Track hit-tests the press and records the starting state,
 * TrackMouseMove applies moves through Step, and TrackButtonUp, CancelTrack or TrackCaptureLost
 * finishes through EndTrack. m_rect is the live rectangle and may be inverted (left beyond right,
 * top beyond bottom), so drawing and hit tests use a normalized copy. Handle numbers refer to the
 * edges as stored in m_rect; NormalizeHit turns them into places on screen.
 */
#include "skin/AreaTracker.h"

#include "platform/Settings.h"

#include <QBitmap>
#include <QPainter>
#include <QWidget>
#include <cstdlib>
#include <mutex>

namespace {

// One row per handle. The offsets count in handle sizes, so -1 puts a handle on the inner side of
// a right or bottom edge. invertX and invertY are the numbers of the mirrored handles for a
// negative width or height.
struct HandleInfo {
    int xEdge; // 0 left, 1 right
    int yEdge; // 0 top, 1 bottom
    bool centreX, centreY;
    int offsetX, offsetY;
    int invertX, invertY;
};

// Indexed by handle number: 0 to 3 are the corners clockwise from top left, 4 to 7 are top, right,
// bottom, left. The bits of GetHandleMask and the entries of m_cursors follow the same order.
constexpr HandleInfo kHandles[8] = {
    {0, 0, false, false, 0, 0, 1, 3},  {1, 0, false, false, -1, 0, 0, 2}, {1, 1, false, false, -1, -1, 3, 1},
    {0, 1, false, false, 0, -1, 2, 0}, {0, 0, true, false, 0, 0, 4, 6},   {1, 0, false, true, -1, 0, 7, 5},
    {0, 1, true, false, 0, -1, 6, 4},  {0, 0, false, true, 0, 0, 5, 7},
};

RECT Normalized(RECT r)
{
    r.NormalizeRect();
    return r;
}

RECT Inflated(RECT r, int d)
{
    return RECT{r.left - d, r.top - d, r.right + d, r.bottom + d};
}

// The 8 x 8 diagonal hatch: rows 0x11, 0x22, 0x44, 0x88 twice.
QBrush HatchBrush(const QColor& colour)
{
    static const uchar rows[8] = {0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88};
    QBitmap bits = QBitmap::fromData(QSize(8, 8), rows, QImage::Format_Mono);
    return QBrush(colour, bits);
}

} // namespace

// The setting is read once per process. The size stays 4 when there are no settings or the value
// is missing, not a number or not positive.
int CAreaTracker::SharedHandleSize()
{
    static std::once_flag once;
    static int size = 4;
    std::call_once(once, [] {
        auto settings = CreateSettings();
        bool ok = false;
        const int v = settings ? settings->value(QStringLiteral("windows/oleinplaceborderwidth")).toInt(&ok) : 0;
        if (ok && v > 0) size = v;
    });
    return size;
}

CAreaTracker::CAreaTracker() : m_nHandleSize(SharedHandleSize())
{
    // With handles of 4 the least size is 8 by 8, which leaves room for two corner handles side by
    // side.
    m_sizeMin = SIZE{m_nHandleSize * 2, m_nHandleSize * 2};
    m_cursors[0] = m_cursors[2] = Qt::SizeFDiagCursor;
    m_cursors[1] = m_cursors[3] = Qt::SizeBDiagCursor;
    m_cursors[4] = m_cursors[6] = Qt::SizeVerCursor;
    m_cursors[5] = m_cursors[7] = Qt::SizeHorCursor;
    m_cursors[8] = Qt::SizeAllCursor;
    m_cursors[9] = Qt::SizeAllCursor;
}

CAreaTracker::~CAreaTracker() = default;

void CAreaTracker::SetColor(COLORREF color)
{
    m_color = color;
}

// A non-zero id gives its role the standard shape; zero keeps the present one. Entry 9, for the
// hatched border, is not changed here.
void CAreaTracker::SetCursors(UINT northSouth, UINT westEast, UINT northwestSoutheast, UINT northeastSouthwest,
                              UINT fourWay)
{
    // Our cursor resources are the standard shapes of each role.
    m_cursors[0] = m_cursors[2] = northwestSoutheast ? Qt::SizeFDiagCursor : m_cursors[0];
    m_cursors[1] = m_cursors[3] = northeastSouthwest ? Qt::SizeBDiagCursor : m_cursors[1];
    m_cursors[4] = m_cursors[6] = northSouth ? Qt::SizeVerCursor : m_cursors[4];
    m_cursors[5] = m_cursors[7] = westEast ? Qt::SizeHorCursor : m_cursors[5];
    m_cursors[8] = fourWay ? Qt::SizeAllCursor : m_cursors[8];
}

void CAreaTracker::SetBoundsRect(const RECT* bounds)
{
    if (bounds) m_boundsRect = *bounds;
}

// Handles that lie inside shrink until two fit along the shorter side: size 4 on a side of 6 gives
// 3. Outside handles keep their full size.
int CAreaTracker::GetHandleSize(const RECT* rect) const
{
    const RECT& r = rect ? *rect : m_rect;
    int size = m_nHandleSize;
    if (!(m_nStyle & resizeOutside)) {
        const int smaller = std::min(std::abs(r.Width()), std::abs(r.Height()));
        if (size * 2 > smaller) size = smaller / 2;
    }
    return size;
}

// Corners are always present. Top and bottom (0x50) need enough width, left and right (0xA0)
// enough height: with handles of 4, a side of 16 gets no middle handle and one of 17 does.
UINT CAreaTracker::GetHandleMask() const
{
    UINT mask = 0x0F;
    if (std::abs(m_rect.Width()) - m_nHandleSize * 3 > 4) mask |= 0x50;
    if (std::abs(m_rect.Height()) - m_nHandleSize * 3 > 4) mask |= 0xA0;
    return mask;
}

// The outer extent of everything drawn, used as the first test for a hit. With outside handles of
// 4 and a line it is m_rect grown by 3 + 1 = 4 on each side.
void CAreaTracker::GetTrueRect(RECT* out) const
{
    RECT r = Normalized(m_rect);
    int d = 0;
    if (m_nStyle & (resizeOutside | hatchedBorder)) d += GetHandleSize() - 1;
    if (m_nStyle & (solidLine | dottedLine)) d += 1;
    *out = Inflated(r, d);
}

// With both dimensions negative the two mirrorings chain: top left (0) becomes 1 and then 2,
// bottom right. Values that are not handles pass through unchanged.
int CAreaTracker::NormalizeHit(int hit) const
{
    if (hit == hitMiddle || hit == hitNothing || hit < 0 || hit > 7) return hit;
    if (m_rect.Width() < 0) hit = kHandles[hit].invertX;
    if (m_rect.Height() < 0) hit = kHandles[hit].invertY;
    return hit;
}

// hit must be 0 to 7, as it indexes the table. The rectangle is grown first, by the line and by
// the outside handles, so that the table's offsets then apply to inside and outside handles alike.
// An outside handle of 4 grows it by 3 and so overlaps the rectangle by one pixel.
void CAreaTracker::GetHandleRect(int hit, RECT* out) const
{
    RECT r = Normalized(m_rect);
    if (m_nStyle & (solidLine | dottedLine)) r = Inflated(r, 1);
    hit = NormalizeHit(hit);
    const int size = GetHandleSize();
    if (m_nStyle & resizeOutside) r = Inflated(r, (m_nStyle & handlesOnBorder) ? size - size / 2 - 1 : size - 1);
    const HandleInfo& h = kHandles[hit];
    int left = (h.xEdge ? r.right : r.left) + h.offsetX * size;
    int top = (h.yEdge ? r.bottom : r.top) + h.offsetY * size;
    if (h.centreX) left += (r.Width() - size) / 2;
    if (h.centreY) top += (r.Height() - size) / 2;
    *out = RECT{left, top, left + size, top + size};
}

int CAreaTracker::HitTestHandles(POINT point) const
{
    RECT truth;
    GetTrueRect(&truth);
    if (!truth.PtInRect(point)) return hitNothing;
    const UINT mask = GetHandleMask();
    // Corners come before the middle handles, so a corner wins where two overlap. The number
    // returned is the stored one, ready for GetModifyPointers even when m_rect is inverted.
    for (int i = 0; i < 8; ++i) {
        if (!(mask & (1u << i))) continue;
        RECT h;
        GetHandleRect(i, &h);
        if (h.PtInRect(point)) return i;
    }
    // The true rectangle includes the band between outside handles. Without a hatched border a
    // point in that band is not a hit, apart from one pixel around the rectangle.
    if (!(m_nStyle & hatchedBorder) && !Inflated(Normalized(m_rect), 1).PtInRect(point)) return hitNothing;
    return hitMiddle;
}

int CAreaTracker::HitTest(POINT point) const
{
    RECT truth;
    GetTrueRect(&truth);
    if (!truth.PtInRect(point)) return hitNothing;
    if (m_nStyle & (resizeInside | resizeOutside)) return HitTestHandles(point);
    return hitMiddle;
}

Qt::CursorShape CAreaTracker::CursorFor(int hit) const
{
    return hit >= 0 && hit <= 9 ? m_cursors[hit] : Qt::ArrowCursor;
}

BOOL CAreaTracker::SetCursor(QWidget* wnd, POINT point) const
{
    if (!wnd) return FALSE;
    int hit = HitTestHandles(point);
    if (hit == hitNothing) return FALSE;
    // The cursor has to suit the corner as seen, so the stored handle number is mirrored here for
    // an inverted rectangle.
    hit = NormalizeHit(hit);
    if (hit == hitMiddle && (m_nStyle & hatchedBorder) && !Normalized(m_rect).PtInRect(point)) hit = 9;
    wnd->setCursor(CursorFor(hit));
    return TRUE;
}

void CAreaTracker::Draw(QPainter& p) const
{
    p.save();
    // m_rect is in device pixels, so the caller's transform is dropped while drawing and comes
    // back with restore.
    p.resetTransform();
    const RECT r = Normalized(m_rect);
    const QColor colour = ColorrefToQColor(m_color);
    if (m_nStyle & (solidLine | dottedLine)) {
        p.setPen(QPen(colour, 2, (m_nStyle & dottedLine) ? Qt::DotLine : Qt::SolidLine));
        p.setBrush(Qt::NoBrush);
        const RECT b = Inflated(r, 1);
        p.drawRect(QRect(b.left, b.top, b.Width() - 1, b.Height() - 1));
    }
    if (m_nStyle & hatchInside) {
        p.setPen(Qt::NoPen);
        p.setBrush(HatchBrush(Qt::black));
        p.drawRect(QRect(r.left + 1, r.top + 1, r.Width() - 1, r.Height() - 1));
    }
    if (m_nStyle & hatchedBorder) {
        RECT t;
        GetTrueRect(&t);
        const QBrush hatch = HatchBrush(Qt::black);
        // The top and bottom bands take the full width and the side bands only the height between
        // them, so the corners are painted once.
        p.fillRect(QRect(t.left, t.top, t.Width(), r.top - t.top), hatch);
        p.fillRect(QRect(t.left, r.bottom, t.Width(), t.bottom - r.bottom), hatch);
        p.fillRect(QRect(t.left, r.top, r.left - t.left, r.Height()), hatch);
        p.fillRect(QRect(r.right, r.top, t.right - r.right, r.Height()), hatch);
    }
    if (m_nStyle & (resizeInside | resizeOutside)) {
        const UINT mask = GetHandleMask();
        for (int i = 0; i < 8; ++i) {
            if (!(mask & (1u << i))) continue;
            RECT h;
            GetHandleRect(i, &h);
            p.fillRect(h.toQRect(), colour);
        }
    }
    p.restore();
}

// Gives pointers into m_rect to the coordinates a handle moves, so writing through them changes
// the rectangle. An edge handle leaves the other axis null, and its reference value is then the
// centre. The middle counts as top left; Step rebuilds the other two sides.
void CAreaTracker::GetModifyPointers(int hit, LONG** px, LONG** py, int* refX, int* refY)
{
    if (hit == hitMiddle) hit = hitTopLeft;
    *px = nullptr;
    *py = nullptr;
    switch (hit) {
    case hitTopLeft: *px = &m_rect.left; *py = &m_rect.top; break;
    case hitTopRight: *px = &m_rect.right; *py = &m_rect.top; break;
    case hitBottomRight: *px = &m_rect.right; *py = &m_rect.bottom; break;
    case hitBottomLeft: *px = &m_rect.left; *py = &m_rect.bottom; break;
    case hitTop: *py = &m_rect.top; break;
    case hitRight: *px = &m_rect.right; break;
    case hitBottom: *py = &m_rect.bottom; break;
    case hitLeft: *px = &m_rect.left; break;
    default: break;
    }
    if (refX) *refX = *px ? **px : m_rect.left + std::abs(m_rect.Width()) / 2;
    if (refY) *refY = *py ? **py : m_rect.top + std::abs(m_rect.Height()) / 2;
}

// Enforces the least size by moving the dragged edge while the opposite edge stays. With a minimum
// of 8, a width of -3 becomes -8 when inversion is allowed. Otherwise the signed width is
// compared, the sign comes out as 1 and the width becomes 8.
void CAreaTracker::AdjustRect(int hit, RECT*)
{
    if (hit == hitMiddle) return;
    LONG *px, *py;
    GetModifyPointers(hit, &px, &py, nullptr, nullptr);
    if (px) {
        int w = m_rect.Width();
        const int absW = m_bAllowInvert ? std::abs(w) : w;
        if (absW < m_sizeMin.cx) {
            const int sign = absW != 0 ? w / absW : 1;
            if (px == &m_rect.left)
                m_rect.left = m_rect.right - sign * m_sizeMin.cx;
            else
                m_rect.right = m_rect.left + sign * m_sizeMin.cx;
        }
    }
    if (py) {
        int h = m_rect.Height();
        const int absH = m_bAllowInvert ? std::abs(h) : h;
        if (absH < m_sizeMin.cy) {
            const int sign = absH != 0 ? h / absH : 1;
            if (py == &m_rect.top)
                m_rect.top = m_rect.bottom - sign * m_sizeMin.cy;
            else
                m_rect.bottom = m_rect.top + sign * m_sizeMin.cy;
        }
    }
}

void CAreaTracker::OnChangedRect(const RECT&) {}

// Repaints the whole window in place of drawing an outline, so the rectangle passed in is not
// used.
void CAreaTracker::DrawTrackerRect(const RECT*, QWidget*, QWidget* wnd)
{
    if (wnd) wnd->update();
}

// Starts a drag and returns at once; TRUE means that it has started, not that anything moved. It
// does not grab the mouse: the owner passes on the later mouse events. Another widget's grab
// refuses the drag.
BOOL CAreaTracker::Track(QWidget* wnd, POINT point, BOOL allowInvert, QWidget* clipWnd)
{
    const int hit = HitTestHandles(point);
    if (hit == hitNothing || !wnd) return FALSE;
    QWidget* grabber = QWidget::mouseGrabber();
    if (grabber && grabber != wnd) return FALSE;
    m_bAllowInvert = allowInvert;
    m_trackHit = hit;
    m_trackWnd = wnd;
    m_clipWnd = clipWnd;
    m_saved = m_rect;
    m_width = m_rect.Width();
    m_height = m_rect.Height();
    m_moved = false;
    LONG *px, *py;
    int refX = 0, refY = 0;
    GetModifyPointers(hit, &px, &py, &refX, &refY);
    // Keeps the distance from the pointer to the dragged edge, so the edge does not jump to the
    // pointer on the first move.
    m_offsetX = point.x - refX;
    m_offsetY = point.y - refY;
    m_tracking = true;
    wnd->update();
    return TRUE;
}

void CAreaTracker::Step(POINT point, bool buttonUp)
{
    const RECT previous = m_rect;
    LONG *px, *py;
    GetModifyPointers(m_trackHit, &px, &py, nullptr, nullptr);
    // The message's coordinates are signed 16-bit values.
    const int x = static_cast<std::int16_t>(point.x);
    const int y = static_cast<std::int16_t>(point.y);
    if (px) *px = x - m_offsetX;
    if (py) *py = y - m_offsetY;
    const RECT& b = m_boundsRect;
    if (m_trackHit == hitMiddle) {
        // A move keeps the size and shifts the rectangle back inside: with bounds 0 to 100 and a
        // width of 30, a left of 90 becomes 70. The right and bottom limits are applied last and
        // win when the rectangle is larger than the bounds.
        m_rect.left = std::max(m_rect.left, b.left);
        m_rect.top = std::max(m_rect.top, b.top);
        m_rect.left = std::min(m_rect.left, b.right - m_width);
        m_rect.top = std::min(m_rect.top, b.bottom - m_height);
        m_rect.right = m_rect.left + m_width;
        m_rect.bottom = m_rect.top + m_height;
    } else {
        // The inner max keeps the upper limit from falling below the lower one, which std::clamp
        // does not allow.
        if (px) *px = std::clamp<LONG>(*px, b.left, std::max(b.left, b.right));
        if (py) *py = std::clamp<LONG>(*py, b.top, std::max(b.top, b.bottom));
    }
    AdjustRect(m_trackHit, &m_rect);
    const bool changed = !(m_rect == previous);
    // A release reports through OnChangedRect even when nothing changed, but it does not set
    // m_moved.
    if (changed || buttonUp) {
        if (m_moved) DrawTrackerRect(&previous, m_clipWnd, m_trackWnd);
        OnChangedRect(previous);
        if (!buttonUp) m_moved = true;
    }
    if (!buttonUp && changed) DrawTrackerRect(&m_rect, m_clipWnd, m_trackWnd);
}

void CAreaTracker::TrackMouseMove(POINT point)
{
    if (m_tracking) Step(point, false);
}

// Without an earlier move that changed the rectangle the saved one returns, so a plain click
// leaves it as it was.
void CAreaTracker::EndTrack()
{
    m_tracking = false;
    if (!m_moved) m_rect = m_saved;
    if (m_trackWnd) m_trackWnd->update();
    m_trackWnd = nullptr;
    m_clipWnd = nullptr;
}

// TRUE only when the finished drag left a rectangle different from the one at the press.
BOOL CAreaTracker::TrackButtonUp(POINT point)
{
    if (!m_tracking) return FALSE;
    Step(point, true);
    EndTrack();
    return m_rect == m_saved ? FALSE : TRUE;
}

void CAreaTracker::CancelTrack()
{
    if (!m_tracking) return;
    m_rect = m_saved;
    EndTrack();
}

// Losing the capture ends the drag but keeps the rectangle as moved so far, where CancelTrack puts
// the saved one back.
void CAreaTracker::TrackCaptureLost()
{
    if (m_tracking) EndTrack();
}
