// Opens fuzzed bytes as a picture file through the image engine, as the program
// does for a file the user picks: the first input byte chooses the extension of
// the given list, the rest is the file.
#pragma once

#include "FuzzTarget.h"

#include "engine/ImageEngine.h"

#include <QFile>

#include <cstdlib>

namespace fuzz {

// The engine of the picture targets, made once.
inline CImageEngine* PictureEngine()
{
    static CImageEngine* engine = [] {
        EnsureApplication();
        ScratchFolder();
        // Keep single allocations within the fuzzer's memory limit; the limits of
        // the codecs are not what is fuzzed here.
        qputenv("OPENCV_IO_MAX_IMAGE_PIXELS", "67108864");
        // Damaged files are the norm here: keep OpenCV's decoder log quiet.
        qputenv("OPENCV_LOG_LEVEL", "SILENT");
        CImageEngine* e = CImageEngine::Create();
        e->SetDataFolder(ScratchFolder() + QStringLiteral("/data"));
        return e;
    }();
    return engine;
}

inline int OpenPictureBytes(const char* const* extensions, int extensionCount, const std::uint8_t* data,
                            std::size_t size)
{
    CImageEngine* engine = PictureEngine();
    if (size < 1) return 0;
    const char* ext = extensions[data[0] % extensionCount];
    const QString path = ScratchFolder() + QStringLiteral("/input.") + QLatin1String(ext);
    if (!WriteBytes(path, data + 1, size - 1)) std::abort();

    if (engine->OpenImage(path, TRUE)) {
        int width = 0, height = 0;
        engine->GetImageSize(width, height);
        FUZZ_CHECK(width > 0 && height > 0);
        const LqImage image = engine->GetCurrentImage();
        FUZZ_CHECK(image.IsValid() && image.GetWidth() == width && image.GetHeight() == height);
        ImageFileInfo info;
        engine->GetImageFileInfo(info);
        FUZZ_CHECK(info.width == width && info.height == height);
    } else {
        FUZZ_CHECK(!engine->HasImage());
    }
    engine->ReleaseImages();
    return 0;
}

} // namespace fuzz
