/*
 * Lets one process at a time hold a named lock, kept as a lock file in the user's runtime folder
 * or, failing that, the temp folder. The constructor only prepares the file's path; TryLock takes
 * the lock, which is released with the object.
 */
#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

SingleInstanceLock::SingleInstanceLock(const QString& name)
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QDir::tempPath();
    QDir().mkpath(dir);
    QString safe = name;
    // A slash in the name would point into another folder.
    safe.replace(u'/', u'_');
    m_path = dir + u'/' + safe + QStringLiteral(".lock");
    m_lock = std::make_unique<QLockFile>(m_path);
    m_lock->setStaleLockTime(0); // only a dead owner makes a lock stale
}

SingleInstanceLock::~SingleInstanceLock() = default;

bool SingleInstanceLock::TryLock()
{
    if (m_locked) return true;
    // A zero timeout makes this a single attempt without waiting.
    m_locked = m_lock->tryLock(0);
    return m_locked;
}

bool SingleInstanceLock::IsLocked() const
{
    return m_locked;
}

qint64 SingleInstanceLock::OwnerPid() const
{
    qint64 pid = 0;
    QString host;
    QString app;
    if (m_locked) return QCoreApplication::applicationPid();
    return m_lock->getLockInfo(&pid, &host, &app) ? pid : 0;
}

QString SingleInstanceLock::LockFilePath() const
{
    return m_path;
}
