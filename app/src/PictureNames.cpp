/*
 * Derives names and folders from a picture's path by cutting the text at its last slash and last
 * dot, without touching the disk.
 */
#include "PictureNames.h"

#include "app/ShellMessages.h"

namespace {

int NameStart(const QString& path)
{
    // Without a slash lastIndexOf gives -1, so the name starts at 0 and the whole path counts as
    // the file name.
    return path.lastIndexOf(QLatin1Char('/')) + 1;
}

} // namespace

QString BackupPathFor(const QString& path)
{
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    // Catches both a dot that belongs to a folder, as in "/a.b/cell", and no dot at all (-1).
    if (dot < NameStart(path)) return QString();
    return path.left(dot) + QStringLiteral("_bak") + path.mid(dot);
}

QString FolderOf(const QString& path)
{
    return path.left(NameStart(path));
}

bool IsVideoOrRawName(const QString& path)
{
    const QString name = path.mid(NameStart(path));
    return name.contains(QStringLiteral(".avi")) || name.contains(QStringLiteral(".raw"));
}

bool IsProgramWorkingFile(const QString& path)
{
    return path.mid(NameStart(path)) == QLatin1String(kMeasureCanvasName);
}
