/*
 * Turns the tab-separated skin inventory into checked SkinEntry records and answers questions
 * about each one. The reader fills a record from a row, then calls the record's own methods to
 * check its id and pixel size before storing it. Those methods work from the stored fields on
 * every call and cache nothing, so a changed field shows at once.
 */
#include "SkinInventory.h"

#include "platform/DialogUnits.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>

namespace {

constexpr int kColumns = 10;

bool ParseFont(const QString& font, QString* face, int* points)
{
    // Splitting at the last space keeps a face name with spaces whole: "Times New Roman 10" gives
    // that face and 10. No space (-1) or an empty face (0) is refused.
    const int space = font.lastIndexOf(QLatin1Char(' '));
    if (space <= 0) return false;
    bool ok = false;
    *points = font.mid(space + 1).toInt(&ok);
    *face = font.left(space);
    return ok && *points > 0;
}

} // namespace

bool SkinEntry::IsFile() const
{
    return name.contains(QLatin1Char('.'));
}

int SkinEntry::Id() const
{
    if (IsFile()) return -1;
    bool ok = false;
    const int id = name.toInt(&ok);
    return ok ? id : -1;
}

QSize SkinEntry::PixelSize() const
{
    if (unit != QLatin1String("du")) return QSize(width, height);
    QString face;
    int points = 0;
    // The invalid QSize() carries a bad font to ReadSkinInventory, which then rejects the row.
    if (!ParseFont(font, &face, &points)) return QSize();
    const DialogUnits du(face, points);
    return QSize(du.ToPixelsX(width), du.ToPixelsY(height));
}

QString SkinEntry::OutputName() const
{
    return IsFile() ? name : name + QStringLiteral(".png");
}

QString SkinEntry::Family() const
{
    const int colon = art.indexOf(QLatin1Char(':'));
    return colon < 0 ? art : art.left(colon);
}

QString SkinEntry::Detail() const
{
    // The first colon splits, so "a:b:c" would give the detail "b:c".
    const int colon = art.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : art.mid(colon + 1);
}

bool ReadSkinInventory(const QString& path, std::vector<SkinEntry>* entries, QString* error)
{
    // Rows read before a bad one stay in the list on failure, so callers must go by the return
    // value.
    entries->clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot open %1").arg(path);
        return false;
    }
    QTextStream in(&file);
    bool header = true;
    int lineNo = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        ++lineNo;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        if (header) { // column names
            header = false;
            continue;
        }
        // split keeps empty fields, so a blank column still needs its tab.
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() != kColumns) {
            *error = QStringLiteral("line %1: %2 columns instead of %3").arg(lineNo).arg(f.size()).arg(kColumns);
            return false;
        }
        SkinEntry e;
        bool okW = false, okH = false;
        e.name = f[0];
        e.width = f[1].toInt(&okW);
        e.height = f[2].toInt(&okH);
        e.unit = f[3];
        e.font = f[4];
        e.sizeFrom = f[5];
        e.art = f[6];
        e.state = f[7];
        e.role = f[8];
        e.colours = f[9];
        if (!okW || !okH || e.width <= 0 || e.height <= 0 || (e.unit != QLatin1String("px") && e.unit != QLatin1String("du"))) {
            *error = QStringLiteral("line %1: bad size").arg(lineNo);
            return false;
        }
        if (!e.IsFile() && e.Id() <= 0) {
            *error = QStringLiteral("line %1: bad id %2").arg(lineNo).arg(e.name);
            return false;
        }
        // A "px" row passes here, its size being positive already; this catches "du" rows whose
        // font does not parse.
        if (!e.PixelSize().isValid()) {
            *error = QStringLiteral("line %1: bad template font %2").arg(lineNo).arg(e.font);
            return false;
        }
        entries->push_back(e);
    }
    if (entries->empty()) {
        *error = QStringLiteral("%1 lists nothing").arg(path);
        return false;
    }
    return true;
}
