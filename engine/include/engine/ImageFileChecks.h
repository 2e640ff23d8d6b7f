// Cheap checks of an image file made before decoding it: whether a JPEG is whole
// (the thumbnail strip's reduced JPEG decoding), and what a picture's header says
// about its size, so that a small file claiming a huge picture is refused before a
// decoder sizes its buffers by the claim.
#pragma once

#include <QString>

#include <algorithm>

// False for a JPEG that stops before its end marker (libjpeg would fill the missing
// rows grey and report success) or that cannot be read.
bool JpegFileLooksComplete(const QString& path);

// A picture's size and samples as its decoder will deliver them, from the header,
// and what that decoder holds on the way.
struct PictureHeader {
    qint64 width = 0;
    qint64 height = 0;
    int channels = 0;       // samples per pixel after decoding (a palette gives colours)
    int bytesPerSample = 0; // 1, 2 or 4 after decoding
    // What the decoder holds beside the samples it delivers, while it decodes: the
    // DCT coefficients of a progressive or multi-scan JPEG (kept even for a reduced
    // decode), OpenJPEG's 32-bit samples, libwebp's 32-bit pixels of a lossless
    // picture, the float picture a Radiance decode is copied from, a TIFF strip,
    // Magick's pixel cache and export.
    qint64 workBytes = 0;
    // What turning the delivered samples into the 8-bit picture adds, once the
    // decoder is done.
    qint64 convertBytes = 0;
    qint64 Pixels() const { return width * height; }
    qint64 DecodedBytes() const { return Pixels() * channels * bytesPerSample; }
    qint64 PeakBytes() const { return DecodedBytes() + std::max(workBytes, convertBytes); }
};

// The format a file's first bytes announce (JPEG, PNG, GIF, TIFF, BMP), which
// decides its decoder whatever the name says; IMAGE_FORMAT_UNKNOWN otherwise.
int FormatAnnouncedBy(const QByteArray& head);

// Reads the header the decoder of the file will read: for the formats OpenCV
// decodes, of whatever content OpenCV recognises (it picks its decoder by the
// content, not by the name: PNG, TIFF, BMP, JPEG, WebP, Radiance HDR, PNM, PAM,
// PFM, Sun raster, JPEG 2000); for the formats only Magick++ decodes, that
// format's own header, which is the one its coder reads. False for content whose
// size cannot be read here, which is then not decoded at all.
bool ReadPictureHeader(const QString& path, int formatId, PictureHeader& out);
// The same picture read by Magick++, which takes over a file OpenCV refuses.
PictureHeader AsDecodedByMagick(const PictureHeader& header, qint64 fileBytes);

// Opening: at most 2^28 pixels, 512 MiB of decoded samples and 1 GiB at the
// decode's peak (the decoder's own holdings, its samples, then the 8-bit picture).
constexpr qint64 kMaxOpenPixels = qint64(1) << 28;
constexpr qint64 kMaxOpenDecodedBytes = qint64(512) << 20;
constexpr qint64 kMaxOpenPeakBytes = qint64(1) << 30;
// The thumbnail strip decodes several pictures at a time: at most 256 MiB at the
// peak of each, and those past 32 MiB one at a time.
constexpr qint64 kMaxThumbnailPeakBytes = qint64(256) << 20;
constexpr qint64 kLargeThumbnailPeakBytes = qint64(32) << 20;

// Within the open limits and, at the decode's peak, within maxPeakBytes.
bool FitsOpenBudget(const PictureHeader& header, qint64 maxPeakBytes = kMaxOpenPeakBytes);
// A thumbnail's decode of the whole picture: within the open limits and 256 MiB.
bool FitsThumbnailBudget(const PictureHeader& header);
// "The picture is too large to open (W x H pixels)."
QString TooLargeToOpenText(const PictureHeader& header);
