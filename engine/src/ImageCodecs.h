// Codec front end of the image container: OpenCV's imgcodecs for BMP, JPEG, PNG,
// TIFF, PNM, Sun raster and JPEG 2000 files; Magick++ for the other formats of the
// file-type table, always fed with the file's bytes and an explicit format.
#pragma once

#include <QString>

class LqImage;

namespace codecs {

// Which library handles a format id (and, for rows with several formats, the
// extension): true for the Magick++ formats.
bool UsesMagick(int formatId);

bool LoadImageFile(const QString& path, int formatId, LqImage& out, QString* error);
bool SaveImageFile(const LqImage& image, const QString& path, int formatId, QString* error);

} // namespace codecs
