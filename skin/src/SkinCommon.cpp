/*
 * Supplies the Win32-like helpers the skin controls share: control ids and groups, messages to the
 * parent, system colours, and drawing. Ids and group starts are stored as dynamic properties on
 * the widgets, and group lookup combines them with the focus order of the parent's children.
 * Notifications climb the QObject parents to the first MessageReceiver. The drawing helpers work
 * on a caller's painter, and RegionFromMask turns a mask image into a region usable for clipping
 * or shaping.
 */
#include "skin/SkinCommon.h"

#include "platform/SkinResources.h"
#include "platform/WindowRegistry.h"

#include <QPainter>
#include <QVariant>
#include <QWidget>
#include <algorithm>

namespace {
constexpr const char* kCtrlIdProperty = "lumiqoDlgCtrlId";
constexpr const char* kGroupProperty = "lumiqoDlgGroupStart";
} // namespace

// Returns 0 for a null control and also for one that never got an id, because a missing property
// converts to 0.
int GetDlgCtrlID(const QWidget* control)
{
    return control ? control->property(kCtrlIdProperty).toInt() : 0;
}

void SetDlgCtrlID(QWidget* control, int id)
{
    if (control) control->setProperty(kCtrlIdProperty, id);
}

// Looks at direct children only and skips those that are windows of their own. If two children
// share an id, the first in children() order is returned.
QWidget* GetDlgItem(const QWidget* parent, int id)
{
    if (!parent) return nullptr;
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && !w->isWindow() && GetDlgCtrlID(w) == id) return w;
    }
    return nullptr;
}

void SetDlgGroupStart(QWidget* control, bool start)
{
    if (control) control->setProperty(kGroupProperty, start);
}

bool IsDlgGroupStart(const QWidget* control)
{
    return control && control->property(kGroupProperty).toBool();
}

// Lists the parent's direct children in focus order, which stands in for dialog order. Group
// membership depends on it, so changing the tab order can move a control into another group.
std::vector<QWidget*> DialogOrderedChildren(const QWidget* parent)
{
    std::vector<QWidget*> ordered;
    if (!parent) return ordered;
    std::vector<QWidget*> children;
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && !w->isWindow()) children.push_back(w);
    }
    // The focus chain is circular over the whole window; a bound keeps a damaged
    // chain from looping.
    const QWidget* start = parent;
    QWidget* w = start->nextInFocusChain();
    for (int guard = 0; w && w != start && guard < 100000; ++guard, w = w->nextInFocusChain()) {
        // The chain also passes through grandchildren and widgets elsewhere in the window, so only
        // direct children of this parent are taken.
        if (w->parentWidget() == parent && !w->isWindow() && std::find(ordered.begin(), ordered.end(), w) == ordered.end())
            ordered.push_back(w);
    }
    // Children the walk did not reach are added at the end in children() order, so none is lost.
    for (QWidget* c : children) {
        if (std::find(ordered.begin(), ordered.end(), c) == ordered.end()) ordered.push_back(c);
    }
    return ordered;
}

// A group runs from a control marked as start up to the next marked one. With children A (start),
// B, C, D (start) and control C, the first scan goes back to A and the second stops at D, giving
// A, B, C. Without any marks all the siblings form one group, and a control without a parent is
// alone.
std::vector<QWidget*> DlgGroupMembers(QWidget* control)
{
    if (!control || !control->parentWidget()) return {control};
    const std::vector<QWidget*> all = DialogOrderedChildren(control->parentWidget());
    auto it = std::find(all.begin(), all.end(), control);
    if (it == all.end()) return {control};
    auto first = it;
    while (first != all.begin() && !IsDlgGroupStart(*first)) --first;
    // Begins after the control itself; otherwise a control that is a group start would end its own
    // group at once.
    auto last = it + 1;
    while (last != all.end() && !IsDlgGroupStart(*last)) ++last;
    return std::vector<QWidget*>(first, last);
}

// Begins at the parent, so a control never notifies itself, and passes over ancestors that receive
// no messages, such as plain containers. Returns null when none is found.
HWND NotifyTarget(const QObject* control)
{
    for (QObject* p = control ? control->parent() : nullptr; p; p = p->parent()) {
        if (auto* r = dynamic_cast<MessageReceiver*>(p)) return r->GetSafeHwnd();
    }
    return nullptr;
}

BOOL PostToParent(const QObject* control, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND h = NotifyTarget(control);
    return h ? PostMessage(h, msg, wParam, lParam) : FALSE;
}

// Returns 0 when there is no receiver, which a caller cannot tell from a receiver that answered 0.
LRESULT SendToParent(const QObject* control, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND h = NotifyTarget(control);
    return h ? SendMessage(h, msg, wParam, lParam) : 0;
}

// The colours are fixed here and not read from the desktop, so controls look the same under any
// system theme. An unlisted index gives black.
COLORREF GetSysColor(int index)
{
    switch (index) {
    case COLOR_MENU: return RGB(240, 240, 240);
    case COLOR_MENUTEXT: return RGB(0, 0, 0);
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_WINDOWTEXT: return RGB(0, 0, 0);
    case COLOR_HIGHLIGHT: return RGB(0, 120, 215);
    case COLOR_HIGHLIGHTTEXT: return RGB(255, 255, 255);
    case COLOR_BTNFACE: return RGB(240, 240, 240);
    case COLOR_BTNSHADOW: return RGB(160, 160, 160);
    case COLOR_GRAYTEXT: return RGB(109, 109, 109);
    case COLOR_BTNTEXT: return RGB(0, 0, 0);
    case COLOR_BTNHIGHLIGHT: return RGB(255, 255, 255);
    case COLOR_3DDKSHADOW: return RGB(105, 105, 105);
    case COLOR_3DLIGHT: return RGB(227, 227, 227);
    default: return RGB(0, 0, 0);
    }
}

QColor SysQColor(int index)
{
    return ColorrefToQColor(GetSysColor(index));
}

// Id 0 means no bitmap. The null image it returns is what the paint code tests before choosing a
// fallback.
QImage LoadSkinBitmapOrNull(UINT id)
{
    return id ? LoadSkinBitmap(static_cast<int>(id)) : QImage();
}

void StretchImage(QPainter& p, const QRect& dest, const QImage& image)
{
    if (image.isNull() || dest.isEmpty()) return;
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(dest, image);
    p.restore();
}

void TileImage(QPainter& p, const QRect& dest, const QImage& image)
{
    // Also protects the loops below, which step by the image size and would never end with a step
    // of 0.
    if (image.isNull() || dest.isEmpty()) return;
    const int w = image.width();
    const int h = image.height();
    for (int y = dest.top(); y < dest.top() + dest.height(); y += h) {
        for (int x = dest.left(); x < dest.left() + dest.width(); x += w) {
            // Cuts the last column and row to fit: a 20 pixel image over 50 pixels is drawn at 0,
            // 20 and 40, the last time only 10 wide.
            const int cw = std::min(w, dest.left() + dest.width() - x);
            const int ch = std::min(h, dest.top() + dest.height() - y);
            p.drawImage(QPoint(x, y), image, QRect(0, 0, cw, ch));
        }
    }
}

void DrawEdge(QPainter& p, const QRect& r, Edge edge)
{
    if (r.width() < 2 || r.height() < 2) return;
    // outer top-left, outer bottom-right, inner top-left, inner bottom-right
    const int raised[4] = {COLOR_3DLIGHT, COLOR_3DDKSHADOW, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW};
    const int sunken[4] = {COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW, COLOR_3DLIGHT};
    const int* c = edge == Edge::Raised ? raised : sunken;
    // The top and left lines stop one pixel short, so the top-right and bottom-left corners take
    // the bottom-right colour. In a 10 by 10 rectangle the top line covers columns 0 to 8 and the
    // right line all ten rows of column 9.
    auto frame = [&p](const QRect& q, const QColor& tl, const QColor& br) {
        const int l = q.left(), t = q.top(), rr = q.left() + q.width() - 1, b = q.top() + q.height() - 1;
        p.fillRect(QRect(l, t, rr - l, 1), tl);
        p.fillRect(QRect(l, t, 1, b - t), tl);
        p.fillRect(QRect(l, b, rr - l + 1, 1), br);
        p.fillRect(QRect(rr, t, 1, b - t + 1), br);
    };
    frame(r, SysQColor(c[0]), SysQColor(c[1]));
    if (r.width() > 2 && r.height() > 2) frame(r.adjusted(1, 1, -1, -1), SysQColor(c[2]), SysQColor(c[3]));
}

// The highlight copy goes first and the grey one over it, one pixel up and left, so light shows
// only along the lower right of the letters. Reversing the order would cover the grey text.
void DrawEmbossedText(QPainter& p, const QRect& rect, int flags, const QString& text)
{
    p.save();
    p.setPen(SysQColor(COLOR_BTNHIGHLIGHT));
    p.drawText(rect, flags, text);
    p.setPen(SysQColor(COLOR_GRAYTEXT));
    p.drawText(rect.translated(-1, -1), flags, text);
    p.restore();
}

QRegion RegionFromMask(const QImage& mask, COLORREF outside)
{
    if (mask.isNull()) return QRegion();
    // Gives every mask format the same four-byte pixels, so the scan below can read each line as
    // QRgb.
    const QImage rgb = mask.convertToFormat(QImage::Format_RGB32);
    // COLORREF and QRgb store red and blue in opposite order, so the colour is rebuilt by
    // component. The alpha byte is masked off here and in the comparisons.
    const QRgb out = qRgb(GetRValue(outside), GetGValue(outside), GetBValue(outside)) & 0xFFFFFFu;
    // Each maximal run of inside pixels of a row is a rectangle one pixel high.
    QRegion region;
    QList<QRect> runs;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        runs.clear();
        int x = 0;
        while (x < rgb.width()) {
            while (x < rgb.width() && (line[x] & 0xFFFFFFu) == out) ++x;
            // In a row of two outside, three inside and one outside pixel, start is 2 and x stops
            // at 5, giving a rectangle 3 wide. Trailing outside pixels leave x equal to start, and
            // no run is added.
            const int start = x;
            while (x < rgb.width() && (line[x] & 0xFFFFFFu) != out) ++x;
            if (x > start) runs.append(QRect(start, y, x - start, 1));
        }
        if (runs.isEmpty()) continue;
        QRegion row;
        // setRects expects sorted rectangles that do not overlap. The left-to-right scan provides
        // that, with at least one outside pixel between runs.
        row.setRects(runs.constData(), static_cast<int>(runs.size()));
        region += row;
    }
    return region;
}
