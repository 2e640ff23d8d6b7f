#include "platform/SettingsRepair.h"

#include "platform/Settings.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

namespace {

// Files beyond this are no settings file of ours; the store's size rule deals with them.
constexpr qint64 kLargestChecked = 16ll * 1024 * 1024;

// Whether Qt can write the store: tried on a copy, so the store itself is untouched.
bool Writable(const QString& path)
{
    QTemporaryDir folder;
    if (!folder.isValid()) return true;
    const QString copy = folder.filePath(QStringLiteral("probe.ini"));
    if (!QFile::copy(path, copy)) return true;
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    QSettings probe(copy, QSettings::IniFormat);
    probe.setValue(QStringLiteral("Probe/Written"), 1);
    probe.sync();
    return probe.status() != QSettings::FormatError;
}

} // namespace

QString SetAsideDamagedSettings()
{
    const QString path = SettingsFilePath();
    const QFileInfo info(path);
    if (!info.isFile() || info.size() == 0 || info.size() > kLargestChecked) return QString();
    if (Writable(path)) return QString();
    const QString aside = path + QStringLiteral(".damaged");
    QFile::remove(aside);
    return QFile::rename(path, aside) ? aside : QString();
}
