// A truly full disk for tests: a tiny tmpfs mounted over a folder of the test's
// own, unmounted again when the object goes. Mounting needs the right to mount
// (root outside a restricted container); where that is missing, Mounted() is
// false and the test skips with the reason.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace testsupport {

class SmallTmpfs {
public:
    SmallTmpfs(const QString& folder, int kilobytes) : m_folder(folder)
    {
        QDir().mkpath(folder);
        const std::string options = "size=" + std::to_string(kilobytes) + "k";
        m_mounted = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.c_str()) == 0;
        if (!m_mounted) m_reason = QStringLiteral("cannot mount a tmpfs here: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    }
    ~SmallTmpfs()
    {
        if (m_mounted) ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool Mounted() const { return m_mounted; }
    std::string Reason() const { return m_reason.toStdString(); }
    // Fills the disk until about `leave` bytes are free (whole blocks).
    void Fill(qint64 leave = 0) const
    {
        const int fd = ::open(QFile::encodeName(m_folder + QStringLiteral("/filler")).constData(),
                              O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) return;
        const std::string block(4096, 'f');
        off_t size = 0;
        for (ssize_t n; (n = ::write(fd, block.data(), block.size())) > 0;) size += n;
        if (::ftruncate(fd, std::max<off_t>(0, size - leave)) != 0) {}
        ::close(fd);
    }

private:
    QString m_folder;
    QString m_reason;
    bool m_mounted = false;
};

} // namespace testsupport
