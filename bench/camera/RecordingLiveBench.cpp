// AVI recording through the live pipeline: the simulated Sensilo camera (2592 x
// 1944, pre-rendered raw frames offered at 25 fps, the SDK's decode included), and a
// 20-megapixel camera (5472 x 3648 pre-decoded frames offered at 10 fps), presented
// into a 1280 x 960 surface, first without a recording, then recording with each
// codec through the manager. Figures: frames presented per second, their
// ratio to the run without recording (target >= 0.95), frames written and dropped
// (full pool), and dropped in the measurement's second half: an encoder's first
// frames cost far more than the next ones (its buffers are allocated and first
// touched), which a pool of four 20-megapixel frames cannot cover. Each
// configuration runs in a child process.
#include "BenchSurface.h"
#include "CameraManager.h"
#include "PreDecodedDevice.h"
#include "SensiloCamera.h"

#include "sdk/SimControl.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// The camera delivering at a fixed rate; the grab blocks until a frame is due.
class PacedSensilo : public CSensiloCamera {
public:
    explicit PacedSensilo(double fps) : m_fps(fps) { resumeSettleMs = 0; }
    int GrabFrame(BYTE* buffer) override
    {
        const auto now = Clock::now();
        if (m_next < now)
            m_next = now;
        std::this_thread::sleep_until(m_next);
        m_next += std::chrono::nanoseconds(std::int64_t(1e9 / m_fps));
        return CSensiloCamera::GrabFrame(buffer);
    }

private:
    double m_fps;
    Clock::time_point m_next = Clock::now();
};

// The simulated Sensilo camera (its own size), or a pre-decoded one of any size.
struct LiveCamera {
    bool sensilo;
    int width, height;
    double fps;
};

struct LiveConfig {
    const char* label;
    std::uint32_t fourcc;
    bool record;
};

struct LiveResult {
    double fps = 0;
    long long written = 0;
    long long dropped = 0;
    long long lateDropped = 0; // in the last 2 s: after the encoder's first frames
    bool ok = false;
};

LiveResult RunLive(const LiveConfig& c, const LiveCamera& camera)
{
    int argc = 1;
    char name[] = "RecordingBench";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    LiveResult result;

    sdksim::SetCameras("sensilo:5");
    sdksim::SetPacing(false);
    CCameraManager::Lists lists;
    lists.sensilo = std::make_unique<CSensiloCameraList>();
    lists.pendric = std::make_unique<CPendricCameraList>();
    lists.third = std::make_unique<CSensiloCameraList2>();
    CCameraManager m(std::move(lists), [&](int) -> std::unique_ptr<CCameraDevice> {
        if (camera.sensilo)
            return std::make_unique<PacedSensilo>(camera.fps);
        return std::make_unique<PreDecodedDevice>(camera.width, camera.height, camera.fps);
    });
    m.SetUsbScan([] { return CAMERA_TYPE_NONE; });
    m.ReflashCamera();
    if (!m.Device())
        return result;
    if (camera.sensilo) {
        const std::string dev = sdksim::Devices(sdksim::Family::Sensilo).at(0).name;
        std::vector<std::vector<std::uint8_t>> frames(2);
        for (auto& f : frames)
            if (!sdksim::RenderRawFrame(dev, f))
                return result;
        sdksim::FeedFrames(dev, std::move(frames));
    }

    BenchSurface surface(1280, 960);
    if (m.Init(0, surface.GetSafeHwnd(), surface.GetSafeHwnd(), 1) != OSCU_OK)
        return result;
    auto pump = [&](std::chrono::milliseconds d) {
        const auto end = Clock::now() + d;
        while (Clock::now() < end) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    pump(std::chrono::milliseconds(1000)); // warm-up, and a measured display rate

    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/recording-live-bench-XXXXXX"));
    if (c.record) {
        CaptureConfig request;
        request.captureType = CAPTURE_FILE_AVI;
        request.compress = c.fourcc;
        request.aviFrame = 1000000;
        if (m.StartRecording(request, folder.path() + QStringLiteral("/live.avi")) != OSCU_OK)
            return result;
        pump(std::chrono::milliseconds(300)); // the pool's slots made ready
    }
    const long before = surface.presented;
    const auto t0 = Clock::now();
    pump(std::chrono::milliseconds(2000));
    const long long droppedEarly = c.record ? m.Recorder().Stats().dropped : 0;
    pump(std::chrono::milliseconds(2000));
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    result.fps = double(surface.presented - before) / seconds;
    if (c.record) {
        m.StopRecording(0);
        m.ReleaseCapture();
        result.written = m.Recorder().Stats().written;
        result.dropped = m.Recorder().Stats().dropped;
        result.lateDropped = result.dropped - droppedEarly;
    }
    m.UnInit();
    m.MgrUninitialize();
    result.ok = true;
    return result;
}

} // namespace

// Runs every configuration of the chosen cameras (small: the simulated one, large:
// the 20-megapixel one); 0 when each ran and kept >= 0.95 of the rate without
// recording.
int RunLiveRecordingBench(bool small, bool large)
{
    const LiveConfig configs[] = {
        {"none", 0, false},
        {"DIB", oscura_avi::FOURCC_DIB, true},
        {"HFYU", oscura_avi::MakeFourcc('H', 'F', 'Y', 'U'), true},
        {"XVID", oscura_avi::MakeFourcc('X', 'V', 'I', 'D'), true},
        {"MP42", oscura_avi::MakeFourcc('M', 'P', '4', '2'), true},
    };
    const LiveCamera cameras[] = {{true, 2592, 1944, 25.0}, {false, 5472, 3648, 10.0}};
    int failures = 0;
    for (const LiveCamera& camera : cameras) {
        if (!(camera.sensilo ? small : large))
            continue;
        std::printf("\nRecording through the live pipeline: %s %d x %d camera, %.0f fps offered, "
                    "presented into 1280 x 960\n",
                    camera.sensilo ? "simulated" : "pre-decoded", camera.width, camera.height, camera.fps);
        std::printf("%-6s %10s %7s %8s %8s %7s %12s\n", "codec", "shown fps", "ratio", "written", "dropped", "",
                    "last 2 s");
        std::fflush(stdout);
        double baseline = 0;
        for (const LiveConfig& c : configs) {
            int fds[2];
            if (pipe(fds) != 0)
                return 1;
            const pid_t child = fork();
            if (child == 0) {
                close(fds[0]);
                const LiveResult r = RunLive(c, camera);
                const ssize_t n = write(fds[1], &r, sizeof r);
                _exit(n == ssize_t(sizeof r) && r.ok ? 0 : 1);
            }
            close(fds[1]);
            LiveResult r;
            const bool got = read(fds[0], &r, sizeof r) == ssize_t(sizeof r);
            close(fds[0]);
            int status = 0;
            waitpid(child, &status, 0);
            if (!got || !r.ok || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                std::printf("%-6s failed\n", c.label);
                ++failures;
                continue;
            }
            if (!c.record)
                baseline = r.fps;
            const double ratio = baseline > 0 ? r.fps / baseline : 0;
            const long long offered = r.written + r.dropped;
            std::printf("%-6s %10.1f %7.3f %8lld %8lld %6.1f%% %12lld\n", c.label, r.fps, ratio, r.written, r.dropped,
                        offered > 0 ? 100.0 * double(r.dropped) / double(offered) : 0.0, r.lateDropped);
            std::fflush(stdout);
            if (c.record && ratio < 0.95)
                ++failures;
        }
    }
    if (!small && !large)
        return failures;
    std::printf("ratio: shown fps recording / shown fps without recording (target >= 0.95); last 2 s: frames\n"
                "dropped in the last 2 s of the 4 s measured, once the encoder's first frames are behind it\n");
    return failures;
}
