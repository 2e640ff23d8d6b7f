// Plain records the measurement library hands out: a row of the measurement list
// and an entry of the calibration table.
#pragma once

#include "platform/WinCompat.h"

#include <QPointF>
#include <QString>
#include <vector>

// One measurement item as the list shows it.
struct MeasureRow {
    int layer = 0;       // layer index
    QString layerName;
    int index = 0;       // item index within its layer
    UINT item = 0;       // MEASURE_ITEM_* of the tool that made it
    QString kind;        // the tool's name ("Line", "2Point Circle", ...)
    double value = 0.0;  // in the calibrated unit (its square for areas, degrees for angles)
    QString unit;        // "um", "um²", "°" or empty for counts and text
    QString label;       // the text drawn beside the item
    std::vector<QPointF> points; // image pixels
};

// A named calibration: the length of one image pixel in a unit.
struct CalibrationEntry {
    QString name;
    double perPixel = 1.0;
    QString unit;
};
