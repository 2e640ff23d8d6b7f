// Display levels of the shown channel, and levels measured on an area.
#include "SetterTable.h"

#include "sdk/SdkFrame.h"

namespace {

// Writes the channel straight into the state instead of calling SetShowChannel. No device call
// results, so a row's calls list holds only what its action causes. 0 is red, 2 is blue and 3
// stands for all channels.
void Show(SettingsRig& r, int channel)
{
    r.m().State().mgr.showChannel = static_cast<std::uint8_t>(channel);
}

// The setters act on the shown channel, limit their input, then store the same number they send:
// channel to 0..3, gamma to 20..150, low level to at most 255. The channel is the last argument of
// each levels and gamma call, and it is 3 where a row does not choose one. The getters ask the
// device and also refresh the stored copy for that channel.
TEST(LevelsSettings, ChannelGammaAndLevels)
{
    RunRows({
        {.name = "channel above the range shows all",
         .act = [](CCameraManager& m) { return m.SetShowChannel(7); },
         .calls = {"SetShowChannel 3"},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.m().State().mgr.showChannel, 3); }},
        {.name = "negative channel shows red",
         .act = [](CCameraManager& m) { return m.SetShowChannel(-2); },
         .calls = {"SetShowChannel 0"},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.m().State().mgr.showChannel, 0); }},
        {.name = "gamma below 20",
         .arrange = [](SettingsRig& r) { Show(r, 1); },
         .act = [](CCameraManager& m) { return m.SetGammaEx(10); },
         .calls = {"SetGammaEx 20 1"},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.m().State().mgr.gammaEx[1], 20); }},
        {.name = "gamma 150 and above",
         .act = [](CCameraManager& m) { return m.SetGammaEx(999); },
         .calls = {"SetGammaEx 150 3"},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.m().State().mgr.gammaEx[3], 150); }},
        {.name = "gamma 149 kept",
         .act = [](CCameraManager& m) { return m.SetGammaEx(149); },
         .calls = {"SetGammaEx 149 3"},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.m().State().mgr.gammaEx[3], 149); }},
        {.name = "gamma read back from the device",
         .arrange =
             [](SettingsRig& r) {
                 Show(r, 2);
                 // Differs from the default gamma of 100, so both the result and the stored copy
                 // must come from the device.
                 r.d().gammaEx = 77;
             },
         .act = [](CCameraManager& m) { int g = 0; m.GetGammaEx(&g); return g; },
         .result = 77,
         .calls = {"GetGammaEx 2"},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.m().State().mgr.gammaEx[2], 77); }},
        {.name = "low above 255 ends at 255, high kept",
         .act = [](CCameraManager& m) { return m.SetLevelsValues(300, 200); },
         .calls = {"SetLevelsValues 255 200 3"},
         .check =
             [](SettingsRig& r) {
                 // Low and high are limited separately: 300 ends at 255 even though high stays at
                 // 200. A low of -1 also ends at 255, not 0, because it is compared as unsigned.
                 EXPECT_EQ(r.m().State().mgr.levelsLow[3], 255);
                 EXPECT_EQ(r.m().State().mgr.levelsHigh[3], 200);
             }},
        {.name = "negative low reads as a large unsigned value",
         .arrange = [](SettingsRig& r) { Show(r, 0); },
         .act = [](CCameraManager& m) { return m.SetLevelsValues(-1, 255); },
         .calls = {"SetLevelsValues 255 255 0"},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.m().State().mgr.levelsLow[0], 255); }},
        {.name = "levels read back through the mirror",
         .arrange =
             [](SettingsRig& r) {
                 Show(r, 1);
                 // Both levels are packed into one result as low x 1000 + high, here 12 x 1000 +
                 // 240 = 12240. This works because a level stays below 1000.
                 r.d().levels[0] = 12;
                 r.d().levels[1] = 240;
             },
         .act = [](CCameraManager& m) { int lo = 0, hi = 0; m.GetLevelsValues(&lo, &hi); return lo * 1000 + hi; },
         .result = 12240,
         .calls = {"GetLevelsValues 1"},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.m().State().mgr.levelsHigh[1], 240); }},
        {.name = "auto levels of the shown channel",
         .arrange = [](SettingsRig& r) { Show(r, 2); },
         .act = [](CCameraManager& m) { return m.SetAutoLevelsState(1); },
         .calls = {"SetAutoLevelsState 1 2"},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.m().State().mgr.autoLevels[2], 1); }},
        {.name = "defaults for every channel",
         .arrange =
             [](SettingsRig& r) {
                 // Starts from a channel other than 3 and puts one wrong value in each of three
                 // different channels, so a reset of the shown channel alone would not pass.
                 Show(r, 1);
                 r.m().State().mgr.levelsLow[2] = 9;
                 r.m().State().mgr.autoLevels[0] = 1;
                 r.m().State().mgr.gammaEx[3] = 40;
             },
         .act = [](CCameraManager& m) { return m.LevelsDefault(); },
         .calls = {"SetGammaEx 100 3", "SetAutoLevelsState 0 0", "SetLevelsValues 0 255 3", "SetGammaEx 100 3",
                   "SetAutoLevelsState 0 1", "SetLevelsValues 0 255 3", "SetGammaEx 100 3", "SetAutoLevelsState 0 2",
                   "SetLevelsValues 0 255 3", "SetGammaEx 100 3", "SetAutoLevelsState 0 3", "SetLevelsValues 0 255 3",
                   "SetShowChannel 3"},
         .check =
             [](SettingsRig& r) {
                 const CameraMgrParameter& s = r.m().State().mgr;
                 // The device calls name channels 0 to 3 in turn only for auto levels; gamma and
                 // levels are sent for channel 3 each time, and SetShowChannel comes last. The
                 // stored values must still be at their defaults for all four channels, which the
                 // loop checks.
                 EXPECT_EQ(s.showChannel, 3);
                 for (int c = 0; c < 4; ++c) {
                     EXPECT_EQ(s.levelsLow[c], 0);
                     EXPECT_EQ(s.levelsHigh[c], 255);
                     EXPECT_EQ(s.autoLevels[c], 0);
                     EXPECT_EQ(s.gammaEx[c], 100);
                 }
             }},
    });
}

// 4 x 4 frame behind an 8-pixel surface: client (1, 1, 7, 3) is frame area (1, 1, 4, 2).
const RECT kClientArea{1, 1, 7, 3};

// Arms the pipeline that area measurement needs and sets the four results the device will return.
// The surface is twice as wide as the frame, so client coordinates are halved and halves go up: 1,
// 1, 7, 3 become 0.5, 0.5, 3.5, 1.5 and then 1, 1, 4, 2.
void Measure(SettingsRig& r, float r0, float r1, float r2, float r3)
{
    r.ArmPipeline(4, 4, 8);
    r.d().areaLevels[0] = r0;
    r.d().areaLevels[1] = r1;
    r.d().areaLevels[2] = r2;
    r.d().areaLevels[3] = r3;
}

// A successful measurement first turns auto levels off for the shown channel, then sets the
// rounded result as low level with 255 as high. Colour frames use the second to fourth results,
// grey frames the first. Driver cameras, a missing pipeline and an area without height are refused
// before any device call. The driver row still arms the pipeline, so its refusal can come only
// from the camera type.
TEST(LevelsSettings, AreaLevels)
{
    RunRows({
        {.name = "all channels of a colour frame: the largest of the three",
         .arrange = [](SettingsRig& r) { Measure(r, 5.0f, 10.4f, 30.6f, 20.5f); },
         .act = [](CCameraManager& m) { return m.CalcAreaLevels(&kClientArea); },
         .calls = {"CalcAreaLevels 1 1 4 2", "SetAutoLevelsState 0 3", "SetLevelsValues 31 255 3"},
         .check =
             [](SettingsRig& r) {
                 // The largest of 10.4, 30.6 and 20.5 is 30.6, rounded to 31.
                 EXPECT_EQ(r.m().State().mgr.levelsLow[3], 31);
                 EXPECT_EQ(r.m().State().mgr.levelsHigh[3], 255);
                 EXPECT_EQ(r.m().State().mgr.autoLevels[3], 0);
             }},
        {.name = "grey frame: the first result",
         .arrange =
             [](SettingsRig& r) {
                 // The same four results as in the colour row, so the expected low level of 5
                 // shows that the first one was used.
                 Measure(r, 5.0f, 10.4f, 30.6f, 20.5f);
                 // Must come after Measure, which sets up the frame. The header is read, changed
                 // in one field and written back, so its other fields keep their values; one
                 // sample per pixel is what makes the frame grey.
                 r.m().Live().WithProcessingFrame(true, [](BYTE* f) {
                     SdkFrameHeader h = sdkframe::ReadHeader(f);
                     h.samplesPerPixel = 1;
                     sdkframe::WriteHeader(f, h);
                     return OSCU_OK;
                 });
             },
         .act = [](CCameraManager& m) { return m.CalcAreaLevels(&kClientArea); },
         .calls = {"CalcAreaLevels 1 1 4 2", "SetAutoLevelsState 0 3", "SetLevelsValues 5 255 3"}},
        {.name = "red from the fourth result",
         .arrange =
             [](SettingsRig& r) {
                 // Red takes the fourth result: 20.5 rounds up to 21.
                 Measure(r, 5.0f, 10.4f, 30.6f, 20.5f);
                 Show(r, 0);
             },
         .act = [](CCameraManager& m) { return m.CalcAreaLevels(&kClientArea); },
         .calls = {"CalcAreaLevels 1 1 4 2", "SetAutoLevelsState 0 0", "SetLevelsValues 21 255 0"}},
        {.name = "blue from the second, limited to 254",
         .arrange =
             [](SettingsRig& r) {
                 // Only the second result is non-zero, so taking any other would give 0. 300 is
                 // cut to 254, which keeps low one below the high level of 255.
                 Measure(r, 0, 300.0f, 0, 0);
                 Show(r, 2);
             },
         .act = [](CCameraManager& m) { return m.CalcAreaLevels(&kClientArea); },
         .calls = {"CalcAreaLevels 1 1 4 2", "SetAutoLevelsState 0 2", "SetLevelsValues 254 255 2"}},
        {.name = "a failed measurement changes no level",
         .arrange =
             [](SettingsRig& r) {
                 Measure(r, 5.0f, 10.4f, 30.6f, 20.5f);
                 // The device's own code, -4, is returned unchanged, and neither
                 // SetAutoLevelsState nor SetLevelsValues follows.
                 r.d().results[QStringLiteral("CalcAreaLevels")] = -4;
                 // A low level that differs from the default 0 and from the 31 these results would
                 // give, so either a reset or an update would be noticed.
                 r.m().State().mgr.levelsLow[3] = 7;
             },
         .act = [](CCameraManager& m) { return m.CalcAreaLevels(&kClientArea); },
         .result = -4,
         .calls = {"CalcAreaLevels 1 1 4 2"},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.m().State().mgr.levelsLow[3], 7); }},
        {.name = "driver cameras have no area levels",
         .type = CAMERA_TYPE_DRIVER_1,
         .arrange = [](SettingsRig& r) { Measure(r, 0, 0, 0, 0); },
         .act = [](CCameraManager& m) { return m.CalcAreaLevels(&kClientArea); },
         .result = OSCU_ERROR,
         .calls = {}},
        {.name = "without a pipeline it is refused",
         .act = [](CCameraManager& m) { return m.CalcAreaLevels(&kClientArea); },
         .result = OSCU_ERROR,
         .calls = {}},
        {.name = "an empty area is refused",
         .arrange = [](SettingsRig& r) { Measure(r, 0, 0, 0, 0); },
         .act = [](CCameraManager& m) { RECT flat{2, 4, 6, 4}; return m.CalcAreaLevels(&flat); },
         .result = OSCU_ERROR,
         .calls = {}},
    });
}

} // namespace
