// Every driver camera type through the exported functions, over its simulated
// driver library: found on the bus, opened, live frames of the preview size on a
// drawing surface, exposure, a resolution change, closed and opened again, an
// unplugged camera's read error, and a camera gone before opening. One process
// walks the types in turn.
#include "LiveSurfaces.h"
#include "Oscura.h"

#include "sdk/SimControl.h"
#include "testsupport/TestSupport.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Size {
    int w, h;
};

struct TypeCase {
    int type;
    std::vector<Size> sizes;   // by resolution index, as the resolution names read
    int switchTo;              // the resolution switched to (the next one when it is current)
    bool driverSwitch;         // the driver changes resolution itself; else through a new Init
};

const TypeCase kCases[] = {
    {11, {{1280, 1038}, {664, 512}, {640, 512}}, 1, true},
    {1, {{1280, 960}, {640, 480}, {320, 240}}, 2, false},
    {2, {{2048, 1536}, {1024, 768}, {640, 480}}, 2, false},
    {3, {{2592, 1944}, {1280, 960}, {1024, 768}, {640, 480}}, 3, false},
    {5, {{3664, 2748}, {1600, 1200}, {1280, 960}, {800, 600}, {640, 480}}, 4, false},
    {7, {{1360, 1024}, {680, 512}, {340, 256}}, 1, false},
    {8, {{1360, 1024}, {680, 512}, {340, 256}}, 2, false},
    {9, {{2572, 1956}, {1284, 852}, {1280, 960}, {640, 480}}, 3, true},
    {12, {{1280, 1040}, {1280, 800}, {668, 512}, {640, 512}}, 1, true},
    {13, {{2048, 1536}, {1024, 768}}, 1, true},
    {20, {{2048, 1536}, {1024, 768}, {640, 480}}, 1, false},
};

// The library closes once, when the whole run ends.
class LibraryEnvironment : public ::testing::Environment {
public:
    void TearDown() override { OscuraMgrUninitialize(); }
};
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new LibraryEnvironment);

class DriverEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        surface.SetClientRect(RECT{0, 0, 320, 240});
        parent.show();
    }
    void TearDown() override
    {
        OscuraUnInit();
        sdksim::ResetAll();
    }

    bool FramesArrive(int more = 2)
    {
        const int seen = surface.presented;
        return testsupport::WaitUntil([&] { return surface.presented >= seen + more; });
    }
    Size ImageSize()
    {
        Size s{0, 0};
        OscuraGetImageSize(&s.w, &s.h);
        return s;
    }
    bool StatusSeen(WPARAM code)
    {
        for (const auto& m : spy.MessagesOf(WM_CAMERA_STATUS))
            if (m.wParam == code)
                return true;
        return false;
    }

    ParentWindow parent;
    SurfaceWidget surface{&parent, 320, 240};
    testsupport::MessageSpy spy{parent.GetSafeHwnd()};
};

TEST_F(DriverEndToEnd, TheEnvironmentsCameraIsFoundOnTheBus)
{
    ASSERT_STREQ(std::getenv("LUMIQO_SIM_CAMERAS"), "usb:11");
    ASSERT_EQ(OscuReflashCamera(), OSCU_OK);
    CameraMgrParameter state;
    ASSERT_EQ(OscuraGetMgrParameter(&state), OSCU_OK);
    EXPECT_EQ(state.cameraType, CAMERA_TYPE_DRIVER_11);
    EXPECT_EQ(state.isSdkDevice, 0);
}

TEST_F(DriverEndToEnd, EachTypeStreamsChangesAndReportsItsErrors)
{
    for (const TypeCase& c : kCases) {
        SCOPED_TRACE("camera type " + std::to_string(c.type));
        spy.Clear();
        ASSERT_TRUE(sdksim::SetCameras("usb:" + std::to_string(c.type)));
        ASSERT_EQ(OscuReflashCamera(), OSCU_OK);
        CameraMgrParameter state;
        ASSERT_EQ(OscuraGetMgrParameter(&state), OSCU_OK);
        ASSERT_EQ(state.cameraType, c.type);
        const int first = state.resPreview;
        ASSERT_LT(first, int(c.sizes.size()));
        const int other = first == c.switchTo ? (c.switchTo + 1) % int(c.sizes.size()) : c.switchTo;

        // Live frames of the preview size on the surface.
        ASSERT_EQ(OscuraInit(state.resPreview, surface.GetSafeHwnd(), surface.GetSafeHwnd(), 1), OSCU_OK);
        EXPECT_EQ(ImageSize().w, c.sizes[first].w);
        EXPECT_EQ(ImageSize().h, c.sizes[first].h);
        ASSERT_TRUE(FramesArrive());
        EXPECT_TRUE(testsupport::RegionDiffersFrom(surface.Frame(), QRect(0, 0, 320, 240), QColor(Qt::black), 20));

        // Exposure in microseconds reaches the driver in milliseconds.
        ASSERT_EQ(OscuraSetExposureTimeMS(47000, 1), OSCU_OK);
        EXPECT_FLOAT_EQ(sdksim::State("usb-1").exposureMs, 47.f);

        // Another resolution: switched by the driver, or by opening the stream again.
        if (c.driverSwitch) {
            ASSERT_EQ(OscuraSetResPreview(other), OSCU_OK);
        } else {
            ASSERT_EQ(OscuraUnInit(), OSCU_OK);
            ASSERT_EQ(OscuraInit(other, surface.GetSafeHwnd(), surface.GetSafeHwnd(), 1), OSCU_OK);
        }
        EXPECT_EQ(ImageSize().w, c.sizes[other].w);
        EXPECT_EQ(ImageSize().h, c.sizes[other].h);
        EXPECT_EQ(sdksim::State("usb-1").width, c.sizes[other].w);
        ASSERT_TRUE(FramesArrive());

        // Closed and opened again: the driver takes a second Init.
        ASSERT_EQ(OscuraUnInit(), OSCU_OK);
        EXPECT_FALSE(sdksim::State("usb-1").streaming);
        ASSERT_EQ(OscuraInit(other, surface.GetSafeHwnd(), surface.GetSafeHwnd(), 1), OSCU_OK);
        ASSERT_TRUE(FramesArrive());
        EXPECT_FALSE(StatusSeen(CAMERA_STATUS_ERROR));

        // Unplugged while streaming: the read error reaches the main program.
        ASSERT_TRUE(sdksim::Unplug("usb-1"));
        EXPECT_TRUE(testsupport::WaitUntil([&] { return StatusSeen(CAMERA_STATUS_ERROR); }));
        ASSERT_EQ(OscuraUnInit(), OSCU_OK);
    }
}

TEST_F(DriverEndToEnd, WhiteBalanceAndFlatFieldWorkWithAndWithoutLiveVideo)
{
    ASSERT_TRUE(sdksim::SetCameras("usb:1"));
    ASSERT_EQ(OscuReflashCamera(), OSCU_OK);
    const auto balanceAndFlatField = [] {
        EXPECT_EQ(OscuraSetAWBState(1), OSCU_OK);
        EXPECT_EQ(OscuraCalcFlatFielding(), OSCU_OK);
        CameraInfo info;
        OscuraGetParameterInfo(&info, 1);
        EXPECT_EQ(info.flatFieldReady, 1);
    };
    {
        SCOPED_TRACE("before the stream opens");
        balanceAndFlatField();
    }
    ASSERT_EQ(OscuraInit(1, surface.GetSafeHwnd(), surface.GetSafeHwnd(), 1), OSCU_OK);
    ASSERT_TRUE(FramesArrive());
    {
        SCOPED_TRACE("while playing");
        balanceAndFlatField();
    }
    ASSERT_EQ(OscuraUnInit(), OSCU_OK);
    {
        SCOPED_TRACE("after the stream closed");
        balanceAndFlatField();
    }
}

TEST_F(DriverEndToEnd, ACameraGoneBeforeOpeningIsRefused)
{
    for (int type : {11, 1, 9}) {
        SCOPED_TRACE("camera type " + std::to_string(type));
        ASSERT_TRUE(sdksim::SetCameras("usb:" + std::to_string(type)));
        ASSERT_EQ(OscuReflashCamera(), OSCU_OK);
        ASSERT_TRUE(sdksim::SetCameras("none"));
        EXPECT_EQ(OscuraInit(0, surface.GetSafeHwnd(), surface.GetSafeHwnd(), 1), OSCU_ERROR);
        CameraMgrParameter state;
        ASSERT_EQ(OscuraGetMgrParameter(&state), OSCU_OK);
        EXPECT_EQ(state.runState, RUN_STATE_STOPPED);
        // Back again, it opens.
        ASSERT_TRUE(sdksim::SetCameras("usb:" + std::to_string(type)));
        EXPECT_EQ(OscuraInit(type == 9 ? 1 : 0, surface.GetSafeHwnd(), surface.GetSafeHwnd(), 1), OSCU_OK);
        EXPECT_TRUE(FramesArrive());
        EXPECT_EQ(OscuraUnInit(), OSCU_OK);
    }
}

TEST_F(DriverEndToEnd, StillPicturesThroughTheDecodeAndThroughTheDriversFile)
{
    // Type 11 decodes a frame of its capture-only full size; type 1 has its driver
    // write the file.
    const struct {
        int type, captureIndex;
        QSize size;
    } cases[] = {{11, 3, {2560, 2076}}, {1, 1, {640, 480}}};
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto& c : cases) {
        SCOPED_TRACE("camera type " + std::to_string(c.type));
        ASSERT_TRUE(sdksim::SetCameras("usb:" + std::to_string(c.type)));
        ASSERT_EQ(OscuReflashCamera(), OSCU_OK);
        CameraMgrParameter state;
        ASSERT_EQ(OscuraGetMgrParameter(&state), OSCU_OK);
        ASSERT_EQ(OscuraInit(state.resPreview, surface.GetSafeHwnd(), surface.GetSafeHwnd(), 1), OSCU_OK);
        ASSERT_TRUE(FramesArrive());
        ASSERT_EQ(OscuraSetResCapture(c.captureIndex), OSCU_OK);

        testsupport::MessageSpy saved;
        const QString folder = dir.filePath(QString::number(c.type));
        ASSERT_TRUE(QDir().mkpath(folder));
        CaptureConfig config;
        config.path = folder;
        config.fileName = QStringLiteral("IMG");
        config.captureType = CAPTURE_FILE_BMP;
        config.count = 1;
        config.notifyWnd = saved.GetSafeHwnd();
        ASSERT_EQ(OscuraCapture(&config), OSCU_OK);
        ASSERT_TRUE(saved.WaitFor(WM_CAPTURE_SAVED, 1));
        QString name;
        ASSERT_EQ(OscuraGetSaveImageFileName(&name, 0), OSCU_OK);
        const QImage picture(name);
        EXPECT_EQ(picture.size(), c.size) << name.toStdString();
        EXPECT_TRUE(testsupport::RegionDiffersFrom(picture, picture.rect(), QColor(Qt::black), 20));
        ASSERT_EQ(OscuraUnInit(), OSCU_OK);
    }
}

} // namespace
