// Settings, parameter teams and backup through the exported functions only, over
// the default simulated camera (a Sensilo camera of model 5) and its device class.
#include "Oscura.h"

#include "platform/WindowInterfaces.h"
#include "platform/WindowRegistry.h"
#include "testsupport/TestSupport.h"

#include <QDir>
#include <QObject>
#include <gtest/gtest.h>

#include <atomic>

namespace {

// The preview's drawing surface: counts the frames presented to it.
class CountingSurface : public QObject, public MessageReceiver, public IDrawSurface {
public:
    CountingSurface(int width, int height) : MessageReceiver(this), m_rect{0, 0, width, height} {}
    ~CountingSurface() override { DestroyWindowHandle(); }
    void present(const QImage&) override { ++presented; }
    RECT surfaceClientRect() const override { return m_rect; }
    // Atomic, so frames may be presented on a different thread from the one that waits on the
    // count.
    std::atomic<int> presented{0};

private:
    RECT m_rect;
};

// Runs first: the manager exists, no camera is open yet.
TEST(SettingsExports, RestoredValuesAreVisibleAtOnce)
{
    CameraMgrParameter state;
    ASSERT_EQ(OscuraGetMgrParameter(&state), OSCU_OK);
    CaptureConfig config = state.capture;
    config.count = 7;
    config.fileName = QStringLiteral("Backed up");
    ASSERT_EQ(OscuraSetCapParameter(&config), OSCU_OK);

    const QString folder = testsupport::TempRoot() + QStringLiteral("/chosen/");
    QDir().mkpath(folder);
    ASSERT_EQ(OscuraBackupParameter(&folder), OSCU_OK);

    // The live values must differ from the backup before recovery; otherwise the comparison with 7
    // below would pass even if nothing had been read back.
    config.count = 3;
    config.fileName = QStringLiteral("Changed");
    ASSERT_EQ(OscuraSetCapParameter(&config), OSCU_OK);
    ASSERT_EQ(OscuraRecoverParameter(&folder), OSCU_OK);

    ASSERT_EQ(OscuraGetMgrParameter(&state), OSCU_OK);
    EXPECT_EQ(state.capture.count, 7u);
    EXPECT_EQ(state.capture.fileName, QStringLiteral("Backed up"));

    // The folder exists but holds no backup, so the failure comes from the missing contents and
    // not from a missing path.
    const QString foreign = testsupport::TempRoot() + QStringLiteral("/foreign/");
    QDir().mkpath(foreign);
    EXPECT_EQ(OscuraRecoverParameter(&foreign), OSCU_ERROR);
}

// One long sequence on a single camera: each part builds on the state left by the one before, such
// as the gain of 40 that is later saved in a team, so steps can't be reordered freely.
TEST(SettingsExports, SensiloCameraTakesTheSettings)
{
    ASSERT_EQ(OscuReflashCamera(), OSCU_OK);
    CameraMgrParameter state;
    ASSERT_EQ(OscuraGetMgrParameter(&state), OSCU_OK);
    ASSERT_EQ(state.cameraType, CAMERA_TYPE_SENSILO);

    // Processing needs the live pipeline.
    EXPECT_EQ(OscuraSetAWBState(1), OSCU_ERROR);
    EXPECT_EQ(OscuraCalcFlatFielding(), OSCU_ERROR);

    CountingSurface surface(648, 486); // a quarter of the 2592 x 1944 frame
    ASSERT_EQ(OscuraInit(state.resPreview, surface.GetSafeHwnd(), surface.GetSafeHwnd(), 1), OSCU_OK);
    EXPECT_EQ(OscuraParameterInit(), OSCU_OK);
    // At least three presented frames show that the pipeline is running and that the processing
    // calls further down have a frame to work on.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return surface.presented > 2; }));

    // Automatic exposure goes off first, since it could otherwise change the exposure time between
    // the set and the read.
    ASSERT_EQ(OscuraSetAeState(0), OSCU_OK);
    EXPECT_EQ(OscuraSetExposureTimeMS(20000, 1), OSCU_OK);
    EXPECT_EQ(OscuraSetGammaValue(5), OSCU_OK);
    EXPECT_EQ(OscuraSetAnalogGain(40), OSCU_OK);
    CameraParameter p;
    ASSERT_EQ(OscuraGetCurParameter(&p), OSCU_OK);
    EXPECT_EQ(p.exposureTime, 20000);
    EXPECT_EQ(p.gammaValue, 5);
    EXPECT_EQ(p.analogGain, 40);
    CameraParameter device;
    ASSERT_EQ(OscuraGetLastParameter(&device), OSCU_OK);

    EXPECT_EQ(OscuraSetShowChannel(3), OSCU_OK);
    // These levels belong to channel 3, selected just before, which is also the index checked in
    // the state arrays later.
    EXPECT_EQ(OscuraSetLevelsValues(10, 200), OSCU_OK);
    int low = -1, high = -1;
    ASSERT_EQ(OscuraGetLevelsValues(&low, &high), OSCU_OK);
    EXPECT_EQ(low, 10);
    EXPECT_EQ(high, 200);

    // Processing on the newest frame.
    EXPECT_EQ(OscuraSetAWBState(1), OSCU_OK);
    ASSERT_EQ(OscuraGetCurParameter(&p), OSCU_OK);
    CameraInfo info;
    ASSERT_EQ(OscuraGetParameterInfo(&info, 1), OSCU_OK);
    // The computed gain depends on the picture, so only its allowed range is checked.
    EXPECT_GE(p.gainR, info.gainRMin);
    EXPECT_LE(p.gainR, info.gainRMax);
    const RECT area{100, 100, 300, 250};
    EXPECT_EQ(OscuraSetAreaWBState(&area), OSCU_OK);
    EXPECT_EQ(OscuraCalcAreaLevels(&area), OSCU_OK);
    ASSERT_EQ(OscuraGetMgrParameter(&state), OSCU_OK);
    // With the high level at 255, a low level of at most 254 keeps the range at least one step
    // wide.
    EXPECT_LE(state.levelsLow[3], 254);
    EXPECT_EQ(state.levelsHigh[3], 255);
    EXPECT_EQ(OscuraCalcFlatFielding(), OSCU_OK);
    ASSERT_EQ(OscuraGetParameterInfo(&info, 1), OSCU_OK);
    EXPECT_EQ(info.flatFieldReady, 1);

    // A parameter team saved and loaded again.
    const QString name = QStringLiteral("Bright field");
    // The first team gets index 0 and stores the gain of 40. Setting 80 afterwards makes the
    // reload visible, and index 1 is refused because there is just one team.
    ASSERT_EQ(OscuraAddParamterTeam(&name), OSCU_OK);
    EXPECT_EQ(OscuraSaveParamterTeam(0), OSCU_OK);
    EXPECT_EQ(OscuraSetAnalogGain(80), OSCU_OK);
    EXPECT_EQ(OscuraReadParamterTeam(0), OSCU_OK);
    ASSERT_EQ(OscuraGetCurParameter(&p), OSCU_OK);
    EXPECT_EQ(p.analogGain, 40) << "the team's gain is back";
    EXPECT_EQ(OscuraReadParamterTeam(1), OSCU_BAD_INDEX);

    EXPECT_EQ(OscuraParameterDefault(2), OSCU_OK);
    ASSERT_EQ(OscuraGetCurParameter(&p), OSCU_OK);
    // The gamma was set to 5 above, so 0 shows that the defaults were really applied.
    EXPECT_EQ(p.gammaValue, 0);

    EXPECT_EQ(OscuraUnInit(), OSCU_OK);
    // The same area succeeded earlier; it fails now because the live pipeline is closed.
    EXPECT_EQ(OscuraCalcAreaLevels(&area), OSCU_ERROR);
    // The manager is shut down here, so this has to stay the last step.
    EXPECT_EQ(OscuraMgrUninitialize(), OSCU_OK);
}

} // namespace
