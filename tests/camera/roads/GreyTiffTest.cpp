// A grey camera's TIFF holds one grey channel, whichever family writes it: the
// library's own writer for driver cameras, the SDK for Sensilo cameras. Its samples
// are the picture the BMP of the same frame shows.
#include "RoadRig.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <tiffio.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

struct TiffPage {
    int width = 0, height = 0, samplesPerPixel = 0, bitsPerSample = 0, photometric = -1;
    std::vector<std::vector<std::uint8_t>> rows; // top row first, as stored
};

TiffPage ReadTiff(const QString& path)
{
    TiffPage page;
    std::unique_ptr<TIFF, void (*)(TIFF*)> tif(TIFFOpen(QFile::encodeName(path).constData(), "r"), TIFFClose);
    if (!tif) return page;
    uint32_t w = 0, h = 0;
    uint16_t spp = 0, bits = 0, photometric = 0;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &photometric);
    page.width = int(w);
    page.height = int(h);
    page.samplesPerPixel = spp;
    page.bitsPerSample = bits;
    page.photometric = photometric;
    for (uint32_t y = 0; y < h; ++y) {
        std::vector<std::uint8_t> row(std::size_t(TIFFScanlineSize(tif.get())));
        if (TIFFReadScanline(tif.get(), row.data(), y) < 0) return TiffPage{};
        page.rows.push_back(std::move(row));
    }
    return page;
}

// Blue sample of pixel (x, y), y counted from the top, of a 24-bit BMP read by hand.
int BmpBlue(const QByteArray& bmp, int x, int y)
{
    const auto* b = reinterpret_cast<const uchar*>(bmp.constData());
    const quint32 offset = qFromLittleEndian<quint32>(b + 10);
    const int w = qFromLittleEndian<qint32>(b + 18), h = qFromLittleEndian<qint32>(b + 22);
    const int padded = (w * 3 + 3) / 4 * 4;
    return b[offset + qsizetype(h - 1 - y) * padded + qsizetype(x) * 3];
}

TEST_F(LibraryRoad, AGreyCamerasTiffHoldsOneGreyChannel)
{
    struct Case {
        const char* camera;
        const char* device; // the simulated device fed one frame over and over; null:
                            // live frames (the SDK writes only frames it delivers)
        bool wide;
        int samplesPerPixel; // of the TIFF
    } const cases[] = {
        {"usb:7", "usb-1", true, 1},
        {"usb:7", "usb-1", false, 1},
        {"sensilo:30", nullptr, true, 1}, // a grey Sensilo model, written by its SDK
        {"usb:1", nullptr, false, 3},      // a colour camera keeps its three channels (its device writes them)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.camera) + (c.wide ? " 16-bit" : " 8-bit"));
        ASSERT_TRUE(FindCamera(c.camera));
        ASSERT_TRUE(Stream());
        if (c.wide) {
            ASSERT_EQ(OscuraSetDataWide(1), OSCU_OK);
        }
        ASSERT_EQ(Params().dataWide, c.wide ? 1 : 0);
        ASSERT_TRUE(FramesArrive(3));
        if (c.device) {
            std::vector<std::uint8_t> raw;
            ASSERT_TRUE(sdksim::RenderRawFrame(c.device, raw));
            sdksim::FeedFrames(c.device, {raw});
            ASSERT_TRUE(FramesArrive(3));
        }

        const QString folder = testsupport::TempRoot() + QStringLiteral("/grey-%1-%2")
                                                             .arg(QString::fromLatin1(c.camera).remove(u':'))
                                                             .arg(c.wide ? 16 : 8);
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(CaptureOne(Request(folder, QStringLiteral("still"), CAPTURE_FILE_BMP)).size(), 1);
        ASSERT_EQ(CaptureOne(Request(folder, QStringLiteral("still"), CAPTURE_FILE_TIFF)).size(), 1);
        QFile bmpFile(folder + QStringLiteral("/still.bmp"));
        ASSERT_TRUE(bmpFile.open(QIODevice::ReadOnly));
        const QByteArray bmp = bmpFile.readAll();
        const TiffPage page = ReadTiff(folder + QStringLiteral("/still.tif"));
        std::printf("[ grey tiff ] %s %d-bit: %dx%d, %d sample(s) of %d bits\n", c.camera, c.wide ? 16 : 8, page.width,
                    page.height, page.samplesPerPixel, page.bitsPerSample);
        ASSERT_EQ(page.samplesPerPixel, c.samplesPerPixel);
        EXPECT_EQ(page.bitsPerSample, c.wide ? 16 : 8);
        EXPECT_EQ(page.photometric, c.samplesPerPixel == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
        ASSERT_EQ(page.width, qFromLittleEndian<qint32>(bmp.constData() + 18));
        ASSERT_EQ(page.height, qFromLittleEndian<qint32>(bmp.constData() + 22));
        // The TIFF's blue or grey sample (its high byte when 16-bit; libtiff hands
        // samples over in the machine's order) is the BMP's.
        int differing = 0, compared = 0;
        const int bytes = c.wide ? 2 : 1;
        const int blue = c.samplesPerPixel == 3 ? 2 : 0;
        for (int y = 0; c.device && y < page.height; y += 7) {
            for (int x = 0; x < page.width; x += 5, ++compared) {
                const std::uint8_t* s = page.rows[std::size_t(y)].data() + (x * c.samplesPerPixel + blue) * bytes;
                std::uint16_t v16 = 0;
                if (c.wide) std::memcpy(&v16, s, 2);
                const int sample = c.wide ? v16 >> 8 : *s;
                if (sample != BmpBlue(bmp, x, y)) ++differing;
            }
        }
        EXPECT_TRUE(compared > 0 || !c.device);
        EXPECT_EQ(differing, 0);
        OscuraUnInit();
        sdksim::ResetAll();
    }
}

} // namespace
