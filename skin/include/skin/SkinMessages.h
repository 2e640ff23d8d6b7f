// Notifications of the skin controls to their parent windows (the standard
// button messages they answer are in platform/WinCompat.h). Unless said otherwise
// wParam is the sender's control id.
#pragma once

#include "platform/WinCompat.h"

// Posted (sent, in our build: see CSkinButton) to the other members of a radio group;
// wParam 0, lParam 0.
constexpr UINT WM_SKINBUTTON_RADIO_CLEAR = WM_USER + 256; // 0x500
// The repeat button repeats WM_LBUTTONDOWN (0x201) to its parent, wParam = its id.

// lParam = the position after the change.
constexpr UINT WM_SKINSLIDER_MOVING = WM_USER + 9425; // 0x28D1
constexpr UINT WM_SKINSLIDER_MOVED = WM_USER + 9426;  // 0x28D2

constexpr UINT WM_SKINCOMBO_SELCHANGE = WM_USER + 1024; // 0x800

// Sent by both edit classes on every text change (the value of WM_CUT).
constexpr UINT WM_SKINEDIT_CHANGE = 0x0300;
constexpr UINT WM_NUMBEREDIT_VALID = WM_USER + 1328; // 0x930
// The number edit also sends WM_KILLFOCUS (8) with its control id in wParam.

// Sent by a section frame: wParam = section id, lParam = 1 unfolded, 0 folded.
constexpr UINT WM_PANEL_TOGGLED = WM_USER + 512; // 0x600
// Sent by a list cell button: wParam = row, lParam = column. Never reaches a page.
constexpr UINT WM_CELLBUTTON_CLICKED = WM_USER + 512; // 0x600

constexpr UINT WM_DURATION_CHANGE = WM_USER + 1280; // 0x900
constexpr UINT WM_DUALTHUMB_MOVED = WM_USER + 1296;  // 0x910
constexpr UINT WM_TRITHUMB_MOVED = WM_USER + 1297;   // 0x911
