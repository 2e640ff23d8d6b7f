// The USB bus scan over fake device trees laid out like /sys/bus/usb/devices, and
// over the tree the camera simulation writes for its USB devices.
#include "UsbCameraScanner.h"

#include "sdk/SimControl.h"
#include "sdk/UsbIds.h"

#include "testsupport/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Writes the attribute files a scan reads, one directory per device. A root hub is "usb1", a
// device on its port 2 is "1-2", and one on port 3 of a hub at "1-1" is "1-1.3".
class FakeUsbTree {
public:
    FakeUsbTree() : root_(testsupport::TempRoot() + "/usbtree") { QDir().mkpath(root_); }

    std::string root() const { return root_.toStdString(); }

    void RootHub(int bus, int ports) { Hub("usb" + std::to_string(bus), ports); }
    void Hub(const std::string& name, int ports)
    {
        // Device has to come first: it writes class 00, which the next line replaces with 09 to
        // make the entry a hub.
        Device(name, 0x1D6B, 0x0002);
        Write(name, "bDeviceClass", "09");
        Write(name, "maxchild", std::to_string(ports));
    }
    void Device(const std::string& name, int vid, int pid)
    {
        QDir().mkpath(root_ + "/" + QString::fromStdString(name));
        char buf[8];
        // Four lower-case hex digits without a prefix, as sysfs has them: 0x046D becomes "046d".
        // With the terminator that takes 5 of the 8 bytes.
        std::snprintf(buf, sizeof buf, "%04x", vid);
        Write(name, "idVendor", buf);
        std::snprintf(buf, sizeof buf, "%04x", pid);
        Write(name, "idProduct", buf);
        Write(name, "bDeviceClass", "00");
    }
    void Write(const std::string& device, const std::string& attribute, const std::string& value)
    {
        QFile f(root_ + "/" + QString::fromStdString(device + "/" + attribute));
        // A failed assertion leaves only this helper, not the calling test, and it requires the
        // function to return void.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((value + "\n").c_str());
    }
    // Each scan uses a new scanner, so no match from an earlier scan of the same tree can carry
    // over.
    int Scan()
    {
        CUsbCameraScanner s(root());
        return s.FindCameraType();
    }

private:
    QString root_;
};

TEST(UsbCameraScanner, StartsEmpty)
{
    CUsbCameraScanner s("/nonexistent");
    EXPECT_EQ(s.found, 0);
    EXPECT_EQ(s.cameraType, -1);
    EXPECT_EQ(s.FindCameraType(), -1);
}

TEST(UsbCameraScanner, IdTableMapsTheElevenDriverModels)
{
    const std::pair<std::uint16_t, int> table[] = {
        {USB_PID_DRIVER_1, 1},   {USB_PID_DRIVER_2, 2},   {USB_PID_DRIVER_3, 3},  {USB_PID_DRIVER_5, 5},
        {USB_PID_DRIVER_7, 7},   {USB_PID_DRIVER_8, 8},   {USB_PID_DRIVER_9, 9},  {USB_PID_DRIVER_11, 11},
        {USB_PID_DRIVER_12, 12}, {USB_PID_DRIVER_13, 13}, {USB_PID_DRIVER_20, 20},
    };
    for (const auto& [pid, type] : table) {
        // A match is stored in the scanner, so each row needs new ones; a reused scanner would
        // still hold the previous type when -1 is expected.
        CUsbCameraScanner s("/nonexistent");
        EXPECT_EQ(s.MapProductId(USB_VID_FIRST, pid), 1);
        EXPECT_EQ(s.cameraType, type);
        CUsbCameraScanner other("/nonexistent");
        EXPECT_EQ(other.MapProductId(USB_VID_SECOND, pid), 0);   // right product, wrong vendor
        EXPECT_EQ(other.cameraType, -1);
    }
    CUsbCameraScanner s("/nonexistent");
    EXPECT_EQ(s.MapProductId(USB_VID_FIRST, USB_PID_MODEL_5), 0);   // an SDK camera's product
    EXPECT_EQ(s.cameraType, -1);
}

TEST(UsbCameraScanner, EmptyTreesFindNothing)
{
    FakeUsbTree t;
    EXPECT_EQ(t.Scan(), -1);           // no bus at all
    t.RootHub(1, 4);
    t.RootHub(2, 0);                   // a hub with no ports is left at once
    t.Device("1-3", 0x046D, 0xC077);   // a mouse
    EXPECT_EQ(t.Scan(), -1);
}

TEST(UsbCameraScanner, OneCameraOnARootPort)
{
    FakeUsbTree t;
    t.RootHub(1, 4);
    t.Device("1-2", USB_VID_FIRST, USB_PID_DRIVER_7);
    EXPECT_EQ(t.Scan(), 7);
}

// The walk finishes everything behind port 1 before it looks at port 2, so the camera nested
// deeper gives the answer 3 and not 5.
TEST(UsbCameraScanner, FirstOfTwoCamerasWinsDepthFirst)
{
    FakeUsbTree t;
    t.RootHub(1, 4);
    t.Hub("1-1", 4);
    t.Device("1-1.3", USB_VID_FIRST, USB_PID_DRIVER_3);   // behind the hub on port 1
    t.Device("1-2", USB_VID_FIRST, USB_PID_DRIVER_5);     // port 2 of the root hub
    EXPECT_EQ(t.Scan(), 3);
}

TEST(UsbCameraScanner, LowerBusNumberWinsNumerically)
{
    FakeUsbTree t;
    // As text "usb10" sorts before "usb2", and bus 10 is also created first. The answer 12 from
    // bus 2 therefore proves that the numbers are compared.
    t.RootHub(10, 2);
    t.Device("10-1", USB_VID_FIRST, USB_PID_DRIVER_8);
    t.RootHub(2, 2);
    t.Device("2-2", USB_VID_FIRST, USB_PID_DRIVER_12);
    EXPECT_EQ(t.Scan(), 12);
}

TEST(UsbCameraScanner, CameraBehindTwoHubs)
{
    FakeUsbTree t;
    t.RootHub(1, 2);
    t.Hub("1-1", 4);
    t.Hub("1-1.4", 4);
    // The name reads as bus 1, port 1, port 4, port 2, so two external hubs have to be entered on
    // the way.
    t.Device("1-1.4.2", USB_VID_FIRST, USB_PID_DRIVER_20);
    EXPECT_EQ(t.Scan(), 20);
}

TEST(UsbCameraScanner, WrongIdsAreSkippedAndTheWalkGoesOn)
{
    FakeUsbTree t;
    t.RootHub(1, 4);
    t.Device("1-1", USB_VID_SECOND, USB_PID_DRIVER_7);   // driver product, other vendor
    t.Device("1-2", USB_VID_FIRST, 0x7777);              // our vendor, unknown product
    t.Device("1-3", USB_VID_FIRST, USB_PID_MODEL_5);     // an SDK camera
    EXPECT_EQ(t.Scan(), -1);
    // The rejected devices stay in place on ports 1 to 3, so finding port 4 shows that the walk
    // passes over them.
    t.Device("1-4", USB_VID_FIRST, USB_PID_DRIVER_1);
    EXPECT_EQ(t.Scan(), 1);
}

TEST(UsbCameraScanner, UnauthorisedDeviceIsNotMatchedButItsHubIsEntered)
{
    FakeUsbTree t;
    t.RootHub(1, 2);
    t.Device("1-1", USB_VID_FIRST, USB_PID_DRIVER_9);
    // Device writes no such attribute, and the other tests match without it, so only an explicit 0
    // excludes a camera.
    t.Write("1-1", "authorized", "0");
    EXPECT_EQ(t.Scan(), -1);
    t.Hub("1-2", 2);
    // The hub itself is marked too, yet the camera behind it is found with type 11, while the one
    // on port 1 is still passed over.
    t.Write("1-2", "authorized", "0");
    t.Device("1-2.1", USB_VID_FIRST, USB_PID_DRIVER_11);
    EXPECT_EQ(t.Scan(), 11);
}

TEST(UsbCameraScanner, HubWithoutMaxchildUsesItsPortDevices)
{
    FakeUsbTree t;
    t.RootHub(1, 1);
    t.Hub("1-1", 0);
    // A missing file is different from a count of 0, which makes the scan leave the hub. Without
    // it, port 6 is found from the device directory that exists.
    QFile::remove(QString::fromStdString(t.root() + "/1-1/maxchild"));
    t.Device("1-1.6", USB_VID_FIRST, USB_PID_DRIVER_13);
    EXPECT_EQ(t.Scan(), 13);
}

TEST(UsbCameraScanner, FindsTheSimulatedDevicesInTheTreeTheSimulationWrites)
{
    // The simulation made its tree when it loaded and named it for the scan.
    const char* variable = std::getenv(USB_SYSFS_ROOT_VARIABLE);
    // Must stop the test here, because the conversion below would turn a null pointer into an
    // empty path.
    ASSERT_NE(variable, nullptr);
    const QString root = QString::fromLocal8Bit(variable);
    EXPECT_TRUE(QFileInfo(root + "/usb1").isDir());

    // The camera marked off comes first in the list but isn't reported, so the type 2 device
    // behind it is the first match.
    ASSERT_TRUE(sdksim::SetCameras("usb:0xa170:0x0107:off,usb:2,sensilo:5"));
    EXPECT_EQ(CUsbCameraScanner().FindCameraType(), 2);   // the first one failed to enumerate

    // Hot-plug shows at the next scan.
    EXPECT_EQ(sdksim::Plug("usb:9"), "usb-3");
    ASSERT_TRUE(sdksim::Unplug("usb-2"));
    EXPECT_EQ(CUsbCameraScanner().FindCameraType(), 9);

    ASSERT_TRUE(sdksim::SetCameras("sensilo:5"));
    // The remaining camera is an SDK model, whose product id isn't among the driver types.
    EXPECT_EQ(CUsbCameraScanner().FindCameraType(), -1);
    EXPECT_FALSE(QFileInfo::exists(root + "/1-1"));   // no port is left from the longer list
    // The simulation is shared by the whole process, so its state is reset for the tests that
    // follow.
    sdksim::ResetAll();
}

TEST(UsbCameraScanner, DefaultRootCanBeRedirected)
{
    FakeUsbTree t;
    t.RootHub(3, 1);
    t.Device("3-1", USB_VID_FIRST, USB_PID_DRIVER_2);
    // The default root applies to scanners built without a path and outlasts this test, so it is
    // set again at the end. The check in between is an EXPECT, which lets that last line run even
    // after a mismatch.
    CUsbCameraScanner::SetDefaultRoot(t.root());
    EXPECT_EQ(CUsbCameraScanner().FindCameraType(), 2);
    CUsbCameraScanner::SetDefaultRoot("");
}

} // namespace
