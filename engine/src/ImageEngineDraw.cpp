// The engine's drawing targets: the main view (which prints through the print layout
// on a printer), image panes, the fusion dialog's preview and the see-through live
// overlay; and the cross ruler they share.
#include "engine/ImageEngine.h"

#include "PaintHelpers.h"
#include "platform/StringTable.h"

#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace {

constexpr int kRulerBandHalf = 8;
constexpr int kMajorTickHalf = 8;
constexpr int kMinorTickHalf = 4;
constexpr int kRulerLabelInset = 5;
// The measurement library draws nothing sensible below this scale.
constexpr float kMinMeasureScale = 0.1f;

// Offsets of the ticks from the centre outward up to limit (a tick exactly at the
// limit counts), stepping through the spacings in turn. A spacing of 0 or less adds
// no tick: stepping by it would never get anywhere.
template <typename Fn>
void ForEachTickOffset(long long limit, const int* spacings, int count, Fn fn)
{
    if (!std::any_of(spacings, spacings + count, [](int s) { return s > 0; })) return;
    long long offset = 0;
    for (int i = 0;; i = (i + 1) % count) {
        if (spacings[i] <= 0) continue;
        offset += spacings[i];
        if (offset > limit) return;
        fn(static_cast<int>(offset));
    }
}

} // namespace

bool CImageEngine::IsPrintingDevice(const QPaintDevice* device)
{
    // Printers and PDF writers are the paged devices.
    return dynamic_cast<const QPagedPaintDevice*>(device) != nullptr;
}

void CImageEngine::DrawView(IScrollView* view, QPainter* painter)
{
    if (!view || !painter) return;
    if (IsPrintingDevice(painter->device())) {
        const PrintPageMetrics metrics = PrintPageMetrics::FromDevice(*painter->device());
        DrawView(view, painter, &metrics);
        return;
    }
    DrawView(view, painter, nullptr);
}

void CImageEngine::DrawView(IScrollView* view, QPainter* painter, const PrintPageMetrics* printing)
{
    if (!view || !painter) return;
    if (printing) {
        // The page is the print dialog's layout, whatever the view shows: a picture
        // deleted from the view since must not blank the print.
        const int n = GetPrintImageCount();
        if (n >= 1 && n <= kMaxPrintImages) DrawPrintPage(painter, *printing);
        return;
    }

    const RECT client = view->GetViewClientRect();
    const SIZE total = view->GetViewTotalSize();
    if (m_background.isValid()) {
        RECT area = client;
        area.right = std::max(area.right, total.cx);
        area.bottom = std::max(area.bottom, total.cy);
        painter->fillRect(area.toQRect(), m_background);
    }
    if (!HasImage()) return;
    const RECT imageRect = CalcImageRect(client);
    if (!DrawCurrentImage(painter, imageRect, true)) return;
    if (m_rulerVisible) {
        SetImageRect(imageRect);
        DrawCrossRuler(painter, imageRect.toQRect());
    }
    if (m_measure) {
        SetImageRect(imageRect);
        DrawMeasurements(painter, imageRect);
    }
    // The crop rectangle is in client pixels, the painter in document coordinates.
    DrawCropTracker(painter, view->GetViewScrollPosition());
}

void CImageEngine::DrawToWindow(const RECT& client, QPainter* painter)
{
    if (!painter || !HasImage()) return;
    const RECT imageRect = CalcImageRect(client);
    if (!DrawCurrentImage(painter, imageRect, true)) return;
    if (m_measure) {
        SetImageRect(imageRect);
        DrawMeasurements(painter, imageRect);
    }
    DrawCropTracker(painter, POINT{0, 0});
}

void CImageEngine::DrawImageInRect(const RECT& rect, QPainter* painter)
{
    if (!painter || !HasImage()) return;
    DrawCurrentImage(painter, CalcImageRect(RECT{0, 0, rect.Width(), rect.Height()}), false);
}

void CImageEngine::DrawLiveOverlay(const RECT& client, QPainter* painter, int scrollX, int scrollY)
{
    if (!painter || !HasImage()) return;
    const RECT imageRect = CalcImageRect(client);
    if (imageRect.IsRectEmpty()) return;
    if (m_rulerVisible) {
        SetImageRect(imageRect);
        // Left and top move by twice the offset, right and bottom stay: the middle,
        // where the ruler crosses by default, moves by the offset.
        const RECT ruler{imageRect.left - 2 * scrollX, imageRect.top - 2 * scrollY, imageRect.right,
                         imageRect.bottom};
        DrawCrossRuler(painter, ruler.toQRect());
    }
    if (m_measure) {
        SetImageRect(imageRect);
        RECT picture = imageRect;
        picture.OffsetRect(-scrollX, -scrollY);
        DrawMeasurements(painter, picture);
    }
    DrawCropTracker(painter, POINT{0, 0});
}

bool CImageEngine::DrawCurrentImage(QPainter* painter, const RECT& imageRect, bool withStamp) const
{
    // Under the lock, so a re-render never hands a half-built picture to the screen.
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_current || imageRect.IsRectEmpty()) return false;
    enginepaint::DrawImagePart(painter, *m_current, imageRect.toQRect());
    // The stamp reads the picture's size: drawn before the lock lets a re-render in.
    if (withStamp) DrawStamp(painter, imageRect.toQRect());
    return true;
}

void CImageEngine::DrawMeasurements(QPainter* painter, const RECT& picture)
{
    if (!m_measure) return;
    painter->save();
    // The library puts the scale bar at the bottom-left corner of the painter's
    // window: that window is the picture's rectangle, as it is when the measurements
    // are burned into a saved file, not the view around a smaller picture. Window and
    // viewport alike leave every coordinate where it was.
    if (!picture.IsRectEmpty()) {
        painter->setWindow(picture.toQRect());
        painter->setViewport(picture.toQRect());
    }
    m_measure->SetScale(std::max(m_zoom, kMinMeasureScale));
    m_measure->DrawAllUnit(painter, POINT{picture.left, picture.top});
    painter->restore();
}

void CImageEngine::DrawCropTracker(QPainter* painter, POINT shift) const
{
    if (m_cropRect.IsRectEmpty()) return;
    RECT r = m_cropRect;
    r.OffsetRect(shift.x, shift.y);
    enginepaint::DrawCropTracker(painter, r);
}

void CImageEngine::DrawCrossRuler(QPainter* painter, const QRect& imageRect) const
{
    if (!painter || imageRect.isEmpty()) return;
    const RECT r = RECT::fromQRect(imageRect);
    const RulerStyle& style = m_rulerStyle;
    POINT c{r.left + r.Width() / 2, r.top + r.Height() / 2};
    if (m_rulerCenter.x >= 0 && m_rulerCenter.y >= 0) {
        const float z = m_zoom;
        c = POINT{static_cast<LONG>(static_cast<float>(m_rulerCenter.x) * z + static_cast<float>(r.left)),
                  static_cast<LONG>(static_cast<float>(m_rulerCenter.y) * z + static_cast<float>(r.top))};
    }

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    const QColor rulerColor = ColorrefToQColor(style.pen.lopnColor);
    const QColor bandColor = ColorrefToQColor(style.brush.lbColor);
    if (!style.transparent) {
        painter->fillRect(QRect(r.left, c.y - kRulerBandHalf, r.Width(), 2 * kRulerBandHalf), bandColor);
        painter->fillRect(QRect(c.x - kRulerBandHalf, r.top, 2 * kRulerBandHalf, r.Height()), bandColor);
    }
    painter->setPen(enginepaint::PenFromLogPen(style.pen));
    painter->drawLine(r.left, c.y, r.right, c.y);
    painter->drawLine(c.x, r.top, c.x, r.bottom);

    // Ticks outside what can be seen are left out: at high zoom the ruler is far
    // longer than the window.
    const QRect visible = enginepaint::VisibleBounds(painter);
    const auto seenX = [&](int x) { return visible.isNull() || (x >= visible.left() - 1 && x <= visible.right() + 1); };
    const auto seenY = [&](int y) { return visible.isNull() || (y >= visible.top() - 1 && y <= visible.bottom() + 1); };
    std::vector<QLine> ticks;
    const auto addTicks = [&](const int* spacings, int count, int half) {
        ForEachTickOffset(static_cast<long long>(r.right) - c.x, spacings, count, [&](int d) {
            if (seenX(c.x + d)) ticks.emplace_back(c.x + d, c.y - half, c.x + d, c.y + half);
        });
        ForEachTickOffset(static_cast<long long>(c.x) - r.left, spacings, count, [&](int d) {
            if (seenX(c.x - d)) ticks.emplace_back(c.x - d, c.y - half, c.x - d, c.y + half);
        });
        ForEachTickOffset(static_cast<long long>(r.bottom) - c.y, spacings, count, [&](int d) {
            if (seenY(c.y + d)) ticks.emplace_back(c.x - half, c.y + d, c.x + half, c.y + d);
        });
        ForEachTickOffset(static_cast<long long>(c.y) - r.top, spacings, count, [&](int d) {
            if (seenY(c.y - d)) ticks.emplace_back(c.x - half, c.y - d, c.x + half, c.y - d);
        });
    };
    addTicks(&style.majorSpacing, 1, kMajorTickHalf);
    addTicks(style.minorSpacing, 10, kMinorTickHalf);
    if (!ticks.empty()) painter->drawLines(ticks.data(), static_cast<int>(ticks.size()));

    // The label gives the calibrated length of ten picture pixels, so only the
    // measurement library can tell it.
    if (m_measure) {
        const QString label = LumiqoString(IDS_RULER_UNIT) +
                              QString::number(static_cast<double>(m_measure->GetperPixelLength()) * 10.0, 'f', 2) +
                              QLatin1Char(' ') + m_measure->GetFathomType();
        painter->setPen(rulerColor);
        if (!style.transparent) {
            painter->setBackgroundMode(Qt::OpaqueMode);
            painter->setBackground(bandColor);
        } else {
            painter->setBackgroundMode(Qt::TransparentMode);
        }
        const int x = r.left + kRulerLabelInset;
        const int y = r.top + kRulerLabelInset;
        painter->drawText(QRect(x, y, std::max(1, r.right - x) + 1000, 1000),
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, label);
    }
    painter->restore();
}
