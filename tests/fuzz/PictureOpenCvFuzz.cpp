// Pictures of the formats the engine decodes with OpenCV's imgcodecs.
#include "PictureFuzz.h"

namespace {
const char* const kOpenCvExtensions[] = {"bmp", "jpg", "png", "tif", "pnm", "ras", "jp2", "j2k"};
}

LUMIQO_FUZZ_TARGET(PictureOpenCv)
{
    return fuzz::OpenPictureBytes(kOpenCvExtensions, int(std::size(kOpenCvExtensions)), data, size);
}
