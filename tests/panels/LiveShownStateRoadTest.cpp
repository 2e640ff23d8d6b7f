// What the live area shows after the commands that change it by another way than the
// zoom buttons, over the real camera library with the default simulated camera: the
// zoom label after Crop and Restore, the black-background button after full screen,
// and a still of the camera's size beside the live picture at the same size.
#include "LiveRoadFixture.h"

#include "FullScreenExitWnd.h"
#include "ImagePaneDlg.h"
#include "LiveOverlayWnd.h"
#include "LiveToolBar.h"
#include "ZoomLabel.h"

#include "skin/SkinButton.h"

#include <QImage>
#include <QTest>

using namespace testsupport;

namespace {

// The label's zoom times the picture's width is the drawn width, within the
// rounding of the drawn size to whole multiples of 4 pixels.
void ExpectDrawnAtTheLabel(CLivePreviewWnd* preview, CLiveToolBar* bar)
{
    int w = 0, h = 0;
    ASSERT_EQ(OscuraGetImageSize(&w, &h), OSCU_OK);
    const float zoom = ZoomOfLabel(bar->ZoomText());
    EXPECT_NEAR(preview->DrawSurface()->width(), w * zoom, 4.5)
        << "the label says " << bar->ZoomText().toStdString() << " for a picture " << w << " wide drawn "
        << preview->DrawSurface()->width() << " wide";
    EXPECT_NEAR(preview->DrawSurface()->height(), h * zoom, 4.5);
}

TEST_F(LiveRoadTest, TheZoomLabelShowsTheScaleAfterCropAndRestore)
{
    MakeFrame(1366, 768);
    CLiveToolBar* bar = frame->GetLiveToolBarWnd();
    Panel()->OnPlay();
    ASSERT_TRUE(Playing());
    ExpectDrawnAtTheLabel(Preview(), bar);
    // A small region, which fits the window at its actual size.
    Panel()->SetAreaPicker([](const RECT& bounds, RECT* picked) {
        *picked = RECT{bounds.left + 40, bounds.top + 30, bounds.left + 140, bounds.top + 110};
        return IDOK;
    });
    QTest::mouseClick(bar->Button(CLiveToolBar::IDC_CROP), Qt::LeftButton);
    PumpEvents(20);
    ASSERT_TRUE(Panel()->IsCropped());
    EXPECT_EQ(bar->ZoomText(), QStringLiteral("100.0%"));
    ExpectDrawnAtTheLabel(Preview(), bar);

    QTest::mouseClick(bar->Button(CLiveToolBar::IDC_RESTORE), Qt::LeftButton);
    PumpEvents(20);
    ASSERT_FALSE(Panel()->IsCropped());
    EXPECT_NE(bar->ZoomText(), QStringLiteral("100.0%")) << "the whole picture is fitted again";
    ExpectDrawnAtTheLabel(Preview(), bar);
}

TEST_F(LiveRoadTest, AfterFullScreenTheBlackBackgroundButtonShowsTheGreyBackground)
{
    MakeFrame();
    CLiveToolBar* bar = frame->GetLiveToolBarWnd();
    CSkinButton* black = bar->Button(CLiveToolBar::IDC_BLACK_GROUND);
    Panel()->OnPlay();
    ASSERT_TRUE(Playing());
    for (const bool byEsc : {true, false}) {
        SCOPED_TRACE(byEsc ? "left by Esc" : "left by Exit");
        QTest::mouseClick(black, Qt::LeftButton);
        PumpEvents(10);
        ASSERT_TRUE(frame->IsFullScreen());
        EXPECT_EQ(Preview()->BackgroundColor(), QColor(0, 0, 0)) << "black in full screen";
        if (byEsc) Preview()->OnEscape();
        else Preview()->ExitWnd()->ExitButton()->click();
        PumpEvents(10);
        ASSERT_FALSE(frame->IsFullScreen());
        // The window's own background where the picture does not lie.
        const QImage shot = Grab(Preview());
        const QRect surface = Preview()->DrawSurface()->geometry();
        const QPoint free = surface.left() > 0 ? QPoint(surface.left() / 2, Preview()->height() / 2)
                                               : QPoint(Preview()->width() / 2, surface.bottom() + 2);
        ASSERT_FALSE(surface.contains(free));
        ASSERT_TRUE(shot.rect().contains(free)) << "the picture fills the window";
        EXPECT_EQ(PixelAt(shot, free.x(), free.y()), QColor(189, 189, 189)) << "grey again";
        EXPECT_EQ(black->GetCheck(), 0) << "the button shows black over a grey background";
    }
}

// The bounding box of the pixels of this colour.
QRect AreaOf(const QImage& image, const QColor& colour)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                    std::abs(c.blue() - colour.blue()) <= 12)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

TEST_F(LiveRoadTest, AStillOfTheCamerasSizeBesideTheLivePictureIsDrawnAtItsSize)
{
    MakeFrame(1366, 768);
    CLiveToolBar* bar = frame->GetLiveToolBarWnd();
    Panel()->OnPlay();
    ASSERT_TRUE(Playing());
    int w = 0, h = 0;
    ASSERT_EQ(OscuraGetImageSize(&w, &h), OSCU_OK);
    const QColor fill(20, 160, 60);
    QImage still(w, h, QImage::Format_RGB888);
    still.fill(fill);
    const QString path = TempRoot() + QStringLiteral("/same-size.png");
    ASSERT_TRUE(still.save(path));

    QTest::mouseClick(bar->Button(CLiveToolBar::IDC_COMPARISON), Qt::LeftButton);
    PumpEvents(10);
    ASSERT_TRUE(frame->IsComparisonMode());
    auto* pane = qobject_cast<CImagePaneDlg*>(frame->ComparisonPane());
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(pane->OpenImageFile(path, FALSE), 0);
    int compared = 0;
    for (int id : {CLiveToolBar::IDC_ZOOM_FIT, CLiveToolBar::IDC_ZOOM_IN, CLiveToolBar::IDC_ZOOM_FIT}) {
        SCOPED_TRACE(testing::Message() << "button " << id << ", label " << bar->ZoomText().toStdString());
        QTest::mouseClick(bar->Button(id), Qt::LeftButton);
        PumpEvents(10);
        const QSize live = Preview()->DrawSurface()->size();
        if (live.width() > pane->ClientRect().width()) continue; // only part of either shows
        ++compared;
        pane->RepaintNow();
        const QRect drawn = AreaOf(Grab(pane), fill);
        EXPECT_NEAR(drawn.width(), live.width(), 4) << "the still beside a live picture of its size";
        EXPECT_NEAR(drawn.height(), live.height(), 4);
        EXPECT_NEAR(live.width(), w * ZoomOfLabel(bar->ZoomText()), 4.5) << "both at the label's zoom";
    }
    EXPECT_GE(compared, 2) << "the fitted pictures are compared";
    QTest::mouseClick(bar->Button(CLiveToolBar::IDC_COMPARISON), Qt::LeftButton);
}

} // namespace
