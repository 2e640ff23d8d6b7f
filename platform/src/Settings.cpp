#include "platform/Settings.h"

#include "platform/IniFile.h"
#include "platform/UiServices.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>

#include <memory>
#include <mutex>
#include <utility>

QString CompanyName()
{
    // The maker's display name; the library's and the program's string tables carry
    // the same text (library string 32, program string 61529).
    return QStringLiteral("Korvane (korvane.example)");
}

QString ProgramName()
{
    return QStringLiteral("Lumiqo");
}

namespace {

QString SafeFileName(const QString& name)
{
    QString out;
    for (QChar c : name) {
        const bool ok = c.isLetterOrNumber() || c == u' ' || c == u'.' || c == u'_' || c == u'-' || c == u'(' || c == u')';
        out += ok ? c : QChar(u'_');
    }
    return out.trimmed();
}

} // namespace

QString SettingsFilePath()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return config + u'/' + SafeFileName(CompanyName()) + u'/' + ProgramName() + QStringLiteral(".ini");
}

// The lock QSettings takes for a write ("<file>.lock") is judged once per session
// and file, before the first settings object on it. QSettings waits for it without
// end: a lock nobody can remove (a folder of that name, a lock in a write-protected
// folder, a writer that never lets go) would freeze the start and the exit.
//  - An empty lock file a second old is left by a program killed while it created
//    it; Qt would only deem it stale after 30 s.
//  - A lock naming another computer (a home folder shared over the network) cannot
//    be checked by its process id; one that outlives any write (2 s) is left over.
//  - Any lock that still cannot be taken within a bounded wait is routed around:
//    the session's settings objects open the file through a link in a private
//    folder, so their writes take a lock of their own there and still replace the
//    file itself. The user is told once, with the lock's name.
namespace {

constexpr int kForeignLockStaleMs = 2000;
constexpr int kLockJudgeMs = 2500;

bool RemoveDeadLock(const QString& lockPath)
{
    const QFileInfo lock(lockPath);
    return lock.isFile() && !lock.isSymLink() && lock.size() == 0 &&
           lock.lastModified().msecsTo(QDateTime::currentDateTime()) > 1000 && QFile::remove(lockPath);
}

// Whether the lock can be taken (and so a write of ours would not wait on it).
bool LockCanBeTaken(const QString& lockPath)
{
    QLockFile lock(lockPath);
    qint64 pid = 0;
    QString host;
    QString application;
    if (lock.getLockInfo(&pid, &host, &application) && !host.isEmpty() && host != QSysInfo::machineHostName())
        lock.setStaleLockTime(kForeignLockStaleMs);
    if (!lock.tryLock(kLockJudgeMs)) return false;
    lock.unlock();
    return true;
}

class LockJudge {
public:
    // The path to open QSettings on for the settings file `path`.
    QString StorePath(const QString& path)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto judged = m_store.constFind(path);
        if (judged != m_store.constEnd()) return *judged;
        const QString store = Judge(path);
        m_store.insert(path, store);
        return store;
    }

private:
    QString Judge(const QString& path)
    {
        const QString lockPath = path + QStringLiteral(".lock");
        const QFileInfo lock(lockPath);
        if (!lock.exists() && !lock.isSymLink()) return path;
        if (RemoveDeadLock(lockPath) || LockCanBeTaken(lockPath)) return path;
        return RouteAround(path, lockPath);
    }

    QString RouteAround(const QString& path, const QString& lockPath)
    {
        if (!m_private) m_private = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/lumiqo-settings-XXXXXX"));
        // One subfolder per settings file routed, each link under the file's own name.
        const QString folder = m_private->filePath(QString::number(m_store.size()));
        const QString link = folder + u'/' + QFileInfo(path).fileName();
        const bool routed = m_private->isValid() && QDir().mkpath(folder) && QFile::link(path, link);
        const QString lockName = QDir::toNativeSeparators(lockPath);
        if (routed) {
            ShowMessageBoxLater(QStringLiteral("The settings lock %1 cannot be removed. Until Lumiqo closes, settings "
                                               "are saved without waiting for it; delete it when no other Lumiqo uses "
                                               "these settings.")
                                    .arg(lockName),
                                AppTitle(), MB_OK | MB_ICONWARNING);
            return link;
        }
        // Without a place for the link the session starts from the defaults and
        // saves nothing: a store inside the settings file's own name cannot be
        // made, so it takes no writes and no write waits.
        ShowMessageBoxLater(QStringLiteral("The settings lock %1 cannot be removed. Lumiqo starts with its default "
                                           "settings and saves none until it closes; delete it when no other Lumiqo "
                                           "uses these settings.")
                                .arg(lockName),
                            AppTitle(), MB_OK | MB_ICONWARNING);
        return path + QStringLiteral("/unsaved.ini");
    }

    std::mutex m_mutex;
    QHash<QString, QString> m_store;          // settings file -> path opened; guarded by m_mutex
    std::unique_ptr<QTemporaryDir> m_private; // links of routed files; guarded by m_mutex
};

LockJudge& Locks()
{
    static LockJudge judge;
    return judge;
}

// A settings file of megabytes is not the program's own: it is set aside (kept for
// the user to look at) and the program starts from its defaults, saying so once,
// after this call (its callers may be anywhere, on any thread).
void SetAsideAbsurdFile(const QString& path)
{
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    const QFileInfo info(path);
    if (!info.isFile() || info.size() <= kMaxSettingsFileBytes) return;
    const QString aside = path + QStringLiteral(".too-large");
    QFile::remove(aside);
    const QString size = QString::number(double(info.size()) / 1048576.0, 'f', 1);
    if (QFile::rename(path, aside)) {
        ShowMessageBoxLater(QStringLiteral("The settings file %1 is %2 MB, far larger than this program's settings "
                                           "ever are. It was set aside as %3, and the default settings are used.")
                           .arg(QDir::toNativeSeparators(path), size, QDir::toNativeSeparators(aside)),
                       AppTitle(), MB_OK | MB_ICONWARNING);
    } else {
        // Nothing else can be done about it here; it is read as it is.
        static bool told = false;
        if (std::exchange(told, true)) return;
        ShowMessageBoxLater(QStringLiteral("The settings file %1 is %2 MB, far larger than this program's settings "
                                           "ever are, and it cannot be set aside: starting and closing will be slow.")
                           .arg(QDir::toNativeSeparators(path), size),
                       AppTitle(), MB_OK | MB_ICONWARNING);
    }
}

} // namespace

std::unique_ptr<QSettings> CreateSettings()
{
    const QString path = SettingsFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    SetAsideAbsurdFile(path);
    return std::make_unique<QSettings>(Locks().StorePath(path), QSettings::IniFormat);
}
