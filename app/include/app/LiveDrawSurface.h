// A live drawing surface for windows outside the shell: the camera library presents
// its frames to it as to the preview's own surface (the fluorescence wizard's video
// area takes the live video over while it is open).
#pragma once

#include "platform/WinCompat.h"

class QWidget;

// A new surface, child of parent, with its window handle.
QWidget* CreateLiveDrawSurface(QWidget* parent, int id);
// The handle the library draws to; null for any other widget.
HWND LiveDrawSurfaceHwnd(const QWidget* surface);
