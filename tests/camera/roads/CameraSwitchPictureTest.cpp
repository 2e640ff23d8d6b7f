// A Sensilo camera opened after a driver camera in the same session: its live
// picture under auto exposure is as bright as on a first start; the display levels
// and the dye the user set for the driver camera stay with that camera.
#include "RoadRig.h"

#include "platform/Settings.h"

#include <QSettings>

#include <cstdio>

namespace {

// Mean grey of a picture, every fourth pixel of every fourth row.
double MeanGrey(const QImage& picture)
{
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    double sum = 0;
    int n = 0;
    for (int y = 0; y < grey.height(); y += 4)
        for (int x = 0; x < grey.width(); x += 4, ++n)
            sum += qGray(grey.pixel(x, y));
    return n ? sum / n : 0.0;
}

TEST_F(LibraryRoad, ASensiloCameraOpenedAfterADriverCameraShowsAUsablePicture)
{
    // A fresh installation: the Sensilo camera's first start hands it the kept values.
    CreateSettings()->remove(QStringLiteral("Camera"));
    ASSERT_TRUE(FindCamera("usb:11"));
    ASSERT_EQ(Mgr().cameraType, CAMERA_TYPE_DRIVER_11);
    ASSERT_TRUE(Stream());
    // Dark display levels on the driver camera: a low levels gamma, a raised black point.
    ASSERT_EQ(OscuraSetGammaEx(28), OSCU_OK);
    ASSERT_EQ(OscuraSetLevelsValues(60, 200), OSCU_OK);
    // And a dye colouring its frames.
    ASSERT_EQ(ApplyDye(255, 0, 0), OSCU_OK);
    ASSERT_TRUE(FramesArrive());

    // The preview stopped, the driver camera gives way to a Sensilo camera, which
    // the library opens in the same session.
    OscuraUnInit();
    ASSERT_TRUE(FindCamera("sensilo:5"));
    ASSERT_EQ(Mgr().cameraType, CAMERA_TYPE_SENSILO);
    ASSERT_TRUE(Stream());
    ASSERT_EQ(OscuraSetAeState(1), OSCU_OK);
    // Auto exposure moves a step per frame: a dozen frames settle it.
    ASSERT_TRUE(FramesArrive(12));
    const double mean = MeanGrey(surface.Frame());
    std::printf("[ camera change ] Sensilo after a driver camera: mean grey %.1f\n", mean);
    // Clear of black and of the white of an exposure run to its longest.
    EXPECT_GE(mean, 30.0) << "not dark";
    EXPECT_LE(mean, 240.0) << "not white";
    const CameraMgrParameter state = Mgr();
    EXPECT_EQ(state.gammaEx[SHOW_CHANNEL_ALL], 100) << "the driver camera's levels gamma stays with it";
    EXPECT_EQ(state.levelsLow[SHOW_CHANNEL_ALL], 0);
    EXPECT_EQ(state.levelsHigh[SHOW_CHANNEL_ALL], 255);
    EXPECT_EQ(state.dye, FluorescenceDyeSetting{}) << "a camera without settings of its own starts without a dye";
}

} // namespace
