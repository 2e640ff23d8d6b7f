// Fixtures of the recording tests: a scripted camera delivering frames at a steady
// pace (the writer always keeps up, so no frame is dropped for a full pool), a
// manager opened over it, a clock that advances one step per reading, the
// manager over the simulated cameras, and the capture record of a recording.
#pragma once

#include "AviCodecTable.h"
#include "live/LiveRig.h"

#include "testsupport/TestSupport.h"

#include <QDir>

#include <atomic>
#include <chrono>
#include <thread>

namespace recordingtest {

// Frames every few milliseconds, the upper half of the picture red, the lower blue;
// green marks the row (4 x its number from the top).
class PacedDevice : public ScriptedDevice {
public:
    PacedDevice(int w, int h) : ScriptedDevice(w, h, false)
    {
        for (int y = 0; y < h; ++y)
            FillPictureRow(y, y < h / 2 ? 30 : 220, BYTE(4 * y), y < h / 2 ? 220 : 30);
        idleResult = GRAB_FRAME;
    }
    int GrabFrame(BYTE* buffer) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        return ScriptedDevice::GrabFrame(buffer);
    }
};

// A millisecond clock that moves on by `step` at every reading; the first reading is 0.
struct StepClock {
    explicit StepClock(std::int64_t s) : step(s) {}
    std::function<std::int64_t()> Source()
    {
        return [this] { return step * readings++; };
    }
    std::int64_t step;
    std::atomic<std::int64_t> readings{0};
};

struct RecordingRig {
    explicit RecordingRig(int w = 64, int h = 48) : width(w), height(h)
    {
        CCameraManager::Lists lists;
        lists.sensilo = std::make_unique<CSensiloCameraList>(std::make_unique<FakeSdk>());
        lists.pendric = std::make_unique<CPendricCameraList>(std::make_unique<FakeSdk>());
        lists.third = std::make_unique<CSensiloCameraList2>();
        mgr = std::make_unique<CCameraManager>(std::move(lists), [this](int) {
            auto d = std::make_unique<PacedDevice>(width, height);
            device = d.get();
            return d;
        });
        mgr->SetUsbScan([] { return CAMERA_TYPE_NONE; });
        mgr->SetCamera(CAMERA_TYPE_DRIVER_1);
    }
    ~RecordingRig()
    {
        mgr->UnInit();
        mgr->MgrUninitialize();
    }
    int Open()
    {
        surface = std::make_unique<SurfaceWidget>(&parent, width, height);
        return mgr->Init(0, surface->GetSafeHwnd(), surface->GetSafeHwnd(), 1);
    }
    bool Capturing() const
    {
        CameraMgrParameter p;
        mgr->GetMgrParameter(&p);
        return p.capturing != 0;
    }

    int width, height;
    ParentWindow parent;
    std::unique_ptr<SurfaceWidget> surface;
    PacedDevice* device = nullptr;
    std::unique_ptr<CCameraManager> mgr;
};

// The manager over the simulated cameras, opened on a preview surface as the
// program opens it; width and height are the stream's picture size.
struct SimulatedRig {
    SimulatedRig() : mgr(std::make_unique<CCameraManager>()) { mgr->SetUsbScan([] { return CAMERA_TYPE_NONE; }); }
    bool Open()
    {
        if (mgr->ReflashCamera() != OSCU_OK)
            return false;
        surface = std::make_unique<SurfaceWidget>(&parent, 320, 256);
        if (mgr->Init(0, surface->GetSafeHwnd(), surface->GetSafeHwnd(), 1) != OSCU_OK)
            return false;
        mgr->GetImageSize(&width, &height);
        return true;
    }

    std::unique_ptr<CCameraManager> mgr; // outlives the windows it draws on
    ParentWindow parent;
    std::unique_ptr<SurfaceWidget> surface;
    int width = 0, height = 0;
};

inline QString VideoPath(const QString& name)
{
    const QString folder = testsupport::TempRoot() + QStringLiteral("/videos");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name;
}

// An AVI request as the capture panel makes it: frame limit, no time options.
inline CaptureConfig AviRequest(HWND notify, std::uint32_t fourcc, int frames)
{
    CaptureConfig c;
    c.captureType = CAPTURE_FILE_AVI;
    c.compress = fourcc;
    c.aviFrame = frames;
    c.notifyWnd = notify;
    return c;
}

inline std::vector<WPARAM> ProgressValues(const testsupport::MessageSpy& spy)
{
    std::vector<WPARAM> values;
    for (const auto& m : spy.MessagesOf(WM_CAPTURE_PROGRESS))
        values.push_back(m.wParam);
    return values;
}

} // namespace recordingtest
