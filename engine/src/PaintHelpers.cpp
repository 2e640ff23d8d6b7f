// Drawing helpers shared by the engine's view, pane, overlay and print targets.
#include "PaintHelpers.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QTransform>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace enginepaint {

QRect VisibleBounds(QPainter* painter)
{
    QRect bounds;
    if (const QPaintDevice* device = painter->device()) {
        // combinedTransform leaves out a redirection into a parent's backing store,
        // so the device's own rectangle is the one to map.
        bool invertible = false;
        const QTransform toLogical = painter->combinedTransform().inverted(&invertible);
        if (invertible) bounds = toLogical.mapRect(QRectF(0, 0, device->width(), device->height())).toAlignedRect();
    }
    if (painter->hasClipping()) {
        const QRect clip = painter->clipBoundingRect().toAlignedRect();
        bounds = bounds.isNull() ? clip : bounds.intersected(clip);
    }
    return bounds;
}

void DrawImagePart(QPainter* painter, const LqImage& image, const QRect& target, const QRect& clip)
{
    if (!painter || !image.IsValid() || target.isEmpty()) return;
    QRect visible = clip.isNull() ? target : target.intersected(clip);
    const QRect bounds = VisibleBounds(painter);
    if (!bounds.isNull()) visible = visible.intersected(bounds);
    if (visible.isEmpty()) return;

    // The part of the picture under the visible rectangle, on the same mapping as the
    // whole picture into target, so every pixel lands where the whole drawing puts it.
    const double kx = static_cast<double>(image.GetWidth()) / target.width();
    const double ky = static_cast<double>(image.GetHeight()) / target.height();
    const QRectF source((visible.x() - target.x()) * kx, (visible.y() - target.y()) * ky, visible.width() * kx,
                        visible.height() * ky);
    const bool smooth = painter->testRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (image.HasAlpha()) {
        painter->drawImage(QRectF(visible), image.ToQImage(), source);
    } else if (kx < 1.0 && ky < 1.0) {
        // Enlarged: the few source pixels go to 32 bits first, which Qt scales several
        // times faster than 24-bit ones. The whole pixels around the source part,
        // with the part shifted to match, keep the mapping unchanged.
        const QRect whole = source.toAlignedRect().intersected(QRect(0, 0, image.GetWidth(), image.GetHeight()));
        const cv::Mat part = image.Pixels()(cv::Rect(whole.x(), whole.y(), whole.width(), whole.height()));
        QImage part32(whole.width(), whole.height(), QImage::Format_RGB32);
        cv::Mat wrapped(part32.height(), part32.width(), CV_8UC4, part32.bits(),
                        static_cast<std::size_t>(part32.bytesPerLine()));
        cv::cvtColor(part, wrapped, part.channels() == 1 ? cv::COLOR_GRAY2BGRA : cv::COLOR_BGR2BGRA);
        painter->drawImage(QRectF(visible), part32, source.translated(-whole.topLeft()));
    } else {
        painter->drawImage(QRectF(visible), image.AsQImage(), source);
    }
    painter->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

QFont MakeFont(int height, int width, const QString& face)
{
    QFont font(face.isEmpty() ? QStringLiteral("Arial") : face);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(std::max(1, height));
    font.setWeight(QFont::Normal);
    if (width > 0) {
        // The requested average character width, as a stretch of the face's own.
        const double natural = QFontMetricsF(font).averageCharWidth();
        if (natural > 0)
            font.setStretch(std::clamp(static_cast<int>(std::lround(width * 100.0 / natural)), 1, 4000));
    }
    return font;
}

QPen PenFromLogPen(const LOGPEN& logPen)
{
    QPen pen(ColorrefToQColor(logPen.lopnColor));
    pen.setWidth(logPen.lopnWidth.x > 1 ? static_cast<int>(logPen.lopnWidth.x) : 0);
    pen.setCapStyle(Qt::FlatCap);
    switch (logPen.lopnStyle) {
    case 1: pen.setStyle(Qt::DashLine); break;
    case 2: pen.setStyle(Qt::DotLine); break;
    case 3: pen.setStyle(Qt::DashDotLine); break;
    case 4: pen.setStyle(Qt::DashDotDotLine); break;
    case 5: pen.setStyle(Qt::NoPen); break;
    default: pen.setStyle(Qt::SolidLine); break;
    }
    return pen;
}

void DrawGdiRectangle(QPainter* painter, const RECT& rect)
{
    if (rect.IsRectEmpty()) return;
    // A stroked QRect covers width + 1 columns.
    painter->drawRect(QRect(rect.left, rect.top, rect.Width() - 1, rect.Height() - 1));
}

void DrawCropTracker(QPainter* painter, const RECT& rect)
{
    RECT r = rect;
    r.NormalizeRect();
    if (r.IsRectEmpty()) return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    QPen dotted(Qt::black, 0, Qt::DotLine, Qt::FlatCap);
    painter->setPen(dotted);
    painter->setBrush(Qt::NoBrush);
    DrawGdiRectangle(painter, RECT{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1});

    const LONG s = kCropTrackerHandleSize;
    const LONG midX = r.left + r.Width() / 2 - s / 2;
    const LONG midY = r.top + r.Height() / 2 - s / 2;
    const QColor handle(Qt::black);
    auto square = [&](LONG x, LONG y) { painter->fillRect(QRect(x, y, s, s), handle); };
    square(r.left - s, r.top - s);
    square(r.right, r.top - s);
    square(r.right, r.bottom);
    square(r.left - s, r.bottom);
    // Middle handles only where the side leaves room for them.
    if (r.Width() - 3 * s > 4) {
        square(midX, r.top - s);
        square(midX, r.bottom);
    }
    if (r.Height() - 3 * s > 4) {
        square(r.right, midY);
        square(r.left - s, midY);
    }
    painter->restore();
}

} // namespace enginepaint
