#include "ThumbnailArt.h"

#include "AviFrameReader.h"

#include "engine/FileTypes.h"
#include "engine/ImageFileChecks.h"
#include "engine/LqImage.h"

#include "platform/NativeNames.h"
#include "platform/SkinResources.h"

#include <QFile>
#include <QPainter>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <mutex>

namespace {

const QColor kGround(149, 149, 149);
const QColor kFilmBand(44, 44, 44);

QImage MatView(const cv::Mat& bgr)
{
    return QImage(bgr.data, bgr.cols, bgr.rows, static_cast<qsizetype>(bgr.step), QImage::Format_BGR888);
}

cv::Mat ToBgr(const cv::Mat& m)
{
    if (m.empty()) return m;
    if (m.channels() == 3) return m;
    cv::Mat out;
    cv::cvtColor(m, out, m.channels() == 1 ? cv::COLOR_GRAY2BGR : cv::COLOR_BGRA2BGR);
    return out;
}

cv::Mat ReadBmp(const QString& path)
{
    if (!QFile::exists(path)) return cv::Mat();
    try {
        return cv::imread(QFile::encodeName(path).toStdString(), cv::IMREAD_COLOR);
    } catch (const cv::Exception&) {
        return cv::Mat();
    }
}

// A JPEG's frame header, by its content only: another format under a .jpg name
// has none.
bool ReadJpegHeader(const QString& path, PictureHeader& header)
{
    QFile f;
    if (!OpenForReading(f, path) || !f.read(3).startsWith("\xFF\xD8\xFF")) return false;
    return ReadPictureHeader(path, IMAGE_FORMAT_JPG, header) && header.width <= 0xFFFF && header.height <= 0xFFFF;
}

std::mutex& LargeDecodeMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The decodes past 32 MiB at their peak run one at a time, so the strip's decoders
// together stay within a few hundred megabytes.
std::unique_lock<std::mutex> LargeDecodeTurn(qint64 peakBytes)
{
    std::unique_lock<std::mutex> turn(LargeDecodeMutex(), std::defer_lock);
    if (peakBytes > kLargeThumbnailPeakBytes) turn.lock();
    return turn;
}

// A JPEG decoded at the smallest reduction that still covers the fit; empty when
// the file is damaged or the decode would pass the thumbnail budget. *framed is
// false when no frame header was found (a file the reduced reader cannot take).
cv::Mat ReadJpegReduced(const QString& path, int boxWidth, int boxHeight, bool* framed)
{
    PictureHeader header;
    *framed = ReadJpegHeader(path, header);
    if (!*framed || !JpegFileLooksComplete(path)) return cv::Mat();
    const int w = static_cast<int>(header.width);
    const int h = static_cast<int>(header.height);
    const RECT fit = GetFitRect(w, h, boxWidth, boxHeight);
    const int k = JpegReductionFor(w, h, fit.right - fit.left, fit.bottom - fit.top);
    // libjpeg keeps a progressive picture's coefficients whole however much it
    // reduces; the reduced colour picture comes on top.
    const qint64 peak = header.workBytes + qint64((w + k - 1) / k) * ((h + k - 1) / k) * 3;
    if (peak > kMaxThumbnailPeakBytes) return cv::Mat();
    int flags = cv::IMREAD_COLOR;
    switch (k) {
    case 8: flags = cv::IMREAD_REDUCED_COLOR_8; break;
    case 4: flags = cv::IMREAD_REDUCED_COLOR_4; break;
    case 2: flags = cv::IMREAD_REDUCED_COLOR_2; break;
    default: break;
    }
    const std::unique_lock<std::mutex> turn = LargeDecodeTurn(peak);
    try {
        return cv::imread(NativeFileName(path).toStdString(), flags | cv::IMREAD_IGNORE_ORIENTATION);
    } catch (const cv::Exception&) {
        return cv::Mat();
    }
}

// The first readable frame of a video as a picture, through the reader's bitmap.
cv::Mat ReadVideoFrame(const QString& path, bool* opened)
{
    CAviFrameReader reader;
    *opened = reader.Open(path);
    if (!*opened) return cv::Mat();
    QByteArray bitmap;
    if (!reader.ReadFrame(1) || !reader.SaveBitmap(bitmap)) return cv::Mat();
    reader.Close();
    const cv::Mat bytes(1, static_cast<int>(bitmap.size()), CV_8UC1, bitmap.data());
    try {
        return cv::imdecode(bytes, cv::IMREAD_COLOR);
    } catch (const cv::Exception&) {
        return cv::Mat();
    }
}

// The picture a thumbnail shows, at whatever size it was read (grey or colour).
cv::Mat LoadSource(const QString& path, int type, int boxWidth, int boxHeight)
{
    if (type == IMAGE_TYPE_RAW) return ReadBmp(SkinFolder() + QStringLiteral("raw.bmp"));
    // A JPEG, whatever its name, is decoded reduced.
    bool framed = false;
    cv::Mat reduced = ReadJpegReduced(path, boxWidth, boxHeight, &framed);
    if (framed) return reduced;
    // Other pictures decode whole, only when their header was read and their decode
    // fits the thumbnail budget; the others get the unreadable-file picture.
    PictureHeader header;
    if (!ReadPictureHeader(path, type, header) || !FitsThumbnailBudget(header)) return cv::Mat();
    const std::unique_lock<std::mutex> turn = LargeDecodeTurn(header.PeakBytes());
    LqImage image;
    if (!image.Load(path, type, kMaxThumbnailPeakBytes)) return cv::Mat();
    return image.Pixels(); // grey stays grey until it is scaled down
}

} // namespace

RECT GetFitRect(int imageWidth, int imageHeight, int boxWidth, int boxHeight)
{
    RECT r{0, 0, 0, 0};
    if (boxWidth <= 0 || boxHeight <= 0 || imageWidth <= 0 || imageHeight <= 0) return r;
    const float sx = static_cast<float>(imageWidth) / static_cast<float>(boxWidth);
    const float sy = static_cast<float>(imageHeight) / static_cast<float>(boxHeight);
    if (sx < 1.0f && sy < 1.0f) {
        r.left = (boxWidth - imageWidth) / 2;
        r.top = (boxHeight - imageHeight) / 2;
        r.right = r.left + imageWidth;
        r.bottom = r.top + imageHeight;
        return r;
    }
    const float s = (sx - sy > 0.00001f) ? sx : sy;
    const float w = static_cast<float>(imageWidth) / s;
    const float h = static_cast<float>(imageHeight) / s;
    const float left = (static_cast<float>(boxWidth) - w) * 0.5f;
    const float top = (static_cast<float>(boxHeight) - h) * 0.5f;
    r.left = static_cast<int>(left);
    r.top = static_cast<int>(top);
    r.right = static_cast<int>(left + w);
    r.bottom = static_cast<int>(top + h);
    return r;
}

bool ReadJpegSize(const QString& path, int& width, int& height)
{
    PictureHeader header;
    if (!ReadJpegHeader(path, header)) return false;
    width = static_cast<int>(header.width);
    height = static_cast<int>(header.height);
    return true;
}

int JpegReductionFor(int width, int height, int fitWidth, int fitHeight)
{
    for (int k : {8, 4, 2}) {
        if ((width + k - 1) / k >= fitWidth && (height + k - 1) / k >= fitHeight) return k;
    }
    return 1;
}

BOOL LoadPlaceholderBitmap(QImage& slot, int resourceId, int width, int height)
{
    if (!SkinBitmapExists(resourceId)) return FALSE;
    const QImage art = LoadSkinBitmap(resourceId);
    if (art.isNull()) return FALSE;
    QImage cell(width, height, QImage::Format_RGB32);
    cell.fill(kGround);
    {
        const RECT fit = GetFitRect(art.width(), art.height(), width, height);
        QPainter p(&cell);
        p.drawImage(fit.toQRect(), art);
    }
    slot = cell.convertToFormat(QImage::Format_RGB888);
    return TRUE;
}

BOOL MakeThumbnail(QImage& slot, int width, int height, const QString& path)
{
    const int type = GetImageTypeFromFileName(path);
    if (type == 0 || width <= 0 || height <= 0) return FALSE;

    const bool video = type == IMAGE_TYPE_AVI;
    cv::Mat source;
    if (video) {
        bool opened = false;
        source = ReadVideoFrame(path, &opened);
        // A video that cannot be read shows the video placeholder.
        if (source.empty()) {
            LoadPlaceholderBitmap(slot, IDB_VIDEO_PLACEHOLDER, width, height);
            return FALSE;
        }
    } else {
        source = LoadSource(path, type, width, height);
    }
    if (source.empty()) source = ReadBmp(SkinFolder() + QStringLiteral("file_not_exist.bmp"));

    QImage cell(width, height, QImage::Format_RGB32);
    cell.fill(Qt::white);
    QPainter p(&cell);
    if (!video) p.fillRect(cell.rect(), kGround);
    if (!source.empty()) {
        RECT fit = GetFitRect(source.cols, source.rows, width, height);
        const int fw = std::max(1, fit.right - fit.left);
        const int fh = std::max(1, fit.bottom - fit.top);
        cv::Mat small;
        cv::resize(source, small, cv::Size(fw, fh), 0, 0, cv::INTER_NEAREST);
        small = ToBgr(small);
        fit.top += 3;
        fit.bottom += 3;
        p.drawImage(QPoint(fit.left, fit.top), MatView(small));
    }
    if (video) {
        // Film-strip bands with ten holes each.
        p.fillRect(QRect(0, 0, width, 9), kFilmBand);
        p.fillRect(QRect(0, height - 9, width, 9), kFilmBand);
        const int step = width / 10;
        for (int k = 0; k < 10; ++k) {
            const int left = 3 + k * step;
            const int right = step - 3 + k * step;
            p.fillRect(QRect(left, 3, right - left, 4), Qt::white);
            p.fillRect(QRect(left, height - 7, right - left, 4), Qt::white);
        }
    }
    p.setPen(kGround);
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, width - 1, height - 1);
    p.end();
    slot = cell.convertToFormat(QImage::Format_RGB888);
    return TRUE;
}
