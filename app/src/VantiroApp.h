// The application object: start-up in the program's fixed order, the single-instance
// lock, the profile with its recent-file list, the About box.
#pragma once

#include "platform/WinCompat.h"

#include <QSettings>
#include <QStringList>
#include <memory>

class CMainFrame;
class CVantiroDoc;
class InstanceHandOver;
class SingleInstanceLock;
class TerminationWatcher;

class CVantiroApp {
public:
    static constexpr int kRecentFileCount = 4;

    CVantiroApp();
    ~CVantiroApp();
    CVantiroApp(const CVantiroApp&) = delete;
    CVantiroApp& operator=(const CVantiroApp&) = delete;

    // Start-up; FALSE ends the process at once. arguments: the command line without
    // the program name (a picture to open).
    BOOL InitInstance(const QStringList& arguments);
    int ExitInstance();
    // The open command: the file dialog over the image file types, then the document.
    void OnFileOpen();
    // Runs the About box modally.
    void OnAppAbout();

    CMainFrame* GetMainWnd() const { return m_frame.get(); }
    CVantiroDoc* GetDocument() const { return m_document.get(); }
    QSettings* Profile() const { return m_profile.get(); }

    // The profile's list of recently opened pictures, newest first.
    QStringList GetRecentFiles() const;
    void AddToRecentFileList(const QString& path);

    // Claims the per-user "Lumiqo" lock. FALSE when another Lumiqo holds it: a start
    // with a picture hands it to that one (quietly), any other start tells the user. A
    // lock that cannot be made at all does not stop start-up.
    static BOOL ClaimSingleInstance(SingleInstanceLock& lock, const QString& picture = QString());
    // A picture from the command line, this start's or a later one's: shown in the
    // Browse mode, remembered, followed by the strip.
    BOOL OpenPictureFromShell(const QString& picture);

    // How long a second start waits for the running one to take its picture.
    static constexpr int kHandOverTimeoutMs = 10000;

private:
    std::unique_ptr<SingleInstanceLock> m_instance;
    std::unique_ptr<QSettings> m_profile;
    std::unique_ptr<CVantiroDoc> m_document;
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<TerminationWatcher> m_terminate;
    std::unique_ptr<InstanceHandOver> m_handOver; // the socket later starts hand their picture to
};
