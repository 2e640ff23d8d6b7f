// TIFF files through the image engine: libtiff under OpenCV's reader, Magick++ for
// what that refuses, the 16-bit samples kept beside the picture and the TIFF writer
// that saves them back. Whatever the file holds, a picture that opens saves as a
// TIFF that opens again at the same size, and kept 16-bit samples stay 16-bit.
#include "PictureFuzz.h"

LUMIQO_FUZZ_TARGET(PictureTiff)
{
    CImageEngine* engine = fuzz::PictureEngine();
    const QString path = fuzz::ScratchFolder() + QStringLiteral("/input.tif");
    if (!fuzz::WriteBytes(path, data, size)) std::abort();
    if (!engine->OpenImage(path, TRUE)) {
        FUZZ_CHECK(!engine->HasImage());
        return 0;
    }
    ImageFileInfo info;
    engine->GetImageFileInfo(info);
    FUZZ_CHECK(info.width > 0 && info.height > 0);
    const LqImage image = engine->GetCurrentImage();
    FUZZ_CHECK(image.IsValid() && image.GetWidth() == info.width && image.GetHeight() == info.height);
    const bool kept16 = !image.Source16().empty();

    const QString saved = fuzz::ScratchFolder() + QStringLiteral("/saved.tif");
    FUZZ_CHECK(engine->SaveAsTiff(saved, &image) == 1);
    engine->ReleaseImages();
    FUZZ_CHECK(engine->OpenImage(saved, TRUE));
    ImageFileInfo again;
    engine->GetImageFileInfo(again);
    FUZZ_CHECK(again.width == info.width && again.height == info.height);
    if (kept16) FUZZ_CHECK(!engine->GetCurrentImage().Source16().empty());
    engine->ReleaseImages();
    return 0;
}
