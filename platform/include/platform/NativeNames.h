// File names whose bytes are not UTF-8. Qt turns such bytes into U+FFFD, so the
// name it gives cannot reach the file again. Here each such byte is kept as a
// code unit U+DC80..U+DCFF (unpaired, so it never stands for a character of a
// UTF-8 name) and goes back to its own byte: every name a folder holds round-trips.
// UTF-8 names come out exactly as Qt gives them.
#pragma once

#include "platform/PlatformExport.h"

#include <QByteArray>
#include <QString>

class QFile;

LUMIQO_PLATFORM_EXPORT QString FileNameFromNative(const QByteArray& native);
LUMIQO_PLATFORM_EXPORT QByteArray NativeFileName(const QString& name);

// Opens file read-only on the file path names, whatever bytes the name holds.
LUMIQO_PLATFORM_EXPORT bool OpenForReading(QFile& file, const QString& path);
// Whether path names a regular file (links followed), with its size and the time
// of its last change in nanoseconds.
LUMIQO_PLATFORM_EXPORT bool StatRegularFile(const QString& path, qint64* size = nullptr, qint64* mtimeNs = nullptr);
