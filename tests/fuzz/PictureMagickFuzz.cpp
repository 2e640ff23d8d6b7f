// Pictures of the formats the engine decodes with Magick++ (always from the bytes,
// with the format the extension names).
#include "PictureFuzz.h"

namespace {
const char* const kMagickExtensions[] = {"gif", "mng", "jng", "ico", "cur", "tga", "pcx", "wbmp", "wmf", "jpc", "j2c", "pgx", "jbg"};
}

LUMIQO_FUZZ_TARGET(PictureMagick)
{
    return fuzz::OpenPictureBytes(kMagickExtensions, int(std::size(kMagickExtensions)), data, size);
}
