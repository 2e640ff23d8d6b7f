// Helpers for writers of the user's files, so a failed write always names its cause.
// Qt reports a write that the system cut short (a full disk) as done in part with
// no error text ("Unknown error"); asking for the rest makes the system say why.
#pragma once

#include "platform/PlatformExport.h"

#include <QString>

class QIODevice;

// Writes all of data; false when the device took less, with the system's reason in
// the device's errorString().
LUMIQO_PLATFORM_EXPORT bool WriteAll(QIODevice& device, const char* data, qint64 size);

// Why a file could not be written at `path`, in plain words, when its writer could
// not say: the folder is missing or write-protected, or it has less room than
// `needed` bytes. Empty when none of these holds.
LUMIQO_PLATFORM_EXPORT QString WriteFailureCause(const QString& path, qint64 needed);
