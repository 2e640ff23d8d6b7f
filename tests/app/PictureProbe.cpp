// One picture opened by the image engine, or drawn as a thumbnail, in a process of
// its own, for the tests of the decode budgets: prints whether it opened (or the
// colour drawn at the thumbnail's centre), what the user was told, and how far the
// process's peak resident memory grew over it. An address-space ceiling keeps a
// decode the checks let through from taking the machine's memory.
//   LumiqoPictureProbe open|thumb <picture> <skin folder> <ceiling MiB>
#include "ThumbnailArt.h"

#include "engine/ImageEngine.h"
#include "platform/SkinResources.h"
#include "testsupport/CraftedPictures.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>

#include <sys/resource.h>

namespace {

qint64 StatusKiB(const QByteArray& field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field)) return line.mid(field.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 5) return 2;
    const QString mode = args[1];
    const QString path = args[2];
    SetSkinFolder(args[3]);

    // A first small picture through the same road loads what any picture needs (the
    // skin's art, the codecs' tables); the growth measured is the picture's own.
    const QString warmUp = QFileInfo(path).absolutePath() + QStringLiteral("/probe-warm-up.png");
    QImage(8, 8, QImage::Format_RGB888).save(warmUp, "PNG");
    auto run = [&mode](const QString& picture, QString& told) {
        if (mode == QLatin1String("open")) {
            CImageEngine* engine = CImageEngine::Create();
            const bool opened = engine->OpenImage(picture, TRUE);
            told = engine->GetLastOpenError();
            CImageEngine::Destroy(engine);
            return opened;
        }
        QImage slot;
        const bool drawn = MakeThumbnail(slot, kThumbWidth, kThumbHeight, picture);
        const QColor centre = slot.pixelColor(50, 40);
        told = QStringLiteral("%1,%2,%3").arg(centre.red()).arg(centre.green()).arg(centre.blue());
        return drawn;
    };
    QString told;
    run(warmUp, told);
    QFile::remove(warmUp);

    const rlim_t ceiling = rlim_t(StatusKiB("VmSize:") + args[4].toLongLong() * 1024) * 1024;
    const rlimit limit{ceiling, ceiling};
    if (setrlimit(RLIMIT_AS, &limit) != 0) return 2;
    if (!crafted::ResetPeakResident()) return 2;
    const qint64 before = crafted::PeakResidentKiB();

    const bool ok = run(path, told);
    std::printf("ok=%d grownKiB=%lld told=%s\n", ok ? 1 : 0, crafted::PeakResidentKiB() - before, qPrintable(told));
    return 0;
}
