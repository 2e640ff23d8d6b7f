/*
 * Puts up a plain X window, polls until the server reports it viewable, then gives it the keyboard
 * focus; the destructor removes it over the same connection, which must outlive the object.
 */
#include "ForeignWindow.h"

#include <X11/Xlib.h>

#include <chrono>
#include <thread>

ForeignWindow::ForeignWindow(Display* display, const QRect& place) : m_display(display)
{
    m_window = XCreateSimpleWindow(display, DefaultRootWindow(display), place.x(), place.y(),
                                   static_cast<unsigned>(place.width()), static_cast<unsigned>(place.height()), 0, 0,
                                   WhitePixel(display, DefaultScreen(display)));
    XStoreName(display, m_window, "Another program");
    XMapRaised(display, m_window);
    XSync(display, False);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2); // a ceiling: a busy X server is slow
    while (std::chrono::steady_clock::now() < deadline) {
        XWindowAttributes a;
        if (XGetWindowAttributes(display, m_window, &a) && a.map_state == IsViewable) {
            m_shown = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The server rejects focus for a window that is not viewable with BadMatch, so the wait comes
    // first.
    XSetInputFocus(display, m_window, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
}

ForeignWindow::~ForeignWindow()
{
    XDestroyWindow(m_display, m_window);
    // Xlib only queues the destroy request; syncing makes the server handle it before the
    // destructor returns.
    XSync(m_display, False);
}
