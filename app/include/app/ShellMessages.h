// Window messages and command ids of the application shell: those the main frame
// handles and those it posts to the windows that handle them.
#pragma once

#include "platform/WinCompat.h"

// Handled by the main frame.
constexpr UINT WM_CAMERA_ARRIVED = WM_USER + 246;   // 0x4F6
constexpr UINT WM_CAMERA_REMOVED = WM_USER + 247;   // 0x4F7
constexpr UINT WM_PRINT_DLG_CLOSED = WM_USER + 1811; // 0xB13

// Handled by the File Save panel: the hot keys' requests.
constexpr UINT WM_CAPTURE_REQUEST = 0x950;
constexpr UINT WM_RECORD_START_REQUEST = 0x951;
constexpr UINT WM_RECORD_STOP_REQUEST = 0x952;

// Handled by the fluorescence combine panel and the print layout dialog: a picked
// thumbnail goes to them instead of the image view.
constexpr UINT WM_COMBINE_SELECT_IMAGE = 0xD01;
constexpr UINT WM_COMBINE_OPEN_IMAGE = 0xD02;
constexpr UINT WM_PRINT_ADD_IMAGE = 0xB12;

// Handled by the image view: its re-render thread has applied the requested
// adjustments (wParam 0, lParam 0).
constexpr UINT WM_ADJUST_DONE = WM_USER + 1536; // 0xA00
// Handled by the Image page: the picture went back to its revert copy, the
// adjustment sliders go back to their defaults.
constexpr UINT WM_IMAGE_EDIT_RESET = 0x621;
// Handled by the live overlay: the ruler's look changed, it repaints (wParam 0, lParam 0).
constexpr UINT WM_RULER_CHANGED = WM_USER + 1537; // 0xA01

// Commands routed to the image view: the crop menu's Crop, and printing.
constexpr UINT ID_IMAGE_CROP = 32773;
constexpr UINT ID_FILE_PRINT = 57607;
constexpr UINT ID_FILE_PRINT_DIRECT = 57608;
constexpr UINT ID_FILE_PRINT_PREVIEW = 57609;

// Thumbnail strip: the list posts its build progress to the strip (wParam pictures
// done, lParam total); the strip posts list changes to the combine panel.
constexpr UINT WM_THUMB_PROGRESS = WM_USER + 561;     // 0x631
constexpr UINT WM_IMAGE_LIST_CHANGED = WM_USER + 2304; // 0xD00

// Hot key ids (F9, F10, F11 without modifiers).
constexpr int HOTKEY_CAPTURE = 40962;
constexpr int HOTKEY_RECORD_START = 40963;
constexpr int HOTKEY_RECORD_STOP = 40964;

// The deferred close's timer.
constexpr UINT_PTR TIMER_CLOSE_RETRY = 18;
constexpr UINT kCloseRetryMs = 100;

// Working modes: the control pane's tabs.
constexpr int TAB_CAPTURE = 0;
constexpr int TAB_BROWSE = 1;
constexpr int TAB_IMAGE = 2;

// The blank canvas measured on during live video, in the per-user data folder.
inline constexpr const char* kMeasureCanvasName = "_Dynmeasure_.jpg";
