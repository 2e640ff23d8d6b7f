// Exposure, gain, frame speed and data width. The recording device's tables: gains
// 1, 10, 20, 40, 80; exposures 1, 2, 5, 10, 20, 50, 100, 200, 500, 1000 ms; row time
// 0.5 ms; it reports 33000 us and analog gain 20 unless a row says otherwise.
#include "SetterTable.h"

namespace {

// Stands for the driver cameras wherever a row needs no particular type; types 7 and 13 are
// written out in the rows where their behaviour differs. Rows that leave .type out run as SDK
// cameras, so a missing .type moves a row to the other code path.
constexpr int kDriver = CAMERA_TYPE_DRIVER_1;

// SetExposureTimeMS takes microseconds despite its name, and its second argument chooses between
// storing the value (0) and also sending it to the device (1). Both refusals, auto exposure and an
// active gain transfer, come before anything is stored or sent, which is why those rows expect no
// calls and the old 33000 us.
TEST(ExposureSettings, ExposureTime)
{
    // Designated initializers must follow the declaration order of the row's fields, so a new row
    // keeps name, model, type or kind, arrange, act, result, calls, check. The calls list names
    // the expected device calls in order, and an empty list states that the device is not touched.
    RunRows({
        {.name = "SDK, stored only",
         .act = [](CCameraManager& m) { return m.SetExposureTimeMS(5000, 0); },
         .calls = {},
         .check =
             [](SettingsRig& r) {
                 // The argument is kept unscaled: 5000 stays 5000 us, not 5000 ms.
                 EXPECT_EQ(r.m().State().params.exposureTimeUs, 5000);
                 // Table steps count from 1 and a time between two steps takes the longer one. 5
                 // ms is an exact match for the third step, hence 3.
                 EXPECT_EQ(r.m().State().params.exposureValue, 3); // 5 ms
                 // Marks a time that is stored but not yet sent. The next row passes 1 as second
                 // argument and expects the flag at 0.
                 EXPECT_EQ(r.m().State().mgr.exposurePending, 1);
             }},
        {.name = "SDK, applied in microseconds",
         .act = [](CCameraManager& m) { return m.SetExposureTimeMS(5000, 1); },
         .calls = {"SetExposureTime 5000"},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.m().State().mgr.exposurePending, 0); }},
        {.name = "SDK, zero kept and sent as 1 us",
         .act = [](CCameraManager& m) { return m.SetExposureTimeMS(0, 1); },
         .calls = {"SetExposureTime 1"},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.m().State().params.exposureTimeUs, 1); }},
        {.name = "SDK, device failure passed on",
         .arrange = [](SettingsRig& r) { r.d().results[QStringLiteral("SetExposureTime")] = 0; },
         .act = [](CCameraManager& m) { return m.SetExposureTimeMS(7000, 1); },
         .result = 0,
         .calls = {"SetExposureTime 7000"}},
        {.name = "refused under auto exposure, nothing changes",
         .arrange = [](SettingsRig& r) { r.m().State().params.aeState = 1; },
         .act = [](CCameraManager& m) { return m.SetExposureTimeMS(5000, 1); },
         .result = OSCU_ERROR,
         .calls = {},
         .check =
             [](SettingsRig& r) {
                 // 33000 us is the time the device reported at the start, so this value shows that
                 // the refused 5000 us was not stored.
                 EXPECT_EQ(r.m().State().params.exposureTimeUs, 33000);
                 // The refused call must not leave a pending mark either, or a value that was
                 // turned down would look like one waiting to be sent.
                 EXPECT_EQ(r.m().State().mgr.exposurePending, 0);
             }},
        {.name = "refused during a gain-to-exposure transfer",
         .arrange = [](SettingsRig& r) { r.m().State().gainTransferActive = 1; },
         .act = [](CCameraManager& m) { return m.SetExposureTimeMS(5000, 1); },
         .result = OSCU_ERROR,
         .calls = {},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.m().State().params.exposureTimeUs, 33000); }},
        {.name = "driver: microseconds sent as for every device, rows = ceil(whole ms / row time)",
         .type = kDriver,
         .act = [](CCameraManager& m) { return m.SetExposureTimeMS(7400, 1); },
         .calls = {"GetRowTime", "SetExposureTime 7400"},
         .check =
             [](SettingsRig& r) {
                 // The full 7400 us is stored and sent; only the row count is worked out from
                 // whole milliseconds.
                 EXPECT_EQ(r.m().State().params.exposureTimeUs, 7400);
                 // 7.4 ms lies between the 5 ms and 10 ms steps and goes up to 10 ms, the fourth.
                 EXPECT_EQ(r.m().State().params.exposureValue, 4); // 10 ms step
                 // 7400 us is cut to 7 ms, and 7 / 0.5 gives 14 rows; the uncut 7.4 ms would give
                 // 15. With 0.3 ms rows, 1 ms is 3.33 rows and counts as 4. Without a row time
                 // from the device, 1 ms per row is assumed, so 7 ms gives 7 rows.
                 EXPECT_EQ(r.m().State().params.exposureLines, 14);
             }},
        {.name = "driver: a partial row counts as a whole row",
         .type = kDriver,
         .arrange = [](SettingsRig& r) { r.d().rowTimeMs = 0.3f; },
         .act = [](CCameraManager& m) { return m.SetExposureTimeMS(1000, 0); },
         .calls = {"GetRowTime"},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.m().State().params.exposureLines, 4); }},
        {.name = "driver without a row time: 1 ms rows",
         .type = kDriver,
         .arrange = [](SettingsRig& r) { r.d().hasRowTime = false; },
         .act = [](CCameraManager& m) { return m.SetExposureTimeMS(7000, 0); },
         .calls = {"GetRowTime"},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.m().State().params.exposureLines, 7); }},
    });
}

// Covers the two other ways to set an exposure. Driver cameras can take a row count, from which
// the time and the step are derived; a step index works the other way and yields the time to send.
// Auto exposure refuses both, and a count of 0 rows is refused too, leaving the starting count of
// 1. An SDK camera ignores a row count without touching its stored time.
TEST(ExposureSettings, ExposureLinesAndIndex)
{
    RunRows({
        {.name = "lines on an SDK camera: nothing",
         .act = [](CCameraManager& m) { return m.SetExposureLineTime(30); },
         .calls = {},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.m().State().params.exposureTimeUs, 33000); }},
        {.name = "driver lines keep rows x row time in microseconds",
         .type = kDriver,
         .act = [](CCameraManager& m) { return m.SetExposureLineTime(30); },
         .calls = {"GetRowTime", "SetExposureLines 30"},
         .check =
             [](SettingsRig& r) {
                 // The row count is stored as given; GetRowTime is called first because the time
                 // below depends on it.
                 EXPECT_EQ(r.m().State().params.exposureLines, 30);
                 EXPECT_EQ(r.m().State().params.exposureTimeUs, 15000); // 30 x 0.5 ms
                 // 15 ms falls between 10 ms and 20 ms, so the step is the fifth.
                 EXPECT_EQ(r.m().State().params.exposureValue, 5);      // 20 ms step
             }},
        {.name = "driver lines in long-exposure mode answer the restart",
         .type = kDriver,
         .arrange =
             [](SettingsRig& r) {
                 // In this mode setting the rows also restarts the running exposure, which adds a
                 // third device call after SetExposureLines.
                 r.m().State().mgr.longExposure = 1;
                 // Only the restart is told to fail. The expected result of 0 therefore shows that
                 // the method answers with the restart's result and not with that of
                 // SetExposureLines.
                 r.d().results[QStringLiteral("RestartLongExposure")] = 0;
             },
         .act = [](CCameraManager& m) { return m.SetExposureLineTime(30); },
         .result = 0,
         .calls = {"GetRowTime", "SetExposureLines 30", "RestartLongExposure 0"}},
        {.name = "no rows refused",
         .type = kDriver,
         .act = [](CCameraManager& m) { return m.SetExposureLineTime(0); },
         .result = OSCU_ERROR,
         .calls = {},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.m().State().params.exposureLines, 1); }},
        {.name = "lines refused under auto exposure",
         .type = kDriver,
         .arrange = [](SettingsRig& r) { r.m().State().params.aeState = 1; },
         .act = [](CCameraManager& m) { return m.SetExposureLineTime(30); },
         .result = OSCU_ERROR,
         .calls = {}},
        {.name = "exposure by table index",
         .act = [](CCameraManager& m) { return m.SetExposureValue(6); },
         .calls = {"SetExposureTime 50000"},
         .check =
             [](SettingsRig& r) {
                 // Index 6 counted from 1 is 50 ms; counted from 0 it would be 100 ms.
                 EXPECT_EQ(r.m().State().params.exposureValue, 6);
                 // The table holds milliseconds, so step 6 becomes 50 x 1000 us, both stored and
                 // sent.
                 EXPECT_EQ(r.m().State().params.exposureTimeUs, 50000);
             }},
        {.name = "index refused under auto exposure changes nothing",
         .arrange = [](SettingsRig& r) { r.m().State().params.aeState = 1; },
         .act = [](CCameraManager& m) { return m.SetExposureValue(6); },
         .result = OSCU_ERROR,
         .calls = {},
         .check =
             [](SettingsRig& r) {
                 // 20 is the starting value and not a step found for 33000 us: the table has ten
                 // entries, and 33 ms would give 6. The check is only that the refused index
                 // leaves it alone.
                 EXPECT_EQ(r.m().State().params.exposureValue, 20);
                 EXPECT_EQ(r.m().State().params.exposureTimeUs, 33000);
             }},
    });
}

// Switching auto exposure on sends the state and reads nothing back. Switching it off reads
// exposure and gain from the device, since they may have changed in the meantime. A driver camera
// asks for the row time before the exposure so that rows can be derived: 12 ms / 0.5 gives 24. If
// it reports 0 us, 1 us is sent and stored before the gain is read. On HD cameras other than model
// 28, auto levels of the shown channel are switched as well.
TEST(ExposureSettings, AutoExposure)
{
    RunRows({
        {.name = "on: nothing read back",
         .act = [](CCameraManager& m) { return m.SetAeState(1); },
         .calls = {"SetAeState 1"},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.m().State().params.aeState, 1); }},
        {.name = "SDK off reads exposure and gain back",
         .arrange =
             [](SettingsRig& r) {
                 // Both numbers differ from the 33000 us and gain 20 reported by default, so the
                 // checks pass only if the values are read again after auto exposure is switched
                 // off.
                 r.d().exposureUs = 12000;
                 r.d().analogGain = 40;
             },
         .act = [](CCameraManager& m) { return m.SetAeState(0); },
         .calls = {"SetAeState 0", "GetExposureTime", "GetAnalogGain"},
         .check =
             [](SettingsRig& r) {
                 const CameraParameter& p = r.m().State().params;
                 EXPECT_EQ(p.exposureTimeUs, 12000);
                 // 12 ms goes up to the 20 ms step, the fifth, just as a time set by hand would.
                 EXPECT_EQ(p.exposureValue, 5);
                 EXPECT_EQ(p.analogGain, 40);
                 // Gain steps also count from 1: 40 is fourth in 1, 10, 20, 40, 80.
                 EXPECT_EQ(p.gainIndex, 4);
                 // The gain value is a second scale, with about 28.49 gain units to a step above
                 // gain 1. (40 - 1) / 28.49 is 1.37, which goes up to 2.
                 EXPECT_EQ(p.gainValue, 2);
             }},
        {.name = "driver off also derives rows",
         .type = kDriver,
         .arrange = [](SettingsRig& r) { r.d().exposureUs = 12000; },
         .act = [](CCameraManager& m) { return m.SetAeState(0); },
         .calls = {"SetAeState 0", "GetRowTime", "GetExposureTime", "GetAnalogGain"},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.m().State().params.exposureLines, 24); }},
        {.name = "driver that lost its exposure gets the shortest one back",
         .type = kDriver,
         .arrange = [](SettingsRig& r) { r.d().exposureUs = 0; },
         .act = [](CCameraManager& m) { return m.SetAeState(0); },
         .calls = {"SetAeState 0", "GetRowTime", "GetExposureTime", "SetExposureTime 1", "GetAnalogGain"},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.m().State().params.exposureTimeUs, 1); }},
        {.name = "HD camera: auto levels follow",
         .model = CAMERA_MODEL_27,
         .kind = SENSOR_KIND_HD,
         .act = [](CCameraManager& m) { return m.SetAeState(1); },
         .calls = {"SetAeState 1", "SetAutoLevelsState 1 3"},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.m().State().mgr.autoLevels[3], 1); }},
        {.name = "HD model 28 keeps its levels",
         .model = CAMERA_MODEL_28,
         .kind = SENSOR_KIND_HD,
         .act = [](CCameraManager& m) { return m.SetAeState(1); },
         .calls = {"SetAeState 1"}},
    });
}

// The auto exposure target is held within 40 to 200, and the limited number is what gets stored
// and sent. The three gain setters each update gain, step index and gain value together, whichever
// one they start from. Results differ: SetAeTarget passes on the device's answer, while SetISO
// returns 1 even when the device answers 0. For 0x10028 the device gets the full 65576, but the
// stored gain is the low 16 bits, 0x28, or 40.
TEST(ExposureSettings, TargetAndGain)
{
    RunRows({
        {.name = "target above the range: the clamped value is kept and sent",
         .act = [](CCameraManager& m) { return m.SetAeTarget(300); },
         .calls = {"SetAeTarget 200"},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.m().State().params.aeTarget, 200); }},
        {.name = "target below the range",
         .act = [](CCameraManager& m) { return m.SetAeTarget(10); },
         .calls = {"SetAeTarget 40"},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.m().State().params.aeTarget, 40); }},
        {.name = "target inside, device result passed on",
         .arrange = [](SettingsRig& r) { r.d().results[QStringLiteral("SetAeTarget")] = 0; },
         .act = [](CCameraManager& m) { return m.SetAeTarget(120); },
         .result = 0,
         .calls = {"SetAeTarget 120"},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.m().State().params.aeTarget, 120); }},
        {.name = "analog gain with index and value",
         .act = [](CCameraManager& m) { return m.SetAnalogGain(40); },
         .calls = {"SetAnalogGain 40"},
         .check =
             [](SettingsRig& r) {
                 // Index and value follow from the gain alone, by the same rules as after auto
                 // exposure is switched off.
                 EXPECT_EQ(r.m().State().params.analogGain, 40);
                 EXPECT_EQ(r.m().State().params.gainIndex, 4);
                 EXPECT_EQ(r.m().State().params.gainValue, 2);
             }},
        {.name = "analog gain keeps its low 16 bits",
         .act = [](CCameraManager& m) { return m.SetAnalogGain(0x10028); },
         .calls = {"SetAnalogGain 65576"},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.m().State().params.analogGain, 40); }},
        {.name = "gain by step index answers 1 whatever the device says",
         .arrange = [](SettingsRig& r) { r.d().results[QStringLiteral("SetAnalogGain")] = 0; },
         .act = [](CCameraManager& m) { return m.SetISO(3); },
         .calls = {"SetAnalogGain 20"},
         .check =
             [](SettingsRig& r) {
                 EXPECT_EQ(r.m().State().params.gainIndex, 3);
                 // Step 3 counted from 1 is gain 20, the number sent to the device.
                 EXPECT_EQ(r.m().State().params.analogGain, 20);
                 // (20 - 1) / 28.49 is 0.67, which goes up to 1.
                 EXPECT_EQ(r.m().State().params.gainValue, 1);
             }},
        {.name = "gain by gain value",
         .act = [](CCameraManager& m) { return m.SetGainValue(3); },
         .calls = {"SetAnalogGain 86"},
         .check =
             [](SettingsRig& r) {
                 EXPECT_EQ(r.m().State().params.gainValue, 3);
                 // 3 x 28.49 + 1 is 86.47, cut to 86. Going back, (86 - 1) / 28.49 is 2.98 and
                 // goes up to 3, so value and gain stay consistent.
                 EXPECT_EQ(r.m().State().params.analogGain, 86); // 3 x 28.49 + 1: its value is 3 again
                 // 86 is above the largest table gain, 80, so the index stays at the last step, 5.
                 EXPECT_EQ(r.m().State().params.gainIndex, 5);
             }},
    });
}

// A new frame speed makes earlier exposure data stale, so SDK cameras read the exposure range and
// time again, and driver cameras the row time and exposure. The number sent may differ from the
// one kept: type 13 sends 3 and keeps 2, model 8 is given 4, sends 5 and keeps 2. Speed and 16-bit
// data depend on each other: speed 1 switches 16-bit data off, and asking for 16-bit data at speed
// 1 first requests speed 2.
TEST(ExposureSettings, FrameSpeedAndDataWidth)
{
    RunRows({
        {.name = "SDK model 5 refuses speed 0 at preview resolution 0",
         .model = CAMERA_MODEL_5,
         .act = [](CCameraManager& m) { return m.SetFrameSpeed(0); },
         .result = OSCU_ERROR,
         .calls = {},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.m().State().params.frameSpeed, 1); }},
        {.name = "SDK speed re-reads range and exposure",
         .arrange = [](SettingsRig& r) { r.d().exposureUs = 20000; },
         .act = [](CCameraManager& m) { return m.SetFrameSpeed(2); },
         .calls = {"SetFrameSpeed 2", "GetExposureRange 0", "GetExposureTime"},
         .check =
             [](SettingsRig& r) {
                 EXPECT_EQ(r.m().State().params.frameSpeed, 2);
                 // The device was set to report 20000 us, so the old 33000 us would show that the
                 // exposure was not read again.
                 EXPECT_EQ(r.m().State().params.exposureTimeUs, 20000);
             }},
        {.name = "a fast speed ends 16-bit data",
         .arrange = [](SettingsRig& r) { r.m().State().params.dataWide = 1; },
         .act = [](CCameraManager& m) { return m.SetFrameSpeed(1); },
         .calls = {"SetFrameSpeed 1", "SetDataWide 0", "GetExposureRange 0", "GetExposureTime"},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.m().State().params.dataWide, 0); }},
        {.name = "driver type 13 sends 3 for the slow speed",
         .type = CAMERA_TYPE_DRIVER_13,
         .act = [](CCameraManager& m) { return m.SetFrameSpeed(2); },
         .calls = {"SetFrameSpeed 3", "GetRowTime", "GetExposureTime"},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.m().State().params.frameSpeed, 2); }},
        {.name = "driver model 8 sends 5, keeps at most 2",
         .model = CAMERA_MODEL_8,
         .type = kDriver,
         .act = [](CCameraManager& m) { return m.SetFrameSpeed(4); },
         .calls = {"SetFrameSpeed 5", "GetRowTime", "GetExposureTime"},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.m().State().params.frameSpeed, 2); }},
        {.name = "negative speed refused",
         .act = [](CCameraManager& m) { return m.SetFrameSpeed(-1); },
         .result = OSCU_ERROR,
         .calls = {}},
        {.name = "16-bit data first slows the frame speed",
         .act = [](CCameraManager& m) { return m.SetDataWide(1); },
         .calls = {"SetFrameSpeed 2", "GetExposureRange 0", "GetExposureTime", "SetDataWide 1"},
         .check =
             [](SettingsRig& r) {
                 // The camera starts at speed 1, so SetDataWide goes through the whole speed
                 // change, including both reads, before it sends SetDataWide 1.
                 EXPECT_EQ(r.m().State().params.frameSpeed, 2);
                 EXPECT_EQ(r.m().State().params.dataWide, 1);
                 // Exactly one wait of 600 is expected with the speed change. The waits are
                 // recorded in sleeps, which lets a row check their number and length.
                 EXPECT_EQ(r.sleeps, std::vector<int>{600});
             }},
        {.name = "16-bit data at the slow speed",
         .arrange = [](SettingsRig& r) { r.m().State().params.frameSpeed = 2; },
         .act = [](CCameraManager& m) { return m.SetDataWide(1); },
         .calls = {"SetDataWide 1"}},
        {.name = "16-bit data on an SDK camera without a slower speed keeps the one it runs at",
         .arrange =
             [](SettingsRig& r) {
                 // Written out although 1 is also the starting speed, because the row depends on
                 // it: at speed 2 no speed change would be requested at all.
                 r.m().State().params.frameSpeed = 1;
                 // An answer of 0 makes the device turn down the slower speed.
                 r.d().results.insert(QStringLiteral("SetFrameSpeed"), 0);
             },
         .act = [](CCameraManager& m) { return m.SetDataWide(1); },
         .calls = {"SetFrameSpeed 2", "GetExposureRange 0", "GetExposureTime", "SetDataWide 1"},
         .check =
             [](SettingsRig& r) {
                 // The refused speed 2 is not stored, though the range and exposure are still read
                 // again.
                 EXPECT_EQ(r.m().State().params.frameSpeed, 1);
                 // 16-bit data is switched on even so; the failed speed change does not stop it.
                 EXPECT_EQ(r.m().State().params.dataWide, 1);
             }},
    });
}

// The conversions work in whole milliseconds, unlike the setters above, and use the same table
// counted from 1: index 6 gives 50, and 150 goes up to 200, the eighth step. They answer through a
// pointer, so each action returns the local variable as its result. The row time is multiplied by
// 10 to fit an int: 0.5 becomes 5, while an untouched 1.0 would give 10. On restart, an SDK camera
// acts only in long-exposure mode, whereas a driver camera calls the device without that mode
// being set.
TEST(ExposureSettings, ConversionsRowTimeAndLongExposure)
{
    RunRows({
        {.name = "CMOS camera: value to time is 1",
         .act = [](CCameraManager& m) { int v = 0; m.ValueToTime(&v, 6); return v; },
         .result = 1,
         .calls = {}},
        {.name = "CCD camera: value to time from the table",
         .type = CAMERA_TYPE_DRIVER_7,
         .act = [](CCameraManager& m) { int v = 0; m.ValueToTime(&v, 6); return v; },
         .result = 50,
         .calls = {}},
        {.name = "model 12: time to value from the table",
         .model = CAMERA_MODEL_12,
         .act = [](CCameraManager& m) { int v = 0; m.TimeToValue(&v, 150); return v; },
         .result = 8,
         .calls = {}},
        {.name = "row time from the device",
         .type = kDriver,
         .act = [](CCameraManager& m) { float r = 1.0f; m.GetRowTime(&r); return static_cast<int>(r * 10); },
         .result = 5,
         .calls = {"GetRowTime"}},
        {.name = "long exposure re-reads the exposure range",
         .act = [](CCameraManager& m) { return m.SetLongExposureState(1); },
         .calls = {"GetExposureRange 1"},
         .check =
             [](SettingsRig& r) {
                 // The stored mode matches the 1 passed to GetExposureRange; the frame speed rows,
                 // outside this mode, pass 0.
                 EXPECT_EQ(r.m().State().mgr.longExposure, 1);
                 // 3600000000 us is one hour. It is larger than a signed 32-bit integer can hold
                 // (2147483647), so the comparison needs the 64-bit literal.
                 EXPECT_EQ(r.m().State().savedInfo.exposureMaxUs, 3600000000LL);
             }},
        {.name = "SDK restart outside long-exposure mode does nothing",
         .act = [](CCameraManager& m) { return m.ReStartLongExpTime(); },
         .calls = {}},
        {.name = "SDK restart in long-exposure mode",
         .arrange = [](SettingsRig& r) { r.m().State().mgr.longExposure = 1; },
         .act = [](CCameraManager& m) { return m.ReStartLongExpTime(); },
         .calls = {"RestartLongExposure 0"},
         .check = [](SettingsRig& r) { EXPECT_EQ(r.sleeps, std::vector<int>{100}); }},
        {.name = "driver restart passes the device result",
         .type = kDriver,
         .arrange = [](SettingsRig& r) { r.d().results[QStringLiteral("RestartLongExposure")] = 0; },
         .act = [](CCameraManager& m) { return m.ReStartLongExpTime(); },
         .result = 0,
         .calls = {"RestartLongExposure 0"}},
    });
}

} // namespace
