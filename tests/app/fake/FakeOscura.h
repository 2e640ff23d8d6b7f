// A scriptable stand-in for the camera manager library: it defines every export of
// Oscura.h, records each call in order and answers from a script, so the shell's
// tests can check which library calls the program makes and in what order.
#pragma once

#include "Oscura.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

namespace fakeoscura {

struct Call {
    std::string name;
    QStringList args; // numbers as text, pointers as "ptr" / "null"
};

// Back to the defaults: no camera (cameraType -1, preview stopped), every call
// answers 1, empty call log.
void Reset();

std::vector<Call> Calls();
std::vector<std::string> CallNames();
int CountOf(const std::string& name);
// Index of the first call of that name at or after `from`, -1 when none.
int IndexOf(const std::string& name, int from = 0);
void ClearCalls();

// The answer of every call of that name from now on.
void SetResult(const std::string& name, int result);
// Answers taken one per call, front first; afterwards the fixed result applies.
void QueueResults(const std::string& name, const std::vector<int>& results);

// Records the library copies out.
CameraMgrParameter& MgrParameter();
CameraInfo& Info();
// OscuGetCameraCount writes `count` and answers `result` (on -8 nothing is written).
void SetCameraCount(int count, int result = 1);
// OscuRegisterCamera appends these names to the combo behind the handle and
// selects `current`.
void SetCameraNames(const QStringList& names, int current);

// OscuraGetImageSize writes this size when it answers 1 (nothing is written until set).
void SetImageSize(int width, int height);
// OscuChangeCamera writes this list index when it answers 1.
void SetChangedCameraIndex(int index);

// Runs after each call is recorded (for checks of the program's state at the time
// of a call). Null to remove.
void SetHook(std::function<void(const std::string& name)> hook);

// --- Camera parameters, temperature, drawing target, records by value -------------------

// OscuraGetCurParameter copies this record.
CameraParameter& Parameter();
// OscuraGetCurTemperature writes this value.
void SetTemperature(float degrees);
// The show rectangle: OscuraSetShowRect stores it, OscuraGetShowRect reports it.
RECT ShowRect();
void SetShowRect(const RECT& rect);
// The drawing target: OscuraSetDrawHWnd and OscuraSetDrawHDC store it,
// OscuraGetDrawHDC reports it.
HDC DrawDc();
void SetDrawDc(HDC dc);
// OscuraDrawTemperature frames its rectangle with the painter's current pen.
// Every dye setting sent with OscuraSetFluorescenceDye, oldest first.
std::vector<FluorescenceDyeSetting> DyeSettings();
// The rectangles passed to OscuraSetAreaWBState and OscuraSetShowRect, by export name.
std::vector<RECT> Rects(const std::string& name);

} // namespace fakeoscura
