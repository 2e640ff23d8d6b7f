/*
 * Handles paths as plain text split at '/'; only UniqueResultPath looks at the disk.
 */
#include "FileNames.h"

#include <QFileInfo>

QString JoinFolder(const QString& folder, const QString& name)
{
    if (folder.isEmpty()) return name;
    if (folder.endsWith(QLatin1Char('/'))) return folder + name;
    return folder + QLatin1Char('/') + name;
}

QString ExtensionOf(const QString& path)
{
    // The folder is cut off first, so "run.2/cells" yields no extension.
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

QString UniqueResultPath(const QString& path)
{
    if (!QFileInfo::exists(path)) return path;
    const QString extension = ExtensionOf(path);
    const QString stem = path.left(path.size() - extension.size());
    // With "a.tif" and "a_1.tif" taken, the answer is "a_2.tif".
    for (int n = 1;; ++n) {
        const QString candidate = stem + QLatin1Char('_') + QString::number(n) + extension;
        if (!QFileInfo::exists(candidate)) return candidate;
    }
}
