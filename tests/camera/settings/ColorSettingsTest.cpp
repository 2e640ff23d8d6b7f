// Channel gains, white and black balance, gamma/saturation/contrast in both units,
// flat field, fluorescence dye, guide and speed-up. Gains range 20..238 unless a
// row says otherwise; the recording device reports gains 64 and temperature 31.
#include "SetterTable.h"

namespace {

// Runs the colour setters of CCameraManager against a recording device, with a table of rows for
// RunRows in each test. A row may choose model, sensor kind and camera type, prepare device and
// manager in arrange, and call one setter in act. It then states the expected return value, the
// device calls in their exact order and, in check, the state the manager keeps. Most of the
// branching lies in that call order: the same setter talks differently to SDK, HD and driver
// cameras. Rows that measure a picture need ArmPipeline first.
constexpr int kColorDriver = CAMERA_TYPE_DRIVER_1;

// Sets what the device will report when the manager reads its gains, in the order red, green,
// blue.
void Gains(SettingsRig& r, int red, int green, int blue)
{
    r.d().gains[0] = red;
    r.d().gains[1] = green;
    r.d().gains[2] = blue;
}

// Looks at the gains the manager keeps, which may differ from those sent to or reported by the
// device.
void ExpectGains(SettingsRig& r, int red, int green, int blue)
{
    EXPECT_EQ(r.m().State().params.gainRed, red);
    EXPECT_EQ(r.m().State().params.gainGreen, green);
    EXPECT_EQ(r.m().State().params.gainBlue, blue);
}

// Separates the value sent to the device from the value kept. The paths that read the gains back
// differ too: black balance keeps them as reported, while colour temperature and the HD path clamp
// them.
TEST(ColorSettings, ChannelGains)
{
    // In the first row 0x10050 goes out whole as 65616, while the manager keeps its low 16 bits,
    // 0x50 or 80.
    RunRows({
        {.name = "plain camera: low 16 bits kept, values sent as given",
         .act = [](CCameraManager& m) { return m.SetGain(70, 0x10050, 60); },
         .calls = {"SetGain 70 65616 60"},
         .check = [](SettingsRig& r) { ExpectGains(r, 70, 80, 60); }},
        {.name = "device failure passed on",
         .arrange = [](SettingsRig& r) { r.d().results[QStringLiteral("SetGain")] = 0; },
         .act = [](CCameraManager& m) { return m.SetGain(70, 70, 70); },
         .result = 0,
         .calls = {"SetGain 70 70 70"}},
        {.name = "HD camera with auto white balance on puts it back, gains read and clamped",
         .model = CAMERA_MODEL_27,
         .kind = SENSOR_KIND_HD,
         .arrange =
             [](SettingsRig& r) {
                 // The first GetAWBState finds the balance on, so after sending the gains the
                 // setter switches it on again with mode 1. When it was off, the none variant is
                 // sent instead.
                 r.d().awbState = 1;
                 // One value below the range, one inside and one above: 10 becomes 20, 64 stays
                 // and 300 becomes 238.
                 Gains(r, 10, 64, 300);
             },
         .act = [](CCameraManager& m) { return m.SetGain(70, 64, 64); },
         .calls = {"GetAWBState", "SetGain 70 64 64", "CalcWhiteBalance mode 1", "GetAWBState", "GetGain"},
         .check = [](SettingsRig& r) { ExpectGains(r, 20, 64, 238); }},
        {.name = "HD camera with auto white balance off",
         .model = CAMERA_MODEL_27,
         .kind = SENSOR_KIND_HD,
         .act = [](CCameraManager& m) { return m.SetGain(70, 64, 64); },
         .calls = {"GetAWBState", "SetGain 70 64 64", "CalcWhiteBalance none", "GetAWBState", "GetGain"}},
        {.name = "model 32 keeps its manual balance",
         .model = CAMERA_MODEL_32,
         .kind = SENSOR_KIND_HD,
         .act = [](CCameraManager& m) { return m.SetGain(70, 64, 64); },
         .calls = {"GetAWBState", "SetGain 70 64 64", "CalcWhiteBalance none", "GetAWBState"}},
        {.name = "black balance reads the gains back unclamped",
         .arrange = [](SettingsRig& r) { Gains(r, 10, 64, 300); },
         .act = [](CCameraManager& m) { return m.SetABBState(); },
         .calls = {"SetABBState", "GetGain"},
         .check = [](SettingsRig& r) { ExpectGains(r, 10, 64, 300); }},
        {.name = "colour temperature reads the gains back clamped",
         .arrange = [](SettingsRig& r) { Gains(r, 10, 64, 300); },
         .act = [](CCameraManager& m) { return m.SetColorTemperature(40); },
         .calls = {"SetColorTemperature 40", "GetGain"},
         .check =
             [](SettingsRig& r) {
                 ExpectGains(r, 20, 64, 238);
                 // The kept temperature is the 40 that was sent, not the 31 the device reports.
                 EXPECT_EQ(r.m().State().params.colorTemperature, 40);
             }},
    });
}

// SetAWBState takes three routes: HD cameras switch a continuous balance, SDK cameras measure one
// frame, and driver cameras start a balance and are polled for its end.
TEST(ColorSettings, WhiteBalanceSwitch)
{
    // Model 28 turns its kept state round whatever the argument says: a call with 0 switches the
    // balance on, and a call with 1 switches it off when the kept state was 1.
    RunRows({
        {.name = "model 28 toggles continuous white balance on",
         .model = CAMERA_MODEL_28,
         .kind = SENSOR_KIND_HD,
         .arrange = [](SettingsRig& r) { r.d().awbState = 1; },
         .act = [](CCameraManager& m) { return m.SetAWBState(0); },
         .calls = {"CalcWhiteBalance mode 1", "GetAWBState", "GetGain", "GetColorTemperature"},
         .check =
             [](SettingsRig& r) {
                 EXPECT_EQ(r.m().State().params.awbState, 1);
                 // Read back from the device after the switch, hence the 31 it reports.
                 EXPECT_EQ(r.m().State().params.colorTemperature, 31);
             }},
        {.name = "model 28 toggles it off",
         .model = CAMERA_MODEL_28,
         .kind = SENSOR_KIND_HD,
         .arrange = [](SettingsRig& r) { r.m().State().params.awbState = 1; },
         .act = [](CCameraManager& m) { return m.SetAWBState(1); },
         .calls = {"CalcWhiteBalance none", "GetAWBState", "GetGain", "GetColorTemperature"},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.m().State().params.awbState, 0); }},
        {.name = "other HD camera with balance on re-sends the kept gains",
         .model = CAMERA_MODEL_27,
         .kind = SENSOR_KIND_HD,
         .arrange =
             [](SettingsRig& r) {
                 r.m().State().params.awbState = 1;
                 // These differ from the 64 the device reports, so SetGain 70 71 72 proves that
                 // the gains sent are the manager's own.
                 r.m().State().params.gainRed = 70;
                 r.m().State().params.gainGreen = 71;
                 r.m().State().params.gainBlue = 72;
                 r.d().awbState = 1;
             },
         .act = [](CCameraManager& m) { return m.SetAWBState(1); },
         .calls = {"SetGain 70 71 72", "GetAWBState", "GetGain", "GetColorTemperature"}},
        {.name = "one push without a running pipeline is refused",
         .act = [](CCameraManager& m) { return m.SetAWBState(1); },
         .result = OSCU_ERROR,
         .calls = {}},
        {.name = "one push on the newest frame",
         .arrange =
             [](SettingsRig& r) {
                 // A running pipeline with a 4 x 4 frame is the precondition here; the row before
                 // has none and is refused without a single device call.
                 r.ArmPipeline(4, 4, 8);
                 Gains(r, 10, 64, 300);
             },
         .act = [](CCameraManager& m) { return m.SetAWBState(1); },
         .calls = {"CalcWhiteBalance frame", "GetGain", "GetColorTemperature"},
         .check = [](SettingsRig& r) { ExpectGains(r, 20, 64, 238); }},
        {.name = "one push before the first frame finds nothing to measure",
         .arrange =
             [](SettingsRig& r) {
                 r.ArmPipeline(4, 4, 8);
                 // The pipeline runs but holds no picture. That is an error as well, yet gains and
                 // temperature are still read, unlike in the row without a pipeline.
                 r.BlankProcessingFrame();
             },
         .act = [](CCameraManager& m) { return m.SetAWBState(1); },
         .result = OSCU_ERROR,
         .calls = {"GetGain", "GetColorTemperature"}},
        {.name = "driver balance is polled until done",
         .type = kColorDriver,
         .arrange =
             [](SettingsRig& r) {
                 r.ArmPipeline(4, 4, 8);
                 // Two busy answers make three polls, the last of which finds it done. The 10 ms
                 // pause falls only between polls, so there are two sleeps.
                 r.d().awbBusyPolls = 2;
             },
         .act = [](CCameraManager& m) { return m.SetAWBState(1); },
         .calls = {"SetAWBState 1", "GetAWBStateResult", "GetAWBStateResult", "GetAWBStateResult", "GetGain",
                   "GetColorTemperature"},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.sleeps, (std::vector<int>{10, 10})); }},
        {.name = "driver balance that failed",
         .type = kColorDriver,
         .arrange =
             [](SettingsRig& r) {
                 r.ArmPipeline(4, 4, 8);
                 // The device is finished at the first poll but reports failure. The gains are
                 // read back all the same, since the kept values must match the device.
                 r.d().awbSucceeded = 0;
             },
         .act = [](CCameraManager& m) { return m.SetAWBState(1); },
         .result = OSCU_ERROR,
         .calls = {"SetAWBState 1", "GetAWBStateResult", "GetGain", "GetColorTemperature"}},
        {.name = "driver balance that never ends gives up",
         .type = kColorDriver,
         .arrange =
             [](SettingsRig& r) {
                 r.ArmPipeline(4, 4, 8);
                 r.d().awbBusyPolls = 1000;
                 // Far fewer polls than the 1000 busy answers, so the limit ends the wait: exactly
                 // three polls, an error, and still the reading back of gains and temperature.
                 r.m().SetDevicePollLimit(3);
             },
         .act = [](CCameraManager& m) { return m.SetAWBState(1); },
         .result = OSCU_ERROR,
         .calls = {"SetAWBState 1", "GetAWBStateResult", "GetAWBStateResult", "GetAWBStateResult", "GetGain",
                   "GetColorTemperature"}},
        {.name = "driver balance without a stream is started and polled all the same",
         .type = kColorDriver,
         .arrange = [](SettingsRig& r) { r.d().awbBusyPolls = 1; },
         .act = [](CCameraManager& m) { return m.SetAWBState(1); },
         .calls = {"SetAWBState 1", "GetAWBStateResult", "GetAWBStateResult", "GetGain", "GetColorTemperature"},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.sleeps, (std::vector<int>{10})); }},
    });
}

// The picture is 4 x 4; the preview surface 8 pixels wide, so client coordinates
// map with factor 0.5: (1, 1, 7, 3) becomes the frame area (1, 1, 4, 2), that is
// columns 1..3 of picture row 1, stored as row 2 of the bottom-up frame.
void PaintArea(SettingsRig& r, BYTE blue, BYTE green, BYTE red)
{
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            // Bytes are stored blue, green, red, the reverse of the order in Gains.
            BYTE* p = r.DecodedPixel(x, y);
            const bool inside = y == 1 && x >= 1;
            // The surroundings get clearly different values, so a measurement that strays one
            // pixel out of the area shifts the means.
            p[0] = inside ? blue : 10;
            p[1] = inside ? green : 200;
            p[2] = inside ? red : 90;
        }
    }
}

// Halving gives 0.5, 0.5, 3.5 and 1.5, and each half is rounded up to reach 1, 1, 4, 2.
const RECT kWbArea{1, 1, 7, 3};

// The rectangle comes in window coordinates and is put in order, scaled to the frame and clamped
// before the device sees it. Refused cases make no device call at all.
TEST(ColorSettings, AreaWhiteBalance)
{
    // The wide rectangle (-20, 1, 100, 40) scales to -10, 0.5, 50 and 20, and the clamp to the 4 x
    // 4 frame leaves 0, 1, 4, 4. An area whose left equals its right is empty, and a window width
    // of 0 gives no scale to map with.
    RunRows({
        {.name = "SDK camera measures the mapped area",
         .arrange =
             [](SettingsRig& r) {
                 r.ArmPipeline(4, 4, 8);
                 // Outside 20..238 at both ends, to show that the gains read after the measurement
                 // are clamped.
                 Gains(r, 10, 64, 300);
             },
         .act = [](CCameraManager& m) { return m.SetAreaWBState(&kWbArea); },
         .calls = {"CalcWhiteBalance area 1 1 4 2", "GetGain"},
         .check = [](SettingsRig& r) { ExpectGains(r, 20, 64, 238); }},
        {.name = "a rectangle given right to left is the same area",
         .arrange = [](SettingsRig& r) { r.ArmPipeline(4, 4, 8); },
         .act = [](CCameraManager& m) { RECT flipped{7, 3, 1, 1}; return m.SetAreaWBState(&flipped); },
         .calls = {"CalcWhiteBalance area 1 1 4 2", "GetGain"}},
        {.name = "an area past the window is clamped to the frame",
         .arrange = [](SettingsRig& r) { r.ArmPipeline(4, 4, 8); },
         .act = [](CCameraManager& m) { RECT wide{-20, 1, 100, 40}; return m.SetAreaWBState(&wide); },
         .calls = {"CalcWhiteBalance area 0 1 4 4", "GetGain"}},
        {.name = "an empty area is refused",
         .arrange = [](SettingsRig& r) { r.ArmPipeline(4, 4, 8); },
         .act = [](CCameraManager& m) { RECT empty{5, 1, 5, 6}; return m.SetAreaWBState(&empty); },
         .result = OSCU_ERROR,
         .calls = {}},
        {.name = "a window without width is refused",
         .arrange = [](SettingsRig& r) { r.ArmPipeline(4, 4, 0); },
         .act = [](CCameraManager& m) { return m.SetAreaWBState(&kWbArea); },
         .result = OSCU_ERROR,
         .calls = {}},
        {.name = "without a pipeline it is refused",
         .act = [](CCameraManager& m) { return m.SetAreaWBState(&kWbArea); },
         .result = OSCU_ERROR,
         .calls = {}},
        {.name = "driver camera: gains from the area's colour means",
         .type = kColorDriver,
         .arrange =
             [](SettingsRig& r) {
                 // The driver route needs a decoded frame that no correction has altered. It
                 // therefore reads the current settings, sends neutral ones (gain 64, enhancement
                 // 0, gamma 100, contrast 0), decodes and measures, then sends the new gains and
                 // puts the other settings back.
                 r.ArmPipeline(4, 4, 8);
                 // The arguments are blue, green, red. Each new gain is 64 * 128 / mean: red 64 *
                 // 128 / 32 = 256, limited to 238, green 128 and blue 64.
                 PaintArea(r, 128, 64, 32);
             },
         .act = [](CCameraManager& m) { return m.SetAreaWBState(&kWbArea); },
         .calls = {"GetGain", "GetColorEnhancement", "GetGamma", "GetContrast", "SetGain 64 64 64",
                   "SetColorEnhancement 0", "SetGamma 100", "SetContrast 0", "Decode 4 4 1", "SetGain 238 128 64",
                   "SetColorEnhancement 0", "SetGamma 100", "SetContrast 0"},
         .check = [](SettingsRig& r) { ExpectGains(r, 238, 128, 64); }},
        {.name = "driver camera: a red mean of 0 restores the gains",
         .type = kColorDriver,
         .arrange =
             [](SettingsRig& r) {
                 r.ArmPipeline(4, 4, 8);
                 // A mean of 0 cannot serve as a divisor, so no gain can be worked out for red.
                 PaintArea(r, 128, 64, 0);
                 // Unlike the neutral 64, so the final SetGain 70 71 72 shows that the gains read
                 // at the start are put back after the failure.
                 Gains(r, 70, 71, 72);
             },
         .act = [](CCameraManager& m) { return m.SetAreaWBState(&kWbArea); },
         .result = OSCU_ERROR,
         .calls = {"GetGain", "GetColorEnhancement", "GetGamma", "GetContrast", "SetGain 64 64 64",
                   "SetColorEnhancement 0", "SetGamma 100", "SetContrast 0", "Decode 4 4 1", "SetGain 70 71 72",
                   "SetColorEnhancement 0", "SetGamma 100", "SetContrast 0"},
         .check = [](SettingsRig& r) { ExpectGains(r, 70, 71, 72); }},
    });
}

// Each quantity exists in device units and as a user value, and setting one updates the other. The
// conversion depends on the camera: a saturation of 200 is 14 on the SDK camera and 12 on the
// driver camera.
TEST(ColorSettings, GammaSaturationContrast)
{
    // The SDK saturation rows fit 7 device units per step above 100: the value 5 gives 100 + 35 =
    // 135, and 200 gives 100 / 7, cut to 14. In the driver contrast row the device call fails and
    // its 0 is returned, yet the value -20 is kept.
    RunRows({
        {.name = "gamma in device units: low byte kept, value converted, sent as given",
         .act = [](CCameraManager& m) { return m.SetGamma(0x178); },
         .calls = {"SetGamma 376"},
         .check =
             [](SettingsRig& r) {
                 // 0x178 is 376, which the device receives in full; the low byte 0x78, or 120, is
                 // what the manager keeps.
                 EXPECT_EQ(r.m().State().params.gamma, 120);
                 EXPECT_EQ(r.m().State().params.gammaValue, 8);
             }},
        {.name = "gamma by value",
         .act = [](CCameraManager& m) { return m.SetGammaValue(-20); },
         .calls = {"SetGamma 20"},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.m().State().params.gamma, 20); }},
        {.name = "HD camera takes user values directly",
         .model = CAMERA_MODEL_27,
         .kind = SENSOR_KIND_HD,
         .act = [](CCameraManager& m) { return m.SetGammaValue(7); },
         .calls = {"SetGamma 7"},
         .check =
             [](SettingsRig& r) {
                 // On an HD camera both units are the same, so no conversion takes place.
                 EXPECT_EQ(r.m().State().params.gamma, 7);
                 EXPECT_EQ(r.m().State().params.gammaValue, 7);
             }},
        {.name = "SDK saturation",
         .act = [](CCameraManager& m) { return m.SetSaturation(200); },
         .calls = {"SetSaturation 200"},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.m().State().params.saturationValue, 14); }},
        {.name = "driver saturation",
         .type = kColorDriver,
         .act = [](CCameraManager& m) { return m.SetSaturation(200); },
         .calls = {"SetSaturation 200"},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.m().State().params.saturationValue, 12); }},
        {.name = "SDK saturation by value",
         .act = [](CCameraManager& m) { return m.SetSaturationValue(5); },
         .calls = {"SetSaturation 135"},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.m().State().params.saturation, 135); }},
        {.name = "SDK contrast",
         .act = [](CCameraManager& m) { return m.SetContrast(140); },
         .calls = {"SetContrast 140"},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.m().State().params.contrastValue, 2); }},
        {.name = "driver contrast limited to the value range",
         .type = kColorDriver,
         .act = [](CCameraManager& m) { return m.SetContrast(140); },
         .calls = {"SetContrast 140"},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.m().State().params.contrastValue, 20); }},
        {.name = "driver contrast by value",
         .type = kColorDriver,
         .arrange = [](SettingsRig& r) { r.d().results[QStringLiteral("SetContrast")] = 0; },
         .act = [](CCameraManager& m) { return m.SetContrastValue(-20); },
         .result = 0,
         .calls = {"SetContrast 0"},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.m().State().params.contrastValue, -20); }},
        {.name = "HD contrast keeps the low byte as its value",
         .model = CAMERA_MODEL_27,
         .kind = SENSOR_KIND_HD,
         .act = [](CCameraManager& m) { return m.SetContrast(300); },
         .calls = {"SetContrast 300"},
         .check =
             [](SettingsRig& r) {
                 // 300 is 0x12C, and its low byte 0x2C is 44. The device is still sent 300.
                 EXPECT_EQ(r.m().State().params.contrast, 44);
                 EXPECT_EQ(r.m().State().params.contrastValue, 44);
             }},
    });
}

// The SDK route computes on the newest frame and therefore needs a pipeline. The driver route only
// starts the computation and polls for its end, so it also works without a stream.
TEST(ColorSettings, FlatField)
{
    RunRows({
        {.name = "SDK camera without a pipeline is refused",
         .act = [](CCameraManager& m) { return m.CalcFlatFielding(); },
         .result = OSCU_ERROR,
         .calls = {}},
        {.name = "SDK camera computes on the newest frame and switches it on",
         .arrange = [](SettingsRig& r) { r.ArmPipeline(4, 4, 8); },
         .act = [](CCameraManager& m) { return m.CalcFlatFielding(); },
         .calls = {"CalcFlatField", "SetFlatFieldingState 1"},
         .check =
             [](SettingsRig& r) {
                 // Success sets two things: the correction is on, and savedInfo records that it
                 // has been computed.
                 EXPECT_EQ(r.m().State().params.flatFieldState, 1);
                 EXPECT_EQ(r.m().State().savedInfo.flatFieldReady, 1);
             }},
        {.name = "SDK failure clears the state",
         .arrange =
             [](SettingsRig& r) {
                 r.ArmPipeline(4, 4, 8);
                 // Both flags start at 1, so the zeros afterwards come from the failed call and
                 // not from the starting state.
                 r.m().State().params.flatFieldState = 1;
                 r.m().State().savedInfo.flatFieldReady = 1;
                 // With a 0 from CalcFlatField the setter stops, and SetFlatFieldingState is never
                 // sent.
                 r.d().results[QStringLiteral("CalcFlatField")] = 0;
             },
         .act = [](CCameraManager& m) { return m.CalcFlatFielding(); },
         .result = OSCU_ERROR,
         .calls = {"CalcFlatField"},
         .check =
             [](SettingsRig& r) {
                 EXPECT_EQ(r.m().State().params.flatFieldState, 0);
                 EXPECT_EQ(r.m().State().savedInfo.flatFieldReady, 0);
             }},
        {.name = "driver computation is polled",
         .type = kColorDriver,
         .arrange =
             [](SettingsRig& r) {
                 r.ArmPipeline(4, 4, 8);
                 // One busy answer, then done: two polls.
                 r.d().flatBusyPolls = 1;
             },
         .act = [](CCameraManager& m) { return m.CalcFlatFielding(); },
         .calls = {"CalcFlatFielding", "GetCalcFlatFieldingState", "GetCalcFlatFieldingState"},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.m().State().savedInfo.flatFieldReady, 1); }},
        {.name = "driver computation without a stream is started and polled all the same",
         .type = kColorDriver,
         .arrange = [](SettingsRig& r) { r.d().flatBusyPolls = 1; },
         .act = [](CCameraManager& m) { return m.CalcFlatFielding(); },
         .calls = {"CalcFlatFielding", "GetCalcFlatFieldingState", "GetCalcFlatFieldingState"},
         .check =
             [](SettingsRig& r) {
                 // The same outcome as on the SDK camera, but without a SetFlatFieldingState call.
                 EXPECT_EQ(r.m().State().params.flatFieldState, 1);
                 EXPECT_EQ(r.m().State().savedInfo.flatFieldReady, 1);
             }},
        {.name = "driver computation that never ends gives up",
         .type = kColorDriver,
         .arrange =
             [](SettingsRig& r) {
                 r.ArmPipeline(4, 4, 8);
                 r.d().flatBusyPolls = 1000;
                 // The limit is 2 here, so the wait ends after two polls and the correction stays
                 // off.
                 r.m().SetDevicePollLimit(2);
             },
         .act = [](CCameraManager& m) { return m.CalcFlatFielding(); },
         .result = OSCU_ERROR,
         .calls = {"CalcFlatFielding", "GetCalcFlatFieldingState", "GetCalcFlatFieldingState"},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.m().State().params.flatFieldState, 0); }},
    });
}

// Covers the dye record, the guide step and the speed-up. FluoSpeedupRes(0) begins a speed-up by
// switching to resolution 1, and FluoSpeedupRes(1) ends it by going back to the resolution kept at
// the start.
TEST(ColorSettings, Fluorescence)
{
    // Static, so the lambdas below can use it without capturing it.
    static FluorescenceDyeSetting dye;
    dye.dyeNameIndex = 5;
    dye.dyeRChannel = 12;
    // The window handle 0x40 is only stored and compared, so it need not belong to a real window.
    // Ending a speed-up that was never begun makes no device call, even on model 25.
    RunRows({
        {.name = "dye kept and applied",
         .act = [](CCameraManager& m) { return m.SetFluorescenceDye(&dye); },
         .calls = {"SetFluorescenceDye 5"},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.m().State().mgr.dye, dye); }},
        {.name = "no dye record",
         .act = [](CCameraManager& m) { return m.SetFluorescenceDye(nullptr); },
         .result = OSCU_ERROR,
         .calls = {}},
        {.name = "guide step with its notice window",
         .act = [](CCameraManager& m) { return m.FluorescenceGuide(reinterpret_cast<HWND>(0x40), 2); },
         .calls = {"FluorescenceGuide 2 1"},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.m().Live().GuideWindow(), reinterpret_cast<HWND>(0x40)); }},
        {.name = "speed-up does nothing on other models",
         .act = [](CCameraManager& m) { return m.FluoSpeedupRes(1); },
         .calls = {}},
        {.name = "speed-up ends nothing when none is in effect (Finish without a guide step)",
         .model = CAMERA_MODEL_25,
         .arrange = [](SettingsRig& r) { r.d().exposureUs = 36000; },
         .act = [](CCameraManager& m) { return m.FluoSpeedupRes(1); },
         .calls = {},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.m().State().speedUpActive, 0); }},
        {.name = "speed-up for a guide step runs the unbinned window and keeps the resolution it replaced",
         .model = CAMERA_MODEL_25,
         .arrange = [](SettingsRig& r) { r.d().resolution = 3; },
         .act = [](CCameraManager& m) { return m.FluoSpeedupRes(0); },
         .calls = {"GetResolution", "SetResolution 1", "FluorescenceGuide 0 2"},
         .check =
             [](SettingsRig& r) {
                 EXPECT_EQ(r.m().State().speedUpActive, 1);
                 // Kept because it decides two things at the end: the resolution to return to and
                 // the divisor for the exposure.
                 EXPECT_EQ(r.m().State().speedUpResolution, 3);
             }},
        {.name = "speed-up ends on the 2 x 2 binning with the exposure divided by 4",
         .model = CAMERA_MODEL_25,
         .arrange =
             [](SettingsRig& r) {
                 // Resolution 3 is the 2 x 2 binning, where one pixel gathers the light of four.
                 // The exposure found on the unbinned window is therefore divided by 4: 40000
                 // becomes 10000.
                 r.d().resolution = 3;
                 // The calls made while arranging do not appear in the expected list, which covers
                 // act alone.
                 r.m().FluoSpeedupRes(0);
                 r.d().exposureUs = 40000; // what the guide found on the window
             },
         .act = [](CCameraManager& m) { return m.FluoSpeedupRes(1); },
         .calls = {"GetExposureTime", "SetExposureTime 10000", "FluorescenceGuide 0 1", "SetResolution 3"},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.m().State().speedUpActive, 0); }},
        {.name = "speed-up ends on the 4 x 4 binning with the exposure divided by 16",
         .model = CAMERA_MODEL_25,
         .arrange =
             [](SettingsRig& r) {
                 // The 4 x 4 binning joins 16 pixels, so 40000 / 16 = 2500. The exposure is set
                 // before the resolution goes back.
                 r.d().resolution = 4;
                 r.m().FluoSpeedupRes(0);
                 r.d().exposureUs = 40000;
             },
         .act = [](CCameraManager& m) { return m.FluoSpeedupRes(1); },
         .calls = {"GetExposureTime", "SetExposureTime 2500", "FluorescenceGuide 0 1", "SetResolution 4"}},
        {.name = "speed-up ends on the whole sensor with the exposure the guide found",
         .model = CAMERA_MODEL_25,
         .arrange =
             [](SettingsRig& r) {
                 // The whole sensor is not binned, so the exposure stays as found: it is read, but
                 // no SetExposureTime follows.
                 r.d().resolution = 0;
                 r.m().FluoSpeedupRes(0);
                 r.d().exposureUs = 40000;
             },
         .act = [](CCameraManager& m) { return m.FluoSpeedupRes(1); },
         .calls = {"GetExposureTime", "FluorescenceGuide 0 1", "SetResolution 0"}},
        {.name = "speed-up twice does nothing the second time",
         .model = CAMERA_MODEL_25,
         .arrange = [](SettingsRig& r) { r.m().FluoSpeedupRes(0); },
         .act = [](CCameraManager& m) { return m.FluoSpeedupRes(0); },
         .calls = {}},
    });
}

} // namespace
