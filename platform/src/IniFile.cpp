/*
 * Keeps an INI file as its raw lines and answers lookups by scanning them, so comments, order and
 * unparsed text survive a load, edit and save. FindSection and FindKey turn names into line
 * indices, or -1, and the getters and setters build on them. Edits change only m_lines; nothing
 * reaches the disk before Save. The free functions at the end load the file anew for each call,
 * under one mutex shared by readers and writers.
 */
#include "platform/IniFile.h"

#include "platform/FileWrites.h"
#include "platform/UiServices.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QSaveFile>
#include <QStringConverter>
#include <QTextStream>
#include <limits>
#include <mutex>

namespace {

// The name ends at the first closing bracket and whatever follows is ignored: "[ Camera ] x" gives
// "Camera".
bool IsSectionLine(const QString& line, QString* name = nullptr)
{
    const QString t = line.trimmed();
    if (!t.startsWith(u'[')) return false;
    const int close = t.indexOf(u']');
    if (close < 0) return false;
    if (name) *name = t.mid(1, close - 1).trimmed();
    return true;
}

bool IsKeyLine(const QString& line, QString* key = nullptr, QString* value = nullptr)
{
    const QString t = line.trimmed();
    // A line that starts with a bracket but never closes it is neither section nor key; it is kept
    // as text and skipped by lookups.
    if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'[')) return false;
    // The first equals sign splits the line, so "a = b=c" gives the key "a" and the value "b=c".
    const int eq = t.indexOf(u'=');
    if (eq < 0) return false;
    if (key) *key = t.left(eq).trimmed();
    if (value) {
        QString v = t.mid(eq + 1).trimmed();
        // One matching pair of quotes is removed after trimming, which lets a quoted value keep
        // its outer blanks. The size check stops a lone quote from matching itself.
        if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front()) v = v.mid(1, v.size() - 2);
        *value = v;
    }
    return true;
}

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Each refused file is named to the user once per run, not at every read of it; the
// box comes after the read, whose callers hold the profile lock.
void TellRefusedOnce(const QString& path, qint64 size)
{
    static std::mutex mutex;
    static QSet<QString> told;
    {
        // The lock covers only the set and is released before the message is requested.
        std::lock_guard<std::mutex> lock(mutex);
        if (told.contains(path)) return;
        told.insert(path);
    }
    ShowMessageBoxLater(QStringLiteral("The file %1 is %2 MB, too large for a settings file of this program. It was not "
                                  "read and is left as it is; move or delete it to use these settings again.")
                       .arg(QDir::toNativeSeparators(path))
                       .arg(double(size) / 1048576.0, 0, 'f', 1),
                   AppTitle(), MB_OK | MB_ICONWARNING);
}

} // namespace

IniFile::IniFile(const QString& path)
{
    Load(path);
}

bool IniFile::Load(const QString& path)
{
    // State is reset before the file is opened, so a failed load leaves an empty object that still
    // knows its path, not the lines of an earlier file.
    m_path = path;
    m_refused = false;
    m_lines.clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    // Checked before readAll, so an oversized file is never pulled into memory.
    if (f.size() > kMaxIniFileBytes) {
        m_refused = true;
        TellRefusedOnce(path, f.size());
        return false;
    }
    FromText(QString::fromUtf8(f.readAll()));
    return true;
}

void IniFile::FromText(const QString& text)
{
    m_lines.clear();
    QString t = text;
    // Every leading byte-order mark goes: keeping a second one would make it the
    // first line's start, which the next read strips, so the text would not
    // survive being written and read again.
    while (t.startsWith(QChar(0xFEFF))) t.remove(0, 1);
    // CRLF must be replaced before lone CR; the other way round each CRLF would become two line
    // breaks.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    // A final line break makes split return an empty last entry. The trimming after the loop drops
    // it, so repeated reads and writes do not add blank lines.
    const QStringList lines = t.split(u'\n');
    for (const QString& l : lines) m_lines.push_back(l);
    while (!m_lines.empty() && m_lines.back().isEmpty()) m_lines.pop_back();
}

QString IniFile::ToText() const
{
    QString out;
    for (const QString& l : m_lines) {
        out += l;
        out += QStringLiteral("\r\n");
    }
    return out;
}

bool IniFile::Save(const QString& path, QString* error) const
{
    auto fail = [error](const QString& cause) {
        if (error) *error = cause;
        return false;
    };
    if (path.isEmpty()) return fail(QStringLiteral("No file name"));
    // What was refused is the user's to look at, not to be replaced by what little
    // was set since.
    if (m_refused && path == m_path) return fail(QStringLiteral("The file was too large to read and is kept as it is"));
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failure
    // before that leaves the old file as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return fail(f.errorString());
    const QByteArray bytes = ToText().toUtf8();
    // QSaveFile commits a file whose buffered write fell short (a full disk): the
    // flush must succeed before it may replace anything.
    if (!WriteAll(f, bytes.constData(), bytes.size()) || !f.flush()) {
        const QString cause = f.errorString();
        f.cancelWriting();
        return fail(cause);
    }
    if (!f.commit()) return fail(f.errorString());
    return true;
}

// With duplicate sections only the first is found, so lookups and edits do not see the later ones.
int IniFile::FindSection(const QString& section) const
{
    QString name;
    for (int i = 0; i < static_cast<int>(m_lines.size()); ++i)
        if (IsSectionLine(m_lines[i], &name) && SameName(name, section)) return i;
    return -1;
}

// Returns the index one past the section's last line, which may equal the line count; it serves as
// a loop bound and as an insert or erase position.
int IniFile::SectionEnd(int sectionLine) const
{
    int i = sectionLine + 1;
    while (i < static_cast<int>(m_lines.size()) && !IsSectionLine(m_lines[i])) ++i;
    return i;
}

int IniFile::FindKey(int sectionLine, const QString& key) const
{
    // Lets callers pass a FindSection miss straight through: a missing section becomes a missing
    // key.
    if (sectionLine < 0) return -1;
    const int end = SectionEnd(sectionLine);
    QString k;
    for (int i = sectionLine + 1; i < end; ++i)
        if (IsKeyLine(m_lines[i], &k) && SameName(k, key)) return i;
    return -1;
}

QString IniFile::GetString(const QString& section, const QString& key, const QString& def) const
{
    const int line = FindKey(FindSection(section), key);
    if (line < 0) return def;
    QString value;
    IsKeyLine(m_lines[line], nullptr, &value);
    return value;
}

// The default is used only when the key is missing. Otherwise the leading digits count: "12abc"
// gives 12, and "abc" or an empty value gives 0.
int IniFile::GetInt(const QString& section, const QString& key, int def) const
{
    const int line = FindKey(FindSection(section), key);
    if (line < 0) return def;
    QString value;
    IsKeyLine(m_lines[line], nullptr, &value);
    int i = 0;
    bool negative = false;
    if (i < value.size() && (value[i] == u'-' || value[i] == u'+')) negative = value[i++] == u'-';
    qint64 n = 0;
    // QChar::isDigit also accepts digits of other scripts, for which subtracting '0' would give
    // nonsense; hence the ASCII check.
    for (; i < value.size() && value[i].isDigit() && value[i].unicode() < 128; ++i) {
        n = n * 10 + (value[i].unicode() - u'0');
        // Holding n at one above the int maximum prevents overflow however many digits follow, yet
        // still lets "-2147483648" through exactly. The clamp below turns a positive excess into
        // 2147483647.
        if (n > std::numeric_limits<int>::max()) n = std::numeric_limits<int>::max() + qint64(1);
    }
    if (negative) n = -n;
    n = std::clamp<qint64>(n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    return static_cast<int>(n);
}

bool IniFile::HasKey(const QString& section, const QString& key) const
{
    return FindKey(FindSection(section), key) >= 0;
}

bool IniFile::HasSection(const QString& section) const
{
    return FindSection(section) >= 0;
}

void IniFile::SetString(const QString& section, const QString& key, const QString& value)
{
    // Null and empty differ here: a null key removes the whole section and a null value removes
    // the key, while an empty value is stored as "key=".
    if (key.isNull()) {
        RemoveSection(section);
        return;
    }
    if (value.isNull()) {
        RemoveKey(section, key);
        return;
    }
    // Line breaks would start a line of their own: keep the value on one line.
    QString v = value;
    v.replace(u'\r', u' ').replace(u'\n', u' ');
    const QString text = key.trimmed() + u'=' + v;
    int sec = FindSection(section);
    if (sec < 0) {
        m_lines.push_back(u'[' + section + u']');
        m_lines.push_back(text);
        return;
    }
    const int line = FindKey(sec, key);
    if (line >= 0) {
        m_lines[line] = text;
        return;
    }
    // Steps back over trailing blank lines so the new key joins the others and the gap before the
    // next section stays. With the header at 0, a key at 1, a blank at 2 and the next header at 3,
    // it goes in at 2.
    int insert = SectionEnd(sec);
    while (insert > sec + 1 && m_lines[insert - 1].trimmed().isEmpty()) --insert;
    m_lines.insert(m_lines.begin() + insert, text);
}

void IniFile::RemoveKey(const QString& section, const QString& key)
{
    const int line = FindKey(FindSection(section), key);
    if (line >= 0) m_lines.erase(m_lines.begin() + line);
}

void IniFile::RemoveSection(const QString& section)
{
    const int sec = FindSection(section);
    if (sec < 0) return;
    // Removes the header and everything up to the next section, comments included.
    m_lines.erase(m_lines.begin() + sec, m_lines.begin() + SectionEnd(sec));
}

QStringList IniFile::SectionNames() const
{
    QStringList out;
    QString name;
    for (const QString& l : m_lines)
        if (IsSectionLine(l, &name)) out << name;
    return out;
}

QStringList IniFile::KeyNames(const QString& section) const
{
    QStringList out;
    const int sec = FindSection(section);
    if (sec < 0) return out;
    const int end = SectionEnd(sec);
    QString k;
    for (int i = sec + 1; i < end; ++i)
        if (IsKeyLine(m_lines[i], &k)) out << k;
    return out;
}

QHash<QString, QString> IniFile::SectionValues(const QString& section) const
{
    QHash<QString, QString> out;
    const int sec = FindSection(section);
    if (sec < 0) return out;
    const int end = SectionEnd(sec);
    QString k, v;
    // The first of duplicate keys wins, as in GetString. Keys are stored in lower case, so callers
    // must look them up that way.
    for (int i = sec + 1; i < end; ++i)
        if (IsKeyLine(m_lines[i], &k, &v) && !out.contains(k.toLower())) out.insert(k.toLower(), v);
    return out;
}

namespace {
// The free functions read, change and rewrite whole files: serialise them.
std::mutex g_profileMutex;
} // namespace

QString GetPrivateProfileString(const QString& section, const QString& key, const QString& def, const QString& path)
{
    std::lock_guard<std::mutex> lock(g_profileMutex);
    return IniFile(path).GetString(section, key, def);
}

int GetPrivateProfileInt(const QString& section, const QString& key, int def, const QString& path)
{
    std::lock_guard<std::mutex> lock(g_profileMutex);
    return IniFile(path).GetInt(section, key, def);
}

bool WritePrivateProfileString(const QString& section, const QString& key, const QString& value, const QString& path)
{
    // Held from load to save; otherwise two threads could both read the old file and the later
    // save would undo the earlier change.
    std::lock_guard<std::mutex> lock(g_profileMutex);
    // A missing file loads as empty, so the first write can create it.
    IniFile ini(path);
    ini.SetString(section, key, value);
    return ini.Save(path);
}
