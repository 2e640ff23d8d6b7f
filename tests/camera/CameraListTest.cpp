/*
 * Checks the camera lists behind the manager: how USB ids become a model and sensor kind, how SDK
 * device names become display names, and how the current index behaves when entries come and go. A
 * scripted SDK supplies the devices, and a list shows them only after Rescan has read them.
 * Entries keep the raw SDK name beside the display name, and removal matches the raw one. The
 * current index is plain state that a rescan does not correct, so Current can be null.
 */
#include "CameraList.h"
#include "FakeDevice.h"

#include "sdk/UsbIds.h"

#include <gtest/gtest.h>

namespace {

// Hands the scripted SDK over to the list and scans once, so tests start with filled entries. The
// SDK is out of reach afterwards; a test that changes its devices later builds the list itself and
// keeps a pointer.
std::unique_ptr<CSensiloCameraList> SensiloList(std::vector<FakeSdk::Dev> devices)
{
    auto list = std::make_unique<CSensiloCameraList>(std::make_unique<FakeSdk>(std::move(devices)));
    list->Rescan();
    return list;
}

TEST(CameraList, SensiloClassificationTable)
{
    struct Row {
        int vendor, product, model, kind;
    };
    // Vendor and product have to match as a pair. The rows at the end use known halves in wrong
    // pairs, and each must give model -1 with no sensor kind.
    const Row rows[] = {
        {USB_VID_FIRST, USB_PID_MODEL_5, 5, SENSOR_KIND_CMOS},
        {USB_VID_FIRST, USB_PID_DRIVER_5, 5, SENSOR_KIND_CMOS},
        {USB_VID_FIRST, USB_PID_DRIVER_3, 3, SENSOR_KIND_CMOS},
        {USB_VID_FIRST, USB_PID_DRIVER_2, 2, SENSOR_KIND_CMOS},
        {USB_VID_FIRST, USB_PID_MODEL_1, 1, SENSOR_KIND_CMOS},
        {USB_VID_FIRST, USB_PID_MODEL_23, 23, SENSOR_KIND_CMOS},
        {USB_VID_FIRST, USB_PID_MODEL_7, 7, SENSOR_KIND_CCD},
        {USB_VID_FIRST, USB_PID_MODEL_25, 25, SENSOR_KIND_CCD},
        {USB_VID_SECOND, USB_PID_MODEL_5B, 5, SENSOR_KIND_CMOS},
        {USB_VID_SECOND, USB_PID_MODEL_30, 30, SENSOR_KIND_CMOS},
        {USB_VID_SECOND, USB_PID_MODEL_32, 32, SENSOR_KIND_HD},
        {USB_VID_THIRD, USB_PID_MODEL_28, 28, SENSOR_KIND_HD},
        {USB_VID_THIRD, USB_PID_MODEL_34, 34, SENSOR_KIND_HD},
        // Known vendor, product not in its rows; product of another vendor's row.
        {USB_VID_FIRST, USB_PID_MODEL_30, -1, SENSOR_KIND_NONE},
        {USB_VID_SECOND, USB_PID_MODEL_7, -1, SENSOR_KIND_NONE},
        {USB_VID_THIRD, USB_PID_MODEL_5, -1, SENSOR_KIND_NONE},
        {USB_VID_PENDRIC, USB_PID_MODEL_29, -1, SENSOR_KIND_NONE},
        {0x1234, USB_PID_MODEL_5, -1, SENSOR_KIND_NONE},
    };
    for (const Row& r : rows) {
        const ModelClass mc = ClassifySensilo(r.vendor, r.product);
        // The ids are printed in hex on failure, the form in which USB ids are usually written.
        EXPECT_EQ(mc.modelId, r.model) << std::hex << r.vendor << ":" << r.product;
        EXPECT_EQ(mc.sensorKind, r.kind) << std::hex << r.vendor << ":" << r.product;
    }
    // The model id comes from the table and not from the number in the constant's name: this
    // product gives model 27. The Sensilo classifier rejects the same pair above, so the two
    // classifiers do not overlap on it.
    EXPECT_EQ(ClassifyPendric(USB_VID_PENDRIC, USB_PID_MODEL_29).modelId, 27);
    EXPECT_EQ(ClassifyPendric(USB_VID_PENDRIC, USB_PID_MODEL_29).sensorKind, SENSOR_KIND_HD);
    EXPECT_EQ(ClassifyPendric(USB_VID_PENDRIC, USB_PID_MODEL_28).modelId, -1);
    EXPECT_EQ(ClassifyPendric(USB_VID_THIRD, USB_PID_MODEL_29).modelId, -1);
}

TEST(CameraList, DisplayNameSuffixRules)
{
    // The number after the last dot becomes the "#" suffix and the part just before it selects the
    // name, so "a.b.SL0016.7" gives SL0016 and #7. A name without a dot counts as #1.
    auto listPtr = SensiloList({
        {QStringLiteral("SL0016"), USB_VID_FIRST, USB_PID_MODEL_16},
        {QStringLiteral("a.b.SL0016.7"), USB_VID_FIRST, USB_PID_MODEL_16},
        {QStringLiteral("SL0016.2"), USB_VID_FIRST, USB_PID_MODEL_16},
        {QStringLiteral("odd.3"), USB_VID_FIRST, 0x7777},
    });
    CSensiloCameraList& list = *listPtr;
    ASSERT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list.entries[0].displayName, QStringLiteral("MC-600 #1"));
    EXPECT_EQ(list.entries[1].displayName, QStringLiteral("MC-600 #7"));
    EXPECT_EQ(list.entries[2].displayName, QStringLiteral("MC-600 #2"));
    // An unknown product stays in the list with model -1, and its ".3" does not reach the display
    // name.
    EXPECT_EQ(list.entries[3].displayName, QStringLiteral("Unknown Device"));
    EXPECT_EQ(list.entries[3].modelId, -1);
    // The full SDK name is kept unchanged, leading parts included.
    EXPECT_EQ(list.entries[1].sdkDeviceName, QStringLiteral("a.b.SL0016.7"));
    EXPECT_EQ(list.entries[1].vendorId, USB_VID_FIRST);
    EXPECT_EQ(list.entries[1].productId, USB_PID_MODEL_16);
}

TEST(CameraList, ModelOneHasTwoNames)
{
    // Both devices have the same USB ids and thus the same model, so only the SDK name can
    // separate them: the trailing X selects the second display name.
    auto listPtr = SensiloList({
        {QStringLiteral("SL0001.1"), USB_VID_FIRST, USB_PID_MODEL_1},
        {QStringLiteral("SL0001X.4"), USB_VID_FIRST, USB_PID_MODEL_1},
    });
    CSensiloCameraList& list = *listPtr;
    EXPECT_EQ(list.entries[0].displayName, QStringLiteral("MC-130 #1"));
    EXPECT_EQ(list.entries[1].displayName, QStringLiteral("MC-130E #4"));
}

TEST(CameraList, RemoveByName)
{
    auto listPtr = SensiloList({
        {QStringLiteral("A.1"), USB_VID_FIRST, USB_PID_MODEL_5},
        {QStringLiteral("B.1"), USB_VID_FIRST, USB_PID_MODEL_5},
        {QStringLiteral("C.1"), USB_VID_FIRST, USB_PID_MODEL_5},
    });
    CSensiloCameraList& list = *listPtr;
    // Index 2 points at C.1, the last entry.
    list.currentIndex = 2;
    list.RemoveByName(QStringLiteral("X.1")); // not listed: nothing changes
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.currentIndex, 2);
    list.RemoveByName(QStringLiteral("b.1")); // exact, case-sensitive
    EXPECT_EQ(list.GetCount(), 3);
    list.RemoveByName(QStringLiteral("B.1")); // another entry: index kept
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.currentIndex, 2);
    // C.1 moved from position 2 to 1 when B.1 went, and removal does not shift the index, so the
    // test points at it again before removing it.
    list.currentIndex = 1;
    list.RemoveByName(QStringLiteral("C.1")); // the current one: back to 0
    EXPECT_EQ(list.currentIndex, 0);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.entries[0].sdkDeviceName, QStringLiteral("A.1"));
}

TEST(CameraList, RescanKeepsCurrentIndex)
{
    auto sdk = std::make_unique<FakeSdk>(std::vector<FakeSdk::Dev>{
        {QStringLiteral("A.1"), USB_VID_FIRST, USB_PID_MODEL_5},
        {QStringLiteral("A.2"), USB_VID_FIRST, USB_PID_MODEL_5}});
    // The list takes ownership in the next statement. This pointer stays usable while the list
    // holds the SDK and lets the test change the devices between two scans.
    FakeSdk* raw = sdk.get();
    CSensiloCameraList list(std::move(sdk));
    list.Rescan();
    list.currentIndex = 1;
    raw->devices.clear();
    list.Rescan();
    EXPECT_EQ(list.GetCount(), 0);
    // The index survives although nothing is listed, so it can lie outside the entries. Current
    // answers null then, and callers have to check for that.
    EXPECT_EQ(list.currentIndex, 1);
    EXPECT_EQ(list.Current(), nullptr);
}

TEST(CameraList, InitSdkUsesTheDataFolder)
{
    auto sdk = std::make_unique<FakeSdk>();
    FakeSdk* raw = sdk.get();
    CSensiloCameraList list(std::move(sdk));
    EXPECT_EQ(list.InitSdk(), 0);
    // Only the end of the path is compared, because the part before it depends on the user's
    // machine. The trailing slash belongs to the expected folder.
    EXPECT_TRUE(raw->lastFolder.endsWith(QStringLiteral("/Lumiqo/"))) << raw->lastFolder.toStdString();
}

TEST(CameraList, FillComboBoxTwiceListsOnce)
{
    auto listPtr = SensiloList({
        {QStringLiteral("A.1"), USB_VID_FIRST, USB_PID_MODEL_5},
        {QStringLiteral("A.2"), USB_VID_FIRST, USB_PID_MODEL_5},
    });
    CSensiloCameraList& list = *listPtr;
    list.currentIndex = 1;
    FakeCombo combo;
    list.FillComboBox(combo.GetSafeHwnd());
    // The second fill must replace or skip the existing rows; plain appending would leave four.
    list.FillComboBox(combo.GetSafeHwnd());
    EXPECT_EQ(combo.items, (QStringList{QStringLiteral("MC-500 #1"), QStringLiteral("MC-500 #2")}));
    // Filling also selects the list's current index.
    EXPECT_EQ(combo.GetCurSel(), 1);
}

TEST(CameraList, GuidRecordIsLeftAsItWasAndChangeRefused)
{
    CSensiloCameraList list(std::make_unique<FakeSdk>());
    GUID g;
    // Recognisable values show whether the call writes to the record.
    g.Data1 = 0xDEADBEEF;
    g.Data4[7] = 9;
    list.GetCameraGUID(&g);
    EXPECT_EQ(g.Data1, 0xDEADBEEFu) << "the record is the caller's";
    EXPECT_EQ(g.Data4[7], 9);
    int out = 5;
    // A refusal answers 0 and leaves the output at its old value, so a caller must look at the
    // result before using the index.
    EXPECT_EQ(list.ChangeCamera(&out, "x", 1), 0);
    EXPECT_EQ(out, 5);
}

} // namespace
