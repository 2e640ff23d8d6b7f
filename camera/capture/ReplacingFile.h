// A file written under a temporary name beside its target and renamed over the
// target only on Commit(); dropped otherwise. Keeps a failed write from leaving a
// partial picture under the requested name.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryFile>
#include <memory>

namespace oscura_writers {

class ReplacingFile {
public:
    ReplacingFile() = default;
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Creates the temporary file. path: the caller's 8-bit file name. With
    // keepExisting the temporary starts as a copy of the existing target (pages are
    // appended to it). False when the name is empty, names a folder, its folder does
    // not exist or cannot be written, or the copy fails.
    bool Open(const char* path, bool keepExisting = false);

    // Appends bytes to the temporary file; false on any short write.
    bool Write(const void* data, std::size_t size);
    // The temporary file's name for writers that open files by name; the handle is
    // closed first so the other writer owns the file until Commit().
    QByteArray TempName();

    // Flushes to disk and renames the temporary file over the target.
    bool Commit();

    const QString& Target() const { return m_target; }

private:
    QString m_target;
    std::unique_ptr<QTemporaryFile> m_temp;
    bool m_failed = false;
};

// The caller's file name, or an empty string when it cannot name a file.
QString FileNameFromPath(const char* path);

} // namespace oscura_writers
