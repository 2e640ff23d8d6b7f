/*
 * Drives the camera manager over scripted SDKs and fake devices, and checks which camera it opens,
 * what state it leaves and which calls reach the device. ReflashCamera asks the USB scan first,
 * then the Sensilo list, and turns to the Pendric list only when no Sensilo camera is found.
 * ChoiceCamera and SetCamera then replace the open device and update the shared state record.
 * Tests read that record, the device log and the SDK exit count, and clear the log just before the
 * step they examine. The remaining tests cover copies to the caller, the capture state shared with
 * a thread, and parameter teams.
 */
#include "CameraManager.h"
#include "FakeDevice.h"

#include "sdk/UsbIds.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// A manager over scripted SDKs and fake devices, with its start and stop counts.
struct Rig {
    // Both SDKs count into the same two numbers, so one complete start or stop of the manager adds
    // 2.
    int inits = 0;
    int exits = 0;
    QStringList deviceLog;
    std::vector<int> createdTypes;
    // Borrowed pointers: the SDKs belong to the lists inside the manager, so these must not be
    // used after MgrUninitialize or after mgr is reset.
    FakeSdk* sensiloSdk = nullptr;
    FakeSdk* pendricSdk = nullptr;
    // Declared last so that it is destroyed first. Its destructor still stops the SDKs and
    // suspends the open device, which write to the counters and the log above.
    std::unique_ptr<CCameraManager> mgr;

    explicit Rig(std::vector<FakeSdk::Dev> sensilo = {}, std::vector<FakeSdk::Dev> pendric = {}, int usbType = -1,
                 int model = CAMERA_MODEL_5)
    {
        CCameraManager::Lists lists;
        auto s = std::make_unique<FakeSdk>(std::move(sensilo), &inits, &exits);
        auto p = std::make_unique<FakeSdk>(std::move(pendric), &inits, &exits);
        // Taken before the moves below, which leave s and p empty.
        sensiloSdk = s.get();
        pendricSdk = p.get();
        lists.sensilo = std::make_unique<CSensiloCameraList>(std::move(s));
        lists.pendric = std::make_unique<CPendricCameraList>(std::move(p));
        // This list is built without an SDK, which is why a start counts two inits for three
        // lists.
        lists.third = std::make_unique<CSensiloCameraList2>();
        // The factory holds a pointer to this rig, so a rig must stay where it was built. The
        // model is copied and is the same for each device the factory makes, whatever type is
        // asked for.
        mgr = std::make_unique<CCameraManager>(std::move(lists), [this, model](int type) {
            createdTypes.push_back(type);
            return std::make_unique<FakeDevice>(model, SENSOR_KIND_CMOS, &deviceLog);
        });
        // The default of -1 reports no driver camera on the bus, which lets a refresh go on to the
        // SDK lists.
        mgr->SetUsbScan([usbType] { return usbType; });
    }
};

const FakeSdk::Dev kCam1{QStringLiteral("SL0005.1"), USB_VID_FIRST, USB_PID_MODEL_5};
const FakeSdk::Dev kCam2{QStringLiteral("SL0005.2"), USB_VID_FIRST, USB_PID_MODEL_5};
const FakeSdk::Dev kPendric{QStringLiteral("PD27.1"), USB_VID_PENDRIC, USB_PID_MODEL_29};

TEST(CameraManager, FreshDefaults)
{
    Rig rig;
    EXPECT_EQ(rig.inits, 2); // both SDKs started
    CameraMgrParameter p;
    // A wrong value goes in first, so the -1 below must come from the copy.
    p.cameraType = 99;
    ASSERT_EQ(rig.mgr->GetMgrParameter(&p), OSCU_OK);
    EXPECT_EQ(p.cameraType, -1);
    EXPECT_EQ(p.runState, RUN_STATE_STOPPED);
    EXPECT_EQ(p.teamCount, 0);
    // An assert and not an expect: the checks below describe 21 team slots and make no sense with
    // another size.
    ASSERT_EQ(p.teamNames.size(), 21u);
    for (const QString& n : p.teamNames)
        EXPECT_EQ(n, QStringLiteral("PARAM_NULL"));
    for (int i = 0; i < 21; ++i) {
        // Teams start out mapped to the slot of their own number. TeamReadAndSaveReportSuccess
        // changes one mapping to tell the two apart.
        EXPECT_EQ(p.teamSlot[i], i);
        EXPECT_EQ(p.teamResLock[i], 1);
    }
    EXPECT_EQ(p.capture.captureType, CAPTURE_FILE_TIFF);
    EXPECT_EQ(p.capture.pictureType, CAPTURE_FILE_TIFF);
    EXPECT_EQ(p.capture.count, 1u);
    EXPECT_EQ(p.capture.space, 2000u);
    EXPECT_EQ(p.capture.isNum, 1);
    EXPECT_EQ(p.capture.aviFrame, 10);
    EXPECT_EQ(p.capture.fps, 25);
    EXPECT_EQ(p.capture.interval, 10000);
    EXPECT_EQ(p.capture.fileName, QStringLiteral("Lm"));
    // Only the ending is checked, since the folder depends on the user.
    EXPECT_TRUE(p.capture.path.endsWith(u'/'));
    EXPECT_EQ(p.dye.dyeColorIndex, 40);
    EXPECT_EQ(p.dye.dyeNameIndex, 78);
    EXPECT_EQ(p.showChannel, SHOW_CHANNEL_ALL);
    EXPECT_EQ(p.gammaEx[2], 100);
    EXPECT_EQ(p.levelsHigh[3], 255);

    CameraInfo info;
    EXPECT_EQ(rig.mgr->GetParameterInfo(&info, 1), OSCU_ERROR); // no device, record filled
    EXPECT_EQ(info.modelId, -1);
    EXPECT_EQ(info.displayName, QStringLiteral("Unknown Device"));
}

TEST(CameraManager, CopyOutReplacesVectors)
{
    Rig rig;
    CameraMgrParameter p;
    rig.mgr->GetMgrParameter(&p);
    // A second copy into the same record must leave 21 names; appending to the vectors would give
    // 42.
    rig.mgr->GetMgrParameter(&p);
    EXPECT_EQ(p.teamNames.size(), 21u);
    EXPECT_EQ(p.teamAeState.size(), 21u);
}

TEST(CameraManager, UninitializeWithoutDeviceExitsSdks)
{
    Rig rig;
    EXPECT_EQ(rig.mgr->MgrUninitialize(), OSCU_OK);
    EXPECT_EQ(rig.exits, 2);
    // The 7 must survive, because a failed count writes nothing.
    int count = 7;
    EXPECT_EQ(rig.mgr->GetCameraCount(&count), OSCU_ERROR); // lists are gone
    EXPECT_EQ(count, 7);
    // The destructor also shuts down, so it has to notice that the SDKs have already exited.
    rig.mgr.reset();
    EXPECT_EQ(rig.exits, 2); // not a second time
}

TEST(CameraManager, DestructorShutsDownOpenCamera)
{
    Rig rig({kCam1});
    ASSERT_EQ(rig.mgr->ReflashCamera(), OSCU_OK);
    ASSERT_NE(rig.mgr->Device(), nullptr);
    // Cleared so that a Suspend found below can only come from the destruction. The log belongs to
    // the rig and outlives the manager.
    rig.deviceLog.clear();
    rig.mgr.reset();
    EXPECT_EQ(rig.exits, 2);
    EXPECT_TRUE(rig.deviceLog.contains(QStringLiteral("Suspend")));
}

TEST(CameraManager, ReflashListsAndOpensTheSensiloCamera)
{
    Rig rig({kCam1, kCam2});
    int count = -1;
    EXPECT_EQ(rig.mgr->GetCameraCount(&count), OSCU_OK);
    EXPECT_EQ(count, 0); // empty until the first refresh
    ASSERT_EQ(rig.mgr->ReflashCamera(), OSCU_OK);
    EXPECT_EQ(rig.mgr->GetCameraCount(&count), OSCU_OK);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(rig.mgr->State().mgr.cameraType, CAMERA_TYPE_SENSILO);
    EXPECT_EQ(rig.mgr->State().mgr.isSdkDevice, 1);
    // One refresh creates exactly one device, even with two cameras listed.
    EXPECT_EQ(rig.createdTypes, std::vector<int>{CAMERA_TYPE_SENSILO});
    // Opening must be the first thing done to the new device. With an empty log value(0) gives an
    // empty string, so the check fails without reading out of bounds.
    EXPECT_EQ(rig.deviceLog.value(0), QStringLiteral("OpenEntry SL0005.1"));
    EXPECT_TRUE(rig.deviceLog.contains(QStringLiteral("Resume 0")));
    EXPECT_EQ(rig.mgr->State().savedInfo.modelId, CAMERA_MODEL_5);
}

TEST(CameraManager, DriverCameraOnTheBusWins)
{
    // A Sensilo camera is present as well, so the test shows which of the two is preferred.
    Rig rig({kCam1}, {}, CAMERA_TYPE_DRIVER_9);
    ASSERT_EQ(rig.mgr->ReflashCamera(), OSCU_OK);
    int count = -1;
    rig.mgr->GetCameraCount(&count);
    EXPECT_EQ(count, 0); // SDK lists not rescanned
    EXPECT_EQ(rig.mgr->State().mgr.cameraType, CAMERA_TYPE_DRIVER_9);
    // A driver camera of this type starts with its own preview and capture resolution entries, 1
    // and 0.
    EXPECT_EQ(rig.mgr->State().mgr.resPreview, 1);
    EXPECT_EQ(rig.mgr->State().mgr.resCapture, 0);
    EXPECT_EQ(rig.mgr->State().mgr.isSdkDevice, 0);
}

TEST(CameraManager, ChoiceClampsTheIndex)
{
    Rig rig({kCam1, kCam2}, {kPendric});
    rig.mgr->ReflashCamera();
    struct Row { int index; QString opened; };
    // Only the two Sensilo cameras count here, as the refresh never scanned the Pendric list.
    // Index 5 is therefore cut to 1 and -3 is raised to 0.
    for (const Row& r : {Row{5, QStringLiteral("SL0005.2")}, Row{-3, QStringLiteral("SL0005.1")},
                         Row{1, QStringLiteral("SL0005.2")}}) {
        rig.deviceLog.clear();
        ASSERT_EQ(rig.mgr->ChoiceCamera(r.index), OSCU_OK);
        EXPECT_TRUE(rig.deviceLog.contains(QStringLiteral("OpenEntry ") + r.opened)) << r.index;
    }
}

TEST(CameraManager, ChoiceIndexPastTheSensiloCamerasPicksPendric)
{
    Rig rig({kCam1}, {kPendric});
    rig.mgr->ReflashCamera();
    // Both lists filled (the Pendric list by an earlier refresh without Sensilo cameras).
    rig.pendricSdk->devices = {kPendric};
    // Without a Sensilo camera the next refresh has to move on to the Pendric list.
    rig.sensiloSdk->devices.clear();
    rig.mgr->ReflashCamera(); // Sensilo list empty now: the Pendric list is scanned
    rig.sensiloSdk->devices = {kCam1};
    rig.mgr->ReflashCamera(); // Sensilo list again; the Pendric entry stays listed
    FakeCombo combo;
    rig.mgr->RegisterCamera(combo.GetSafeHwnd());
    ASSERT_EQ(combo.items.size(), 2);
    rig.deviceLog.clear();
    // Combo rows run through the Sensilo entries first. With one of those, row 1 becomes index 1 -
    // 1 = 0 in the Pendric list.
    ASSERT_EQ(rig.mgr->ChoiceCamera(1), OSCU_OK);
    EXPECT_TRUE(rig.deviceLog.contains(QStringLiteral("OpenEntry PD27.1")));
    EXPECT_EQ(rig.mgr->State().mgr.cameraType, CAMERA_TYPE_PENDRIC);
    rig.mgr->RegisterCamera(combo.GetSafeHwnd());
    // The way back adds the Sensilo count again: Pendric index 0 is shown as row 1.
    EXPECT_EQ(combo.GetCurSel(), 1);
    ASSERT_EQ(rig.mgr->ChoiceCamera(0), OSCU_OK);
    EXPECT_EQ(rig.mgr->State().mgr.cameraType, CAMERA_TYPE_SENSILO);
}

TEST(CameraManager, ChoiceWithoutCamerasClearsTheKind)
{
    Rig rig({kCam1});
    rig.mgr->ReflashCamera();
    ASSERT_EQ(rig.mgr->State().mgr.isSdkDevice, 1);
    rig.sensiloSdk->devices.clear();
    rig.mgr->ReflashCamera();
    // Having nothing to open is not an error. The call answers OK and resets the kind, so callers
    // recognise the case by cameraType -1 or a null device.
    ASSERT_EQ(rig.mgr->ChoiceCamera(0), OSCU_OK);
    EXPECT_EQ(rig.mgr->State().mgr.cameraType, -1);
    EXPECT_EQ(rig.mgr->State().mgr.isSdkDevice, 0);
    EXPECT_EQ(rig.mgr->State().mgr.sensorKind, SENSOR_KIND_NONE);
    EXPECT_EQ(rig.mgr->Device(), nullptr);
}

TEST(CameraManager, SetCameraTypes)
{
    Rig rig({kCam1}, {kPendric});
    rig.mgr->ReflashCamera();
    // The type is recorded although no device can be made for it, so a valid cameraType does not
    // imply an open device.
    ASSERT_EQ(rig.mgr->SetCamera(4), OSCU_OK); // no device class for 4
    EXPECT_EQ(rig.mgr->State().mgr.cameraType, 4);
    EXPECT_EQ(rig.mgr->Device(), nullptr);
    EXPECT_EQ(rig.mgr->State().mgr.sensorKind, SENSOR_KIND_NONE);
    EXPECT_EQ(rig.mgr->ReadValue(), OSCU_ERROR);

    // Set to 0 so that the 1 below must come from SetCamera.
    rig.mgr->State().mgr.resLock = 0;
    // The Pendric list was never scanned here, yet the call succeeds and marks the type as an SDK
    // device.
    ASSERT_EQ(rig.mgr->SetCamera(CAMERA_TYPE_PENDRIC), OSCU_OK);
    EXPECT_EQ(rig.mgr->State().mgr.resLock, 1);
    EXPECT_EQ(rig.mgr->State().mgr.isSdkDevice, 1);

    ASSERT_EQ(rig.mgr->SetCamera(-1), OSCU_OK);
    EXPECT_EQ(rig.mgr->State().mgr.cameraType, -1);
    EXPECT_EQ(rig.mgr->State().mgr.sensorKind, 0);
    EXPECT_EQ(rig.mgr->State().mgr.isSdkDevice, 0);
    EXPECT_EQ(rig.mgr->Device(), nullptr);

    // Type 19 has no listed entry: no half-open device.
    ASSERT_EQ(rig.mgr->SetCamera(CAMERA_TYPE_SENSILO_B), OSCU_OK);
    EXPECT_EQ(rig.mgr->Device(), nullptr);
}

TEST(CameraManager, RegisterCameraFillsOnceAndSelectsOnce)
{
    Rig rig({kCam1, kCam2}, {kPendric});
    rig.mgr->ReflashCamera();
    rig.mgr->ChoiceCamera(1);
    FakeCombo combo;
    ASSERT_EQ(rig.mgr->RegisterCamera(combo.GetSafeHwnd()), OSCU_OK);
    ASSERT_EQ(rig.mgr->RegisterCamera(combo.GetSafeHwnd()), OSCU_OK);
    // The Pendric list is rescanned only when no Sensilo camera is listed.
    EXPECT_EQ(combo.items, (QStringList{QStringLiteral("MC-500 #1"), QStringLiteral("MC-500 #2")}));
    EXPECT_EQ(combo.GetCurSel(), 1); // the open Sensilo camera, not the Pendric index
    // One selection per call. If both lists selected their own index, the count would be 4 and the
    // later list would override the open camera.
    EXPECT_EQ(combo.selects, 2);
    // A stale handle is harmless.
    HWND stale = nullptr;
    {
        FakeCombo gone;
        stale = gone.GetSafeHwnd();
    }
    EXPECT_EQ(rig.mgr->RegisterCamera(stale), OSCU_OK);
}

TEST(CameraManager, RemoveCurrentCameraChoosesAgain)
{
    Rig rig({kCam1, kCam2});
    rig.mgr->ReflashCamera();
    rig.mgr->ChoiceCamera(1);
    rig.deviceLog.clear();
    // The second camera is open, so its entry goes and the choice falls on the one left, SL0005.1.
    ASSERT_EQ(rig.mgr->RemoveCurrentCamera(), OSCU_OK);
    int count = 0;
    rig.mgr->GetCameraCount(&count);
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(rig.deviceLog.contains(QStringLiteral("OpenEntry SL0005.1")));
    // Empty list: only chooses again, no camera.
    rig.mgr->RemoveCurrentCamera();
    // The call before this one removed the last entry, so this one starts from an empty list and
    // must still succeed.
    EXPECT_EQ(rig.mgr->RemoveCurrentCamera(), OSCU_OK);
    EXPECT_EQ(rig.mgr->State().mgr.cameraType, -1);
}

TEST(CameraManager, GuidAndChangeStubs)
{
    Rig rig;
    GUID g;
    g.Data1 = 42;
    g.Data2 = 7;
    EXPECT_EQ(rig.mgr->GetCameraGUID(&g), OSCU_OK);
    EXPECT_EQ(g.Data1, 42u) << "the record is the caller's";
    EXPECT_EQ(g.Data2, 7);
    int out = 3;
    EXPECT_EQ(rig.mgr->ChangeCamera(&out, "SL0005.1", 1), OSCU_ERROR);
    // Null pointers are accepted because the call is refused in any case.
    EXPECT_EQ(rig.mgr->ChangeCamera(nullptr, nullptr, 0), OSCU_ERROR);
    EXPECT_EQ(out, 3);
}

TEST(CameraManager, SavedFileNameBounds)
{
    Rig rig;
    QString name = QStringLiteral("keep");
    // With no saved names even index 0 is out of range.
    EXPECT_EQ(rig.mgr->GetSaveImageFileName(&name, 0), OSCU_ERROR);
    rig.mgr->StillCapture().AppendName(QStringLiteral("/p/a.tif"));
    rig.mgr->StillCapture().AppendName(QStringLiteral("/p/b.tif"));
    EXPECT_EQ(rig.mgr->GetSaveImageFileName(&name, -1), OSCU_ERROR);
    // Valid indices run from 0 to 1 for two names, so the count itself is already too high. Failed
    // reads leave the caller's string unchanged.
    EXPECT_EQ(rig.mgr->GetSaveImageFileName(&name, 2), OSCU_ERROR);
    EXPECT_EQ(name, QStringLiteral("keep"));
    EXPECT_EQ(rig.mgr->GetSaveImageFileName(&name, 1), OSCU_OK);
    EXPECT_EQ(name, QStringLiteral("/p/b.tif"));
}

TEST(CameraManager, CaptureStateIsSharedWithTheCaptureThread)
{
    // A capture thread appends names and ends while the caller reads them back
    // and copies the record out.
    Rig rig;
    CStillCaptureState& capture = rig.mgr->StillCapture();
    // Begin has to run before the thread starts. Otherwise the loop below could see capturing
    // still 0 and end before a single name was appended.
    capture.Begin();
    std::thread worker([&] {
        for (int i = 0; i < 200; ++i)
            capture.AppendName(QStringLiteral("/p/%1.tif").arg(i));
        capture.End();
    });
    CameraMgrParameter p;
    QString name;
    // Each pass copies the whole record while the worker writes, and the loop ends once End has
    // cleared the flag.
    while (rig.mgr->GetMgrParameter(&p) == OSCU_OK && p.capturing) {
        // The first name may not be there yet, so an error is allowed here. Once present it must
        // stay the first, however many names follow.
        if (rig.mgr->GetSaveImageFileName(&name, 0) == OSCU_OK) {
            EXPECT_EQ(name, QStringLiteral("/p/0.tif"));
        }
    }
    // Joining comes before the last checks, so all 200 names are in place, and before the locals
    // that the thread refers to go away.
    worker.join();
    EXPECT_EQ(rig.mgr->GetSaveImageFileName(&name, 199), OSCU_OK);
    EXPECT_EQ(name, QStringLiteral("/p/199.tif"));
    EXPECT_TRUE(capture.StopAndWait(std::chrono::milliseconds(0))) << "no capture runs";
    // Ending a capture keeps its names, as the read of index 199 shows; they go only when cleared.
    capture.ClearNames();
    EXPECT_EQ(rig.mgr->GetSaveImageFileName(&name, 0), OSCU_ERROR);
}

TEST(CameraManager, SettersWithoutDevice)
{
    Rig rig;
    EXPECT_EQ(rig.mgr->SetAELock(1), OSCU_OK);
    EXPECT_EQ(rig.mgr->SetMsgLock(1), OSCU_OK);
    EXPECT_EQ(rig.mgr->SetCapMsgLock(1), OSCU_OK);
    EXPECT_EQ(rig.mgr->ShowCross(1), OSCU_OK);
    EXPECT_EQ(rig.mgr->SetCrossColor(RGB(1, 2, 3)), OSCU_OK);
    // The target is stored even without a device. It is held at -30 or above, so -55.5 becomes
    // -30, and fractions are dropped, so 12.9 becomes 12.
    EXPECT_EQ(rig.mgr->SetTemperature(-55.5f), OSCU_OK);
    EXPECT_EQ(rig.mgr->Temperature().Target(), -30);
    EXPECT_EQ(rig.mgr->SetTemperature(12.9f), OSCU_OK);
    EXPECT_EQ(rig.mgr->Temperature().Target(), 12);
    CameraMgrParameter p;
    rig.mgr->GetMgrParameter(&p);
    EXPECT_EQ(p.aeLock, 1);
    // The two message locks come back under other names: SetMsgLock in lockShowAgain and
    // SetCapMsgLock in lockShowAgain1.
    EXPECT_EQ(p.lockShowAgain, 1);
    EXPECT_EQ(p.lockShowAgain1, 1);
    COLORREF c = 0;
    rig.mgr->GetCrossColor(&c);
    EXPECT_EQ(c, RGB(1, 2, 3));

    CaptureConfig cfg;
    cfg.count = 9;
    rig.mgr->StillCapture().Begin();
    // A running capture blocks this setter, and the stored count stays at its default of 1.
    EXPECT_EQ(rig.mgr->SetCameraCaptureConfig(&cfg), OSCU_ERROR);
    EXPECT_EQ(rig.mgr->State().mgr.capture.count, 1u);
    rig.mgr->GetMgrParameter(&p);
    EXPECT_EQ(p.capturing, 1);
    // This setter takes the same record but is not blocked, so the count changes to 9 while the
    // capture is still marked as running.
    EXPECT_EQ(rig.mgr->SetCapParameter(&cfg), OSCU_OK);
    EXPECT_EQ(rig.mgr->State().mgr.capture.count, 9u);
    rig.mgr->StillCapture().End();
    rig.mgr->GetMgrParameter(&p);
    EXPECT_EQ(p.capturing, 0);
}

TEST(CameraManager, TeamReadAndSaveReportSuccess)
{
    Rig rig({kCam1});
    // The missing device is reported first, although index 0 would be invalid as well. The same
    // index gives OSCU_BAD_INDEX once a camera is open.
    EXPECT_EQ(rig.mgr->ReadParamterTeam(0), OSCU_ERROR); // no device
    EXPECT_EQ(rig.mgr->SaveParamterTeam(0), OSCU_ERROR);
    rig.mgr->ReflashCamera();
    EXPECT_EQ(rig.mgr->ReadParamterTeam(0), OSCU_BAD_INDEX); // no teams yet
    EXPECT_EQ(rig.mgr->SaveParamterTeam(-1), OSCU_BAD_INDEX);
    rig.mgr->State().mgr.teamCount = 2;
    // Team 1 now points to slot 7, so the checks can tell a team index from a slot number.
    rig.mgr->State().mgr.teamSlot[1] = 7;
    rig.mgr->State().mgr.resPreview = 2;
    rig.mgr->State().params.awbState = 1;
    rig.deviceLog.clear();
    // Saving sends the slot number to the device and copies the current resolution and white
    // balance state into the team's own entries.
    EXPECT_EQ(rig.mgr->SaveParamterTeam(1), OSCU_OK);
    EXPECT_TRUE(rig.deviceLog.contains(QStringLiteral("SaveParameter 7")));
    EXPECT_EQ(rig.mgr->State().mgr.teamResPreview[1], 2);
    EXPECT_EQ(rig.mgr->State().mgr.teamWbState[1], 1);
    // With a teamCount of 2 the valid indices are 0 and 1.
    EXPECT_EQ(rig.mgr->SaveParamterTeam(2), OSCU_BAD_INDEX);

    // Written straight into the team entry, so a 1 that arrives in the device and the parameters
    // must have come from there.
    rig.mgr->State().mgr.teamAeState[1] = 1;
    rig.deviceLog.clear();
    EXPECT_EQ(rig.mgr->ReadParamterTeam(1), OSCU_OK);
    EXPECT_TRUE(rig.deviceLog.contains(QStringLiteral("ReadParameter 7")));
    EXPECT_TRUE(rig.deviceLog.contains(QStringLiteral("SetAeState 1")));
    // currentTeam holds the slot number 7 and not the index 1 that was passed in.
    EXPECT_EQ(rig.mgr->State().params.currentTeam, 7);
    EXPECT_EQ(rig.mgr->State().params.aeState, 1);
}

} // namespace
