// The manager over the Sensilo SDK stand-in and its real device class.
#include "CameraManager.h"

#include <gtest/gtest.h>

namespace {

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
        EXPECT_EQ(m->mgr.cameraType, CAMERA_TYPE_SENSILO);
        EXPECT_EQ(m->mgr.isSdkDevice, 1);
        EXPECT_EQ(m->savedInfo.modelId, CAMERA_MODEL_5);
        EXPECT_EQ(m->mgr.sensorKind, SENSOR_KIND_CMOS);
        ASSERT_EQ(m->ParameterInit(), OSCU_OK);
        EXPECT_EQ(m->firstUseApplied, 1);
        m->mgr.teamCount = 1;
        m->mgr.teamNames[0] = QStringLiteral("Kept team");
        m->mgr.dye.applyDye = 1;
        m->mgr.dye.dyeNameIndex = 9;
        m->mgr.capture.fileName = QStringLiteral("Restart");
        EXPECT_EQ(m->MgrUninitialize(), OSCU_OK);
    }
    auto m = OpenDefaultCamera(); // as after a restart of the library
    ASSERT_NE(m->Device(), nullptr);
    ASSERT_EQ(m->ParameterInit(), OSCU_OK);
    EXPECT_EQ(m->firstUseApplied, 0);
    EXPECT_EQ(m->mgr.teamCount, 1);
    EXPECT_EQ(m->mgr.teamNames[0], QStringLiteral("Kept team"));
    EXPECT_EQ(m->mgr.capture.fileName, QStringLiteral("Restart"));
    EXPECT_EQ(m->mgr.dye.dyeNameIndex, 9);
    EXPECT_LT(m->mgr.resPreview, std::max(1, m->Device()->info.resolutionCount));
    EXPECT_EQ(m->MgrUninitialize(), OSCU_OK);
}

} // namespace
