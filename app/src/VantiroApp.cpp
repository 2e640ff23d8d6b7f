#include "VantiroApp.h"

#include "AboutBoxDlg.h"
#include "CaptionBar.h"
#include "InstanceHandOver.h"
#include "MainFrame.h"
#include "ManageView.h"
#include "TerminationWatcher.h"
#include "ThumbnailBar.h"
#include "VantiroDoc.h"

#include "app/ShellMessages.h"

#include "Oscura.h"

#include "engine/FileTypes.h"

#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/SettingsRepair.h"
#include "platform/SingleInstance.h"
#include "platform/StringTable.h"
#include "platform/UiServices.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QShortcut>

namespace {

const char* const kRecentGroup = "Recent File List";

QString RecentKey(int i)
{
    return QStringLiteral("File%1").arg(i + 1);
}

// The program ends with its main window: tool windows still open (the measurement
// palette with its Layer window) must not keep a process running that shows nothing,
// holds the single-instance lock and has shut the camera down.
class FrameEndWatcher : public QObject {
public:
    explicit FrameEndWatcher(CMainFrame* frame) : QObject(frame), m_frame(frame) { frame->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Asked on the event loop, not here: the frame also hides while it is being
        // destroyed, when it is no frame to ask any more (and this watcher, its child,
        // goes with it, taking the queued question along).
        if (watched == m_frame && event->type() == QEvent::Hide)
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // exit, not quit: quit asks every window again and a tool window may refuse.
                    if (m_frame->IsCloseFinished()) QCoreApplication::exit(0);
                },
                Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }

private:
    CMainFrame* m_frame;
};

} // namespace

CVantiroApp::CVantiroApp() = default;

CVantiroApp::~CVantiroApp()
{
    // The hand-over, the watcher and the frame go before the document they use.
    m_handOver.reset();
    m_terminate.reset();
    m_frame.reset();
}

BOOL CVantiroApp::ClaimSingleInstance(SingleInstanceLock& lock, const QString& picture)
{
    if (lock.TryLock()) return TRUE;
    if (lock.OwnerPid() == 0) return TRUE; // no lock could be made: run all the same
    // "Open with Lumiqo": the running window shows the picture; this start ends quietly.
    if (!picture.isEmpty() &&
        InstanceHandOver::Send(InstanceHandOver::SocketPathBeside(lock.LockFilePath()),
                               QFileInfo(picture).absoluteFilePath(), kHandOverTimeoutMs))
        return FALSE;
    AfxMessageBox(61476, MB_OK);
    return FALSE;
}

BOOL CVantiroApp::OpenPictureFromShell(const QString& picture)
{
    if (!m_frame || !m_document || m_frame->IsCloseFinished()) return FALSE;
    const QString path = QFileInfo(picture).absoluteFilePath();
    m_frame->GetManageView()->SelectTab(TAB_BROWSE);
    if (m_document->OnOpenDocument(path)) {
        AddToRecentFileList(path);
        // The strip and its status line follow the picture, not the folder's first.
        if (CThumbnailBar* thumbs = m_frame->ThumbnailBar()) thumbs->FollowPicture(path);
        return TRUE;
    }
    return FALSE;
}

BOOL CVantiroApp::InitInstance(const QStringList& arguments)
{
    SetAppTitle(LumiqoString(57344));

    QString pictureToOpen;
    for (const QString& arg : arguments) {
        if (!arg.startsWith(u'-')) {
            pictureToOpen = arg;
            break;
        }
    }

    // 1. One Lumiqo per user; a second start with a picture hands it to the first.
    m_instance = std::make_unique<SingleInstanceLock>(QStringLiteral("Lumiqo"));
    if (!ClaimSingleInstance(*m_instance, pictureToOpen)) return FALSE;

    // A settings file Qt cannot read would refuse every later write: it is set aside,
    // the program starts from its defaults, and the user hears so this once.
    const QString damaged = SetAsideDamagedSettings();
    if (!damaged.isEmpty()) AfxMessageBox(LumiqoString(61890).arg(QDir::toNativeSeparators(damaged)), MB_OK | MB_ICONWARNING);

    // 3. The profile (the maker's key, application "Lumiqo") with the recent files.
    m_profile = CreateSettings();

    // The first run has no capture folder saved: the library's own default is the
    // folder the process was started from, the program's the user's Pictures folder.
    if (!m_profile->contains(settingskey::ParamMgr + QLatin1Char('/') + settingskey::CapturePath)) {
        CameraMgrParameter mgr;
        OscuraGetMgrParameter(&mgr);
        CaptureConfig capture = mgr.capture;
        capture.path = GetDefaultCaptureFolder();
        OscuraSetCameraCaptureConfig(&capture);
    }

    // 4, 5. The document and the frame with its whole window tree.
    m_document = std::make_unique<CVantiroDoc>();
    m_frame = std::make_unique<CMainFrame>(m_document.get());
    m_document->SetFrame(m_frame.get());
    // The About command of the caption bar's Help menu is the application's.
    m_frame->SetAppCommandHandler([this](UINT id) -> BOOL {
        if (id != CCaptionBar::ID_APP_ABOUT) return FALSE;
        OnAppAbout();
        return TRUE;
    });

    // SIGTERM closes Lumiqo exactly as its close box does, also while start-up waits
    // on a message box.
    CMainFrame* frame = m_frame.get();
    m_terminate = std::make_unique<TerminationWatcher>([frame] { CloseForTermination(frame); });
    new FrameEndWatcher(frame);

    // Ctrl+O opens a picture as the template's accelerator table did.
    auto* open = new QShortcut(QKeySequence::Open, m_frame.get());
    QObject::connect(open, &QShortcut::activated, m_frame.get(), [this] { OnFileOpen(); });

    // 6. Shown maximised (the frame is frameless; the screen's work area is its size).
    if (QScreen* screen = QGuiApplication::primaryScreen()) m_frame->setGeometry(screen->availableGeometry());
    m_frame->showMaximized();

    // Pictures of later starts ("Open with Lumiqo") come to this window once it stands.
    if (m_instance->IsLocked()) {
        m_handOver = std::make_unique<InstanceHandOver>([this](const QString& path) {
            if (!m_frame) return;
            if (m_frame->isMinimized()) m_frame->showMaximized();
            m_frame->raise();
            m_frame->activateWindow();
            OpenPictureFromShell(path);
        });
        m_handOver->Listen(InstanceHandOver::SocketPathBeside(m_instance->LockFilePath()));
    }

    // 7. The manager state.
    CameraMgrParameter mgr;
    OscuraGetMgrParameter(&mgr);

    // 8. The capture folder in the thumbnail bar. With a picture named on the command
    // line, the strip follows that picture instead (below): the folder's first
    // picture is not decoded only to be replaced, so the picture is decoded once.
    IThumbnailBarRole* thumbs = m_frame->Links().thumbnailBar;
    if (thumbs && pictureToOpen.isEmpty()) thumbs->OpenPathAtStart(mgr.capture.path);

    // 9. The title.
    m_frame->setWindowTitle(AppTitle());

    // 10. Live preview at once when there is a camera.
    if (m_frame->IsCloseFinished()) return FALSE;
    if (mgr.cameraType == CAMERA_TYPE_NONE) {
        AfxMessageBox(61480, MB_OK);
    } else if (IMainControlRole* control = m_frame->Links().mainControl) {
        control->TogglePreview();
    }

    // A picture named on the command line: shown in the Browse mode once the frame
    // stands.
    if (!pictureToOpen.isEmpty() && !OpenPictureFromShell(pictureToOpen) && thumbs) {
        // The strip shows the capture folder as on any start.
        thumbs->OpenPathAtStart(mgr.capture.path);
    }

    // Closed while start-up was still going on: nothing is left to run.
    if (m_frame->IsCloseFinished()) return FALSE;
    return TRUE;
}

int CVantiroApp::ExitInstance()
{
    if (m_profile) m_profile->sync();
    return 0;
}

void CVantiroApp::OnFileOpen()
{
    QString path;
    int format = -1; // all supported files
    if (!PromptForFileName(path, QString(), 0, 0, TRUE, &format) || path.isEmpty()) return;
    if (m_document->OnOpenDocument(path)) AddToRecentFileList(path);
}

void CVantiroApp::OnAppAbout()
{
    CAboutBoxDlg about(m_frame.get());
    about.exec();
}

QStringList CVantiroApp::GetRecentFiles() const
{
    QStringList files;
    if (!m_profile) return files;
    m_profile->beginGroup(QString::fromLatin1(kRecentGroup));
    for (int i = 0; i < kRecentFileCount; ++i) {
        const QString path = m_profile->value(RecentKey(i)).toString();
        if (!path.isEmpty()) files << path;
    }
    m_profile->endGroup();
    return files;
}

void CVantiroApp::AddToRecentFileList(const QString& path)
{
    if (!m_profile || path.isEmpty()) return;
    QStringList files = GetRecentFiles();
    files.removeAll(path);
    files.prepend(path);
    while (files.size() > kRecentFileCount) files.removeLast();
    m_profile->beginGroup(QString::fromLatin1(kRecentGroup));
    m_profile->remove(QString());
    for (int i = 0; i < files.size(); ++i) m_profile->setValue(RecentKey(i), files[i]);
    m_profile->endGroup();
}
