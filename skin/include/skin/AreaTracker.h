// Rectangle tracker of the screen-area overlay: hit-tests a rectangle with eight
// resize handles, draws its border and handles, sets the cursor over them, and moves
// the rectangle or drags an edge or corner. The platform's modal mouse loop becomes
// an event-driven state: the owner starts it with Track() on a press and hands it
// every later mouse move, button release, Esc and right press after its own handling.
#pragma once

#include "skin/SkinCommon.h"

#include <QColor>
#include <QCursor>

class QPainter;
class QWidget;

class CAreaTracker {
public:
    enum StyleFlags {
        solidLine = 0x01,
        dottedLine = 0x02,
        hatchedBorder = 0x04,
        resizeInside = 0x08,
        resizeOutside = 0x10,
        hatchInside = 0x20,
        handlesOnBorder = 0x40,
    };
    enum TrackerHit {
        hitNothing = -1,
        hitTopLeft = 0,
        hitTopRight = 1,
        hitBottomRight = 2,
        hitBottomLeft = 3,
        hitTop = 4,
        hitRight = 5,
        hitBottom = 6,
        hitLeft = 7,
        hitMiddle = 8,
    };

    CAreaTracker();
    virtual ~CAreaTracker();

    // The handle size shared by every tracker: "oleinplaceborderwidth" of the group
    // "windows" in the user's settings, 4 when absent. Read once.
    static int SharedHandleSize();

    void SetColor(COLORREF color);
    // Resource ids of the cursors for the roles; the shapes are the platform's
    // equivalent resize and move cursors.
    void SetCursors(UINT northSouth, UINT westEast, UINT northwestSoutheast, UINT northeastSouthwest, UINT fourWay);
    void SetBoundsRect(const RECT* bounds);

    void Draw(QPainter& p) const;
    void GetTrueRect(RECT* out) const;
    int HitTest(POINT point) const;
    int NormalizeHit(int hit) const;
    // Sets wnd's cursor for the handle under point (client coordinates); FALSE over nothing.
    BOOL SetCursor(QWidget* wnd, POINT point) const;
    Qt::CursorShape CursorFor(int hit) const;

    // Starts tracking at a press; FALSE when the point hits nothing or another
    // window holds the mouse.
    BOOL Track(QWidget* wnd, POINT point, BOOL allowInvert, QWidget* clipWnd = nullptr);
    bool IsTracking() const { return m_tracking; }
    void TrackMouseMove(POINT point);
    // Ends tracking: TRUE when the rectangle differs from the one at the start.
    BOOL TrackButtonUp(POINT point);
    // Esc or a right press: the rectangle at the start comes back.
    void CancelTrack();
    // The owner lost the mouse: ends with the last step's rectangle.
    void TrackCaptureLost();

    virtual void DrawTrackerRect(const RECT* rect, QWidget* clipWnd, QWidget* wnd);
    virtual void AdjustRect(int hit, RECT* rect);
    virtual void OnChangedRect(const RECT& oldRect);
    virtual UINT GetHandleMask() const;
    virtual int GetHandleSize(const RECT* rect = nullptr) const;

    void GetHandleRect(int hit, RECT* out) const;
    int HitTestHandles(POINT point) const;

    UINT m_nStyle = 0;
    RECT m_rect{};
    SIZE m_sizeMin{};
    int m_nHandleSize = 4;
    RECT m_boundsRect{};
    COLORREF m_color = RGB(255, 0, 0);
    BOOL m_bAllowInvert = FALSE;

private:
    void GetModifyPointers(int hit, LONG** px, LONG** py, int* refX, int* refY);
    void Step(POINT point, bool buttonUp);
    void EndTrack();

    // Tracking state.
    bool m_tracking = false;
    int m_trackHit = hitNothing;
    RECT m_saved{};
    int m_width = 0;
    int m_height = 0;
    int m_offsetX = 0;
    int m_offsetY = 0;
    bool m_moved = false;
    QWidget* m_trackWnd = nullptr;
    QWidget* m_clipWnd = nullptr;
    Qt::CursorShape m_cursors[10];
};
