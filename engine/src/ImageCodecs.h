// Codec front end of the image container. The format rows (ImageFormats.h) say which
// back end handles a format: OpenCV's imgcodecs, with Magick++ taking over a file
// imgcodecs refuses, or Magick++ alone. The decoder reads the file once; Magick++
// always gets the file's bytes and an explicit coder, never a name.
#pragma once

#include <QString>

class LqImage;

namespace codecs {

// What the user reads when a picture does not open: a cause in plain words, never
// a library's message.
QString MissingText();
QString DamagedText();
QString NoMemoryText();

// maxPeakBytes: the most the decode may take at its peak (the open budget, or a
// thumbnail's), the decoder Magick++ takes over with included.
bool LoadImageFile(const QString& path, int formatId, LqImage& out, QString* error, qint64 maxPeakBytes);
bool SaveImageFile(const LqImage& image, const QString& path, int formatId, QString* error);

} // namespace codecs
