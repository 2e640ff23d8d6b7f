// Settings backup and restore.
//
// A backup is a folder holding our own export of the settings store (only the
// program's keys), a copy of every file of the per-user data folder except ".jpg"
// pictures, and a manifest naming all of it. A restore accepts only such a folder:
// it reads the manifest, takes from the export only the keys this program uses
// (known names, well-formed values), writes them into the store at once, copies
// back the data files the manifest names, and reloads the manager's settings so
// the restored values are in force immediately. Nothing is ever run.
#include "CameraSettingsStore.h"
#include "RegistryKey.h"

#include "platform/Paths.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cstdio>
#include <utility>
#include <vector>

namespace {

const QString kFormatName = QStringLiteral("Lumiqo settings backup");
constexpr int kFormatVersion = 1;
constexpr int kMaxTextLength = 4096;
constexpr int kMaxFiles = 10000;

// Group and key names inside the manifest.
const QString kManifestFormat = QStringLiteral("Backup/Format");
const QString kManifestVersion = QStringLiteral("Backup/Version");
const QString kManifestCompany = QStringLiteral("Backup/Company");
const QString kManifestSettings = QStringLiteral("Backup/Settings");
const QString kManifestFiles = QStringLiteral("Files");
const QString kManifestFileName = QStringLiteral("Name");

QString ExportFileName()
{
    return ProgramName() + QStringLiteral(".settings");
}

QString ManifestFileName()
{
    return ProgramName() + QStringLiteral(".backup");
}

enum class ValueKind { None, Number, Text };

// The program's keys: the library's "ParamMgr" and "Camera/<code>" values and the
// main program's profile (its recent-file list and the standard profile entry).
ValueKind KindOfProgramKey(const QString& key)
{
    static const QSet<QString> paramMgrNumbers{
        regkey::LumiqoDlg, regkey::CaptureType, regkey::PictureType, regkey::Count, regkey::Space,
        regkey::IsNum, regkey::IsTimeStamp, regkey::IsLapse, regkey::IsManual, regkey::IsTimeRecord,
        regkey::AviFrame, regkey::Compress, regkey::CompressID, regkey::CombineMeasurement, regkey::IsMode,
        regkey::Interval, regkey::FPS, regkey::FluorescenceType, regkey::ShowCross, regkey::CrossColor,
        regkey::LockShowAgain, regkey::LockShowAgain1, regkey::HDAutoWB, regkey::HDFrameSpeed};
    static const QSet<QString> paramMgrTexts{regkey::Path, regkey::FileName};
    static const QSet<QString> cameraNumbers{
        regkey::IsFirstUse, regkey::ResLock, regkey::ResPreview, regkey::ResCapture, regkey::CntParam,
        regkey::ApplyDye, regkey::DyeColorIndex, regkey::DyeNameIndex, regkey::DyeEmWaveLen,
        regkey::DyeExWaveLen, regkey::DyeRChannel, regkey::DyeGChannel, regkey::DyeBChannel,
        regkey::CoolingDegree, regkey::HDAutoWB, regkey::HDFrameSpeed, regkey::Temperature};
    static const QRegularExpression cameraCode(QStringLiteral("^(DRV|MOD)[0-9]{2}$|^CAMERA_UNKNOW$"));
    static const QRegularExpression teamName(QStringLiteral("^Param([0-9]|1[0-9]|20)$"));
    static const QRegularExpression teamNumber(QStringLiteral("^Param([0-9]|1[0-9]|20)_(Index|WBLock|AELock)$"));
    static const QRegularExpression recentFile(QStringLiteral("^Recent File List/File[1-4]$"));

    const QStringList parts = key.split(u'/');
    if (parts.size() == 2 && parts[0] == regkey::ParamMgr) {
        if (paramMgrNumbers.contains(parts[1]))
            return ValueKind::Number;
        if (paramMgrTexts.contains(parts[1]))
            return ValueKind::Text;
        return ValueKind::None;
    }
    if (parts.size() == 3 && parts[0] + u'/' == regkey::CameraPrefix && cameraCode.match(parts[1]).hasMatch()) {
        if (cameraNumbers.contains(parts[2]) || teamNumber.match(parts[2]).hasMatch())
            return ValueKind::Number;
        if (teamName.match(parts[2]).hasMatch())
            return ValueKind::Text;
        return ValueKind::None;
    }
    if (recentFile.match(key).hasMatch())
        return ValueKind::Text;
    if (key == QStringLiteral("Settings/PreviewPages"))
        return ValueKind::Number;
    return ValueKind::None;
}

// A value of the program's key in the form the store keeps it, or an invalid
// variant when it is not well formed (a number must fit 32 bits).
QVariant NormalisedValue(ValueKind kind, const QVariant& value)
{
    if (kind == ValueKind::Number) {
        bool ok = false;
        const qlonglong n = value.toString().trimmed().toLongLong(&ok);
        if (!ok || n < INT32_MIN || n > static_cast<qlonglong>(UINT32_MAX))
            return {};
        return n;
    }
    if (kind == ValueKind::Text) {
        if (value.userType() != QMetaType::QString)
            return {};
        const QString text = value.toString();
        if (text.size() > kMaxTextLength || text.contains(QChar(0)))
            return {};
        return text;
    }
    return {};
}

std::vector<std::pair<QString, QVariant>> ProgramKeysOf(QSettings& store)
{
    std::vector<std::pair<QString, QVariant>> keys;
    const QStringList all = store.allKeys();
    for (const QString& key : all) {
        const ValueKind kind = KindOfProgramKey(key);
        if (kind == ValueKind::None)
            continue;
        const QVariant value = NormalisedValue(kind, store.value(key));
        if (value.isValid())
            keys.emplace_back(key, value);
    }
    return keys;
}

// A file name with no folder part that cannot step out of its folder.
// Qt decodes "@Variant(" values while it reads an ini file and trusts the sizes they
// carry, so a crafted backup could make it ask for gigabytes and end the program.
// Our backups hold numbers and texts only.
bool HoldsSerialisedValues(const QString& path)
{
    QFile file(path);
    return !file.open(QIODevice::ReadOnly) || file.readAll().contains("@Variant(");
}

bool IsPlainFileName(const QString& name)
{
    return !name.isEmpty() && name.size() <= 255 && name != QStringLiteral(".") && name != QStringLiteral("..") &&
           !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QChar(0));
}

bool IsReservedName(const QString& name)
{
    return name == ExportFileName() || name == ManifestFileName();
}

bool SameFile(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

// Copies a regular file over whatever is at the destination: copied beside it and
// renamed over it, so a failed copy (a full disk) leaves the destination as it was.
bool CopyOver(const QString& from, const QString& to)
{
    if (SameFile(from, to))
        return true;
    QFile in(from);
    QTemporaryFile temp(QFileInfo(to).absolutePath() + QStringLiteral("/.lumiqo-copy-XXXXXX"));
    if (!in.open(QIODevice::ReadOnly) || !temp.open())
        return false;
    for (;;) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty())
            break;
        if (temp.write(chunk) != chunk.size())
            return false;
    }
    if (in.error() != QFileDevice::NoError || !temp.flush() || !temp.setPermissions(in.permissions()))
        return false;
    if (std::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(to).constData()) != 0)
        return false;
    temp.setAutoRemove(false);
    return true;
}

bool SameFolder(const QString& a, const QString& b)
{
    const QString ca = QDir(a).canonicalPath();
    return !ca.isEmpty() && ca == QDir(b).canonicalPath();
}

} // namespace

int CCameraSettingsStore::Backup(const QString* folder, const CameraManagerState& state, const CCameraDevice* device)
{
    if (!folder || folder->isEmpty())
        return OSCU_ERROR;
    const QDir target(*folder);
    if (!target.exists() && !QDir().mkpath(target.absolutePath()))
        return OSCU_ERROR;
    const QString dataFolder = GetDataFolder();
    // Copying the data folder onto itself would destroy it.
    if (SameFolder(target.absolutePath(), dataFolder))
        return OSCU_ERROR;

    // The backup holds what the user sees now, not what was last written.
    Save(state, device);

    // The new backup is written whole into a hidden folder beside the old one and
    // moved over it only then: a full disk or a write-protected folder leaves the
    // previous backup as it was.
    QTemporaryDir staging(target.filePath(QStringLiteral(".lumiqo-backup-XXXXXX")));
    if (!staging.isValid())
        return OSCU_ERROR;
    const QDir stage(staging.path());
    {
        std::lock_guard<std::mutex> lock(m_lock);
        std::unique_ptr<QSettings> store = CreateSettings();
        store->sync();
        QSettings exported(stage.filePath(ExportFileName()), QSettings::IniFormat);
        for (const auto& [key, value] : ProgramKeysOf(*store))
            exported.setValue(key, value);
        exported.sync();
        if (exported.status() != QSettings::NoError)
            return OSCU_ERROR;
    }

    QStringList copied;
    const QFileInfoList entries =
        QDir(dataFolder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (name.endsWith(QStringLiteral(".jpg")) || IsReservedName(name) || !IsPlainFileName(name))
            continue;
        if (!QFile::copy(entry.filePath(), stage.filePath(name)))
            return OSCU_ERROR;
        copied << name;
    }

    {
        QSettings manifest(stage.filePath(ManifestFileName()), QSettings::IniFormat);
        manifest.setValue(kManifestFormat, kFormatName);
        manifest.setValue(kManifestVersion, kFormatVersion);
        manifest.setValue(kManifestCompany, CompanyName());
        manifest.setValue(kManifestSettings, ExportFileName());
        manifest.beginWriteArray(kManifestFiles, static_cast<int>(copied.size()));
        for (int i = 0; i < copied.size(); ++i) {
            manifest.setArrayIndex(i);
            manifest.setValue(kManifestFileName, copied[i]);
        }
        manifest.endArray();
        manifest.sync();
        if (manifest.status() != QSettings::NoError)
            return OSCU_ERROR;
    }

    // An older manifest must not vouch for a half-moved backup: it goes first, the
    // new one comes last.
    const QString manifestPath = target.filePath(ManifestFileName());
    if (QFileInfo::exists(manifestPath) && !QFile::remove(manifestPath))
        return OSCU_ERROR;
    auto moveIn = [&](const QString& name) {
        return std::rename(QFile::encodeName(stage.filePath(name)).constData(),
                           QFile::encodeName(target.filePath(name)).constData()) == 0;
    };
    bool ok = moveIn(ExportFileName());
    for (const QString& name : copied)
        ok = moveIn(name) && ok;
    if (!ok)
        return OSCU_ERROR;
    return moveIn(ManifestFileName()) ? OSCU_OK : OSCU_ERROR;
}

int CCameraSettingsStore::Restore(const QString* folder, CameraManagerState& state, const CCameraDevice* device)
{
    if (!folder || folder->isEmpty())
        return OSCU_ERROR;
    const QDir source(*folder);
    const QString manifestPath = source.filePath(ManifestFileName());
    const QString exportPath = source.filePath(ExportFileName());
    const QFileInfo manifestInfo(manifestPath);
    const QFileInfo exportInfo(exportPath);
    if (!manifestInfo.isFile() || manifestInfo.isSymLink() || !exportInfo.isFile() || exportInfo.isSymLink())
        return OSCU_ERROR;

    if (HoldsSerialisedValues(manifestPath) || HoldsSerialisedValues(exportPath))
        return OSCU_ERROR;

    // Only our own backup: the manifest must say so.
    QSettings manifest(manifestPath, QSettings::IniFormat);
    manifest.sync();
    if (manifest.status() != QSettings::NoError || manifest.value(kManifestFormat).toString() != kFormatName ||
        manifest.value(kManifestVersion).toInt() != kFormatVersion ||
        manifest.value(kManifestSettings).toString() != ExportFileName())
        return OSCU_ERROR;
    QStringList files;
    const int count = manifest.beginReadArray(kManifestFiles);
    for (int i = 0; i < std::min(count, kMaxFiles); ++i) {
        manifest.setArrayIndex(i);
        const QString name = manifest.value(kManifestFileName).toString();
        if (IsPlainFileName(name) && !IsReservedName(name) && !files.contains(name))
            files << name;
    }
    manifest.endArray();

    QSettings exported(exportPath, QSettings::IniFormat);
    exported.sync();
    if (exported.status() != QSettings::NoError)
        return OSCU_ERROR;
    const std::vector<std::pair<QString, QVariant>> keys = ProgramKeysOf(exported);
    // Every backup holds the capture configuration: an export without one program
    // key is damaged or foreign, and restoring "nothing" is no success.
    if (keys.empty())
        return OSCU_ERROR;

    bool ok = true;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        std::unique_ptr<QSettings> store = CreateSettings();
        for (const auto& [key, value] : keys)
            store->setValue(key, value);
        store->sync();
        ok = store->status() == QSettings::NoError;
    }

    const QDir dataFolder(GetDataFolder());
    for (const QString& name : files) {
        const QFileInfo from(source.filePath(name));
        if (!from.isFile() || from.isSymLink()) {
            ok = false;
            continue;
        }
        if (!CopyOver(from.filePath(), dataFolder.filePath(name)))
            ok = false;
    }

    // The restored values are in force at once.
    ReadManagerSettings(state);
    if (device)
        LoadCameraSettings(state, *device);
    return ok ? OSCU_OK : OSCU_ERROR;
}
