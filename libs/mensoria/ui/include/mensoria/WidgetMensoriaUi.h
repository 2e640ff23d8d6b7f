// The measurement library's dialogs as Qt widgets: calibration, calibration table,
// decimal places, measurement list and annotation text. Each is modal over the
// active window. Field object names: "pixels", "length", "unit", "table",
// "decimals", "list" (tests fill them).
#pragma once

#include "mensoria/MensoriaUi.h"

class WidgetMensoriaUi : public MensoriaUi {
public:
    bool Calibrate(double& pixels, double& length, QString& unit) override;
    bool CalibrateTable(std::vector<CalibrationEntry>& table, int& chosen) override;
    bool Decimal(int& decimals) override;
    void ShowMeasurementList(const std::vector<MeasureRow>& rows) override;
    bool AnnotationText(QString& text) override;
};
