// Opening the manual or a video with the desktop's program; when that fails the user
// reads the program's message, the document's path and what is missing.
#pragma once

#include "platform/DesktopOpener.h"
#include "platform/WinCompat.h"

#include <QString>

// The message text: string failedId, the path, the cause.
QString OpenFailureText(UINT failedId, const QString& path, OpenOutcome outcome);

// Starts the opening; a failure is reported in a message box when it is known.
void OpenDocumentOrSay(const QString& path, UINT failedId);
