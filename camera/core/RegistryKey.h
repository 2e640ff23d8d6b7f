// One group of the settings store, opened for one operation. Each instance has
// its own QSettings object, so no settings object is ever shared between threads.
#pragma once

#include "platform/Settings.h"
#include "platform/WinCompat.h"

#include <QString>
#include <memory>

class QSettings;

class CRegistryKey {
public:
    CRegistryKey();
    virtual ~CRegistryKey();
    CRegistryKey(const CRegistryKey&) = delete;
    CRegistryKey& operator=(const CRegistryKey&) = delete;

    // Opens a group that holds at least one value; FALSE leaves nothing open.
    BOOL Open(const QString& group);
    // Opens a group, creating it on the first write.
    BOOL Create(const QString& group);
    // Writes what was set; FALSE when the store could not be written.
    BOOL Close();
    bool IsOpen() const { return m_open; }

    BOOL SetDWord(const QString& name, DWORD value);
    BOOL SetString(const QString& name, const QString& value);
    // FALSE and *out = 0 when the value is missing or no number.
    BOOL QueryDWord(const QString& name, int* out) const;
    // FALSE and *out unchanged when the value is missing.
    BOOL QueryString(const QString& name, QString* out) const;

private:
    std::unique_ptr<QSettings> m_settings;
    bool m_open = false;
};

// Settings groups and value names, one spelling each.
namespace regkey {
inline const QString ParamMgr = settingskey::ParamMgr;
inline const QString CameraPrefix = QStringLiteral("Camera/");

inline const QString LumiqoDlg = QStringLiteral("LumiqoDlg");
inline const QString Path = settingskey::CapturePath;
inline const QString FileName = QStringLiteral("FileName");
inline const QString CaptureType = QStringLiteral("CaptureType");
inline const QString PictureType = QStringLiteral("PictureType");
inline const QString Count = QStringLiteral("Count");
inline const QString Space = QStringLiteral("Space");
inline const QString IsNum = QStringLiteral("IsNum");
inline const QString IsTimeStamp = QStringLiteral("IsTimeStamp");
inline const QString IsLapse = QStringLiteral("IsLapse");
inline const QString IsManual = QStringLiteral("IsManual");
inline const QString IsTimeRecord = QStringLiteral("IsTimeRecord");
inline const QString AviFrame = QStringLiteral("AviFrame");
inline const QString Compress = QStringLiteral("Compress");
inline const QString CompressID = QStringLiteral("CompressID");
inline const QString CombineMeasurement = QStringLiteral("CombineMeasurement");
inline const QString IsMode = QStringLiteral("IsMode");
inline const QString Interval = QStringLiteral("Interval");
inline const QString FPS = QStringLiteral("FPS");
inline const QString FluorescenceType = QStringLiteral("FluorescenceType");
inline const QString ShowCross = QStringLiteral("ShowCross");
inline const QString CrossColor = QStringLiteral("CrossColor");
inline const QString LockShowAgain = QStringLiteral("LockShowAgain");
inline const QString LockShowAgain1 = QStringLiteral("LockShowAgain1");
inline const QString HDAutoWB = QStringLiteral("HDAutoWB");
inline const QString HDFrameSpeed = QStringLiteral("HDFrameSpeed");

inline const QString IsFirstUse = QStringLiteral("IsFirstUse");
inline const QString ResLock = QStringLiteral("ResLock");
inline const QString ResPreview = QStringLiteral("ResPreview");
inline const QString ResCapture = QStringLiteral("ResCapture");
inline const QString CntParam = QStringLiteral("CntParam");
inline QString Param(int i) { return QStringLiteral("Param%1").arg(i); }
inline QString ParamIndex(int i) { return QStringLiteral("Param%1_Index").arg(i); }
inline QString ParamWBLock(int i) { return QStringLiteral("Param%1_WBLock").arg(i); }
inline QString ParamAELock(int i) { return QStringLiteral("Param%1_AELock").arg(i); }
inline const QString ApplyDye = QStringLiteral("ApplyDye");
inline const QString DyeColorIndex = QStringLiteral("DyeColorIndex");
inline const QString DyeNameIndex = QStringLiteral("DyeNameIndex");
inline const QString DyeEmWaveLen = QStringLiteral("DyeEmWaveLen");
inline const QString DyeExWaveLen = QStringLiteral("DyeExWaveLen");
inline const QString DyeRChannel = QStringLiteral("DyeRChannel");
inline const QString DyeGChannel = QStringLiteral("DyeGChannel");
inline const QString DyeBChannel = QStringLiteral("DyeBChannel");
inline const QString CoolingDegree = QStringLiteral("CoolingDegree");
inline const QString Temperature = QStringLiteral("Temperature");
} // namespace regkey
