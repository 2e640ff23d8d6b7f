// Our own ini reader/writer with Windows private-profile semantics, for files that
// other parties read or that hold raw section names ("version.ini", picture notes,
// the ruler settings). Unlike QSettings nothing is escaped:
//  - section and key names compare without regard to case; the first match wins;
//  - names and values are trimmed of surrounding blanks; a value wrapped in one pair
//    of matching quotes loses them;
//  - a missing key gives the caller's default;
//  - writing keeps the file's other lines, order and comments; a new section is
//    appended, a new key goes at the end of its section;
//  - writing a null value deletes the key, a null key deletes the section.
// Files are UTF-8. Writes replace the file atomically.
// A file larger than any profile file of the program (kMaxIniFileBytes) is neither
// read nor replaced: the user is told once, and the file stays as it is.
#pragma once

#include "platform/PlatformExport.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

// The program's settings files hold kilobytes: Lumiqo.ini is under 3 KB in use, and
// with every camera model's group, each with 20 teams of long names, and a long
// capture folder 230 KB. The cap leaves that room four times over; a larger file is
// not the program's, and parsing megabytes of it costs seconds and hundreds of MB at
// every start and close.
constexpr qint64 kMaxSettingsFileBytes = qint64(1) << 20;
// The profile files read here (notes, ruler, version.ini, the measuring calibration
// table with its user's objectives) get more room: a damaged calibration table of a
// few MB still holds the user's calibrations and is read.
constexpr qint64 kMaxIniFileBytes = qint64(8) << 20;

class LUMIQO_PLATFORM_EXPORT IniFile {
public:
    IniFile() = default;
    explicit IniFile(const QString& path); // loads it when it exists

    bool Load(const QString& path);        // false when the file cannot be read or is refused
    // Atomic replace; false on failure or over a refused file, with the cause in *error
    // when given.
    bool Save(const QString& path, QString* error = nullptr) const;
    bool Save() const { return Save(m_path); }
    QString Path() const { return m_path; }

    QString GetString(const QString& section, const QString& key, const QString& def = QString()) const;
    // As GetPrivateProfileInt: optional sign and the leading decimal digits; a present
    // value that starts with no number reads 0; a missing key reads def.
    int GetInt(const QString& section, const QString& key, int def) const;
    bool HasKey(const QString& section, const QString& key) const;
    bool HasSection(const QString& section) const;

    void SetString(const QString& section, const QString& key, const QString& value);
    void RemoveKey(const QString& section, const QString& key);
    void RemoveSection(const QString& section);

    QStringList SectionNames() const;
    QStringList KeyNames(const QString& section) const;
    // Every key of a section with its value, in one pass over the file: for readers
    // of many keys, whose single look-ups would each scan the whole file. Keys are
    // folded to lower case; the first of equal keys wins, as GetString reads.
    QHash<QString, QString> SectionValues(const QString& section) const;

    // The file as it would be written.
    QString ToText() const;
    void FromText(const QString& text);

private:
    int FindSection(const QString& section) const;      // line index of the header, -1
    int FindKey(int sectionLine, const QString& key) const; // line index, -1
    int SectionEnd(int sectionLine) const;              // first line after the section

    QString m_path;
    bool m_refused = false; // m_path was too large to read
    std::vector<QString> m_lines;
};

// Win32-style free functions: each loads, changes and saves the file.
LUMIQO_PLATFORM_EXPORT QString GetPrivateProfileString(const QString& section, const QString& key,
                                                       const QString& def, const QString& path);
LUMIQO_PLATFORM_EXPORT int GetPrivateProfileInt(const QString& section, const QString& key, int def,
                                                const QString& path);
// key null: delete the section; value null: delete the key. False when not written.
LUMIQO_PLATFORM_EXPORT bool WritePrivateProfileString(const QString& section, const QString& key,
                                                      const QString& value, const QString& path);
