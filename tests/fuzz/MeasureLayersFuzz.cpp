// The measurement layer file a user loads: the measurement library reads it whole
// or not at all. A file it takes draws, and saving it and loading the saved file
// gives back the same items.
#include "FuzzTarget.h"

#include "mensoria/VexoMeasure.h"

#include <QImage>
#include <QPainter>

namespace {

bool SameRows(const std::vector<MeasureRow>& a, const std::vector<MeasureRow>& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].layer != b[i].layer || a[i].item != b[i].item || a[i].label != b[i].label ||
            a[i].layerName != b[i].layerName || a[i].points.size() != b[i].points.size())
            return false;
    }
    return true;
}

} // namespace

LUMIQO_FUZZ_TARGET(MeasureLayers)
{
    static CVexoMeasure* measure = [] {
        fuzz::EnsureApplication();
        fuzz::ScratchFolder();
        return new CVexoMeasure(nullptr);
    }();
    const QString path = fuzz::ScratchFolder() + QStringLiteral("/layers.msr");
    if (!fuzz::WriteBytes(path, data, size)) std::abort();

    measure->DeleteAllUnit();
    const std::vector<MeasureRow> before = measure->GetMeasureRows();
    if (!measure->LoadLayersAndMsrs(path)) {
        // A refused file changes nothing.
        FUZZ_CHECK(SameRows(measure->GetMeasureRows(), before));
        return 0;
    }
    // A file may hold no layers at all: that is what a measurement with nothing drawn
    // saves, and the first drawing tool makes the background layer.
    const int layers = measure->GetLayersNum();
    const int current = measure->GetCurrentLayerIndex();
    FUZZ_CHECK(current >= 0 && (layers == 0 ? current == 0 : current < layers));

    QImage canvas(64, 48, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        measure->DrawAllUnit(&painter, POINT{0, 0}, 0.5f);
    }

    const std::vector<MeasureRow> loaded = measure->GetMeasureRows();
    const QString again = fuzz::ScratchFolder() + QStringLiteral("/again.msr");
    FUZZ_CHECK(measure->SaveLayersAndMsrs(again) == 1);
    FUZZ_CHECK(measure->LoadLayersAndMsrs(again) == 1);
    FUZZ_CHECK(SameRows(measure->GetMeasureRows(), loaded));
    return 0;
}
