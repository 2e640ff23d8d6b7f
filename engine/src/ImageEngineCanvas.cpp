// The blank canvas behind live video: written as a black grey JPEG, opened from memory.
// The file is opened at every preview start and on every switch to the Capture tab;
// decoding it would register OpenCV's fallback decoders for the rest of the run (about
// 10 MB resident) only to get a picture known beforehand.
#include "engine/ImageEngine.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QImage>

namespace {

// The digest of a file's bytes; empty when it cannot be read.
QByteArray DigestOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file)) return {};
    return hash.result();
}

} // namespace

BOOL CImageEngine::WriteBlankCanvas(const QString& path, int width, int height)
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        m_blankCanvas = BlankCanvasFile();
    }
    if (path.isEmpty() || width <= 0 || height <= 0) return FALSE;
    QImage blank(width, height, QImage::Format_Grayscale8);
    if (blank.isNull()) return FALSE;
    blank.fill(0);
    if (!blank.save(path, "JPG")) return FALSE;

    const QFileInfo info(path);
    BlankCanvasFile written{info.absoluteFilePath(), width, height, info.size(), DigestOf(path)};
    if (written.digest.isEmpty()) return FALSE;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_blankCanvas = std::move(written);
    return TRUE;
}

bool CImageEngine::BlankCanvasAt(const QString& path, LqImage& out) const
{
    BlankCanvasFile canvas;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        canvas = m_blankCanvas;
    }
    if (canvas.path.isEmpty() || path.isEmpty()) return false;
    const QFileInfo info(path);
    if (info.absoluteFilePath() != canvas.path) return false;
    // Rewritten, replaced or removed since: the file says what it holds. The bytes
    // are compared, not the file's times, which tick too coarsely to tell.
    if (!info.isFile() || info.size() != canvas.bytes || DigestOf(path) != canvas.digest) return false;

    // What decoding the grey JPEG gives: 8-bit single-channel samples, all zero.
    out = LqImage(cv::Mat::zeros(canvas.height, canvas.width, CV_8UC1), IMAGE_FORMAT_JPG);
    out.SetSourceBpp(8);
    return out.IsValid();
}
