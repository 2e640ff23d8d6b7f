/*
 * Tests the skin slider's arithmetic, input handling, notifications and painting. The fixture
 * builds a slider with a 162-pixel channel and a 7-pixel thumb, so the thumb's centre can travel
 * 155 pixels, from x 3 to x 158. Tests set a range and position, send keys or mouse events, and
 * compare the position, the rendered image or the messages collected by a spy on the parent panel.
 * Moving messages belong to a drag and moved messages to a finished action; both carry the control
 * id 1500 and the position.
 */
#include "skin/SkinSlider.h"
#include "skin/SkinMessages.h"

#include "SkinTestUtil.h"

#include <climits>

using testsupport::Grab;
using testsupport::MessageSpy;
using testsupport::PixelAt;
using namespace skintest;

namespace {

constexpr int kChannel = 168, kChannelOn = 169, kThumb = 165;

class SkinSliderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseFreshSkinFolder();
        // Sizes are registered before SetChannelBitmaps and SetThumbBitmaps, because the slider
        // takes its geometry from the bitmaps.
        PlaceholderSize(kChannel, 162, 14);
        PlaceholderSize(kChannelOn, 162, 14);
        PlaceholderSize(kThumb, 7, 14);
        panel = MakePanel();
        spy = std::make_unique<MessageSpy>(panel->GetSafeHwnd());
        slider = new CSkinSlider(panel.get());
        slider->Create(WS_VISIBLE, RECT{10, 10, 100, 30}, panel.get(), 1500);
        slider->SetChannelBitmaps(kChannel, kChannelOn, FALSE, SKIN_KEY_FROM_PIXEL, 0, 0);
        slider->SetThumbBitmaps(kThumb, kThumb, TRUE, SKIN_KEY_FROM_PIXEL, 0, 0);
    }

    // Messages of one kind that reached the panel, as (wParam, lParam) pairs.
    std::vector<std::pair<WPARAM, LPARAM>> Got(UINT message)
    {
        // The slider posts its notifications, so they reach the spy only once events have been
        // processed.
        testsupport::PumpEvents();
        std::vector<std::pair<WPARAM, LPARAM>> out;
        for (const auto& m : spy->MessagesOf(message)) out.emplace_back(m.wParam, m.lParam);
        return out;
    }

    std::unique_ptr<CPanelDialog> panel;
    // Declared after the panel it watches, so it is destroyed first.
    std::unique_ptr<MessageSpy> spy;
    // Owned by the panel, its Qt parent.
    CSkinSlider* slider = nullptr;
};

TEST_F(SkinSliderTest, TakesTheChannelBitmapSize)
{
    // The bitmap's size replaces the 90 by 20 rectangle given to Create.
    EXPECT_EQ(QSize(162, 14), slider->size());
}

// Widths of channel and thumb in pixels, and the expected x of the thumb's centre.
struct PixelCase {
    int min, max, channel, thumb, pos, pixel;
};

// The centre is thumb / 2 + (pos - min) * (channel - thumb) / (max - min) in whole numbers. For 0
// in -80..80 that is 3 + 80 * 155 / 160 = 3 + 77 = 80, the 77.5 being cut.
TEST_F(SkinSliderTest, PositionToPixelTruncates)
{
    const PixelCase cases[] = {
        {-80, 80, 162, 7, -80, 3}, {-80, 80, 162, 7, 80, 158}, {-80, 80, 162, 7, 0, 80},
        {0, 100, 162, 7, 50, 80},  {0, 100, 162, 7, 1, 4},     {0, 10, 49, 7, 3, 15},
        {1, 10000, 190, 7, 9999, 185},
    };
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " pos " << c.pos);
        // An id derived from the width keeps the placeholder size of one case apart from that of
        // another.
        PlaceholderSize(9400 + c.channel, c.channel, 14);
        PlaceholderSize(9500 + c.thumb, c.thumb, 14);
        slider->SetChannelBitmaps(9400 + c.channel, 0, FALSE, SKIN_KEY_FROM_PIXEL, 0, 0);
        slider->SetThumbBitmaps(9500 + c.thumb, 0, FALSE, SKIN_KEY_FROM_PIXEL, 0, 0);
        slider->SetRange(c.min, c.max);
        EXPECT_EQ(c.pixel, slider->PosToPixel(c.pos));
    }
}

TEST_F(SkinSliderTest, PixelToPositionTruncatesTowardZero)
{
    slider->SetRange(-80, 80);
    const std::pair<int, int> cases[] = {
        {3, -80}, {158, 80}, {80, 0} /* -0.52 truncates to 0, not -1 */, {79, -1}, {2, -81}, {81, 0}, {82, 1},
    };
    // Truncation applies to the sum including the minimum: pixel 79 gives -80 + 78.45 = -1.55,
    // hence -1. Pixel 2 lies left of the travel and gives -81, so the result is not clamped to the
    // range.
    for (auto [pixel, pos] : cases) EXPECT_EQ(pos, slider->PixelToPos(pixel)) << "pixel " << pixel;
}

TEST_F(SkinSliderTest, EmptyRangeOrNarrowChannelDividesByNothing)
{
    slider->SetRange(5, 5);
    EXPECT_EQ(5, slider->GetPos());
    // With min equal to max the thumb rests at the left end, 7 / 2 = 3, and any pixel maps back to
    // the minimum.
    EXPECT_EQ(3, slider->PosToPixel(5));
    EXPECT_EQ(5, slider->PixelToPos(100));
    PlaceholderSize(9601, 7, 14);
    PlaceholderSize(9602, 9, 14);
    slider->SetRange(0, 100);
    slider->SetChannelBitmaps(9601, 0, FALSE, SKIN_KEY_FROM_PIXEL, 0, 0); // channel 7 wide
    slider->SetThumbBitmaps(9602, 0, FALSE, SKIN_KEY_FROM_PIXEL, 0, 0);   // thumb 9 wide
    // The thumb is wider than the channel, so there is no travel: the centre stays at 9 / 2 = 4
    // for position 50.
    EXPECT_EQ(4, slider->PosToPixel(50));
    EXPECT_EQ(0, slider->PixelToPos(6));
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(5, 5)); // nowhere to move: nothing changes
    // Still the 5 left from the range 5..5, which the wider range kept.
    EXPECT_EQ(5, slider->GetPos());
}

TEST_F(SkinSliderTest, RangeChangesReclampThePosition)
{
    slider->SetRange(0, 100);
    slider->SetPos(90);
    slider->SetRangeMax(50);
    EXPECT_EQ(50, slider->GetPos());
    slider->SetRangeMin(60); // min above max for a moment: the position follows min
    EXPECT_EQ(60, slider->GetPos());
    // Both limits change together, and 60 is clamped to the new maximum.
    slider->SetRange(-20, 20);
    EXPECT_EQ(20, slider->GetPos());
    slider->SetRange(-255, 255);
    // Widening the range leaves the clamped value alone; the earlier 90 does not come back.
    EXPECT_EQ(20, slider->GetPos());
}

TEST_F(SkinSliderTest, SetPosClampsAndPostsNothing)
{
    slider->SetPos(150);
    // No range was set here, so this also fixes the default range as 0..100.
    EXPECT_EQ(100, slider->GetPos());
    slider->SetPos(-3);
    EXPECT_EQ(0, slider->GetPos());
    EXPECT_TRUE(spy->Messages().empty());
}

struct KeyCase {
    int min, max, start;
    Qt::Key key;
    int expected;
};

// In the range 0..100 a page is 20 and an arrow key 1; Left and Up decrease, Right and Down
// increase. The INT_MIN case starts 5 above the lowest int, where a plain subtraction of the page
// would overflow, and must stop at the minimum.
TEST_F(SkinSliderTest, KeysMoveAndPostMovedEvenWithoutChange)
{
    const KeyCase cases[] = {
        {0, 100, 95, Qt::Key_PageDown, 100}, {0, 100, 10, Qt::Key_PageUp, 0},   {0, 100, 50, Qt::Key_PageUp, 30},
        {-80, 80, 0, Qt::Key_Home, -80},     {-80, 80, 0, Qt::Key_End, 80},     {0, 100, 50, Qt::Key_Left, 49},
        {0, 100, 50, Qt::Key_Up, 49},        {0, 100, 50, Qt::Key_Right, 51},   {0, 100, 50, Qt::Key_Down, 51},
        {0, 100, 100, Qt::Key_Right, 100},   {INT_MIN, 0, INT_MIN + 5, Qt::Key_PageUp, INT_MIN},
    };
    slider->setFocus();
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << " key " << c.key);
        slider->SetRange(c.min, c.max);
        slider->SetPos(c.start);
        // Drops what earlier cases collected, so exactly one message is expected for this key.
        spy->Clear();
        QTest::keyClick(slider, c.key);
        EXPECT_EQ(c.expected, slider->GetPos());
        EXPECT_EQ((std::vector<std::pair<WPARAM, LPARAM>>{{1500, c.expected}}), Got(WM_SKINSLIDER_MOVED));
    }
    spy->Clear();
    // A key without a slider function posts no moved message.
    QTest::keyClick(slider, Qt::Key_A);
    EXPECT_TRUE(Got(WM_SKINSLIDER_MOVED).empty());
}

TEST_F(SkinSliderTest, DraggingToTheFarLeftPostsMovingThenMovedWithTheMinimum)
{
    slider->SetRange(-80, 80);
    slider->SetPos(40);
    const int p = slider->PosToPixel(40);
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(p, 7));
    EXPECT_TRUE(slider->IsDragging());
    EXPECT_TRUE(Got(WM_SKINSLIDER_MOVING).empty()); // grabbed on the thumb centre: nothing moves
    QTest::mouseMove(slider, QPoint(-30, 7));
    // The mouse is outside the widget; x -30 would map to about -114, so the drag has to clamp to
    // the minimum.
    EXPECT_EQ(-80, slider->GetPos());
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(-30, 7));
    EXPECT_FALSE(slider->IsDragging());
    const auto moving = Got(WM_SKINSLIDER_MOVING);
    ASSERT_FALSE(moving.empty());
    // A drag may post several moving messages, so just the last is compared, while the release
    // must post a single moved message.
    EXPECT_EQ((std::pair<WPARAM, LPARAM>{1500, -80}), moving.back());
    EXPECT_EQ((std::vector<std::pair<WPARAM, LPARAM>>{{1500, -80}}), Got(WM_SKINSLIDER_MOVED));
}

TEST_F(SkinSliderTest, FarClickJumpsNearClickKeepsTheGrabPoint)
{
    slider->SetRange(0, 155); // one position per pixel
    slider->SetPos(50);
    const int centre = slider->PosToPixel(50);
    // The centre is at 3 + 50 = 53 and the thumb reaches 3 pixels to each side, so a click 20
    // pixels away misses it and centres the thumb there.
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(centre + 20, 7));
    EXPECT_EQ(centre + 20, slider->PosToPixel(slider->GetPos()));

    slider->SetPos(50);
    spy->Clear();
    // 2 pixels off the centre still hits the thumb. The offset is remembered, so moving 10 pixels
    // gives 60 and not 62.
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(centre + 2, 7));
    EXPECT_EQ(50, slider->GetPos());
    EXPECT_TRUE(Got(WM_SKINSLIDER_MOVING).empty());
    QTest::mouseMove(slider, QPoint(centre + 12, 7));
    EXPECT_EQ(60, slider->GetPos()); // moved with the mouse, grab point kept
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(centre + 12, 7));
}

TEST_F(SkinSliderTest, PaintsActiveChannelLeftOfTheThumbAndAKeyedThumb)
{
    slider->SetRange(0, 100);
    slider->SetPos(50);
    const QImage img = Grab(slider);
    // Position 50 puts the centre at x 80 and the thumb over x 77 to 83; the probes at 40 and 120
    // lie well to either side.
    EXPECT_TRUE(Near(PixelAt(img, 40, 7), Face(kChannelOn)));
    EXPECT_TRUE(Near(PixelAt(img, 120, 7), Face(kChannel)));
    EXPECT_TRUE(Near(PixelAt(img, 80, 7), Face(kThumb)));
    // The placeholder thumb's border has the key colour of its pixel (0, 0): it is
    // transparent, so the channel shows through at the thumb's edge column.
    EXPECT_TRUE(Near(PixelAt(img, 77, 7), Face(kChannelOn)));
    // The right edge shows the plain channel and the left edge the active one, so the change
    // between them is hidden under the thumb.
    EXPECT_TRUE(Near(PixelAt(img, 83, 7), Face(kChannel)));
}

TEST_F(SkinSliderTest, DisabledShowsThePlainChannelAndIgnoresInput)
{
    slider->SetPos(50);
    slider->Enable(FALSE);
    const QImage img = Grab(slider);
    EXPECT_TRUE(Near(PixelAt(img, 40, 7), Face(kChannel)));
    // x 80 is where the thumb would be, so a disabled slider draws neither thumb nor active part.
    EXPECT_TRUE(Near(PixelAt(img, 80, 7), Face(kChannel)));
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_End);
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(150, 7));
    EXPECT_EQ(50, slider->GetPos());
    EXPECT_TRUE(spy->Messages().empty());
}

TEST_F(SkinSliderTest, DisablingDuringADragEndsIt)
{
    // x 3 is the thumb's centre at position 0, so the press starts a drag without changing the
    // position.
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(3, 7));
    ASSERT_TRUE(slider->IsDragging());
    slider->Enable(FALSE);
    EXPECT_FALSE(slider->IsDragging());
    QTest::mouseMove(slider, QPoint(150, 7));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(150, 7));
    EXPECT_EQ(0, slider->GetPos());
    // The drag was cancelled, so the later release must not report a finished move.
    EXPECT_TRUE(Got(WM_SKINSLIDER_MOVED).empty());
}

TEST_F(SkinSliderTest, WithoutThumbItShowsAsAProgressBar)
{
    // Bitmap id 0 removes the thumb; the active part then ends near 162 * 25 / 100 = 40, between
    // the two probes.
    slider->SetThumbBitmaps(0, 0, FALSE, 0, 0, 0);
    slider->SetRange(0, 100);
    slider->SetPos(25);
    const QImage img = Grab(slider);
    EXPECT_TRUE(Near(PixelAt(img, 30, 7), Face(kChannelOn)));
    EXPECT_TRUE(Near(PixelAt(img, 60, 7), Face(kChannel)));
}

} // namespace
