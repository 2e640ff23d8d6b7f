// The hot-plug listener over the scripted library and a fake source of USB device
// events: the camera-type table, the device path and its ids, the events that reach
// the frame (driver cameras with and without a listed camera, unknown devices,
// interfaces and other actions), registration and its failure, and the end of the
// source with the listener.
#include "CameraDeviceListener.h"
#include "ShellFixture.h"

#include "app/ShellMessages.h"

namespace {

using testsupport::MessageSpy;

// Only vendor A170 has types here, and -1 answers everything else, empty ids included. The number
// in a type's name is the product id's last byte in decimal: 010B gives 11 and 0114 gives 20. The
// row with 010c and a170 keeps the match free of letter case.
TEST(CameraTypeFromIdsTest, DriverFamiliesOfTheOlderVendorOnly)
{
    struct Row {
        const char* product;
        const char* vendor;
        int type;
    } rows[] = {
        {"0105", "A170", CAMERA_TYPE_DRIVER_5}, {"010B", "A170", CAMERA_TYPE_DRIVER_11},
        {"010c", "a170", CAMERA_TYPE_DRIVER_12}, {"010D", "A170", CAMERA_TYPE_DRIVER_13},
        {"0101", "A170", CAMERA_TYPE_DRIVER_1}, {"0102", "A170", CAMERA_TYPE_DRIVER_2},
        {"0114", "A170", CAMERA_TYPE_DRIVER_20}, {"0103", "A170", CAMERA_TYPE_DRIVER_3},
        {"0107", "A170", CAMERA_TYPE_DRIVER_7}, {"0108", "A170", CAMERA_TYPE_DRIVER_8},
        {"0109", "A170", CAMERA_TYPE_DRIVER_9},
        {"0105", "A171", -1}, // another vendor
        {"0201", "A170", -1}, // an SDK camera: found by its SDK, not here
        {"", "", -1},
        {"0105", "", -1},
    };
    // The product comes first and the vendor second, the reverse of their order in a device path.
    for (const Row& r : rows)
        EXPECT_EQ(CCameraDeviceListener::CameraTypeFromIds(QString::fromLatin1(r.product), QString::fromLatin1(r.vendor)), r.type)
            << r.product << " " << r.vendor;
}

// The event's product field is vendor/product/release in hex without leading zeros. The path built
// from it carries both ids in upper case and four digits, followed by the sysfs path, and
// DeviceIdsFromPath reads the ids back out of such a path.
TEST(DevicePathTest, PathFromTheProductAndIdsFromThePath)
{
    UsbDeviceEvent e{"add", "usb_device", "a170/105/100", "/sys/devices/pci0000:00/usb1/1-2"};
    EXPECT_EQ(UsbDevicePath(e), QStringLiteral("USB\\VID_A170&PID_0105\\/sys/devices/pci0000:00/usb1/1-2"));
    e.product = QStringLiteral("781/5567/100"); // a USB stick: padded to four digits
    EXPECT_EQ(UsbDevicePath(e), QStringLiteral("USB\\VID_0781&PID_5567\\/sys/devices/pci0000:00/usb1/1-2"));
    // Nothing at all, a single field, digits that are not hex and an id of five digits: each gives
    // an empty path, not a half-filled one.
    for (const char* bad : {"", "a170", "zz/105/1", "12345/1/1"}) {
        e.product = QString::fromLatin1(bad);
        EXPECT_TRUE(UsbDevicePath(e).isEmpty()) << bad;
    }

    QString vendor, product;
    // Lower-case markers are found too, and the ids come out in upper case.
    DeviceIdsFromPath(QStringLiteral("usb\\vid_a170&pid_010b\\x"), vendor, product);
    EXPECT_EQ(vendor, QStringLiteral("A170"));
    EXPECT_EQ(product, QStringLiteral("010B"));
    // Without the markers the ids are empty, never read from elsewhere in the path.
    DeviceIdsFromPath(QStringLiteral("ACPI\\PNP0A08\\VID_"), vendor, product);
    // Both strings still held A170 and 010B from the call before, so empty ids show that the
    // function clears its outputs when it finds nothing.
    EXPECT_TRUE(vendor.isEmpty());
    EXPECT_TRUE(product.isEmpty());
}

// Events delivered by the test; counts its starts and stops.
class FakeSource : public IUsbDeviceEventSource {
public:
    // Kept outside the source because the listener owns the source and may destroy it; the counts
    // can still be read afterwards.
    struct Log {
        int starts = 0;
        int stops = 0;
        // Set by a successful Start and emptied by Stop, so a filled sink means that the source is
        // running.
        std::function<void(const UsbDeviceEvent&)> sink;
        // Makes Start fail after it has been counted, without keeping the sink.
        bool refuse = false;
    };
    explicit FakeSource(Log& log) : m_log(log) {}
    bool Start(std::function<void(const UsbDeviceEvent&)> sink) override
    {
        ++m_log.starts;
        if (m_log.refuse) return false;
        m_log.sink = std::move(sink);
        return true;
    }
    void Stop() override
    {
        ++m_log.stops;
        // Drops the listener's callback, so an event delivered after the stop fails in Deliver
        // instead of reaching a listener that may be gone.
        m_log.sink = nullptr;
    }

private:
    // Not owned: the Log must outlive the source.
    Log& m_log;
};

class DeviceListenerTest : public ShellTest {
protected:
    // Clears the library calls made while the frame was built and only then sets the listener, so
    // that a test sees the calls of the registration itself.
    CMainFrame& FrameWithFakeSource()
    {
        CMainFrame& f = MakeFrame();
        fakeoscura::ClearCalls();
        auto listener = std::make_unique<CCameraDeviceListener>([this] { return std::make_unique<FakeSource>(log); });
        f.SetDeviceListener(std::move(listener));
        return f;
    }
    // Calls the sink directly, so the listener has handled the event when this returns; messages
    // it posts to the frame still need the event loop. A failed ASSERT leaves only this helper,
    // not the test that called it.
    void Deliver(const char* action, const char* product, const char* devType = "usb_device")
    {
        ASSERT_TRUE(log.sink);
        // The event takes the device type before the product, while Deliver's parameters have them
        // the other way round.
        log.sink(UsbDeviceEvent{QString::fromLatin1(action), QString::fromLatin1(devType), QString::fromLatin1(product),
                                QStringLiteral("/sys/devices/usb1/1-1")});
    }
    FakeSource::Log log;
};

// Ids with a driver type never ask the library to change cameras: they post their type with lParam
// 0, and only while no camera is listed. Other devices go through OscuChangeCamera and post with
// lParam 1, carrying the camera's index or -1 when the library answers 0.
TEST_F(DeviceListenerTest, EventsBecomeCameraMessagesForTheFrame)
{
    CMainFrame& f = FrameWithFakeSource();
    ASSERT_EQ(log.starts, 1);
    EXPECT_EQ(fakeoscura::CountOf("OscuGetCameraGUID"), 1) << "the class comes from the library";

    struct Row {
        const char* what;
        const char* action;
        const char* product;
        const char* devType;
        int listed;        // cameras the library lists
        int changeResult;  // OscuChangeCamera's answer
        UINT message;      // 0: nothing posted
        // A driver type when lParam is 0, a camera index or -1 when lParam is 1.
        int wParam;
        LPARAM lParam;
        int changeCalls;
    } rows[] = {
        {"driver camera plugged in, none listed", "add", "a170/105/100", "usb_device", 0, 0, WM_CAMERA_ARRIVED, CAMERA_TYPE_DRIVER_5, 0, 0},
        {"driver camera plugged in, one listed", "add", "a170/105/100", "usb_device", 1, 0, 0, 0, 0, 0},
        {"driver camera pulled out, none listed", "remove", "A170/10B/1", "usb_device", 0, 0, WM_CAMERA_REMOVED, CAMERA_TYPE_DRIVER_11, 0, 0},
        {"unknown device, library refuses", "add", "781/5567/100", "usb_device", 1, 0, WM_CAMERA_ARRIVED, -1, 1, 1},
        {"unknown device, library lists it", "add", "a170/201/100", "usb_device", 1, 1, WM_CAMERA_ARRIVED, 3, 1, 1},
        {"unknown device pulled out", "remove", "781/5567/100", "usb_device", 1, 0, WM_CAMERA_REMOVED, -1, 1, 1},
        {"an interface of a camera", "add", "a170/105/100", "usb_interface", 0, 0, 0, 0, 0, 0},
        {"another action", "bind", "a170/105/100", "usb_device", 0, 0, 0, 0, 0, 0},
        {"no ids", "add", "", "usb_device", 0, 0, 0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        fakeoscura::ClearCalls();
        fakeoscura::SetCameraCount(r.listed);
        fakeoscura::SetResult("OscuChangeCamera", r.changeResult);
        // Scripted for every row but expected only where OscuChangeCamera answers 1; the rows with
        // answer 0 expect -1, so the index must not be used after a refusal.
        fakeoscura::SetChangedCameraIndex(3);
        MessageSpy spy(f.GetSafeHwnd());
        Deliver(r.action, r.product, r.devType);
        const auto posted = spy.Messages();
        std::vector<testsupport::RecordedMessage> cameraMessages;
        for (const auto& m : posted)
            if (m.message == WM_CAMERA_ARRIVED || m.message == WM_CAMERA_REMOVED) cameraMessages.push_back(m);
        if (r.message == 0) {
            EXPECT_TRUE(cameraMessages.empty());
            // Tells two kinds of silence apart. A plugged-in driver camera with one already listed
            // still gives the frame one WM_DEVICECHANGE, while an interface, another action or an
            // event without ids gives none.
            EXPECT_EQ(spy.Count(WM_DEVICECHANGE), r.devType == std::string("usb_device") && *r.product && r.action == std::string("add") ? 1 : 0);
        } else {
            ASSERT_EQ(cameraMessages.size(), 1u);
            EXPECT_EQ(cameraMessages[0].message, r.message);
            // wParam is unsigned, so the casts bring a posted -1 back as -1.
            EXPECT_EQ(static_cast<int>(static_cast<LPARAM>(cameraMessages[0].wParam)), r.wParam);
            EXPECT_EQ(cameraMessages[0].lParam, r.lParam);
        }
        EXPECT_EQ(fakeoscura::CountOf("OscuChangeCamera"), r.changeCalls);
        if (r.changeCalls) {
            // Argument 1 is the device path, and argument 2 is 1 for an arrival and 0 for a
            // removal.
            const auto call = fakeoscura::Calls()[fakeoscura::IndexOf("OscuChangeCamera")];
            EXPECT_TRUE(call.args[1].startsWith(QStringLiteral("USB\\VID_"))) << call.args[1].toStdString();
            EXPECT_EQ(call.args[2], r.action == std::string("add") ? "1" : "0");
        }
        // Lets the frame handle this row's messages while its scripted answers still stand, so
        // that none spill into the next row.
        testsupport::PumpEvents(5);
    }
}

TEST_F(DeviceListenerTest, LowerCaseIdsInThePathAreMatchedAllTheSame)
{
    CMainFrame& f = FrameWithFakeSource();
    fakeoscura::SetCameraCount(0);
    MessageSpy spy(f.GetSafeHwnd());
    DeviceInterfaceBroadcast record;
    record.name = QStringLiteral("usb\\vid_a170&pid_010c\\5&1a2b");
    CCameraDeviceListener* listener = static_cast<CCameraDeviceListener*>(f.DeviceListener());
    // The record travels as a plain address and has to live until the call returns.
    EXPECT_EQ(listener->OnDeviceChange(DBT_DEVICEARRIVAL, reinterpret_cast<std::uintptr_t>(&record)), 0);
    ASSERT_EQ(spy.Count(WM_CAMERA_ARRIVED), 1);
    EXPECT_EQ(spy.MessagesOf(WM_CAMERA_ARRIVED)[0].wParam, WPARAM(CAMERA_TYPE_DRIVER_12));

    // Other events and other broadcast types are not looked at.
    spy.Clear();
    // The record still names a camera that was accepted above, so the event code alone must turn
    // this call away.
    EXPECT_EQ(listener->OnDeviceChange(0x0007, reinterpret_cast<std::uintptr_t>(&record)), 0);
    record.deviceType = 2;
    EXPECT_EQ(listener->OnDeviceChange(DBT_DEVICEARRIVAL, reinterpret_cast<std::uintptr_t>(&record)), 0);
    // A zero address has to be caught before the record is read.
    EXPECT_EQ(listener->OnDeviceChange(DBT_DEVICEARRIVAL, 0), 0);
    EXPECT_EQ(spy.Count(WM_CAMERA_ARRIVED), 0);
}

// Follows the whole way: product 107 is padded to 0107 and becomes driver type 7, the message is
// posted, and the frame opens that type once the event loop runs.
TEST_F(DeviceListenerTest, ADriverCameraPluggedInWithNoneListedIsOpenedByTheFrame)
{
    CMainFrame& f = FrameWithFakeSource();
    fakeoscura::SetCameraCount(0);
    fakeoscura::ClearCalls();
    Deliver("add", "a170/107/1");
    testsupport::PumpEvents(20);
    const int set = fakeoscura::IndexOf("OscuSetCamera");
    ASSERT_GE(set, 0);
    EXPECT_EQ(fakeoscura::Calls()[set].args, QStringList{QString::number(CAMERA_TYPE_DRIVER_7)});
    (void)f;
}

TEST_F(DeviceListenerTest, AnUnrelatedUsbDeviceChangesNothing)
{
    FakeMainControl control;
    // Added before the frame is made, since the hook links the control while the shell is being
    // created.
    AddShellCreationHook([&](IShellFrame& f) { f.Links().mainControl = &control; });
    CMainFrame& f = FrameWithFakeSource();
    fakeoscura::SetCameraCount(1);
    fakeoscura::SetResult("OscuChangeCamera", 0); // the library knows no such camera
    fakeoscura::ClearCalls();
    control.calls.clear();
    // Both events do post messages, with index -1; the frame must take that as no camera and leave
    // its list, its controls and the user alone.
    Deliver("add", "781/5567/100");
    Deliver("remove", "781/5567/100");
    testsupport::PumpEvents(20);
    EXPECT_EQ(fakeoscura::CountOf("OscuSetCamera"), 0);
    EXPECT_EQ(fakeoscura::CountOf("OscuRegisterCamera"), 0) << "the camera list stays";
    EXPECT_TRUE(control.calls.isEmpty());
    EXPECT_TRUE(testsupport::Ui().MessageTexts().isEmpty());
    (void)f;
}

TEST_F(DeviceListenerTest, RegistrationFailureIsReportedAndTheSourceEndsWithTheListener)
{
    CMainFrame& f = MakeFrame();
    // Set before the listener is handed over, because SetDeviceListener registers it at once.
    log.refuse = true;
    f.SetDeviceListener(std::make_unique<CCameraDeviceListener>([this] { return std::make_unique<FakeSource>(log); }));
    EXPECT_EQ(testsupport::Ui().MessageTexts(), QStringList{"Register Camera Listen make a error, Register Fail!"});
    testsupport::Ui().Clear();
    f.SetDeviceListener(nullptr);
    EXPECT_TRUE(testsupport::Ui().MessageTexts().isEmpty()) << "nothing registered, nothing to end";

    // A listener destroyed without unregistering ends its source all the same.
    FakeSource::Log own;
    {
        CCameraDeviceListener listener([&own] { return std::make_unique<FakeSource>(own); });
        listener.Register(f.GetSafeHwnd());
        ASSERT_TRUE(listener.IsRegistered());
        ASSERT_TRUE(own.sink);
    }
    EXPECT_EQ(own.stops, 1);
    EXPECT_FALSE(own.sink);

    // Unregister ends it once.
    FakeSource::Log third;
    CCameraDeviceListener listener([&third] { return std::make_unique<FakeSource>(third); });
    listener.Register(f.GetSafeHwnd());
    // The count is read while the listener still lives, so the one stop is Unregister's own and
    // not the destructor's.
    listener.Unregister();
    EXPECT_FALSE(listener.IsRegistered());
    EXPECT_EQ(third.stops, 1);
}

TEST_F(DeviceListenerTest, TheFrameMakesAListenerOfItsOwnAndEndsItAtClose)
{
    CMainFrame& f = FrameWithFakeSource();
    EXPECT_NE(f.DeviceListener(), nullptr);
    // The close has finished when close() returns, so the checks below need no event loop.
    f.close();
    EXPECT_TRUE(f.IsCloseFinished());
    EXPECT_EQ(f.DeviceListener(), nullptr);
    EXPECT_EQ(log.stops, 1);
}

} // namespace
