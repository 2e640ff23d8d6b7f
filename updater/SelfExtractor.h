// Reader of the update package: the packed files' contents followed by a table of
// entry records, the entry count and the marker "!QORB_SFX!", all read from the end.
//
// The table is validated whole before anything is written: count and name lengths
// in bounds, every range inside the payload, plain relative names that are unique.
// An update is all or nothing: every file is first written beside its target under
// a hidden name, never through a symbolic link, keeping the replaced file's
// permission bits (a new program file is made executable); only when all of them are
// written are they renamed over their targets, and a failed rename puts the replaced
// files back. Folders a new version brings are created (and removed again when
// nothing is installed).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

class QFile;

// Result codes.
constexpr int SFX_OPEN_FAILED = 1000;     // the package file cannot be opened
constexpr int SFX_BAD_MARKER = 1001;      // no marker, or a damaged table
constexpr int SFX_SUCCESS = 1002;
constexpr int SFX_NO_ENTRIES = 1004;      // count 0
constexpr int SFX_CREATE_FAILED = 1005;   // an output file cannot be created
constexpr int SFX_EXTRACT_OPEN_FAILED = 1006; // the package cannot be opened for extraction

constexpr char SFX_MARKER[] = "!QORB_SFX!";
constexpr int SFX_MARKER_LENGTH = 10;
constexpr int SFX_MAX_ENTRIES = 256;
constexpr int SFX_MAX_NAME_LENGTH = 1000;
constexpr int SFX_COPY_CHUNK = 1000;

struct CPackageEntry {
    QString name;      // relative path inside the target folder, '/' separated
    uint32_t size = 0;
    uint32_t offset = 0;

    void Clear()
    {
        name.clear();
        size = 0;
        offset = 0;
    }
};

using ExtractCallback = void (*)(CPackageEntry* entry, void* user);

// Checks a packed file name as stored (raw bytes). On success *relative holds the
// name with both separators turned into '/'. Refused: empty names, absolute names,
// drive prefixes, empty, "." or ".." components, control characters and bytes that
// are not UTF-8.
bool ValidatePackageName(const QByteArray& raw, QString* relative);

class CSelfExtractor {
public:
    CSelfExtractor();
    virtual ~CSelfExtractor();

    void Reset();
    void SetPackagePath(const QString& path) { m_packagePath = path; }
    QString GetPackagePath() const { return m_packagePath; }

    int ReadTable(const QString& path);
    // Writes the last entry first, then swaps them all in. 1005 when any of them could
    // not be written or swapped in: then no target file has changed and
    // GetLastError() names the entry and the cause.
    int ExtractAll(const QString& folder, ExtractCallback callback, void* user);
    // Checks, before anything is closed or written, that the entries can go into
    // folder: no entry's target or folder is a link or of the wrong kind, a file can
    // be made in every folder that gets one (or in which a new folder is made), and
    // the file system has room for all of them and reserve bytes more (what is
    // written there after them). False with *cause in plain words.
    bool CheckTarget(const QString& folder, QString* cause, qint64 reserve = 0) const;
    // Names (relative, '/' separated) of the program files: a new file of such a name
    // is made executable, as is one whose contents are an ELF image or a script.
    void SetProgramNames(const QStringList& names) { m_programNames = names; }
    QString GetLastError() const { return m_lastError; }

    static QString EnsureTrailingBackslash(const QString& folder);

    uint32_t GetCount() const { return m_count; }
    uint32_t GetTrailerLength() const { return m_trailerLength; }
    const CPackageEntry& GetEntry(int index) const { return m_entries[static_cast<size_t>(index)]; }
    CPackageEntry* EntryAt(int index) { return &m_entries[static_cast<size_t>(index)]; }

private:
    QString m_packagePath;
    std::array<CPackageEntry, SFX_MAX_ENTRIES> m_entries;
    uint32_t m_count = 0;
    uint32_t m_trailerLength = 0;
    QString m_lastError;
    QStringList m_programNames;
};

// True when folder's file system has needed bytes free; else false with the cause.
bool CheckFreeSpace(const QString& folder, qint64 needed, QString* cause);
// Bytes a file of that size takes on disk, in whole blocks.
qint64 BlocksOf(qint64 bytes);
