// The calibration (length of one image pixel and its unit), the decimal places of
// the labels and the table of named calibrations, kept in the data folder
// ("MensoriaCalibration.ini") so they outlive the program.
#pragma once

#include "mensoria/MeasureTypes.h"

#include <QString>
#include <vector>

namespace mensoria {

struct CalibrationStore {
    double perPixel = 1.0;
    QString unit = QStringLiteral("px");
    int decimals = 2;
    std::vector<CalibrationEntry> table;
};

constexpr int kMaxDecimals = 6;

QString CalibrationPath();
// The stored calibration; defaults for what is missing or unusable.
CalibrationStore LoadCalibration();
// False when the file could not be written (the old one stays), the cause in *error.
bool SaveCalibration(const CalibrationStore& store, QString* error = nullptr);
// A length per pixel a label can use: positive, finite, not absurd.
bool IsUsableCalibration(double perPixel, const QString& unit);

} // namespace mensoria
