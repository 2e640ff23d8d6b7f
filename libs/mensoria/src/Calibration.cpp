// Reading and writing the calibration file.
#include "Calibration.h"

#include "platform/IniFile.h"
#include "platform/Paths.h"

#include <cmath>

namespace mensoria {

namespace {

// Keeps a CalibrationStore in an ini file and reads it back. Loading starts from the struct's
// defaults and replaces a value only when the stored one passes its check, so damaged values never
// reach the labels. Saving builds the whole ini content in memory and writes it with a single Save
// call.
const QString kSection = QStringLiteral("Calibration");
const QString kTableSection = QStringLiteral("Table");
// Bounds the reading loop whatever Count the file claims; rows from this index on are ignored.
constexpr int kMaxTable = 1000;
constexpr int kMaxUnitLength = 32;

// Values are written in quotes, so blanks and quotes at their ends survive the
// reader's trimming; line breaks cannot be kept in an ini line.
QString Stored(const QString& value)
{
    // Each line break character becomes one blank, so a CRLF pair turns into two.
    QString v = value;
    v.replace(u'\r', u' ').replace(u'\n', u' ');
    return u'"' + v + u'"';
}

QString Number(double v)
{
    // Seventeen significant digits bring a double back exactly; 0.1 is written as
    // 0.10000000000000001.
    return QString::number(v, 'g', 17);
}

double ReadNumber(const IniFile& ini, const QString& section, const QString& key)
{
    bool ok = false;
    const double v = ini.GetString(section, key).toDouble(&ok);
    // NaN fails the finite test in IsUsableCalibration, so callers need no separate error flag.
    return ok ? v : NAN;
}

} // namespace

QString CalibrationPath()
{
    // No separator is added, so the data folder's path has to end with one.
    return GetDataFolder() + QStringLiteral("MensoriaCalibration.ini");
}

bool IsUsableCalibration(double perPixel, const QString& unit)
{
    // Trimming serves only the emptiness test: a unit of blanks is refused, while blanks around a
    // real unit stay and count towards the length limit.
    return std::isfinite(perPixel) && perPixel > 0.0 && perPixel <= 1e9 && !unit.trimmed().isEmpty() &&
           unit.size() <= kMaxUnitLength && !unit.contains(u'\n') && !unit.contains(u'\r');
}

CalibrationStore LoadCalibration()
{
    CalibrationStore store;
    const IniFile ini(CalibrationPath());
    const double perPixel = ReadNumber(ini, kSection, QStringLiteral("PerPixel"));
    const QString unit = ini.GetString(kSection, QStringLiteral("Unit"));
    // Length and unit are taken together or not at all, because a length paired with the default
    // unit would label wrong values.
    if (IsUsableCalibration(perPixel, unit)) {
        store.perPixel = perPixel;
        store.unit = unit;
    }
    const int decimals = ini.GetInt(kSection, QStringLiteral("Decimals"), store.decimals);
    if (decimals >= 0 && decimals <= kMaxDecimals) store.decimals = decimals;
    // The table is read in one pass: a damaged file of megabytes must not be
    // scanned again for each of its thousands of keys.
    const QHash<QString, QString> table = ini.SectionValues(kTableSection);
    const int count = std::min(ini.GetInt(kTableSection, QStringLiteral("Count"), 0), kMaxTable);
    for (int i = 0; i < count; ++i) {
        const QString n = QString::number(i);
        CalibrationEntry e;
        e.name = table.value(QStringLiteral("name") + n);
        bool ok = false;
        e.perPixel = table.value(QStringLiteral("perpixel") + n).toDouble(&ok);
        if (!ok) e.perPixel = NAN;
        e.unit = table.value(QStringLiteral("unit") + n);
        // An unusable row is skipped and later ones move up: if row 1 is bad, row 2 of the file
        // becomes table[1].
        if (IsUsableCalibration(e.perPixel, e.unit)) store.table.push_back(e);
    }
    return store;
}

bool SaveCalibration(const CalibrationStore& store, QString* error)
{
    IniFile ini;
    ini.SetString(kSection, QStringLiteral("PerPixel"), Number(store.perPixel));
    ini.SetString(kSection, QStringLiteral("Unit"), Stored(store.unit));
    ini.SetString(kSection, QStringLiteral("Decimals"), QString::number(store.decimals));
    ini.SetString(kTableSection, QStringLiteral("Count"), QString::number(store.table.size()));
    for (std::size_t i = 0; i < store.table.size(); ++i) {
        const QString n = QString::number(i);
        ini.SetString(kTableSection, QStringLiteral("Name") + n, Stored(store.table[i].name));
        ini.SetString(kTableSection, QStringLiteral("PerPixel") + n, Number(store.table[i].perPixel));
        ini.SetString(kTableSection, QStringLiteral("Unit") + n, Stored(store.table[i].unit));
    }
    return ini.Save(CalibrationPath(), error);
}

} // namespace mensoria
