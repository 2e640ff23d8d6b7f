// A still capture with the measurements combined, end to end: the real engine with
// the measurement library behind it, the default simulated camera playing, a
// rectangle measured on the live picture at the fitted zoom, and the File Save
// panel's "Combined Measurement" choice. The saved picture shows the rectangle at
// its place in the camera's pixels; the same capture without the choice does not.
#include "LiveRoadFixture.h"

#include "CaptureSavePanel.h"
#include "LiveOverlayWnd.h"
#include "LiveToolBar.h"
#include "PreviewControlPanel.h"
#include "ThumbnailBar.h"
#include "ThumbnailListCtrl.h"

#include "engine/ImageEngine.h"
#include "mensoria/VexoMeasure.h"
#include "skin/SkinButton.h"
#include "skin/SkinComboBox.h"
#include "skin/SkinEdit.h"
#include "testsupport/MeasureLibraryScope.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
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

    // The mouse on the live preview as the user moves it: press, moves with the
    // button held, release.
    static void Drag(QWidget* target, QPoint from, QPoint to)
    {
        const auto send = [target](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
            QMouseEvent e(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, held, Qt::NoModifier);
            QApplication::sendEvent(target, &e);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i <= 8; ++i)
            send(QEvent::MouseMove, from + (to - from) * i / 8, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        PumpEvents(5);
    }

    // Live video with the File Save and preview control panels at hand.
    void PlayWithPanels(int width = 1280, int height = 860)
    {
        MakeFrame(width, height);
        Panel()->OnPlay();
        ASSERT_TRUE(Playing());
        CapturePanels& panels = Page()->Panels();
        m_fileSave = dynamic_cast<CCaptureSavePanel*>(panels.fileSave.window);
        m_previewPanel = dynamic_cast<CPreviewControlPanel*>(panels.previewControl.window);
        ASSERT_NE(m_fileSave, nullptr);
        ASSERT_NE(m_previewPanel, nullptr);
    }

    QString m_folder;
    CCaptureSavePanel* m_fileSave = nullptr;
    CPreviewControlPanel* m_previewPanel = nullptr;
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

// The strip lists one folder: a picture captured into another folder is written
// there and not listed among the strip's pictures; one captured into the strip's
// folder goes first in it.
TEST_F(CaptureMeasureRoadTest, ACaptureIsListedOnlyInTheStripOfItsFolder)
{
    ASSERT_NO_FATAL_FAILURE(PlayWithPanels());
    CCaptureSavePanel* fileSave = m_fileSave;
    CPreviewControlPanel* previewPanel = m_previewPanel;
    const QString shown = TempRoot() + QStringLiteral("/strip/");
    const QString elsewhere = TempRoot() + QStringLiteral("/elsewhere/");
    ASSERT_TRUE(QDir().mkpath(shown));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    QImage picture(64, 48, QImage::Format_RGB888);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(shown + QStringLiteral("cells.png")));
    CThumbnailListCtrl* strip = frame->ThumbnailBar()->List();
    strip->SetFolder(shown, TRUE);
    ASSERT_TRUE(strip->WaitForListing(60000));
    const auto names = [&] {
        QStringList paths, out;
        strip->GetFileList(paths);
        for (const QString& p : paths) out << QFileInfo(p).fileName();
        return out;
    };
    ASSERT_EQ(names(), QStringList({QStringLiteral("cells.png")}));

    m_folder = elsewhere;
    ASSERT_FALSE(Capture(fileSave, previewPanel, QStringLiteral("away"), false).isNull());
    PumpEvents(20);
    EXPECT_EQ(names(), QStringList({QStringLiteral("cells.png")})) << "a picture of another folder listed";

    m_folder = shown;
    ASSERT_FALSE(Capture(fileSave, previewPanel, QStringLiteral("here"), false).isNull());
    EXPECT_TRUE(WaitUntil([&] { return names() == QStringList({QStringLiteral("here.bmp"), QStringLiteral("cells.png")}); },
                          20000))
        << names().join(u' ').toStdString();
}

// A line measured on the live picture stays on the picture rows it was drawn over
// however the picture is scrolled, on screen and in the combined capture; and a line
// drawn after the scroll lies over the rows under the mouse.
TEST_F(CaptureMeasureRoadTest, LiveMeasurementsScrollWithThePictureByEveryRoute)
{
    MeasureLibraryScope library;
    ASSERT_NO_FATAL_FAILURE(PlayWithPanels());
    CImageEngine* engine = CImageEngine::GetInstance();
    CCaptureSavePanel* fileSave = m_fileSave;
    CPreviewControlPanel* previewPanel = m_previewPanel;
    m_folder = TempRoot() + QStringLiteral("/scrolled/");
    ASSERT_TRUE(QDir().mkpath(m_folder));
    CLivePreviewWnd* preview = Preview();
    CLiveOverlayWnd* overlay = frame->GetLiveOverlayWnd();
    CLiveToolBar* bar = frame->GetLiveToolBarWnd();
    QWidget* surface = preview->DrawSurface();
    auto* vBar = overlay->findChild<QScrollBar*>(QStringLiteral("overlayVScroll"));
    auto* hBar = overlay->findChild<QScrollBar*>(QStringLiteral("overlayHScroll"));
    ASSERT_NE(vBar, nullptr);
    ASSERT_NE(hBar, nullptr);
    int width = 0, height = 0;
    ASSERT_EQ(OscuraGetImageSize(&width, &height), OSCU_OK);

    const auto click = [&](int id) {
        QTest::mouseClick(bar->Button(id), Qt::LeftButton);
        PumpEvents(10);
    };
    const auto wheel = [&](int notches) {
        for (int i = 0; i < std::abs(notches); ++i) {
            const QPoint at = preview->rect().center();
            QWheelEvent e(QPointF(at), QPointF(preview->mapToGlobal(at)), QPoint(), QPoint(0, notches < 0 ? 120 : -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(preview, &e);
        }
        PumpEvents(20);
    };
    const auto pan = [&](QPoint by) {
        frame->SetViewMode(VIEW_MODE_PAN);
        const QPoint from = preview->rect().center();
        Drag(preview, from, from + by);
        frame->SetViewMode(VIEW_MODE_MEASURE);
    };
    struct Route {
        const char* name;
        std::function<void()> scroll;
    };
    const Route routes[] = {
        {"wheel, 5 notches down", [&] { wheel(5); }},
        {"drag-pan up and left", [&] { pan(QPoint(-73, -64)); }},
        {"the overlay's bars, a page down and a step right",
         [&] {
             vBar->triggerAction(QAbstractSlider::SliderPageStepAdd);
             hBar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
             PumpEvents(10);
         }},
        {"wheel down, then zoom in to 150 %",
         [&] {
             wheel(4);
             click(CLiveToolBar::IDC_ZOOM_IN);
         }},
    };

    int n = 0;
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        click(CLiveToolBar::IDC_ACTUAL_SIZE); // 1:1, at the picture's top left
        engine->ClearMeasurements();
        frame->SetViewMode(VIEW_MODE_MEASURE);
        ASSERT_EQ(surface->size(), QSize(ZoomedExtent(width, 1.0f), ZoomedExtent(height, 1.0f)));
        ASSERT_TRUE(overlay->IsScrollBarShown(1)) << "the picture at 1:1 is taller than the window";
        overlay->update();
        PumpEvents(10);

        // The picture's pixel under a point of the preview, and a picture's pixel on
        // the surface: the surface draws the whole picture over its width.
        const auto scale = [&] { return double(surface->width()) / double(width); };
        const auto pictureAt = [&](QPoint p) {
            const QPoint s = surface->mapFrom(preview, p);
            return QPoint(int(std::lround(s.x() / scale())), int(std::lround(s.y() / scale())));
        };
        const auto onSurface = [&](QPoint picture) {
            return QPoint(int(std::lround(picture.x() * scale())), int(std::lround(picture.y() * scale())));
        };
        // A horizontal line, 240 px long, dragged with the line tool.
        const auto drawLine = [&](QPoint from) {
            EXPECT_EQ(engine->UseLineTool(), 1);
            Drag(preview, from, from + QPoint(240, 0));
            EXPECT_EQ(engine->UseSelectTool(), 1);
            return std::pair(pictureAt(from), pictureAt(from + QPoint(240, 0)));
        };
        const auto before = drawLine(QPoint(300, 260));
        const QRect surfaceBefore = surface->geometry();
        route.scroll();
        ASSERT_NE(surface->geometry(), surfaceBefore) << "the picture did not move";
        const auto after = drawLine(QPoint(320, 200));

        // On screen: each line over the picture's rows it was drawn on, where the
        // surface shows them now.
        overlay->RebuildCache();
        const QImage drawn = overlay->Cache().convertToFormat(QImage::Format_ARGB32);
        for (const auto& [a, b] : {before, after}) {
            int shown = 0;
            for (int i = 1; i < 8; ++i) {
                const QPoint p = overlay->mapFromGlobal(surface->mapToGlobal(onSurface(a + (b - a) * i / 8)));
                shown += RedNear(drawn, p) ? 1 : 0;
            }
            EXPECT_EQ(shown, 7) << "the line over picture row " << a.y() << " is not drawn over it";
        }

        // In the combined capture: at the picture's own rows and columns.
        const QImage burned = Capture(fileSave, previewPanel, QStringLiteral("scrolled%1").arg(++n), true);
        ASSERT_EQ(burned.size(), QSize(width, height));
        for (const auto& [a, b] : {before, after}) {
            int found = 0;
            for (int i = 1; i < 8; ++i) found += RedNear(burned, a + (b - a) * i / 8) ? 1 : 0;
            EXPECT_EQ(found, 7) << "the saved line is not over picture row " << a.y() << ", columns " << a.x()
                                << " to " << b.x();
        }
    }
}

} // namespace
