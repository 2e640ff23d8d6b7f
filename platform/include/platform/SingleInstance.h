#pragma once

#include "platform/PlatformExport.h"

#include <QString>
#include <memory>

class QLockFile;

// One running instance per user and name: a lock file in the runtime folder holding
// the owner's process id. A stale lock of a dead process is taken over.
class LUMIQO_PLATFORM_EXPORT SingleInstanceLock {
public:
    explicit SingleInstanceLock(const QString& name);
    ~SingleInstanceLock();

    bool TryLock();      // true when this process now holds it
    bool IsLocked() const;
    qint64 OwnerPid() const; // pid of the holder, 0 when unknown
    QString LockFilePath() const;

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    bool m_locked = false;
};
