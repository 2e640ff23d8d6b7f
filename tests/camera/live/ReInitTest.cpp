// A second OscuraInit while live video runs, as the main program may send one:
// the Sensilo device reads its ranges again but keeps the buffer the display
// thread is decoding into, and the frames keep coming. Run under ThreadSanitizer
// it also shows that the re-initialisation and the decoding do not race.
#include "SimSensiloManager.h"

#include "sdk/SimControl.h"

#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

class ProbedSensilo : public CSensiloCamera {
public:
    const BYTE* DisplayBuffer() const { return rgbBuffer.get(); }
};

class FrameCounter : public IFrameRecorder {
public:
    void OnLiveFrame(const LiveFrame&) override { ++frames; }
    std::atomic<int> frames{0};
};

TEST(LiveReInit, ReInitialisingWhileLiveVideoRunsLeavesTheDecodeBufferAlone)
{
    sdksim::ResetAll();
    ASSERT_TRUE(sdksim::SetCameras("sensilo:5"));
    sdksim::SetPacing(false);
    {
        ProbedSensilo* device = nullptr;
        const std::unique_ptr<CCameraManager> manager = SimSensiloManager(&device);
        CCameraManager& m = *manager;
        ASSERT_EQ(m.ReflashCamera(), OSCU_OK);
        ASSERT_NE(device, nullptr);
        ASSERT_EQ(m.SetResPreview(2), OSCU_OK);
        // With a dye every decode writes the device's display buffer.
        FluorescenceDyeSetting dye;
        dye.applyDye = 1;
        dye.dyeRChannel = 255;
        dye.dyeGChannel = 0;
        dye.dyeBChannel = 0;
        ASSERT_EQ(m.SetFluorescenceDye(&dye), 1);
        ASSERT_EQ(m.Init(0, nullptr, nullptr, 1), OSCU_OK);
        FrameCounter counter;
        m.Live().StartFeeding(&counter);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return counter.frames >= 2; }));
        const BYTE* buffer = device->DisplayBuffer();
        ASSERT_NE(buffer, nullptr);

        const int seen = counter.frames;
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(m.Init(0, nullptr, nullptr, 1), OSCU_OK);
            return counter.frames >= seen + 10;
        })) << "frames keep coming";
        EXPECT_EQ(device->DisplayBuffer(), buffer);
        EXPECT_TRUE(m.Live().Running());

        m.Live().StopFeeding();
        EXPECT_EQ(m.UnInit(), 1);
        EXPECT_EQ(m.MgrUninitialize(), OSCU_OK);
    }
    sdksim::ResetAll();
}

} // namespace
