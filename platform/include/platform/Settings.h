// The program's settings store, in place of the registry: one ini file per user,
// organisation = the maker's name (made safe as a file name), application "Lumiqo".
// Both the camera library (groups "ParamMgr" and "Camera/<code>") and the main
// program's profile live in it. Key names are case-sensitive here: each key is one
// constant, written and read with the same spelling.
#pragma once

#include "platform/PlatformExport.h"

#include <QSettings>
#include <QString>
#include <memory>

// The maker's display name: the company part of the settings key, shared by the
// library and the main program.
LUMIQO_PLATFORM_EXPORT QString CompanyName();
LUMIQO_PLATFORM_EXPORT QString ProgramName(); // "Lumiqo"

// A fresh QSettings object on the settings file. Each thread makes its own; QSettings
// objects on one file share a process-wide cache and are safe side by side.
LUMIQO_PLATFORM_EXPORT std::unique_ptr<QSettings> CreateSettings();
// Path of the settings file (for backup and restore).
LUMIQO_PLATFORM_EXPORT QString SettingsFilePath();

// Names the library and the program both read: the library's group and its saved
// capture folder (a store without it has never had a folder chosen).
namespace settingskey {
inline const QString ParamMgr = QStringLiteral("ParamMgr");
inline const QString CapturePath = QStringLiteral("Path");
} // namespace settingskey
