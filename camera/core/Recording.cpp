// AVI recording of the live picture, the manager's side: Capture hands an AVI
// request to StartRecording, which opens the recorder and attaches it to the live
// pipeline. The display thread then feeds every shown frame (or the region of
// interest) and keeps the frame, time and time-lapse limits and the progress
// notices. A limit, OscuraStopRecording, a write error or the teardown of the stream
// ends the recording; the recorder finishes the file on its writer thread and posts
// the end notice, and OscuraReleaseCapture closes it.
#include "CameraManager.h"
#include "OscuraStrings.h"

#include "platform/ThreadName.h"
#include "platform/UiServices.h"
#include "platform/WindowRegistry.h"

#include <QDir>

#include <algorithm>
#include <chrono>
#include <climits>
#include <system_error>

namespace {

// Stream rate in frames per 1,000,000 s: the time lapse's playback rate, else the
// display rate measured now (truncated); never 0.
int RecordingRate(const CaptureConfig& config, float displayFps)
{
    const double perSecond = config.isMode ? double(config.fps) : double(displayFps);
    const double rate = perSecond * 1000000.0;
    if (!(rate >= 1.0))
        return 1;
    return rate >= double(INT_MAX) ? INT_MAX : int(rate);
}

} // namespace

std::int64_t CCameraManager::RecordingNow() const
{
    if (m_recordingClock)
        return m_recordingClock();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int CCameraManager::StartRecording(const CaptureConfig& config, const QString& name)
{
    JoinRecordingStopper();
    std::lock_guard<std::recursive_mutex> guard(m_recordingLock);
    if (m_recordingHeld || m_live.Recording())
        return OSCU_ERROR;
    m_capture.Begin();
    m_capture.ClearNames();

    int width = m_live.ImageWidth();
    int height = m_live.ImageHeight();
    RECT region{};
    if (m_live.RegionOfInterest(&region)) {
        width = region.right - region.left;
        height = region.bottom - region.top;
    }
    m_recorder.SetRate(RecordingRate(config, m_live.DisplayFps()));
    m_recorder.SetCodec(config.compress, &m_uncompressed);
    m_recorder.SetFaultHandler([this](int error) { RecordingFault(error); });
    const bool sized = width > 0 && height > 0 && width <= 65535 && height <= 65535;
    if (!m_live.Initialised() || !sized || m_recorder.Open(name, WORD(width), WORD(height)) != 1) {
        // Nothing can be recorded: say so at once rather than "record" nothing.
        ShowMessageBox(OscuraString(IDS_RECORDING_OPEN_FAILED).arg(QDir::toNativeSeparators(name)), AppTitle(),
                       MB_OK | MB_ICONERROR);
        if (config.notifyWnd)
            SendMessage(config.notifyWnd, WM_CAPTURE_SAVED, 0, CAPTURE_SAVED_REFUSED);
        m_capture.End();
        return OSCU_ERROR;
    }
    m_capture.AppendName(name);

    const std::int64_t now = RecordingNow();
    m_feed = RecordingFeedState{};
    m_feed.notifyWnd = config.notifyWnd;
    m_feed.aviFrame = config.aviFrame;
    m_feed.timed = config.isTimeRecord || config.isManual;
    m_feed.timeLimit = config.isTimeRecord && !config.isManual;
    m_feed.lapse = config.isMode != 0;
    m_feed.interval = config.interval;
    m_feed.limitMs = std::int64_t(config.aviFrame) * 1000;
    m_feed.startTick = now;
    m_feed.lastWriteTick = now;
    m_recordingHeld = true;
    m_live.StartFeeding(&m_recordingFeed);
    return OSCU_OK;
}

int CCameraManager::StopRecording(int notify)
{
    std::lock_guard<std::recursive_mutex> guard(m_recordingLock);
    if (!m_live.Recording())
        return OSCU_OK;
    m_live.StopFeeding();
    m_recorder.StopAsync(m_feed.notifyWnd, notify);
    m_feed.framesWritten = 0;
    return OSCU_OK;
}

int CCameraManager::ReleaseCapture()
{
    // Without a recording, a still capture still running stops at its next step.
    if (!FinishRecording())
        m_capture.RequestStop();
    return OSCU_OK;
}

bool CCameraManager::FinishRecording()
{
    {
        std::lock_guard<std::recursive_mutex> guard(m_recordingLock);
        if (!m_recordingHeld)
            return false;
        StopRecording(0);
    }
    // Joins the writer once the file is finished; no fault can ask for a stop after.
    m_recorder.Close();
    JoinRecordingStopper();
    std::lock_guard<std::recursive_mutex> guard(m_recordingLock);
    const QStringList files = m_recorder.Files();
    for (int i = 1; i < files.size(); ++i)
        m_capture.AppendName(files.at(i));
    m_recordingHeld = false;
    m_capture.End();
    return true;
}

// --- display thread ------------------------------------------------------------

void CCameraManager::FeedRecording(const LiveFrame& frame)
{
    RecordingFeedState& s = m_feed;
    if (s.ended)
        return;
    const std::int64_t now = RecordingNow();
    const std::int64_t elapsed = now - s.startTick;
    if (s.timeLimit && elapsed >= s.limitMs) {
        if (s.notifyWnd)
            PostMessage(s.notifyWnd, WM_CAPTURE_PROGRESS, WPARAM(elapsed / 1000), 0);
        s.ended = true;
        StopRecordingLater();
        return;
    }

    bool written = false;
    if (!s.lapse || s.firstPending || now - s.lastWriteTick >= s.interval) {
        // Only a frame the recorder took counts: a 10-frame recording holds 10 frames.
        written = WriteRecordingFrame(frame);
        if (written) {
            s.lastWriteTick = now;
            s.firstPending = false;
        }
    }

    if (s.timed) {
        if (s.notifyWnd)
            PostMessage(s.notifyWnd, WM_CAPTURE_PROGRESS, WPARAM(elapsed / 1000), 0);
        return;
    }
    if (!written)
        return;
    if (s.notifyWnd)
        PostMessage(s.notifyWnd, WM_CAPTURE_PROGRESS, WPARAM(s.framesWritten), 0);
    ++s.framesWritten;
    if (s.aviFrame > 0 && s.framesWritten >= s.aviFrame) {
        s.ended = true;
        StopRecordingLater();
    }
}

bool CCameraManager::WriteRecordingFrame(const LiveFrame& frame)
{
    const DecodedFrame& picture = frame.picture;
    if (!picture.pixels || !picture.Is24Bit())
        return false;
    RECT r = frame.region;
    r.left = std::clamp(r.left, 0, picture.width);
    r.right = std::clamp(r.right, r.left, picture.width);
    r.top = std::clamp(r.top, 0, picture.height);
    r.bottom = std::clamp(r.bottom, r.top, picture.height);
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    if (width <= 0 || height <= 0)
        return false;
    // Rows are stored bottom-up: the region's first stored row is its bottom row.
    const BYTE* first = picture.pixels + std::size_t(picture.height - r.bottom) * std::size_t(picture.stride) +
                        std::size_t(r.left) * 3;
    // A frame of another size (the resolution changed) is refused by the recorder.
    return m_recorder.WriteFrame(first, width, height, picture.stride) == 1;
}

// --- ending from a worker thread -------------------------------------------------

void CCameraManager::StopRecordingLater()
{
    std::lock_guard<std::mutex> guard(m_stopperLock);
    if (m_recordingStopper.joinable())
        return; // this recording's stop is on its way
    try {
        m_recordingStopper = std::jthread([this] {
            SetThreadName("record-stop");
            StopRecording(1);
        });
    } catch (const std::system_error&) {
        // No thread: the recorder stops taking frames and finishes the file; the
        // feed stays attached, idle, until the release.
        m_recorder.StopAsync(m_feed.notifyWnd, 1);
    }
}

void CCameraManager::JoinRecordingStopper()
{
    std::jthread stopper;
    {
        std::lock_guard<std::mutex> guard(m_stopperLock);
        stopper = std::move(m_recordingStopper);
    }
    if (stopper.joinable())
        stopper.join();
}

void CCameraManager::RecordingFault(int error)
{
    // Writer thread: the file is already finished with what was written. The user
    // is told (queued to the GUI thread) and the recording ends with its notice.
    const QStringList files = m_recorder.Files();
    const QString reason = error < 0 && error > -4096
                               ? QString::fromStdString(std::error_code(-error, std::generic_category()).message())
                               : QString::number(error);
    ShowMessageBox(OscuraString(IDS_RECORDING_WRITE_FAILED)
                       .arg(reason, QDir::toNativeSeparators(files.isEmpty() ? QString() : files.last())),
                   AppTitle(), MB_OK | MB_ICONERROR);
    StopRecordingLater();
}
