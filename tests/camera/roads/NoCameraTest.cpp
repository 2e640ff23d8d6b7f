// Without a camera the current parameters are the library's defaults, whatever
// the caller's record held before.
#include "RoadRig.h"

namespace {

TEST_F(LibraryRoad, WithoutACameraTheCurrentParametersAreTheDefaults)
{
    // A camera first, so the library has had other values.
    ASSERT_TRUE(FindCamera("sensilo:5"));
    ASSERT_TRUE(Stream());
    ASSERT_EQ(OscuraSetAeState(0), OSCU_OK);
    ASSERT_EQ(OscuraSetAnalogGain(40), OSCU_OK);
    ASSERT_EQ(OscuraUnInit(), OSCU_OK);
    ASSERT_EQ(OscuSetCamera(CAMERA_TYPE_NONE), OSCU_OK);

    CameraParameter p;
    p.aeState = 7;
    p.exposureTimeUs = 123;
    p.analogGain = 40;
    p.gainRed = p.gainGreen = p.gainBlue = 200;
    p.gamma = 3;
    p.mirrorH = 1;
    p.gainValue = 9;
    p.currentTeam = 12;
    p.coolingDegree = 5;
    EXPECT_EQ(OscuraGetCurParameter(&p), OSCU_ERROR);
    const CameraParameter defaults{};
    EXPECT_EQ(p.aeState, defaults.aeState);
    EXPECT_EQ(p.exposureTimeUs, 33000);
    EXPECT_EQ(p.analogGain, 1);
    EXPECT_EQ(p.gainRed, 64);
    EXPECT_EQ(p.gainGreen, 64);
    EXPECT_EQ(p.gainBlue, 64);
    EXPECT_EQ(p.gamma, 100);
    EXPECT_EQ(p.mirrorH, 0);
    EXPECT_EQ(p.gainValue, 1);
    EXPECT_EQ(p.currentTeam, 0);
    EXPECT_EQ(p.coolingDegree, -30);
    EXPECT_EQ(OscuraGetCurParameter(nullptr), OSCU_ERROR);
}

} // namespace
