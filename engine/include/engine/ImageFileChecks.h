// Cheap checks of an image file made before decoding it: whether a JPEG is whole
// (the thumbnail strip's reduced JPEG decoding), and what a picture's header says
// about its size, so that a small file claiming a huge picture is refused before a
// decoder sizes its buffers by the claim.
#pragma once

#include <QString>

// False for a JPEG that stops before its end marker (libjpeg would fill the missing
// rows grey and report success) or that cannot be read.
bool JpegFileLooksComplete(const QString& path);

// A picture's size and samples as its decoder will deliver them, from the header.
struct PictureHeader {
    qint64 width = 0;
    qint64 height = 0;
    int channels = 0;       // samples per pixel after decoding (a palette gives colours)
    int bytesPerSample = 0; // 1, 2 or 4 after decoding
    qint64 Pixels() const { return width * height; }
    qint64 DecodedBytes() const { return Pixels() * channels * bytesPerSample; }
};

// Reads the header of a PNG, TIFF, BMP, JPEG, GIF, PNM, Sun raster or JPEG 2000
// file (the content decides; formatId only tells a PNM apart); false for any other
// content or a header that cannot be read, which the decoder then judges.
bool ReadPictureHeader(const QString& path, int formatId, PictureHeader& out);

// Opening: at most 2^28 pixels and 512 MiB of decoded samples. A decode needs about
// twice its samples at its peak (the decoder's buffers, then the 8-bit picture).
constexpr qint64 kMaxOpenPixels = qint64(1) << 28;
constexpr qint64 kMaxOpenDecodedBytes = qint64(512) << 20;
// The thumbnail strip decodes several pictures at a time: at most 256 MiB each
// (a 44-megapixel 16-bit colour picture), the larger ones one at a time.
constexpr qint64 kMaxThumbnailDecodedBytes = qint64(256) << 20;
constexpr qint64 kLargeThumbnailDecodedBytes = qint64(32) << 20;

bool FitsOpenBudget(const PictureHeader& header);
// "The picture is too large to open (W x H pixels)."
QString TooLargeToOpenText(const PictureHeader& header);
