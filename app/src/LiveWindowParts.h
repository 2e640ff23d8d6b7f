// What the live preview and the live overlay share: the two scroll bars along the
// window's edges with their range, page and position, the client area they leave
// and the scroll ranges of zoomed content; and the window base that turns mouse
// and key events into the windows' handlers. Both windows scroll the same live
// picture and take the same input, so they size and answer their bars alike.
#pragma once

#include "platform/WinCompat.h"

#include <QRect>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <functional>

class QKeyEvent;
class QMouseEvent;
class QScrollBar;

// One bar's state as the windows' handlers see it (units of the scroll step).
struct LiveScrollInfo {
    int min = 0;
    int max = 0;
    int page = 0;
    int pos = 0;
    int trackPos = 0;
};

class CLiveScrollBars {
public:
    // Called for the user's action on a bar: bar 0 horizontal, 1 vertical, the
    // SB_* code and the slider's track position.
    using ScrollHandler = std::function<void(int bar, int code, int trackPos)>;

    // The bars are children of host, hidden until a range needs them; names: the
    // object names of the horizontal and the vertical bar (none when empty).
    CLiveScrollBars(QWidget* host, ScrollHandler onScroll, const QString& hName = {}, const QString& vName = {});

    const LiveScrollInfo& Info(int bar) const { return m_info[bar]; }
    bool IsShown(int bar) const;
    // The host's client area without the bars shown.
    QRect ClientRect() const;
    // The area the shown bars take.
    QRegion ShownArea() const;

    void SetInfo(int bar, int min, int max, int page, int pos);
    // Moves a bar without calling the handler.
    void SetPos(int bar, int pos);
    // Shows, ranges and places the bars from their state (after a resize, too).
    void Layout();
    // Ranges for content of width x height pixels in steps of `step` pixels, each
    // bar back at 0; *needed: whether content overflows (horizontal, vertical).
    void UpdateRanges(int width, int height, int step, int* hNeeded, int* vNeeded);

private:
    void OnAction(int bar, int action);

    QWidget* m_host;
    ScrollHandler m_onScroll;
    QScrollBar* m_bars[2] = {nullptr, nullptr};
    LiveScrollInfo m_info[2];
    bool m_setting = false; // set while the bars are changed from the state
};

// Whether the camera library previews (its run state is playing).
bool LivePreviewPlaying();

// A live window's input: the left button's press, release and double click and
// every move go to the handlers as MK_ flags and a point; Return and Enter close
// nothing, Esc goes to OnEscapeKey.
class CLiveInputWidget : public QWidget {
public:
    using QWidget::QWidget;

    virtual void OnLButtonDown(UINT flags, POINT point) = 0;
    virtual void OnLButtonUp(UINT flags, POINT point) = 0;
    virtual void OnLButtonDblClk(UINT flags, POINT point) = 0;
    virtual void OnMouseMove(UINT flags, POINT point) = 0;

protected:
    virtual void OnEscapeKey() = 0;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
