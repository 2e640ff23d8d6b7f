// Reader of the update package: the packed files' contents followed by a table of
// entry records, the entry count and the marker "!QORB_SFX!", all read from the end.
//
// The table is validated whole before anything is written: count and name lengths
// in bounds, every range inside the payload, plain relative names that are unique.
// Files are written beside their target and renamed over it, never through a
// symbolic link, keeping the replaced file's permission bits; folders a new version
// brings are created.
#pragma once

#include <QByteArray>
#include <QString>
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
    // Extracts the last entry first. Every entry is attempted; 1005 when any of them
    // could not be written (nothing partial is left under a target name).
    int ExtractAll(const QString& folder, ExtractCallback callback, void* user);
    int ExtractFile(QFile& package, int index, const QString& folder);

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
};
