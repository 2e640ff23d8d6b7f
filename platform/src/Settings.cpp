#include "platform/Settings.h"

#include "platform/IniFile.h"
#include "platform/UiServices.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QSysInfo>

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

// A program killed while it created the store's lock file leaves the file empty,
// and every later write then waits until Qt deems it stale (30 s), freezing the
// caller. An empty lock file a second old belongs to no live writer: it goes.
void RemoveDeadLock(const QString& path)
{
    const QFileInfo lock(path + QStringLiteral(".lock"));
    if (lock.exists() && lock.size() == 0 && lock.lastModified().msecsTo(QDateTime::currentDateTime()) > 1000)
        QFile::remove(lock.filePath());
}

namespace {

// QSettings holds its lock only while it writes the file, a few milliseconds. A
// lock naming another computer (a home folder shared over the network) cannot be
// checked by its process id, and Qt waits until it is 30 s old, freezing the
// caller at every write meanwhile. One that outlives any write is left over from a
// program that ended there: after at most a short wait it goes.
void ClearForeignLock(const QString& path)
{
    constexpr int kForeignLockStaleMs = 2000;
    const QString lockPath = path + QStringLiteral(".lock");
    if (!QFileInfo::exists(lockPath)) return;
    QLockFile lock(lockPath);
    qint64 pid = 0;
    QString host;
    QString application;
    if (!lock.getLockInfo(&pid, &host, &application) || host.isEmpty() || host == QSysInfo::machineHostName())
        return;
    lock.setStaleLockTime(kForeignLockStaleMs);
    if (lock.tryLock(kForeignLockStaleMs + 500)) lock.unlock();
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
    RemoveDeadLock(path);
    ClearForeignLock(path);
    SetAsideAbsurdFile(path);
    return std::make_unique<QSettings>(path, QSettings::IniFormat);
}
