// Another program's window on the same display, holding the keyboard focus: what
// the user works in while Lumiqo runs beside it.
#pragma once

#include <QRect>

typedef struct _XDisplay Display;

class ForeignWindow {
public:
    // Shows the window at `place` and gives it the keyboard focus; waits until it shows.
    ForeignWindow(Display* display, const QRect& place);
    ~ForeignWindow();
    ForeignWindow(const ForeignWindow&) = delete;
    ForeignWindow& operator=(const ForeignWindow&) = delete;

    unsigned long Id() const { return m_window; }
    bool IsShown() const { return m_shown; }

private:
    Display* m_display;
    unsigned long m_window = 0;
    bool m_shown = false;
};
