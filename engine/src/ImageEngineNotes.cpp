// Picture notes and the data folder of the image engine.
#include "engine/ImageEngine.h"

#include "platform/IniFile.h"
#include "platform/Paths.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

void CImageEngine::SetDataFolder(const QString& folder)
{
    m_dataFolder = folder.isEmpty() ? folder : WithTrailingSlash(folder);
}

QString CImageEngine::EffectiveDataFolder() const
{
    // An engine that was never given a folder (image panes, merges) uses the
    // program's, never the working directory.
    return m_dataFolder.isEmpty() ? ::GetDataFolder() : m_dataFolder;
}

QString CImageEngine::NoteFilePath(const QString& pathOrName, std::time_t modifiedTime) const
{
    // A bare name belongs to the current picture's folder.
    const QString fileName = FileNameOf(pathOrName);
    QString folder = pathOrName.contains(QLatin1Char('/')) ? QFileInfo(pathOrName).absolutePath()
                                                           : QFileInfo(m_path).absolutePath();
    if (!pathOrName.contains(QLatin1Char('/')) && m_path.isEmpty()) folder.clear();
    const QByteArray tag =
        QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha1).toHex().left(8);
    const QString stamp =
        QDateTime::fromSecsSinceEpoch(static_cast<qint64>(modifiedTime)).toString(QStringLiteral("yyyyMMddHHmmss"));
    return EffectiveDataFolder() + QLatin1String(kNoteFolder) + QLatin1Char('/') + fileName + stamp +
           QLatin1Char('-') + QLatin1String(tag) + QStringLiteral(".ini");
}

QString CImageEngine::NoteSection(const QString& fileName)
{
    // Brackets, line breaks and the comment and key characters would let a file name
    // change the ini's structure; blanks at the ends would be trimmed away.
    QString out;
    out.reserve(fileName.size());
    for (int i = 0; i < fileName.size(); ++i) {
        const QChar c = fileName.at(i);
        const bool edgeBlank = c.isSpace() && (i == 0 || i == fileName.size() - 1);
        if (c == QLatin1Char('%') || c == QLatin1Char('[') || c == QLatin1Char(']') || c == QLatin1Char('=') ||
            c == QLatin1Char(';') || c == QLatin1Char('\r') || c == QLatin1Char('\n') || edgeBlank)
            out += QStringLiteral("%%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            out += c;
    }
    return out;
}

QString CImageEngine::EncodeNote(const QString& text)
{
    // One line: backslash escapes for line breaks, wrapped in quotes so that blanks
    // and quotes at the ends survive the ini's trimming.
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    out += QLatin1Char('"');
    return out;
}

QString CImageEngine::DecodeNote(const QString& stored)
{
    QString out;
    out.reserve(stored.size());
    for (int i = 0; i < stored.size(); ++i) {
        const QChar c = stored.at(i);
        if (c == QLatin1Char('\\') && i + 1 < stored.size()) {
            const QChar n = stored.at(++i);
            if (n == QLatin1Char('n'))
                out += QLatin1Char('\n');
            else if (n == QLatin1Char('r'))
                out += QLatin1Char('\r');
            else
                out += n;
        } else {
            out += c;
        }
    }
    return out;
}

BOOL CImageEngine::WriteNote(const QString& name)
{
    const QString target = name.isEmpty() ? m_fileName : name;
    const QString folder = EffectiveDataFolder() + QLatin1String(kNoteFolder);
    if (!QFileInfo::exists(folder) && !QDir().mkpath(folder)) return FALSE;
    return WritePrivateProfileString(NoteSection(FileNameOf(target)), QLatin1String(kNoteKey), EncodeNote(m_note),
                                     NoteFilePath(target, m_modifiedTime))
               ? TRUE
               : FALSE;
}

void CImageEngine::DeleteNote(const QString& name)
{
    const QString target = name.isEmpty() ? m_fileName : name;
    QFile::remove(NoteFilePath(target, m_modifiedTime));
}
