/*
 * Turns widgets into RGB32 images and measures their colours with tolerances. A test takes an
 * image with one of the two grab functions, then samples single pixels, counts those near a colour
 * or compares two whole images. Failures come back as values: a null image, an invalid colour or a
 * negative mean.
 */
#include "testsupport/TestSupport.h"

#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <cstdlib>

namespace testsupport {

QImage Grab(QWidget* widget)
{
    if (!widget) return QImage();
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Reads the pixels from the screen through the top-level window's id, whereas Grab has the widget
// render itself. Hence the widget must be visible, and its origin is mapped into that window
// first.
QImage GrabOnScreen(QWidget* widget)
{
    if (!widget || !widget->isVisible()) return QImage();
    QWidget* top = widget->window();
    QScreen* screen = top->screen();
    if (!screen) return QImage();
    const QPoint at = widget->mapTo(top, QPoint(0, 0));
    return screen->grabWindow(top->winId(), at.x(), at.y(), widget->width(), widget->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QColor PixelAt(const QImage& image, int x, int y)
{
    if (!image.valid(x, y)) return QColor();
    return QColor(image.pixel(x, y));
}

// The largest single channel difference, alpha ignored: (10, 20, 30) against (12, 15, 30) gives
// max(2, 5, 0) = 5.
int ColorDistance(const QColor& a, const QColor& b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

int CountPixelsNear(const QImage& image, const QColor& color, int tolerance, const QRect& rect)
{
    // A null rect means the whole image; any other is clipped, so pixel() is never asked for a
    // point outside.
    const QRect r = (rect.isNull() ? image.rect() : rect).intersected(image.rect());
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (ColorDistance(QColor(image.pixel(x, y)), color) <= tolerance) ++n;
    return n;
}

// True as soon as one pixel in the clipped region is beyond the tolerance. A region wholly outside
// the image has area 0, and the result is false.
bool RegionDiffersFrom(const QImage& image, const QRect& rect, const QColor& color, int tolerance)
{
    const QRect r = rect.intersected(image.rect());
    return CountPixelsNear(image, color, tolerance, r) < r.width() * r.height();
}

double MeanAbsDifference(const QImage& a, const QImage& b)
{
    // A real mean lies between 0 and 255, so -1 cannot be mistaken for one.
    if (a.size() != b.size() || a.isNull()) return -1;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            sum += std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col])) + std::abs(qBlue(p[col]) - qBlue(q[col]));
    }
    // Averaged over three channels per pixel: a 1 x 1 pair differing by 30 in red alone gives 30 /
    // 3 = 10.
    return sum / (3.0 * x.width() * x.height());
}

} // namespace testsupport
