// Where a capture's file is listed: the thumbnail strip shows one folder, so a
// picture or video written into another one is not among its pictures (it would
// stand between files of a folder it is not in).
#pragma once

#include "app/ShellRoles.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

// Whether path names a file directly inside folder (the same folder reached through
// a link counts).
inline bool IsFileInFolder(const QString& path, const QString& folder)
{
    const QString parent = QFileInfo(path).absolutePath();
    if (QDir::cleanPath(parent) == QDir::cleanPath(QFileInfo(folder).absoluteFilePath())) return true;
    const QString real = QFileInfo(parent).canonicalFilePath();
    return !real.isEmpty() && real == QFileInfo(folder).canonicalFilePath();
}

// Adds a captured file to the strip when it lies in the strip's folder (or the strip
// shows none yet); true when it was handed to the list.
inline bool ListCapturedFile(IThumbnailListRole* list, const QString& path)
{
    if (!list || path.isEmpty()) return false;
    QString folder;
    list->GetFolder(folder);
    if (!folder.isEmpty() && !IsFileInFolder(path, folder)) return false;
    list->ShowProgressBar(TRUE);
    list->AddFile(path, TRUE);
    return true;
}
