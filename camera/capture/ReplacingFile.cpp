#include "ReplacingFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <new>
#include <unistd.h>

namespace oscura_writers {

QString FileNameFromPath(const char* path)
{
    if (!path || !*path) return {};
    const QString name = QFile::decodeName(path);
    // A name ending in a separator names a folder, never a picture.
    if (name.endsWith(QLatin1Char('/'))) return {};
    return name;
}

ReplacingFile::~ReplacingFile()
{
    if (m_temp) m_temp->remove();
}

bool ReplacingFile::Open(const char* path, bool keepExisting)
{
    m_target = FileNameFromPath(path);
    if (m_target.isEmpty()) return false;
    const QFileInfo target(m_target);
    if (target.isDir()) return false;
    // A write-protected picture stays as it is, as when it were opened for writing.
    if (target.exists() && !target.isWritable()) return false;
    const QString folder = target.absolutePath();
    if (!QFileInfo(folder).isDir()) return false;

    // A short hidden name: the target's own name may already be at the length limit.
    m_temp = std::make_unique<QTemporaryFile>(folder + QStringLiteral("/.oscura-XXXXXX.part"));
    m_temp->setAutoRemove(false); // removed by our destructor unless committed
    if (!m_temp->open()) {
        m_temp.reset();
        return false;
    }
    // The picture gets the permissions a newly created file would get, or those of
    // the file it replaces.
    QFile::Permissions perms = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    if (target.exists()) perms = QFile(m_target).permissions();
    m_temp->setPermissions(perms);

    if (keepExisting && target.exists()) {
        QFile existing(m_target);
        if (!existing.open(QIODevice::ReadOnly)) {
            m_failed = true;
            return false;
        }
        constexpr qint64 kChunk = 64 * 1024;
        const std::unique_ptr<char[]> chunk(new (std::nothrow) char[kChunk]);
        if (!chunk) {
            m_failed = true;
            return false;
        }
        for (;;) {
            const qint64 n = existing.read(chunk.get(), kChunk);
            if (n < 0) {
                m_failed = true;
                return false;
            }
            if (n == 0) break;
            if (!Write(chunk.get(), static_cast<std::size_t>(n))) return false;
        }
    }
    return true;
}

bool ReplacingFile::Write(const void* data, std::size_t size)
{
    if (!m_temp || m_failed || !m_temp->isOpen()) {
        m_failed = true;
        return false;
    }
    if (size == 0) return true;
    if (m_temp->write(static_cast<const char*>(data), static_cast<qint64>(size)) != static_cast<qint64>(size)) {
        m_failed = true;
        return false;
    }
    return true;
}

QByteArray ReplacingFile::TempName()
{
    if (!m_temp) return {};
    if (m_temp->isOpen() && !m_temp->flush()) m_failed = true;
    m_temp->close();
    return QFile::encodeName(m_temp->fileName());
}

bool ReplacingFile::Commit()
{
    if (!m_temp || m_failed) return false;
    // Push everything to the disk first: a full disk may only show here.
    const QByteArray from = QFile::encodeName(m_temp->fileName());
    if (m_temp->isOpen()) {
        const bool synced = m_temp->flush() && ::fsync(m_temp->handle()) == 0;
        m_temp->close();
        if (!synced) return false;
    } else {
        QFile written(m_temp->fileName());
        if (!written.open(QIODevice::ReadOnly) || ::fsync(written.handle()) != 0) return false;
    }
    if (std::rename(from.constData(), QFile::encodeName(m_target).constData()) != 0) return false;
    m_temp.reset();
    return true;
}

} // namespace oscura_writers
