// Names of the files the tools write beside the pictures they start from: the folder
// joined to a name, the file name's extension (a dot in a folder name is none), and a
// name made unique with "_1", "_2" ... so a result never replaces an earlier file.
#pragma once

#include <QString>

// folder + "/" + name without a doubled separator.
QString JoinFolder(const QString& folder, const QString& name);
// From the file name's last dot on (dot included); empty when there is none.
QString ExtensionOf(const QString& path);
// path itself when no file has it, else the first free "<base>_N<ext>".
QString UniqueResultPath(const QString& path);
