// Folders and file-name parts. Folders carry a trailing '/'. Case is kept and
// compared exactly; an extension is taken from the file-name component only.
#pragma once

#include "platform/PlatformExport.h"

#include <QString>

// The executable's folder with a trailing '/'.
LUMIQO_PLATFORM_EXPORT QString GetAppPath();
LUMIQO_PLATFORM_EXPORT void GetAppPath(QString& out);
// XDG data home + "/Lumiqo/", created on first use; shared by library and program.
LUMIQO_PLATFORM_EXPORT QString GetDataFolder();
// The user's Pictures folder with a trailing '/', created when missing.
LUMIQO_PLATFORM_EXPORT QString GetDefaultCaptureFolder();

LUMIQO_PLATFORM_EXPORT QString WithTrailingSlash(const QString& folder);
// "dir/name.ext" -> "name.ext"
LUMIQO_PLATFORM_EXPORT QString FileNameOf(const QString& path);
// "dir/name.ext" -> "dir/"  (empty when there is no folder part)
LUMIQO_PLATFORM_EXPORT QString FolderOf(const QString& path);
// "dir.d/name.tar.gz" -> "gz"; "dir.d/name" -> ""  (without the dot, case kept)
LUMIQO_PLATFORM_EXPORT QString FileExtension(const QString& path);
// "dir.d/name.tar.gz" -> "name.tar"; "dir.d/.hidden" -> ".hidden"
LUMIQO_PLATFORM_EXPORT QString FileBaseName(const QString& path);
// path without the extension of its file-name component: "a.b/c.jpg" -> "a.b/c"
LUMIQO_PLATFORM_EXPORT QString StripExtension(const QString& path);
