#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;
class QWidget;

// Turns SIGTERM (and SIGINT) into a normal close on the GUI thread: the updater asks
// a running Lumiqo to close this way, and it must close exactly as by its close box.
// The signal handler only writes a byte to a socket pair; the notifier runs the
// close on the event loop.
class TerminationWatcher : public QObject {
    Q_OBJECT
public:
    explicit TerminationWatcher(std::function<void()> onTerminate, QObject* parent = nullptr);
    ~TerminationWatcher() override;

    bool IsInstalled() const { return m_notifier != nullptr; }

private:
    void OnActivated();

    std::function<void()> m_onTerminate;
    QSocketNotifier* m_notifier = nullptr;
};

// The close a SIGTERM asks for: every modal window ends unanswered (a Cancel of its
// own may only undo a step, as a selection overlay's clears its selection), then the
// main window closes as by its close box.
void CloseForTermination(QWidget* mainWindow);
