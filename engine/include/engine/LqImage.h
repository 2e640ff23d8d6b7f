// The engine's in-memory picture over cv::Mat: 8-bit grey or 24-bit BGR, with an
// optional 8-bit alpha plane and one rectangular selection.
//
// Copies share their pixels until one of them is changed (copy on write), so the
// engine's current, base and revert images cost one buffer until an edit. A picture
// decoded from 16-bit samples holds them as their high byte and keeps the original
// samples beside, read-only, until its pixels are first changed; an unedited save
// can write them back.
//
// Not thread-safe on its own: the engine's lock guards its images.
#pragma once

#include "engine/FileTypes.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <opencv2/core.hpp>

class QPainter;

class LqImage {
public:
    LqImage() = default;
    // Takes a CV_8UC1 or CV_8UC3 matrix (shared, not copied); anything else leaves the
    // picture invalid.
    explicit LqImage(const cv::Mat& pixels, int formatId = IMAGE_FORMAT_UNKNOWN);

    LqImage(const LqImage&) = default;
    LqImage& operator=(const LqImage&) = default;
    LqImage(LqImage&&) noexcept = default;
    LqImage& operator=(LqImage&&) noexcept = default;

    // Decodes a file with the given format (the format of its extension); on failure
    // the picture is emptied and GetLastError() tells why.
    bool Load(const QString& path, int formatId);
    // Refused as too large when the decode would take more than maxPeakBytes at its
    // peak (a thumbnail's budget, below the open's).
    bool Load(const QString& path, int formatId, qint64 maxPeakBytes);
    // Encodes to a file of the given format. The file is replaced only when the
    // whole picture was written.
    bool Save(const QString& path, int formatId) const;
    QString GetLastError() const { return m_lastError; }

    bool IsValid() const { return !m_pixels.empty(); }
    void Clear();
    int GetWidth() const { return m_pixels.cols; }
    int GetHeight() const { return m_pixels.rows; }
    // 8 (grey) or 24 (colour); 0 when empty. The alpha plane is not counted.
    int GetBpp() const;
    int GetType() const { return m_formatId; }
    void SetType(int formatId) { m_formatId = formatId; }
    // Bits per pixel of the file it came from (48 for a 16-bit RGB file), 0 when
    // it was not loaded.
    int GetSourceBpp() const { return m_sourceBpp; }
    void SetSourceBpp(int bpp) { m_sourceBpp = bpp; }

    const cv::Mat& Pixels() const { return m_pixels; }
    // Writable pixels: unshares them and drops the kept 16-bit samples.
    cv::Mat& MutablePixels();
    // Replaces the pixels (CV_8UC1 or CV_8UC3), dropping alpha and the 16-bit samples
    // when the size changes.
    bool SetPixels(const cv::Mat& pixels);

    // The unchanged 16-bit samples of the file (CV_16UC1, or CV_16UC3 in BGR order),
    // empty once the picture was changed or when the file had none.
    const cv::Mat& Source16() const { return m_source16; }
    void SetSource16(const cv::Mat& samples);

    bool HasAlpha() const { return !m_alpha.empty(); }
    const cv::Mat& Alpha() const { return m_alpha; }
    bool SetAlpha(const cv::Mat& alpha); // CV_8UC1 of the picture's size
    void AlphaDelete();

    // Top-down image coordinates, right and bottom exclusive.
    bool SelectionIsValid() const { return !m_selection.isEmpty(); }
    QRect SelectionGetBox() const { return m_selection; }
    void SelectionAddRect(const QRect& rect); // clipped to the picture; replaces any earlier one
    void SelectionClear() { m_selection = QRect(); }
    bool IsInside(int x, int y) const { return x >= 0 && y >= 0 && x < GetWidth() && y < GetHeight(); }

    // Geometry. Each returns false on an empty picture.
    bool Crop(const QRect& rect, LqImage* into = nullptr); // clipped; false when nothing is left
    bool Flip();   // top-bottom
    bool Mirror(); // left-right
    bool RotateLeft();  // 90 degrees counter-clockwise
    bool RotateRight(); // 90 degrees clockwise

    // Colour.
    bool GrayScale();
    bool IsGray() const { return m_pixels.channels() == 1; }
    // Each channel as an 8-bit grey picture; a grey picture gives three copies.
    bool SplitRGB(LqImage* red, LqImage* green, LqImage* blue) const;
    // v' = (v - 128) x (100 + contrast) / 100 + 128 + brightness, rounded and clamped.
    bool Light(int brightness, int contrast);
    // v' = 255 x (v / 255)^(1 / gamma), rounded; gamma > 0.
    bool Gamma(float gamma);
    // Adds to the saturation of each pixel in HSL (0..255 scale); grey pictures stay.
    bool Saturate(int amount, int colorSpace = 1);
    // Applies one table to every sample (all three channels of a colour picture).
    bool Lut(const unsigned char table[256]);
    // The tables of Light and Gamma, for callers that chain several tables into one.
    static void LightTable(int brightness, int contrast, unsigned char table[256]);
    static void GammaTable(float gamma, unsigned char table[256]);

    // A QImage view of the pixels (no copy; valid while this picture is unchanged),
    // Format_BGR888 or Format_Grayscale8.
    QImage AsQImage() const;
    // A self-contained 24-bit (or grey) QImage copy; with alpha an ARGB32 one.
    QImage ToQImage() const;
    static LqImage FromQImage(const QImage& image, int formatId = IMAGE_FORMAT_UNKNOWN);

    // Draws into target with nearest-neighbour scaling; alpha blends over what is there.
    void Draw(QPainter* painter, const QRect& target) const;

private:
    void Detach();
    void DropSource16();

    cv::Mat m_pixels; // CV_8UC1 or CV_8UC3 (BGR)
    cv::Mat m_alpha;  // CV_8UC1 or empty
    cv::Mat m_source16;
    QRect m_selection;
    int m_formatId = IMAGE_FORMAT_UNKNOWN;
    int m_sourceBpp = 0;
    mutable QString m_lastError;
};
