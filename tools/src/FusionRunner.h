// The image fusion's worker: one thread that fuses a focus stack (Focalix) or stitches
// tiles (Mosaika) from a snapshot taken when Fusion was pressed, and reports to the
// fusion dialog only by posting to its window. One runner per composition panel; the
// frame stops and joins it at close. A run stops between slices or stitching stages
// when asked and then writes nothing.
#pragma once

#include "platform/WinCompat.h"

#include <mosaika/Mosaika.h>
#include <opencv2/core.hpp>

#include <QSize>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

// Worker -> dialog notifications.
// wParam 1 success, 0 failure; lParam the stitching library's result code.
constexpr UINT WM_STITCH_DONE = WM_USER + 1312; // 0x920
// wParam 2 one more image fused, 1 finished and saved, 0 failed (lParam
// FUSION_END_CANCELLED when the run was stopped on request).
constexpr UINT WM_FUSION_PROGRESS = WM_USER + 1313; // 0x921
constexpr WPARAM FUSION_PROGRESS_FAILED = 0;
constexpr WPARAM FUSION_PROGRESS_SAVED = 1;
constexpr WPARAM FUSION_PROGRESS_STEP = 2;
constexpr LPARAM FUSION_END_CANCELLED = 1;

// Fusion modes of the dialog.
constexpr int FUSION_MODE_EDOF = 0;
constexpr int FUSION_MODE_HDR = 1;
constexpr int FUSION_MODE_STITCH = 2;

// Everything a run reads, copied on the user-interface thread at the Fusion press.
struct FusionJob {
    int mode = FUSION_MODE_EDOF; // FUSION_MODE_EDOF or FUSION_MODE_STITCH
    QStringList paths;           // full paths, in chosen-list order
    QSize size;                  // the size every chosen picture had when chosen
    QString outputPath;          // a free name (the dialog picked it)
    HWND notify = nullptr;       // the dialog
};

// An input the run did not read, and why (empty when it read them all).
struct FusionRefusal {
    QString path;
    QString why;
};

// The stitching library's entry point, replaceable by tests.
using StitchFunction =
    std::function<int(int mode, int count, const char* const* paths, const char* output, MoStitchControl* control)>;

class CFusionRunner {
public:
    CFusionRunner();
    ~CFusionRunner();
    CFusionRunner(const CFusionRunner&) = delete;
    CFusionRunner& operator=(const CFusionRunner&) = delete;

    // Not while a run is going on.
    void SetStitchFunction(StitchFunction stitch);

    // Starts a run on its own thread; false when one is still going on or the mode
    // is not a worker's.
    bool Start(FusionJob job);
    // Asks the run to stop at its next check; it then posts its failure with the
    // cancelled mark and writes nothing.
    void RequestStop();
    // RequestStop, then waits for the thread (the frame's close, the dialog's end).
    void StopAndJoin();
    bool IsRunning() const { return m_running.load(); }
    bool StopRequested() const { return m_cancel.load(); }
    // The stitching library's own progress, 0..100.
    int StitchPercent() const;
    // The input the last run refused (too large, unreadable); set before it posts its end.
    FusionRefusal LastRefusal() const;

private:
    void Run(FusionJob job);
    void RunEDoF(const FusionJob& job);
    void RunStitch(const FusionJob& job);
    void Finish(HWND notify, UINT message, WPARAM wParam, LPARAM lParam);
    void SetRefusal(FusionRefusal refusal);

    // GUI thread only (Start, StopAndJoin, the destructor).
    std::thread m_thread;
    // Set on the GUI thread between runs only; the worker reads it during its run.
    StitchFunction m_stitch;
    // Shared with the worker: atomics.
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_cancel{false};
    MoStitchControl m_control;
    mutable std::mutex m_refusalLock;
    FusionRefusal m_refusal; // guarded by m_refusalLock
};

// Writes `image` to `path` (format by extension) through a hidden file beside it that
// is renamed onto the path, so a failed write leaves no partial file and an existing
// file is never replaced. False when nothing was written.
bool WriteResultImage(const QString& path, const cv::Mat& image);
