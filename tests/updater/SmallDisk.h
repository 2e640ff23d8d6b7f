// A folder on a file system of its own for tests that need a full or read-only disk:
// a small tmpfs mounted there (root only; a container may refuse it). A read-only
// folder for an ordinary user is one without write permission instead.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

class SmallDisk {
public:
    // sizeKiB 0: read-only.
    SmallDisk(const QString& folder, int sizeKiB) : m_folder(QFile::encodeName(folder))
    {
        QDir().mkpath(folder);
        if (::geteuid() != 0) {
            if (sizeKiB == 0) m_ready = ::chmod(m_folder.constData(), 0555) == 0;
            m_chmodded = m_ready;
            return;
        }
        const QByteArray size = "size=" + QByteArray::number(sizeKiB > 0 ? sizeKiB : 16) + "k,mode=0755";
        m_mounted = ::mount("tmpfs", m_folder.constData(), "tmpfs", sizeKiB == 0 ? MS_RDONLY : 0, size.constData()) == 0;
        m_ready = m_mounted;
    }
    ~SmallDisk()
    {
        if (m_mounted) ::umount2(m_folder.constData(), MNT_DETACH);
        if (m_chmodded) ::chmod(m_folder.constData(), 0755);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool IsReady() const { return m_ready; }

private:
    QByteArray m_folder;
    bool m_ready = false;
    bool m_mounted = false;
    bool m_chmodded = false;
};
