// Names of the image fusion's results: "EDoF_", "hdr_" or "stitch_" with a time stamp
// (month, day, hour, minute, second) and the first chosen picture's extension, made
// unique with "_1", "_2" ... so a result never replaces an earlier file.
#pragma once

#include "FileNames.h"

#include <QDateTime>
#include <QString>
#include <functional>

// The local time of a run; tests inject their own.
using FusionClock = std::function<QDateTime()>;
FusionClock SystemFusionClock();

// "EDoF_P1217094530.jpg", "hdr_1217094530.jpg" or "stitch_1217094530.jpg" for the mode.
QString FusionResultName(int mode, const QDateTime& when, const QString& extension);
