/*
 * Turns gestures into XTEST events on the given display. MoveTo, Button and KeyCode each send one
 * event and then call Settle, and the larger gestures are built from them, so events go out in
 * order and at a steady pace; DoubleClick alone keeps its own, faster rhythm. Each gesture
 * releases what it pressed before it returns.
 */
#include "UserInput.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <thread>

namespace {

// A hand's pace: the program sees the pointer arrive before the button goes down,
// and a press before its release, as separate events.
constexpr auto kStep = std::chrono::milliseconds(25);

} // namespace

void UserInput::Settle() const
{
    // Waits until the server has handled the event. The program under test gets it on its own
    // connection, so the sleep gives it time to react.
    XSync(m_display, False);
    std::this_thread::sleep_for(kStep);
}

void UserInput::MoveTo(QPoint at)
{
    XTestFakeMotionEvent(m_display, 0, at.x(), at.y(), CurrentTime);
    Settle();
}

void UserInput::Button(int button, bool down)
{
    XTestFakeButtonEvent(m_display, static_cast<unsigned>(button), down ? True : False, CurrentTime);
    Settle();
}

void UserInput::Click(QPoint at, int button)
{
    // Arriving from one pixel aside makes a real movement even when the pointer already rests at
    // the target.
    MoveTo(at + QPoint(1, 0));
    MoveTo(at);
    Button(button, true);
    Button(button, false);
}

void UserInput::DoubleClick(QPoint at)
{
    MoveTo(at);
    // Press and release follow without a pause, which keeps both clicks well within a usual
    // double-click interval.
    for (int i = 0; i < 2; ++i) {
        XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
        XSync(m_display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    Settle();
}

void UserInput::Drag(QPoint from, QPoint to)
{
    MoveTo(from);
    Button(1, true);
    constexpr int kSteps = 12;
    // Multiplying before dividing makes the last step land exactly on the target; a drag of 120
    // pixels moves 10 at a time.
    for (int i = 1; i <= kSteps; ++i) MoveTo(from + (to - from) * i / kSteps);
    Button(1, false);
}

void UserInput::KeyCode(KeySym key, bool down)
{
    XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, key), down ? True : False, CurrentTime);
    Settle();
}

void UserInput::Key(KeySym key, std::initializer_list<KeySym> modifiers)
{
    for (KeySym m : modifiers) KeyCode(m, true);
    KeyCode(key, true);
    KeyCode(key, false);
    // Modifiers are released in reverse order, so the first one pressed is held longest.
    for (auto m = modifiers.end(); m != modifiers.begin();) KeyCode(*--m, false);
}

void UserInput::Type(const QString& text)
{
    for (const QChar c : text) {
        // Latin-1 characters are their own key symbols.
        const KeySym sym = c == u' ' ? XK_space : static_cast<KeySym>(c.unicode());
        // 'A' and 'a' share a key whose unshifted symbol is 'a', so 'A' differs from it and is
        // typed with Shift.
        const ::KeyCode code = XKeysymToKeycode(m_display, sym);
        // The shifted symbol of a key needs Shift held.
        if (code != 0 && XkbKeycodeToKeysym(m_display, code, 0, 0) != sym)
            Key(sym, {XK_Shift_L});
        else
            Key(sym);
    }
}
