/*
 * Checks how the camera manager keeps its settings: the key name it derives from camera type and
 * model, the resolution defaults and limits, what survives a save and a reload, and which calls
 * reach the device. Most tests build a SettingsRig, which opens a recording fake device, then set
 * state or device fields, call a manager method and compare state, registry keys or the call log.
 * Persistence is tested by letting one rig save and go out of scope, then building a second one
 * that reads the same store. The table tests need no device and write a bare manager's state
 * directly.
 */
#include "CameraManager.h"
#include "FakeDevice.h"
#include "RegistryKey.h"

#include "platform/Settings.h"
#include "sdk/UsbIds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <gtest/gtest.h>

#include <thread>

namespace {

// Feeds both sides of a rig: model and kind go to the fake device, while name, vendor and product
// go to the scripted SDK that lists it. The sides are not checked against each other, so a new
// entry must be given values that fit.
struct Cam {
    int model;
    int kind;
    QString name;
    int vendor;
    int product;
};

// The default camera of the rig. Its settings live under Camera/MOD16, the key that several tests
// below open or write by hand.
const Cam kModel16{CAMERA_MODEL_16, SENSOR_KIND_CMOS, QStringLiteral("SL0016.1"), USB_VID_FIRST, USB_PID_MODEL_16};

// A manager with one camera of a model opened through the Sensilo list (or with a
// driver type set directly), its device a recording fake.
class SettingsRig {
public:
    // Only the list matching the type receives the camera; with a driver type both fake SDKs stay
    // empty. Opening happens inside the constructor, so anything a test wants found in the store
    // has to be written before the rig is built.
    explicit SettingsRig(Cam cam = kModel16, int type = CAMERA_TYPE_SENSILO)
    {
        CCameraManager::Lists lists;
        std::vector<FakeSdk::Dev> devs{{cam.name, cam.vendor, cam.product}};
        std::vector<FakeSdk::Dev> none;
        lists.sensilo = std::make_unique<CSensiloCameraList>(
            std::make_unique<FakeSdk>(type == CAMERA_TYPE_SENSILO ? devs : none));
        lists.pendric = std::make_unique<CPendricCameraList>(
            std::make_unique<FakeSdk>(type == CAMERA_TYPE_PENDRIC ? devs : none));
        lists.third = std::make_unique<CSensiloCameraList2>();
        // The lambda captures this, so the rig has to stay where it was built. Ownership of the
        // device goes to the manager and the rig keeps a raw pointer, replaced whenever the
        // manager asks for another device.
        mgr = std::make_unique<CCameraManager>(std::move(lists), [this, cam](int) {
            auto d = std::make_unique<FakeDevice>(cam.model, cam.kind, &log);
            device = d.get();
            return d;
        });
        // The scan answers with no camera, so hardware plugged into the test machine cannot
        // influence the camera type. It has to be installed before the camera is chosen below.
        mgr->SetUsbScan([] { return CAMERA_TYPE_NONE; });
        // Opening comes last, once the lists, the device factory and the scan are in place. A
        // driver camera appears in neither fake list, so its type is set directly.
        if (type == CAMERA_TYPE_SENSILO || type == CAMERA_TYPE_PENDRIC)
            mgr->ReflashCamera();
        else
            mgr->SetCamera(type);
    }

    QStringList log; // outlives the manager, whose device records into it
    std::unique_ptr<CCameraManager> mgr;
    // Not owned. It stays null until the factory has run and is valid only while the manager keeps
    // that device.
    FakeDevice* device = nullptr;
};

QString ModelCodeOf(CCameraManager& m)
{
    QString code;
    m.GetModelCode(code);
    return code;
}

// No device is opened here, hence the null factory: the code must follow from the camera type and
// model in the state alone.
TEST(CameraSettings, ModelCodes)
{
    CCameraManager::Lists lists;
    lists.sensilo = std::make_unique<CSensiloCameraList>(std::make_unique<FakeSdk>());
    lists.pendric = std::make_unique<CPendricCameraList>(std::make_unique<FakeSdk>());
    CCameraManager m(std::move(lists), nullptr);
    struct Row { int type; int model; const char* code; };
    // Driver types put their own number in the code, padded to two digits (1 gives DRV01), and
    // ignore the model, as type 20 with model 5 shows. Types 18 and 26 use the model number
    // instead, and only for models they know: 5 is MOD05 under type 18 but unknown under 26.
    const Row rows[] = {
        {1, -1, "DRV01"}, {10, -1, "DRV10"}, {20, 5, "DRV20"},
        {18, 5, "MOD05"}, {18, 34, "MOD34"}, {18, 29, "CAMERA_UNKNOW"}, {18, 10, "CAMERA_UNKNOW"},
        {26, 27, "MOD27"}, {26, 5, "CAMERA_UNKNOW"}, {19, 5, "CAMERA_UNKNOW"}, {-1, -1, "CAMERA_UNKNOW"},
        {4, -1, "CAMERA_UNKNOW"},
    };
    for (const Row& r : rows) {
        m.State().mgr.cameraType = r.type;
        m.State().savedInfo.modelId = r.model;
        EXPECT_EQ(ModelCodeOf(m), QLatin1String(r.code)) << r.type << "/" << r.model;
    }
}

TEST(CameraSettings, ResolutionDefaultsAndLimits)
{
    CCameraManager::Lists lists;
    lists.sensilo = std::make_unique<CSensiloCameraList>(std::make_unique<FakeSdk>());
    lists.pendric = std::make_unique<CPendricCameraList>(std::make_unique<FakeSdk>());
    CCameraManager m(std::move(lists), nullptr);
    struct Def { int type, model, p, c, l; };
    // Type 13 defaults to capture index 3 although the limit table below allows it 2. Defaults and
    // limits are separate steps, and a load has to apply both.
    for (const Def& d : {Def{1, -1, 1, 0, 0}, Def{9, -1, 1, 0, 0}, Def{11, -1, 0, 2, 0}, Def{13, -1, 0, 3, 0},
                         Def{18, 29, 0, 1, 1}, Def{18, 32, 0, 0, 0}, Def{18, 5, 0, 0, 1}, Def{7, -1, 0, 0, 1},
                         Def{26, 27, 0, 0, 1}}) {
        m.State().mgr.cameraType = d.type;
        m.State().savedInfo.modelId = d.model;
        // No row expects -1, so an output that the call leaves unwritten fails the comparison.
        int p = -1, c = -1, l = -1;
        m.ResolutionDefaults(&p, &c, &l);
        EXPECT_EQ(p, d.p) << d.type;
        EXPECT_EQ(c, d.c) << d.type;
        EXPECT_EQ(l, d.l) << d.type;
    }

    // Type, sdk, kind and model are placed in the manager's state, while the lock and the two
    // input indices are passed as arguments. The last two columns are the indices expected
    // afterwards.
    struct Lim { int type, sdk, kind, model, lock, pIn, cIn, pOut, cOut; };
    // An index above the limit drops to the highest allowed one, and the limit depends on more
    // than the type: type 5 turns 9 into 4 as a driver camera but into 3 with the SDK flag set.
    // With the lock, type 18 model 5 turns preview 2 and capture 0 into 2 and 2; without it the
    // capture stays 0. Type 4 has no limits here, so its 9s pass unchanged.
    const Lim rows[] = {
        {13, 0, 1, -1, 0, 3, 3, 2, 2},
        {3, 0, 1, -1, 0, 9, 9, 3, 3},
        {11, 0, 1, -1, 0, 9, 9, 2, 3},
        {11, 0, 1, -1, 1, 9, 0, 2, 2}, // with the lock the capture follows the limited preview
        {5, 0, 1, -1, 0, 9, 9, 4, 4},
        {5, 1, 1, -1, 0, 9, 9, 3, 3},
        {18, 1, 1, 5, 1, 2, 0, 2, 2},
        {18, 1, 1, 5, 0, 2, 0, 2, 0},
        {26, 1, 3, 27, 1, 2, 0, 1, 2}, // capture 2 is kept with the lock
        {26, 1, 3, 27, 1, 3, 0, 1, 1},
        {26, 1, 3, 27, 0, 3, 5, 1, 2},
        {18, 1, 3, 33, 0, 2, 2, 0, 1}, // one preview entry; capture "4608*3456" is kept
        {18, 1, 3, 33, 1, 0, 1, 0, 1}, // also with the lock: it has no preview twin
        {18, 1, 3, 28, 1, 0, 1, 0, 1}, // "3264X1836", the resize, likewise
        {4, 0, 0, -1, 0, 9, 9, 9, 9},
    };
    for (const Lim& r : rows) {
        m.State().mgr.cameraType = r.type;
        m.State().mgr.isSdkDevice = r.sdk;
        m.State().mgr.sensorKind = r.kind;
        m.State().savedInfo.modelId = r.model;
        BYTE p = static_cast<BYTE>(r.pIn), c = static_cast<BYTE>(r.cIn);
        m.ClampResolutions(&p, &c, r.lock);
        EXPECT_EQ(p, r.pOut) << "type " << r.type << " model " << r.model << " lock " << r.lock;
        EXPECT_EQ(c, r.cOut) << "type " << r.type << " model " << r.model << " lock " << r.lock;
    }
}

// Needs a store that holds no keys for this model when it starts; otherwise the defaults below
// would be replaced by stored values.
TEST(CameraSettings, FirstStartWithoutKeys)
{
    SettingsRig rig;
    ASSERT_NE(rig.device, nullptr);
    EXPECT_EQ(rig.mgr->State().mgr.resPreview, 0);
    EXPECT_EQ(rig.mgr->State().mgr.resLock, 1);
    EXPECT_EQ(rig.mgr->State().mgr.teamCount, 0);
    // Index 19 is the last of the 20 nameable slots. The entry after it, 20, is the fixed one
    // called Default.
    EXPECT_EQ(rig.mgr->State().mgr.teamNames[19], QStringLiteral("PARAM_NULL"));
    // The call changes what it reports: the first one answers true and marks the model as used, so
    // the second answers false. The two lines cannot be swapped.
    EXPECT_TRUE(rig.mgr->CheckFirstUse());
    EXPECT_FALSE(rig.mgr->CheckFirstUse());
    // Another model is met for the first time too.
    rig.mgr->State().savedInfo.modelId = CAMERA_MODEL_23;
    EXPECT_TRUE(rig.mgr->CheckFirstUse());
}

// A stored mark of 2 counts as already used, and the check rewrites it to 1.
TEST(CameraSettings, FirstUseValueOtherThanOne)
{
    SettingsRig rig;
    {
        // The block ends the life of the writing key before the manager looks at the same entry.
        CRegistryKey key;
        ASSERT_TRUE(key.Create(QStringLiteral("Camera/MOD16")));
        key.SetDWord(regkey::IsFirstUse, 2);
    }
    EXPECT_FALSE(rig.mgr->CheckFirstUse());
    CRegistryKey key;
    ASSERT_TRUE(key.Open(QStringLiteral("Camera/MOD16")));
    // Starts at 0 so that a query which writes nothing cannot pass for the expected 1.
    int v = 0;
    EXPECT_TRUE(key.QueryDWord(regkey::IsFirstUse, &v));
    EXPECT_EQ(v, 1);
}

// A camera played once in a fresh installation has a key holding only its first-use
// mark until its settings are written: its resolutions are still the defaults.
TEST(CameraSettings, AKeyWithOnlyTheFirstUseMarkKeepsTheResolutionDefaults)
{
    SettingsRig rig(kModel16, CAMERA_TYPE_DRIVER_13);
    {
        CRegistryKey key;
        ASSERT_TRUE(key.Create(QStringLiteral("Camera/DRV13")));
        key.SetDWord(regkey::IsFirstUse, 1);
    }
    // Both values differ from the expected ones, so a load that left the fields alone would fail
    // the test.
    rig.mgr->State().mgr.resCapture = 0;
    rig.mgr->State().mgr.resLock = 1;
    ASSERT_EQ(rig.mgr->LoadCameraSettings(), OSCU_OK);
    EXPECT_EQ(rig.mgr->State().mgr.resPreview, 0);
    // The default capture index for type 13 is 3 and its limit is 2, so 2 shows that the load
    // applied the default and then the limit.
    EXPECT_EQ(rig.mgr->State().mgr.resCapture, 2) << "type 13 captures at its full size (4096*3072)";
    EXPECT_EQ(rig.mgr->State().mgr.resLock, 0);
}

// Fills fields from the different groups of settings, saves them, and compares them in a manager
// that shares nothing with the first but the store.
TEST(CameraSettings, RoundTripAcrossManagers)
{
    // 6 + 210 + 1 = 217 characters, enough to show up a reader with a short fixed buffer.
    const QString longPath = QStringLiteral("/data/") + QString(210, u'p') + u'/';
    {
        SettingsRig rig;
        CameraMgrParameter& s = rig.mgr->State().mgr;
        s.capture.path = longPath;
        s.capture.fileName = QStringLiteral("Slide");
        s.capture.captureType = CAPTURE_FILE_JPEG;
        s.capture.count = 12;
        s.capture.space = 500;
        s.capture.isNum = 0;
        s.capture.isTimeStamp = 1;
        s.capture.compress = 0x20424944; // "DIB "
        s.capture.compressId = 3;
        s.capture.fps = 30;
        s.capture.fluorescenceType = FLUO_CAPTURE_AVERAGE;
        // The cross settings lie beside the mgr part of the state, not in it, and are set here
        // through the manager's own methods.
        rig.mgr->ShowCross(1);
        rig.mgr->SetCrossColor(RGB(0, 255, 0));
        s.lockShowAgain1 = 1;
        // The lock has to be off: for type 18 the limit table shows the capture following the
        // preview under the lock, so 2 and 3 might not come back as two different values.
        s.resLock = 0;
        s.resPreview = 2;
        s.resCapture = 3;
        s.teamCount = 2;
        s.teamNames[0] = QStringLiteral("Bright field");
        s.teamNames[1] = QStringLiteral("DAPI");
        // The slot number differs from its position on purpose. A reader that filled in the index
        // itself would give 1, not 5.
        s.teamSlot[1] = 5;
        s.teamWbState[1] = 1;
        s.teamAeState[0] = 1;
        s.dye.applyDye = 1;
        s.dye.dyeNameIndex = 12;
        s.dye.dyeRChannel = 10;
        rig.mgr->State().params.colorTemperature = 33;
        rig.mgr->State().params.frameSpeed = 2;
        ASSERT_EQ(rig.mgr->SaveSettings(), OSCU_OK);
        // Closing the manager writes the settings as well, as FirstUseSequenceAcrossRestart shows,
        // so the state is left untouched between the save and this call.
        rig.mgr->MgrUninitialize();
    }
    // No load is called from here on: opening the camera in the constructor must already have read
    // the store.
    SettingsRig rig;
    const CameraMgrParameter& s = rig.mgr->State().mgr;
    EXPECT_EQ(s.capture.path, longPath); // long strings are read whole
    EXPECT_EQ(s.capture.fileName, QStringLiteral("Slide"));
    EXPECT_EQ(s.capture.captureType, CAPTURE_FILE_JPEG);
    EXPECT_EQ(s.capture.count, 12u);
    EXPECT_EQ(s.capture.space, 500u);
    EXPECT_EQ(s.capture.isNum, 0);
    EXPECT_EQ(s.capture.isTimeStamp, 1);
    EXPECT_EQ(s.capture.compress, 0x20424944u);
    EXPECT_EQ(s.capture.compressId, 3);
    EXPECT_EQ(s.capture.fps, 30);
    EXPECT_EQ(s.capture.fluorescenceType, FLUO_CAPTURE_AVERAGE);
    EXPECT_EQ(rig.mgr->State().showCross, 1);
    EXPECT_EQ(rig.mgr->State().crossColor, RGB(0, 255, 0));
    EXPECT_EQ(s.lockShowAgain1, 1);
    // Only lockShowAgain1 was set, so this 0 shows that the two flags are stored apart.
    EXPECT_EQ(s.lockShowAgain, 0);
    EXPECT_EQ(s.resLock, 0);
    EXPECT_EQ(s.resPreview, 2);
    EXPECT_EQ(s.resCapture, 3);
    EXPECT_EQ(s.teamCount, 2);
    EXPECT_EQ(s.teamNames[0], QStringLiteral("Bright field"));
    EXPECT_EQ(s.teamNames[1], QStringLiteral("DAPI"));
    // Two slots were named, so the third falls back to the placeholder. Entry 20 lies beyond the
    // nameable slots and keeps its fixed name and its own number.
    EXPECT_EQ(s.teamNames[2], QStringLiteral("PARAM_NULL"));
    EXPECT_EQ(s.teamNames[20], QStringLiteral("Default"));
    EXPECT_EQ(s.teamSlot[1], 5);
    EXPECT_EQ(s.teamSlot[20], 20);
    EXPECT_EQ(s.teamWbState[1], 1);
    EXPECT_EQ(s.teamAeState[0], 1);
    EXPECT_EQ(s.dye.applyDye, 1);
    EXPECT_EQ(s.dye.dyeNameIndex, 12);
    EXPECT_EQ(s.dye.dyeRChannel, 10);
    EXPECT_EQ(rig.mgr->State().params.colorTemperature, 33);
    EXPECT_EQ(rig.mgr->State().params.frameSpeed, 2);
}

// Each index is saved by one manager and read by the next. 0 and 328 are the ends of the
// catalogue, and 147 and 148 lie on either side of the slider's end: a limit of 147 suits
// dyeColorIndex but would damage this field.
TEST(CameraSettings, DyeNamesAllOverTheCatalogueComeBack)
{
    // Places in the catalogue's 329 names, beyond the hue slider's 148 too.
    for (int index : {0, 105, 147, 148, 315, 328}) {
        SCOPED_TRACE(index);
        {
            SettingsRig rig;
            rig.mgr->State().mgr.dye.dyeNameIndex = index;
            ASSERT_EQ(rig.mgr->SaveSettings(), OSCU_OK);
            rig.mgr->MgrUninitialize();
        }
        SettingsRig rig;
        EXPECT_EQ(rig.mgr->State().mgr.dye.dyeNameIndex, index);
    }
}

TEST(CameraSettings, DriverLockAndLimitRules)
{
    {
        SettingsRig rig(kModel16, CAMERA_TYPE_DRIVER_7);
        // Type 7 has to come back locked even though an unlocked state was saved: the load
        // overrules the stored value.
        rig.mgr->State().mgr.resLock = 0;
        rig.mgr->SaveSettings();
        rig.mgr->LoadCameraSettings();
        EXPECT_EQ(rig.mgr->State().mgr.resLock, 1);
    }
    {
        SettingsRig rig(kModel16, CAMERA_TYPE_DRIVER_13);
        // Index 3 is above the highest one of type 13, so the saved preview comes back as 2.
        rig.mgr->State().mgr.resPreview = 3;
        rig.mgr->State().mgr.resCapture = 3;
        rig.mgr->SaveSettings();
        rig.mgr->LoadCameraSettings();
        EXPECT_EQ(rig.mgr->State().mgr.resPreview, 2);
    }
}

// Two cameras of model 27 from different families, with different names and USB ids, must use one
// key. What the first one saves is therefore seen by the second.
TEST(CameraSettings, SdkFamiliesShareTheModelKey)
{
    const Cam pendric{CAMERA_MODEL_27, SENSOR_KIND_HD, QStringLiteral("PD27.1"), USB_VID_PENDRIC, USB_PID_MODEL_29};
    {
        SettingsRig rig(pendric, CAMERA_TYPE_PENDRIC);
        EXPECT_EQ(ModelCodeOf(*rig.mgr), QStringLiteral("MOD27"));
        rig.mgr->State().mgr.teamCount = 1;
        rig.mgr->State().mgr.teamNames[0] = QStringLiteral("Shared");
        rig.mgr->SaveSettings();
    }
    const Cam sensilo27{CAMERA_MODEL_27, SENSOR_KIND_HD, QStringLiteral("SL0027.1"), USB_VID_FIRST, USB_PID_MODEL_5};
    SettingsRig rig(sensilo27, CAMERA_TYPE_SENSILO);
    EXPECT_EQ(ModelCodeOf(*rig.mgr), QStringLiteral("MOD27"));
    EXPECT_EQ(rig.mgr->State().mgr.teamNames[0], QStringLiteral("Shared"));
}

TEST(CameraSettings, CorruptedFileGivesClampedValues)
{
    // Out-of-range numbers, non-numbers and missing names, written by hand.
    QDir().mkpath(QFileInfo(SettingsFilePath()).absolutePath());
    // The file is written before the rig exists, because the rig's constructor already reads it.
    QFile file(SettingsFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The doubled backslash puts a single one into the file, which the QSettings INI format uses
    // as group separator, so MOD16 becomes a subgroup of Camera. The escape before "garbage" ends
    // there only because g is no hex digit; a word starting with a to f would be swallowed by it.
    file.write("[ParamMgr]\nCount=abc\nCaptureType=999999\nPath\n=\n\x01\x02garbage\n"
               "[Camera]\nMOD16\\IsFirstUse=1\nMOD16\\CntParam=250\nMOD16\\ResPreview=77\n"
               "MOD16\\ResCapture=-4\nMOD16\\ResLock=0\nMOD16\\Param0_Index=300\nMOD16\\Param1_Index=-2\n"
               "MOD16\\Param3=\"Kept\"\nMOD16\\DyeColorIndex=100000\nMOD16\\DyeNameIndex=-50\n"
               "MOD16\\DyeRChannel=4096\nMOD16\\Temperature=1000\n[[[\n");
    file.close();

    SettingsRig rig;
    const CameraMgrParameter& s = rig.mgr->State().mgr;
    EXPECT_EQ(s.capture.count, 0u); // an unreadable number reads 0
    // The type is cut to its low byte, not limited: 999999 is 0xF423F, which leaves 0x3F, or 63.
    EXPECT_EQ(s.capture.captureType, 999999 & 0xFF);
    // The stored 250 is limited to the 20 nameable slots.
    EXPECT_EQ(s.teamCount, 20);
    EXPECT_LT(s.resPreview, 4); // the device lists 4 resolutions
    EXPECT_LT(s.resCapture, 4);
    // Slot numbers are held within 0 to 20, so 300 becomes 20 and -2 becomes 0.
    EXPECT_EQ(s.teamSlot[0], 20);
    EXPECT_EQ(s.teamSlot[1], 0);
    // Param0 has an index in the file but no name. The two are read independently, so the name
    // falls back alone.
    EXPECT_EQ(s.teamNames[0], QStringLiteral("PARAM_NULL"));
    EXPECT_EQ(s.teamNames[3], QStringLiteral("Kept"));
    EXPECT_EQ(s.teamNames[4], QStringLiteral("PARAM_NULL"));
    // 100000 is limited to 147, the last of the 148 hues. The name index has a lower bound of -1
    // instead of 0, so -50 becomes -1.
    EXPECT_EQ(s.dye.dyeColorIndex, 147);
    EXPECT_EQ(s.dye.dyeNameIndex, -1);
    // This one is limited, unlike the capture type: keeping only the low byte of 4096 would give
    // 0.
    EXPECT_EQ(s.dye.dyeRChannel, 255);
    EXPECT_EQ(rig.mgr->State().params.colorTemperature, 63);
    EXPECT_FALSE(rig.mgr->CheckFirstUse());
}

// Compares the whole log, so a changed order, a dropped call or an additional recorded call fails
// the test.
TEST(CameraSettings, ApplyParametersOrder)
{
    SettingsRig rig;
    CCameraManager& m = *rig.mgr;
    m.State().params.blackLevel = 4;
    m.State().params.mirrorVertical = 1;
    m.State().params.gainRed = 70;
    m.State().params.aeTarget = 90;
    m.State().params.filter = 1;
    m.State().mgr.showChannel = 1;
    m.State().mgr.levelsLow[1] = 10;
    m.State().mgr.levelsHigh[1] = 200;
    // Differs from the fake's default of 3, so the value checked at the end can only have come
    // from this device field.
    rig.device->team = 6;
    // Drops what was recorded while the camera was opened, leaving only the calls of
    // ApplyParameters.
    rig.log.clear();
    ASSERT_EQ(m.ApplyParameters(), OSCU_OK);
    // Fields not set above appear with their defaults, such as 64 for the green and blue gain. The
    // levels 10 and 200 were stored at index 1 and go out for channel 1, the shown one. A new
    // setter in ApplyParameters needs an entry here at its exact place.
    const QStringList expected{
        QStringLiteral("SetBlackLevel 4"),       QStringLiteral("SetColorEnhancement 0"),
        QStringLiteral("SetMonochrome 0"),       QStringLiteral("SetFlatFieldingState 0"),
        QStringLiteral("SetMirror 0 0"),         QStringLiteral("SetMirror 1 1"),
        QStringLiteral("SetGain 70 64 64"),      QStringLiteral("SetFrameSpeed 1"),
        QStringLiteral("SetDataWide 0"),
        QStringLiteral("SetAeState 0"),          QStringLiteral("SetAeTarget 90"),
        QStringLiteral("SetAutoLevelsState 0 1"), QStringLiteral("SetLevelsValues 10 200 1"),
        QStringLiteral("SetGammaEx 100 1"),      QStringLiteral("SetFluorescenceDye 78"),
        QStringLiteral("GetCurrentParameterTeam"), QStringLiteral("SetFilter 1"),
    };
    EXPECT_EQ(rig.log, expected);
    EXPECT_EQ(m.State().params.currentTeam, 6);

    // Kept last because it takes away the camera that the checks above depend on.
    m.SetCamera(-1);
    EXPECT_EQ(m.ApplyParameters(), OSCU_ERROR);
}

TEST(CameraSettings, ReadValueDerivesAndGuards)
{
    SettingsRig rig;
    CCameraManager& m = *rig.mgr;
    rig.device->exposureUs = 250500;
    rig.device->rowTime = 0.0f; // a device without a row time
    rig.device->aeTarget = 250;  // above the target range
    rig.device->analogGain = 100;
    rig.device->gamma = 150;
    ASSERT_EQ(m.ReadValue(), OSCU_OK);
    EXPECT_EQ(m.State().params.exposureTimeUs, 250500);
    // The line count is the exposure in milliseconds divided by the row time. A row time of 0
    // cannot be a divisor and acts like 1 here: 250500 / 1000 / 1 gives 250 after dropping the
    // fraction.
    EXPECT_EQ(m.State().params.exposureLines, 250);
    EXPECT_EQ(m.State().params.aeTarget, 200);
    EXPECT_EQ(m.State().params.analogGain, 100);
    EXPECT_EQ(m.State().params.gainValue, 4);
    EXPECT_EQ(m.State().params.gammaValue, 20);

    rig.device->rowTime = 0.5f;
    // The cast comes before the multiplication, since the product 3161835000 does not fit a signed
    // 32-bit int. With a row time of 0.5 the expected line count doubles to 6323670.
    rig.device->exposureUs = std::int64_t(3161835) * 1000; // beyond 32 bits
    ASSERT_EQ(m.ReadValue(), OSCU_OK);
    EXPECT_EQ(m.State().params.exposureTimeUs, std::int64_t(3161835000));
    EXPECT_EQ(m.State().params.exposureLines, 3161835 * 2);
}

TEST(CameraSettings, ReadValueWhiteBalanceModels)
{
    const Cam hd{CAMERA_MODEL_28, SENSOR_KIND_HD, QStringLiteral("SL0028.1"), USB_VID_THIRD, USB_PID_MODEL_28};
    SettingsRig rig(hd);
    // The values lie outside opposite ends of their ranges: red 5 must be raised to 20 and blue
    // 900 lowered to 238.
    rig.device->gains[0] = 5;   // below the red range
    rig.device->gains[2] = 900; // above the blue range
    rig.mgr->State().params.awbState = 1;
    // Cleared so that the white balance call found below must come from ReadValue and not from
    // opening the camera.
    rig.log.clear();
    ASSERT_EQ(rig.mgr->ReadValue(), OSCU_OK);
    EXPECT_TRUE(rig.log.contains(QStringLiteral("CalcWhiteBalance 1")));
    EXPECT_EQ(rig.mgr->State().params.gainRed, 20);
    EXPECT_EQ(rig.mgr->State().params.gainBlue, 238);
}

TEST(CameraSettings, FirstUseSequenceAcrossRestart)
{
    {
        SettingsRig rig;
        rig.log.clear();
        ASSERT_EQ(rig.mgr->ParameterInit(), OSCU_OK);
        EXPECT_EQ(rig.mgr->State().firstUseApplied, 1);
        // First use: the kept parameters go into the device, slot 21 is not loaded.
        EXPECT_TRUE(rig.log.contains(QStringLiteral("SetBlackLevel 0")));
        EXPECT_FALSE(rig.log.contains(QStringLiteral("ReadParameter 21")));
        // Changed after ParameterInit and without a SaveSettings call, so the name reaches the
        // next rig only if closing the manager writes the settings.
        rig.mgr->State().mgr.teamCount = 1;
        rig.mgr->State().mgr.teamNames[0] = QStringLiteral("Phase");
        rig.mgr->MgrUninitialize();
        EXPECT_TRUE(rig.log.contains(QStringLiteral("SaveParameter 21")));
    }
    SettingsRig rig; // the library loaded again
    rig.log.clear();
    ASSERT_EQ(rig.mgr->ParameterInit(), OSCU_OK);
    // The mark left by the first session turns this start into an ordinary one: slot 21, filled
    // when that session closed, is read back from the device.
    EXPECT_EQ(rig.mgr->State().firstUseApplied, 0);
    EXPECT_EQ(rig.mgr->State().lastSessionLoaded, 1);
    EXPECT_TRUE(rig.log.contains(QStringLiteral("ReadParameter 21")));
    EXPECT_EQ(rig.mgr->State().mgr.teamNames[0], QStringLiteral("Phase"));
    // Only once per load of the library.
    rig.log.clear();
    rig.mgr->ParameterInit();
    EXPECT_FALSE(rig.log.contains(QStringLiteral("ReadParameter 21")));
}

// Runs 80 saves on four threads against 20 first-use checks on the main thread, all on one manager
// and one key.
TEST(CameraSettings, SavingFromSeveralThreads)
{
    SettingsRig rig;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The threads use the rig by reference, so they must be joined before it goes out of
        // scope.
        threads.emplace_back([&] {
            for (int i = 0; i < 20; ++i)
                rig.mgr->SaveSettings();
        });
    }
    for (int i = 0; i < 20; ++i)
        rig.mgr->CheckFirstUse();
    for (std::thread& t : threads)
        t.join();
    CRegistryKey key;
    ASSERT_TRUE(key.Open(QStringLiteral("Camera/MOD16")));
    QString name;
    // Reads the name of the fixed slot 20 once the threads are done, to show that the key still
    // holds a complete entry.
    EXPECT_TRUE(key.QueryString(regkey::Param(20), &name));
    EXPECT_EQ(name, QStringLiteral("Default"));
}

} // namespace
