// Names of the image fusion's results: "EDoF_", "hdr_" or "stitch_" with a time stamp
// (month, day, hour, minute, second) and the first chosen picture's extension, made
// unique with "_1", "_2" ... so a result never replaces an earlier file.
#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

// The local time of a run; tests inject their own.
using FusionClock = std::function<QDateTime()>;
FusionClock SystemFusionClock();

// folder + "/" + name without a doubled separator.
QString JoinFolder(const QString& folder, const QString& name);
// From the last dot of the name on (dot included); empty when there is none.
QString ExtensionOf(const QString& fileName);
// "EDoF_P1217094530.jpg", "hdr_1217094530.jpg" or "stitch_1217094530.jpg" for the mode.
QString FusionResultName(int mode, const QDateTime& when, const QString& extension);
// path itself when no file has it, else the first free "<base>_N<ext>".
QString UniqueResultPath(const QString& path);
