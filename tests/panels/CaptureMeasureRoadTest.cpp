// A still capture with the measurements combined, end to end: the real engine with
// the measurement library behind it, the default simulated camera playing, a
// rectangle measured on the live picture at the fitted zoom, and the File Save
// panel's "Combined Measurement" choice. The saved picture shows the rectangle at
// its place in the camera's pixels; the same capture without the choice does not.
#include "LiveRoadFixture.h"

#include "CaptureSavePanel.h"
#include "LiveOverlayWnd.h"
#include "PreviewControlPanel.h"

#include "engine/ImageEngine.h"
#include "mensoria/VexoMeasure.h"
#include "skin/SkinButton.h"
#include "skin/SkinComboBox.h"
#include "skin/SkinEdit.h"
#include "testsupport/MeasureLibraryScope.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTest>
#include <algorithm>
#include <cmath>

using namespace testsupport;

namespace {

// On the overlay the engine takes the overlay's offset, not the view's scroll.
struct NoScrollView : IScrollView {
    RECT GetViewClientRect() const override { return RECT{0, 0, 100, 100}; }
    POINT GetViewScrollPosition() const override { return POINT{}; }
    SIZE GetViewTotalSize() const override { return SIZE{100, 100}; }
    void SetViewScrollPosition(POINT) override {}
    void SetPanCursor() override {}
    BOOL TrackCropRect(POINT, RECT&, int) override { return FALSE; }
};

bool IsItemRed(const QColor& c)
{
    return c.red() >= 200 && c.green() <= 60 && c.blue() <= 60;
}

// Whether a pixel within `slack` of p is the measurement's red: the mouse lands on
// the drawing's pixels, so the item may sit a pixel off the image point aimed at.
bool RedNear(const QImage& image, QPoint p, int slack = 2)
{
    for (int dy = -slack; dy <= slack; ++dy)
        for (int dx = -slack; dx <= slack; ++dx) {
            const QPoint q = p + QPoint(dx, dy);
            if (image.rect().contains(q) && IsItemRed(image.pixelColor(q))) return true;
        }
    return false;
}

double MeanLuma(const QImage& image, const QRect& r)
{
    double sum = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) sum += qGray(image.pixel(x, y));
    return sum / (double(r.width()) * r.height());
}

class CaptureMeasureRoadTest : public LiveRoadTest {
protected:
    // One still picture through the preview's Capture button; the saved picture, or
    // a null image when the capture failed. A picture the simulated camera failed
    // under heavy load (the library says so) is taken once more.
    QImage Capture(CCaptureSavePanel* fileSave, CPreviewControlPanel* preview, const QString& name, bool combine)
    {
        CSkinButton* choice = fileSave->Button(CCaptureSavePanel::IDC_COMBINE);
        if ((choice->GetCheck() != 0) != combine) QTest::mouseClick(choice, Qt::LeftButton);
        EXPECT_EQ(choice->GetCheck() != 0, combine);
        fileSave->FormatCombo()->SetCurSel(0); // .bmp: lossless
        fileSave->OnFormatChange();
        fileSave->FileNameEdit()->setText(name);
        fileSave->PathEdit()->setText(m_folder);
        const QString path = m_folder + name + QStringLiteral(".bmp");
        for (int attempt = 0; attempt < 2; ++attempt) {
            const qsizetype told = testsupport::Ui().MessageTexts().size();
            QTest::mouseClick(preview->CaptureButton(), Qt::LeftButton);
            const bool ended = WaitUntil(
                [&] {
                    CameraMgrParameter mgr;
                    OscuraGetMgrParameter(&mgr);
                    return !mgr.capturing && preview->CaptureButton()->isEnabled() &&
                           (QFileInfo::exists(path) || testsupport::Ui().MessageTexts().size() > told);
                });
            PumpEvents(20);
            if (ended && QFileInfo::exists(path)) return QImage(path).convertToFormat(QImage::Format_RGB32);
            if (!ended || testsupport::Ui().MessageTexts().size() == told) break;
        }
        ADD_FAILURE() << "no picture at " << path.toStdString() << "; messages: "
                      << testsupport::Ui().MessageTexts().join(QLatin1Char('|')).toStdString();
        return QImage();
    }

    QString m_folder;
};

TEST_F(CaptureMeasureRoadTest, TheCombinedChoiceBurnsTheLiveMeasurementIntoTheSavedPicture)
{
    MeasureLibraryScope library;
    MakeFrame();
    CImageEngine* engine = CImageEngine::GetInstance();
    auto* measure = dynamic_cast<CVexoMeasure*>(engine->GetMeasure());
    ASSERT_NE(measure, nullptr) << "the engine's object is the library's";
    frame->SetViewMode(VIEW_MODE_MEASURE);
    Panel()->OnPlay();
    ASSERT_TRUE(Playing());
    ASSERT_EQ(engine->GetMeasureTarget(), MEASURE_TARGET_OVERLAY);
    CapturePanels& panels = Page()->Panels();
    auto* fileSave = dynamic_cast<CCaptureSavePanel*>(panels.fileSave.window);
    auto* preview = dynamic_cast<CPreviewControlPanel*>(panels.previewControl.window);
    ASSERT_NE(fileSave, nullptr);
    ASSERT_NE(preview, nullptr);
    m_folder = TempRoot() + QStringLiteral("/shots/");
    ASSERT_TRUE(QDir().mkpath(m_folder));

    CameraMgrParameter mgr;
    OscuraGetMgrParameter(&mgr);
    ASSERT_EQ(mgr.resCapture, mgr.resPreview) << "the picture is combined only at the preview's size";
    int width = 0, height = 0;
    ASSERT_EQ(OscuraGetImageSize(&width, &height), OSCU_OK);
    ASSERT_GT(width, 200);
    ASSERT_GT(height, 200);

    // The overlay paints, which gives the engine the picture's place and the live
    // scale; the camera's picture is fitted, so the scale is not 1.
    frame->GetLiveOverlayWnd()->update();
    ASSERT_TRUE(WaitUntil([&] { return !engine->GetImageRect().IsRectEmpty(); }));
    PumpEvents(20);
    const RECT image = engine->GetImageRect();
    const float zoom = engine->GetZoom();
    ASSERT_GT(zoom, 0.0f);
    EXPECT_NE(zoom, 1.0f) << "the fitted live picture is scaled";

    // A rectangle in the upper left quarter of the camera's picture, so a picture
    // saved upside down or mirrored shows it elsewhere.
    const QRect item(width / 8, height / 8, width / 4, height / 5);
    auto at = [&](int x, int y) {
        return POINT{image.left + static_cast<LONG>(std::lround(x * zoom)),
                     image.top + static_cast<LONG>(std::lround(y * zoom))};
    };
    NoScrollView view;
    ASSERT_EQ(engine->UseRectangleTool(), 1);
    const POINT a = at(item.left(), item.top());
    const POINT b = at(item.right(), item.bottom());
    engine->MeasureLButtonDown(&view, a.x, a.y, 0, 0);
    engine->MeasureMouseMove(&view, (a.x + b.x) / 2, (a.y + b.y) / 2, 0, 0);
    engine->MeasureMouseMove(&view, b.x, b.y, 0, 0);
    engine->MeasureLButtonUp(&view, b.x, b.y, 0, 0);
    ASSERT_EQ(engine->UseSelectTool(), 1);
    ASSERT_EQ(measure->GetMeasureRows().size(), 1u) << "one rectangle measured";
    ASSERT_TRUE(measure->HasVisibleItems());

    const QImage plain = Capture(fileSave, preview, QStringLiteral("plain"), false);
    const QImage burned = Capture(fileSave, preview, QStringLiteral("burned"), true);
    ASSERT_FALSE(plain.isNull());
    ASSERT_FALSE(burned.isNull());
    ASSERT_EQ(burned.size(), QSize(width, height)) << "saved at the camera's size";
    ASSERT_EQ(plain.size(), burned.size());

    // Probes along the four sides, away from the corners and the length label.
    std::vector<QPoint> edge;
    for (int i = 1; i < 8; ++i) {
        const int x = item.left() + item.width() * i / 8;
        const int y = item.top() + item.height() * i / 8;
        edge.insert(edge.end(), {QPoint(x, item.top()), QPoint(x, item.bottom()), QPoint(item.left(), y),
                                 QPoint(item.right(), y)});
    }
    int redBurned = 0, redPlain = 0;
    for (const QPoint& p : edge) {
        redBurned += RedNear(burned, p) ? 1 : 0;
        redPlain += RedNear(plain, p) ? 1 : 0;
    }
    EXPECT_EQ(redBurned, int(edge.size())) << "the rectangle's sides in the combined picture";
    EXPECT_EQ(redPlain, 0) << "nothing drawn without the choice";

    // Where the rectangle would sit if the picture were flipped, and far from it:
    // the combined picture is the camera's picture there, within the sensor's noise.
    const QRect flipped(item.left(), height - 1 - item.bottom(), item.width(), item.height());
    const QRect mirrored(width - 1 - item.right(), item.top(), item.width(), item.height());
    for (const QRect& r : {flipped, mirrored}) {
        int red = 0;
        for (int i = 1; i < 8; ++i) {
            const int x = r.left() + r.width() * i / 8;
            red += RedNear(burned, QPoint(x, r.top())) + RedNear(burned, QPoint(x, r.bottom()));
        }
        EXPECT_EQ(red, 0) << "no rectangle at " << r.x() << "," << r.y();
    }
    const QRect away(width * 5 / 8, height * 5 / 8, width / 4, height / 4);
    EXPECT_NEAR(MeanLuma(burned, away), MeanLuma(plain, away), 12.0) << "the picture itself is unchanged";
    const QRect inside = item.adjusted(item.width() / 4, item.height() / 4, -item.width() / 4, -item.height() / 4);
    EXPECT_NEAR(MeanLuma(burned, inside), MeanLuma(plain, inside), 12.0) << "an outline, not a filled box";
}

} // namespace
