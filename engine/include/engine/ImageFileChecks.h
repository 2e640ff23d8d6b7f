// Cheap checks of an image file made before decoding it, for readers that decode
// with their own options (the thumbnail strip's reduced JPEG decoding).
#pragma once

#include <QString>

// False for a JPEG that stops before its end marker (libjpeg would fill the missing
// rows grey and report success) or that cannot be read.
bool JpegFileLooksComplete(const QString& path);
