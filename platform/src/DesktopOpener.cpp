/*
 * Starts xdg-open on a path without waiting for it and passes one outcome to the caller's report.
 * A failed start, the end of the process, or settleMs running out while it still runs can each
 * decide that outcome; the first one wins.
 */
#include "platform/DesktopOpener.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTimer>

#include <memory>

namespace {

// xdg-open's exit codes.
constexpr int kXdgFileMissing = 2;
constexpr int kXdgNoTool = 3;

} // namespace

void OpenWithDesktop(const QString& path, OpenReport report, int settleMs)
{
    // The process belongs to the application: an opener that waits for its viewer
    // outlives the window that asked.
    auto* process = new QProcess(QCoreApplication::instance());
    // Each lambda below holds its own copy of tell, so the report is shared: once one copy uses
    // it, the others find it empty.
    auto pending = std::make_shared<OpenReport>(std::move(report));
    auto tell = [pending](OpenOutcome outcome) {
        if (!*pending) return;
        const OpenReport once = std::move(*pending);
        *pending = nullptr;
        once(outcome);
    };
    process->setProgram(QStringLiteral("xdg-open"));
    process->setArguments({path});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);

    QObject::connect(process, &QProcess::errorOccurred, process, [process, tell](QProcess::ProcessError error) {
        // Only a failed start is never followed by finished; other errors leave the report and the
        // deletion to that handler.
        if (error != QProcess::FailedToStart) return;
        tell(OpenOutcome::NoOpener);
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::finished, process, [process, tell](int code, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit)
            tell(OpenOutcome::Failed);
        else if (code == 0)
            tell(OpenOutcome::Opened);
        else if (code == kXdgFileMissing)
            tell(OpenOutcome::Missing);
        else if (code == kXdgNoTool)
            tell(OpenOutcome::NoProgram);
        else
            tell(OpenOutcome::Failed);
        process->deleteLater();
    });
    QTimer::singleShot(settleMs, process, [tell] { tell(OpenOutcome::Opened); });
    process->start();
}
