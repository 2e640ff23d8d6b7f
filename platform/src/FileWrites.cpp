/*
 * Writes a buffer in full to a device, and works out a likely reason after a write to a path has
 * failed.
 */
#include "platform/FileWrites.h"

#include <QFileInfo>
#include <QIODevice>
#include <QLocale>
#include <QStorageInfo>

#include <cerrno>

bool WriteAll(QIODevice& device, const char* data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const qint64 n = device.write(data + done, size - done);
        // Zero counts as failure too; the loop would otherwise repeat without progress.
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

QString WriteFailureCause(const QString& path, qint64 needed)
{
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir()) return qt_error_string(ENOENT);
    if (!folder.isWritable() || (file.exists() && !file.isWritable())) return qt_error_string(EACCES);
    const QStorageInfo storage(folder.absoluteFilePath());
    if (storage.isValid() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < needed)
        return qt_error_string(ENOSPC) + QStringLiteral(" (%1 free)").arg(QLocale::system().formattedDataSize(storage.bytesAvailable()));
    // A null string tells the caller that none of these causes applies.
    return QString();
}
