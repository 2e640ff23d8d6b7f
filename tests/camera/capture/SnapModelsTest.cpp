// Snapshots of simulated SDK models that change the device for the picture: the
// binning switch with its exposure rules (models 17 and 25), the resolution
// games of models 32 and 33 and the synthetic double resolution. Each picture
// has the capture size and the device is back at its preview settings after it.
#include "CameraManager.h"
#include "LiveSurfaces.h"

#include "sdk/SimControl.h"
#include "testsupport/TestSupport.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstdlib>

namespace {

struct ModelRig {
    explicit ModelRig(const char* cameras)
    {
        ::setenv("LUMIQO_SIM_CAMERAS", cameras, 1);
        sdksim::ResetAll();
        ::unsetenv("LUMIQO_SIM_CAMERAS");
        sdksim::SetPacing(false);
        mgr = std::make_unique<CCameraManager>();
        mgr->SetUsbScan([] { return CAMERA_TYPE_NONE; });
        mgr->ReflashCamera();
        mgr->SetCapturePacing([](int) {});
        surface = std::make_unique<SurfaceWidget>(&parent, 160, 120);
        name = sdksim::Devices(sdksim::Family::Sensilo).front().name;
    }
    ~ModelRig()
    {
        mgr->UnInit();
        mgr->MgrUninitialize();
        sdksim::SetCallLogging(false);
        sdksim::ResetAll();
    }
    // deviceResolution: where the device previews when that is not the preview index.
    bool Open(int preview, int deviceResolution = -1)
    {
        if (!mgr->Device())
            return false;
        const int at = deviceResolution >= 0 ? deviceResolution : 0;
        if (mgr->Init(at, surface->GetSafeHwnd(), surface->GetSafeHwnd(), 1) != OSCU_OK ||
            mgr->SetResPreview(preview) != OSCU_OK)
            return false;
        // The stream runs at the preview size before the picture is asked for.
        return testsupport::WaitUntil(
            [&] { return mgr->Live().ImageWidth() == sdksim::State(name).width && mgr->Live().FrameSeen(); });
    }
    // One BMP picture at capture index `capture`; the picture's size, or empty.
    QSize Take(const QString& folder, int capture, int fluorescence = 0)
    {
        mgr->State().mgr.resCapture = std::uint8_t(capture);
        CaptureConfig c;
        c.path = folder;
        static int taken = 0; // one name per picture of the whole test program
        c.fileName = QStringLiteral("P%1").arg(++taken);
        c.captureType = CAPTURE_FILE_BMP;
        c.count = 1;
        c.allowGainTransfer = fluorescence ? 1 : 0;
        c.fluorescenceType = std::uint8_t(fluorescence);
        if (mgr->Capture(&c) != OSCU_OK ||
            !testsupport::WaitUntil([&] { return !mgr->StillCapture().Running(); }))
            return {};
        QString n;
        if (!mgr->StillCapture().NameAt(0, &n))
            return {};
        return QImage(n).size();
    }
    // Arguments of the logged calls of one SDK function, in order.
    std::vector<double> Args(const std::string& function)
    {
        std::vector<double> out;
        for (const std::string& e : sdksim::CallLog())
            if (e.rfind(function + "(", 0) == 0)
                out.push_back(std::atof(e.c_str() + function.size() + 1));
        return out;
    }

    ParentWindow parent;
    std::unique_ptr<SurfaceWidget> surface;
    std::unique_ptr<CCameraManager> mgr;
    std::string name;
};

TEST(SnapModels, BinningSwitchCompensatesTheExposureAndRestoresIt)
{
    struct Case {
        const char* camera;
        int preview, capture;
        double factor; // capture exposure / preview exposure
        QSize size;
    };
    const Case cases[] = {
        {"sensilo:17", 1, 0, 4, {1392, 1040}},
        {"sensilo:17", 0, 2, 1.0 / 16, {348, 260}},
        {"sensilo:25", 0, 3, 1.0 / 4, {1374, 1100}},
        {"sensilo:25", 4, 1, 16, {1920, 1080}},
        {"sensilo:25", 1, 2, 1, {1280, 960}}, // windows of one binning: unchanged
    };
    QTemporaryDir dir;
    for (const Case& k : cases) {
        const std::string what = std::string(k.camera) + " " + std::to_string(k.preview) + "->" + std::to_string(k.capture);
        ModelRig rig(k.camera);
        ASSERT_TRUE(rig.Open(k.preview)) << what;
        const sdksim::DeviceState before = sdksim::State(rig.name);
        sdksim::ClearCallLog();
        sdksim::SetCallLogging(true);
        EXPECT_EQ(rig.Take(dir.path(), k.capture), k.size) << what;
        sdksim::SetCallLogging(false);
        // The picture's exposure, then the preview's back (the device rounds to its rows).
        const std::vector<double> set = rig.Args("SetExposure");
        ASSERT_GE(set.size(), 2u) << what;
        EXPECT_NEAR(set.front() / set.back(), k.factor, k.factor * 0.06) << what;
        const sdksim::DeviceState after = sdksim::State(rig.name);
        EXPECT_FLOAT_EQ(after.exposureMs, before.exposureMs) << what;
        EXPECT_EQ(after.resolution, k.preview) << what;
        EXPECT_EQ(after.pixelClock, before.pixelClock) << what;
        EXPECT_TRUE(testsupport::WaitUntil([&] { return rig.mgr->Live().Running(); })) << what;
    }
}

TEST(SnapModels, Models32And33AndTheDoubleResolution)
{
    struct Case {
        const char* camera;
        int preview, capture, fluorescence;
        QSize size;
        int deviceResolutionAfter;
    };
    const Case cases[] = {
        {"sensilo:32", 0, 1, 0, {4608, 3456}, 0},
        {"sensilo:32", 1, 0, 0, {2304, 1728}, 1},
        {"sensilo:32", 0, 2, 0, {2304, 1728}, 0}, // resolution 1 at half size
        {"sensilo:33", 0, 0, 0, {2304, 1728}, 3},
        {"sensilo:33", 0, 1, 0, {4608, 3456}, 3},
        {"sensilo:11", 1, 3, 0, {2720, 2048}, 1}, // twice resolution 0
        {"sensilo:11", 0, 3, FLUO_CAPTURE_AVERAGE, {2720, 2048}, 0},
    };
    QTemporaryDir dir;
    for (const Case& k : cases) {
        const std::string what = std::string(k.camera) + " " + std::to_string(k.preview) + "->" + std::to_string(k.capture);
        ModelRig rig(k.camera);
        const bool model33 = std::string(k.camera) == "sensilo:33";
        ASSERT_TRUE(rig.Open(k.preview, model33 ? 3 : -1)) << what;
        EXPECT_EQ(rig.Take(dir.path(), k.capture, k.fluorescence), k.size) << what;
        EXPECT_EQ(sdksim::State(rig.name).resolution, k.deviceResolutionAfter) << what;
        EXPECT_TRUE(testsupport::WaitUntil([&] { return rig.mgr->Live().Running(); })) << what;
    }
}

} // namespace
