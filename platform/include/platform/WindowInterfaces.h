// Small interfaces through which the camera library acts on the main program's
// windows without touching widgets. A window implements them next to
// MessageReceiver and is found by its handle.
#pragma once

#include "platform/WinCompat.h"

#include <QImage>
#include <QString>

// A live drawing surface. present() is called from the library's display thread:
// the surface keeps the frame under its own lock and schedules a repaint; it never
// paints from the caller's thread.
class IDrawSurface {
public:
    virtual ~IDrawSurface() = default;
    virtual void present(const QImage& frame) = 0;
    // Client rectangle, readable from any thread (the surface keeps a copy).
    virtual RECT surfaceClientRect() const = 0;
    // The client area in screen coordinates, readable from any thread; rectangles
    // the user picks on screen are mapped onto the surface with it. A surface that
    // does not track its place on screen reports its client rectangle.
    virtual RECT surfaceScreenRect() const { return surfaceClientRect(); }
};

// A combo box filled by the library (camera lists, resolutions, pixel clocks).
// Called on the GUI thread only.
class IComboTarget {
public:
    virtual ~IComboTarget() = default;
    virtual void ResetContent() = 0;
    virtual int AddString(const QString& text) = 0;
    virtual int SetCurSel(int index) = 0;
    virtual int GetCurSel() const = 0;
    virtual int GetCount() const = 0;
};
