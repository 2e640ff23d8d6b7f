// Small crafted files claiming large pictures, each under its own name and a
// foreign one, at and one step past each limit, through the program's open and the
// thumbnail strip, each in a process of its own whose peak memory growth is
// measured: a picture is decoded only when the decode fits its budget (1 GiB for an
// open, 256 MiB for a thumbnail), counted with what its decoder really holds.
#include "testsupport/CraftedPictures.h"
#include "testsupport/TestSupport.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

constexpr qint64 kMiB = 1024;               // in KiB
// AddressSanitizer keeps a shadow byte for every eight the program touches, and the
// probe's resident growth counts those too.
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 kShadowEighths = 9;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr qint64 kShadowEighths = 9;
#else
constexpr qint64 kShadowEighths = 8;
#endif
#else
constexpr qint64 kShadowEighths = 8;
#endif
// An open peaks under about 1 GiB, a thumbnail under about 256 MiB: the decoders'
// tables and row buffers come on top of what the budgets count.
constexpr qint64 kOpenBound = (1024 + 8) * kMiB * kShadowEighths / 8;
constexpr qint64 kThumbBound = (256 + 4) * kMiB * kShadowEighths / 8;
constexpr qint64 kRefusedBound = 64 * kMiB; // a refusal reads a header only
const QColor kMissingArt(200, 30, 30);

enum class Open { Opens, TooLarge, NotForSize, Unsized };

struct Row {
    const char* name;
    QByteArray bytes;
    Open open;
    QColor thumbnail; // the colour drawn at the cell's centre
};

struct Outcome {
    bool ok = false;
    qint64 grownKiB = -1;
    QString told;
};

Outcome Probe(const QString& mode, const QString& path, const QString& skin)
{
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // In a sanitizer build, memory freed goes back to use at once, as without it:
    // AddressSanitizer's quarantine would otherwise add up every buffer a decode frees.
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), asan + (asan.isEmpty() ? "" : ":") +
                                                   QStringLiteral("quarantine_size_mb=0:thread_local_quarantine_size_kb=0"));
    probe.setProcessEnvironment(env);
    // Room for a decode of several gigabytes' claim to fail rather than succeed.
    probe.start(QStringLiteral(LUMIQO_PICTURE_PROBE), {mode, path, skin, QStringLiteral("3072")});
    Outcome out;
    if (!probe.waitForFinished(5 * 60 * 1000)) {
        probe.kill();
        probe.waitForFinished();
        out.told = QStringLiteral("(no answer in five minutes)");
        return out;
    }
    const QString text = QString::fromUtf8(probe.readAllStandardOutput());
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("ok=(\\d) grownKiB=(-?\\d+) told=(.*)")).match(text);
    if (!m.hasMatch()) {
        out.told = QStringLiteral("(probe exit %1: %2 %3)")
                       .arg(probe.exitCode())
                       .arg(text, QString::fromUtf8(probe.readAllStandardError()).right(400));
        return out;
    }
    out.ok = m.captured(1) == QLatin1String("1");
    out.grownKiB = m.captured(2).toLongLong();
    out.told = m.captured(3).trimmed();
    return out;
}

QColor ColourOf(const QString& told)
{
    const QStringList parts = told.split(u',');
    return parts.size() == 3 ? QColor(parts[0].toInt(), parts[1].toInt(), parts[2].toInt()) : QColor();
}

TEST(PictureBounds, CraftedPicturesAreDecodedOnlyWithinTheirBudget)
{
    using namespace crafted;
    const QColor black(0, 0, 0);
    const QColor grey(128, 128, 128); // a JPEG of zero coefficients
    // Radiance: the decoder's float colour picture and the copy it delivers, 24 bytes
    // a pixel: an open up to 8192 x 5461, a thumbnail up to 4096 x 2730.
    const QByteArray hdrHuge = HdrOfZeros(16384, 16384);
    // JPEG: 24000 x 24000 colour behind a stray fill byte; baseline colour at most
    // 512 MiB of samples (13376 x 13378); progressive keeps 2 bytes per sample of
    // coefficients as well: colour 9 bytes a pixel for an open (10920 x 10920),
    // grey 2 bytes a pixel for a thumbnail's reduced decode (11440 x 11440, with
    // its 1430 x 1430 colour picture).
    const QByteArray fill = JpegOfZeros(24000, 24000, 3, false, true, true);
    // Lossless WebP: 32-bit pixels and the colour picture, 7 bytes a pixel: an open
    // up to 12384 x 12386, a thumbnail up to 6188 x 6190.
    const QByteArray webpHuge = WebpOfZeros(16383, 16383);
    // JPEG 2000: OpenJPEG's 32-bit samples with its code blocks and the picture,
    // 5.5 bytes a pixel of grey: up to 13972 x 13972. Header only: within the limit
    // the decoder refuses it as damaged, not for its size.
    const QByteArray j2kHuge = J2kHeaderOnly(16384, 16384, 1);
    const Row rows[] = {
        {"hdr-16384.bmp", hdrHuge, Open::TooLarge, kMissingArt},
        {"hdr-16384.tif", hdrHuge, Open::TooLarge, kMissingArt},
        {"hdr-open-at.bmp", HdrOfZeros(8192, 5461), Open::Opens, kMissingArt},
        {"hdr-open-past.tif", HdrOfZeros(8192, 5462), Open::TooLarge, kMissingArt},
        {"hdr-thumb-at.png", HdrOfZeros(4096, 2730), Open::Opens, black},
        {"hdr-thumb-past.bmp", HdrOfZeros(4096, 2731), Open::Opens, kMissingArt},
        {"fill-24000.jpg", fill, Open::TooLarge, grey},
        {"fill-24000.bmp", fill, Open::TooLarge, grey},
        {"baseline-open-at.jpg", JpegOfZeros(13376, 13378, 3, false), Open::Opens, grey},
        {"baseline-open-past.png", JpegOfZeros(13376, 13379, 3, false), Open::TooLarge, grey},
        {"progressive-grey-32767.jpg", JpegOfZeros(32767, 32767, 1, true, false, true), Open::TooLarge, kMissingArt},
        {"progressive-colour-13000.jpg", JpegOfZeros(13000, 13000, 3, true, false, true), Open::TooLarge, kMissingArt},
        {"progressive-open-at.jpg", JpegOfZeros(10920, 10920, 3, true), Open::Opens, kMissingArt},
        {"progressive-open-past.bmp", JpegOfZeros(10928, 10928, 3, true, false, true), Open::TooLarge, kMissingArt},
        {"progressive-thumb-at.jpg", JpegOfZeros(11440, 11440, 1, true), Open::Opens, grey},
        {"progressive-thumb-past.tif", JpegOfZeros(11456, 11456, 1, true), Open::Opens, kMissingArt},
        {"webp-16383.jpg", webpHuge, Open::TooLarge, kMissingArt},
        {"webp-16383.bmp", webpHuge, Open::TooLarge, kMissingArt},
        {"webp-open-at.jpg", WebpOfZeros(12384, 12386), Open::Opens, kMissingArt},
        {"webp-open-past.bmp", WebpOfZeros(12384, 12387), Open::TooLarge, kMissingArt},
        {"webp-thumb-at.png", WebpOfZeros(6188, 6190), Open::Opens, black},
        {"webp-thumb-past.jpg", WebpOfZeros(6188, 6200), Open::Opens, kMissingArt},
        {"grey-16384.jp2", j2kHuge, Open::TooLarge, kMissingArt},
        {"grey-16384.tif", j2kHuge, Open::TooLarge, kMissingArt},
        {"grey-open-at.j2k", J2kHeaderOnly(13972, 13972, 1), Open::NotForSize, kMissingArt},
        {"grey-open-past.j2k", J2kHeaderOnly(13973, 13973, 1), Open::TooLarge, kMissingArt},
        // A 16-bit bitmap, which OpenCV misreads and Magick++ decodes: its pixel cache
        // and export, 14 bytes a pixel with the file's bytes twice, open it but pass a
        // thumbnail's budget (5000 x 5000, 50 MB of file).
        {"bitmap16.bmp", BmpHeaderOnly(5000, 5000, 16) + QByteArray(5000 * 5000 * 2 - 16, '\0'), Open::Opens, kMissingArt},
        // OpenEXR content, which OpenCV would take by its content: not sized here.
        {"exr.bmp", QByteArray("\x76\x2F\x31\x01\x02\0\0\0", 8) + QByteArray(256, '\0'), Open::Unsized, kMissingArt},
    };

    const QString folder = testsupport::TempRoot() + "/pics/";
    const QString skin = testsupport::TempRoot() + "/skin/";
    ASSERT_TRUE(QDir().mkpath(folder) && QDir().mkpath(skin));
    QImage missing(100, 80, QImage::Format_RGB888);
    missing.fill(kMissingArt);
    ASSERT_TRUE(missing.save(skin + "file_not_exist.bmp", "BMP"));

    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const QString path = folder + r.name;
        ASSERT_TRUE(WriteFile(path, r.bytes));

        const Outcome open = Probe(QStringLiteral("open"), path, skin);
        std::printf("%-30s open  %s %8.1f MiB  %s\n", r.name, open.ok ? "opened " : "refused",
                    double(open.grownKiB) / kMiB, qPrintable(open.told));
        ASSERT_GE(open.grownKiB, 0) << open.told.toStdString();
        EXPECT_EQ(open.ok, r.open == Open::Opens) << open.told.toStdString();
        switch (r.open) {
        case Open::Opens: EXPECT_LT(open.grownKiB, kOpenBound); break;
        case Open::TooLarge:
            EXPECT_TRUE(open.told.contains("too large to open")) << open.told.toStdString();
            EXPECT_LT(open.grownKiB, kRefusedBound);
            break;
        case Open::NotForSize:
        case Open::Unsized:
            EXPECT_FALSE(open.told.contains("too large")) << open.told.toStdString();
            EXPECT_TRUE(open.told.contains("damaged")) << open.told.toStdString();
            EXPECT_LT(open.grownKiB, kRefusedBound);
            break;
        }

        const Outcome thumb = Probe(QStringLiteral("thumb"), path, skin);
        std::printf("%-30s thumb %-11s %8.1f MiB\n", r.name, qPrintable(thumb.told), double(thumb.grownKiB) / kMiB);
        ASSERT_GE(thumb.grownKiB, 0) << thumb.told.toStdString();
        EXPECT_TRUE(thumb.ok);
        EXPECT_LE(testsupport::ColorDistance(ColourOf(thumb.told), r.thumbnail), 6) << thumb.told.toStdString();
        EXPECT_LT(thumb.grownKiB, r.thumbnail == kMissingArt ? kRefusedBound : kThumbBound);
        QFile::remove(path);
    }
}

} // namespace
