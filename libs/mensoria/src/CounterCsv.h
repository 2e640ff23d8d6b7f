// The counting classes as a CSV spreadsheet (RFC 4180): UTF-8 with a byte-order
// mark (so spreadsheet programs read the names right), CRLF line ends, fields with a
// comma, quote or line break quoted with quotes doubled, and text cells that a
// spreadsheet would take for a formula (starting with = + - @ tab or CR) kept as
// text with a leading apostrophe.
#pragma once

#include <QString>
#include <vector>

namespace mensoria {

// One text cell.
QString CsvTextField(const QString& text);
// Class, count and share (percent, one decimal) per class, then the total. Written
// beside the target and renamed over it.
bool WriteCounterCsv(const QString& path, const std::vector<QString>& names, const std::vector<int>& counts);

} // namespace mensoria
