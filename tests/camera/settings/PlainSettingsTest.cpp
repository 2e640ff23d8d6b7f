// Resolution choice, the plain setters and getters, and the refusals without a
// camera.
#include "SetterTable.h"

namespace {

// Preview and capture entries are chosen together when the lock is on, and some models override
// the request. The rows for models 17 and 2 also fix an order: the frame speed is queried first, a
// change from 0 to 1 is followed by reading the exposure range and time again, and the resolution
// is sent last. Model 2 at preview 1 is asked for its speed but keeps it.
TEST(ResolutionSettings, PreviewAndCapture)
{
    // Builds the arrange step of a row. The inner lambda copies the value, because the parameter
    // is gone by the time the row runs.
    auto lock = [](int on) { return [on](SettingsRig& r) { r.m().State().mgr.resLock = on; }; };
    // In a row, arrange prepares the state, act makes the call under test, calls lists the device
    // calls expected in order, and check looks at the state afterwards. Fields a row leaves out
    // keep their defaults. The device number can differ from the entry asked for: model 28 turns a
    // request for 2 into 0, while model 29 sends 2 but holds capture at 1 even with the lock on.
    RunRows({
        {.name = "locked: capture follows preview",
         .arrange = lock(1),
         .act = [](CCameraManager& m) { return m.SetResPreview(2); },
         .calls = {"SetResolution 2"},
         .check =
             [](SettingsRig& r) {
                 // The lock makes one request set both entries: preview 2 is sent to the device
                 // and stored, and capture takes the same 2. With the lock off, the next row
                 // leaves capture at 0.
                 EXPECT_EQ(r.m().State().mgr.resPreview, 2);
                 EXPECT_EQ(r.m().State().mgr.resCapture, 2);
             }},
        {.name = "unlocked: capture stays",
         .arrange = lock(0),
         .act = [](CCameraManager& m) { return m.SetResPreview(2); },
         .calls = {"SetResolution 2"},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.m().State().mgr.resCapture, 0); }},
        {.name = "HD model 28 previews at 0 only",
         .model = CAMERA_MODEL_28,
         .kind = SENSOR_KIND_HD,
         .arrange = lock(1),
         .act = [](CCameraManager& m) { return m.SetResPreview(2); },
         .calls = {"SetResolution 0"},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.m().State().mgr.resPreview, 0); }},
        {.name = "HD model 29 captures at 1",
         .model = CAMERA_MODEL_29,
         .kind = SENSOR_KIND_HD,
         .arrange = lock(1),
         .act = [](CCameraManager& m) { return m.SetResPreview(2); },
         .calls = {"SetResolution 2"},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.m().State().mgr.resCapture, 1); }},
        {.name = "HD camera keeps the extra capture entry",
         .model = CAMERA_MODEL_27,
         .kind = SENSOR_KIND_HD,
         .arrange =
             [](SettingsRig& r) {
                 // With the lock on, preview 1 would normally pull capture to 1 as well. This row
                 // sets up the exception to that.
                 r.m().State().mgr.resLock = 1;
                 r.m().State().savedInfo.hasExtraResolution = 1;
                 // Entry 3 is the extra capture entry here. It must survive the preview change, or
                 // picking a preview size would silently drop the user's choice of the extra one.
                 r.m().State().mgr.resCapture = 3;
             },
         .act = [](CCameraManager& m) { return m.SetResPreview(1); },
         .calls = {"SetResolution 1"},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.m().State().mgr.resCapture, 3); }},
        {.name = "model 33 streams three entries further on",
         .model = CAMERA_MODEL_33,
         .kind = SENSOR_KIND_HD,
         .arrange = lock(0),
         .act = [](CCameraManager& m) { return m.SetResPreview(1); },
         .calls = {"SetResolution 4"}},
        {.name = "model 33 with the lock keeps its only preview entry and the capture entry",
         .model = CAMERA_MODEL_33,
         .kind = SENSOR_KIND_HD,
         .arrange =
             [](SettingsRig& r) {
                 // Compare with the unlocked row before it: there preview 1 is sent as 1 + 3 = 4.
                 // With the lock on, the request falls back to entry 0 and is sent as 0 + 3 = 3.
                 r.m().State().mgr.resLock = 1;
                 // Capture starts at 1, unlike the preview entry 0 that results, so the check can
                 // tell whether it was left alone.
                 r.m().State().mgr.resCapture = 1;
             },
         .act = [](CCameraManager& m) { return m.SetResPreview(1); },
         .calls = {"SetResolution 3"},
         .check =
             [](SettingsRig& r) {
                 // The state holds the entry number without the offset of three; just the device
                 // call carries it.
                 EXPECT_EQ(r.m().State().mgr.resPreview, 0);
                 // Although the lock is on, capture does not follow the preview down to 0 on this
                 // model.
                 EXPECT_EQ(r.m().State().mgr.resCapture, 1);
             }},
        {.name = "driver type 9 at preview 1 leaves long exposure",
         .type = CAMERA_TYPE_DRIVER_9,
         .arrange = [](SettingsRig& r) { r.m().State().mgr.longExposure = 1; },
         .act = [](CCameraManager& m) { return m.SetResPreview(1); },
         .calls = {"SetResolution 1"},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.m().State().mgr.longExposure, 0); }},
        {.name = "model 17 at preview 0 with speed 0 switches to speed 1",
         .model = CAMERA_MODEL_17,
         .arrange = [](SettingsRig& r) { r.d().frameSpeed = 0; },
         .act = [](CCameraManager& m) { return m.SetResPreview(0); },
         .calls = {"GetFrameSpeed", "SetFrameSpeed 1", "GetExposureRange 0", "GetExposureTime", "SetResolution 0"}},
        {.name = "model 2 at preview 1 keeps its speed",
         .model = CAMERA_MODEL_2,
         .arrange = [](SettingsRig& r) { r.d().frameSpeed = 0; },
         .act = [](CCameraManager& m) { return m.SetResPreview(1); },
         .calls = {"GetFrameSpeed", "SetResolution 1"}},
        {.name = "capture without lock sends nothing",
         .arrange = lock(0),
         .act = [](CCameraManager& m) { return m.SetResCapture(2); },
         .calls = {},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.m().State().mgr.resCapture, 2); }},
        {.name = "capture with lock moves the preview",
         .arrange = lock(1),
         .act = [](CCameraManager& m) { return m.SetResCapture(2); },
         .calls = {"SetResolution 2"},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.m().State().mgr.resPreview, 2); }},
        {.name = "capture on the extra entry previews at 0",
         .arrange =
             [](SettingsRig& r) {
                 // The lock ties preview to capture, but the extra entry has no matching preview
                 // size, so preview goes to 0 instead of 3.
                 r.m().State().mgr.resLock = 1;
                 // Starting from 2 makes the move to 0 visible; a preview already at 0 would pass
                 // without having been changed.
                 r.m().State().mgr.resPreview = 2;
                 r.m().State().savedInfo.hasExtraResolution = 1;
             },
         .act = [](CCameraManager& m) { return m.SetResCapture(3); },
         .calls = {"SetResolution 0"},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.m().State().mgr.resPreview, 0); }},
        {.name = "model 29 captures at 1 and sends nothing",
         .model = CAMERA_MODEL_29,
         .kind = SENSOR_KIND_HD,
         .arrange = lock(1),
         .act = [](CCameraManager& m) { return m.SetResCapture(2); },
         .calls = {},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.m().State().mgr.resCapture, 1); }},
        {.name = "lock on ties capture to preview",
         .arrange =
             [](SettingsRig& r) {
                 // The lock starts off and preview differs from capture, so turning it on has
                 // something to bring into line.
                 r.m().State().mgr.resLock = 0;
                 r.m().State().mgr.resPreview = 2;
             },
         .act = [](CCameraManager& m) { return m.SetResLockState(1); },
         .calls = {},
         .check =
             [](SettingsRig& r) {
                 EXPECT_EQ(r.m().State().mgr.resLock, 1);
                 // Capture is the side that gives way when the lock goes on. Preview stays at 2,
                 // so the device has nothing new to stream and gets no call.
                 EXPECT_EQ(r.m().State().mgr.resCapture, 2);
             }},
        {.name = "no lock on a camera without one",
         .arrange =
             [](SettingsRig& r) {
                 // The lock starts off, so a request that slipped through would show as 1.
                 r.m().State().mgr.resLock = 0;
                 // Without this capability the request is ignored quietly: the lock stays 0, yet
                 // the row expects the same result as the row that really turns the lock on. A
                 // caller has to read resLock to learn what happened.
                 r.m().State().savedInfo.hasResolutionLock = 0;
             },
         .act = [](CCameraManager& m) { return m.SetResLockState(1); },
         .calls = {},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.m().State().mgr.resLock, 0); }},
    });
}

// Most rows follow one pattern: the value goes to the device and is also stored in params. The odd
// ones show where the two part. The raw colour mode sends 0x105 whole, as 261, but stores its low
// byte 5. A filter the device answers with 0 is not stored, although SetFilter returns the same
// result as for an accepted one.
TEST(PlainSettings, SettersAndGetters)
{
    // Makes the check for rows that compare a single parameter. The member pointer is taken as
    // auto so that fields of different types can share it.
    auto param = [](auto member, int expected) {
        // Captures by copy, since the check runs after param has returned.
        return [member, expected](SettingsRig& r) { EXPECT_EQ(r.m().State().params.*member, expected); };
    };
    // The read-back rows return the output variable instead of the status, so their result is the
    // value the device gave, and their checks show that the getter also refreshes params.
    // CorrectionDead works in two steps: after a successful computation it switches the correction
    // on with a second call. When the device answers -8 it returns 0, makes no second call and
    // leaves the state at 0.
    RunRows({
        {.name = "colour enhancement",
         .act = [](CCameraManager& m) { return m.SetColorEnhancement(1); },
         .calls = {"SetColorEnhancement 1"},
         .check = param(&CameraParameter::colorEnhancement, 1)},
        {.name = "horizontal mirror",
         .act = [](CCameraManager& m) { return m.SetMirror(0, 1); },
         .calls = {"SetMirror 0 1"},
         .check = param(&CameraParameter::mirrorHorizontal, 1)},
        {.name = "vertical mirror",
         .act = [](CCameraManager& m) { return m.SetMirror(1, 1); },
         .calls = {"SetMirror 1 1"},
         .check = param(&CameraParameter::mirrorVertical, 1)},
        {.name = "other axis: device answer, no mirror field",
         .arrange = [](SettingsRig& r) { r.d().results[QStringLiteral("SetMirror")] = -5; },
         .act = [](CCameraManager& m) { return m.SetMirror(2, 1); },
         .result = -5,
         .calls = {"SetMirror 2 1"},
         .check =
             [](SettingsRig& r) {
                 // Axis 0 is horizontal and 1 is vertical. Axis 2 is still passed to the device
                 // and its answer of -5 is returned, but it belongs to neither field, so both must
                 // stay 0.
                 EXPECT_EQ(r.m().State().params.mirrorHorizontal, 0);
                 EXPECT_EQ(r.m().State().params.mirrorVertical, 0);
             }},
        {.name = "monochrome",
         .act = [](CCameraManager& m) { return m.SetMonochrome(1); },
         .calls = {"SetMonochrome 1"},
         .check = param(&CameraParameter::monochrome, 1)},
        {.name = "black level, device result",
         .arrange = [](SettingsRig& r) { r.d().results[QStringLiteral("SetBlackLevel")] = 0; },
         .act = [](CCameraManager& m) { return m.SetBlackLevel(12); },
         .result = 0,
         .calls = {"SetBlackLevel 12"},
         .check = param(&CameraParameter::blackLevel, 12)},
        {.name = "light frequency",
         .act = [](CCameraManager& m) { return m.SetLightFrequency(2); },
         .calls = {"SetLightFrequency 2"},
         .check = param(&CameraParameter::lightFrequency, 2)},
        {.name = "raw colour mode keeps its low byte",
         .act = [](CCameraManager& m) { return m.SetB2RGBMode(0x105); },
         .calls = {"SetB2RGBMode 261"},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.m().State().params.b2rgbMode, 5); }},
        {.name = "shift operator",
         .act = [](CCameraManager& m) { return m.SetShiftOperator(2); },
         .calls = {"SetShiftOperator 2"},
         .check = param(&CameraParameter::shiftOperator, 2)},
        {.name = "shift operator read back",
         .act = [](CCameraManager& m) { int v = 0; m.GetShiftOperator(&v); return v; },
         .result = 3,
         .calls = {"GetShiftOperator"},
         .check = param(&CameraParameter::shiftOperator, 3)},
        {.name = "denoise",
         .act = [](CCameraManager& m) { return m.SetDenoise(5); },
         .calls = {"SetDenoise 5"},
         .check = param(&CameraParameter::denoise, 5)},
        {.name = "denoise read back",
         .act = [](CCameraManager& m) { int v = 0; m.GetDenoise(&v); return v; },
         .result = 4,
         .calls = {"GetDenoise"},
         .check = param(&CameraParameter::denoise, 4)},
        {.name = "sharpness",
         .act = [](CCameraManager& m) { return m.SetSharpness(7); },
         .calls = {"SetSharpness 7"},
         .check = param(&CameraParameter::sharpness, 7)},
        {.name = "sharpness read back",
         .act = [](CCameraManager& m) { int v = 0; m.GetSharpness(&v); return v; },
         .result = 6,
         .calls = {"GetSharpness"},
         .check = param(&CameraParameter::sharpness, 6)},
        {.name = "colour temperature read back",
         .act = [](CCameraManager& m) { int v = 0; m.GetColorTemperature(&v); return v; },
         .result = 31,
         .calls = {"GetColorTemperature"},
         .check = param(&CameraParameter::colorTemperature, 31)},
        {.name = "filter taken when the device accepts it",
         .act = [](CCameraManager& m) { return m.SetFilter(1); },
         .calls = {"SetFilter 1"},
         .check = param(&CameraParameter::filter, 1)},
        {.name = "filter refused by the device is not kept",
         .arrange = [](SettingsRig& r) { r.d().results[QStringLiteral("SetFilter")] = 0; },
         .act = [](CCameraManager& m) { return m.SetFilter(1); },
         .calls = {"SetFilter 1"},
         .check = param(&CameraParameter::filter, 0)},
        {.name = "flat-field switch",
         .act = [](CCameraManager& m) { return m.SetFlatFieldingState(1); },
         .calls = {"SetFlatFieldingState 1"},
         .check = param(&CameraParameter::flatFieldState, 1)},
        {.name = "defect correction switch marks it used",
         .act = [](CCameraManager& m) { return m.SetCorrectionDeadState(0); },
         .calls = {"SetCorrectionDeadState 0"},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.m().State().savedInfo.correctionDeadUsed, 1); }},
        {.name = "defect computation switches the correction on",
         .act = [](CCameraManager& m) { return m.CorrectionDead(); },
         .calls = {"CorrectionDead", "SetCorrectionDeadState 1"},
         .check = param(&CameraParameter::correctionDeadState, 1)},
        {.name = "failed defect computation answers 0",
         .arrange = [](SettingsRig& r) { r.d().results[QStringLiteral("CorrectionDead")] = -8; },
         .act = [](CCameraManager& m) { return m.CorrectionDead(); },
         .result = 0,
         .calls = {"CorrectionDead"},
         .check = param(&CameraParameter::correctionDeadState, 0)},
        {.name = "pixel clocks: the device's answer",
         .arrange = [](SettingsRig& r) { r.d().results[QStringLiteral("RegisterPixelClock")] = OSCU_ERROR; },
         .act = [](CCameraManager& m) { return m.RegisterPixelClock(nullptr); },
         .result = OSCU_ERROR,
         .calls = {"RegisterPixelClock"}},
        {.name = "resolution names",
         .act = [](CCameraManager& m) { return m.RegisterResolution(nullptr, 0); },
         .calls = {"RegisterResolution 0"}},
    });
}

// Setters and getters must check for a device before they touch their state, or the stored
// parameters would drift from what a camera was ever told.
TEST(PlainSettings, WithoutCameraEverySetterRefusesAndChangesNothing)
{
    // The model and sensor are ordinary values; the camera type alone makes the rig come up
    // without a device.
    SettingsRig rig(CAMERA_MODEL_16, SENSOR_KIND_CMOS, CAMERA_TYPE_NONE);
    CCameraManager& m = rig.m();
    // If a device did exist, the refusals below would not show what the test is about, so it stops
    // here.
    ASSERT_EQ(rig.device, nullptr);
    // These are copies by value, taken before the calls, so later changes to the live state cannot
    // reach them.
    const CameraParameter before = m.State().params;
    const CameraMgrParameter state = m.State().mgr;
    static const FluorescenceDyeSetting dye{1, 2, 3, 4, 5, 6, 7, 8};
    // The area, the dye and the output variables below are real objects, so those calls cannot be
    // refused merely for a null pointer.
    const RECT area{0, 0, 10, 10};
    int v = 0, w = 0;
    float f = 0;
    CameraParameter p;
    BYTE slot = 0;
    // Each entry pairs a name for the failure message with a call that runs later, in the loop.
    // They share one manager, so a change made by an early call would still be there at the end
    // unless a later one undid it. The two team calls at the bottom expect OSCU_ERROR rather than
    // OSCU_BAD_INDEX, although this test adds no team: the missing camera is reported ahead of a
    // bad index.
    const std::vector<std::pair<const char*, std::function<int()>>> calls{
        {"SetResPreview", [&] { return m.SetResPreview(1); }},
        {"SetResCapture", [&] { return m.SetResCapture(1); }},
        {"SetResLockState", [&] { return m.SetResLockState(1); }},
        {"SetLongExposureState", [&] { return m.SetLongExposureState(1); }},
        {"RegisterPixelClock", [&] { return m.RegisterPixelClock(nullptr); }},
        {"RegisterResolution", [&] { return m.RegisterResolution(nullptr, 1); }},
        {"SetAeState", [&] { return m.SetAeState(1); }},
        {"SetAeTarget", [&] { return m.SetAeTarget(90); }},
        {"SetAnalogGain", [&] { return m.SetAnalogGain(9); }},
        {"SetISO", [&] { return m.SetISO(2); }},
        {"SetGainValue", [&] { return m.SetGainValue(2); }},
        {"GetRowTime", [&] { return m.GetRowTime(&f); }},
        {"SetExposureTimeMS", [&] { return m.SetExposureTimeMS(9000, 1); }},
        {"SetExposureLineTime", [&] { return m.SetExposureLineTime(9); }},
        {"SetExposureValue", [&] { return m.SetExposureValue(3); }},
        {"ValueToTime", [&] { return m.ValueToTime(&v, 3); }},
        {"TimeToValue", [&] { return m.TimeToValue(&v, 3); }},
        {"ReStartLongExpTime", [&] { return m.ReStartLongExpTime(); }},
        {"SetAWBState", [&] { return m.SetAWBState(1); }},
        {"SetABBState", [&] { return m.SetABBState(); }},
        {"SetAreaWBState", [&] { return m.SetAreaWBState(&area); }},
        {"SetGain", [&] { return m.SetGain(1, 2, 3); }},
        {"SetGamma", [&] { return m.SetGamma(50); }},
        {"SetGammaValue", [&] { return m.SetGammaValue(5); }},
        {"SetSaturation", [&] { return m.SetSaturation(50); }},
        {"SetSaturationValue", [&] { return m.SetSaturationValue(5); }},
        {"SetContrast", [&] { return m.SetContrast(50); }},
        {"SetContrastValue", [&] { return m.SetContrastValue(5); }},
        {"SetColorEnhancement", [&] { return m.SetColorEnhancement(1); }},
        {"SetColorTemperature", [&] { return m.SetColorTemperature(9); }},
        {"GetColorTemperature", [&] { return m.GetColorTemperature(&v); }},
        {"SetDataWide", [&] { return m.SetDataWide(1); }},
        {"SetMirror", [&] { return m.SetMirror(0, 1); }},
        {"SetMonochrome", [&] { return m.SetMonochrome(1); }},
        {"SetBlackLevel", [&] { return m.SetBlackLevel(5); }},
        {"SetFrameSpeed", [&] { return m.SetFrameSpeed(2); }},
        {"SetLightFrequency", [&] { return m.SetLightFrequency(1); }},
        {"SetB2RGBMode", [&] { return m.SetB2RGBMode(1); }},
        {"SetShiftOperator", [&] { return m.SetShiftOperator(2); }},
        {"GetShiftOperator", [&] { return m.GetShiftOperator(&v); }},
        {"SetDenoise", [&] { return m.SetDenoise(2); }},
        {"GetDenoise", [&] { return m.GetDenoise(&v); }},
        {"SetSharpness", [&] { return m.SetSharpness(2); }},
        {"GetSharpness", [&] { return m.GetSharpness(&v); }},
        {"SetFilter", [&] { return m.SetFilter(1); }},
        {"CorrectionDead", [&] { return m.CorrectionDead(); }},
        {"SetCorrectionDeadState", [&] { return m.SetCorrectionDeadState(1); }},
        {"CalcFlatFielding", [&] { return m.CalcFlatFielding(); }},
        {"SetFlatFieldingState", [&] { return m.SetFlatFieldingState(1); }},
        {"SetShowChannel", [&] { return m.SetShowChannel(1); }},
        {"SetGammaEx", [&] { return m.SetGammaEx(50); }},
        {"GetGammaEx", [&] { return m.GetGammaEx(&v); }},
        {"SetLevelsValues", [&] { return m.SetLevelsValues(5, 200); }},
        {"GetLevelsValues", [&] { return m.GetLevelsValues(&v, &w); }},
        {"SetAutoLevelsState", [&] { return m.SetAutoLevelsState(1); }},
        {"LevelsDefault", [&] { return m.LevelsDefault(); }},
        {"CalcAreaLevels", [&] { return m.CalcAreaLevels(&area); }},
        {"SetFluorescenceDye", [&] { return m.SetFluorescenceDye(&dye); }},
        {"FluorescenceGuide", [&] { return m.FluorescenceGuide(nullptr, 1); }},
        {"FluoSpeedupRes", [&] { return m.FluoSpeedupRes(1); }},
        {"ParameterDefault", [&] { return m.ParameterDefault(0); }},
        {"GetLastParameter", [&] { return m.GetLastParameter(&p); }},
        {"SaveParameter", [&] { return m.SaveParameter(2); }},
        {"GetCurrentParameterTeam", [&] { return m.GetCurrentParameterTeam(&slot); }},
        {"ReadParamterTeam", [&] { return m.ReadParamterTeam(0); }},
        {"SaveParamterTeam", [&] { return m.SaveParamterTeam(0); }},
    };
    // EXPECT_EQ lets the loop go on after a failure, so one run names each call that was not
    // refused.
    for (const auto& [name, call] : calls)
        EXPECT_EQ(call(), OSCU_ERROR) << name;
    // A sample of fields stands for the rest, each one a target of some call in the table:
    // SetGain(1, 2, 3) would change gainRed, for instance, and SetGamma(50) would change gamma.
    EXPECT_EQ(m.State().params.exposureTimeUs, before.exposureTimeUs);
    EXPECT_EQ(m.State().params.gainRed, before.gainRed);
    EXPECT_EQ(m.State().params.gamma, before.gamma);
    EXPECT_EQ(m.State().params.aeState, before.aeState);
    // With a camera, SaveParameter sets the current team even when the device answers 0. Here
    // SaveParameter(2) must not get that far.
    EXPECT_EQ(m.State().params.currentTeam, before.currentTeam);
    EXPECT_EQ(m.State().mgr.resPreview, state.resPreview);
    EXPECT_EQ(m.State().mgr.showChannel, state.showChannel);
    EXPECT_EQ(m.State().mgr.levelsLow[3], state.levelsLow[3]);
    EXPECT_EQ(m.State().mgr.dye, state.dye);
    // This has to be compared before the SetAELock call below, which changes the field on purpose.
    EXPECT_EQ(m.State().mgr.aeLock, state.aeLock);
    // The one setter that needs no camera.
    EXPECT_EQ(m.SetAELock(1), OSCU_OK);
    EXPECT_EQ(m.State().mgr.aeLock, 1);
}

} // namespace
