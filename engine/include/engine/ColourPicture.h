// The pictures the image fusion works on (the HDR merge, the focus stack, the
// stitching tiles): 8-bit BGR as the file stores them (no EXIF turn). OpenCV picks
// its decoder by the content, so a picture is decoded only once its header was read
// and the decode fits the open budget; names are passed as their native bytes.
#pragma once

#include <QString>
#include <opencv2/core.hpp>

// The picture at path; empty, with why in *error, when the file is missing, its
// header cannot be read, it is too large to open or its decode fails.
cv::Mat LoadColourPicture(const QString& path, QString* error = nullptr);
// The check LoadColourPicture makes before decoding, for a decoder that reads the
// file itself (the stitching library).
bool ColourPictureFits(const QString& path, QString* error = nullptr);
