/*
 * Checks the arithmetic that turns a frame's rectangle, splitter position and pane rectangles into
 * the places of its child windows. Each test starts from the input of one sample frame, changes
 * the mode or size it is about, and compares the result of ComputeFrameLayout with rectangles
 * worked out by hand. No window is created.
 */
#include "FrameLayout.h"

#include <gtest/gtest.h>

namespace {

FrameLayoutInput Input(int w, int h)
{
    FrameLayoutInput in;
    in.frameWindow = RECT{0, 0, w, h};
    in.rightSplitterPos = POINT{221, 40};
    // Where nested splitters with 2-pixel borders put the panes of a 1920 x 1080 frame.
    in.imageArea = RECT{225, 44, 225 + 1650, 44 + 800};
    in.toolColumn = RECT{1876, 44, 1916, 844};
    return in;
}

TEST(FrameLayout, LaysTheLiveWindowsOverTheImageArea)
{
    const FrameLayout l = ComputeFrameLayout(Input(1920, 1080));
    EXPECT_EQ(l.outerCol0, 220);
    // The width less the left column: 1920 - 220 = 1700.
    EXPECT_EQ(l.outerCol1, 1700);
    EXPECT_EQ(l.topRightCol1, 40);
    EXPECT_EQ(l.rightRow1, 164);
    const RECT area{225, 44, 225 + 1650, 44 + 800};
    EXPECT_EQ(l.livePreview, area);
    EXPECT_EQ(l.liveOverlay, area);
    EXPECT_EQ(l.comparisonPane, area);
    EXPECT_EQ(l.multiImage, area);
    EXPECT_EQ(l.liveToolBar, (RECT{1877, 44, 1915, 844})) << "38 wide, inside the tool-bar column";
    // Half as wide as the image area and centred in it, along its bottom 20 pixels: 1650 / 2 =
    // 825, and 225 + 1650 / 4 = 637 rounded down.
    EXPECT_EQ(l.focusMeter, (RECT{637, 824, 637 + 825, 844}));
    EXPECT_EQ(l.leftBar, (RECT{220, 40, 223, 1080}));
    // Relative to the left bar, which is 1080 - 40 = 1040 high.
    EXPECT_EQ(l.leftBarInner, (RECT{0, 1040 - 164 + 30, 3, 1040 - 16}));
    EXPECT_EQ(l.stripBar, (RECT{220, 844, 220 + 1699, 850}));
}

TEST(FrameLayout, TheToolColumnAndTheStripGetTheirSizesExactly)
{
    // The image view's column and row take what the borders and the gap leave.
    EXPECT_EQ(LeadingExtent(1691, 1, 40), 1650);
    // 734 - 164 - 1 = 569; a negative remainder, as in the next two cases, becomes 0.
    EXPECT_EQ(LeadingExtent(734, 1, 164), 569);
    EXPECT_EQ(LeadingExtent(30, 1, 40), 0) << "too narrow: the image view gets nothing";
    EXPECT_EQ(LeadingExtent(1036, 1, 1080), 0) << "an expanded strip leaves the image row no height";
}

TEST(FrameLayout, EdgeCases)
{
    FrameLayoutInput strip = Input(1920, 1080);
    strip.stripExpanded = true;
    strip.imageArea = RECT{225, 44, 225 + 1650, 44};
    const FrameLayout s = ComputeFrameLayout(strip);
    EXPECT_EQ(s.rightRow1, 1080) << "the strip asks for the whole height";
    EXPECT_EQ(s.livePreview.Height(), 0);
    EXPECT_EQ(s.liveToolBar.Height(), 0);

    const FrameLayout narrow = ComputeFrameLayout(Input(200, 600));
    // 200 - 220 would be negative, so the column is held at 0.
    EXPECT_EQ(narrow.outerCol1, 0);

    FrameLayoutInput bordered = Input(1936, 1096);
    // 1936 wide with 8 off each side leaves 1920, so the results equal those of the frame without
    // a border.
    bordered.frameWindow = RECT{-8, -8, 1928, 1088};
    bordered.sizingFrame = 8;
    const FrameLayout b = ComputeFrameLayout(bordered);
    EXPECT_EQ(b.outerCol1, 1700) << "sizing frame taken off every side";
    EXPECT_EQ(b.leftBar, (RECT{220, 40, 223, 1080}));
}

TEST(FrameLayout, ComparisonSplitsTheLiveAreaAndLeavesTheContainer)
{
    FrameLayoutInput in = Input(1920, 1080);
    in.comparisonMode = true;
    const FrameLayout l = ComputeFrameLayout(in);
    // 1650 is split into two halves of 825, which meet at x = 1050.
    EXPECT_EQ(l.livePreview, (RECT{225, 44, 225 + 825, 844}));
    EXPECT_EQ(l.comparisonPane, (RECT{1050, 44, 1050 + 825, 844}));
    EXPECT_FALSE(l.multiImageMoved);
}

TEST(FrameLayout, FullScreenCoversTheWholeFrameAsTheSwitchDoes)
{
    FrameLayoutInput in = Input(1920, 1080);
    in.fullScreen = true;
    // Both modes are set on purpose: full screen wins, and the comparison pane is not moved.
    in.comparisonMode = true;
    const FrameLayout l = ComputeFrameLayout(in);
    EXPECT_TRUE(l.fullScreen);
    EXPECT_EQ(l.livePreview, FullScreenRect(in.frameWindow));
    EXPECT_EQ(l.livePreview, (RECT{0, 0, 1920, 1080}));
    EXPECT_EQ(l.liveOverlay, l.livePreview);
    EXPECT_FALSE(l.comparisonPaneMoved);
}

} // namespace
