#include "platform/Settings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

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

std::unique_ptr<QSettings> CreateSettings()
{
    const QString path = SettingsFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    RemoveDeadLock(path);
    return std::make_unique<QSettings>(path, QSettings::IniFormat);
}
