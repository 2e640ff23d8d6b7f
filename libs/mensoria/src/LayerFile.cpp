// Reading and writing the layer file.
#include "LayerFile.h"

#include "platform/FileWrites.h"
#include "platform/MeasureLibrary.h"

#include <QFile>
#include <QSaveFile>
#include <QStringConverter>
#include <QStringList>

#include <cmath>

namespace mensoria {

namespace {

// Converts a LayerSet to line-based text and back. Saving builds the text in memory, with
// QuoteText protecting the strings, and commits it in one step. Loading decodes the bytes, then
// Parse takes them line by line: Tokenize splits a line, ParseItem checks an item, and the result
// gathers in a local set. That set is handed over only after the last check, so the caller's data
// survives a failed load. A change to the format has to be made on both the writing and the
// reading side.
constexpr const char* kMagic = "MensoriaLayers";
constexpr int kVersion = 1;
// Far above any real layer file; keeps a wrong file from filling memory.
constexpr qint64 kMaxFileSize = 64LL * 1024 * 1024;
// Coordinates beyond this are not image pixels.
constexpr double kMaxCoordinate = 1e9;

// The quoted flag separates strings from bare words after the quotes are gone: a quoted 3 is not
// accepted as a number, and an empty quoted string still counts as a token.
struct Token {
    QString text;
    bool quoted = false;
};

// Splits a line at blanks and tabs and undoes the escapes of QuoteText. A blank line succeeds with
// no tokens; on failure, out may hold the tokens found so far.
bool Tokenize(const QString& line, std::vector<Token>& out)
{
    out.clear();
    const qsizetype n = line.size();
    qsizetype i = 0;
    while (i < n) {
        if (line[i] == u' ' || line[i] == u'\t') {
            ++i;
            continue;
        }
        Token token;
        if (line[i] == u'"') {
            token.quoted = true;
            ++i;
            bool closed = false;
            while (i < n) {
                const QChar c = line[i++];
                if (c == u'"') {
                    closed = true;
                    break;
                }
                if (c != u'\\') {
                    token.text += c;
                    continue;
                }
                // A backslash that ends the line has nothing to escape, and reading on would run
                // past the text.
                if (i >= n) return false;
                switch (line[i++].unicode()) {
                case '\\': token.text += u'\\'; break;
                case '"': token.text += u'"'; break;
                case 'n': token.text += u'\n'; break;
                case 'r': token.text += u'\r'; break;
                case 't': token.text += u'\t'; break;
                default: return false;
                }
            }
            if (!closed) return false;
            // A closing quote needs a separator or the line end after it, so "a"1 fails instead of
            // passing as two tokens.
            if (i < n && line[i] != u' ' && line[i] != u'\t') return false;
        } else {
            while (i < n && line[i] != u' ' && line[i] != u'\t') {
                if (line[i] == u'"' || line[i] == u'\\') return false;
                token.text += line[i++];
            }
        }
        out.push_back(std::move(token));
    }
    return true;
}

// value is overwritten even on failure, so callers must test the result before using it.
bool ToInt(const Token& t, int& value)
{
    if (t.quoted) return false;
    bool ok = false;
    value = t.text.toInt(&ok);
    return ok;
}

bool ToCoordinate(const Token& t, double& value)
{
    if (t.quoted) return false;
    bool ok = false;
    value = t.text.toDouble(&ok);
    // Qt also parses words for infinity and NaN as doubles, so a successful conversion alone is
    // not enough.
    return ok && std::isfinite(value) && std::abs(value) <= kMaxCoordinate;
}

QString Number(double v)
{
    // Seventeen digits keep coordinates from drifting when a file is saved and loaded repeatedly.
    return QString::number(v, 'g', 17);
}

// An item line: item <kind> <class> "<text>" <n> <x1> <y1> ...
bool ParseItem(const std::vector<Token>& t, MeasureItem& item)
{
    if (t.size() < 5 || t[1].quoted || !t[3].quoted) return false;
    const auto kind = KindOfToken(t[1].text);
    int classIndex = 0;
    int count = 0;
    if (!kind || !ToInt(t[2], classIndex) || !ToInt(t[4], count)) return false;
    // Ties the claimed count to the tokens present before memory is reserved: two points need
    // exactly 9 tokens. The negative test comes first because the cast would turn -1 into a huge
    // number.
    if (count < 0 || t.size() != 5 + 2 * static_cast<std::size_t>(count)) return false;
    item = MeasureItem{};
    item.kind = *kind;
    item.classIndex = classIndex;
    item.text = t[3].text;
    item.points.reserve(count);
    for (int i = 0; i < count; ++i) {
        double x = 0;
        double y = 0;
        // Point i sits at tokens 5 + 2i and 6 + 2i, so the second point is read from tokens 7 and
        // 8.
        if (!ToCoordinate(t[5 + 2 * i], x) || !ToCoordinate(t[6 + 2 * i], y)) return false;
        item.points.emplace_back(x, y);
    }
    const KindInfo& info = Info(item.kind);
    // A negative maxPoints stands for no upper limit.
    if (count < info.minPoints || (info.maxPoints >= 0 && count > info.maxPoints)) return false;
    if (classIndex < 0 || classIndex >= MEASURE_COUNTER_CLASSES) return false;
    return true;
}

// The header must be the first line that is not blank and the end line the last. Between them,
// current and layer lines may come in any order, and an item goes to the latest layer.
bool Parse(const QString& text, LayerSet& out)
{
    const QStringList lines = text.split(u'\n');
    std::vector<Token> t;
    bool header = false;
    bool ended = false;
    bool hasCurrent = false;
    LayerSet set;
    for (QString line : lines) {
        // Accepts files whose line ends were changed to CRLF.
        if (line.endsWith(u'\r')) line.chop(1);
        if (!Tokenize(line, t)) return false;
        if (t.empty()) continue;
        if (ended) return false; // nothing may follow the end
        // A quoted first token yields an empty word, which matches no keyword, so the line is
        // refused.
        const QString& word = t[0].quoted ? QString() : t[0].text;
        if (!header) {
            int version = 0;
            if (word != QLatin1String(kMagic) || t.size() != 2 || !ToInt(t[1], version) || version != kVersion)
                return false;
            header = true;
        } else if (word == QLatin1String("current")) {
            // The index may precede the layers it refers to, so its range can only be checked
            // after the last line. A second current line fails the load.
            if (hasCurrent || t.size() != 2 || !ToInt(t[1], set.current)) return false;
            hasCurrent = true;
        } else if (word == QLatin1String("layer")) {
            int visible = 0;
            if (t.size() != 3 || !ToInt(t[1], visible) || (visible != 0 && visible != 1) || !t[2].quoted) return false;
            set.layers.push_back(MeasureLayer{t[2].text, visible == 1, {}});
        } else if (word == QLatin1String("item")) {
            MeasureItem item;
            if (set.layers.empty() || !ParseItem(t, item)) return false;
            set.layers.back().items.push_back(std::move(item));
        } else if (word == QLatin1String("end")) {
            if (t.size() != 1) return false;
            ended = true;
        } else {
            return false;
        }
    }
    if (!header || !ended) return false;
    const int layerCount = static_cast<int>(set.layers.size());
    // Three layers allow 0 to 2; a file without layers allows only 0, which is also the value when
    // the current line is missing.
    if (set.current < 0 || (layerCount > 0 && set.current >= layerCount) || (layerCount == 0 && set.current != 0))
        return false;
    out = std::move(set);
    return true;
}

} // namespace

// Line breaks have to be escaped because Parse splits the text into lines before it looks at
// quotes; a raw one would cut the string in two.
QString QuoteText(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '"': out += QLatin1String("\\\""); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default: out += c;
        }
    }
    out += u'"';
    return out;
}

bool SaveLayerFile(const QString& path, const LayerSet& set)
{
    if (path.isEmpty()) return false;
    QString text;
    text += QLatin1String(kMagic) + QLatin1Char(' ') + QString::number(kVersion) + QLatin1Char('\n');
    text += QLatin1String("current ") + QString::number(set.current) + QLatin1Char('\n');
    for (const MeasureLayer& layer : set.layers) {
        text += QLatin1String("layer ") + QString::number(layer.visible ? 1 : 0) + QLatin1Char(' ') +
                QuoteText(layer.name) + QLatin1Char('\n');
        // Items are written as they stand. Callers must pass items within their kind's point
        // limits, since ParseItem refuses the whole file for a single one outside them.
        for (const MeasureItem& item : layer.items) {
            text += QLatin1String("item ") + QLatin1String(Info(item.kind).token) + QLatin1Char(' ') +
                    QString::number(item.classIndex) + QLatin1Char(' ') + QuoteText(item.text) + QLatin1Char(' ') +
                    QString::number(item.points.size());
            for (const QPointF& p : item.points) text += QLatin1Char(' ') + Number(p.x()) + QLatin1Char(' ') + Number(p.y());
            text += QLatin1Char('\n');
        }
    }
    text += QLatin1String("end\n");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    const QByteArray bytes = text.toUtf8();
    // A write the disk cut short must not be committed: the old file stays.
    if (!WriteAll(file, bytes.constData(), bytes.size()) || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool LoadLayerFile(const QString& path, LayerSet& out)
{
    if (path.isEmpty()) return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const qint64 size = file.size();
    if (size > kMaxFileSize) return false;
    // One byte past the size shows a file that grew while read; asking for the whole
    // limit would allocate it for every small file.
    const QByteArray bytes = file.read(size + 1);
    if (bytes.size() > size) return false;
    // Stateless makes a character cut off at the end of the data an error instead of holding it
    // back for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoding happens on conversion to QString, so the type must be spelled out here and hasError
    // asked only afterwards.
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) return false;
    return Parse(text, out);
}

} // namespace mensoria
