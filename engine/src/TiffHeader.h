// libtiff opened for reading a TIFF's tags, with the messages of that handle kept
// to itself: the process-wide handlers are left alone, so a decode running on
// another thread meanwhile keeps its own.
#pragma once

#include <QString>
#include <tiffio.h>

// Null when the file is not a TIFF libtiff can open; close with TIFFClose.
TIFF* OpenTiffQuietly(const QString& path);

// BitsPerSample x SamplesPerPixel of the first directory (24 x 1 when the tags are
// absent, as the image library read them); false when the header cannot be opened.
bool ReadTiffBitsPerPixel(const QString& path, int& bitsPerPixel);
