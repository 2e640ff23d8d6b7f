// Settings restore from a backup folder: the manifest and the settings export are
// the input (separated by a NUL byte). Whatever they hold, only the program's own
// keys reach the settings store and only files the manifest names, found in the
// backup folder, reach the data folder.
#include "FuzzTarget.h"

#include "CameraManager.h"

#include "platform/Paths.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QSettings>

#include <memory>

namespace {

QSet<QString> FileNames(const QString& folder)
{
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    return QSet<QString>(names.begin(), names.end());
}

} // namespace

LUMIQO_FUZZ_TARGET(SettingsRestore)
{
    static CCameraManager* manager = [] {
        fuzz::EnsureApplication();
        fuzz::ScratchFolder();
        // No camera lists, no devices: only the settings side of the manager.
        return new CCameraManager(CCameraManager::Lists{}, nullptr);
    }();

    fuzz::Reader in(data, size);
    const QByteArray manifest = in.Until('\0');
    const QByteArray exported(reinterpret_cast<const char*>(in.Rest()), qsizetype(in.RestSize()));

    // A fresh store and data folder for every input.
    const QString folder = fuzz::ScratchFolder() + QStringLiteral("/backup/");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QFile::remove(SettingsFilePath());
    const QString dataFolder = GetDataFolder();
    QDir(dataFolder).removeRecursively();
    QDir().mkpath(dataFolder);

    fuzz::WriteBytes(folder + QStringLiteral("Lumiqo.backup"), reinterpret_cast<const std::uint8_t*>(manifest.data()),
                     std::size_t(manifest.size()));
    fuzz::WriteBytes(folder + QStringLiteral("Lumiqo.settings"),
                     reinterpret_cast<const std::uint8_t*>(exported.data()), std::size_t(exported.size()));
    // Files a manifest may name.
    for (const char* name : {"MeasureAttribute.ini", "notes.txt"})
        fuzz::WriteBytes(folder + QLatin1String(name), reinterpret_cast<const std::uint8_t*>("kept"), 4);
    const QSet<QString> offered = FileNames(folder);

    const int result = manager->RecoverParameter(&folder);
    FUZZ_CHECK(result == OSCU_OK || result == OSCU_ERROR);

    // Every key in the store came from the export. Serialised Qt values, whose sizes
    // Qt trusts while it reads them, are refused unread, by the restore and here.
    std::unique_ptr<QSettings> store = CreateSettings();
    store->sync();
    if (manifest.contains("@Variant(") || exported.contains("@Variant(")) {
        FUZZ_CHECK(result == OSCU_ERROR);
    } else {
        QSettings source(folder + QStringLiteral("Lumiqo.settings"), QSettings::IniFormat);
        const QStringList sourceKeys = source.allKeys();
        const QSet<QString> known(sourceKeys.begin(), sourceKeys.end());
        for (const QString& key : store->allKeys()) FUZZ_CHECK(known.contains(key));
    }

    // Every file in the data folder was offered by the backup, and nothing was
    // written beside the data folder.
    for (const QString& name : FileNames(dataFolder)) FUZZ_CHECK(offered.contains(name));
    FUZZ_CHECK(QDir(dataFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    return 0;
}
