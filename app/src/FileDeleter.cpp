#include "FileDeleter.h"

#include "platform/UiServices.h"

#include <QFile>
#include <QFileInfo>

BOOL CFileDeleter::Delete(const QString& path, BOOL permanent)
{
    if (path.isEmpty()) return FALSE;
    const QFileInfo info(path);
    // A file that is not there any more is gone already; a folder named like a
    // picture is never taken along.
    if (!info.exists() && !info.isSymLink()) return TRUE;
    if (info.isDir()) return FALSE;
    const bool gone = permanent ? QFile::remove(path) : Ui().MoveToTrash(path);
    return gone ? TRUE : FALSE;
}

BOOL RecycleFile(const QString& path)
{
    CFileDeleter deleter;
    return deleter.Delete(path, FALSE);
}
