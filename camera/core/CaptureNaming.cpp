// Names of still-capture pictures. Existence is tested on the file system; all
// numbering stops at the first free name.
#include "CaptureNaming.h"

#include "OscuraStrings.h"

#include "platform/UiServices.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr int kFilterTypes[] = {CAPTURE_FILE_BMP, CAPTURE_FILE_JPEG, CAPTURE_FILE_TIFF, CAPTURE_FILE_RAW,
                                CAPTURE_FILE_AVI};

bool Taken(const QString& name) { return QFileInfo::exists(name); }

int FilterIndexOf(int captureType)
{
    switch (captureType) {
    case CAPTURE_FILE_JPEG: return 1;
    case CAPTURE_FILE_TIFF: return 2;
    case CAPTURE_FILE_RAW: return 3;
    case CAPTURE_FILE_AVI: return 4;
    default: return 0;
    }
}

bool FromSaveDialog(QString& out, CaptureConfig& cfg)
{
    FileDialogRequest request;
    request.caption = QStringLiteral("camera capture files");
    request.fileName = LoadStringRes(StringDomain::Oscura, IDS_DEFAULT_FILE_NAME);
    request.folder = cfg.path;
    request.filter = QStringLiteral("BMP Files (*.bmp);;JPEG Files (*.jpg);;TIFF Files (*.tif);;"
                                    "RAW Files (*.raw);;AVI Files (*.avi)");
    request.filterIndex = FilterIndexOf(cfg.captureType);
    for (int type : kFilterTypes)
        request.defaultSuffixes << CaptureExtension(type).mid(1);
    const QString chosen = Ui().GetSaveFileName(request);
    if (chosen.isEmpty())
        return false;
    int type = cfg.captureType;
    if (request.filterIndex >= 0 && request.filterIndex < int(std::size(kFilterTypes)))
        type = kFilterTypes[request.filterIndex];
    // The picture is written under the chosen type's extension (the devices cut the
    // name at its last '.' and add their own), so the listed name carries it too: a
    // name without it gets it, one with it in other letter case takes its spelling.
    const QString ext = CaptureExtension(type);
    QString name = chosen;
    if (name.endsWith(ext, Qt::CaseInsensitive))
        name = name.left(name.size() - ext.size());
    name += ext;
    // The question is about the file written, whatever the dialog checked: a No is a
    // cancel.
    if (!ConfirmReplace(name, request.caption))
        return false;
    cfg.captureType = std::uint8_t(type);
    out = name;
    return true;
}

} // namespace

QString CaptureExtension(int captureType)
{
    switch (captureType) {
    case CAPTURE_FILE_JPEG: return QStringLiteral(".jpg");
    case CAPTURE_FILE_TIFF: return QStringLiteral(".tif");
    case CAPTURE_FILE_RAW: return QStringLiteral(".raw");
    case CAPTURE_FILE_AVI: return QStringLiteral(".avi");
    default: return QStringLiteral(".bmp");
    }
}

bool BuildCaptureFileName(QString& out, CaptureConfig& cfg, int index, const CaptureNaming& naming)
{
    if (cfg.useSaveDialog)
        return FromSaveDialog(out, cfg);

    // A name part with a separator would write outside the chosen folder.
    if (cfg.fileName.contains(QLatin1Char('/')))
        return false;
    QString path = cfg.path;
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    const QString ext = CaptureExtension(cfg.captureType);
    const QString base = path + cfg.fileName;

    QString stem;
    bool stamped = false;
    if (cfg.isTimeStamp) {
        const QDateTime t = naming.now ? naming.now() : QDateTime::currentDateTime();
        stem = path + t.toString(QStringLiteral("MMddhhmmss"));
        stamped = true;
    } else if (index > 0) {
        stem = base;
        if (Taken(stem + ext)) {
            int m = 1;
            while (Taken(base + QString::number(m) + ext))
                ++m;
            stem = m == 1 ? QStringLiteral("%1-%2").arg(base).arg(index)
                          : QStringLiteral("%1%2-%3").arg(base).arg(m - 1).arg(index);
        }
    } else {
        stem = base;
        if (cfg.isLapse)
            for (int m = 1; Taken(stem + ext); ++m)
                stem = base + QString::number(m);
    }

    QString name = stem + ext;
    auto repeated = [&](const QString& n) {
        return Taken(n) && (cfg.isNum || (stamped && naming.alreadyWritten && naming.alreadyWritten(n)));
    };
    for (int n = 1; repeated(name); ++n)
        name = QStringLiteral("%1_%2%3").arg(stem).arg(n).arg(ext);

    const int slash = name.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash >= 0 ? name.left(slash + 1) : QStringLiteral("./");
    if (!QFileInfo(folder).isDir()) {
        ShowMessageBox(LoadStringRes(StringDomain::Oscura, IDS_PATH_NOT_EXISTS), AppTitle());
        return false;
    }
    out = name;
    return true;
}
