// Shared test harness: every test runs on Qt's offscreen platform with its own
// temporary settings, data, runtime and home folders, and with the recording UI
// services installed (nothing ever blocks on a dialog).
#pragma once

#include "platform/UiServices.h"
#include "platform/WindowRegistry.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <vector>

class QWidget;

// GoogleTest shows a QString in a failure message as its text.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace testsupport {

// The per-test folders (valid while a test runs).
QString TempRoot();         // everything below lives here
QString ConfigHome();       // XDG_CONFIG_HOME
QString DataHome();         // XDG_DATA_HOME
QString HomeFolder();       // HOME (its Pictures/ exists)

// The UI-services double installed for the running test.
RecordingUiServices& Ui();

// Runs the event loop for about ms milliseconds.
void PumpEvents(int ms = 0);
// The ceiling of a wait for something the program must do (a frame, a still, a
// window, a message, a file): a deadline, not a measure of speed. A passing test
// never waits it out; a machine busy with other work (a second suite, builds, the
// sanitizer builds) takes many seconds for what a quiet one does at once.
constexpr int kProgramWaitMs = 120000;

// Pumps events until pred() holds or the timeout passes; returns pred().
bool WaitUntil(const std::function<bool()>& pred, int timeoutMs = kProgramWaitMs);

struct RecordedMessage {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool sent; // SendMessage rather than PostMessage
};

// Records window messages. MessageSpy() is a window of its own (pass its handle
// as the window to notify); MessageSpy(h) watches everything posted or sent to an
// existing handle h at the moment of the call, delivered or not.
class MessageSpy {
public:
    MessageSpy();
    explicit MessageSpy(HWND watched);
    ~MessageSpy();
    MessageSpy(const MessageSpy&) = delete;
    MessageSpy& operator=(const MessageSpy&) = delete;

    HWND GetSafeHwnd() const;
    std::vector<RecordedMessage> Messages() const;
    std::vector<RecordedMessage> MessagesOf(UINT message) const;
    int Count(UINT message) const;
    bool WaitFor(UINT message, int count = 1, int timeoutMs = kProgramWaitMs);
    void Clear();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Pixel probes for painted widgets (rendered offscreen with QWidget::grab).
QImage Grab(QWidget* widget);
// What the screen shows of a widget: its area of the window's backing store as last
// painted, without painting anything. A repaint the widget never got shows here, where
// Grab would paint it afresh. Null when the widget is not on screen.
QImage GrabOnScreen(QWidget* widget);
QColor PixelAt(const QImage& image, int x, int y);
// Colour distance: largest per-channel difference.
int ColorDistance(const QColor& a, const QColor& b);
// Number of pixels in rect (whole image when null) within tolerance of color.
int CountPixelsNear(const QImage& image, const QColor& color, int tolerance = 0, const QRect& rect = QRect());
// True when some pixel of rect differs from color by more than tolerance.
bool RegionDiffersFrom(const QImage& image, const QRect& rect, const QColor& color, int tolerance = 0);
// Mean absolute difference of two images of the same size (RGB), -1 on size mismatch.
double MeanAbsDifference(const QImage& a, const QImage& b);

} // namespace testsupport
