// What the user's hands do, sent as X input through the XTEST extension: pointer
// moves, clicks and drags, key presses and typed text. Each call is flushed to
// the server before it returns.
#pragma once

#include <QPoint>
#include <QString>

#include <initializer_list>

typedef struct _XDisplay Display;
typedef unsigned long KeySym;

class UserInput {
public:
    explicit UserInput(Display* display) : m_display(display) {}

    void MoveTo(QPoint at);
    void Click(QPoint at, int button = 1);
    void DoubleClick(QPoint at);
    // Button 1 held from `from` to `to` in small steps, as a hand moves.
    void Drag(QPoint from, QPoint to);
    // One key with modifiers (XK_Control_L, ...) held around it.
    void Key(KeySym key, std::initializer_list<KeySym> modifiers = {});
    // Text typed key by key (Latin-1, US keyboard).
    void Type(const QString& text);

private:
    void Button(int button, bool down);
    void KeyCode(KeySym key, bool down);
    void Settle() const;

    Display* m_display;
};
