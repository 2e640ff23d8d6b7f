// A dyed picture of a camera with 16-bit data keeps its depth: written as a 16-bit
// TIFF whose samples are the dye's share of the picture's intensity.
#include "RoadRig.h"

#include <QDir>
#include <QFileInfo>
#include <tiffio.h>

#include <memory>
#include <vector>

namespace {

struct Tiff {
    int width = 0, height = 0, bits = 0, samples = 0;
    std::vector<std::uint16_t> pixels; // r, g, b per pixel, 16-bit pictures only
};

bool ReadTiff(const QString& path, Tiff* out)
{
    std::unique_ptr<TIFF, void (*)(TIFF*)> t(TIFFOpen(path.toLocal8Bit().constData(), "r"), TIFFClose);
    if (!t)
        return false;
    std::uint32_t w = 0, h = 0;
    std::uint16_t bits = 0, samples = 0;
    TIFFGetField(t.get(), TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(t.get(), TIFFTAG_IMAGELENGTH, &h);
    TIFFGetField(t.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetField(t.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    out->width = int(w);
    out->height = int(h);
    out->bits = bits;
    out->samples = samples;
    if (bits != 16 || samples != 3)
        return true;
    out->pixels.resize(std::size_t(w) * h * 3);
    for (std::uint32_t y = 0; y < h; ++y)
        if (TIFFReadScanline(t.get(), out->pixels.data() + std::size_t(y) * w * 3, y, 0) < 0)
            return false;
    return true;
}

TEST_F(LibraryRoad, ADyedSixteenBitPictureKeepsItsDepth)
{
    ASSERT_TRUE(FindCamera("sensilo:14"));
    ASSERT_TRUE(Stream());
    ASSERT_EQ(OscuraSetDataWide(1), OSCU_OK);
    ASSERT_EQ(Params().dataWide, 1);
    // Blue at full strength, green at about half, no red.
    ASSERT_EQ(ApplyDye(0, 128, 255), OSCU_OK);
    ASSERT_TRUE(FramesArrive());

    const QString folder = testsupport::TempRoot() + QStringLiteral("/dyed");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QStringList names = CaptureOne(Request(folder, QStringLiteral("cells"), CAPTURE_FILE_TIFF));
    ASSERT_EQ(names, QStringList{folder + QStringLiteral("/cells.tif")});

    Tiff tiff;
    ASSERT_TRUE(ReadTiff(names.first(), &tiff));
    EXPECT_EQ(tiff.samples, 3);
    ASSERT_EQ(tiff.bits, 16) << "the dye is applied at the frame's own depth";
    int brightest = 0;
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < tiff.pixels.size(); i += 3) {
        const int r = tiff.pixels[i], g = tiff.pixels[i + 1], b = tiff.pixels[i + 2];
        brightest = std::max(brightest, b);
        // The intensity's 12 bits scaled by each dye share, 16 steps apart.
        const int intensity = b / 16;
        const int green = int(float(intensity) * (128.f / 255.f)) * 16;
        if (r != 0 || g != green || b % 16 != 0)
            ++wrong;
    }
    EXPECT_EQ(wrong, 0u) << "pixels not coloured by the dye";
    EXPECT_GT(brightest, 255 * 16) << "intensities beyond eight bits";
}

} // namespace
