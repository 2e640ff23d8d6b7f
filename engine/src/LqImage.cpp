/*
 * Holds one picture as an 8-bit matrix, grey or BGR, with an optional alpha plane of the same
 * size, an optional 16-bit copy of the samples and a selection, and loads, saves, edits and paints
 * it. Copied matrices share their buffers, so edits here write to a new matrix and then put it in
 * place. An edit that changes pixels drops the 16-bit copy, which would no longer match. Flips and
 * rotations treat pixels and alpha alike and reset the selection. Brightness, contrast and gamma
 * build a 256-entry table that Lut applies.
 */
#include "engine/LqImage.h"

#include "ImageCodecs.h"

#include "engine/ImageFileChecks.h"

#include <QPainter>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

LqImage::LqImage(const cv::Mat& pixels, int formatId)
    : m_formatId(formatId)
{
    // The buffer is shared with the caller, not copied. If the matrix is refused, Clear also
    // resets the format id set above, leaving an empty picture.
    SetPixels(pixels);
}

bool LqImage::Load(const QString& path, int formatId)
{
    return Load(path, formatId, kMaxOpenPeakBytes);
}

bool LqImage::Load(const QString& path, int formatId, qint64 maxPeakBytes)
{
    // The old picture is released before decoding so that both need not be in memory at once. The
    // price is that a failed load leaves this picture empty.
    Clear();
    QString error;
    LqImage loaded;
    if (!codecs::LoadImageFile(path, formatId, loaded, &error, maxPeakBytes)) {
        m_lastError = error;
        return false;
    }
    *this = std::move(loaded);
    // Set after the move, which has just overwritten the member with the temporary's value.
    m_formatId = formatId;
    m_lastError.clear();
    return true;
}

bool LqImage::Save(const QString& path, int formatId) const
{
    QString error;
    if (!codecs::SaveImageFile(*this, path, formatId, &error)) {
        m_lastError = error;
        return false;
    }
    m_lastError.clear();
    return true;
}

void LqImage::Clear()
{
    // Releasing gives up only this object's reference; other matrices sharing the buffer keep it.
    // The last error text stays.
    m_pixels.release();
    m_alpha.release();
    m_source16.release();
    m_selection = QRect();
    m_formatId = IMAGE_FORMAT_UNKNOWN;
    m_sourceBpp = 0;
}

int LqImage::GetBpp() const
{
    if (m_pixels.empty()) return 0;
    return m_pixels.channels() == 1 ? 8 : 24;
}

void LqImage::Detach()
{
    // A count above 1 means another matrix shares the buffer, so writing in place would change
    // that one too. u is null for a matrix over foreign memory and must be tested first.
    if (!m_pixels.empty() && m_pixels.u && m_pixels.u->refcount > 1) m_pixels = m_pixels.clone();
    if (!m_alpha.empty() && m_alpha.u && m_alpha.u->refcount > 1) m_alpha = m_alpha.clone();
}

void LqImage::DropSource16()
{
    m_source16.release();
}

cv::Mat& LqImage::MutablePixels()
{
    Detach();
    DropSource16();
    // A later copy of this picture shares the buffer again, so fetch the reference anew before
    // each round of writing instead of keeping it.
    return m_pixels;
}

bool LqImage::SetPixels(const cv::Mat& pixels)
{
    if (pixels.empty() || pixels.depth() != CV_8U || (pixels.channels() != 1 && pixels.channels() != 3)) {
        // Refused input empties the picture; the former pixels are not kept.
        Clear();
        return false;
    }
    // Alpha and selection outlive a replacement of the same size, but they would not fit any
    // other.
    if (pixels.size() != m_pixels.size()) {
        m_alpha.release();
        m_selection = QRect();
    }
    m_pixels = pixels;
    DropSource16();
    return true;
}

void LqImage::SetSource16(const cv::Mat& samples)
{
    // The samples must match the present pixels in size and channels, so SetPixels has to run
    // first; it also drops any 16-bit copy set before it.
    if (samples.depth() == CV_16U && samples.size() == m_pixels.size() && samples.channels() == m_pixels.channels())
        m_source16 = samples;
    else
        m_source16.release();
}

bool LqImage::SetAlpha(const cv::Mat& alpha)
{
    // An empty plane means no alpha and counts as success. A plane of the wrong type or size is
    // refused, and the old one stays.
    if (alpha.empty()) {
        m_alpha.release();
        return true;
    }
    if (alpha.type() != CV_8UC1 || alpha.size() != m_pixels.size()) return false;
    m_alpha = alpha;
    return true;
}

void LqImage::AlphaDelete()
{
    m_alpha.release();
}

void LqImage::SelectionAddRect(const QRect& rect)
{
    // The new rectangle replaces the selection and is not joined to it.
    m_selection = rect.normalized().intersected(QRect(0, 0, GetWidth(), GetHeight()));
}

bool LqImage::Crop(const QRect& rect, LqImage* into)
{
    if (!IsValid()) return false;
    // Clipped to the picture: a 50 x 50 rectangle at (80, 80) in a 100 x 100 picture leaves 20 x
    // 20.
    const QRect r = rect.normalized().intersected(QRect(0, 0, GetWidth(), GetHeight()));
    if (r.isEmpty()) return false;
    const cv::Rect roi(r.x(), r.y(), r.width(), r.height());
    LqImage result;
    // Without the clone the result would be a window into the full buffer and keep all of it in
    // memory.
    result.m_pixels = m_pixels(roi).clone();
    if (!m_alpha.empty()) result.m_alpha = m_alpha(roi).clone();
    result.m_formatId = m_formatId;
    result.m_sourceBpp = m_sourceBpp;
    // The result is complete before anything is assigned, so the source is still whole while it is
    // being read. It carries no selection and no 16-bit copy.
    if (into)
        *into = std::move(result);
    else
        *this = std::move(result);
    return true;
}

namespace {
// Rotation/flip of the pixels and alpha together; code as cv::flip/rotate take it.
template <typename Fn>
bool Transform(cv::Mat& pixels, cv::Mat& alpha, Fn fn)
{
    if (pixels.empty()) return false;
    cv::Mat out;
    fn(pixels, out);
    // The output went to a fresh matrix, so pictures sharing the old buffer do not change.
    pixels = out;
    if (!alpha.empty()) {
        cv::Mat a;
        fn(alpha, a);
        alpha = a;
    }
    return true;
}
} // namespace

bool LqImage::Flip()
{
    DropSource16();
    m_selection = QRect();
    // Code 0 swaps top and bottom; Mirror passes 1, which swaps left and right.
    return Transform(m_pixels, m_alpha, [](const cv::Mat& s, cv::Mat& d) { cv::flip(s, d, 0); });
}

bool LqImage::Mirror()
{
    DropSource16();
    m_selection = QRect();
    return Transform(m_pixels, m_alpha, [](const cv::Mat& s, cv::Mat& d) { cv::flip(s, d, 1); });
}

bool LqImage::RotateLeft()
{
    DropSource16();
    m_selection = QRect();
    return Transform(m_pixels, m_alpha,
                     [](const cv::Mat& s, cv::Mat& d) { cv::rotate(s, d, cv::ROTATE_90_COUNTERCLOCKWISE); });
}

bool LqImage::RotateRight()
{
    DropSource16();
    m_selection = QRect();
    return Transform(m_pixels, m_alpha, [](const cv::Mat& s, cv::Mat& d) { cv::rotate(s, d, cv::ROTATE_90_CLOCKWISE); });
}

bool LqImage::GrayScale()
{
    if (!IsValid()) return false;
    // A grey picture is already done, and it keeps its 16-bit copy.
    if (m_pixels.channels() == 1) return true;
    cv::Mat grey;
    cv::cvtColor(m_pixels, grey, cv::COLOR_BGR2GRAY);
    m_pixels = grey;
    DropSource16();
    return true;
}

bool LqImage::SplitRGB(LqImage* red, LqImage* green, LqImage* blue) const
{
    if (!IsValid()) return false;
    cv::Mat planes[3];
    if (m_pixels.channels() == 1) {
        planes[0] = m_pixels.clone();
        planes[1] = m_pixels.clone();
        planes[2] = m_pixels.clone();
    } else {
        cv::split(m_pixels, planes);
    }
    // OpenCV splits in stored order, so plane 0 is blue and plane 2 is red. Null targets are
    // skipped, and alpha is not passed on.
    if (blue) *blue = LqImage(planes[0], m_formatId);
    if (green) *green = LqImage(planes[1], m_formatId);
    if (red) *red = LqImage(planes[2], m_formatId);
    return true;
}

bool LqImage::Lut(const unsigned char table[256])
{
    if (!IsValid()) return false;
    // The cast only satisfies the constructor; the table is just read. Having one channel, it
    // applies to every colour channel alike, and alpha is not touched.
    const cv::Mat lut(1, 256, CV_8UC1, const_cast<unsigned char*>(table));
    cv::Mat out;
    cv::LUT(m_pixels, lut, out);
    m_pixels = out;
    DropSource16();
    return true;
}

void LqImage::LightTable(int brightness, int contrast, unsigned char table[256])
{
    // Contrast stretches the distance from 128, then brightness is added. With contrast 50 and
    // brightness 10, level 200 becomes 72 * 1.5 + 138 = 246, and level 28 becomes -12, clamped to
    // 0.
    const double c = (100.0 + contrast) / 100.0;
    for (int i = 0; i < 256; ++i) {
        const double v = (i - 128) * c + 128 + brightness;
        table[i] = static_cast<unsigned char>(std::clamp(static_cast<int>(std::floor(v + 0.5)), 0, 255));
    }
}

void LqImage::GammaTable(float gamma, unsigned char table[256])
{
    // Values above 1 brighten: gamma 2 turns level 64 into 255 * sqrt(64 / 255), about 127.7,
    // stored as 128. A gamma that is not positive gives the identity table.
    const double inv = gamma > 0.0f ? 1.0 / gamma : 1.0;
    for (int i = 0; i < 256; ++i) {
        const double v = 255.0 * std::pow(i / 255.0, inv);
        table[i] = static_cast<unsigned char>(std::clamp(static_cast<int>(std::floor(v + 0.5)), 0, 255));
    }
}

bool LqImage::Light(int brightness, int contrast)
{
    if (!IsValid()) return false;
    unsigned char table[256];
    LightTable(brightness, contrast, table);
    return Lut(table);
}

bool LqImage::Gamma(float gamma)
{
    // Written as a negation so that NaN is refused too.
    if (!IsValid() || !(gamma > 0.0f)) return false;
    unsigned char table[256];
    GammaTable(gamma, table);
    return Lut(table);
}

bool LqImage::Saturate(int amount, int /*colorSpace*/)
{
    if (!IsValid()) return false;
    // Leaving at amount 0 spares the rounding of a trip through HLS and keeps the 16-bit copy.
    if (m_pixels.channels() == 1 || amount == 0) return true;
    cv::Mat hls;
    cv::cvtColor(m_pixels, hls, cv::COLOR_BGR2HLS_FULL);
    // Saturation is the third channel in HLS order, so the first two get 0.
    cv::add(hls, cv::Scalar(0, 0, amount), hls); // saturating, both signs
    cv::Mat out;
    cv::cvtColor(hls, out, cv::COLOR_HLS2BGR_FULL);
    m_pixels = out;
    DropSource16();
    return true;
}

QImage LqImage::AsQImage() const
{
    if (!IsValid()) return QImage();
    const QImage::Format format = m_pixels.channels() == 1 ? QImage::Format_Grayscale8 : QImage::Format_BGR888;
    // The image borrows the pixel buffer and is valid only while that buffer lives. The step is
    // passed because matrix rows may be padded.
    return QImage(m_pixels.data, m_pixels.cols, m_pixels.rows, static_cast<qsizetype>(m_pixels.step), format);
}

QImage LqImage::ToQImage() const
{
    if (!IsValid()) return QImage();
    // The copy makes the result independent of this picture's buffer.
    if (m_alpha.empty()) return AsQImage().copy();
    QImage out(GetWidth(), GetHeight(), QImage::Format_ARGB32);
    for (int y = 0; y < GetHeight(); ++y) {
        const unsigned char* s = m_pixels.ptr<unsigned char>(y);
        const unsigned char* a = m_alpha.ptr<unsigned char>(y);
        QRgb* d = reinterpret_cast<QRgb*>(out.scanLine(y));
        if (m_pixels.channels() == 1) {
            for (int x = 0; x < GetWidth(); ++x) d[x] = qRgba(s[x], s[x], s[x], a[x]);
        } else {
            // The pixels are stored as blue, green, red, while qRgba takes red first.
            for (int x = 0; x < GetWidth(); ++x) d[x] = qRgba(s[3 * x + 2], s[3 * x + 1], s[3 * x], a[x]);
        }
    }
    return out;
}

LqImage LqImage::FromQImage(const QImage& image, int formatId)
{
    if (image.isNull()) return LqImage();
    if (image.format() == QImage::Format_Grayscale8) {
        cv::Mat grey(image.height(), image.width(), CV_8UC1);
        for (int y = 0; y < image.height(); ++y)
            std::copy_n(image.constScanLine(y), image.width(), grey.ptr<unsigned char>(y));
        return LqImage(grey, formatId);
    }
    // Any other format becomes BGR here, and an alpha channel is lost.
    const QImage bgr = image.convertToFormat(QImage::Format_BGR888);
    cv::Mat pixels(bgr.height(), bgr.width(), CV_8UC3);
    for (int y = 0; y < bgr.height(); ++y)
        std::copy_n(bgr.constScanLine(y), static_cast<std::size_t>(bgr.width()) * 3, pixels.ptr<unsigned char>(y));
    return LqImage(pixels, formatId);
}

void LqImage::Draw(QPainter* painter, const QRect& target) const
{
    if (!painter || !IsValid() || target.isEmpty()) return;
    const bool smooth = painter->testRenderHint(QPainter::SmoothPixmapTransform);
    // Without smoothing, enlarged pixels keep hard edges. The painter's own setting is put back at
    // the end.
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Without alpha the borrowed image will do, as the buffer outlives the call; with alpha a
    // combined copy is built for each draw.
    if (m_alpha.empty())
        painter->drawImage(target, AsQImage());
    else
        painter->drawImage(target, ToQImage());
    painter->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}
