// How the desktop knows the program's windows: the desktop entry they belong to (a
// task bar groups them with their launcher and shows its icon) and their own icon.
#pragma once

#include <QIcon>
#include <QString>

// The program's icon for a program folder (with its trailing slash): the hicolor
// icons of its installation, read from their files, else the theme's, else the skin's
// emblem.
QIcon ProgramIcon(const QString& programFolder);

// The desktop entry's name (the build's application id) and the window icon. Call
// once, after the application object exists and before any window is shown.
void SetUpDesktopIdentity();
