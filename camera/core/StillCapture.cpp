// Still capture: the request (Capture), the driver and SDK capture threads, their
// messages and pacing, and the gain-to-exposure transfer of fluorescence pictures.
//
// The capture thread works from its own copy of the request (CaptureJob) and
// never writes the manager's record: it pauses and restarts the live threads
// through the pipeline itself and talks to the device directly for auto exposure
// and the transfer's restore.
#include "CameraManager.h"
#include "CaptureNaming.h"
#include "OscuraStrings.h"

#include "platform/FileWrites.h"
#include "platform/ThreadName.h"
#include "platform/UiServices.h"
#include "platform/WindowRegistry.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <thread>

namespace {

constexpr std::int64_t kLongExposureUs = 1'000'000;
constexpr std::int64_t kKickExposureUs = 1000;

void Post(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (wnd)
        PostMessage(wnd, message, wParam, lParam);
}

bool SingleShot(const CaptureConfig& c) { return c.useSaveDialog || !c.isLapse || c.count <= 1; }

// The preview runs during the wait when the interval is long against the exposure
// (milliseconds on both sides).
bool PreviewBetween(std::int64_t exposureUs, std::uint32_t space)
{
    const double e = double(exposureUs) / 1000.0;
    return (5 * e < space && space < 8000) || (3 * e < space && space > 8000);
}

} // namespace

// --- the request ------------------------------------------------------------------

int CCameraManager::Capture(const CaptureConfig* config)
{
    if (!config)
        return OSCU_ERROR;
    if (m_capture.Running())
        return OSCU_ERROR; // one capture at a time; the running one is untouched
    if (m_captureThread.joinable())
        m_captureThread.join(); // the previous capture thread has ended (flag down)

    m_state.mgr.capture = *config;
    CaptureConfig& cfg = m_state.mgr.capture;
    m_capture.Begin();
    QString name;
    const bool aviRequest = cfg.captureType == CAPTURE_FILE_AVI && !cfg.useSaveDialog;
    const bool live = m_device && m_live.Initialised() && (aviRequest || m_live.Running());
    CaptureNaming naming;
    naming.now = m_captureClock;
    if (!live || !BuildCaptureFileName(name, cfg, 0, naming)) {
        if (cfg.notifyWnd)
            SendMessage(cfg.notifyWnd, WM_CAPTURE_SAVED, 0, LPARAM(CAPTURE_SAVED_REFUSED));
        m_capture.End();
        return OSCU_ERROR;
    }

    if (cfg.captureType == CAPTURE_FILE_AVI) {
        m_capture.ClearNames();
        m_capture.AppendName(name);
        // The recorder answers 1 also for a file it cannot open (it reports that
        // itself); -8 means no recording was taken at all.
        if (StartRecording(cfg, name) == OSCU_ERROR) {
            m_capture.ClearNames();
            m_capture.End();
            return OSCU_ERROR;
        }
        return OSCU_OK;
    }

    if (cfg.allowGainTransfer && cfg.fluorescenceType == FLUO_CAPTURE_TRANSFER)
        TransformGainExposure(1);
    m_currentFileName = name;

    CaptureJob job;
    job.cfg = cfg;
    job.firstName = name;
    job.sdk = m_state.mgr.isSdkDevice != 0;
    job.cameraType = m_state.mgr.cameraType;
    job.sensorKind = m_state.mgr.sensorKind;
    job.modelId = m_state.savedInfo.modelId;
    job.resPreview = m_state.mgr.resPreview;
    job.resCapture = m_state.mgr.resCapture;
    job.dataWide = m_state.params.dataWide != 0;
    job.dyeApplied = m_state.mgr.dye.applyDye != 0;
    job.isColor = m_state.savedInfo.isColor != 0;
    job.exposureUs = m_state.params.exposureTimeUs;
    // The synthetic double resolution is the capture entry after the device's own
    // resolutions; the device counts them when it lists them (no list to fill here).
    if (job.sdk && m_state.savedInfo.hasExtraResolution && m_device->RegisterResolution(nullptr, 0) == 1 &&
        m_device->info.hasExtraResolution && m_device->info.resolutionCount > 0)
        job.doubleResIndex = m_device->info.resolutionCount;

    m_captureThreadBusy = true;
    try {
        if (job.sdk) {
            int filter = 0;
            m_device->GetFilter(&filter);
            m_device->SetFilter(1);
            m_captureThread = std::thread([this, job] {
                SetThreadName("capture");
                SdkCaptureThreadProc(job);
            });
            m_device->SetFilter(filter);
        } else {
            m_captureThread = std::thread([this, job] {
                SetThreadName("capture");
                CaptureThreadProc(job);
            });
        }
    } catch (const std::system_error&) {
        m_captureThreadBusy = false;
        m_capture.End();
        if (cfg.notifyWnd)
            SendMessage(cfg.notifyWnd, WM_CAPTURE_SAVED, 0, LPARAM(CAPTURE_SAVED_REFUSED));
        return OSCU_ERROR;
    }
    return OSCU_OK;
}

void CCameraManager::JoinCaptureThread()
{
    if (m_captureThread.joinable() && m_captureThread.get_id() != std::this_thread::get_id())
        m_captureThread.join();
}

// --- pausing the preview from the capture thread ------------------------------------

bool CCameraManager::PauseForCapture(const CaptureJob& job)
{
    // The caller may hold the control lock while it waits for this capture to end:
    // try, and give up once the capture is asked to stop (a single picture is
    // finished: the caller's wait ends in time and it lets go of the lock).
    std::unique_lock<std::recursive_mutex> control;
    while (!(control = m_live.TryControl()).owns_lock()) {
        if (!PictureWanted())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!m_live.BeginStop())
        return true;
    m_live.SetRunState(RUN_STATE_PLAYING);
    CCameraDevice* device = m_device.get();
    const bool ccd = device && job.sensorKind == SENSOR_KIND_CCD;
    const bool longExposure = job.exposureUs > kLongExposureUs;
    bool kicked = false;
    if (ccd && (longExposure || !m_live.FrameSeen())) {
        if (!job.sdk)
            device->SetExposureTime(kKickExposureUs);
        device->RestartLongExposure(0);
        kicked = true;
    }
    m_live.FinishStop();
    if (ccd && !job.sdk && (longExposure || kicked)) {
        device->SetExposureTime(job.exposureUs);
        m_live.ClearFrameSeen();
    }
    return true;
}

bool CCameraManager::ResumeAfterCapture(const CaptureJob& job)
{
    std::unique_lock<std::recursive_mutex> control;
    while (!(control = m_live.TryControl()).owns_lock()) {
        if (!PictureWanted())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!m_live.Initialised() || !m_device || m_live.Running())
        return m_live.Running();
    m_live.SetRunState(RUN_STATE_PLAYING);
    if (!m_live.StartThreads(m_device.get(), job.sdk)) {
        m_live.SetRunState(RUN_STATE_STOPPED);
        return false;
    }
    return true;
}

// --- the capture threads --------------------------------------------------------------

void CCameraManager::CapturePace(int milliseconds)
{
    if (m_capturePacing)
        m_capturePacing(milliseconds);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool CCameraManager::TakeNamed(const CaptureJob& job, const QString& name)
{
    const QFileInfo before(name);
    const bool existed = before.exists();
    const QDateTime asked = QDateTime::currentDateTime().addMSecs(-kFileClockSlackMs);
    m_snapCause.clear();
    const int ok = job.sdk ? SnapStillSdk(job, name) : SnapStill(job, name);
    if (ok != 1) {
        // Failed after a Stop (the program closing, a series ended): whatever this
        // picture put under its name is incomplete; an older picture there is kept.
        const QFileInfo after(name);
        if (!m_capture.Running() && after.exists() && (!existed || after.lastModified() >= asked))
            QFile::remove(name);
        return false;
    }
    m_capture.AppendName(name);
    return true;
}

void CCameraManager::ReportCaptureFailure(const CaptureJob& job, const QString& name, int saved)
{
    // A picture of a series abandoned because the capture was asked to stop did not
    // fail: the party that stopped it is not told. A single picture is finished
    // through a Stop, so its failure is one.
    if (PictureWanted()) {
        // The device's own word on why; else the folder's (missing, write-protected,
        // or with less room left than a large picture takes).
        constexpr qint64 kLargePicture = 64ll * 1024 * 1024;
        QString text = LoadStringRes(StringDomain::Oscura, IDS_CAPTURE_FAILED) + QLatin1Char('\n') + name;
        const QString cause = m_snapCause.isEmpty() ? WriteFailureCause(name, kLargePicture) : m_snapCause;
        if (!cause.isEmpty()) text += QLatin1Char('\n') + cause;
        ShowMessageBox(text, AppTitle());
    }
    // An index no name answers: the caller leaves its capture state.
    Post(job.cfg.notifyWnd, WM_CAPTURE_SAVED, WPARAM(saved), LPARAM(CAPTURE_SAVED_LAST));
}

void CCameraManager::RunSeries(CaptureJob& job, bool driver, bool* aborted, int* saved)
{
    const HWND notify = job.cfg.notifyWnd;
    CaptureNaming naming;
    naming.now = m_captureClock;
    naming.alreadyWritten = [this, saved](const QString& n) {
        QString s;
        for (int i = 0; i < *saved; ++i)
            if (m_capture.NameAt(i, &s) && s == n)
                return true;
        return false;
    };
    int remaining = int(job.cfg.count) - 1;
    for (int i = 0; i < int(job.cfg.count); ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (!m_capture.Running()) {
            *aborted = true;
            break;
        }
        QString name;
        if (!BuildCaptureFileName(name, job.cfg, i, naming))
            continue;
        if (!TakeNamed(job, name)) {
            ReportCaptureFailure(job, name, *saved);
            *aborted = true;
            return;
        }
        const int index = (*saved)++;
        if (remaining == 0) {
            if (!driver)
                m_capture.RequestStop();
            Post(notify, WM_CAPTURE_SAVED, WPARAM(index), LPARAM(CAPTURE_SAVED_LAST));
        } else {
            Post(notify, WM_CAPTURE_SAVED, WPARAM(index), LPARAM(CAPTURE_SAVED_MORE));
            CapturePace(100);
        }
        Post(notify, WM_CAPTURE_PROGRESS, WPARAM(index), 0);
        CapturePace(100);
        --remaining;

        if (driver) {
            const bool preview = PreviewBetween(job.exposureUs, job.cfg.space);
            if (preview)
                ResumeAfterCapture(job);
            m_capture.WaitWhileRunning(std::chrono::milliseconds(job.cfg.space));
            if (preview)
                PauseForCapture(job);
        } else {
            // The interval of an SDK camera runs from the start of the picture.
            const auto due = start + std::chrono::milliseconds(job.cfg.space);
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - std::chrono::steady_clock::now());
            if (left.count() > 0)
                m_capture.WaitWhileRunning(left);
        }
    }
}

void CCameraManager::CaptureThreadProc(CaptureJob job)
{
    m_finishPicture = SingleShot(job.cfg);
    if (m_live.Running() && m_device) {
        CCameraDevice& device = *m_device;
        m_capture.ClearNames();
        int ae = 0;
        device.GetAeState(&ae);
        device.SetAeState(0);
        bool aborted = false;
        int saved = 0;
        PauseForCapture(job);
        if (SingleShot(job.cfg)) {
            if (TakeNamed(job, job.firstName)) {
                Post(job.cfg.notifyWnd, WM_CAPTURE_SAVED, 0, LPARAM(CAPTURE_SAVED_LAST));
                Post(job.cfg.notifyWnd, WM_CAPTURE_PROGRESS, 0, 0);
            } else {
                ReportCaptureFailure(job, job.firstName, 0);
            }
        } else {
            RunSeries(job, true, &aborted, &saved);
        }
        EndGainTransfer();
        // After an abort the party that cleared the flag owns the stream.
        if (!aborted)
            ResumeAfterCapture(job);
        device.SetAeState(ae);
    }
    m_finishPicture = false;
    m_capture.End();
    m_captureThreadBusy = false;
}

void CCameraManager::SdkCaptureThreadProc(CaptureJob job)
{
    m_finishPicture = SingleShot(job.cfg);
    if (m_live.Running() && m_device) {
        CCameraDevice& device = *m_device;
        m_capture.ClearNames();
        const bool hd = job.sensorKind == SENSOR_KIND_HD;
        int ae = 0;
        device.GetAeState(&ae);
        if (!hd)
            device.SetAeState(0);
        if (SingleShot(job.cfg)) {
            if (TakeNamed(job, job.firstName)) {
                if (job.cfg.notifyWnd) {
                    m_capture.RequestStop();
                    Post(job.cfg.notifyWnd, WM_CAPTURE_SAVED, 0, LPARAM(CAPTURE_SAVED_LAST));
                    Post(job.cfg.notifyWnd, WM_CAPTURE_PROGRESS, 0, 0);
                }
            } else {
                ReportCaptureFailure(job, job.firstName, 0);
            }
        } else {
            bool aborted = false;
            int saved = 0;
            RunSeries(job, false, &aborted, &saved);
        }
        if (!hd)
            device.SetAeState(ae);
        EndGainTransfer();
    }
    m_finishPicture = false;
    m_capture.End();
    m_captureThreadBusy = false;
}

// --- gain-to-exposure transfer ------------------------------------------------------------

int CCameraManager::TransformGainExposure(int on)
{
    if (!m_device)
        return OSCU_ERROR;
    const int type = m_state.mgr.cameraType;
    if ((m_state.mgr.sensorKind == SENSOR_KIND_CMOS && type != CAMERA_TYPE_DRIVER_11 && type != CAMERA_TYPE_DRIVER_12) ||
        m_state.params.aeState)
        return OSCU_ERROR;
    if (!on)
        return EndGainTransfer();

    std::lock_guard<std::mutex> lock(m_transferLock);
    if (m_transferActive)
        return OSCU_ERROR;
    const int g = m_state.params.analogGain;
    const bool steps03 = type == CAMERA_TYPE_DRIVER_11 || type == CAMERA_TYPE_DRIVER_12 || type == CAMERA_TYPE_DRIVER_13;
    const double d = steps03 ? 0.3 * g : 0.0351 * g + 6.0;
    const double o = steps03 ? 0.0 : 6.0;
    const double s = steps03 ? 0.3 : 0.0351;
    // Half the gain in decibels, back in gain steps (the epsilon keeps exact steps exact).
    int lowered = int(std::floor((20.0 * std::log10(0.5 * std::pow(10.0, d / 20.0)) - o) / s + 1e-9));
    if (lowered < m_state.savedInfo.analogGainMin)
        return OSCU_ERROR;
    lowered = std::max(lowered, 1);
    m_transferGain = g;
    m_transferExposureUs = m_state.params.exposureTimeUs;
    // The record keeps the caller's gain and exposure; only the device runs the
    // transferred values, so restoring never writes the record.
    m_device->SetAnalogGain(lowered);
    m_device->SetExposureTime(2 * m_transferExposureUs);
    m_live.ClearFrameSeen();
    CapturePace(200);
    m_transferActive = 1;
    return OSCU_OK;
}

int CCameraManager::EndGainTransfer()
{
    std::lock_guard<std::mutex> lock(m_transferLock);
    if (!m_transferActive || !m_device)
        return OSCU_ERROR;
    m_transferActive = 0;
    m_device->SetAnalogGain(m_transferGain);
    m_device->SetExposureTime(m_transferExposureUs);
    m_live.ClearFrameSeen();
    CapturePace(200);
    return OSCU_OK;
}
