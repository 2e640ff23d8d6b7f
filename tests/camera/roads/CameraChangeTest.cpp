// Changing the camera while one streams: the settings of the camera closed are
// written once, under its own key, and the camera opened next keeps its own.
#include "RoadRig.h"

#include "platform/Settings.h"

#include <QSettings>

namespace {

// A value of the settings file as the library wrote it (invalid when absent).
QVariant Stored(const QString& group, const QString& key)
{
    const auto settings = CreateSettings();
    settings->beginGroup(group);
    return settings->value(key);
}

TEST_F(LibraryRoad, ACameraChangeWritesTheClosedCamerasSettingsUnderItsOwnKey)
{
    ASSERT_TRUE(FindCamera("sensilo:5"));
    CameraInfo info;
    ASSERT_EQ(OscuraGetParameterInfo(&info, 1), OSCU_OK);
    ASSERT_EQ(info.modelId, CAMERA_MODEL_5);
    ASSERT_TRUE(Stream());
    ASSERT_EQ(OscuraSetResPreview(2), OSCU_OK);
    ASSERT_EQ(Mgr().resPreview, 2);
    ASSERT_TRUE(FramesArrive());
    // The driver camera has no settings of its own yet.
    {
        const auto settings = CreateSettings();
        settings->remove(QStringLiteral("Camera/DRV07"));
    }
    ASSERT_FALSE(sdksim::Plug("usb:7").empty());

    ASSERT_EQ(OscuSetCamera(CAMERA_TYPE_DRIVER_7), OSCU_OK);
    const CameraMgrParameter state = Mgr();
    ASSERT_EQ(state.cameraType, CAMERA_TYPE_DRIVER_7);
    EXPECT_EQ(state.resPreview, 0) << "the driver camera opens at its own preview index";
    EXPECT_EQ(state.resLock, 1);
    EXPECT_EQ(Stored(QStringLiteral("Camera/MOD05"), QStringLiteral("ResPreview")).toInt(), 2)
        << "the streaming camera's settings under its own key";
    EXPECT_FALSE(Stored(QStringLiteral("Camera/DRV07"), QStringLiteral("ResPreview")).isValid())
        << "nothing written under the key of the camera opened";

    // The driver camera's own settings are written when it is closed in turn.
    ASSERT_EQ(OscuSetCamera(CAMERA_TYPE_NONE), OSCU_OK);
    EXPECT_EQ(Stored(QStringLiteral("Camera/DRV07"), QStringLiteral("ResPreview")).toInt(), 0);
    EXPECT_EQ(Stored(QStringLiteral("Camera/MOD05"), QStringLiteral("ResPreview")).toInt(), 2);
}

} // namespace
