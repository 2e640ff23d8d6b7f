/*
 * Drives the two- and three-thumb range sliders with synthetic mouse events and checks geometry,
 * values, the panel's title text and the posted notifications. The fixture fixes the bitmap sizes
 * first, because bar length and thumb positions follow from them, then builds a panel and hooks a
 * message spy to it. A drag runs as press, move, release: the press decides which thumb is
 * grabbed, the move turns the mouse x into a value, and the release drops the grab. Mouse
 * positions are written as 4 + n, where 4 is the bar's left edge inside the control and n the
 * distance along the bar.
 */
#include "skin/RangeSliders.h"
#include "skin/SkinMessages.h"

#include "SkinTestUtil.h"

using testsupport::MessageSpy;
using namespace skintest;

namespace {

class RangeSlidersTest : public ::testing::Test {
protected:
    // The bitmap sizes are set before a slider exists, since the expected coordinates rest on
    // them: a 188-pixel bar for the three-thumb slider, a 256-pixel bar for the two-thumb one, and
    // 9 by 8 thumbs.
    void SetUp() override
    {
        UseFreshSkinFolder();
        PlaceholderSize(583, 188, 10);
        PlaceholderSize(323, 256, 13);
        for (int id : {325, 326, 687}) PlaceholderSize(id, 9, 8);
        panel = MakePanel(400, 200);
        spy = std::make_unique<MessageSpy>(panel->GetSafeHwnd());
    }

    // Range and bar length are both 188, so one pixel is one unit and expected values can be read
    // straight from mouse offsets. The control is 200 wide, enough for the 188-pixel bar plus a
    // 9-pixel thumb. The slider gets the panel as its parent, so a test need not delete it unless
    // it builds several.
    CTriThumbSlider* MakeTri()
    {
        auto* s = new CTriThumbSlider(panel.get());
        EXPECT_TRUE(s->Create(panel.get(), RECT{10, 10, 210, 40}, 1289, 583, 325, 326, 687));
        s->SetRange(0, 188);
        s->SetLowHigh(0, 188);
        s->SetMiddle(94);
        return s;
    }

    // Here 255 units lie on 256 pixels, so pixel and value differ slightly and the rounding shows:
    // offset 128 gives 128 * 255 / 256 = 127.5, which becomes 127.
    CDualThumbSlider* MakeDual()
    {
        auto* s = new CDualThumbSlider(panel.get());
        EXPECT_TRUE(s->Create(panel.get(), RECT{10, 50, 280, 80}, 1203, 323, 325, 326));
        s->SetRange(0, 255);
        s->SetLowHigh(0, 255);
        return s;
    }

    // Notifications are posted rather than sent, so pending events are run before counting. The
    // count covers the whole test, not just the time since the last call.
    int Moved(UINT message)
    {
        testsupport::PumpEvents();
        return spy->Count(message);
    }

    std::unique_ptr<CPanelDialog> panel;
    // Declared after the panel, so it is destroyed first, while the window it watches still
    // exists.
    std::unique_ptr<MessageSpy> spy;
};

TEST_F(RangeSlidersTest, ChildrenAreLaidOutUnderTheBar)
{
    CTriThumbSlider* s = MakeTri();
    EXPECT_EQ(QRect(4, 0, 188, 10), s->Bar()->geometry());
    EXPECT_EQ(QRect(0, 10, 9, 8), s->LowThumb()->geometry());    // 0: left = 4 + 0 - 4
    EXPECT_EQ(QRect(188, 10, 9, 8), s->HighThumb()->geometry()); // max: centre on the bar's right edge
    EXPECT_EQ(QRect(94, 10, 9, 8), s->MiddleThumb()->geometry());
    EXPECT_EQ(2024, GetDlgCtrlID(s->LowThumb()));
    EXPECT_EQ(2023, GetDlgCtrlID(s->Bar()));
}

// A narrow control shortens the bar to its width less one 9-pixel thumb: 177 gives 168, and 197
// gives exactly the bitmap's 188, which is also the upper limit. At the top value in the 177 case
// the thumb starts at 4 + 168 - 4 = 168 and ends flush with the control's edge.
TEST_F(RangeSlidersTest, AControlNarrowerThanItsBarKeepsEveryThumbInside)
{
    // The exposure panel's slider is narrower than the 188-pixel bar bitmap plus a
    // thumb; a wide control keeps the bitmap's width.
    struct Case {
        int width, barWidth;
    } cases[] = {{177, 168}, {184, 175}, {120, 111}, {197, 188}, {240, 188}};
    for (const Case& c : cases) {
        auto* s = new CTriThumbSlider(panel.get());
        ASSERT_TRUE(s->Create(panel.get(), RECT{10, 10, 10 + c.width, 40}, 1289, 583, 325, 326, 687));
        s->SetRange(0, 188);
        EXPECT_EQ(QRect(4, 0, c.barWidth, 10), s->Bar()->geometry()) << c.width;
        // Both ends, their neighbours and the middle are tried, with the thumbs on top of each
        // other, because a scaling error would push a thumb out first at the extremes.
        for (int v : {0, 1, 94, 187, 188}) {
            s->SetLowHigh(v, v);
            s->SetMiddle(v);
            for (QWidget* thumb : {s->LowThumb(), s->HighThumb(), s->MiddleThumb()})
                EXPECT_TRUE(s->rect().contains(thumb->geometry()))
                    << "width " << c.width << " value " << v << ": thumb at " << thumb->x();
        }
        // The top value sits on the bar's right end, where the mouse reaches it.
        s->SetLowHigh(0, 188);
        EXPECT_EQ(4 + c.barWidth - 4, s->HighThumb()->x()) << c.width;
        // The high thumb is moved away from the end so that the drag has to bring it back to 188.
        s->SetLowHigh(0, 100);
        QTest::mousePress(s, Qt::LeftButton, {}, QPoint(s->HighThumb()->x() + 4, 14));
        ASSERT_EQ(CRangeSliderBase::GRAB_HIGH, s->Grabbed()) << c.width;
        // The last pixel of a 177-wide control is 176, beyond the bar's end at 172, so the offset
        // is clipped to the bar and yields the full 188.
        QTest::mouseMove(s, QPoint(c.width - 1, 14));
        EXPECT_EQ(188, s->GetHigh()) << c.width;
        QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(c.width - 1, 14));
        // Deleted here so that the next width starts on a panel without the previous slider.
        delete s;
    }
}

TEST_F(RangeSlidersTest, DraggingTheLowThumbSetsValueTextAndPostsTheNotification)
{
    CTriThumbSlider* s = MakeTri();
    // At value 0 the low thumb covers x 0 to 8 and y 10 to 17, so (4, 14) hits it near its centre.
    QTest::mousePress(s, Qt::LeftButton, {}, QPoint(4, 14));
    EXPECT_EQ(CRangeSliderBase::GRAB_LOW, s->Grabbed());
    QTest::mouseMove(s, QPoint(4 + 60, 14));
    EXPECT_EQ(60, s->GetLow());
    EXPECT_EQ(4 + 60 - 4, s->LowThumb()->x());
    EXPECT_EQ(QStringLiteral("60, 188"), panel->windowTitle());
    const auto msgs = spy->MessagesOf(WM_TRITHUMB_MOVED);
    ASSERT_FALSE(msgs.empty());
    // The parent learns only which control moved: wParam carries the control's id and lParam stays
    // 0, so a handler has to ask the slider for its values.
    EXPECT_EQ(1289u, msgs.back().wParam);
    EXPECT_EQ(0, msgs.back().lParam);
    EXPECT_FALSE(msgs.back().sent);
    QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(64, 14));
    EXPECT_EQ(CRangeSliderBase::GRAB_NONE, s->Grabbed());
}

TEST_F(RangeSlidersTest, DualThumbEndsAndMiddleOfTheBar)
{
    CDualThumbSlider* s = MakeDual();
    QTest::mousePress(s, Qt::LeftButton, {}, QPoint(s->HighThumb()->x() + 4, 16));
    ASSERT_EQ(CRangeSliderBase::GRAB_HIGH, s->Grabbed());
    QTest::mouseMove(s, QPoint(4 + 128, 16));
    EXPECT_EQ(127, s->GetHigh());
    EXPECT_EQ(QStringLiteral("0, 127"), panel->windowTitle());
    QTest::mouseMove(s, QPoint(4 + 400, 16)); // beyond the end: clipped to the bar
    EXPECT_EQ(255, s->GetHigh());
    EXPECT_EQ(4 + 256 - 4, s->HighThumb()->x());
    QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(404, 16));
    // Two moves changed the value, so at least two notifications are due; the exact number is left
    // open.
    EXPECT_GE(Moved(WM_DUALTHUMB_MOVED), 2);
}

// With both thumbs on one spot a press on the bar picks the thumb that still has room to move. At
// 0, 0 a press to the right takes the high thumb; at 255, 255 a press to the left takes the low
// one. Otherwise a pair stuck at an end could not be separated.
TEST_F(RangeSlidersTest, CoincidingThumbsAtAnEndCanBePulledApart)
{
    CDualThumbSlider* s = MakeDual();
    s->SetLowHigh(0, 0);
    QTest::mousePress(s, Qt::LeftButton, {}, QPoint(200, 5));
    EXPECT_EQ(CRangeSliderBase::GRAB_HIGH, s->Grabbed());
    QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(200, 5));
    s->SetLowHigh(255, 255);
    QTest::mousePress(s, Qt::LeftButton, {}, QPoint(20, 5));
    EXPECT_EQ(CRangeSliderBase::GRAB_LOW, s->Grabbed());
    QTest::mouseMove(s, QPoint(4 + 100, 5));
    // Offset 100 gives 100 * 255 / 256 = 99.6, cut to 99.
    EXPECT_EQ(99, s->GetLow());
    QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(104, 5));
}

TEST_F(RangeSlidersTest, ReversedPairChangesNothingButTheTextFollowsTheMouse)
{
    CDualThumbSlider* s = MakeDual();
    s->SetLowHigh(50, 100);
    // A low value above the high one is refused as a whole, so neither half of the pair is stored.
    s->SetLowHigh(200, 100);
    EXPECT_EQ(50, s->GetLow());
    EXPECT_EQ(100, s->GetHigh());
    QTest::mousePress(s, Qt::LeftButton, {}, QPoint(s->LowThumb()->x() + 4, 16));
    ASSERT_EQ(CRangeSliderBase::GRAB_LOW, s->Grabbed());
    QTest::mouseMove(s, QPoint(4 + 150, 16));
    // Offset 150 gives 149, which is above the high value 100. The title shows the attempted pair
    // while the stored low value stays at 50, so the title must not be read back as the slider's
    // state.
    EXPECT_EQ(QStringLiteral("149, 100"), panel->windowTitle());
    EXPECT_EQ(50, s->GetLow());
    QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(154, 16));
}

TEST_F(RangeSlidersTest, MiddleThumbRoundsAndMayLeaveTheInterval)
{
    CTriThumbSlider* s = MakeTri();
    s->SetLowHigh(50, 100);
    s->SetMiddle(75);
    QTest::mousePress(s, Qt::LeftButton, {}, QPoint(s->MiddleThumb()->x() + 4, 14));
    ASSERT_EQ(CRangeSliderBase::GRAB_MIDDLE, s->Grabbed());
    // Offset 20 is below the low value 50, yet it is accepted: the middle value is held by the
    // range, not by the interval, which is why 500 ends at 188.
    QTest::mouseMove(s, QPoint(4 + 20, 14));
    EXPECT_EQ(20, s->GetMiddle());
    EXPECT_EQ(QStringLiteral("20"), panel->windowTitle());
    QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(24, 14));
    s->SetMiddle(500);
    EXPECT_EQ(188, s->GetMiddle());
}

TEST_F(RangeSlidersTest, MovesWithoutAGrabbedThumbPostNothing)
{
    CTriThumbSlider* s = MakeTri();
    // The thumbs stand at 0, 94 and 188, apart from each other, so the rule for coinciding thumbs
    // does not apply and a press on the bar grabs nothing.
    QTest::mousePress(s, Qt::LeftButton, {}, QPoint(150, 4)); // on the bar, no thumb
    EXPECT_EQ(CRangeSliderBase::GRAB_NONE, s->Grabbed());
    QTest::mouseMove(s, QPoint(60, 4));
    QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(60, 4));
    EXPECT_EQ(0, Moved(WM_TRITHUMB_MOVED));
}

TEST_F(RangeSlidersTest, RangeResetsTheValuesAndCreateNeedsEveryBitmap)
{
    CTriThumbSlider* s = MakeTri();
    // A new range discards the old values: low and high go to its ends and the middle to its
    // centre, so callers must set the range before the values.
    s->SetRange(0, 100);
    EXPECT_EQ(0, s->GetLow());
    EXPECT_EQ(100, s->GetHigh());
    EXPECT_EQ(50, s->GetMiddle());
    // A maximum below the minimum leaves the high value at 0 instead of a negative one.
    s->SetRange(0, -5);
    EXPECT_EQ(0, s->GetHigh());
    CTriThumbSlider bad;
    EXPECT_FALSE(bad.Create(panel.get(), RECT{0, 0, 10, 10}, 1, 583, 325, 326, 0));
    CDualThumbSlider none;
    EXPECT_FALSE(none.Create(panel.get(), RECT{0, 0, 10, 10}, 1, 0, 0, 0));
}

TEST_F(RangeSlidersTest, PaintsTheStretchedPanelBackground)
{
    CTriThumbSlider* s = MakeTri();
    const QImage img = testsupport::Grab(s);
    const QImage bg = LoadSkinFile(QStringLiteral("panel_small_bg.bmp"));
    // The point (100, 25) lies below the 10-pixel bar and the thumbs, which end at y 17, so only
    // background can show there; (100, 5) lies on the bar.
    EXPECT_TRUE(Near(img.pixelColor(100, 25), bg.pixelColor(32, 32)));
    EXPECT_TRUE(Near(img.pixelColor(100, 5), Face(583)));
}

} // namespace

TEST_F(RangeSlidersTest, OnlyTheLeftButtonDragsAThumb)
{
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        CTriThumbSlider* s = MakeTri();
        QTest::mousePress(s, button, {}, QPoint(s->LowThumb()->x() + 4, 14));
        EXPECT_EQ(CRangeSliderBase::GRAB_NONE, s->Grabbed());
        QTest::mouseMove(s, QPoint(4 + 60, 14));
        QTest::mouseRelease(s, button, {}, QPoint(64, 14));
        EXPECT_EQ(0, s->GetLow());
        EXPECT_EQ(QRect(0, 10, 9, 8), s->LowThumb()->geometry());
        EXPECT_EQ(0, Moved(WM_TRITHUMB_MOVED));
        delete s;
    }
    // A right click during a left drag neither ends nor moves it.
    CDualThumbSlider* d = MakeDual();
    QTest::mousePress(d, Qt::LeftButton, {}, QPoint(d->HighThumb()->x() + 4, 16));
    // The left button is still held here. The grab has to survive both the right press and the
    // right release, or the following move would no longer change the high value.
    QTest::mousePress(d, Qt::RightButton, {}, QPoint(d->HighThumb()->x() + 4, 16));
    QTest::mouseRelease(d, Qt::RightButton, {}, QPoint(d->HighThumb()->x() + 4, 16));
    EXPECT_EQ(CRangeSliderBase::GRAB_HIGH, d->Grabbed());
    QTest::mouseMove(d, QPoint(4 + 128, 16));
    EXPECT_EQ(127, d->GetHigh());
    QTest::mouseRelease(d, Qt::LeftButton, {}, QPoint(4 + 128, 16));
    EXPECT_EQ(CRangeSliderBase::GRAB_NONE, d->Grabbed());
}
