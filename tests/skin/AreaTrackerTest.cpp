/*
 * Checks the selection-rectangle tracker on plain coordinates: its geometry and hit tests first,
 * then whole drags, painting and cursor choice. Overlay builds a tracker with the same style and
 * 300 by 300 bounds for each test. A drag runs Track, then TrackMouseMove, then TrackButtonUp or
 * CancelTrack, and changes m_rect as it goes.
 */
#include "skin/AreaTracker.h"

#include "SkinTestUtil.h"

#include <QPainter>

using namespace skintest;

namespace {

CAreaTracker Overlay(RECT r)
{
    CAreaTracker t;
    t.m_nStyle = CAreaTracker::dottedLine | CAreaTracker::resizeOutside | CAreaTracker::handlesOnBorder;
    t.m_rect = r;
    const RECT bounds{0, 0, 300, 300};
    t.SetBoundsRect(&bounds);
    return t;
}

TEST(AreaTrackerTest, GeometryOfTheOverlaysStyle)
{
    // The numbers in these tests rest on this size. With handles of 4, the true rectangle reaches
    // 4 pixels past each edge, and a handle on the border covers 2 pixels either side of its
    // corner, so 100 gives 98 to 102.
    ASSERT_EQ(4, CAreaTracker::SharedHandleSize());
    CAreaTracker t = Overlay(RECT{100, 100, 200, 150});
    RECT r;
    t.GetTrueRect(&r);
    EXPECT_EQ((RECT{96, 96, 204, 154}), r);
    t.GetHandleRect(CAreaTracker::hitTopLeft, &r);
    EXPECT_EQ((RECT{98, 98, 102, 102}), r);
    t.GetHandleRect(CAreaTracker::hitTop, &r);
    EXPECT_EQ((RECT{148, 98, 152, 102}), r);
    EXPECT_EQ(0xFFu, t.GetHandleMask());
    t.m_nStyle &= ~CAreaTracker::handlesOnBorder;
    t.GetHandleRect(CAreaTracker::hitTopLeft, &r);
    EXPECT_EQ((RECT{96, 96, 100, 100}), r);
}

TEST(AreaTrackerTest, SideHandlesNeedRoom)
{
    CAreaTracker t = Overlay(RECT{100, 100, 116, 150});
    // The two bits of 0x50 depend on the width: both are clear at 16 and both set at 17. The
    // height stays at 50, so it plays no part here.
    EXPECT_EQ(0u, t.GetHandleMask() & 0x50);
    t.m_rect.right = 117;
    EXPECT_EQ(0x50u, t.GetHandleMask() & 0x50);
}

TEST(AreaTrackerTest, HitTests)
{
    CAreaTracker t = Overlay(RECT{100, 100, 200, 150});
    const std::pair<POINT, int> cases[] = {
        {{150, 125}, CAreaTracker::hitMiddle}, {{99, 99}, CAreaTracker::hitTopLeft},
        {{97, 125}, CAreaTracker::hitNothing}, {{201, 151}, CAreaTracker::hitBottomRight},
        {{150, 99}, CAreaTracker::hitTop},     {{300, 300}, CAreaTracker::hitNothing},
    };
    for (auto [pt, hit] : cases) EXPECT_EQ(hit, t.HitTest(pt)) << pt.x << "," << pt.y;
    // Inverted in x, the top-left handle reads as top-right.
    t.m_rect = RECT{200, 100, 100, 150};
    EXPECT_EQ(CAreaTracker::hitTopRight, t.NormalizeHit(CAreaTracker::hitTopLeft));
}

TEST(AreaTrackerTest, ResizeKeepsTheMinimumSize)
{
    auto panel = MakePanel();
    CAreaTracker t = Overlay(RECT{100, 100, 200, 150});
    // The press lands 1 pixel right of the edge at 200, and that offset lasts through the drag.
    // Moving to 103 asks for an edge at 102, a width of 2, which is held at 8 while the left edge
    // stays put.
    ASSERT_TRUE(t.Track(panel.get(), POINT{201, 125}, TRUE));
    t.TrackMouseMove(POINT{102 + 1, 125});
    EXPECT_TRUE(t.TrackButtonUp(POINT{102 + 1, 125}));
    EXPECT_EQ(8, t.m_rect.Width());
    EXPECT_EQ(100, t.m_rect.left);
}

TEST(AreaTrackerTest, MovingStopsAtTheBounds)
{
    auto panel = MakePanel();
    CAreaTracker t = Overlay(RECT{100, 100, 200, 150});
    ASSERT_TRUE(t.Track(panel.get(), POINT{150, 125}, TRUE));
    // The pointer travels 250 to the right, which would put the rectangle at 350 to 450. It stops
    // with its right edge on the bound of 300 and keeps its width of 100.
    t.TrackMouseMove(POINT{400, 125});
    EXPECT_TRUE(t.TrackButtonUp(POINT{400, 125}));
    EXPECT_EQ((RECT{200, 100, 300, 150}), t.m_rect);
}

TEST(AreaTrackerTest, EscapeRestoresAndAStillClickChangesNothing)
{
    auto panel = MakePanel();
    CAreaTracker t = Overlay(RECT{100, 100, 200, 150});
    ASSERT_TRUE(t.Track(panel.get(), POINT{150, 125}, TRUE));
    t.TrackMouseMove(POINT{170, 140});
    EXPECT_EQ((RECT{120, 115, 220, 165}), t.m_rect);
    t.CancelTrack();
    EXPECT_FALSE(t.IsTracking());
    EXPECT_EQ((RECT{100, 100, 200, 150}), t.m_rect);
    ASSERT_TRUE(t.Track(panel.get(), POINT{150, 125}, TRUE));
    // The return value tells whether the rectangle changed, so a press and release on one spot
    // yields FALSE.
    EXPECT_FALSE(t.TrackButtonUp(POINT{150, 125}));
    EXPECT_FALSE(t.Track(panel.get(), POINT{10, 10}, TRUE)); // hits nothing
}

TEST(AreaTrackerTest, DrawsBorderAndHandlesInItsColour)
{
    CAreaTracker t = Overlay(RECT{100, 100, 200, 150});
    t.SetColor(RGB(255, 0, 50));
    QImage img(300, 300, QImage::Format_RGB32);
    img.fill(Qt::black);
    {
        // The inner scope ends the painter before the image's pixels are read.
        QPainter p(&img);
        t.Draw(p);
    }
    EXPECT_TRUE(Near(img.pixelColor(99, 99), QColor(255, 0, 50)));   // top-left handle
    EXPECT_TRUE(Near(img.pixelColor(150, 100), QColor(255, 0, 50))); // top handle
    EXPECT_TRUE(Near(img.pixelColor(150, 125), Qt::black));          // inside untouched
}

TEST(AreaTrackerTest, CursorFollowsTheHandle)
{
    auto panel = MakePanel();
    CAreaTracker t = Overlay(RECT{100, 100, 200, 150});
    EXPECT_TRUE(t.SetCursor(panel.get(), POINT{99, 99}));
    EXPECT_EQ(Qt::SizeFDiagCursor, panel->cursor().shape());
    EXPECT_TRUE(t.SetCursor(panel.get(), POINT{150, 125}));
    EXPECT_EQ(Qt::SizeAllCursor, panel->cursor().shape());
    EXPECT_FALSE(t.SetCursor(panel.get(), POINT{5, 5}));
}

} // namespace
