// Which cameras the simulation presents, how the SDKs enumerate them, hot-plug.
#include "SimTestSupport.h"

#include "sdk/UsbIds.h"

#include <cstdlib>

namespace {

// Builds simulated camera lists from spec strings and checks how the two SDK enumerations and the
// plain USB list report them. A test sets its list with Use, or through the environment and
// ResetAll, then reads back counts, names and ids. The text from DeviceName or HdDeviceName is the
// key for later calls, so it is fetched after the list is set. Unplug, Plug and ExitDevice then
// change what is visible.
class CameraSet : public SimTest {};

TEST_F(CameraSet, EmptySpecGivesOneSensiloCamera)
{
    Use("");
    ASSERT_EQ(sensilo::DeviceCount(), 1);
    EXPECT_EQ(pendric::HdDeviceCount(), 0);
    const char* dev = sensilo::DeviceName(0);
    ASSERT_NE(dev, nullptr);
    EXPECT_STREQ(dev, "SL0005.1");
    EXPECT_EQ(sensilo::DeviceVendor(dev), USB_VID_FIRST);
    EXPECT_EQ(sensilo::DeviceProduct(dev), USB_PID_MODEL_5);
    EXPECT_EQ(sensilo::DeviceName(1), nullptr);
    EXPECT_TRUE(sdksim::UsbDevices().empty());
}

TEST_F(CameraSet, EnvironmentDecidesAtStart)
{
    ::setenv("LUMIQO_SIM_CAMERAS", "pendric:27,usb:7", 1);
    // The variable is read during this reset, since it is unset right after and the counts below
    // still follow it.
    sdksim::ResetAll();
    ::unsetenv("LUMIQO_SIM_CAMERAS");
    // Enumeration counts nothing before InitDevice, so both SDKs are started by hand after the
    // reset.
    sensilo::InitDevice("/tmp/");
    pendric::HdInitDevice("/tmp/");
    EXPECT_EQ(sensilo::DeviceCount(), 0);
    ASSERT_EQ(pendric::HdDeviceCount(), 1);
    EXPECT_EQ(pendric::HdDeviceVendor(pendric::HdDeviceName(0)), USB_VID_PENDRIC);
    EXPECT_EQ(pendric::HdDeviceProduct(pendric::HdDeviceName(0)), USB_PID_MODEL_29);
    ASSERT_EQ(sdksim::UsbDevices().size(), 1u);
    EXPECT_EQ(sdksim::UsbDevices()[0].productId, USB_PID_DRIVER_7);
}

TEST_F(CameraSet, SyntaxTable)
{
    struct Case {
        const char* spec;
        std::vector<std::string> sensiloNames;
        int pendric;
        int usb;
    };
    // Generated names pad the number to four digits and count equal models: two "sensilo:16" give
    // SL0016.1 and SL0016.2. A text after "=" replaces the whole name, and a hex pair is written
    // into it without the 0x.
    const Case cases[] = {
        {"none", {}, 0, 0},
        {"sensilo:16,sensilo:16", {"SL0016.1", "SL0016.2"}, 0, 0},
        {"sensilo:1=SL0001X.4", {"SL0001X.4"}, 0, 0},
        {" sensilo:30 , usb:5 ", {"SL0030.1"}, 0, 1},
        {"sensilo:0xA170:0x02FF", {"SLXA17002FF.1"}, 0, 0},
        {"pendric:27,pendric:0xA1D0:0x021C", {}, 2, 0},
        {"usb:0xa170:0x0101:off,usb:20", {}, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spec);
        Use(c.spec);
        ASSERT_EQ(sensilo::DeviceCount(), int(c.sensiloNames.size()));
        for (std::size_t i = 0; i < c.sensiloNames.size(); ++i)
            EXPECT_EQ(sensilo::DeviceName(int(i)), c.sensiloNames[i]);
        EXPECT_EQ(pendric::HdDeviceCount(), c.pendric);
        EXPECT_EQ(int(sdksim::UsbDevices().size()), c.usb);
    }
    // An entry marked off still counts in the list, as the table shows, but reports itself as not
    // connected.
    Use("usb:0xa170:0x0101:off");
    EXPECT_FALSE(sdksim::UsbDevices()[0].connected);
    Use("sensilo:0xA170:0x02FF");
    EXPECT_EQ(sensilo::DeviceProduct(sensilo::DeviceName(0)), 0x02FF);
}

TEST_F(CameraSet, BadSpecsAreRefusedAndLeaveTheSet)
{
    Use("sensilo:16");
    for (const char* bad : {"foo:1", "sensilo:99", "sensilo", "sensilo:0xA170", "usb:4", "sensilo:5=a,sensilo:6=a",
                            "sensilo:5=", "pendric:27:x"}) {
        std::string error;
        EXPECT_FALSE(sdksim::SetCameras(bad, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
    // A refused spec must not be applied even in part: "sensilo:5=a,sensilo:6=a" fails only at its
    // second entry, yet SL0016.1 is still the one camera.
    ASSERT_EQ(sensilo::DeviceCount(), 1);
    EXPECT_STREQ(sensilo::DeviceName(0), "SL0016.1");
}

TEST_F(CameraSet, EnumerationNeedsInitDevice)
{
    Use("sensilo:5,pendric:27");
    EXPECT_EQ(sensilo::ExitDevice(), SDK_OK);
    EXPECT_EQ(sensilo::DeviceCount(), 0);
    EXPECT_EQ(sensilo::DeviceName(0), nullptr);
    EXPECT_EQ(pendric::HdDeviceCount(), 1);   // the other SDK is untouched
    sensilo::InitDevice("/tmp/");
    EXPECT_EQ(sensilo::DeviceCount(), 1);
}

TEST_F(CameraSet, FamiliesDoNotShareDeviceNames)
{
    Use("sensilo:5,pendric:27");
    const char* sensiloName = sensilo::DeviceName(0);
    const char* pendricName = pendric::HdDeviceName(0);
    EXPECT_EQ(pendric::HdResumeDevice(sensiloName), SDK_ERR_NO_DEVICE);
    EXPECT_EQ(sensilo::ResumeDevice(pendricName), SDK_ERR_NO_DEVICE);
    EXPECT_EQ(sensilo::DeviceVendor("nothing"), -1);
    EXPECT_EQ(sensilo::GetResolutionCount(nullptr), 0);
}

TEST_F(CameraSet, UnplugEndsTheStreamWithReadErrors)
{
    Use("sensilo:5,sensilo:5");
    const std::string second = sensilo::DeviceName(1);
    std::vector<std::uint8_t> raw = Grab(second.c_str());
    ASSERT_TRUE(sdksim::Unplug(second));
    EXPECT_EQ(sensilo::DeviceCount(), 1);
    // After the unplug a grab gives a read error while a setter gives no device, so callers must
    // handle both codes.
    EXPECT_EQ(sensilo::GetRawData(raw.data(), int(raw.size()), second.c_str()), SDK_RAW_READ_ERROR);
    EXPECT_EQ(sensilo::SetResolution(0, second.c_str()), SDK_ERR_NO_DEVICE);
    EXPECT_FALSE(sdksim::Unplug(second));

    // The new camera takes the lowest free suffix: .1 is still plugged in and .2 was freed, so it
    // is not .3.
    const std::string again = sdksim::Plug("sensilo:5");
    EXPECT_EQ(again, "SL0005.2");
    EXPECT_EQ(sensilo::DeviceCount(), 2);
    // Plug takes one camera at a time; a list of two gives an empty name, as does a spec that
    // cannot be read.
    EXPECT_EQ(sdksim::Plug("sensilo:5,sensilo:5"), "");
    EXPECT_EQ(sdksim::Plug("bogus"), "");
}

TEST_F(CameraSet, NamesHandedOutStayValid)
{
    Use("sensilo:16");
    const char* name = sensilo::DeviceName(0);
    Use("none");
    EXPECT_STREQ(name, "SL0016.1");   // the text outlives the camera
}

} // namespace
