#include "FrameLayout.h"

#include <gtest/gtest.h>

namespace {

FrameLayoutInput Input(int w, int h)
{
    FrameLayoutInput in;
    in.frameWindow = RECT{0, 0, w, h};
    in.rightSplitterPos = POINT{221, 40};
    return in;
}

TEST(FrameLayout, LaysTheLiveWindowsOverTheImageArea)
{
    const FrameLayout l = ComputeFrameLayout(Input(1920, 1080));
    EXPECT_EQ(l.outerCol0, 220);
    EXPECT_EQ(l.outerCol1, 1700);
    EXPECT_EQ(l.topRightCol0, 1660);
    EXPECT_EQ(l.topRightCol1, 40);
    EXPECT_EQ(l.rightRow0, 916);
    EXPECT_EQ(l.rightRow1, 164);
    const RECT area{221, 40, 221 + 1660, 40 + 916};
    EXPECT_EQ(l.livePreview, area);
    EXPECT_EQ(l.liveOverlay, area);
    EXPECT_EQ(l.comparisonPane, area);
    EXPECT_EQ(l.multiImage, area);
    EXPECT_EQ(l.liveToolBar, (RECT{1881, 40, 1919, 956}));
    EXPECT_EQ(l.focusMeter, (RECT{656, 936, 656 + 829, 956}));
    EXPECT_EQ(l.leftBar, (RECT{220, 40, 223, 1080}));
    EXPECT_EQ(l.leftBarInner, (RECT{0, 1040 - 164 + 30, 3, 1040 - 16}));
    EXPECT_EQ(l.stripBar, (RECT{220, 956, 220 + 1699, 962}));
}

TEST(FrameLayout, EdgeCases)
{
    FrameLayoutInput strip = Input(1920, 1080);
    strip.stripExpanded = true;
    const FrameLayout s = ComputeFrameLayout(strip);
    EXPECT_EQ(s.rightRow0, 0) << "an expanded strip leaves the image row no height";
    EXPECT_EQ(s.livePreview.Height(), 0);
    EXPECT_EQ(s.rightRow1, 1080);

    const FrameLayout narrow = ComputeFrameLayout(Input(200, 600));
    EXPECT_EQ(narrow.outerCol1, 0);
    EXPECT_EQ(narrow.topRightCol0, 0);

    FrameLayoutInput bordered = Input(1936, 1096);
    bordered.frameWindow = RECT{-8, -8, 1928, 1088};
    bordered.sizingFrame = 8;
    EXPECT_EQ(ComputeFrameLayout(bordered).livePreview, (RECT{221, 40, 1881, 956})) << "sizing frame taken off every side";
}

TEST(FrameLayout, ComparisonSplitsTheLiveAreaAndLeavesTheContainer)
{
    FrameLayoutInput in = Input(1920, 1080);
    in.comparisonMode = true;
    const FrameLayout l = ComputeFrameLayout(in);
    EXPECT_EQ(l.livePreview, (RECT{221, 40, 221 + 830, 956}));
    EXPECT_EQ(l.comparisonPane, (RECT{1051, 40, 1051 + 830, 956}));
    EXPECT_FALSE(l.multiImageMoved);
}

TEST(FrameLayout, FullScreenCoversTheWholeFrameAsTheSwitchDoes)
{
    FrameLayoutInput in = Input(1920, 1080);
    in.fullScreen = true;
    in.comparisonMode = true;
    const FrameLayout l = ComputeFrameLayout(in);
    EXPECT_TRUE(l.fullScreen);
    EXPECT_EQ(l.livePreview, FullScreenRect(in.frameWindow));
    EXPECT_EQ(l.livePreview, (RECT{0, 0, 1920, 1080}));
    EXPECT_EQ(l.liveOverlay, l.livePreview);
    EXPECT_FALSE(l.comparisonPaneMoved);
}

} // namespace
