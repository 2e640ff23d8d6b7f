// The scroll arithmetic the live preview and the Capture page share: a Qt scroll
// bar's user action as a Win32 scroll code, and where that code moves a position.
#pragma once

// The scroll code of a scroll bar's user action (SB_ENDSCROLL for none).
int ScrollCodeOfSliderAction(int sliderAction);
// The position a scroll code leads to, on a bar whose last position is maxPos;
// page steps move 5 positions at most. pos when the code moves nothing.
int ScrollTarget(int code, int trackPos, int min, int maxPos, int pos);
