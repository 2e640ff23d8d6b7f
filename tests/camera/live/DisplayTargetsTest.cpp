// Display targets: region of interest mapping, drawing target changes, show
// rectangle and the comparison image record.
#include "LiveRig.h"

#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using testsupport::WaitUntil;

// Checks what part of the frame is shown and where it is drawn, by driving a LiveRig through its
// manager. A dragged window rectangle goes into CropImage, is mapped to frame pixels and comes
// back through GetShowRect, GetImageSize and the region buffer's size; RestoreImage returns to the
// whole frame. Cropping needs an open stream and is refused while a recorder is being fed. The
// remaining tests switch the drawing surface during and after a stream, and check how the
// comparison image's record is replaced, refused and reused.
bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(DisplayTargets, RegionOfInterestMapping)
{
    struct Case {
        const char* what;
        RECT window;   // the preview surface's client rectangle
        RECT dragged;  // in the preview's coordinates
        RECT expected; // in frame pixels
    };
    // The frame is 1280 by 1024, so a window 640 wide gives the factor 2. Dragging 11 to 16 gives
    // 22 to 32, a width of 10; that is 2 mod 4, so left moves to 20. At the left edge 0 to 10 has
    // no room there and becomes 0 to 12. In the last two cases the width alone sets the factor: a
    // window 320 wide gives 4, so y 200 becomes 800 and 300 becomes 1200, cut to 1024.
    const Case cases[] = {
        {"half-size window", {0, 0, 640, 512}, {101, 51, 301, 151}, {202, 102, 602, 302}},
        {"dragged backwards", {0, 0, 640, 512}, {301, 151, 101, 51}, {202, 102, 602, 302}},
        {"width 2 mod 4 grows left", {0, 0, 640, 512}, {11, 10, 16, 20}, {20, 20, 32, 40}},
        {"width 2 mod 4 at the left edge grows right", {0, 0, 640, 512}, {0, 10, 5, 20}, {0, 20, 12, 40}},
        {"partly outside is clamped", {0, 0, 640, 512}, {-50, -20, 100, 40}, {0, 0, 200, 80}},
        {"beyond the right edge", {0, 0, 640, 512}, {600, 500, 900, 900}, {1200, 1000, 1280, 1024}},
        {"one factor for both directions", {0, 0, 640, 256}, {100, 10, 200, 20}, {200, 20, 400, 40}},
        {"one factor in a taller window, bottom kept in the frame", {0, 0, 320, 512}, {10, 200, 30, 300},
         {40, 800, 120, 1024}},
    };
    LiveRig rig(1280, 1024);
    ASSERT_EQ(rig.Open(640, 512), OSCU_OK);
    for (const Case& c : cases) {
        // Starts each case from the whole frame, so its result cannot depend on the region the
        // previous case left behind.
        rig.mgr->RestoreImage();
        // Set before cropping, because the factor is taken from the surface's client rectangle.
        rig.surface->SetClientRect(c.window);
        ASSERT_EQ(rig.mgr->CropImage(&c.dragged), OSCU_OK) << c.what;
        RECT got{};
        rig.mgr->GetShowRect(&got);
        EXPECT_TRUE(SameRect(got, c.expected))
            << c.what << ": " << got.left << "," << got.top << "," << got.right << "," << got.bottom;
        EXPECT_TRUE(rig.mgr->Live().RegionOfInterest(nullptr));
        // The region buffer holds 6 bytes per pixel: the first case, 400 by 200, needs 480000. The
        // factors are widened before they are multiplied.
        EXPECT_EQ(rig.mgr->Live().RegionBufferSize(),
                  std::size_t(got.right - got.left) * std::size_t(got.bottom - got.top) * 6);
        int w = 0, h = 0;
        EXPECT_EQ(rig.mgr->GetImageSize(&w, &h), OSCU_OK);
        EXPECT_EQ(w, c.expected.right - c.expected.left);
        EXPECT_EQ(h, c.expected.bottom - c.expected.top);
    }
}

TEST(DisplayTargets, RefusedRegionsChangeNothing)
{
    LiveRig rig(1280, 1024);
    const RECT area{10, 10, 100, 100};
    EXPECT_EQ(rig.mgr->CropImage(&area), OSCU_ERROR) << "no stream yet";
    EXPECT_FALSE(rig.mgr->Live().RegionOfInterest(nullptr));
    ASSERT_EQ(rig.Open(640, 512), OSCU_OK);
    EXPECT_EQ(rig.mgr->CropImage(nullptr), OSCU_ERROR);
    // An accepted region first, so the refusals below have something to preserve.
    ASSERT_EQ(rig.mgr->CropImage(&area), OSCU_OK);
    RECT kept{};
    rig.mgr->GetShowRect(&kept);

    // A running recording keeps its region: every frame of its file has one size.
    CountingRecorder recorder;
    // Feeding a recorder is what counts as a running recording; from here until StopFeeding both
    // CropImage and RestoreImage are refused.
    rig.mgr->Live().StartFeeding(&recorder);
    // Differs from the region in force, so an accepted crop would show up in the comparison with
    // kept.
    const RECT other{0, 0, 320, 256};
    EXPECT_EQ(rig.mgr->CropImage(&other), OSCU_ERROR);
    EXPECT_EQ(rig.mgr->RestoreImage(), OSCU_ERROR);
    RECT now{};
    rig.mgr->GetShowRect(&now);
    EXPECT_TRUE(SameRect(now, kept));
    EXPECT_TRUE(rig.mgr->Live().RegionOfInterest(nullptr));
    // Must come before RestoreImage, which succeeds again once nothing is being fed, and before
    // the local recorder goes out of scope.
    rig.mgr->Live().StopFeeding();

    EXPECT_EQ(rig.mgr->RestoreImage(), OSCU_OK);
    RECT whole{};
    rig.mgr->GetShowRect(&whole);
    EXPECT_TRUE(SameRect(whole, RECT{0, 0, 1280, 1024}));
    int w = 0, h = 0;
    EXPECT_EQ(rig.mgr->GetImageSize(&w, &h), 1);
    EXPECT_EQ(w, 1280);
}

// A rectangle that clamps to nothing (or maps to no frame pixels) switches the
// region on over what is shown: the region so far, or the whole frame.
TEST(DisplayTargets, ARectangleOfNothingKeepsWhatIsShown)
{
    LiveRig rig(1280, 1024);
    ASSERT_EQ(rig.Open(640, 512), OSCU_OK);
    // Clamped to the 640 by 512 window, the second rectangle runs from 640 to 640 and the third
    // from 0 to 0, so each loses one dimension entirely.
    const RECT nothing[] = {
        {100, 100, 100, 200},   // no width
        {700, 10, 800, 100},    // entirely right of the window
        {10, -90, 100, -10},    // entirely above
    };
    for (const RECT& r : nothing) {
        // Switches the region off, so the check that it is on can only be met by the crop that
        // follows.
        ASSERT_EQ(rig.mgr->RestoreImage(), OSCU_OK);
        EXPECT_EQ(rig.mgr->CropImage(&r), OSCU_OK);
        RECT now{};
        rig.mgr->GetShowRect(&now);
        EXPECT_TRUE(SameRect(now, RECT{0, 0, 1280, 1024}));
        EXPECT_TRUE(rig.mgr->Live().RegionOfInterest(nullptr)) << "switched on";
        EXPECT_EQ(rig.mgr->Live().RegionBufferSize(), std::size_t(1280) * 1024 * 6);
    }
    const RECT area{10, 10, 100, 100};
    ASSERT_EQ(rig.mgr->CropImage(&area), OSCU_OK);
    RECT kept{};
    rig.mgr->GetShowRect(&kept);
    for (const RECT& r : nothing) {
        // No restore in this loop: the region from area, frame pixels 20 to 200 in both
        // directions, is in force and must come through all three unchanged.
        EXPECT_EQ(rig.mgr->CropImage(&r), OSCU_OK);
        RECT now{};
        rig.mgr->GetShowRect(&now);
        EXPECT_TRUE(SameRect(now, kept));
        EXPECT_TRUE(rig.mgr->Live().RegionOfInterest(nullptr));
    }
    // Less than a pixel pair of the frame: the region stays.
    LiveRig small(64, 48);
    // A frame of 64 by 48 in a window of 640 by 480 puts ten window pixels on one frame pixel.
    ASSERT_EQ(small.Open(640, 480), OSCU_OK);
    const RECT region{0, 0, 400, 400};
    ASSERT_EQ(small.mgr->CropImage(&region), OSCU_OK);
    small.mgr->GetShowRect(&kept);
    // Five window pixels are at most half a frame pixel, so although the rectangle has a size of
    // its own, nothing is left after mapping.
    const RECT speck{300, 300, 305, 305};
    EXPECT_EQ(small.mgr->CropImage(&speck), OSCU_OK);
    RECT now{};
    small.mgr->GetShowRect(&now);
    EXPECT_TRUE(SameRect(now, kept)) << now.left << "," << now.top << "," << now.right << "," << now.bottom;
}

TEST(DisplayTargets, ShowRectAndDrawingTarget)
{
    LiveRig rig(4, 2);
    // The colour arguments come as blue, green, red: 0, 255, 255 is the yellow expected on the
    // surface further down.
    rig.device->FillPictureRow(0, 0, 255, 255);
    rig.device->FillPictureRow(1, 0, 255, 255);
    ASSERT_EQ(rig.Open(40, 20), OSCU_OK);
    // 3 by 1 pixels, a size that neither the frame nor either surface has, so the presented
    // picture's size shows that this rectangle was used.
    const RECT show{5, 5, 8, 6};
    EXPECT_EQ(rig.mgr->SetShowRect(&show), OSCU_OK);
    RECT source{};
    rig.mgr->GetShowRect(&source);
    EXPECT_TRUE(SameRect(source, RECT{0, 0, 4, 2})) << "the source rectangle, not the show rectangle";

    // Frames go to another surface once the target is switched; drawn at the
    // show rectangle's size.
    SurfaceWidget other(&rig.parent, 8, 6);
    EXPECT_EQ(rig.mgr->SetDrawHWnd(other.GetSafeHwnd()), OSCU_OK);
    // Changing the target during a stream must leave it playing.
    EXPECT_EQ(rig.mgr->RunState(), RUN_STATE_PLAYING);
    HDC dc = nullptr;
    // Window and device context describe the same target: setting one is visible through the
    // other.
    rig.mgr->GetDrawHDC(&dc);
    EXPECT_EQ(dc, HdcFromHwnd(other.GetSafeHwnd()));
    // Taken after the switch, so pictures the first surface received earlier do not matter. One
    // more frame must then raise the other surface's count and leave this one alone.
    const int before = rig.surface->presented;
    rig.device->Script({GRAB_FRAME});
    ASSERT_TRUE(WaitUntil([&] { return other.presented > 0; }));
    EXPECT_EQ(rig.surface->presented, before);
    EXPECT_EQ(other.Frame().size(), QSize(3, 1));
    EXPECT_EQ(other.Frame().pixelColor(1, 0), QColor(255, 255, 0));

    // Back to the first one through the device-context pair.
    EXPECT_EQ(rig.mgr->SetDrawHDC(HdcFromHwnd(rig.surface->GetSafeHwnd())), OSCU_OK);
    rig.device->Script({GRAB_FRAME});
    ASSERT_TRUE(WaitUntil([&] { return rig.surface->presented > before; }));
    // With the threads stopped, and again after UnInit, a change of target is still accepted but
    // must not set the stream going.
    rig.mgr->StopThreads(0);
    EXPECT_EQ(rig.mgr->SetDrawHWnd(other.GetSafeHwnd()), OSCU_OK);
    rig.mgr->UnInit();
    EXPECT_EQ(rig.mgr->SetDrawHWnd(other.GetSafeHwnd()), OSCU_OK);
    EXPECT_FALSE(rig.mgr->Live().Running()) << "no restart without a stream";
}

TEST(DisplayTargets, ComparisonImage)
{
    LiveRig rig;
    // There is nothing to display until an image has been set.
    EXPECT_EQ(rig.mgr->SetCmpImageDisplay(1), OSCU_ERROR);
    EXPECT_EQ(rig.mgr->SetComparisonImage(nullptr, 2, 2, 3), OSCU_ERROR);
    // 120000 bytes against 30000, so the second image fits into the first one's block. The fill
    // values 7 and 9 tell which image the block holds.
    const std::vector<BYTE> big(200 * 200 * 3, 7);
    const std::vector<BYTE> small(100 * 100 * 3, 9);
    ASSERT_EQ(rig.mgr->SetComparisonImage(big.data(), 200, 200, 3), OSCU_OK);
    ComparisonParam p;
    rig.mgr->GetComparisonParam(&p);
    // Remembered to find out whether the next image gets a new allocation.
    const BYTE* block = p.data;
    // Setting an image also switches its display on.
    EXPECT_EQ(p.show, 1);
    ASSERT_EQ(rig.mgr->SetComparisonImage(small.data(), 100, 100, 3), OSCU_OK);
    rig.mgr->GetComparisonParam(&p);
    EXPECT_EQ(p.data, block) << "the larger block is reused";
    EXPECT_EQ(p.width, 100);
    EXPECT_EQ(p.height, 100);
    // The last byte of the smaller image, index 29999, shows that it was copied to its end.
    EXPECT_EQ(p.data[100 * 100 * 3 - 1], 9);

    // Sizes that do not describe an image are refused and keep the record.
    for (auto [w, h, b] : {std::tuple{0, 10, 3}, std::tuple{10, -1, 3}, std::tuple{10, 10, 0},
                           std::tuple{0x7fffffff, 0x7fffffff, 4}}) {
        // The buffer holds only 30000 bytes, so a bad size has to be refused before any copying.
        // The last one comes to just under 2 to the power of 64 bytes, too much for a signed
        // 64-bit number; either error code is accepted.
        const int r = rig.mgr->SetComparisonImage(small.data(), w, h, b);
        EXPECT_TRUE(r == OSCU_ERROR || r == OSCU_NO_MEMORY);
        rig.mgr->GetComparisonParam(&p);
        EXPECT_EQ(p.width, 100);
    }
    // Set before another image and before hiding it, because the transparency has to outlast both.
    EXPECT_EQ(rig.mgr->SetTransparency(0.25f), OSCU_OK);
    ASSERT_EQ(rig.mgr->SetComparisonImage(small.data(), 100, 100, 3), OSCU_OK);
    EXPECT_EQ(rig.mgr->SetCmpImageDisplay(0), OSCU_OK);
    rig.mgr->GetComparisonParam(&p);
    EXPECT_EQ(p.show, 0);
    EXPECT_FLOAT_EQ(p.transparency, 0.25f);
}

} // namespace
