// The region of interest picked over the preview: mapped with one factor for both
// directions, a rectangle of nothing keeps what is shown, and a recording keeps the
// region it started with until it ends.
#include "RoadRig.h"

#include <QDir>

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
    ASSERT_TRUE(spy.WaitFor(WM_CAPTURE_SAVED, 1, 20000));
    ASSERT_EQ(OscuraReleaseCapture(), OSCU_OK);
    EXPECT_EQ(OscuraRestoreImage(), OSCU_OK);
    EXPECT_EQ(Text(ShownRect()), Text(RECT{0, 0, 2592, 1944}));
}

} // namespace
