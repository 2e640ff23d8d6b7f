// One thumbnail of the strip: where a picture fits in its 100 x 80 cell and how the
// cell is drawn (grey ground, film strip over a video's frame, border), with the
// placeholders of raw files, unreadable files and videos. Runs on the list's worker
// threads: everything here works on images of its own and touches no widget.
#pragma once

#include "platform/WinCompat.h"

#include <QImage>
#include <QString>

constexpr int kThumbWidth = 100;
constexpr int kThumbHeight = 80;
// The picture of a video that cannot be opened (200 x 180, 24-bit).
constexpr int IDB_VIDEO_PLACEHOLDER = 378;

// Where an imageWidth x imageHeight picture goes in a box: unscaled and centred when
// it fits, else scaled down by its larger ratio and centred (single precision,
// truncated as the strip always drew it).
RECT GetFitRect(int imageWidth, int imageHeight, int boxWidth, int boxHeight);

// The bitmap resource fitted into a 24-bit slot of width x height on the thumbnail
// ground; FALSE when the resource does not exist.
BOOL LoadPlaceholderBitmap(QImage& slot, int resourceId, int width = kThumbWidth, int height = kThumbHeight);

// Draws the thumbnail of path into slot (width x height, 24-bit RGB). FALSE when no
// picture of the file was drawn: a name of no known type leaves the slot as it was;
// a video that cannot be read gets the video placeholder. An unreadable or missing
// picture gets the missing-file picture and counts as drawn.
BOOL MakeThumbnail(QImage& slot, int width, int height, const QString& path);

// Width and height from a JPEG file's frame header; false when there is none.
bool ReadJpegSize(const QString& path, int& width, int& height);
// The reduction factor (8, 4, 2 or 1) of the JPEG decoder that still gives at
// least fitWidth x fitHeight pixels of a width x height picture.
int JpegReductionFor(int width, int height, int fitWidth, int fitHeight);
