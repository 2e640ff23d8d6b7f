// Names of the pictures of a still capture: the save dialog, time-stamped names,
// series groups (IMG2.tif, IMG2-1.tif, ...) and numbering of taken names.
#pragma once

#include "Oscura.h"

#include <QDateTime>
#include <QString>
#include <functional>

struct CaptureNaming {
    // Local time of time-stamped names (tests fix it).
    std::function<QDateTime()> now;
    // Names this capture already wrote: a time-stamped name is numbered when it
    // repeats one of them even without isNum (two pictures in the same second).
    std::function<bool(const QString&)> alreadyWritten;
};

// Extension of a capture file type with its dot; unknown types are BMP.
QString CaptureExtension(int captureType);

// Full path of picture `index` (0 the first). False when the save dialog was
// cancelled, the folder does not exist (a message box says so) or the file name
// holds a '/'. With the save dialog cfg.captureType follows the chosen filter and
// the name ends in that type's extension, as the file the camera writes.
bool BuildCaptureFileName(QString& out, CaptureConfig& cfg, int index, const CaptureNaming& naming = {});
