// Names the still-picture commands derive from a picture's path: the "_bak" copy of
// a save, the folder of an open, and the list entries that are not opened as
// pictures (videos and raw sensor dumps). Only the file-name part of a path is
// looked at: a dot or ".avi" in a folder name says nothing about the file.
#pragma once

#include <QString>

// "/img/cell.tif" -> "/img/cell_bak.tif": "_bak" before the last dot of the file
// name. Empty when the file name has no dot (nothing is to be written).
QString BackupPathFor(const QString& path);
// The path up to and including its last separator; empty without one.
QString FolderOf(const QString& path);
// The file name contains ".avi" or ".raw" (case kept: "CLIP.AVI" does not).
bool IsVideoOrRawName(const QString& path);
// The program's own working file (the measuring canvas), wherever a file of that
// name lies: never listed among the user's pictures.
bool IsProgramWorkingFile(const QString& path);
