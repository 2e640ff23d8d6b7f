// Writing the counter spreadsheet.
#include "CounterCsv.h"

#include "platform/FileWrites.h"

#include <QSaveFile>

#include <algorithm>

namespace mensoria {

namespace {

// Turns the counting classes into CSV text and replaces the target file with it. The counts are
// totalled first because each share is a part of that total, and the text is complete before the
// file is opened. A total of zero gives shares of 0.0 instead of a division by zero.
QString Share(int count, long long total)
{
    return QString::number(total > 0 ? 100.0 * count / static_cast<double>(total) : 0.0, 'f', 1);
}

} // namespace

QString CsvTextField(const QString& text)
{
    QString field = text;
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    // Done before the quoting test, so the apostrophe lands inside the quotes: =A,B becomes
    // "'=A,B".
    if (!field.isEmpty() && formulaStarts.contains(field[0])) field.prepend(u'\'');
    const bool quote = field.contains(u',') || field.contains(u'"') || field.contains(u'\n') || field.contains(u'\r');
    if (!quote) return field;
    // Must come before the outer quotes are added, or those would be doubled too.
    field.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + field + u'"';
}

bool WriteCounterCsv(const QString& path, const std::vector<QString>& names, const std::vector<int>& counts)
{
    if (path.isEmpty()) return false;
    // A name without a count, or a count without a name, is left out.
    const std::size_t rows = std::min(names.size(), counts.size());
    long long total = 0;
    for (std::size_t i = 0; i < rows; ++i) total += counts[i];
    const QString eol = QStringLiteral("\r\n");
    QString text = QStringLiteral("Class,Count,Share (%)") + eol;
    for (std::size_t i = 0; i < rows; ++i)
        text += CsvTextField(names[i]) + u',' + QString::number(counts[i]) + u',' + Share(counts[i], total) + eol;
    // The total share is fixed, not summed: three equal classes show 33.3 each, which would add up
    // to 99.9.
    text += QStringLiteral("Total,") + QString::number(total) + u',' + (total > 0 ? QStringLiteral("100.0") : QStringLiteral("0.0")) + eol;

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    const QByteArray bytes = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    if (!WriteAll(file, bytes.constData(), bytes.size()) || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace mensoria
