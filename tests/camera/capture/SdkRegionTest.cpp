// The region of interest of an SDK camera's still picture: the decoded frame is
// cut to the region and handed to the device's writer with the header of the cut.
#include "LiveRig.h"

#include "sdk/SdkFrame.h"
#include "testsupport/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

namespace {

// Writes what SaveFile is handed: the frame's header fields and the blue sample
// of each row, so the test sees exactly which rows were cut out.
class WritingDevice : public ScriptedDevice {
public:
    using ScriptedDevice::ScriptedDevice;
    int SaveFile(BYTE* frame, const QString& base, int) override
    {
        const SdkFrameHeader h = sdkframe::ReadHeader(frame);
        std::lock_guard<std::mutex> lock(mu);
        savedWidth = h.width;
        savedHeight = h.height;
        savedRowLength = h.rowLength;
        rowBlues.clear();
        for (int y = 0; y < h.height; ++y)
            rowBlues.push_back(frame[h.headerLength + std::size_t(y) * h.rowLength]);
        QFile f(base + ".bmp");
        return f.open(QIODevice::WriteOnly) && f.write("BM", 2) == 2 ? 1 : 0;
    }
    int savedWidth = 0, savedHeight = 0, savedRowLength = 0;
    std::vector<int> rowBlues;
};

TEST(SdkRegion, PictureIsTheCutOfTheDecodedFrame)
{
    CCameraManager::Lists lists;
    lists.sensilo = std::make_unique<CSensiloCameraList>(
        std::make_unique<FakeSdk>(std::vector<FakeSdk::Dev>{{QStringLiteral("SL0005.1"), 0, 0}}));
    lists.pendric = std::make_unique<CPendricCameraList>(std::make_unique<FakeSdk>());
    lists.third = std::make_unique<CSensiloCameraList2>();
    WritingDevice* device = nullptr;
    auto mgr = std::make_unique<CCameraManager>(std::move(lists), [&device](int) {
        auto d = std::make_unique<WritingDevice>(64, 48, true);
        d->idleResult = 1;
        device = d.get();
        return d;
    });
    mgr->SetUsbScan([] { return CAMERA_TYPE_NONE; });
    mgr->ReflashCamera();
    ASSERT_NE(device, nullptr);
    mgr->SetCapturePacing([](int) {});
    ParentWindow parent;
    SurfaceWidget surface(&parent, 64, 48);
    ASSERT_EQ(mgr->Init(0, surface.GetSafeHwnd(), surface.GetSafeHwnd(), 1), OSCU_OK);
    for (int y = 0; y < 48; ++y)
        device->FillPictureRow(y, BYTE(y), 0, 0);
    const RECT area{8, 4, 40, 20};
    ASSERT_EQ(mgr->CropImage(&area), OSCU_OK);
    RECT r{};
    ASSERT_TRUE(mgr->Live().RegionOfInterest(&r));

    QTemporaryDir dir;
    testsupport::MessageSpy spy;
    CaptureConfig c;
    c.path = dir.path();
    c.fileName = QStringLiteral("ROI");
    c.captureType = CAPTURE_FILE_BMP;
    c.count = 1;
    c.notifyWnd = spy.GetSafeHwnd();
    ASSERT_EQ(mgr->Capture(&c), OSCU_OK);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !mgr->StillCapture().Running(); }));
    QString name;
    ASSERT_TRUE(mgr->StillCapture().NameAt(0, &name));
    EXPECT_EQ(name.toStdString(), (dir.path() + "/ROI.bmp").toStdString());
    {
        std::lock_guard<std::mutex> lock(device->mu);
        EXPECT_EQ(device->savedWidth, r.right - r.left);
        EXPECT_EQ(device->savedHeight, r.bottom - r.top);
        EXPECT_EQ(device->savedRowLength, (r.right - r.left) * 3);
        // Every row of the region, and no other.
        std::set<int> want, got(device->rowBlues.begin(), device->rowBlues.end());
        for (int y = r.top; y < r.bottom; ++y)
            want.insert(y);
        EXPECT_EQ(got, want);
    }
    EXPECT_TRUE(testsupport::WaitUntil([&] { return mgr->Live().Running(); })) << "the preview runs again";
    mgr->UnInit();
    mgr->MgrUninitialize();
}

} // namespace
