/*
 * Takes an update from the version check to installed files. Opening the dialog settles folders
 * and addresses and, unless something already rules an update out, fetches the server's version
 * file. A verified newer version enables the button, which downloads the package, compares size
 * and digest, reads its table, has the running program closed and extracts on a second thread.
 * Fetch and extraction results return as posted messages, each handler starting the next step or
 * showing why it stopped. The offered, finished and close-after-extraction flags decide what the
 * button and closing the dialog do.
 */
#include "updater/UpdateDlg.h"

#include "platform/DialogUnits.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/StringTable.h"
#include "platform/UiServices.h"
#include "updater/HttpFetcher.h"
#include "updater/ProcessCloser.h"
#include "updater/UpdateMessages.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QStyle>
#include <QTimer>
#include <QUrl>

#include <sys/stat.h>

#ifndef LUMQUPDATE_DEFAULT_URL
// A build may define its own address. File names are appended to it directly, so it has to end in
// a slash.
#define LUMQUPDATE_DEFAULT_URL "http://update.invalid/lumiqo/"
#endif


namespace {

// The server's version file is a few lines; anything bigger is not one.
constexpr qint64 kMaxVersionFileSize = 64 * 1024;

// The text asks whether to cancel the update, so Yes leaves the dialog and No stays in it.
const QString kAskCancel = QStringLiteral("是否取消更新？");

QRect DuRect(const DialogUnits& du, int x, int y, int w, int h)
{
    return QRect(du.ToPixelsX(x), du.ToPixelsY(y), du.ToPixelsX(w), du.ToPixelsY(h));
}

QIcon ProgramIcon()
{
    return QApplication::style()->standardIcon(QStyle::SP_BrowserReload);
}

} // namespace

QString BuiltInServerUrl()
{
    return QStringLiteral(LUMQUPDATE_DEFAULT_URL);
}

QString DefaultWorkFolder()
{
    // On Linux this is normally .cache/LumqUpdate/ in the user's home, unless XDG_CACHE_HOME
    // points elsewhere.
    return WithTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)) +
           QStringLiteral("LumqUpdate/");
}

// Searches dpkg's file lists, which hold one installed path per line, for the program. Both the
// path as given and the one with symbolic links resolved are compared, so a program started
// through a link is still found. A list that cannot be opened is skipped.
bool IsInstalledByPackage(const QString& program, const QString& packageDatabase)
{
    const QString name = QStringLiteral(LUMQUPDATE_PACKAGE_NAME);
    // dpkg names the list after the package alone or, for some multi-arch packages, with the
    // architecture added: a package "abc" may have abc.list or abc:amd64.list.
    const QStringList lists = QDir(packageDatabase).entryList({name + QStringLiteral(".list"), name + QStringLiteral(":*.list")},
                                                              QDir::Files);
    const QString canonical = QFileInfo(program).canonicalFilePath();
    for (const QString& list : lists) {
        QFile file(QDir(packageDatabase).filePath(list));
        if (!file.open(QIODevice::ReadOnly)) continue;
        while (!file.atEnd()) {
            const QString line = QFile::decodeName(file.readLine().trimmed());
            // The canonical path is empty when the program does not exist; without the test for
            // that, a blank line in a list would count as a match.
            if (line == program || (!canonical.isEmpty() && line == canonical)) return true;
        }
    }
    return false;
}

// Creates a real file, because permission bits alone do not reveal a read-only mount. The probe
// gets a unique name and is removed when it goes out of scope.
bool IsWritableFolder(const QString& folder)
{
    QTemporaryFile probe(WithTrailingSlash(folder) + QStringLiteral(".lumq-probe-XXXXXX"));
    return probe.open();
}

CUpdateDlg::CUpdateDlg(const UpdateOptions& options, QWidget* parent)
    : QDialog(parent), MessageReceiver(this), m_options(options)
{
    // Filled in before OnInitDialog, which hands the address to ReadVersionFile. BuildControls has
    // to come before it as well, since it writes to the widgets.
    if (m_options.defaultUrl.isEmpty()) m_options.defaultUrl = BuiltInServerUrl();
    BuildControls();
    OnInitDialog();
}

CUpdateDlg::~CUpdateDlg()
{
    DestroyWindowHandle();
    StopWork();
    // The extraction thread uses members of this object, so it must have ended before they are
    // destroyed; destroying a std::thread that is still joinable would also terminate the process.
    JoinExtraction();
}

void CUpdateDlg::BuildControls()
{
    const DialogUnits du(QStringLiteral("Arial"), 9);
    setFont(du.Font());
    setWindowTitle(QStringLiteral("LumqUpdate"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    setFixedSize(du.ToPixelsX(255), du.ToPixelsY(70));

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progress1000"));
    m_progress->setGeometry(DuRect(du, 19, 31, 216, 10));
    m_progress->setTextVisible(false);

    m_updateButton = new QPushButton(QStringLiteral("Update"), this);
    m_updateButton->setObjectName(QStringLiteral("button1001"));
    m_updateButton->setGeometry(DuRect(du, 124, 49, 50, 14));
    m_updateButton->setDefault(true);
    connect(m_updateButton, &QPushButton::clicked, this, &CUpdateDlg::OnUpdate);

    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancelButton->setObjectName(QStringLiteral("button2"));
    m_cancelButton->setGeometry(DuRect(du, 184, 49, 50, 14));
    // Escape and the window's close button reach the same override of reject, so each way out asks
    // before an offered update is dropped.
    connect(m_cancelButton, &QPushButton::clicked, this, &CUpdateDlg::reject);

    m_statusLabel = new QLabel(QStringLiteral("Status:"), this);
    m_statusLabel->setObjectName(QStringLiteral("static1002"));
    m_statusLabel->move(du.ToPixelsX(20), du.ToPixelsY(16));
    m_statusLabel->adjustSize();

    m_statusText = new QLabel(QStringLiteral("msg"), this);
    m_statusText->setObjectName(QStringLiteral("static1003"));
    m_statusText->setGeometry(DuRect(du, 51, 16, 184, 8));
    m_statusText->setWordWrap(true);
    m_statusText->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // Linux window managers own the system menu; the About item lives in the
    // dialog's context menu instead.
    const QString about = LumqUpdateString(IDS_ABOUTBOX);
    if (!about.isEmpty()) {
        auto* action = new QAction(about, this);
        connect(action, &QAction::triggered, this, [this] { OnSysCommand(IDM_ABOUTBOX); });
        addAction(action);
        setContextMenuPolicy(Qt::ActionsContextMenu);
    }
    setWindowIcon(ProgramIcon());

    m_network = new QNetworkAccessManager(this);
    m_versionFetcher = new HttpFetcher(m_network, this);
    m_packageFetcher = new HttpFetcher(m_network, this);
    m_terminator = new ProcessTerminator(this);

    // The handle is captured by value and the fetchers' signals are turned into posts, so their
    // results pass through OnWindowMessage like those of the extraction thread. The version check
    // is reduced to 0 or 1, while the package result is passed whole because OnDownloadDone treats
    // a stopped transfer differently from a failed one.
    const HWND hwnd = GetSafeHwnd();
    connect(m_versionFetcher, &HttpFetcher::finished, this, [hwnd](int result) {
        PostMessage(hwnd, WM_VERSION_CHECKED, result == HttpFetcher::Ok ? 0 : 1, 0);
    });
    connect(m_packageFetcher, &HttpFetcher::progress, this,
            [hwnd](int percent) { PostMessage(hwnd, WM_DOWNLOAD_PROGRESS, WPARAM(percent), 0); });
    connect(m_packageFetcher, &HttpFetcher::finished, this,
            [hwnd](int result) { PostMessage(hwnd, WM_DOWNLOAD_DONE, WPARAM(result), 0); });
    connect(m_terminator, &ProcessTerminator::finished, this, &CUpdateDlg::OnProgramClosed);
}

// Two folders matter from here on: the program folder holds the version file and by default the
// publisher's key, the install folder receives the package's files. They can be the same, but no
// code here may rely on it.
void CUpdateDlg::OnInitDialog()
{
    m_stop = false;
    m_finished = false;
    m_updateOffered = false;
    m_hasProgram = false;
    m_localVersionId = 1000;
    m_remoteVersionId = 1000;
    m_progress->setRange(0, 100);
    m_progress->setValue(0);

    m_programFolder = WithTrailingSlash(m_options.programFolder.isEmpty() ? GetAppPath() : m_options.programFolder);
    m_publicKeyPath = m_options.publicKeyPath.isEmpty() ? m_programFolder + QLatin1String(kPublicKeyFileName)
                                                        : m_options.publicKeyPath;
    // Nothing is created before it is needed: the folder is made by the first download.
    m_updateFolder = WithTrailingSlash(m_options.workFolder.isEmpty() ? DefaultWorkFolder() : m_options.workFolder);
    m_downloadedVersionFile = m_updateFolder + QLatin1String(kVersionFileName);

    // One or two arguments: the first is the main program's executable.
    const QStringList& args = m_options.arguments;
    if ((args.size() == 1 || args.size() == 2) && !args.first().isEmpty()) {
        // A relative argument is resolved against the current folder before it is split. The parts
        // are later joined without a separator, so the folder part must keep its trailing slash.
        const QString program = QFileInfo(args.first()).absoluteFilePath();
        m_programFileName = FileNameOf(program);
        m_installFolder = FolderOf(program);
        m_hasProgram = !m_programFileName.isEmpty();
    }
    // Without a program the package is only unpacked below the work folder: no process is closed
    // and no version is recorded.
    if (!m_hasProgram) {
        m_programFileName.clear();
        m_installFolder = m_updateFolder + QStringLiteral("LumqExtract/");
    }

    SetStatus(LumqUpdateString(IDS_CHECKING));
    // The button stays off until OnVersionChecked accepts an offer. The early returns below
    // schedule no check, so after them it is never enabled.
    EnableUpdate(false);

    const VersionInfo local = ReadVersionFile(m_programFolder + QLatin1String(kVersionFileName), m_options.defaultUrl);
    m_localVersionId = local.versionId;
    m_serverUrl = local.url;
    m_versionFileUrl = m_serverUrl + QLatin1String(kVersionFileName);

    // What makes any update impossible is said at once, before the server is asked.
    if (m_hasProgram) {
        // Even run as root: files of a Debian package are replaced by dpkg only.
        if (IsInstalledByPackage(m_installFolder + m_programFileName, m_options.packageDatabase)) {
            SetStatus(LumqUpdateString(IDS_PACKAGE_MANAGED).arg(QStringLiteral(LUMQUPDATE_PACKAGE_NAME)));
            return;
        }
        // The install folder takes the new files and the program folder the new version file, so
        // both must be writable.
        for (const QString& folder : {m_installFolder, m_programFolder}) {
            if (!IsWritableFolder(folder)) {
                SetStatus(LumqUpdateString(IDS_FOLDER_READ_ONLY).arg(folder));
                return;
            }
        }
    }
    if (!QFileInfo(m_publicKeyPath).isFile()) {
        SetStatus(LumqUpdateString(IDS_NO_PUBLISHER_KEY).arg(m_publicKeyPath));
        return;
    }

    // The timer fires from the event loop, so the constructor finishes first even with a delay of
    // 0.
    QTimer::singleShot(m_options.checkDelayMs, this, &CUpdateDlg::StartVersionCheck);
}

void CUpdateDlg::StartVersionCheck()
{
    // The version file and the package are both saved here, so an unusable work folder is reported
    // before the server is contacted.
    if (!QDir().mkpath(m_updateFolder) || !IsWritableFolder(m_updateFolder)) {
        SetStatus(IDS_CONNECT_FAILED, LumqUpdateString(IDS_CANNOT_WRITE).arg(m_updateFolder));
        return;
    }
    // The length of the version file is not known beforehand, hence -1 where the package download
    // passes the announced size.
    m_versionFetcher->Start(QUrl(m_versionFileUrl, QUrl::StrictMode), m_downloadedVersionFile, -1,
                            kMaxVersionFileSize, m_options.transferTimeoutMs);
}

LRESULT CUpdateDlg::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_VERSION_CHECKED: OnVersionChecked(int(wParam)); return 0;
    case WM_DOWNLOAD_PROGRESS: OnDownloadProgress(int(wParam)); return 0;
    case WM_DOWNLOAD_DONE: OnDownloadDone(int(wParam)); return 0;
    case WM_EXTRACT_PROGRESS: OnExtractProgress(int(wParam)); return 0;
    case WM_EXTRACT_DONE: OnExtractDone(int(wParam)); return 0;
    default: return MessageReceiver::OnWindowMessage(message, wParam, lParam);
    }
}

void CUpdateDlg::OnVersionChecked(int result)
{
    if (result != 0) {
        SetStatus(IDS_CONNECT_FAILED, m_versionFetcher->ErrorText());
        return;
    }
    QFile fetched(m_downloadedVersionFile);
    const QByteArray bytes = fetched.open(QIODevice::ReadOnly) ? fetched.read(kMaxVersionFileSize) : QByteArray();
    // The raw text is checked before parsing, since a server or proxy may answer with a page that
    // is no version file.
    if (!IsVersionFileText(bytes)) {
        SetStatus(LumqUpdateString(IDS_VERSION_FILE_DAMAGED));
        return;
    }
    // These members are filled before the signature is checked. That alone starts nothing, because
    // OnUpdate does no work until m_updateOffered is set, which happens only in the Ok case.
    m_remote = ReadVersionFile(m_downloadedVersionFile, m_options.defaultUrl);
    m_remoteVersion = m_remote.version;
    m_remoteVersionId = m_remote.versionId;
    m_packageFileName = m_remote.file;
    // Only a version file signed by our key is believed; what it offers is checked
    // before it is announced.
    switch (VerifyManifest(m_remote, m_publicKeyPath, m_localVersionId)) {
    case ManifestCheck::Ok:
        // The signed address is where the package comes from and what is recorded;
        // one that is no web server's keeps the address we have.
        if (IsUsableServerUrl(m_remote.url)) m_serverUrl = m_remote.url;
        m_packageUrl = m_serverUrl + m_packageFileName;
        m_updateOffered = true;
        SetStatus(LumqUpdateString(IDS_NEW_VERSION));
        EnableUpdate(true);
        return;
    case ManifestCheck::NotNewer: SetStatus(LumqUpdateString(IDS_UP_TO_DATE)); return;
    case ManifestCheck::NoKey: SetStatus(LumqUpdateString(IDS_NO_PUBLISHER_KEY).arg(m_publicKeyPath)); return;
    case ManifestCheck::BadSignature: SetStatus(LumqUpdateString(IDS_NOT_TRUSTED)); return;
    case ManifestCheck::BadFields: SetStatus(LumqUpdateString(IDS_VERSION_FILE_DAMAGED)); return;
    }
}

void CUpdateDlg::OnUpdate()
{
    // After a successful extraction the same button reads "Finish" and starts the program or opens
    // the unpacked folder instead of updating.
    if (m_finished) {
        if (m_hasProgram)
            Ui().StartProgram(m_installFolder + m_programFileName, {});
        else
            Ui().OpenDocument(m_installFolder); // the folder the package was unpacked into
        accept();
        return;
    }
    // Only one step may be under way. A second extraction would assign to a std::thread that is
    // still joinable, which terminates the process.
    if (!m_updateOffered || m_packageFetcher->IsRunning() || m_terminator->IsRunning() || IsExtracting()) return;
    EnableUpdate(false);
    m_stop = false;
    m_progress->setRange(0, 100);
    m_progress->setValue(0);

    // Nothing is fetched unless the version file is signed by our key, names a plain
    // file and a version above the installed one.
    if (VerifyManifest(m_remote, m_publicKeyPath, m_localVersionId) != ManifestCheck::Ok) {
        SetStatus(IDS_DOWNLOAD_FAILED, LumqUpdateString(IDS_NOT_TRUSTED));
        EnableUpdate(true);
        return;
    }
    // The transfer goes on after this call returns; OnDownloadDone takes the next step.
    m_packageFetcher->Start(QUrl(m_packageUrl, QUrl::StrictMode), m_updateFolder + m_packageFileName, m_remote.size,
                            m_remote.size, m_options.transferTimeoutMs);
}

void CUpdateDlg::OnDownloadProgress(int percent)
{
    SetStatus(QStringLiteral("%1 %2%").arg(LumqUpdateString(IDS_DOWNLOAD_COMPLETE)).arg(percent));
    m_progress->setValue(percent);
}

// Runs the checks from cheap to disruptive: result, size and digest, table, target folder, and
// only then the running program. Each failure enables the button again because the offer still
// stands, and a retry starts with a new download.
void CUpdateDlg::OnDownloadDone(int result)
{
    if (result == HttpFetcher::Stopped) return; // the user is cancelling
    if (result != HttpFetcher::Ok) {
        SetStatus(IDS_DOWNLOAD_FAILED, m_packageFetcher->ErrorText());
        EnableUpdate(true);
        return;
    }
    SetStatus(LumqUpdateString(IDS_DOWNLOAD_OK));

    const QString packagePath = m_updateFolder + m_packageFileName;
    // Both values are compared with the verified version file. A package that differs is deleted
    // before its table is read.
    if (m_packageFetcher->Received() != m_remote.size || m_packageFetcher->DigestHex() != m_remote.sha256) {
        QFile::remove(packagePath);
        SetStatus(IDS_DOWNLOAD_FAILED, LumqUpdateString(IDS_PACKAGE_DAMAGED));
        EnableUpdate(true);
        return;
    }
    m_extractor.SetPackagePath(packagePath);
    const int table = m_extractor.ReadTable(packagePath);
    if (table != SFX_SUCCESS) {
        SetStatus(LumqUpdateString(table == SFX_OPEN_FAILED ? IDS_INTERNAL_ERROR : IDS_NO_DATA));
        EnableUpdate(true);
        return;
    }
    // A target that cannot take the files (no room, a link in the way) is found
    // before the running program is closed.
    if (!ExtractTargetReady()) {
        EnableUpdate(true);
        return;
    }

    if (m_hasProgram) {
        const QString program = m_installFolder + m_programFileName;
        const std::vector<pid_t> running = FindProcessesByExecutable(program);
        if (!running.empty()) {
            // Anything but OK leaves the program running and the offer open.
            if (AfxMessageBox(IDS_PROGRAM_RUNNING, MB_OK, StringDomain::LumqUpdate) != IDOK) {
                EnableUpdate(true);
                return;
            }
            m_terminator->Start(program, running, m_options.terminateGraceMs, m_options.killWaitMs);
            return; // OnProgramClosed goes on
        }
    }
    StartExtraction();
}

// If a process is left, extraction does not start and the installed files stay as they are.
void CUpdateDlg::OnProgramClosed(bool allGone)
{
    if (!allGone) {
        SetStatus(IDS_INTERNAL_ERROR, LumqUpdateString(IDS_NOT_CLOSED));
        EnableUpdate(true);
        return;
    }
    StartExtraction();
}

// Builds the new contents without saving them. ExtractTargetReady measures this text and
// OnExtractDone saves it, so a value added here is counted in the space check too.
IniFile CUpdateDlg::RecordedVersion() const
{
    IniFile ini(m_programFolder + QLatin1String(kVersionFileName));
    ini.SetString(QStringLiteral("Version"), QStringLiteral("version"), m_remoteVersion);
    ini.SetString(QStringLiteral("Version"), QStringLiteral("version_id"), QString::number(m_remoteVersionId));
    ini.SetString(QStringLiteral("Url"), QStringLiteral("url"), m_serverUrl);
    ini.SetString(QStringLiteral("File"), QStringLiteral("file"), m_packageFileName);
    return ini;
}

bool CUpdateDlg::ExtractTargetReady()
{
    QString cause;
    // The version file is the last write: its new copy needs room beside the old one.
    qint64 reserve = 0;
    bool ready = true;
    if (m_hasProgram) {
        // Space is counted in whole blocks, so even a text of 90 bytes is reckoned as a full
        // block.
        const qint64 versionBytes = BlocksOf(RecordedVersion().ToText().toUtf8().size());
        struct stat programDisk {}, installDisk {};
        // On one file system the package and the version file share the free space, so they must
        // be checked as a sum: with 10 blocks free, 10 for the package and 1 for the version file
        // would each pass alone but not fit together. If either stat fails, the disks are treated
        // as different and the version file is checked by itself.
        const bool sameDisk = ::stat(QFile::encodeName(m_programFolder).constData(), &programDisk) == 0 &&
                              ::stat(QFile::encodeName(m_installFolder).constData(), &installDisk) == 0 &&
                              programDisk.st_dev == installDisk.st_dev;
        if (sameDisk)
            reserve = versionBytes;
        else
            ready = CheckFreeSpace(m_programFolder, versionBytes, &cause);
    }
    // New program files must be able to run.
    m_extractor.SetProgramNames({m_hasProgram ? m_programFileName : QStringLiteral("Lumiqo")});
    if (ready) {
        // The folder must exist before CheckTarget can examine it. When the space check above has
        // failed, this block is skipped and its cause is the one shown.
        if (!QDir().mkpath(m_installFolder))
            cause = LumqUpdateString(IDS_CANNOT_WRITE).arg(m_installFolder);
        else if (m_extractor.CheckTarget(m_installFolder, &cause, reserve))
            return true;
    }
    SetStatus(IDS_INTERNAL_ERROR, LumqUpdateString(IDS_NOTHING_INSTALLED).arg(cause));
    return false;
}

void CUpdateDlg::StartExtraction()
{
    // The bar now counts entries instead of percent. This is set before the thread starts, because
    // from then until it is joined the extractor is in use by the thread.
    m_progress->setRange(0, int(m_extractor.GetCount()));
    m_progress->setValue(0);
    m_extractEvent.Reset();
    const HWND hwnd = GetSafeHwnd();
    const QString folder = m_installFolder;
    m_extractThread = std::thread([this, hwnd, folder] {
        const int result = m_extractor.ExtractAll(folder, &CUpdateDlg::ExtractProgressCallback, this);
        m_extractEvent.Set();
        PostMessage(hwnd, WM_EXTRACT_DONE, WPARAM(result), 0);
    });
}

// Runs on the extraction thread: it only posts, it never waits for the dialog.
void CUpdateDlg::ExtractProgressCallback(CPackageEntry* entry, void* user)
{
    auto* dlg = static_cast<CUpdateDlg*>(user);
    // The entries lie in one array, so subtracting the first address gives the index: the third
    // entry gives 2. The index is posted rather than the pointer, and OnExtractProgress can check
    // its range.
    const WPARAM index = WPARAM(entry - dlg->m_extractor.EntryAt(0));
    PostMessage(dlg->GetSafeHwnd(), WM_EXTRACT_PROGRESS, index, 0);
}

void CUpdateDlg::OnExtractProgress(int index)
{
    // GetEntry does not check its index, so this test has to come first.
    if (index < 0 || uint32_t(index) >= m_extractor.GetCount()) return;
    SetStatus(LumqUpdateString(IDS_INSTALL) + m_extractor.GetEntry(index).name);
    // The last entry is written first, so the index falls while the bar has to rise. Of three
    // entries, index 2 moves it to 1 and index 0 to 3.
    m_progress->setValue(m_progress->value() + 1);
}

void CUpdateDlg::OnExtractDone(int result)
{
    // Joining first means the extractor's count and error text are read only after the thread has
    // finished with them.
    JoinExtraction();
    if (result == SFX_SUCCESS) {
        m_updateOffered = false;
        m_finished = true;
        // Only a real installation changes what is recorded as installed.
        const QString versionFile = m_programFolder + QLatin1String(kVersionFileName);
        QString why;
        // Without a program nothing is saved and this counts as success. If saving fails, the new
        // files are in place all the same, so the button still becomes "Finish" and the status
        // tells the file and the cause.
        const bool saved = !m_hasProgram || RecordedVersion().Save(versionFile, &why);
        m_updateButton->setText(QStringLiteral("Finish"));
        EnableUpdate(true);
        if (saved)
            SetStatus(QStringLiteral("%1 %2").arg(m_extractor.GetCount()).arg(LumqUpdateString(IDS_EXTRACTED)));
        else
            SetStatus(IDS_INTERNAL_ERROR, LumqUpdateString(IDS_VERSION_NOT_RECORDED).arg(versionFile, why));
    } else if (result == SFX_BAD_MARKER || result == SFX_NO_ENTRIES) {
        SetStatus(LumqUpdateString(IDS_NO_DATA));
        EnableUpdate(true); // the update is still offered: let the user try again
    } else {
        SetStatus(IDS_INTERNAL_ERROR, LumqUpdateString(IDS_NOTHING_INSTALLED).arg(m_extractor.GetLastError()));
        EnableUpdate(true);
    }
    // Completes a close that reject put off. The base method is called directly because the
    // override returns at once while this flag is set.
    if (m_closeAfterExtraction) QDialog::reject();
}

void CUpdateDlg::reject()
{
    if (m_closeAfterExtraction) return; // already asked; closes when extraction ends
    // The offer stands during download and extraction too, so leaving then asks first. It is
    // cleared after a successful extraction, and the finished dialog closes without a question.
    if (m_updateOffered) {
        if (Ui().MessageBox(kAskCancel, AppTitle(), MB_YESNO) != IDYES) return;
        m_stop = true;
        StopWork();
        if (IsExtracting()) {
            // Files are being replaced: stopping half-way would leave a broken
            // installation, so the dialog closes as soon as the extraction ends.
            m_closeAfterExtraction = true;
            EnableUpdate(false);
            m_cancelButton->setEnabled(false);
            return;
        }
    }
    // Also reached with no offer, when the version check may still be in progress.
    StopWork();
    QDialog::reject();
}

// Stops the transfers and the closing of the program. A running extraction is not interrupted
// here; JoinExtraction waits for it.
void CUpdateDlg::StopWork()
{
    if (m_versionFetcher) m_versionFetcher->Stop();
    if (m_packageFetcher) m_packageFetcher->Stop();
    if (m_terminator) m_terminator->Stop();
}

void CUpdateDlg::JoinExtraction()
{
    // Makes the call harmless when no extraction was started or OnExtractDone has already joined
    // it, as is usual by the time the destructor runs.
    if (!m_extractThread.joinable()) return;
    // The thread signals just before its last post, so this wait is short.
    m_extractEvent.Wait(std::chrono::hours(1));
    m_extractThread.join();
}

void CUpdateDlg::OnSysCommand(UINT id)
{
    // Windows reserves the low four bits of a system command id, so they are masked off: 0x0123
    // would be compared as 0x0120.
    if ((id & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg about(this);
        about.exec();
    }
}

QString CUpdateDlg::StatusText() const
{
    return m_statusText->text();
}

// Positions are worked out from the template's units on each call, not from where the widgets are
// now, so a short text after a long one shrinks the dialog back. Bar, buttons and label must
// already exist.
void CUpdateDlg::SetStatus(const QString& text)
{
    m_statusText->setText(text);
    // A status with its cause takes more than the template's one line: the dialog
    // grows below it so the whole text is read.
    const DialogUnits du(QStringLiteral("Arial"), 9);
    const int oneLine = du.ToPixelsY(8);
    // heightForWidth gives a usable height only because word wrap is on for this label. If one
    // line is 16 pixels and the text needs 40, extra is 24: the bar and buttons move down by 24
    // and the dialog grows by as much.
    const int needed = std::max(oneLine, m_statusText->heightForWidth(m_statusText->width()));
    const int extra = needed - oneLine;
    m_statusText->resize(m_statusText->width(), needed);
    m_progress->move(m_progress->x(), du.ToPixelsY(31) + extra);
    m_updateButton->move(m_updateButton->x(), du.ToPixelsY(49) + extra);
    m_cancelButton->move(m_cancelButton->x(), du.ToPixelsY(49) + extra);
    setFixedSize(du.ToPixelsX(255), du.ToPixelsY(70) + extra);
}

void CUpdateDlg::SetStatus(UINT id, const QString& cause)
{
    const QString text = LumqUpdateString(id);
    // The cause goes on a line of its own below the message; without one, no empty line is added.
    SetStatus(cause.isEmpty() ? text : text + QLatin1Char('\n') + cause);
}

void CUpdateDlg::EnableUpdate(bool enable)
{
    m_updateButton->setEnabled(enable);
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    const DialogUnits du(QStringLiteral("Arial"), 9); // the template font 宋体 has the same base units here
    QFont font = du.Font();
    // The labels contain Chinese text, so a family with those glyphs comes first and the dialog
    // font is the fallback.
    font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), font.family()});
    setFont(font);
    setWindowTitle(QStringLiteral("关于 LumqUpdate"));
    setFixedSize(du.ToPixelsX(235), du.ToPixelsY(55));

    auto* icon = new QLabel(this);
    icon->setPixmap(ProgramIcon().pixmap(32, 32));
    icon->setGeometry(DuRect(du, 11, 17, 20, 20));

    auto* version = new QLabel(QStringLiteral("LumqUpdate 1.0 版"), this);
    version->setObjectName(QStringLiteral("version"));
    version->setGeometry(DuRect(du, 40, 10, 119, 8));

    auto* copyright = new QLabel(QStringLiteral("Copyright (C)"), this);
    copyright->setObjectName(QStringLiteral("copyright"));
    copyright->setGeometry(DuRect(du, 40, 25, 119, 8));

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("button1"));
    ok->setGeometry(DuRect(du, 178, 7, 50, 14));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}
