#include "EngineTestImages.h"
#include "engine/ImageEngine.h"
#include "engine/ImageFileChecks.h"
#include "testsupport/CraftedPictures.h"
#include "testsupport/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <opencv2/imgcodecs.hpp>
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdint>
#include <vector>

using namespace enginetest;

namespace {

enum class Kind { Colour, Grey, FewColours, BlackWhite };

struct RoundTrip {
    const char* ext;
    int formatId;
    Kind kind;
    double meanTolerance; // 0: exact
};

// Every writable row of the file-type table, by one extension of each.
const RoundTrip kRoundTrips[] = {
    {"bmp", IMAGE_FORMAT_BMP, Kind::Colour, 0},     {"gif", IMAGE_FORMAT_GIF, Kind::FewColours, 0},
    {"jpg", IMAGE_FORMAT_JPG, Kind::Colour, 3.0},   {"jpeg", IMAGE_FORMAT_JPG, Kind::Colour, 3.0},
    {"png", IMAGE_FORMAT_PNG, Kind::Colour, 0},     {"mng", IMAGE_FORMAT_MNG, Kind::Colour, 0},
    {"ico", IMAGE_FORMAT_ICO, Kind::Colour, 0},     {"cur", IMAGE_FORMAT_ICO, Kind::Colour, 0},
    {"tif", IMAGE_FORMAT_TIF, Kind::Colour, 0},     {"tiff", IMAGE_FORMAT_TIF, Kind::Grey, 0},
    {"tga", IMAGE_FORMAT_TGA, Kind::Colour, 0},     {"pcx", IMAGE_FORMAT_PCX, Kind::Colour, 0},
    {"wbmp", IMAGE_FORMAT_WBMP, Kind::BlackWhite, 0}, {"jp2", IMAGE_FORMAT_JP2, Kind::Colour, 1.0},
    {"j2k", IMAGE_FORMAT_JP2, Kind::Colour, 1.0},   {"jpc", IMAGE_FORMAT_JPC, Kind::Colour, 1.0},
    {"j2c", IMAGE_FORMAT_JPC, Kind::Colour, 1.0},   {"pgx", IMAGE_FORMAT_PGX, Kind::Grey, 0},
    {"ras", IMAGE_FORMAT_RAS, Kind::Colour, 0},     {"pnm", IMAGE_FORMAT_PNM, Kind::Colour, 0},
    {"pgm", IMAGE_FORMAT_PNM, Kind::Grey, 0},       {"ppm", IMAGE_FORMAT_PNM, Kind::Colour, 0},
};

cv::Mat Fixture(Kind kind)
{
    // Odd width: bitmap rows need padding.
    switch (kind) {
    case Kind::Colour: return ColourRamp(37, 23);
    case Kind::Grey: return GreyRamp(37, 23);
    case Kind::FewColours: return FewColours(37, 23);
    case Kind::BlackWhite: return BlackWhite(37, 23);
    }
    return cv::Mat();
}

class RoundTripTest : public testing::TestWithParam<RoundTrip> {};

} // namespace

TEST_P(RoundTripTest, SaveThenOpenGivesThePixelsBack)
{
    const RoundTrip& c = GetParam();
    const cv::Mat source = Fixture(c.kind);
    const LqImage picture(source, IMAGE_FORMAT_BMP);
    const QString path = testsupport::TempRoot() + "/round." + c.ext;

    CImageEngine* engine = CImageEngine::Create();
    ASSERT_NE(engine, nullptr);
    ASSERT_TRUE(engine->SaveImage(&picture, path)) << engine->GetLastSaveError().toStdString();
    ASSERT_TRUE(engine->OpenImage(path, TRUE)) << c.ext;
    const LqImage back = engine->GetCurrentImage();
    EXPECT_EQ(back.GetType(), c.formatId);
    ASSERT_EQ(back.GetWidth(), source.cols);
    ASSERT_EQ(back.GetHeight(), source.rows);

    // Grey and bi-level sources may come back as colour: compare as colour then.
    cv::Mat expected = source;
    cv::Mat actual = back.Pixels();
    if (expected.channels() != actual.channels()) {
        if (expected.channels() == 1) cv::merge(std::vector<cv::Mat>{expected, expected, expected}, expected);
        if (actual.channels() == 1) cv::merge(std::vector<cv::Mat>{actual, actual, actual}, actual);
    }
    if (c.meanTolerance == 0)
        EXPECT_EQ(MaxDifference(expected, actual), 0) << c.ext;
    else
        EXPECT_LE(MeanDifference(expected, actual), c.meanTolerance) << c.ext;
    CImageEngine::Destroy(engine);
}

INSTANTIATE_TEST_SUITE_P(EveryWritableRow, RoundTripTest, testing::ValuesIn(kRoundTrips),
                         [](const testing::TestParamInfo<RoundTrip>& info) { return std::string(info.param.ext); });

namespace {
class DamagedFileTest : public testing::TestWithParam<RoundTrip> {};
}

TEST_P(DamagedFileTest, TruncatedAndGarbageFilesFailCleanly)
{
    const RoundTrip& c = GetParam();
    const QString path = testsupport::TempRoot() + "/whole." + c.ext;
    const LqImage picture(Fixture(c.kind));
    ASSERT_TRUE(picture.Save(path, c.formatId)) << picture.GetLastError().toStdString();
    const QByteArray whole = ReadBytes(path);
    ASSERT_GT(whole.size(), 16);

    CImageEngine* engine = CImageEngine::Create();
    ASSERT_TRUE(engine->OpenImage(path, FALSE));

    // Half a PGX opens with the rows it holds, as ImageMagick shows it (its decoder
    // reports the early end after making the picture); half of any other file
    // leaves no picture.
    const bool cutOpens = c.formatId == IMAGE_FORMAT_PGX;
    const QString cut = testsupport::TempRoot() + "/cut." + c.ext;
    ASSERT_TRUE(WriteBytes(cut, whole.left(whole.size() / 2)));
    EXPECT_EQ(bool(engine->OpenImage(cut, TRUE)), cutOpens) << c.ext << ": half a file";
    EXPECT_EQ(bool(engine->HasImage()), cutOpens);

    const QString header = testsupport::TempRoot() + "/header." + c.ext;
    ASSERT_TRUE(WriteBytes(header, whole.left(12)));
    EXPECT_FALSE(engine->OpenImage(header, TRUE)) << c.ext << ": a bare header opened";

    QByteArray noise(4096, '\0');
    QRandomGenerator rng(1234);
    for (char& b : noise) b = static_cast<char>(rng.bounded(256));
    const QString garbage = testsupport::TempRoot() + "/garbage." + c.ext;
    ASSERT_TRUE(WriteBytes(garbage, noise));
    EXPECT_FALSE(engine->OpenImage(garbage, TRUE)) << c.ext << ": noise opened";

    const QString empty = testsupport::TempRoot() + "/empty." + c.ext;
    ASSERT_TRUE(WriteBytes(empty, QByteArray()));
    EXPECT_FALSE(engine->OpenImage(empty, TRUE));

    LqImage direct;
    EXPECT_EQ(direct.Load(cut, c.formatId), cutOpens);
    EXPECT_EQ(direct.IsValid(), cutOpens);
    EXPECT_EQ(direct.GetLastError().isEmpty(), cutOpens);
    CImageEngine::Destroy(engine);
}

INSTANTIATE_TEST_SUITE_P(EveryWritableRow, DamagedFileTest, testing::ValuesIn(kRoundTrips),
                         [](const testing::TestParamInfo<RoundTrip>& info) { return std::string(info.param.ext); });

TEST(Codecs, ReadOnlyFormatsRejectGarbage)
{
    const char* exts[] = {"wmf", "jbg"};
    for (const char* ext : exts) {
        const QString path = testsupport::TempRoot() + "/noise." + ext;
        QByteArray noise(2048, '\x5A');
        ASSERT_TRUE(WriteBytes(path, noise));
        LqImage image;
        EXPECT_FALSE(image.Load(path, FindType(ext))) << ext;
    }
}

TEST(Codecs, JbigHeaderClaimingAHugePictureIsRefused)
{
    // A small bi-level picture opens; the same file with its header claiming a
    // picture of billions of pixels is refused with a message, and the program goes on.
    const QString path = testsupport::TempRoot() + "/bilevel.jbg";
    const LqImage picture(BlackWhite(40, 30));
    ASSERT_TRUE(picture.Save(path, IMAGE_FORMAT_JBG)) << picture.GetLastError().toStdString();
    const QByteArray bytes = ReadBytes(path);
    ASSERT_GE(bytes.size(), 20);
    CImageEngine* engine = CImageEngine::Create();
    EXPECT_TRUE(engine->OpenImage(path, TRUE));

    struct Claim {
        quint32 width, height;
        quint8 planes;
    };
    const Claim claims[] = {{0x7FFFFFFF, 0x7FFFFFFF, 1}, {1728, 0x7FFFFFFF, 1}, {0x00FF0000, 0xDB070000, 77}};
    for (const Claim& c : claims) {
        QByteArray claimed = bytes;
        claimed[2] = char(c.planes);
        for (int i = 0; i < 4; ++i) {
            claimed[4 + i] = char(c.width >> (24 - 8 * i));
            claimed[8 + i] = char(c.height >> (24 - 8 * i));
        }
        const QString huge = testsupport::TempRoot() + "/huge.jbg";
        ASSERT_TRUE(WriteBytes(huge, claimed));
        LqImage image;
        EXPECT_FALSE(image.Load(huge, IMAGE_FORMAT_JBG)) << c.width << "x" << c.height;
        EXPECT_TRUE(image.GetLastError().contains("too large")) << image.GetLastError().toStdString();
        EXPECT_FALSE(engine->OpenImage(huge, TRUE));
        EXPECT_FALSE(engine->HasImage());
    }
    CImageEngine::Destroy(engine);
}

// Small files whose headers claim pictures of hundreds of megapixels or gigabytes
// of samples are refused from the header, with the size, before any decoder sizes a
// buffer by the claim: opening them leaves the process's peak memory where it was.
namespace {

QByteArray TgaHeaderOnly(quint16 width, quint16 height)
{
    QByteArray b("\0\0\x02", 3); // no identifier, no colour map, true colour
    b += QByteArray(9, '\0');     // colour map spec, origin
    crafted::PutLe16(b, width);
    crafted::PutLe16(b, height);
    b.append('\x18').append('\0'); // 24 bits, bottom-up
    return b + QByteArray(16, '\0');
}

QByteArray PcxHeaderOnly(quint16 width, quint16 height)
{
    QByteArray b("\x0A\x05\x01\x08", 4); // version 5, run-length coded, 8 bits
    for (quint16 v : {quint16(0), quint16(0), quint16(width - 1), quint16(height - 1), quint16(72), quint16(72)})
        crafted::PutLe16(b, v);
    b += QByteArray(48 + 1, '\0'); // palette, reserved
    b.append('\x03');              // planes
    crafted::PutLe16(b, width);     // bytes per plane row
    b += QByteArray(128 - b.size(), '\0');
    return b + QByteArray(16, '\0');
}

// A GIF whose one picture is larger than its screen.
QByteArray GifFrameOnly(quint16 screenWidth, quint16 screenHeight, quint16 width, quint16 height)
{
    QByteArray b("GIF89a");
    crafted::PutLe16(b, screenWidth);
    crafted::PutLe16(b, screenHeight);
    b.append('\0').append('\0').append('\0');
    b.append('\x2C');
    crafted::PutLe16(b, 0);
    crafted::PutLe16(b, 0);
    crafted::PutLe16(b, width);
    crafted::PutLe16(b, height);
    b.append('\0').append('\x02').append('\x02').append('\x4C').append('\x01').append('\0');
    return b.append('\x3B');
}

QByteArray IcoOfPng(const QByteArray& png)
{
    QByteArray b("\0\0\x01\0\x01\0", 6);
    b.append('\0').append('\0').append('\0').append('\0');
    crafted::PutLe16(b, 1);
    crafted::PutLe16(b, 32);
    crafted::PutLe32(b, quint32(png.size()));
    crafted::PutLe32(b, 22);
    return b + png;
}

QByteArray MngHeaderOnly(quint32 width, quint32 height)
{
    QByteArray mhdr;
    for (quint32 v : {width, height, 1u, 0u, 0u, 0u, 1u}) crafted::PutBe32(mhdr, v);
    return QByteArray("\x8AMNG\r\n\x1A\n", 8) + crafted::PngChunk("MHDR", mhdr) + crafted::PngChunk("MEND", QByteArray());
}

} // namespace

TEST(Codecs, HugeClaimsAreRefusedFromTheHeaderBeforeDecoding)
{
    struct Claim {
        const char* name;
        QByteArray bytes;
        const char* size;
    };
    const Claim claims[] = {
        {"rgba16.png", crafted::PngHeaderOnly(32767, 32767, 16, 6), "32767 x 32767"},
        {"rgb8.png", crafted::PngHeaderOnly(30000, 30000, 8, 2), "30000 x 30000"},
        {"grey8.png", crafted::PngHeaderOnly(20000, 20000, 8, 0), "20000 x 20000"},
        {"rgba16.tif", crafted::TiffHeaderOnly(32767, 32767, 16, 4), "32767 x 32767"},
        {"rgb8.tif", crafted::TiffHeaderOnly(30000, 30000, 8, 3), "30000 x 30000"},
        {"rgb24.bmp", crafted::BmpHeaderOnly(30000, 30000, 24), "30000 x 30000"},
        {"topdown32.bmp", crafted::BmpHeaderOnly(20000, -20000, 32), "20000 x 20000"},
        // Formats Magick++ alone decodes, each by its coder's own header: its pixel
        // cache alone would take 8 bytes a pixel.
        {"claims.tga", TgaHeaderOnly(20000, 20000), "20000 x 20000"},
        {"claims.pcx", PcxHeaderOnly(20000, 20000), "20000 x 20000"},
        {"claims.wbmp", QByteArray("\0\0\x81\x9C\x20\x81\x9C\x20", 8) + QByteArray(16, '\0'), "20000 x 20000"},
        {"frame.gif", GifFrameOnly(1, 1, 20000, 20000), "20000 x 20000"},
        {"png-inside.ico", IcoOfPng(crafted::PngHeaderOnly(20000, 20000, 8, 6)), "20000 x 20000"},
        {"claims.mng", MngHeaderOnly(20000, 20000), "20000 x 20000"},
        {"claims.pgx", QByteArray("PG ML + 8 20000 20000\n") + QByteArray(16, '\0'), "20000 x 20000"},
        {"claims.jpc", crafted::J2kHeaderOnly(20000, 20000, 1), "20000 x 20000"},
    };
    const bool peakResets = crafted::ResetPeakResident();
    const qint64 peakBefore = crafted::PeakResidentKiB();
    CImageEngine* engine = CImageEngine::Create();
    for (const Claim& c : claims) {
        SCOPED_TRACE(c.name);
        const QString path = testsupport::TempRoot() + "/" + c.name;
        ASSERT_TRUE(crafted::WriteFile(path, c.bytes));
        LqImage image;
        EXPECT_FALSE(image.Load(path, FindType(FindExtension(path))));
        const QString told = image.GetLastError();
        EXPECT_TRUE(told.contains("too large to open") && told.contains(c.size)) << told.toStdString();
        EXPECT_FALSE(engine->OpenImage(path, TRUE));
        EXPECT_EQ(engine->GetLastOpenError(), told);
    }
    CImageEngine::Destroy(engine);
    // The refusals together cost less than one decoder buffer of the smallest claim
    // (1.2 GB): the checks read headers only.
    const qint64 grownKiB = crafted::PeakResidentKiB() - peakBefore;
    EXPECT_LT(grownKiB, 64 * 1024) << (peakResets ? "" : "(peak not reset: growth since the start)");
}

// The header readers give every readable format's size, as written by its encoder.
TEST(Codecs, HeadersGiveThePictureSize)
{
    const struct {
        const char* ext;
        bool grey;
    } files[] = {{"png", false}, {"tif", false}, {"bmp", false}, {"jpg", false}, {"jpg", true},
                 {"gif", false}, {"ppm", false}, {"pgm", true},  {"ras", false}, {"jp2", false},
                 {"j2k", false}};
    for (const auto& f : files) {
        SCOPED_TRACE(testing::Message() << f.ext << (f.grey ? " grey" : ""));
        const QString path = testsupport::TempRoot() + "/header." + f.ext;
        const LqImage picture(f.grey ? GreyRamp(37, 23) : ColourRamp(37, 23));
        ASSERT_TRUE(picture.Save(path, FindType(f.ext))) << picture.GetLastError().toStdString();
        PictureHeader header;
        ASSERT_TRUE(ReadPictureHeader(path, FindType(f.ext), header));
        EXPECT_EQ(header.width, 37);
        EXPECT_EQ(header.height, 23);
        EXPECT_TRUE(FitsOpenBudget(header));
    }
}

// The largest pictures within the limits still open; one pixel more a side does not.
TEST(Codecs, PicturesUpToTheLimitsOpen)
{
    struct Case {
        quint32 width, height;
        int depth, colourType;
        bool opens;
    };
    // 16384 x 16384 grey is 2^28 pixels of one byte; 8192 x 8192 16-bit RGBA is
    // 512 MiB of samples.
    const Case cases[] = {
        {16384, 16384, 8, 0, true}, {16385, 16384, 8, 0, false},
        {8192, 8192, 16, 6, true},  {8192, 8193, 16, 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " depth " << c.depth);
        const QString path = testsupport::TempRoot() + "/limit.png";
        ASSERT_TRUE(crafted::WriteFile(path, crafted::PngHeaderOnly(c.width, c.height, c.depth, c.colourType)));
        LqImage image;
        image.Load(path, IMAGE_FORMAT_PNG);
        // The file holds one row of data: a picture within the limits is refused by
        // its decoder as damaged, never as too large.
        EXPECT_EQ(image.GetLastError().contains("too large"), !c.opens) << image.GetLastError().toStdString();
    }
}

TEST(Codecs, EmfFailsWithAClearMessage)
{
    const QString path = testsupport::TempRoot() + "/drawing.emf";
    ASSERT_TRUE(WriteBytes(path, QByteArray(256, '\x01')));
    LqImage image;
    EXPECT_FALSE(image.Load(path, FindType("emf")));
    EXPECT_TRUE(image.GetLastError().contains("EMF")) << image.GetLastError().toStdString();
    CImageEngine* engine = CImageEngine::Create();
    EXPECT_FALSE(engine->OpenImage(path, TRUE));
    CImageEngine::Destroy(engine);
}

TEST(Codecs, MagickNeverReadsTheNameAsInstructions)
{
    // A name Magick++ would take as a format prefix and a frame selector: fed as
    // bytes with an explicit format, the file is read as what its extension says.
    const QString path = testsupport::TempRoot() + "/png:shot[0].gif";
    const LqImage picture(FewColours(9, 5));
    ASSERT_TRUE(picture.Save(path, IMAGE_FORMAT_GIF)) << picture.GetLastError().toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.read(3), QByteArray("GIF"));
    f.close();
    LqImage back;
    ASSERT_TRUE(back.Load(path, IMAGE_FORMAT_GIF)) << back.GetLastError().toStdString();
    EXPECT_EQ(back.GetWidth(), 9);
}

TEST(Codecs, PngWithAlphaKeepsItsAlphaPlane)
{
    const QString path = testsupport::TempRoot() + "/alpha.png";
    LqImage picture(ColourRamp(8, 6));
    cv::Mat alpha(6, 8, CV_8UC1, cv::Scalar(77));
    ASSERT_TRUE(picture.SetAlpha(alpha));
    ASSERT_TRUE(picture.Save(path, IMAGE_FORMAT_PNG));
    LqImage back;
    ASSERT_TRUE(back.Load(path, IMAGE_FORMAT_PNG));
    ASSERT_TRUE(back.HasAlpha());
    EXPECT_EQ(back.Alpha().at<uchar>(3, 3), 77);
    EXPECT_EQ(back.GetBpp(), 24);
    EXPECT_EQ(MaxDifference(back.Pixels(), picture.Pixels()), 0);
}

TEST(Codecs, SixteenBitSamplesLoadAsHighByteWithTheirDepth)
{
    const QString path = testsupport::TempRoot() + "/deep.png";
    cv::Mat deep(4, 5, CV_16UC3, cv::Scalar(0x1234, 0xABCD, 0x00FF));
    // Written by OpenCV directly: a 48-bit PNG.
    LqImage loaded;
    {
        ASSERT_TRUE(cv::imwrite(QFile::encodeName(path).toStdString(), deep));
    }
    ASSERT_TRUE(loaded.Load(path, IMAGE_FORMAT_PNG));
    EXPECT_EQ(loaded.GetBpp(), 24);
    EXPECT_EQ(loaded.GetSourceBpp(), 48);
    const cv::Vec3b px = loaded.Pixels().at<cv::Vec3b>(0, 0);
    EXPECT_EQ(px[0], 0x12);
    EXPECT_EQ(px[1], 0xAB);
    EXPECT_EQ(px[2], 0x00);
    EXPECT_FALSE(loaded.Source16().empty());
    // Any change of the pixels drops the kept samples.
    LqImage copy = loaded;
    copy.MutablePixels().at<cv::Vec3b>(0, 0) = cv::Vec3b(1, 2, 3);
    EXPECT_TRUE(copy.Source16().empty());
    EXPECT_FALSE(loaded.Source16().empty());
    EXPECT_EQ(loaded.Pixels().at<cv::Vec3b>(0, 0)[0], 0x12); // the copy did not write through
}

TEST(Codecs, PngChunkLongerThanTheFileFailsAtOnce)
{
    // A text chunk claiming two gigabytes in a file of a few hundred bytes: libpng
    // would allocate and clear that much before it notices.
    const QString path = testsupport::TempRoot() + "/long-chunk.png";
    ASSERT_TRUE(LqImage(FewColours(12, 8)).Save(path, IMAGE_FORMAT_PNG));
    QByteArray bytes = ReadBytes(path);
    const QByteArray text("\x7B\x00\x00\x25tEXtdate\0x", 14);
    bytes.insert(bytes.size() - 12, text);
    ASSERT_TRUE(WriteBytes(path, bytes));
    LqImage image;
    EXPECT_FALSE(image.Load(path, IMAGE_FORMAT_PNG));
    // Refused before decoding, with its own message.
    EXPECT_TRUE(image.GetLastError().contains("PNG file is damaged")) << image.GetLastError().toStdString();
}

TEST(Codecs, MissingFileFails)
{
    LqImage image;
    EXPECT_FALSE(image.Load(testsupport::TempRoot() + "/nothing.bmp", IMAGE_FORMAT_BMP));
    EXPECT_FALSE(image.GetLastError().isEmpty());
}

TEST(Codecs, FailedSaveLeavesTheOldFileInPlace)
{
    const QString path = testsupport::TempRoot() + "/keep.ico";
    ASSERT_TRUE(WriteBytes(path, "old content"));
    const LqImage tooBig(ColourRamp(300, 10)); // icons stop at 256 pixels
    EXPECT_FALSE(tooBig.Save(path, IMAGE_FORMAT_ICO));
    EXPECT_EQ(ReadBytes(path), QByteArray("old content"));
}

namespace {

// A 24-bit Sun raster written byte by byte: eight big-endian header words, then the
// rows, each padded to an even length. Sample bytes of pixel (x, y): x + 10, y + 100,
// 200, stored in this order.
QByteArray SunRaster24(int width, int height, quint32 type)
{
    QByteArray file;
    auto word = [&file](quint32 v) {
        for (int shift = 24; shift >= 0; shift -= 8) file.append(static_cast<char>((v >> shift) & 0xFF));
    };
    const int rowBytes = (width * 3 + 1) / 2 * 2;
    word(0x59A66A95);
    word(static_cast<quint32>(width));
    word(static_cast<quint32>(height));
    word(24);
    word(static_cast<quint32>(rowBytes * height));
    word(type);
    word(0); // no colour map
    word(0);
    for (int y = 0; y < height; ++y) {
        QByteArray row(rowBytes, '\0');
        for (int x = 0; x < width; ++x) {
            row[3 * x] = static_cast<char>(x + 10);
            row[3 * x + 1] = static_cast<char>(y + 100);
            row[3 * x + 2] = static_cast<char>(200);
        }
        file += row;
    }
    return file;
}

} // namespace

TEST(Codecs, SunRasterInEitherByteOrderOpens)
{
    // Type 1 stores blue, green, red; type 3 (as common converters write it) red,
    // green, blue. Odd width: every row carries a pad byte.
    struct Case {
        quint32 type;
        bool bytesAreRgb;
    };
    for (const Case c : {Case{1, false}, Case{3, true}}) {
        const QString path = testsupport::TempRoot() + QStringLiteral("/type%1.ras").arg(c.type);
        ASSERT_TRUE(WriteBytes(path, SunRaster24(5, 3, c.type)));
        LqImage image;
        ASSERT_TRUE(image.Load(path, FindType("ras"))) << c.type << ": " << image.GetLastError().toStdString();
        ASSERT_EQ(image.GetWidth(), 5);
        ASSERT_EQ(image.GetHeight(), 3);
        EXPECT_EQ(image.GetBpp(), 24);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 5; ++x) {
                const cv::Vec3b stored(static_cast<uchar>(x + 10), static_cast<uchar>(y + 100), 200);
                const cv::Vec3b bgr = c.bytesAreRgb ? cv::Vec3b(stored[2], stored[1], stored[0]) : stored;
                EXPECT_EQ(image.Pixels().at<cv::Vec3b>(y, x), bgr) << "type " << c.type << " at " << x << "," << y;
            }
        }

        CImageEngine* engine = CImageEngine::Create();
        EXPECT_TRUE(engine->OpenImage(path, TRUE)) << c.type;
        EXPECT_EQ(engine->GetCurrentImage().GetType(), IMAGE_FORMAT_RAS);
        CImageEngine::Destroy(engine);
    }
}

TEST(Codecs, TiffThatImgcodecsRefusesOpensThroughMagick)
{
    // 4-bit grey samples, which imgcodecs does not take: pixels 0x5 and 0xA alternate.
    const QString path = testsupport::TempRoot() + "/nibbles.tif";
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    ASSERT_NE(tif, nullptr);
    const int w = 6, h = 2;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 4);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    std::vector<uint8_t> row(w / 2, 0x5A);
    for (int y = 0; y < h; ++y) ASSERT_GE(TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0), 0);
    TIFFClose(tif);

    CImageEngine* engine = CImageEngine::Create();
    ASSERT_TRUE(engine->OpenImage(path, TRUE));
    const LqImage image = engine->GetCurrentImage();
    ASSERT_EQ(image.GetWidth(), w);
    ASSERT_EQ(image.GetBpp(), 8);
    EXPECT_EQ(image.Pixels().at<uchar>(1, 0), 0x55); // 5 of 15
    EXPECT_EQ(image.Pixels().at<uchar>(1, 1), 0xAA); // 10 of 15
    ImageFileInfo info;
    engine->GetImageFileInfo(info);
    EXPECT_EQ(info.bitsPerPixel, 4);

    // libtiff's messages on this thread afterwards (a damaged TIFF, a high-depth save)
    // are handled safely.
    const QString cut = testsupport::TempRoot() + "/cut.tif";
    const LqImage colour(ColourRamp(9, 7));
    ASSERT_TRUE(colour.Save(path, IMAGE_FORMAT_TIF));
    ASSERT_TRUE(WriteBytes(cut, ReadBytes(path).left(40)));
    EXPECT_FALSE(engine->OpenImage(cut, TRUE));
    EXPECT_EQ(engine->SaveImage(&colour, testsupport::TempRoot() + "/missing/x.tif"), FALSE);
    ASSERT_TRUE(engine->OpenImage(path, TRUE));
    EXPECT_EQ(MaxDifference(engine->GetCurrentImage().Pixels(), colour.Pixels()), 0);
    CImageEngine::Destroy(engine);
}

// Pictures Magick++ decodes while reporting a fault (ImageMagick's own tools show
// them): they open with the pixels the decoder made; a report that leaves no picture
// still refuses the file.
namespace {

QByteArray Le(std::initializer_list<std::pair<quint32, int>> fields)
{
    QByteArray out;
    for (const auto& [value, bytes] : fields)
        for (int i = 0; i < bytes; ++i) out.append(char((value >> (8 * i)) & 0xFF));
    return out;
}

// OS/2 1.x bitmap, 4 x 2, 24-bit, every pixel blue 10 green 20 red 30; `claimed` is
// the file length its header states, `trailing` bytes follow the pixels.
QByteArray Os2Bitmap(int claimedExtra, int trailing)
{
    const QByteArray row = QByteArray("\x0A\x14\x1E\x0A\x14\x1E\x0A\x14\x1E\x0A\x14\x1E", 12);
    const QByteArray pixels = row + row;
    const quint32 offset = 14 + 12;
    return "BM" + Le({{offset + quint32(pixels.size() + claimedExtra), 4}, {0, 4}, {offset, 4}}) +
           Le({{12, 4}, {4, 2}, {2, 2}, {1, 2}, {24, 2}}) + pixels + QByteArray(trailing, '\0');
}

// 8-bit run-length bitmap, 4 x 4, palette red and green: the bottom row (the first
// coded) is green, then the data stops.
QByteArray RleBitmapCutShort()
{
    const QByteArray palette("\x00\x00\xFF\x00\x00\xFF\x00\x00", 8);
    const QByteArray runs("\x04\x01\x00\x00", 4);
    const quint32 offset = 14 + 40 + 8;
    return "BM" + Le({{offset + quint32(runs.size()), 4}, {0, 4}, {offset, 4}}) +
           Le({{40, 4}, {4, 4}, {4, 4}, {1, 2}, {8, 2}, {1, 4}, {quint32(runs.size()), 4}, {0, 4}, {0, 4}, {2, 4},
               {0, 4}}) +
           palette + runs;
}

// Colour-mapped TGA, 4 x 2, top-down, map blue and green; pixels index 0 1 2 3 and
// 1 0 3 2, so half of them point past the map.
QByteArray TgaIndexPastMap()
{
    const QByteArray header = Le({{0, 1}, {1, 1}, {1, 1}, {0, 2}, {2, 2}, {24, 1}, {0, 2}, {0, 2}, {4, 2}, {2, 2},
                                  {8, 1}, {0x20, 1}});
    return header + QByteArray("\xFF\x00\x00\x00\xFF\x00", 6) + QByteArray("\x00\x01\x02\x03\x01\x00\x03\x02", 8);
}

struct ReportedPicture {
    const char* name;
    const char* ext;
    QByteArray (*bytes)();
    int width; // 0: refused
    int height;
    // Expected blue, green, red at (x, y) of the opened picture, top row 0.
    std::vector<std::pair<cv::Point, cv::Vec3b>> pixels;
};

const ReportedPicture kReportedPictures[] = {
    {"Os2LengthShorterThanFile", "bmp", [] { return Os2Bitmap(0, 6); }, 4, 2,
     {{{0, 0}, {10, 20, 30}}, {{3, 1}, {10, 20, 30}}}},
    {"RleBitmapCutShort", "bmp", RleBitmapCutShort, 4, 4, {{{0, 3}, {0, 255, 0}}, {{3, 3}, {0, 255, 0}}}},
    {"TgaIndexPastColourMap", "tga", TgaIndexPastMap, 4, 2,
     {{{0, 0}, {255, 0, 0}}, {{1, 0}, {0, 255, 0}}, {{2, 0}, {255, 0, 0}}, {{0, 1}, {0, 255, 0}}}},
    // A header claiming more than the file holds leaves no picture.
    {"Os2LengthBeyondFile", "bmp", [] { return Os2Bitmap(4, 0); }, 0, 0, {}},
};

class ReportedPictureTest : public testing::TestWithParam<ReportedPicture> {};

} // namespace

TEST_P(ReportedPictureTest, OpensWhatTheDecoderMadeAndRefusesWhatLeftNothing)
{
    const ReportedPicture& c = GetParam();
    const QString path = testsupport::TempRoot() + "/reported." + c.ext;
    ASSERT_TRUE(WriteBytes(path, c.bytes()));
    CImageEngine* engine = CImageEngine::Create();
    const bool opened = engine->OpenImage(path, TRUE);
    if (c.width == 0) {
        EXPECT_FALSE(opened);
        EXPECT_FALSE(engine->HasImage());
        LqImage direct;
        EXPECT_FALSE(direct.Load(path, c.ext == std::string("tga") ? IMAGE_FORMAT_TGA : IMAGE_FORMAT_BMP));
        EXPECT_FALSE(direct.GetLastError().isEmpty());
    } else {
        ASSERT_TRUE(opened);
        int width = 0, height = 0;
        engine->GetImageSize(width, height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        const cv::Mat pixels = engine->GetCurrentImage().Pixels();
        ASSERT_EQ(pixels.type(), CV_8UC3);
        for (const auto& [at, bgr] : c.pixels)
            EXPECT_EQ(pixels.at<cv::Vec3b>(at), bgr) << "at " << at.x << "," << at.y;
    }
    CImageEngine::Destroy(engine);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReportedPictureTest, testing::ValuesIn(kReportedPictures),
                         [](const testing::TestParamInfo<ReportedPicture>& info) { return std::string(info.param.name); });
