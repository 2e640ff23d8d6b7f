/*
 * Runs one fusion job at a time on a worker thread and ends it with one closing message to the
 * job's window. Start resets the flags of the previous run and moves the job into the thread,
 * where Run chooses the focus stack or the stitch; both leave through Finish, which clears the
 * running flag and posts. Stop requests and progress cross the threads as atomics, while the
 * refusal has its own lock. The focus stack saves through WriteResultImage, whereas the stitching
 * function is handed the output path.
 */
#include "FusionRunner.h"

#include <focalix/Focalix.h>

#include "engine/ColourPicture.h"
#include "platform/NativeNames.h"
#include "platform/ThreadName.h"
#include "platform/WindowRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <opencv2/imgcodecs.hpp>

#include <string>
#include <vector>

namespace {

// The name's own bytes, as the inputs are read: a folder whose name is not UTF-8
// takes the result too.
std::string NativePath(const QString& path)
{
    return NativeFileName(path).toStdString();
}

} // namespace

bool WriteResultImage(const QString& path, const cv::Mat& image)
{
    if (image.empty() || path.isEmpty()) return false;
    // "stitch_1217094530.jpg" is first written as ".stitch_1217094530.part.jpg" in the same
    // folder, so the rename does not have to cross volumes.
    const QFileInfo info(path);
    // Hidden, and with the result's extension, which picks the encoder.
    const QString temp = info.dir().filePath(QStringLiteral(".%1.part.%2").arg(info.completeBaseName(), info.suffix()));
    QFile::remove(temp);
    bool written = false;
    // OpenCV throws when no encoder fits the extension; that counts as a failed write, just like a
    // false return.
    try {
        written = cv::imwrite(NativePath(temp), image);
    } catch (...) {
        written = false;
    }
    // QFile::rename never replaces an existing file.
    if (written && QFile::rename(temp, path)) return true;
    // Reached when encoding failed and also when the target name is already taken, so the
    // temporary is dropped in both cases.
    QFile::remove(temp);
    return false;
}

CFusionRunner::CFusionRunner()
    : m_stitch([](int mode, int count, const char* const* paths, const char* output, MoStitchControl* control) {
          return moStitch(mode, count, paths, output, control);
      })
{
}

CFusionRunner::~CFusionRunner()
{
    // A std::thread destroyed while joinable terminates the process, and the worker still uses
    // this object's members.
    StopAndJoin();
}

void CFusionRunner::SetStitchFunction(StitchFunction stitch)
{
    if (!IsRunning() && stitch) m_stitch = std::move(stitch);
}

bool CFusionRunner::Start(FusionJob job)
{
    if (IsRunning()) return false;
    if (job.mode != FUSION_MODE_EDOF && job.mode != FUSION_MODE_STITCH) return false;
    // Assigning to a joinable std::thread would terminate the process, so the finished thread is
    // joined first.
    if (m_thread.joinable()) m_thread.join(); // the last run has posted its end
    m_cancel = false;
    m_control.cancel = false;
    m_control.progress = 0.0;
    m_control.registration = MO_REGISTERED_NONE;
    SetRefusal({});
    // Raised before the thread exists: set afterwards, it could overwrite the false of a run that
    // ended at once and block every later Start.
    m_running = true;
    m_thread = std::thread([this, job = std::move(job)]() mutable {
        SetThreadName("fusion");
        Run(std::move(job));
    });
    return true;
}

void CFusionRunner::RequestStop()
{
    // Two flags because each library polls its own: the focus stack gets m_cancel, the stitch gets
    // m_control.
    m_cancel = true;
    m_control.cancel = true;
}

void CFusionRunner::StopAndJoin()
{
    RequestStop();
    if (m_thread.joinable()) m_thread.join();
}

int CFusionRunner::StitchPercent() const
{
    const double fraction = m_control.progress.load();
    // Written as a negation so that NaN also gives 0. A fraction of 0.456 gives 45, and 100
    // appears only from 1.0 on.
    if (!(fraction > 0.0)) return 0;
    if (fraction >= 1.0) return 100;
    return static_cast<int>(fraction * 100.0);
}

FusionRefusal CFusionRunner::LastRefusal() const
{
    std::lock_guard<std::mutex> lock(m_refusalLock);
    return m_refusal;
}

void CFusionRunner::SetRefusal(FusionRefusal refusal)
{
    std::lock_guard<std::mutex> lock(m_refusalLock);
    m_refusal = std::move(refusal);
}

void CFusionRunner::Run(FusionJob job)
{
    if (job.mode == FUSION_MODE_STITCH) RunStitch(job);
    else RunEDoF(job);
}

void CFusionRunner::Finish(HWND notify, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Not running any more before the dialog hears of the end, so it may start again.
    m_running = false;
    PostMessage(notify, message, wParam, lParam);
}

void CFusionRunner::RunEDoF(const FusionJob& job)
{
    const int count = static_cast<int>(job.paths.size());
    if (count < 1) {
        Finish(job.notify, WM_FUSION_PROGRESS, FUSION_PROGRESS_FAILED, 0);
        return;
    }
    // Every slice must still load with the size it had when it was chosen.
    const focalix::SliceLoader load = [this, &job](int index) -> cv::Mat {
        QString why;
        cv::Mat slice = LoadColourPicture(job.paths.at(index), &why);
        if (slice.empty()) SetRefusal({job.paths.at(index), why});
        // A picture that loads with a different size also yields an empty slice, but leaves no
        // refusal on record.
        if (slice.empty() || slice.cols != job.size.width() || slice.rows != job.size.height()) return {};
        return slice;
    };
    focalix::FocusStackOptions options;
    options.align = true;
    options.sharpen = true;
    options.cancel = &m_cancel;
    // One step per image merged into the first.
    options.progress = [&job](int done, int) {
        if (done >= 2) PostMessage(job.notify, WM_FUSION_PROGRESS, FUSION_PROGRESS_STEP, 0);
    };
    cv::Mat fused;
    int rc = FOCALIX_ERR_FAILED;
    try {
        rc = focalix::FuseFocusStack(count, load, fused, options);
    } catch (...) {
        rc = FOCALIX_ERR_FAILED;
    }
    // The flag is read again after the call, so a stop that arrives too late for the library still
    // ends as cancelled, before anything is written.
    if (rc == FOCALIX_ERR_CANCELLED || m_cancel.load()) {
        Finish(job.notify, WM_FUSION_PROGRESS, FUSION_PROGRESS_FAILED, FUSION_END_CANCELLED);
        return;
    }
    if (rc != FOCALIX_OK || !WriteResultImage(job.outputPath, fused)) {
        Finish(job.notify, WM_FUSION_PROGRESS, FUSION_PROGRESS_FAILED, 0);
        return;
    }
    Finish(job.notify, WM_FUSION_PROGRESS, FUSION_PROGRESS_SAVED, 0);
}

void CFusionRunner::RunStitch(const FusionJob& job)
{
    // The library decodes every tile by its content: each is sized first.
    std::vector<std::string> paths;
    paths.reserve(job.paths.size());
    for (const QString& path : job.paths) {
        QString why;
        // The first tile refused ends the run before the stitching function is called.
        if (!ColourPictureFits(path, &why)) {
            SetRefusal({path, why});
            Finish(job.notify, WM_STITCH_DONE, 0, MO_ERR_UNREADABLE);
            return;
        }
        paths.push_back(NativePath(path));
    }
    std::vector<const char*> table;
    table.reserve(paths.size());
    // The pointers borrow from the strings in paths, so the table is filled only once that vector
    // is complete, and paths must outlive the call.
    for (const std::string& path : paths) table.push_back(path.c_str());
    const std::string output = NativePath(job.outputPath);
    int rc = MO_ERR_FAILED;
    try {
        rc = m_stitch(MO_MODE_SCANS, static_cast<int>(table.size()), table.data(), output.c_str(), &m_control);
    } catch (...) {
        rc = MO_ERR_FAILED;
    }
    Finish(job.notify, WM_STITCH_DONE, rc == MO_OK ? 1 : 0, rc);
}
