// The default simulated camera through the exported functions: opened, live
// frames on a drawing surface with frame-rate messages, closed again.
#include "LiveSurfaces.h"
#include "Oscura.h"

#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(LiveExports, DefaultCameraShowsFramesForOneSecond)
{
    ParentWindow parent;
    SurfaceWidget surface(&parent, 320, 240);
    parent.show();
    testsupport::MessageSpy spy(parent.GetSafeHwnd());

    ASSERT_EQ(OscuReflashCamera(), OSCU_OK);
    CameraMgrParameter state;
    ASSERT_EQ(OscuraGetMgrParameter(&state), OSCU_OK);
    ASSERT_EQ(state.cameraType, CAMERA_TYPE_SENSILO);

    ASSERT_EQ(OscuraInit(state.resPreview, surface.GetSafeHwnd(), surface.GetSafeHwnd(), 1), OSCU_OK);
    ASSERT_EQ(OscuraGetMgrParameter(&state), OSCU_OK);
    EXPECT_EQ(state.runState, RUN_STATE_PLAYING);
    int width = 0, height = 0;
    EXPECT_EQ(OscuraGetImageSize(&width, &height), OSCU_OK);
    EXPECT_EQ(width, 2592);
    EXPECT_EQ(height, 1944);

    // One second of live video, then a frame-rate message from a full rate window.
    // Speed is the benchmark's business: a loaded machine (sanitizers, two cores)
    // only has to keep frames coming.
    testsupport::PumpEvents(1000);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return surface.presented > 5; })) << surface.presented;
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        for (const auto& m : spy.MessagesOf(WM_CAMERA_STATUS))
            if (m.wParam == CAMERA_STATUS_FRAME && m.lParam != 1000)
                return true;
        return false;
    }));
    LPARAM rate = 0;
    for (const auto& m : spy.MessagesOf(WM_CAMERA_STATUS))
        if (m.wParam == CAMERA_STATUS_FRAME)
            rate = m.lParam;
    EXPECT_GT(rate, 0) << "frames per second x 1000";
    EXPECT_EQ(surface.Frame().size(), QSize(320, 240));
    const QImage shot = testsupport::Grab(&surface);
    EXPECT_TRUE(testsupport::RegionDiffersFrom(shot, QRect(0, 0, 320, 240), QColor(Qt::black), 20));

    EXPECT_EQ(OscuraUnInit(), OSCU_OK);
    ASSERT_EQ(OscuraGetMgrParameter(&state), OSCU_OK);
    EXPECT_EQ(state.runState, RUN_STATE_STOPPED);
    const int presented = surface.presented;
    testsupport::PumpEvents(100);
    EXPECT_EQ(surface.presented, presented) << "nothing drawn after the stream closed";
    EXPECT_EQ(OscuraMgrUninitialize(), OSCU_OK);
}

} // namespace
