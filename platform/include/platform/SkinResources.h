// Skin artwork: bitmaps by resource id and files of the program folder's "skin"
// folder. Missing artwork is not reported (as the controls expect); it comes back as
// a placeholder whose colour is derived from the id or name, so each state of a
// control still looks distinct.
#pragma once

#include "platform/PlatformExport.h"

#include <QImage>
#include <QSize>
#include <QString>

// Bitmap by resource id, looked up as "<skin folder>/<id>.png" (then .bmp).
LUMIQO_PLATFORM_EXPORT QImage LoadSkinBitmap(int id);
// File of the skin folder by name ("panel_small_bg.bmp"); a ".png" of the same base
// name is accepted in place of a ".bmp".
LUMIQO_PLATFORM_EXPORT QImage LoadSkinFile(const QString& fileName);
LUMIQO_PLATFORM_EXPORT bool SkinBitmapExists(int id);

// GetAppPath() + "skin/" unless overridden (tests, the artwork generator).
LUMIQO_PLATFORM_EXPORT QString SkinFolder();
LUMIQO_PLATFORM_EXPORT void SetSkinFolder(const QString& folder);

// Size the placeholder of an id takes when its artwork is missing (default 24 x 24).
LUMIQO_PLATFORM_EXPORT void SetPlaceholderSize(int id, QSize size);
LUMIQO_PLATFORM_EXPORT QImage PlaceholderBitmap(int id, QSize size);
LUMIQO_PLATFORM_EXPORT void ClearSkinCache();
