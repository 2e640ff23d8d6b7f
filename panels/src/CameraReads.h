// The camera library's records as the panels read them, and the screen-area picker
// the panels use by default: one definition for every panel.
#pragma once

#include "Oscura.h"

#include <functional>

// The manager's state, the camera's description (saved values) and its current
// parameters, each read fresh from the library.
CameraMgrParameter ReadMgr();
CameraInfo ReadInfo();
CameraParameter ReadParameter();

// Whether auto exposure steers a live picture (a camera open and playing, auto
// exposure on): then the panels follow the exposure it chooses.
bool AutoExposureLive(const CameraMgrParameter& mgr, const CameraParameter& param);

// A screen-area picker: runs modally over the bounds (screen coordinates) and
// answers IDOK with the selection. The panels' tests replace it.
using AreaPicker = std::function<int(const RECT& bounds, RECT* selection)>;

// Lets the user pick a screen rectangle inside bounds; IDOK with *selection set, or
// IDCANCEL (also for an empty pick).
int DefaultAreaPicker(const RECT& bounds, RECT* selection);
// picker, or the default picker when it is empty.
AreaPicker AreaPickerOrDefault(AreaPicker picker);
