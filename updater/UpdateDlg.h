// The updater's dialog: checks the server's version file, downloads the package,
// verifies it against the signed version file, closes the running main program,
// unpacks the package into the installation folder and restarts the program.
#pragma once

#include "platform/IniFile.h"
#include "platform/ManualResetEvent.h"
#include "platform/WindowRegistry.h"
#include "updater/SelfExtractor.h"
#include "updater/VersionFile.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <atomic>
#include <thread>

class HttpFetcher;
class ProcessTerminator;
class QLabel;
class QNetworkAccessManager;
class QProgressBar;
class QPushButton;

struct UpdateOptions {
    QString programFolder;    // empty: the executable's folder
    QString workFolder;       // downloads; empty: the user's cache folder + "LumqUpdate/"
    QString packageDatabase = QStringLiteral("/var/lib/dpkg/info/"); // dpkg's lists of installed files
    QStringList arguments;    // command-line arguments after the program name
    QString publicKeyPath;    // empty: program folder + "LumqUpdate.pub"
    QString defaultUrl;       // empty: the address built in
    int checkDelayMs = 500;
    int terminateGraceMs = 5000; // SIGTERM to SIGKILL
    int killWaitMs = 3000;       // SIGKILL to giving up
    int transferTimeoutMs = 30000;
};

// The server address used when a version file has none (a build setting).
QString BuiltInServerUrl();
// Where the updater keeps what it downloads: a folder of the user's own, never the
// program folder (which an installed package keeps read-only).
QString DefaultWorkFolder();
// True when a file can be created in folder (tried, not guessed from mode bits).
bool IsWritableFolder(const QString& folder);
// True when dpkg's list of the files of our Debian package (in packageDatabase)
// names the program: that copy is the package manager's to update.
bool IsInstalledByPackage(const QString& program, const QString& packageDatabase);

class CUpdateDlg : public QDialog, public MessageReceiver {
    Q_OBJECT
public:
    explicit CUpdateDlg(const UpdateOptions& options = UpdateOptions(), QWidget* parent = nullptr);
    ~CUpdateDlg() override;

    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    void OnUpdate();
    void OnSysCommand(UINT id);
    void reject() override; // Cancel, Esc and the close box

    // What the user sees, and state for tests.
    QString StatusText() const;
    QPushButton* UpdateButton() const { return m_updateButton; }
    QPushButton* CancelButton() const { return m_cancelButton; }
    QProgressBar* Progress() const { return m_progress; }
    QString InstallFolder() const { return m_installFolder; }
    QString UpdateFolder() const { return m_updateFolder; }
    QString PackageUrl() const { return m_packageUrl; }
    int LocalVersionId() const { return m_localVersionId; }
    int RemoteVersionId() const { return m_remoteVersionId; }
    bool IsUpdateOffered() const { return m_updateOffered; }
    bool IsFinished() const { return m_finished; }
    bool IsExtracting() const { return m_extractThread.joinable(); }

private:
    void OnInitDialog();
    void BuildControls();
    void StartVersionCheck();
    void OnVersionChecked(int result);
    void OnDownloadProgress(int percent);
    void OnDownloadDone(int result);
    void OnProgramClosed(bool allGone);
    void StartExtraction();
    void OnExtractProgress(int index);
    void OnExtractDone(int result);
    void SetStatus(const QString& text);
    void SetStatus(UINT id, const QString& cause);
    bool ExtractTargetReady();
    // The local version file as it is written after a successful update.
    IniFile RecordedVersion() const;
    void EnableUpdate(bool enable);
    void StopWork();
    void JoinExtraction();
    static void ExtractProgressCallback(CPackageEntry* entry, void* user);

    UpdateOptions m_options;
    QString m_programFolder;
    QString m_programFileName;
    QString m_installFolder;
    QString m_serverUrl;
    QString m_versionFileUrl;
    QString m_packageUrl;
    QString m_updateFolder;
    QString m_downloadedVersionFile;
    QString m_packageFileName;
    QString m_remoteVersion;
    QString m_publicKeyPath;
    VersionInfo m_remote;
    int m_localVersionId = 1000;
    int m_remoteVersionId = 1000;

    CSelfExtractor m_extractor;
    std::thread m_extractThread;
    ManualResetEvent m_extractEvent;
    std::atomic<bool> m_stop{false};
    bool m_finished = false;
    bool m_updateOffered = false;
    bool m_hasProgram = false;
    bool m_closeAfterExtraction = false;

    QNetworkAccessManager* m_network = nullptr;
    HttpFetcher* m_versionFetcher = nullptr;
    HttpFetcher* m_packageFetcher = nullptr;
    ProcessTerminator* m_terminator = nullptr;

    QProgressBar* m_progress = nullptr;
    QPushButton* m_updateButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QLabel* m_statusLabel = nullptr;
    QLabel* m_statusText = nullptr;
};

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
