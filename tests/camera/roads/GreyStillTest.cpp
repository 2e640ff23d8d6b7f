// A grey camera's stills hold one grey channel in every format, whichever family
// writes them: the library's own writers for driver cameras, the SDK for Sensilo
// cameras. Every format shows the same picture.
#include "RoadRig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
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

// A BMP read by hand: its bits per pixel and the 8-bit value of pixel (x, y), y
// counted from the top (the palette entry of an 8-bit picture, the blue sample of
// a 24-bit one).
struct Bmp {
    QByteArray bytes;
    const uchar* b() const { return reinterpret_cast<const uchar*>(bytes.constData()); }
    int Width() const { return qFromLittleEndian<qint32>(b() + 18); }
    int Height() const { return qFromLittleEndian<qint32>(b() + 22); }
    int Bits() const { return qFromLittleEndian<quint16>(b() + 28); }
    int Value(int x, int y) const
    {
        const quint32 offset = qFromLittleEndian<quint32>(b() + 10);
        const int perPixel = Bits() / 8;
        const int padded = (Width() * perPixel + 3) / 4 * 4;
        const uchar v = b()[offset + qsizetype(Height() - 1 - y) * padded + qsizetype(x) * perPixel];
        return Bits() == 8 ? b()[54 + 4 * v] : v; // the palette's blue of the index
    }
};

// The number of colour components of a JPEG: the byte after the height in its
// start-of-frame segment; 0 when none is found.
int JpegComponents(const QByteArray& jpeg)
{
    const auto* b = reinterpret_cast<const uchar*>(jpeg.constData());
    for (qsizetype i = 2; i + 9 < jpeg.size();) {
        if (b[i] != 0xFF) return 0;
        const uchar marker = b[i + 1];
        if (marker >= 0xC0 && marker <= 0xC3) return b[i + 9];
        i += 2 + ((b[i + 2] << 8) | b[i + 3]);
    }
    return 0;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A grey camera's picture is one grey channel in every format, whichever family
// writes it (the library for driver cameras, the SDK for Sensilo cameras): an 8-bit
// BMP with a grey palette, a one-component JPEG, a one-sample TIFF and one sample a
// pixel in RAW, all showing the same picture. A colour camera keeps three channels.
TEST_F(LibraryRoad, AGreyCameraWritesGreyInEveryFormat)
{
    struct Case {
        const char* camera;
        const char* device; // the simulated device fed one frame over and over; null:
                            // live frames (the SDK writes only frames it delivers)
        bool wide;
        int channels; // of every picture
    } const cases[] = {
        {"usb:7", "usb-1", true, 1},
        {"usb:7", "usb-1", false, 1},
        {"usb:8", nullptr, false, 1}, // its device writes every format
        {"usb:12", "usb-1", false, 1},
        {"sensilo:7", nullptr, false, 1}, // grey Sensilo models, written by their SDK
        {"sensilo:30", nullptr, true, 1},
        {"usb:1", nullptr, false, 3}, // a colour camera keeps its three channels (its device writes them)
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
        for (int type : {CAPTURE_FILE_BMP, CAPTURE_FILE_JPEG, CAPTURE_FILE_TIFF, CAPTURE_FILE_RAW})
            ASSERT_EQ(CaptureOne(Request(folder, QStringLiteral("still"), type)).size(), 1) << "type " << type;
        const Bmp bmp{ReadAll(folder + QStringLiteral("/still.bmp"))};
        const QByteArray jpeg = ReadAll(folder + QStringLiteral("/still.jpg"));
        const TiffPage page = ReadTiff(folder + QStringLiteral("/still.tif"));
        const qint64 rawSize = QFileInfo(folder + QStringLiteral("/still.raw")).size();
        ASSERT_GT(bmp.bytes.size(), 54);
        std::printf("[ grey still ] %s %d-bit: BMP %dx%d of %d bits, JPEG of %d component(s), TIFF of %d sample(s) "
                    "of %d bits, RAW of %lld bytes\n",
                    c.camera, c.wide ? 16 : 8, bmp.Width(), bmp.Height(), bmp.Bits(), JpegComponents(jpeg),
                    page.samplesPerPixel, page.bitsPerSample, static_cast<long long>(rawSize));
        EXPECT_EQ(bmp.Bits(), c.channels == 1 ? 8 : 24) << "BMP";
        EXPECT_EQ(JpegComponents(jpeg), c.channels) << "JPEG";
        ASSERT_EQ(page.samplesPerPixel, c.channels) << "TIFF";
        EXPECT_EQ(page.bitsPerSample, c.wide ? 16 : 8);
        EXPECT_EQ(page.photometric, c.channels == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
        ASSERT_EQ(page.width, bmp.Width());
        ASSERT_EQ(page.height, bmp.Height());
        if (c.channels == 1) {
            const qint64 pixels = qint64(page.width) * page.height;
            // RAW: the sensor's samples, one a pixel (a driver frame may carry a header before them).
            EXPECT_GE(rawSize, pixels * (c.wide ? 2 : 1)) << "RAW";
            EXPECT_LT(rawSize, pixels * (c.wide ? 2 : 1) * 2) << "RAW";
        }
        // The TIFF's blue or grey sample (its high byte when 16-bit; libtiff hands
        // samples over in the machine's order) is the BMP's; the JPEG (lossy)
        // shows the same picture.
        const QImage shown(folder + QStringLiteral("/still.jpg"));
        ASSERT_FALSE(shown.isNull());
        int differing = 0, compared = 0;
        double bmpSum = 0, jpegSum = 0;
        const int bytes = c.wide ? 2 : 1;
        const int blue = page.samplesPerPixel == 3 ? 2 : 0;
        for (int y = 0; y < page.height; y += 7) {
            for (int x = 0; x < page.width; x += 5, ++compared) {
                const std::uint8_t* s = page.rows[std::size_t(y)].data() + (x * page.samplesPerPixel + blue) * bytes;
                std::uint16_t v16 = 0;
                if (c.wide) std::memcpy(&v16, s, 2);
                const int sample = c.wide ? v16 >> 8 : *s;
                if (c.device && sample != bmp.Value(x, y)) ++differing;
                bmpSum += bmp.Value(x, y);
                jpegSum += qBlue(shown.pixel(x, y));
            }
        }
        ASSERT_GT(compared, 0);
        EXPECT_EQ(differing, 0);
        if (c.device) {
            EXPECT_NEAR(jpegSum / compared, bmpSum / compared, 3.0) << "JPEG as BMP";
        }
        OscuraUnInit();
        sdksim::ResetAll();
    }
}

} // namespace
