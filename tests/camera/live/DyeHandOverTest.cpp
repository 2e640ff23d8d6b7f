// The fluorescence dye reaches the device while the display thread decodes with
// it: set from the caller's thread over and over during a live stream of the
// simulated Sensilo camera, and the dye set last colours every frame whose decode
// starts after the change (the frame in hand may keep the dye it started with:
// a dye change does not wait for a frame being decoded). Run under
// ThreadSanitizer it also shows that the setting changes hands without a race.
#include "LiveRig.h"
#include "SimSensiloManager.h"

#include "sdk/SimControl.h"

#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <mutex>

namespace {

// Keeps the largest sample of each channel of the newest frame it was fed.
class ChannelPeaks : public IFrameRecorder {
public:
    void OnLiveFrame(const LiveFrame& frame) override
    {
        const DecodedFrame& f = frame.picture;
        int peak[3] = {0, 0, 0};
        for (int y = 0; y < f.height; y += 7) {
            const BYTE* row = f.pixels + std::size_t(f.stride) * std::size_t(y);
            for (int x = 0; x < f.width; x += 5)
                for (int k = 0; k < 3; ++k)
                    peak[k] = std::max<int>(peak[k], row[x * 3 + k]);
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_frames;
        std::copy(peak, peak + 3, m_peak);
    }
    int Frames()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frames;
    }
    // Blue, green, red.
    std::array<int, 3> Peaks()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return {m_peak[0], m_peak[1], m_peak[2]};
    }

private:
    std::mutex m_mutex;
    int m_frames = 0;
    int m_peak[3] = {0, 0, 0};
};

FluorescenceDyeSetting Dye(bool apply, int red, int green, int blue)
{
    FluorescenceDyeSetting d;
    d.applyDye = apply ? 1 : 0;
    d.dyeRChannel = red;
    d.dyeGChannel = green;
    d.dyeBChannel = blue;
    return d;
}

TEST(DyeHandOver, DyeSetWhileFramesDecodeColoursTheNextFrame)
{
    sdksim::ResetAll();
    ASSERT_TRUE(sdksim::SetCameras("sensilo:5"));
    sdksim::SetPacing(false);
    {
        const std::unique_ptr<CCameraManager> manager = SimSensiloManager();
        CCameraManager& m = *manager;
        ASSERT_EQ(m.ReflashCamera(), OSCU_OK);
        ASSERT_NE(m.Device(), nullptr);
        // A binned resolution keeps the frames small.
        ASSERT_EQ(m.SetResPreview(2), OSCU_OK);
        ASSERT_EQ(m.Init(0, nullptr, nullptr, 1), OSCU_OK);
        ChannelPeaks peaks;
        m.Live().StartFeeding(&peaks);

        // The dye changes again and again while frames decode.
        const FluorescenceDyeSetting dyes[] = {Dye(true, 0, 255, 0), Dye(false, 255, 255, 255),
                                               Dye(true, 0, 0, 255)};
        int sets = 0;
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            for (int i = 0; i < 20; ++i)
                EXPECT_EQ(m.SetFluorescenceDye(&dyes[sets++ % 3]), 1);
            return peaks.Frames() >= 10;
        }));

        // Red only from here on. The first frame handed over afterwards may have
        // been in the decoder already; the second began decoding after it, so it
        // has no blue or green.
        const FluorescenceDyeSetting red = Dye(true, 255, 0, 0);
        ASSERT_EQ(m.SetFluorescenceDye(&red), 1);
        const int seen = peaks.Frames();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return peaks.Frames() >= seen + 2; }));
        const auto peak = peaks.Peaks();
        EXPECT_EQ(peak[0], 0) << "blue";
        EXPECT_EQ(peak[1], 0) << "green";
        EXPECT_GT(peak[2], 0) << "red";
        FluorescenceDyeSetting kept;
        ASSERT_EQ(m.Device()->GetFluorescenceDye(&kept), 1);
        EXPECT_EQ(kept, red);

        m.Live().StopFeeding();
        EXPECT_EQ(m.UnInit(), 1);
        EXPECT_EQ(m.MgrUninitialize(), OSCU_OK);
    }
    sdksim::ResetAll();
}

TEST(DyeHandOver, ADyeChangeDoesNotWaitForAFrameBeingDecoded)
{
    LiveRig rig(64, 48, true);
    ASSERT_EQ(rig.Open(), OSCU_OK);
    rig.device->holdDecodes = true;
    rig.device->Script({GRAB_FRAME});
    ASSERT_TRUE(testsupport::WaitUntil([&] { return rig.device->decoding.load(); }));

    const FluorescenceDyeSetting green = Dye(true, 0, 255, 0);
    auto set = std::async(std::launch::async, [&] { return rig.mgr->SetFluorescenceDye(&green); });
    const bool answered = set.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    rig.device->holdDecodes = false;
    EXPECT_TRUE(answered) << "the dye change waited for the decode";
    EXPECT_EQ(set.get(), 1);
    EXPECT_EQ(rig.mgr->State().mgr.dye, green);
}

} // namespace
