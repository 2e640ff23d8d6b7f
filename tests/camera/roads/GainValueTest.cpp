// The gain slider's values on a driver camera of type 5: each value set is the
// value read back from the camera, and the top value reaches the top gain.
#include "RoadRig.h"

namespace {

TEST_F(LibraryRoad, EveryGainValueComesBackFromTheCamera)
{
    ASSERT_TRUE(FindCamera("usb:5"));
    ASSERT_EQ(Mgr().cameraType, CAMERA_TYPE_DRIVER_5);
    ASSERT_TRUE(Stream());
    ASSERT_EQ(OscuraSetAeState(0), OSCU_OK);
    CameraInfo info;
    ASSERT_EQ(OscuraGetParameterInfo(&info, 1), OSCU_OK);
    ASSERT_EQ(info.gainValueMin, 1);
    ASSERT_EQ(info.gainValueMax, 7);
    int previousGain = 0;
    for (int v = info.gainValueMin; v <= info.gainValueMax; ++v) {
        ASSERT_EQ(OscuraSetGainValue(v), OSCU_OK) << v;
        ASSERT_EQ(OscuraReadValue(), OSCU_OK);
        const CameraParameter p = Params();
        EXPECT_EQ(p.gainValue, v) << "read back from the camera";
        EXPECT_GT(p.analogGain, previousGain) << "a new gain for every value";
        previousGain = p.analogGain;
    }
    EXPECT_EQ(previousGain, info.analogGainMax) << "the top value reaches the top gain";
}

} // namespace
