// Window messages of the live road: those the live preview passes on, and those the
// Main Control panel, the Capture page and their neighbour panels exchange.
#pragma once

#include "platform/WinCompat.h"

// To the preview control panel: frame-rate read-out and its progress animation.
constexpr UINT WM_FRAME_PROGRESS_START = WM_USER + 1792; // 0xB00
constexpr UINT WM_FRAME_RATE = WM_USER + 1793;           // 0xB01, wParam 1, lParam fps x 1000
constexpr UINT WM_FRAME_PROGRESS_STOP = WM_USER + 1794;  // 0xB02
// To the capture progress panel.
constexpr UINT WM_CAPTURE_BAR_START = WM_USER + 1797; // 0xB05
constexpr UINT WM_CAPTURE_BAR_SET = WM_USER + 1798;   // 0xB06
constexpr UINT WM_CAPTURE_BAR_STOP = WM_USER + 1799;  // 0xB07
// To the Main Control panel when the white balance wizard has closed.
constexpr UINT WM_WB_WIZARD_CLOSED = WM_USER + 1808; // 0xB10
// To the Exposure panel: re-read the levels.
constexpr UINT WM_LEVELS_REFRESH = WM_USER + 2048; // 0xC00

// Standard messages the live windows handle (Win32 values).
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;

// Scroll-bar codes (wParam low word of WM_HSCROLL / WM_VSCROLL).
constexpr int SB_LINEUP = 0;
constexpr int SB_LINELEFT = 0;
constexpr int SB_LINEDOWN = 1;
constexpr int SB_LINERIGHT = 1;
constexpr int SB_PAGEUP = 2;
constexpr int SB_PAGELEFT = 2;
constexpr int SB_PAGEDOWN = 3;
constexpr int SB_PAGERIGHT = 3;
constexpr int SB_THUMBPOSITION = 4;
constexpr int SB_THUMBTRACK = 5;
constexpr int SB_TOP = 6;
constexpr int SB_LEFT = 6;
constexpr int SB_BOTTOM = 7;
constexpr int SB_RIGHT = 7;
constexpr int SB_ENDSCROLL = 8;

// The scroll code of a scroll bar's user action (SB_ENDSCROLL for none).
int ScrollCodeOfSliderAction(int sliderAction);
// The position a scroll code leads to, on a bar whose last position is maxPos;
// page steps move 5 positions at most. pos when the code moves nothing.
int ScrollTarget(int code, int trackPos, int min, int maxPos, int pos);

// Mouse-key flags of the mouse handlers.
constexpr UINT MK_LBUTTON = 0x0001;
