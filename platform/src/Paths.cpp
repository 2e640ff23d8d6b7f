/*
 * Builds the folders the program uses and splits path strings. Folder results that are not empty
 * end in '/', so a file name can be appended directly. The splitting helpers work on the text
 * alone and know only '/' as separator, while the data and capture folder getters create the
 * folder they return.
 */
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

QString WithTrailingSlash(const QString& folder)
{
    // An empty folder stays empty, because a lone slash would name the root folder.
    if (folder.isEmpty() || folder.endsWith(u'/')) return folder;
    return folder + u'/';
}

QString GetAppPath()
{
    QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    if (dir.isEmpty()) dir = QDir::currentPath();
    return WithTrailingSlash(dir);
}

void GetAppPath(QString& out)
{
    out = GetAppPath();
}

QString GetDataFolder()
{
    const QString folder =
        WithTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) + QStringLiteral("Lumiqo/");
    QDir().mkpath(folder);
    return folder;
}

QString GetDefaultCaptureFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (folder.isEmpty()) folder = QDir::homePath();
    // A fresh home may have no Pictures folder yet.
    QDir().mkpath(folder);
    return WithTrailingSlash(folder);
}

QString FileNameOf(const QString& path)
{
    const int slash = path.lastIndexOf(u'/');
    return slash < 0 ? path : path.mid(slash + 1);
}

QString FolderOf(const QString& path)
{
    const int slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash + 1);
}

QString FileExtension(const QString& path)
{
    const QString name = FileNameOf(path);
    const int dot = name.lastIndexOf(u'.');
    // Zero is excluded as well as -1, so ".profile" has no extension, while "a.tar.gz" gives "gz".
    return dot <= 0 ? QString() : name.mid(dot + 1);
}

QString FileBaseName(const QString& path)
{
    const QString name = FileNameOf(path);
    const int dot = name.lastIndexOf(u'.');
    return dot <= 0 ? name : name.left(dot);
}

QString StripExtension(const QString& path)
{
    // Only the name part is cut: "/x.d/shot" keeps the dot in its folder.
    return FolderOf(path) + FileBaseName(path);
}
