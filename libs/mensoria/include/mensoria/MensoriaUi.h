// The measurement library's dialogs (calibration, calibration table, decimal places,
// measurement list, annotation text) go through this hook: the library links no
// widgets because the camera library draws with it too. The program installs a
// widget implementation at start; tests install a fake. Without a hook, the
// commands that need a dialog answer 0.
//
// The library calls the hook on the GUI thread only and never while it holds its
// own lock, so a dialog may call back into the measurement object.
#pragma once

#include "mensoria/MeasureTypes.h"
#include "mensoria/MensoriaExport.h"

#include <QString>
#include <memory>
#include <vector>

class MENSORIA_EXPORT MensoriaUi {
public:
    virtual ~MensoriaUi();

    // pixels comes filled with the length of the selected (or last) line, length and
    // unit with the current calibration. False when cancelled.
    virtual bool Calibrate(double& pixels, double& length, QString& unit) = 0;
    // The table may be edited in place; chosen (in: the entry in use or -1) names the
    // entry to apply, -1 for none. False when cancelled (nothing changes).
    virtual bool CalibrateTable(std::vector<CalibrationEntry>& table, int& chosen) = 0;
    // Decimal places of the labels, 0 to 6. False when cancelled.
    virtual bool Decimal(int& decimals) = 0;
    virtual void ShowMeasurementList(const std::vector<MeasureRow>& rows) = 0;
    // The text of a new annotation. False when cancelled.
    virtual bool AnnotationText(QString& text) = 0;
};

// Installs the hook (null removes it) and returns the previous one. Thread-safe.
MENSORIA_EXPORT std::shared_ptr<MensoriaUi> InstallMensoriaUi(std::shared_ptr<MensoriaUi> ui);
MENSORIA_EXPORT std::shared_ptr<MensoriaUi> GetMensoriaUi();
