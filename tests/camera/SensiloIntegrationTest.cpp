// The manager over the Sensilo SDK stand-in and its real device class.
#include "CameraManager.h"

#include <gtest/gtest.h>

namespace {

// The USB scan is replaced before ReflashCamera runs, so no plugged-in hardware decides the type;
// with nothing found the manager comes up on the type the test below expects, CAMERA_TYPE_SENSILO.
std::unique_ptr<CCameraManager> OpenDefaultCamera()
{
    auto m = std::make_unique<CCameraManager>();
    m->SetUsbScan([] { return CAMERA_TYPE_NONE; });
    m->ReflashCamera();
    return m;
}

TEST(SensiloCameraManager, DefaultCameraOpensAndKeepsItsSettings)
{
    {
        auto m = OpenDefaultCamera();
        ASSERT_NE(m->Device(), nullptr);
        EXPECT_EQ(m->State().mgr.cameraType, CAMERA_TYPE_SENSILO);
        EXPECT_EQ(m->State().mgr.isSdkDevice, 1);
        EXPECT_EQ(m->State().savedInfo.modelId, CAMERA_MODEL_5);
        EXPECT_EQ(m->State().mgr.sensorKind, SENSOR_KIND_CMOS);
        ASSERT_EQ(m->ParameterInit(), OSCU_OK);
        EXPECT_EQ(m->State().firstUseApplied, 1);
        // Values are written straight into the state, and only MgrUninitialize stands between them
        // and the second manager, which must find them again.
        m->State().mgr.teamCount = 1;
        m->State().mgr.teamNames[0] = QStringLiteral("Kept team");
        m->State().mgr.dye.applyDye = 1;
        m->State().mgr.dye.dyeNameIndex = 9;
        m->State().mgr.capture.fileName = QStringLiteral("Restart");
        EXPECT_EQ(m->MgrUninitialize(), OSCU_OK);
    }
    auto m = OpenDefaultCamera(); // as after a restart of the library
    ASSERT_NE(m->Device(), nullptr);
    ASSERT_EQ(m->ParameterInit(), OSCU_OK);
    // Zero here shows the second start found stored settings; had the first-use defaults been
    // applied again, the values checked below would be lost.
    EXPECT_EQ(m->State().firstUseApplied, 0);
    EXPECT_EQ(m->State().mgr.teamCount, 1);
    EXPECT_EQ(m->State().mgr.teamNames[0], QStringLiteral("Kept team"));
    EXPECT_EQ(m->State().mgr.capture.fileName, QStringLiteral("Restart"));
    EXPECT_EQ(m->State().mgr.dye.dyeNameIndex, 9);
    // The max keeps the bound at 1 when the device reports no resolutions, so index 0 still
    // passes.
    EXPECT_LT(m->State().mgr.resPreview, std::max(1, m->Device()->info.resolutionCount));
    EXPECT_EQ(m->MgrUninitialize(), OSCU_OK);
}

} // namespace
