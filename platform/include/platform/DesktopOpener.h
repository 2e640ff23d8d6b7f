// Opens a document with the desktop's program for its type, through xdg-open, and
// reads its answer: the opener itself may be missing (a minimal system without
// xdg-utils), there may be no program for the type, or the program may fail. The
// shell's "open" verb gave the caller a result; this gives it the cause as well.
#pragma once

#include "platform/PlatformExport.h"

#include <QString>
#include <functional>

enum class OpenOutcome {
    Opened,    // the opener handed the document on (or is still showing it)
    Missing,   // the document does not exist
    NoOpener,  // xdg-open is not installed
    NoProgram, // no program for this type of document
    Failed,    // the program for the type could not open it
};

using OpenReport = std::function<void(OpenOutcome)>;

// Starts xdg-open for a local file and returns at once. report runs once, on the
// caller's (GUI) thread: when the opener ends, or with Opened when it is still
// running after settleMs (openers that wait for the viewer to close do that).
LUMIQO_PLATFORM_EXPORT void OpenWithDesktop(const QString& path, OpenReport report, int settleMs = 5000);
