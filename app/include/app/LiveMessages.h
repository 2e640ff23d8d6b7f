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
