// The settings files of measuring kept in the data folder: the measurement
// library's calibration file (length of a pixel, unit, decimals, the table of named
// calibrations) and the image engine's ruler file. The first input byte picks the
// file; the rest is its content. Whatever they hold, what is taken is usable.
#include "FuzzTarget.h"

#include "engine/ImageEngine.h"
#include "mensoria/VexoMeasure.h"

#include "platform/MeasureLibrary.h"
#include "platform/Paths.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <memory>

LUMIQO_FUZZ_TARGET(MeasureSettings)
{
    static const QString picture = [] {
        fuzz::EnsureApplication();
        const QString path = fuzz::ScratchFolder() + QStringLiteral("/ruled.bmp");
        QImage image(24, 16, QImage::Format_RGB888);
        image.fill(Qt::gray);
        if (!image.save(path)) std::abort();
        return path;
    }();
    if (size < 1) return 0;
    const bool calibration = (data[0] & 1) == 0;
    const QString path = calibration ? GetDataFolder() + QStringLiteral("MensoriaCalibration.ini")
                                     : CImageEngine::RulerSettingsPath();
    if (!fuzz::WriteBytes(path, data + 1, size - 1)) std::abort();

    if (!calibration) {
        // The engine reads the ruler file when it is made; the ruler is drawn over a
        // small picture with what it read.
        std::unique_ptr<CImageEngine> engine(CImageEngine::Create());
        FUZZ_CHECK(engine->OpenImage(picture, FALSE));
        engine->ShowRuler(TRUE);
        QImage canvas(64, 48, QImage::Format_RGB32);
        {
            QPainter painter(&canvas);
            engine->DrawToWindow(RECT{0, 0, 64, 48}, &painter);
        }
        return 0;
    }

    CVexoMeasure measure(nullptr);
    const float perPixel = measure.GetperPixelLength();
    FUZZ_CHECK(std::isfinite(perPixel) && perPixel > 0.0f);
    const QString unit = measure.GetFathomType();
    FUZZ_CHECK(!unit.trimmed().isEmpty() && !unit.contains(u'\n') && !unit.contains(u'\r'));
    FUZZ_CHECK(measure.GetDecimals() >= 0 && measure.GetDecimals() <= 6);
    for (const CalibrationEntry& e : measure.GetCalibrationTable())
        FUZZ_CHECK(std::isfinite(e.perPixel) && e.perPixel > 0.0 && !e.unit.trimmed().isEmpty());

    // A line measured and labelled with what was read.
    measure.MenuItemEvent(MEASURE_CMD_LINE);
    measure.OnLButtonDown(POINT{3, 4});
    measure.OnMouseMove(POINT{40, 30});
    measure.OnLButtonUp(POINT{40, 30});
    QImage canvas(64, 48, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        measure.DrawAllUnit(&painter, POINT{0, 0}, 1.0f);
    }
    for (const MeasureRow& row : measure.GetMeasureRows()) FUZZ_CHECK(!std::isnan(row.value));
    return 0;
}
