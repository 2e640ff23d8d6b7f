// A request for one still, named and placed by the caller, without the save dialog,
// numbering, time stamp or time lapse. Header only: the session probe, a program of
// its own without the test harness, asks for its still the way the road tests do.
#pragma once

#include "Oscura.h"

#include <QString>

#include <cstdint>

namespace testsupport {

// base is the library's capture settings; the answer says done to notify.
inline CaptureConfig StillRequest(CaptureConfig base, const QString& folder, const QString& name, int type, HWND notify)
{
    base.useSaveDialog = 0;
    base.path = folder;
    base.fileName = name;
    base.captureType = std::uint8_t(type);
    base.count = 1;
    base.isLapse = 0;
    base.isNum = 0;
    base.isTimeStamp = 0;
    base.allowGainTransfer = 0;
    base.combineMeasurement = 0;
    base.notifyWnd = notify;
    return base;
}

} // namespace testsupport
