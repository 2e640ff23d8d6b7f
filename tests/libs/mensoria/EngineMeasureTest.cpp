// The measurement library behind the image engine, as the program installs it: a
// line drawn on a picture shows its calibrated length, comes back after the layers
// are saved and loaded, and is burned into a saved copy; a picture saved without
// visible measurements keeps its depth.
#include "MensoriaTestKit.h"
#include "engine/ImageEngine.h"
#include "testsupport/MeasureLibraryScope.h"
#include "testsupport/TestSupport.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace mensoriatest;
using testsupport::ColorDistance;
using testsupport::PixelAt;

namespace {

struct EngineDeleter {
    void operator()(CImageEngine* e) const { CImageEngine::Destroy(e); }
};
using EnginePtr = std::unique_ptr<CImageEngine, EngineDeleter>;

class View : public IScrollView {
public:
    RECT GetViewClientRect() const override { return RECT{0, 0, 400, 300}; }
    POINT GetViewScrollPosition() const override { return POINT{}; }
    SIZE GetViewTotalSize() const override { return SIZE{400, 300}; }
    void SetViewScrollPosition(POINT) override {}
    void SetPanCursor() override {}
    BOOL TrackCropRect(POINT, RECT&, int) override { return FALSE; }
};

// A grey picture of 120 x 100 opened in a fresh engine bound to window.
EnginePtr EngineWithGreyPicture(HWND window)
{
    const QString path = testsupport::TempRoot() + QStringLiteral("/grey.png");
    QImage grey(120, 100, QImage::Format_Grayscale8);
    grey.fill(90);
    EXPECT_TRUE(grey.save(path));
    EnginePtr engine(CImageEngine::Create());
    EXPECT_TRUE(engine->OpenImage(path, TRUE));
    engine->CreateMeasure(window);
    return engine;
}

TEST(MensoriaEngine, ALineShowsItsLengthSurvivesTheLayerFileAndIsBurnedIn)
{
    testsupport::MeasureLibraryScope library;
    UiScope hook; // the calibration dialog answers 50 pixels = 25 um
    ProbeWindow window;
    EnginePtr engine = EngineWithGreyPicture(window.GetSafeHwnd());
    auto* measure = dynamic_cast<CVexoMeasure*>(engine->GetMeasure());
    ASSERT_NE(measure, nullptr) << "the engine's object is the library's, as the capture record takes it";

    // The view at zoom 2 with the picture centred: (80, 50) to (320, 250).
    engine->SetZoom(2.0f);
    View view;
    const RECT imageRect = engine->CalcImageRect(view.GetViewClientRect());
    engine->SetImageRect(imageRect);
    measure->SetScale(engine->GetZoom()); // as the view's drawing does
    auto at = [&](int x, int y) { return POINT{imageRect.left + 2 * x, imageRect.top + 2 * y}; };

    ASSERT_EQ(engine->UseLineTool(), 1);
    const POINT a = at(10, 10);
    const POINT b = at(40, 50);
    engine->MeasureLButtonDown(&view, a.x, a.y, 0, 0);
    engine->MeasureMouseMove(&view, b.x, b.y, 0, 0);
    engine->MeasureLButtonUp(&view, b.x, b.y, 0, 0);
    ASSERT_EQ(engine->UseSelectTool(), 1);
    ASSERT_EQ(engine->UseCalibrateTool(), 1);
    EXPECT_EQ(engine->GetMeasureTool(), static_cast<int>(MEASURE_CMD_SELECT));
    EXPECT_FLOAT_EQ(engine->GetPixelLength(), 0.5f);
    auto rows = measure->GetMeasureRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].points, (std::vector<QPointF>{{10, 10}, {40, 50}}));
    EXPECT_EQ(rows[0].label, QStringLiteral("25.00 um"));

    const QString layers = testsupport::TempRoot() + QStringLiteral("/LayerInfo.txt");
    ASSERT_EQ(engine->SaveLayers(layers), 1);
    engine->ClearMeasurements();
    EXPECT_TRUE(measure->GetMeasureRows().empty());
    EXPECT_EQ(engine->GetLayerCount(), 1) << "clearing keeps the layers";
    ASSERT_EQ(engine->LoadLayers(layers), 1);
    rows = measure->GetMeasureRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].label, QStringLiteral("25.00 um"));
    std::vector<QString> names;
    engine->GetLayerNames(names);
    EXPECT_EQ(names, std::vector<QString>{QStringLiteral("Background")});

    const QString copy = testsupport::TempRoot() + QStringLiteral("/copy.png");
    ASSERT_TRUE(engine->SaveWithOverlays(copy));
    const QImage saved(copy);
    ASSERT_EQ(saved.size(), QSize(120, 100));
    // The line at 1:1 in red over the grey picture; the grey away from it.
    for (QPoint p : {QPoint(10, 10), QPoint(25, 30), QPoint(40, 50)})
        EXPECT_LE(ColorDistance(PixelAt(saved, p.x(), p.y()), QColor(255, 0, 0)), 10) << p.x() << "," << p.y();
    EXPECT_LE(ColorDistance(PixelAt(saved, 100, 90), QColor(90, 90, 90)), 2);
    EXPECT_FLOAT_EQ(measure->GetScale(), 2.0f) << "the burn leaves the view's scale alone";
    EXPECT_EQ(engine->GetCurrentImage().GetBpp(), 8) << "the picture on screen stays as it was";
}

TEST(MensoriaEngine, SavingWithoutVisibleMeasurementsKeepsAGreyPictureGrey)
{
    testsupport::MeasureLibraryScope library;
    ProbeWindow window;
    EnginePtr engine = EngineWithGreyPicture(window.GetSafeHwnd());
    ASSERT_NE(engine->GetMeasure(), nullptr);
    const QString empty = testsupport::TempRoot() + QStringLiteral("/empty.png");
    ASSERT_TRUE(engine->SaveWithOverlays(empty));
    EXPECT_EQ(QImage(empty).format(), QImage::Format_Grayscale8) << "no measurement: nothing burned";

    // An item on a hidden layer is not burned either.
    engine->NewLayer(QStringLiteral("Background"));
    engine->NewLayer(QStringLiteral("Layer01"));
    ASSERT_EQ(engine->UseLineTool(), 1);
    Mouse(*dynamic_cast<CVexoMeasure*>(engine->GetMeasure()), 1.0).Drag(5, 5, 50, 5);
    engine->SetLayerVisible(1, 0);
    const QString hidden = testsupport::TempRoot() + QStringLiteral("/hidden.png");
    ASSERT_TRUE(engine->SaveWithOverlays(hidden));
    EXPECT_EQ(QImage(hidden).format(), QImage::Format_Grayscale8);

    engine->SetLayerVisible(1, 1);
    const QString shown = testsupport::TempRoot() + QStringLiteral("/shown.png");
    ASSERT_TRUE(engine->SaveWithOverlays(shown));
    const QImage burned(shown);
    EXPECT_NE(burned.format(), QImage::Format_Grayscale8);
    EXPECT_LE(ColorDistance(PixelAt(burned, 20, 5), QColor(255, 0, 0)), 10);
}

} // namespace
