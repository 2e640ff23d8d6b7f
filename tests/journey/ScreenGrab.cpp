/*
 * Copies the X root window into a QImage, lists the windows shown on it, and measures images pixel
 * by pixel. The measures first clip the area to the image, so an area that reaches past the edge
 * is allowed. They read scan lines as QRgb, so their images must have 32-bit pixels, as those from
 * GrabScreen do; FindPicture converts the picture it looks for, but not the screen. The window
 * list swaps Xlib's error handler for the length of its query.
 */
#include "ScreenGrab.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

namespace {

// Scales one colour channel to 0..255. With mask 0x7c00 the shift is 10 and bits is 31, so a
// channel value of 16 becomes 16 * 255 / 31 = 131 and 31 becomes 255.
int Channel(unsigned long pixel, unsigned long mask)
{
    // An empty mask has no lowest set bit, so the search below would never end.
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1u) == 0) ++shift;
    const unsigned long bits = mask >> shift;
    return static_cast<int>(((pixel >> shift) & bits) * 255 / bits);
}

// Prefers the UTF-8 name that modern toolkits set and falls back to the older WM_NAME when that is
// absent or empty.
QString WindowName(Display* display, Window window)
{
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    QString name;
    // The call also succeeds when the property does not exist, hence the test of the type. The
    // length counts 32-bit units, so at most 4096 bytes of the name are read.
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data)
            == Success
        && data != nullptr && type == utf8) {
        name = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(count));
    }
    if (data != nullptr) XFree(data);
    if (name.isEmpty()) {
        char* plain = nullptr;
        if (XFetchName(display, window, &plain) && plain != nullptr) {
            name = QString::fromLocal8Bit(plain);
            XFree(plain);
        }
    }
    return name;
}

} // namespace

QImage GrabScreen(Display* display)
{
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    XImage* x = XGetImage(display, root, 0, 0, static_cast<unsigned>(attributes.width),
                          static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (x == nullptr) return {};
    QImage image(attributes.width, attributes.height, QImage::Format_RGB32);
    // True when the server's pixels already lie in memory as Format_RGB32 does on a little-endian
    // machine, so that whole rows can be copied. Other layouts take the slower way through
    // XGetPixel and the masks.
    const bool plain32 = x->bits_per_pixel == 32 && x->red_mask == 0xff0000 && x->green_mask == 0xff00
                         && x->blue_mask == 0xff && x->byte_order == LSBFirst;
    for (int y = 0; y < attributes.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        if (plain32) {
            std::memcpy(line, x->data + static_cast<ptrdiff_t>(y) * x->bytes_per_line,
                        static_cast<size_t>(attributes.width) * 4);
            // The fourth byte of a server pixel is undefined, while Format_RGB32 expects 0xff
            // there.
            for (int i = 0; i < attributes.width; ++i) line[i] |= 0xff000000u;
            continue;
        }
        for (int i = 0; i < attributes.width; ++i) {
            const unsigned long p = XGetPixel(x, i, y);
            line[i] = qRgb(Channel(p, x->red_mask), Channel(p, x->green_mask), Channel(p, x->blue_mask));
        }
    }
    XDestroyImage(x);
    return image;
}

namespace {

// A window may close between the tree query and the look at it: its BadWindow is
// no failure of the test (Xlib's default handler ends the process).
int IgnoreXErrors(Display*, XErrorEvent*)
{
    return 0;
}

// XQueryTree lists the children from bottom to top, and the loop keeps that order. The windows are
// children of the root, so their positions are already screen coordinates.
std::vector<ScreenWindow> VisibleWindowsUnguarded(Display* display)
{
    std::vector<ScreenWindow> out;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return out;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(display, children[i], &a) || a.map_state != IsViewable) continue;
        // Such windows take input but draw nothing, so the user cannot see them.
        if (a.c_class == InputOnly) continue;
        out.push_back({children[i], WindowName(display, children[i]), QRect(a.x, a.y, a.width, a.height)});
    }
    if (children != nullptr) XFree(children);
    return out;
}

} // namespace

std::vector<ScreenWindow> VisibleWindows(Display* display)
{
    // Xlib errors arrive late, so both syncs matter: this one hands errors of earlier requests to
    // the previous handler, and the one after the query collects its own errors before that
    // handler returns. The handler applies to the whole process, not only to this display.
    XSync(display, False);
    const auto previous = XSetErrorHandler(&IgnoreXErrors);
    std::vector<ScreenWindow> out = VisibleWindowsUnguarded(display);
    XSync(display, False);
    XSetErrorHandler(previous);
    return out;
}

double ChangedShare(const QImage& a, const QImage& b, const QRect& area, int tolerance)
{
    const QRect r = area & a.rect() & b.rect();
    // Also avoids a division by zero below. An area outside either image therefore reads as
    // unchanged.
    if (r.isEmpty()) return 0.0;
    long changed = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const auto* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) {
            // A pixel counts once, however many channels differ. With tolerance 8 a difference of
            // 8 is still equal and 9 is a change.
            if (std::abs(qRed(la[x]) - qRed(lb[x])) > tolerance || std::abs(qGreen(la[x]) - qGreen(lb[x])) > tolerance
                || std::abs(qBlue(la[x]) - qBlue(lb[x])) > tolerance)
                ++changed;
        }
    }
    return static_cast<double>(changed) / (static_cast<double>(r.width()) * r.height());
}

int CountNear(const QImage& image, const QRect& area, QRgb colour, int tolerance)
{
    const QRect r = area & image.rect();
    int n = 0;
    // QRect's bottom and right are inclusive, hence <=; for an empty intersection they lie before
    // top and left, and the loops do not run.
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) {
            if (std::abs(qRed(line[x]) - qRed(colour)) <= tolerance && std::abs(qGreen(line[x]) - qGreen(colour)) <= tolerance
                && std::abs(qBlue(line[x]) - qBlue(colour)) <= tolerance)
                ++n;
        }
    }
    return n;
}

int DistinctColours(const QImage& image, const QRect& area)
{
    const QRect r = area & image.rect();
    // Holds 15-bit keys, five bits a channel. Red 200 and 207 both give 25 and count as one
    // colour, while 208 gives 26.
    std::unordered_set<unsigned> seen;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x)
            seen.insert(((qRed(line[x]) >> 3) << 10) | ((qGreen(line[x]) >> 3) << 5) | (qBlue(line[x]) >> 3));
    }
    return static_cast<int>(seen.size());
}

std::vector<QPoint> FindPicture(const QImage& screen, const QImage& picture, const QRect& area, int tolerance)
{
    std::vector<QPoint> found;
    const QImage p = picture.convertToFormat(QImage::Format_RGB32);
    const QRect r = area & screen.rect();
    if (p.isNull() || r.width() < p.width() || r.height() < p.height()) return found;
    const auto near = [tolerance](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
               && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
    };
    // A control may clip its picture's last row or column: a few pixels may differ.
    const int allowed = p.width() * p.height() * 6 / 100;
    // Tries each place where the picture fits whole: in an area of 10 rows starting at 0, a
    // picture 4 rows high is tried at tops 0 to 6.
    for (int y = r.top(); y + p.height() <= r.bottom() + 1; ++y) {
        for (int x = r.left(); x + p.width() <= r.right() + 1; ++x) {
            int misses = 0;
            // Both loops end once the misses exceed the allowance, so most wrong places cost few
            // comparisons. A picture of 20 x 20 allows 400 * 6 / 100 = 24 misses, and the 25th
            // rejects the place.
            for (int py = 0; py < p.height() && misses <= allowed; ++py) {
                const auto* s = reinterpret_cast<const QRgb*>(screen.constScanLine(y + py)) + x;
                const auto* q = reinterpret_cast<const QRgb*>(p.constScanLine(py));
                for (int px = 0; px < p.width() && misses <= allowed; ++px) misses += near(s[px], q[px]) ? 0 : 1;
            }
            if (misses > allowed) continue;
            const QRect here(QPoint(x, y), p.size());
            // Places next to a match can pass too, in even-coloured pictures above all. The first
            // one in reading order wins and later ones that overlap it are dropped.
            const bool again = std::any_of(found.begin(), found.end(), [&](const QPoint& f) { return QRect(f, p.size()).intersects(here); });
            if (!again) found.emplace_back(x, y);
        }
    }
    return found;
}
