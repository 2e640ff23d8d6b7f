// The engine's drawing on a QImage: the main view (background, picture, stamp,
// cross ruler, measurements, crop tracker), panes, the picture-only target and the
// scrolled live overlay.
#include "EngineTestImages.h"
#include "EngineFakes.h"
#include "engine/ImageEngine.h"
#include "platform/StringTable.h"
#include "testsupport/NullMeasure.h"
#include "testsupport/TestSupport.h"

#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

using namespace enginetest;
using testsupport::PixelAt;

namespace {

const QColor kPictureColour(90, 120, 150);
const QColor kBackground(189, 189, 189);

EnginePtr EngineWith(const cv::Mat& pixels, const QString& name)
{
    EnginePtr engine(CImageEngine::Create());
    const QString path = testsupport::TempRoot() + QLatin1Char('/') + name + QStringLiteral(".png");
    EXPECT_TRUE(LqImage(pixels).Save(path, IMAGE_FORMAT_PNG));
    EXPECT_TRUE(engine->OpenImage(path, TRUE));
    return engine;
}

// A picture of one colour (BGR storage of kPictureColour).
EnginePtr EngineWithPlain(int w, int h)
{
    return EngineWith(cv::Mat(h, w, CV_8UC3, cv::Scalar(150, 120, 90)), QStringLiteral("plain%1x%2").arg(w).arg(h));
}

// Records the scale and origin of each drawing and marks the origin with a 3x3
// magenta square, so probes see where the library was told to draw.
class FakeMeasure : public testsupport::NullMeasure {
public:
    std::vector<float> scales;
    std::vector<POINT> origins;
    float perPixel = 0.5f;
    QString unit = QStringLiteral("um");

    void SetScale(float zoom) override { scales.push_back(zoom); }
    void DrawAllUnit(QPainter* painter, POINT origin) override
    {
        origins.push_back(origin);
        painter->fillRect(QRect(origin.x, origin.y, 3, 3), Qt::magenta);
    }
    float GetperPixelLength() override { return perPixel; }
    QString GetFathomType() override { return unit; }
};

// Installs a factory handing out one FakeMeasure and gives it to the engine.
FakeMeasure* AttachMeasure(CImageEngine& engine)
{
    FakeMeasure* fake = nullptr;
    MeasureFactory previous = SetMeasureFactory([&fake](HWND) {
        auto m = std::make_unique<FakeMeasure>();
        fake = m.get();
        return m;
    });
    engine.CreateMeasure(nullptr);
    SetMeasureFactory(previous);
    return fake;
}

QImage Canvas(int w, int h, const QColor& fill = Qt::white)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

// The main view's paint as the view does it: document coordinates.
QImage PaintView(CImageEngine& engine, FakeView& view)
{
    QImage canvas = Canvas(view.client.right, view.client.bottom, Qt::white);
    QPainter painter(&canvas);
    painter.translate(-view.scroll.x, -view.scroll.y);
    engine.DrawView(&view, &painter);
    return canvas;
}

bool IsColour(const QImage& image, int x, int y, const QColor& c)
{
    return testsupport::ColorDistance(PixelAt(image, x, y), c) == 0;
}

} // namespace

TEST(EngineDraw, ViewFillsBackgroundAndCentresThePicture)
{
    EnginePtr engine = EngineWithPlain(80, 40);
    FakeView view(200, 100);
    const QImage shot = PaintView(*engine, view);
    // Picture at ((200 - 80) / 2, (100 - 40) / 2), right and bottom exclusive.
    EXPECT_TRUE(IsColour(shot, 60, 30, kPictureColour));
    EXPECT_TRUE(IsColour(shot, 139, 69, kPictureColour));
    for (const QPoint p : {QPoint(59, 30), QPoint(60, 29), QPoint(140, 69), QPoint(139, 70), QPoint(0, 0),
                           QPoint(199, 99)})
        EXPECT_TRUE(IsColour(shot, p.x(), p.y(), kBackground)) << p.x() << "," << p.y();
}

TEST(EngineDraw, ViewBackgroundCoversTheTotalSizeWhenScrolled)
{
    // A picture twice the client at zoom 1: placed at 0, the view scrolled to the end.
    EnginePtr engine = EngineWithPlain(300, 150);
    FakeView view(200, 100);
    view.total = SIZE{320, 150};
    view.scroll = POINT{120, 50};
    const QImage shot = PaintView(*engine, view);
    // Document column 300.. is beyond the picture: background, not the canvas white.
    EXPECT_TRUE(IsColour(shot, 300 - 120, 10, kBackground));
    EXPECT_TRUE(IsColour(shot, 199, 99, kBackground));
    EXPECT_TRUE(IsColour(shot, 179, 99, kPictureColour));
    engine->SetBackgroundColor(10, 20, 30);
    const QImage dark = PaintView(*engine, view);
    EXPECT_TRUE(IsColour(dark, 199, 99, QColor(10, 20, 30)));
}

TEST(EngineDraw, VisiblePartLandsWhereTheWholePictureWould)
{
    // Every pixel of the ramp differs, so a shifted or resampled part shows.
    const cv::Mat ramp = ColourRamp(97, 61);
    EnginePtr engine = EngineWith(ramp, QStringLiteral("ramp"));
    const QImage reference = LqImage(ramp).AsQImage();
    struct Case {
        float zoom;
        POINT scroll;
    };
    for (const Case c : {Case{16.0f, {700, 333}}, Case{0.75f, {0, 0}}, Case{3.0f, {41, 17}}, Case{1.0f, {0, 0}}}) {
        engine->SetZoom(c.zoom);
        FakeView view(160, 120);
        const RECT r = engine->CalcImageRect(view.client);
        view.total = SIZE{std::max<LONG>(r.right, 160), std::max<LONG>(r.bottom, 120)};
        view.scroll = c.scroll;
        const QImage shot = PaintView(*engine, view);
        // The same picture drawn whole by Qt, with the same placement and scroll.
        QImage expected = Canvas(160, 120, kBackground);
        {
            QPainter p(&expected);
            p.translate(-c.scroll.x, -c.scroll.y);
            p.drawImage(r.toQRect(), reference);
        }
        EXPECT_EQ(testsupport::MeanAbsDifference(shot, expected), 0.0) << c.zoom;
    }
}

TEST(EngineDraw, RulerTicksAtZoomThreeQuarters)
{
    // 400 x 300 at 0.75 is 300 x 225, centred at (10, 10) in 320 x 245.
    EnginePtr engine = EngineWithPlain(400, 300);
    engine->SetZoom(0.75f);
    RulerStyle style;
    engine->GetRulerStyle(style);
    style.transparent = TRUE;
    style.pen.lopnColor = RGB(0, 0, 0);
    engine->SetRulerStyle(style);
    engine->ShowRuler(TRUE);
    FakeView view(320, 245);
    const QImage shot = PaintView(*engine, view);
    const int left = 10, top = 10, right = 310, bottom = 235;
    const int cx = 160, cy = 122;

    // Major every 75, minor steps 8, 8, 8, 8, 8, 7, 7, 7, 7, 7 (one cycle = 75).
    const int steps[10] = {8, 8, 8, 8, 8, 7, 7, 7, 7, 7};
    std::vector<int> minorOffsets;
    for (int d = 0, i = 0;; i = (i + 1) % 10) {
        d += steps[i];
        if (d > 150) break;
        minorOffsets.push_back(d);
    }
    const std::set<int> major = {cx - 150, cx - 75, cx + 75, cx + 150};
    std::set<int> minor;
    for (int d : minorOffsets) minor.insert({cx - d, cx + d});

    const QColor black(0, 0, 0);
    // Row cy - 4 holds the top pixel of every tick on the horizontal line, and the
    // vertical line; nothing else.
    for (int x = left - 2; x <= right + 1; ++x) {
        const bool tick = minor.count(x) || major.count(x) || x == cx;
        EXPECT_EQ(IsColour(shot, x, cy - 4, black), tick) << "x " << x;
    }
    // Minor ticks run cy - 4 .. cy + 3, major ones cy - 8 .. cy + 7; the ticks at the
    // rectangle's edges (10 and 310) are drawn.
    EXPECT_TRUE(IsColour(shot, cx + 8, cy + 3, black));
    EXPECT_FALSE(IsColour(shot, cx + 8, cy - 5, black));
    EXPECT_FALSE(IsColour(shot, cx + 8, cy + 4, black));
    for (int x : major) {
        EXPECT_TRUE(IsColour(shot, x, cy - 8, black)) << x;
        EXPECT_TRUE(IsColour(shot, x, cy + 7, black)) << x;
        EXPECT_FALSE(IsColour(shot, x, cy - 9, black)) << x;
        EXPECT_FALSE(IsColour(shot, x, cy + 8, black)) << x;
    }
    // Vertical line: major ticks at cy - 75 and cy + 75 only (cy + 150 is beyond).
    for (int y : {cy - 75, cy + 75}) {
        EXPECT_TRUE(IsColour(shot, cx - 8, y, black)) << y;
        EXPECT_TRUE(IsColour(shot, cx + 7, y, black)) << y;
    }
    EXPECT_FALSE(IsColour(shot, cx - 8, cy + 113, black)); // the bottom edge is no tick
    // The lines span the picture: right and bottom exclusive.
    EXPECT_TRUE(IsColour(shot, left, cy, black));
    EXPECT_FALSE(IsColour(shot, left - 1, cy, black));
    EXPECT_TRUE(IsColour(shot, cx, top, black));
    EXPECT_TRUE(IsColour(shot, cx, bottom - 1, black));
    EXPECT_FALSE(IsColour(shot, cx, bottom, black));
    // Transparent: no bands.
    EXPECT_TRUE(IsColour(shot, 20, cy - 8, kPictureColour));
}

TEST(EngineDraw, OpaqueRulerPaintsSixteenPixelBands)
{
    EnginePtr engine = EngineWithPlain(400, 300);
    engine->SetZoom(0.75f);
    RulerStyle style;
    engine->GetRulerStyle(style);
    style.transparent = FALSE;
    style.pen.lopnColor = RGB(0, 0, 0);
    style.brush.lbColor = 0xFEFFFF;
    engine->SetRulerStyle(style);
    engine->ShowRuler(TRUE);
    FakeView view(320, 245);
    const QImage shot = PaintView(*engine, view);
    const QColor band(255, 255, 254);
    const int cx = 160, cy = 122;
    EXPECT_TRUE(IsColour(shot, 20, cy - 8, band));
    EXPECT_TRUE(IsColour(shot, 20, cy + 7, band));
    EXPECT_TRUE(IsColour(shot, 20, cy - 9, kPictureColour));
    EXPECT_TRUE(IsColour(shot, 20, cy + 8, kPictureColour));
    EXPECT_TRUE(IsColour(shot, cx - 8, 20, band));
    EXPECT_TRUE(IsColour(shot, cx + 7, 20, band));
    EXPECT_TRUE(IsColour(shot, cx - 9, 20, kPictureColour));
    EXPECT_TRUE(IsColour(shot, cx + 8, 20, kPictureColour));
    // Bands stay within the picture.
    EXPECT_TRUE(IsColour(shot, 9, cy - 8, kBackground));
}

TEST(EngineDraw, RulerFollowsADraggedCentre)
{
    EnginePtr engine = EngineWithPlain(200, 100);
    engine->ShowRuler(TRUE);
    FakeView view(200, 100);
    PaintView(*engine, view); // records the image rectangle (0, 0, 200, 100)
    engine->SetRulerCenter(40, 30);
    engine->SetZoom(2.0f);
    FakeView big(400, 200);
    const QImage shot = PaintView(*engine, big);
    const QColor black(0, 0, 0);
    // Centre (40, 30) in picture pixels, at zoom 2 from the picture's origin.
    // (Probes off the ticks, which come every 10 pixels at zoom 2.)
    EXPECT_TRUE(IsColour(shot, 80, 155, black));
    EXPECT_TRUE(IsColour(shot, 305, 60, black));
    EXPECT_FALSE(IsColour(shot, 81, 155, black));
    EXPECT_FALSE(IsColour(shot, 305, 61, black));
}

TEST(EngineDraw, RulerLabelShowsTenPixelsInTheUnit)
{
    ASSERT_EQ(LumiqoString(IDS_RULER_UNIT), QStringLiteral("Unit:"));
    EnginePtr engine = EngineWithPlain(300, 200);
    RulerStyle style;
    engine->GetRulerStyle(style);
    style.pen.lopnColor = RGB(255, 0, 0);
    engine->SetRulerStyle(style);
    engine->ShowRuler(TRUE);
    FakeView view(300, 200);
    const QRect labelArea(0, 0, 120, 40);

    // Without the measurement library there is no calibration to show.
    const QImage bare = PaintView(*engine, view);
    EXPECT_EQ(testsupport::CountPixelsNear(bare, Qt::red, 0, QRect(0, 0, 70, 40)), 0);

    FakeMeasure* measure = AttachMeasure(*engine);
    ASSERT_NE(measure, nullptr);
    measure->perPixel = 0.25f;
    const QImage shot = PaintView(*engine, view);
    // The same text drawn by hand at (5, 5) with the painter's font.
    QImage expected = PaintView(*engine, view);
    {
        QPainter p(&expected);
        p.fillRect(labelArea, kPictureColour);
        p.setPen(Qt::red);
        p.drawText(QRect(5, 5, 1000, 1000), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Unit:2.50 um"));
    }
    QImage labelOnly = shot.copy(labelArea);
    // The measurement marker sits at the picture's origin; leave it out.
    QPainter(&labelOnly).fillRect(QRect(0, 0, 3, 3), kPictureColour);
    EXPECT_GT(testsupport::CountPixelsNear(labelOnly, Qt::red, 110), 20);
    EXPECT_EQ(testsupport::MeanAbsDifference(labelOnly, expected.copy(labelArea)), 0.0);
}

TEST(EngineDraw, RulerStyleSpacingsFollowTheZoom)
{
    EnginePtr engine = EngineWithPlain(400, 300);
    engine->SetZoom(0.75f);
    RulerStyle style;
    engine->GetRulerStyle(style);
    style.majorSpacing = 0;
    for (int& s : style.minorSpacing) s = 0;
    engine->SetRulerStyle(style);
    RulerStyle now;
    engine->GetRulerStyle(now);
    EXPECT_EQ(now.majorSpacing, 75);
    EXPECT_EQ(now.minorSpacing[0], 8);
    EXPECT_EQ(now.minorSpacing[9], 7);
    engine->SetRulerStyle(&style);
    engine->GetRulerStyle(now);
    EXPECT_EQ(now.majorSpacing, 75);
    // And the ruler draws (would loop forever on a spacing of 0).
    engine->ShowRuler(TRUE);
    FakeView view(320, 245);
    const QImage shot = PaintView(*engine, view);
    EXPECT_TRUE(IsColour(shot, 160 + 75, 122 - 8, QColor(0, 0, 0)));
}

TEST(EngineDraw, MeasurementsGetTheZoomButNotBelowOneTenth)
{
    EnginePtr engine = EngineWithPlain(400, 200);
    FakeMeasure* measure = AttachMeasure(*engine);
    ASSERT_NE(measure, nullptr);
    FakeView view(300, 200);
    struct Case {
        float zoom;
        float scale;
    };
    for (const Case c : {Case{0.05f, 0.1f}, Case{0.1f, 0.1f}, Case{0.5f, 0.5f}, Case{2.0f, 2.0f}}) {
        engine->SetZoom(c.zoom);
        measure->scales.clear();
        measure->origins.clear();
        PaintView(*engine, view);
        ASSERT_EQ(measure->scales.size(), 1u) << c.zoom;
        EXPECT_FLOAT_EQ(measure->scales[0], c.scale);
        const RECT r = engine->CalcImageRect(view.client);
        EXPECT_EQ(measure->origins[0], (POINT{r.left, r.top}));
        EXPECT_EQ(engine->GetImageRect(), r);
    }
    // Panes draw them too, at the pane's placement.
    engine->SetZoom(0.5f);
    measure->origins.clear();
    QImage pane = Canvas(300, 300);
    {
        QPainter p(&pane);
        engine->DrawToWindow(RECT{0, 0, 300, 300}, &p);
    }
    ASSERT_EQ(measure->origins.size(), 1u);
    EXPECT_EQ(measure->origins[0], (POINT{50, 100}));
    EXPECT_TRUE(IsColour(pane, 50, 100, Qt::magenta));
    EXPECT_TRUE(IsColour(pane, 249, 199, kPictureColour));
    EXPECT_TRUE(IsColour(pane, 250, 199, Qt::white)); // no background in a pane
}

TEST(EngineDraw, OverlayScrolledByThirtyShiftsMeasurementsAndRuler)
{
    // The blank measuring canvas gives the size; it is never drawn.
    EnginePtr engine = EngineWithPlain(200, 100);
    FakeMeasure* measure = AttachMeasure(*engine);
    ASSERT_NE(measure, nullptr);
    engine->ShowRuler(TRUE);
    const RECT client{0, 0, 300, 200}; // picture at (50, 50, 250, 150)
    auto draw = [&](int sx, int sy) {
        QImage overlay = Canvas(300, 200);
        QPainter p(&overlay);
        engine->DrawLiveOverlay(client, &p, sx, sy);
        return overlay;
    };
    const QImage still = draw(0, 0);
    const QImage scrolled = draw(30, 0);
    ASSERT_EQ(measure->origins.size(), 2u);
    EXPECT_EQ(measure->origins[0], (POINT{50, 50}));
    EXPECT_EQ(measure->origins[1], (POINT{20, 50}));
    EXPECT_TRUE(IsColour(scrolled, 20, 50, Qt::magenta));
    EXPECT_EQ(testsupport::CountPixelsNear(scrolled, kPictureColour, 0), 0);
    const QColor black(0, 0, 0);
    // Still: the horizontal line starts at 50, the vertical one crosses at 150.
    EXPECT_TRUE(IsColour(still, 53, 100, black));
    EXPECT_FALSE(IsColour(still, 49, 100, black));
    EXPECT_TRUE(IsColour(still, 150, 60, black));
    // Scrolled: the ruler's rectangle starts 60 further left, its middle 30.
    EXPECT_TRUE(IsColour(scrolled, 0, 100, black));
    EXPECT_TRUE(IsColour(scrolled, 120, 60, black));
    EXPECT_FALSE(IsColour(scrolled, 150, 60, black));
    EXPECT_EQ(engine->GetImageRect(), (RECT{50, 50, 250, 150}));
}

TEST(EngineDraw, CropTrackerIsDrawnInClientPixels)
{
    EnginePtr engine = EngineWithPlain(400, 300);
    engine->SetCropRect(RECT{40, 30, 100, 80});
    FakeView view(200, 150);
    view.total = SIZE{400, 300};
    view.scroll = POINT{25, 15};
    const QImage shot = PaintView(*engine, view);
    const QColor black(0, 0, 0);
    // Corner handles 4 x 4 just outside the rectangle.
    for (const QPoint p : {QPoint(36, 26), QPoint(39, 29), QPoint(100, 26), QPoint(103, 29), QPoint(100, 80),
                           QPoint(36, 83)})
        EXPECT_TRUE(IsColour(shot, p.x(), p.y(), black)) << p.x() << "," << p.y();
    // A dotted outline one pixel outside: some pixels of the top edge, not all.
    int inked = 0;
    for (int x = 45; x < 65; ++x) inked += IsColour(shot, x, 29, black) ? 1 : 0;
    EXPECT_GT(inked, 4);
    EXPECT_LT(inked, 16);
    EXPECT_TRUE(IsColour(shot, 50, 30, kPictureColour));
    // Without a crop rectangle nothing of the sort.
    engine->SetCropRect(RECT{});
    EXPECT_EQ(testsupport::CountPixelsNear(PaintView(*engine, view), black, 0), 0);
}

TEST(EngineDraw, PictureOnlyTargetIgnoresTheRectangleOrigin)
{
    EnginePtr engine = EngineWithPlain(100, 50);
    engine->SetStampText(QStringLiteral("STAMP"));
    engine->SetStampColor(RGB(255, 0, 0));
    engine->ShowRuler(TRUE);
    QImage canvas = Canvas(300, 200);
    {
        QPainter p(&canvas);
        engine->DrawImageInRect(RECT{50, 40, 250, 140}, &p);
    }
    // Centred in 200 x 100 counted from (0, 0): (50, 25, 150, 75).
    EXPECT_TRUE(IsColour(canvas, 50, 25, kPictureColour));
    EXPECT_TRUE(IsColour(canvas, 149, 74, kPictureColour));
    EXPECT_TRUE(IsColour(canvas, 150, 74, Qt::white));
    EXPECT_EQ(testsupport::CountPixelsNear(canvas, Qt::red, 60), 0);
    EXPECT_EQ(testsupport::CountPixelsNear(canvas, Qt::black, 60), 0);
}

TEST(EngineDraw, ViewDrawsStampOverThePicture)
{
    EnginePtr engine = EngineWithPlain(400, 200);
    engine->SetStampText(QStringLiteral("SAMPLE 7"));
    engine->SetStampColor(RGB(255, 0, 0));
    FakeView view(400, 200);
    const QImage shot = PaintView(*engine, view);
    // The text sits 9 % of the height above the bottom, right-aligned.
    EXPECT_GT(testsupport::CountPixelsNear(shot, Qt::red, 60, QRect(200, 170, 200, 30)), 10);
}

TEST(EngineDraw, NothingWithoutViewOrPicture)
{
    EnginePtr empty(CImageEngine::Create());
    FakeView view(100, 80);
    const QImage shot = PaintView(*empty, view);
    EXPECT_EQ(testsupport::CountPixelsNear(shot, kBackground, 0), 100 * 80);
    QImage canvas = Canvas(100, 80);
    {
        QPainter p(&canvas);
        empty->DrawView(nullptr, &p);
        empty->DrawToWindow(RECT{0, 0, 100, 80}, &p);
        empty->DrawLiveOverlay(RECT{0, 0, 100, 80}, &p, 0, 0);
    }
    EXPECT_EQ(testsupport::CountPixelsNear(canvas, Qt::white, 0), 100 * 80);
}

TEST(EngineDraw, PagedDevicesCountAsPrinting)
{
    QImage image(10, 10, QImage::Format_RGB32);
    QPdfWriter pdf(testsupport::TempRoot() + QStringLiteral("/probe.pdf"));
    EXPECT_FALSE(CImageEngine::IsPrintingDevice(&image));
    EXPECT_TRUE(CImageEngine::IsPrintingDevice(&pdf));
    EXPECT_FALSE(CImageEngine::IsPrintingDevice(nullptr));
}
