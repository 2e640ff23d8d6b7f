// The region of interest picked over the preview: mapped with one factor for both
// directions, a rectangle of nothing keeps what is shown, and a recording keeps the
// region it started with until it ends.
#include "RoadRig.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <vector>

namespace {

RECT ShownRect()
{
    RECT r{};
    OscuraGetShowRect(&r);
    return r;
}

std::string Text(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

TEST_F(LibraryRoad, ARegionMapsWithOneFactorAndARectangleOfNothingKeepsIt)
{
    ASSERT_TRUE(FindCamera("sensilo:5"));
    ASSERT_TRUE(Stream());
    int w = 0, h = 0;
    ASSERT_EQ(OscuraGetImageSize(&w, &h), OSCU_OK);
    ASSERT_EQ(w, 2592);
    ASSERT_EQ(h, 1944);
    // A quarter of the frame's width, less than a quarter of its height: the width
    // gives the factor, 4.
    surface.SetClientRect(RECT{0, 0, 648, 243});
    const RECT picked{100, 50, 200, 100};
    ASSERT_EQ(OscuraCropImage(&picked), OSCU_OK);
    EXPECT_EQ(Text(ShownRect()), Text(RECT{400, 200, 800, 400}));
    ASSERT_EQ(OscuraGetImageSize(&w, &h), OSCU_OK);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 200);
    ASSERT_TRUE(FramesArrive());
    EXPECT_EQ(surface.Frame().isNull(), false);

    // Outside the preview: accepted, the region stays as it is.
    const RECT outside{700, 10, 800, 100};
    EXPECT_EQ(OscuraCropImage(&outside), OSCU_OK);
    EXPECT_EQ(Text(ShownRect()), Text(RECT{400, 200, 800, 400}));
    ASSERT_EQ(OscuraGetImageSize(&w, &h), OSCU_OK);
    EXPECT_EQ(w, 400) << "the region is still on";

    ASSERT_EQ(OscuraRestoreImage(), OSCU_OK);
    EXPECT_EQ(Text(ShownRect()), Text(RECT{0, 0, 2592, 1944}));
}

TEST_F(LibraryRoad, ARecordingKeepsItsRegionUntilItEnds)
{
    ASSERT_TRUE(FindCamera("sensilo:5"));
    ASSERT_TRUE(Stream());
    surface.SetClientRect(RECT{0, 0, 648, 486});
    const RECT picked{100, 50, 200, 100};
    ASSERT_EQ(OscuraCropImage(&picked), OSCU_OK);
    const RECT region = ShownRect();

    const QString folder = testsupport::TempRoot() + QStringLiteral("/video");
    ASSERT_TRUE(QDir().mkpath(folder));
    CaptureConfig video = Request(folder, QStringLiteral("cells"), CAPTURE_FILE_AVI);
    video.compress = 0x20424944; // "DIB ": uncompressed
    video.isManual = 1;
    spy.Clear();
    ASSERT_EQ(OscuraCapture(&video), OSCU_OK);
    ASSERT_EQ(Mgr().capturing, 1);

    const RECT other{0, 0, 300, 300};
    EXPECT_EQ(OscuraCropImage(&other), OSCU_ERROR);
    EXPECT_EQ(OscuraRestoreImage(), OSCU_ERROR);
    EXPECT_EQ(Text(ShownRect()), Text(region)) << "the recording's frames keep one size";

    ASSERT_EQ(OscuraStopRecording(), OSCU_OK);
    ASSERT_TRUE(spy.WaitFor(WM_CAPTURE_SAVED, 1));
    ASSERT_EQ(OscuraReleaseCapture(), OSCU_OK);
    EXPECT_EQ(OscuraRestoreImage(), OSCU_OK);
    EXPECT_EQ(Text(ShownRect()), Text(RECT{0, 0, 2592, 1944}));
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The pixel rows of a 24-bit BMP in file order (bottom row first), each without its
// padding (an 8-bit grey BMP's pixels as three equal samples), read by hand.
QByteArray BmpRows(const QByteArray& bmp, int* width, int* height)
{
    if (bmp.size() < 54 || !bmp.startsWith("BM")) return {};
    const auto* b = reinterpret_cast<const uchar*>(bmp.constData());
    const quint32 offset = qFromLittleEndian<quint32>(b + 10);
    *width = qFromLittleEndian<qint32>(b + 18);
    *height = qFromLittleEndian<qint32>(b + 22);
    const int bits = qFromLittleEndian<quint16>(b + 28);
    if ((bits != 24 && bits != 8) || *width <= 0 || *height <= 0) return {};
    const int row = *width * bits / 8, padded = (row + 3) / 4 * 4;
    if (bmp.size() < qsizetype(offset) + qsizetype(padded) * *height) return {};
    QByteArray rows;
    for (int y = 0; y < *height; ++y) {
        const char* line = bmp.constData() + offset + qsizetype(y) * padded;
        if (bits == 24) {
            rows.append(line, row);
            continue;
        }
        // A grey camera's 8-bit BMP: each palette entry's grey as three equal samples.
        for (int x = 0; x < *width; ++x) rows.append(3, char(b[54 + 4 * uchar(line[x])]));
    }
    return rows;
}

// A driver camera's RAW capture of a region holds the whole region: the decoded
// rows of the BMP of the same frame, as 16-bit samples whose high bytes are the
// BMP's bytes when the camera delivers 16-bit data. The camera is fed one frame
// over and over, so both captures see the same picture.
TEST_F(LibraryRoad, ADriverCamerasRawRegionHoldsTheWholeRegion)
{
    struct Case {
        const char* camera;
        bool wide;
    } const cases[] = {{"usb:1", false}, {"usb:7", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.camera);
        ASSERT_TRUE(FindCamera(c.camera));
        ASSERT_TRUE(Stream());
        if (c.wide) {
            ASSERT_EQ(OscuraSetDataWide(1), OSCU_OK);
            ASSERT_EQ(Params().dataWide, 1);
        }
        ASSERT_TRUE(FramesArrive(3));
        std::vector<std::uint8_t> raw;
        ASSERT_TRUE(sdksim::RenderRawFrame("usb-1", raw));
        sdksim::FeedFrames("usb-1", {raw});
        ASSERT_TRUE(FramesArrive(3));

        surface.SetClientRect(RECT{0, 0, 320, 240});
        const RECT picked{50, 40, 150, 115};
        ASSERT_EQ(OscuraCropImage(&picked), OSCU_OK);
        const RECT r = ShownRect();
        const int rw = r.right - r.left, rh = r.bottom - r.top;
        ASSERT_GT(rw, 0);
        ASSERT_GT(rh, 0);

        const QString folder = testsupport::TempRoot() + QStringLiteral("/rawregion-%1").arg(c.wide ? 16 : 8);
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(CaptureOne(Request(folder, QStringLiteral("region"), CAPTURE_FILE_BMP)).size(), 1);
        ASSERT_EQ(CaptureOne(Request(folder, QStringLiteral("region"), CAPTURE_FILE_RAW)).size(), 1);
        int bw = 0, bh = 0;
        const QByteArray rows = BmpRows(ReadAll(folder + QStringLiteral("/region.bmp")), &bw, &bh);
        ASSERT_EQ(bw, rw);
        ASSERT_EQ(bh, rh);
        const QByteArray file = ReadAll(folder + QStringLiteral("/region.raw"));
        const int bytesPerSample = c.wide ? 2 : 1;
        std::printf("[ raw region ] %s: %dx%d region, RAW %lld bytes, BMP rows %lld bytes\n", c.camera, rw, rh,
                    static_cast<long long>(file.size()), static_cast<long long>(rows.size()));
        ASSERT_EQ(file.size(), qsizetype(rw) * rh * 3 * bytesPerSample) << "the whole region, three samples a pixel";
        QByteArray high;
        for (qsizetype i = bytesPerSample - 1; i < file.size(); i += bytesPerSample) high.append(file[i]);
        EXPECT_TRUE(high == rows) << "the RAW's samples are the BMP's rows, bottom row first";
        ASSERT_EQ(OscuraRestoreImage(), OSCU_OK);
        OscuraUnInit();
        sdksim::ResetAll();
    }
}

} // namespace
