// The Pendric camera through the exported functions: the only simulated camera is
// found, opened and streams live frames to a drawing surface.
#include "LiveSurfaces.h"
#include "Oscura.h"

#include "sdk/SimControl.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(PendricLiveExports, OnlyPendricCameraStreamsToTheSurface)
{
    sdksim::ResetAll();
    ASSERT_TRUE(sdksim::SetCameras("pendric:27"));
    ParentWindow parent;
    SurfaceWidget surface(&parent, 320, 240);
    parent.show();

    // This call finds the camera and starts its stream before any surface is known; OscuraInit
    // below adds the drawing.
    ASSERT_EQ(OscuReflashCamera(), OSCU_OK);
    CameraMgrParameter state;
    ASSERT_EQ(OscuraGetMgrParameter(&state), OSCU_OK);
    ASSERT_EQ(state.cameraType, CAMERA_TYPE_PENDRIC);
    EXPECT_EQ(state.sensorKind, SENSOR_KIND_HD);
    EXPECT_TRUE(sdksim::State(sdksim::Devices(sdksim::Family::Pendric).at(0).name).streaming)
        << "choosing the camera opens its stream";

    // The preview resolution comes from the state read above. That state is a copy, so it has to
    // be fetched again after each step to see the new run state.
    ASSERT_EQ(OscuraInit(state.resPreview, surface.GetSafeHwnd(), surface.GetSafeHwnd(), 1), OSCU_OK);
    ASSERT_EQ(OscuraGetMgrParameter(&state), OSCU_OK);
    EXPECT_EQ(state.runState, RUN_STATE_PLAYING);
    int width = 0, height = 0;
    EXPECT_EQ(OscuraGetImageSize(&width, &height), OSCU_OK);
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);

    // Frames arrive while the test waits. More than three must be presented, which shows a running
    // stream and not a single picture.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return surface.presented > 3; })) << surface.presented;
    EXPECT_EQ(surface.Frame().size(), QSize(320, 240));
    const QImage shot = testsupport::Grab(&surface);
    EXPECT_TRUE(testsupport::RegionDiffersFrom(shot, QRect(0, 0, 320, 240), QColor(Qt::black), 20));

    // OscuraUnInit ends the playing state; the camera's stream is checked after
    // OscuraMgrUninitialize, which has to come last.
    EXPECT_EQ(OscuraUnInit(), OSCU_OK);
    ASSERT_EQ(OscuraGetMgrParameter(&state), OSCU_OK);
    EXPECT_EQ(state.runState, RUN_STATE_STOPPED);
    EXPECT_EQ(OscuraMgrUninitialize(), OSCU_OK);
    EXPECT_FALSE(sdksim::State(sdksim::Devices(sdksim::Family::Pendric).at(0).name).streaming)
        << "the stream closes with the library";
    // The simulated cameras are global, so they are cleared for the tests that follow.
    sdksim::ResetAll();
}

} // namespace
