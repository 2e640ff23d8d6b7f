#include "engine/FileTypes.h"

#include "ImageFormats.h"
#include "platform/StringTable.h"
#include "platform/UiServices.h"

#include <QStringList>

#include <string>

namespace {

// The dialogs' table, drawn once from the format rows: the "Supported files" row,
// then each format's own row at its place, the unused rows all zero. Built in place:
// the rows point into the pattern strings beside them.
class FileTypeTable {
public:
    FileTypeTable()
    {
        rows[0] = {IMAGE_FORMAT_ALL, 1, 1, "Supported files", nullptr};
        for (const formats::Format& f : formats::All()) {
            Append(patterns[0], f, formats::kAllFiles);
            if (f.tableRow <= 0 || f.tableRow >= kImageFileTypeRows) continue;
            Append(patterns[f.tableRow], f, formats::kOwnRow);
            rows[f.tableRow] = {f.id, f.canOpen ? 1 : 0, f.canSave ? 1 : 0, f.description, nullptr};
        }
        for (int i = 0; i < kImageFileTypeRows; ++i) {
            if (rows[i].description) rows[i].patterns = patterns[i].c_str();
        }
    }
    FileTypeTable(const FileTypeTable&) = delete;
    FileTypeTable& operator=(const FileTypeTable&) = delete;

    ImageFileTypeEntry rows[kImageFileTypeRows] = {};

private:
    static void Append(std::string& joined, const formats::Format& format, unsigned use)
    {
        for (const formats::Extension& e : format.extensions) {
            if (!e.name || !(e.use & use)) continue;
            if (!joined.empty()) joined += ';';
            joined += "*.";
            joined += e.name;
        }
    }

    std::string patterns[kImageFileTypeRows];
};

const ImageFileTypeEntry (&Table())[kImageFileTypeRows]
{
    static const FileTypeTable table;
    return table.rows;
}

bool Enabled(const ImageFileTypeEntry& row, BOOL forOpen)
{
    return forOpen ? row.canOpen == 1 : row.canSave == 1;
}

// Default extension of a format: the three characters after the first "*." of its
// patterns ("bmp" for the all-files row).
QString DefaultExtension(int formatId)
{
    const QString patterns = GetExtFromType(formatId);
    const int at = patterns.indexOf(QLatin1String("*."));
    return at < 0 ? QString() : patterns.mid(at + 2, 3);
}

} // namespace

const ImageFileTypeEntry* ImageFileTypeTable()
{
    return Table();
}

QString GetFileTypes(BOOL forOpen)
{
    QString out;
    for (const ImageFileTypeEntry& row : Table()) {
        if (!Enabled(row, forOpen)) continue;
        out += QLatin1String(row.description);
        out += QChar(0);
        out += QLatin1String(row.patterns);
        out += QChar(0);
    }
    out += QChar(0);
    return out;
}

QString GetQtFileFilter(BOOL forOpen)
{
    QStringList filters;
    for (const ImageFileTypeEntry& row : Table()) {
        if (!Enabled(row, forOpen)) continue;
        const QStringList patterns = QString::fromLatin1(row.patterns).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        QStringList both = patterns;
        for (const QString& p : patterns) both << p.toUpper();
        filters << QStringLiteral("%1 (%2)").arg(QLatin1String(row.description), both.join(QLatin1Char(' ')));
    }
    return filters.join(QStringLiteral(";;"));
}

int GetIndexFromType(int formatId, BOOL forOpen)
{
    int index = 0;
    for (const ImageFileTypeEntry& row : Table()) {
        if (!Enabled(row, forOpen)) continue;
        if (row.formatId == formatId) return index;
        ++index;
    }
    return -1;
}

int GetTypeFromIndex(int index, BOOL forOpen)
{
    if (index < 0) return -1;
    int position = 0;
    for (const ImageFileTypeEntry& row : Table()) {
        if (!Enabled(row, forOpen)) continue;
        if (position == index) return row.formatId;
        ++position;
    }
    return -1;
}

QString GetExtFromType(int formatId)
{
    for (const ImageFileTypeEntry& row : Table()) {
        if (row.formatId == formatId && row.patterns) return QString::fromLatin1(row.patterns);
    }
    return QString();
}

QString FindExtension(const QString& name)
{
    // Only the file-name part counts: a dot in a folder name is no extension.
    const int slash = name.lastIndexOf(QLatin1Char('/'));
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot < slash) return QString();
    return name.mid(dot + 1);
}

int FindType(const QString& extension)
{
    for (const formats::Format& f : formats::All()) {
        if (formats::NamingExtension(f, extension)) return f.id;
    }
    return IMAGE_FORMAT_UNKNOWN;
}

int GetImageFormatFromPath(const QString& path)
{
    return FindType(FindExtension(path).toLower());
}

BOOL PromptForFileName(QString& fileName, const QString& initialFolder, int /*titleId*/, DWORD /*flags*/,
                       BOOL forOpen, int* formatId)
{
    // Overwrite and must-exist checks are the dialog's own in Qt; the flags the
    // callers pass ask for nothing more.
    const int format = (formatId && *formatId != 0) ? *formatId : IMAGE_FORMAT_BMP;
    const int index = GetIndexFromType(format, forOpen);

    FileDialogRequest request;
    request.caption = LumiqoString(forOpen ? IDS_OPEN_IMAGE_FILE : IDS_SAVE_IMAGE_FILE);
    request.folder = forOpen ? initialFolder : QString();
    request.fileName = fileName;
    request.filter = GetQtFileFilter(forOpen);
    request.filterIndex = index >= 0 ? index : 0;
    if (!forOpen) {
        for (const ImageFileTypeEntry& row : Table())
            if (Enabled(row, forOpen)) request.defaultSuffixes << DefaultExtension(row.formatId);
    }

    const QString chosen = forOpen ? Ui().GetOpenFileName(request) : Ui().GetSaveFileName(request);
    if (chosen.isEmpty()) return FALSE;

    const int chosenType = GetTypeFromIndex(request.filterIndex, forOpen);
    fileName = chosen;
    // A save name typed without an image extension gets the chosen filter's (as the
    // default extension of the Windows dialog did): a dotted tail that names no
    // picture type ("cells_12.05") is part of the name.
    if (!forOpen && FindType(FindExtension(fileName).toLower()) == IMAGE_FORMAT_UNKNOWN) {
        const QString ext = DefaultExtension(chosenType);
        if (!ext.isEmpty()) fileName += QLatin1Char('.') + ext;
    }
    if (!forOpen && !ConfirmReplace(fileName, request.caption)) {
        fileName = chosen;
        return FALSE;
    }
    if (formatId) *formatId = chosenType;
    return TRUE;
}

BYTE GetImageTypeFromFileName(const QString& name)
{
    // First row that matches wins: "wbmp" before "bmp", "png" before the MNG row.
    struct Row {
        const char* endings[3];
        BYTE type;
    };
    static constexpr Row kRows[] = {
        {{"wbmp"}, IMAGE_FORMAT_WBMP},
        {{"bmp"}, IMAGE_FORMAT_BMP},
        {{"gif"}, IMAGE_FORMAT_GIF},
        {{"jpg", "jpeg"}, IMAGE_FORMAT_JPG},
        {{"png"}, IMAGE_FORMAT_PNG},
        {{"mng", "jng"}, IMAGE_FORMAT_MNG},
        {{"ico"}, IMAGE_FORMAT_ICO},
        {{"tif", "tiff"}, IMAGE_FORMAT_TIF},
        {{"tga"}, IMAGE_FORMAT_TGA},
        {{"pcx"}, IMAGE_FORMAT_PCX},
        {{"wmf", "emf"}, IMAGE_FORMAT_WMF},
        {{"j2k", "jp2"}, IMAGE_FORMAT_JP2},
        {{"j2c", "jpc"}, IMAGE_FORMAT_JPC},
        {{"pgx"}, IMAGE_FORMAT_PGX},
        {{"ras"}, IMAGE_FORMAT_RAS},
        {{"pnm", "pgm", "ppm"}, IMAGE_FORMAT_PNM},
        {{"avi"}, IMAGE_TYPE_AVI},
        {{"raw"}, IMAGE_TYPE_RAW},
    };
    for (const Row& row : kRows) {
        for (const char* ending : row.endings) {
            if (ending && name.endsWith(QLatin1String(ending), Qt::CaseInsensitive)) return row.type;
        }
    }
    return 0;
}
