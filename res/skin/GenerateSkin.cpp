// Draws every picture of the skin inventory into the program folder's "skin"
// folder: bitmaps by id as "<id>.png", skin files under their own names (".bmp"
// files BMP-encoded). With --icons, draws the program's icon instead, in the sizes
// of the desktop's hicolor theme. Run by the build; needs no display.
//   lumiqo-skin-art <inventory.tsv> <skin folder>
//   lumiqo-skin-art --icons <icon name> <hicolor folder>
#include "SkinArt.h"
#include "SkinInventory.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <cstdio>

namespace {

int WriteProgramIcons(const QString& name, const QString& hicolor)
{
    int failures = 0;
    for (int side : {16, 32, 48, 64, 128, 256}) {
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(hicolor).arg(side);
        const QString path = folder + u'/' + name + QStringLiteral(".png");
        if (!QDir().mkpath(folder) || !ProgramIcon(side).save(path, "png")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--icons")) return WriteProgramIcons(args[2], args[3]);
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: %s <inventory.tsv> <skin folder>\n", qPrintable(QFileInfo(args.value(0)).fileName()));
        return 2;
    }
    std::vector<SkinEntry> entries;
    QString error;
    if (!ReadSkinInventory(args[1], &entries, &error)) {
        std::fprintf(stderr, "skin inventory: %s\n", qPrintable(error));
        return 1;
    }
    QDir folder(args[2]);
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(args[2]));
        return 1;
    }
    int failures = 0;
    for (const SkinEntry& e : entries) {
        QImage image = PaintSkinArt(e);
        if (image.isNull()) {
            std::fprintf(stderr, "no art for %s (%s)\n", qPrintable(e.name), qPrintable(e.art));
            ++failures;
            continue;
        }
        const bool bmp = e.OutputName().endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive);
        image = image.convertToFormat(SkinArtHasAlpha(e) ? QImage::Format_ARGB32 : QImage::Format_RGB888);
        const QString path = folder.filePath(e.OutputName());
        QImageWriter writer(path, bmp ? "bmp" : "png");
        if (!writer.write(image)) {
            std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(writer.errorString()));
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
