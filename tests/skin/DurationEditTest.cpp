/*
 * Checks a duration entry split into minutes, seconds, milliseconds and, in one variant,
 * microseconds. The fixture supplies bitmap sizes, builds entries under a panel and counts the
 * change messages its window gets. Values go in through SetValue, a spin step or typing, and come
 * back as the shown text and the held value. Spin steps take effect on a repeat timer's tick,
 * while typed digits are committed when the focus leaves the field. Later tests cover the limits
 * at both ends and a narrow layout.
 */
#include "skin/DurationEdit.h"
#include "skin/SkinMessages.h"

#include "SkinTestUtil.h"

using testsupport::MessageSpy;
using namespace skintest;

namespace {

enum Field { MIN = 0, SEC = 1, MSEC = 2, USEC = 3 };

// max and start are in the entry's own unit: milliseconds for CDurationEdit, microseconds for
// CDurationEditUs. shown joins the parts with colons and no padding, so 5000 ms reads 0:5:0.
struct StepCase {
    const char* name;
    std::uint64_t max, start;
    int field;
    bool up;
    const char* shown;
    bool notified;
};

class DurationEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The sizes are set before entries are created, because the layout is worked out from
        // them. The expected coordinates in the layout test follow from these numbers.
        UseFreshSkinFolder();
        PlaceholderSize(319, 36, 19);
        PlaceholderSize(318, 36, 19);
        PlaceholderSize(320, 19, 19);
        for (int id : {317, 314, 316, 315, 313, 310, 312, 311}) PlaceholderSize(id, 19, 9);
        panel = MakePanel(400, 200);
        spy = std::make_unique<MessageSpy>(panel->GetSafeHwnd());
    }

    // Limits come last, after the window and its bitmaps exist. The entry is a child of the panel,
    // which deletes it unless a test does so earlier.
    template <class Entry>
    Entry* Make(std::uint64_t min, std::uint64_t max, UINT id)
    {
        auto* e = new Entry(panel.get());
        EXPECT_TRUE(e->Create(panel.get(), RECT{10, 10, 220, 40}, id, 319, 320));
        e->SetEditBitmaps(319, 318);
        e->SetUpButtonBitmaps(317, 314, 316, 315);
        e->SetDownButtonBitmaps(313, 310, 312, 311);
        e->SetTickButtonBitmaps(320, 320, 320, 320);
        e->SetLimits(min, max);
        return e;
    }

    // One step as a held spin button delivers it: a tick of its repeat timer.
    void Spin(CDurationEntryBase* e, int field, bool up)
    {
        CRepeatButton* b = up ? e->UpButton(field) : e->DownButton(field);
        // The tick is fed straight to the button, so one call makes exactly one step without any
        // waiting.
        b->OnTimer(CRepeatButton::kRepeatTimer);
        testsupport::PumpEvents();
    }

    int Changes() const { return spy->Count(WM_DURATION_CHANGE); }

    // Each case on a fresh entry: the value shown after one spin step and whether
    // the parent was told.
    template <class Entry, size_t N>
    void RunSteps(const StepCase (&cases)[N])
    {
        for (const StepCase& c : cases) {
            SCOPED_TRACE(c.name);
            auto* e = Make<Entry>(1, c.max, 1197);
            e->SetValue(c.start);
            // Clearing after SetValue leaves just the messages of the spin step to be counted.
            spy->Clear();
            Spin(e, c.field, c.up);
            EXPECT_EQ(QString::fromLatin1(c.shown), e->Shown());
            EXPECT_EQ(c.notified ? 1 : 0, Changes());
            // Each entry is deleted before the next is built, since they share one parent,
            // position and id.
            delete e;
        }
    }

    std::unique_ptr<CPanelDialog> panel;
    std::unique_ptr<MessageSpy> spy;
};

TEST_F(DurationEditTest, LaysOutFieldsAndButtonsFromTheBitmapSizes)
{
    auto* e = Make<CDurationEdit>(1, 3600000, 1197);
    // A field is 26 wide and its buttons 19, with 6 pixels before the next field, so fields start
    // at 5, 56 and 107. The tick spans 3 to 22, the same area as the up button (3 to 12) and down
    // button (13 to 22) together.
    EXPECT_EQ(QRect(5, 5, 26, 16), e->Field(MIN)->geometry());
    EXPECT_EQ(QRect(31, 3, 19, 9), e->UpButton(MIN)->geometry());
    EXPECT_EQ(QRect(31, 13, 19, 9), e->DownButton(MIN)->geometry());
    EXPECT_EQ(QRect(31, 3, 19, 19), e->TickButton(MIN)->geometry());
    EXPECT_FALSE(e->TickButton(MIN)->isVisible());
    EXPECT_EQ(QRect(56, 5, 26, 16), e->Field(SEC)->geometry());
    EXPECT_EQ(82, e->UpButton(SEC)->x());
    EXPECT_EQ(QRect(107, 5, 26, 16), e->Field(MSEC)->geometry());
    EXPECT_EQ(133, e->DownButton(MSEC)->x());
    EXPECT_EQ(2004, GetDlgCtrlID(e->DownButton(MIN)));
    EXPECT_EQ(2011, GetDlgCtrlID(e->TickButton(MSEC)));
    EXPECT_EQ((std::pair<int, int>{0, 60}), e->FieldRange(MIN));
    EXPECT_EQ((std::pair<int, int>{0, 59}), e->FieldRange(SEC));
    EXPECT_EQ((std::pair<int, int>{0, 999}), e->FieldRange(MSEC));
}


TEST_F(DurationEditTest, MillisecondSpinStepsNeverCarry)
{
    // A step changes one field and never carries into the next. From 59:59:999, one minute more
    // would pass the 60-minute maximum, so the lower parts become zero. A step stopped at the top
    // is still reported, but one that would take a field below zero is refused without a message.
    const StepCase cases[] = {
        {"minutes up reaches the maximum: the rest is zeroed", 3600000, 59 * 60000 + 59999, MIN, true, "60:0:0", true},
        {"minutes up at the maximum: no change, still notified", 3600000, 3600000, MIN, true, "60:0:0", true},
        {"seconds up stops at 59", 3600000, 59000, SEC, true, "0:59:0", true},
        {"milliseconds up stops at 999", 3600000, 999, MSEC, true, "0:0:999", true},
        {"seconds up from 58", 3600000, 58000, SEC, true, "0:59:0", true},
        {"milliseconds down to zero becomes one", 3600000, 1, MSEC, false, "0:0:1", true},
        {"down below zero is refused", 3600000, 5000, MIN, false, "0:5:0", false},
        {"minutes down", 3600000, 120000, MIN, false, "1:0:0", true},
    };
    RunSteps<CDurationEdit>(cases);
}

TEST_F(DurationEditTest, NotificationIsSentWithTheEntrysId)
{
    auto* e = Make<CDurationEdit>(1, 3600000, 1197);
    e->SetValue(1000);
    spy->Clear();
    Spin(e, SEC, true);
    const auto msgs = spy->MessagesOf(WM_DURATION_CHANGE);
    ASSERT_EQ(1u, msgs.size());
    EXPECT_EQ(1197u, msgs[0].wParam);
    EXPECT_TRUE(msgs[0].sent);
    EXPECT_EQ(2000u, e->GetValue());
}

TEST_F(DurationEditTest, ASpinReleasedBeforeItsFirstTickMakesNoStep)
{
    auto* e = Make<CDurationEdit>(1, 3600000, 1197);
    e->SetValue(1000);
    spy->Clear();
    // A press and release with no timer tick between them makes no step.
    QTest::mouseClick(e->UpButton(SEC), Qt::LeftButton, {}, QPoint(5, 4));
    testsupport::PumpEvents();
    EXPECT_EQ(QStringLiteral("0:1:0"), e->Shown());
    EXPECT_EQ(0, Changes());
    QTest::mousePress(e->UpButton(SEC), Qt::LeftButton, {}, QPoint(5, 4));
    e->UpButton(SEC)->OnTimer(CRepeatButton::kRepeatTimer);
    e->UpButton(SEC)->OnTimer(CRepeatButton::kRepeatTimer);
    QTest::mouseRelease(e->UpButton(SEC), Qt::LeftButton, {}, QPoint(5, 4));
    testsupport::PumpEvents();
    // Two ticks take 1 second to 3 with one message each, so the press itself adds nothing.
    EXPECT_EQ(QStringLiteral("0:3:0"), e->Shown());
    EXPECT_EQ(2, Changes());
}

TEST_F(DurationEditTest, TypingShowsTheTickAndLeavingCommits)
{
    auto* e = Make<CDurationEdit>(1, 3600000, 1197);
    e->SetValue(1);
    CNumberEdit* ms = e->Field(MSEC);
    ms->setFocus();
    ms->selectAll();
    spy->Clear();
    // The 0 replaces the selected text. While typing, the tick takes the place of the spin buttons
    // and the parent is told, but the held value stays at 1.
    QTest::keyClick(ms, Qt::Key_0);
    EXPECT_EQ(QStringLiteral("0"), ms->text());
    EXPECT_TRUE(e->TickButton(MSEC)->isVisible());
    EXPECT_FALSE(e->UpButton(MSEC)->isVisible());
    EXPECT_GE(Changes(), 1);
    EXPECT_EQ(1u, e->GetValue()); // not committed yet
    spy->Clear();
    e->Field(SEC)->setFocus(); // leave the field
    // Committing 0 would give a total of 0, below the minimum of 1, so the entry shows 1 ms again
    // and sends a single message.
    EXPECT_EQ(QStringLiteral("0:0:1"), e->Shown());
    EXPECT_FALSE(e->TickButton(MSEC)->isVisible());
    EXPECT_TRUE(e->UpButton(MSEC)->isVisible());
    EXPECT_EQ(1, Changes());
}

TEST_F(DurationEditTest, ACommitAboveTheMaximumShowsTheMaximum)
{
    auto* e = Make<CDurationEdit>(1, 3600000, 1197);
    e->SetValue(3600000);
    CNumberEdit* sec = e->Field(SEC);
    sec->setFocus();
    sec->selectAll();
    QTest::keyClicks(sec, QStringLiteral("30"));
    EXPECT_EQ(QStringLiteral("30"), sec->text());
    // The typed 30 would make 60:30:0, above the maximum, so leaving the field brings the whole
    // entry back to 60:0:0.
    e->Field(MIN)->setFocus();
    EXPECT_EQ(QStringLiteral("60:0:0"), e->Shown());
    EXPECT_EQ(3600000u, e->GetValue());
    // Outside a field's own range nothing can be typed at all.
    sec->setFocus();
    sec->selectAll();
    QTest::keyClicks(sec, QStringLiteral("75"));
    // The 7 fits the range of 0 to 59, but 75 doesn't, so the second digit is dropped as it is
    // typed.
    EXPECT_EQ(QStringLiteral("7"), sec->text());
}

TEST_F(DurationEditTest, SetValueCutsPartsOrTheTotal)
{
    auto* ms = Make<CDurationEdit>(1, 3600000, 1197);
    // The millisecond entry limits each part by itself: 61:1:0 becomes 60:1:0, keeping its second.
    // The microsecond entry below limits the total, so the same duration ends at exactly 60
    // minutes.
    ms->SetValue(61 * 60000 + 1000);
    EXPECT_EQ(QStringLiteral("60:1:0"), ms->Shown());
    auto* us = Make<CDurationEditUs>(1, 3600000000ull, 1184);
    // The suffix keeps the product in 64 bits, as 3660000000 is too large for a 32-bit int.
    us->SetValue(61ull * 60000000 + 1000000);
    EXPECT_EQ(QStringLiteral("60:0:0:0"), us->Shown());
    EXPECT_EQ(3600000000ull, us->GetValue());
}

TEST_F(DurationEditTest, MicrosecondSteps)
{
    // A microsecond step is 100. Going past 999 or over the maximum leaves the value alone but
    // still sends a message. In the last case 1:499:700 would exceed 1:499:500, so the
    // microseconds drop to zero and the millisecond step stands.
    const StepCase cases[] = {
        {"microseconds up past 999: nothing", 2000000, 1999900, USEC, true, "0:1:999:900", true},
        {"microseconds up by 100", 2000000, 1999800, USEC, true, "0:1:999:900", true},
        {"microseconds up over the maximum goes back", 1999850, 1999800, USEC, true, "0:1:999:800", true},
        {"microseconds down to zero becomes one", 2000000, 100, USEC, false, "0:0:0:1", true},
        {"microseconds down below zero is refused", 2000000, 1050, USEC, false, "0:0:1:50", false},
        {"minutes up to the maximum zeroes below", 90000000, 59999999, MIN, true, "1:0:0:0", true},
        {"milliseconds up at the maximum's seconds", 1500000, 1498700, MSEC, true, "0:1:499:700", true},
        {"milliseconds up reaching MS zeroes larger microseconds", 1499500, 1498700, MSEC, true, "0:1:499:0", true},
    };
    RunSteps<CDurationEditUs>(cases);
}

TEST_F(DurationEditTest, MicrosecondLimitsAndLongExposures)
{
    auto* e = Make<CDurationEditUs>(10, 5000000000ull, 1184); // 83 minutes: past 2^32 us
    e->SetValue(4500000123ull);
    // 5000000000 microseconds are 83 minutes and 20 seconds. The entry holds 75 minutes, below the
    // maximum's 83, so the seconds may run to 59 and not just to 20.
    EXPECT_EQ((std::pair<int, int>{0, 83}), e->FieldRange(MIN));
    EXPECT_EQ((std::pair<int, int>{0, 59}), e->FieldRange(SEC));
    EXPECT_EQ((std::pair<int, int>{0, 999}), e->FieldRange(MSEC));
    EXPECT_EQ((std::pair<int, int>{0, 999}), e->FieldRange(USEC)) << "the minutes are above the minimum's";
    EXPECT_EQ(QStringLiteral("75:0:0:123"), e->Shown());
    EXPECT_EQ(4500000123ull, e->GetValue());
    e->EnableControls(FALSE);
    EXPECT_FALSE(e->Field(USEC)->isEnabled());
    EXPECT_FALSE(e->UpButton(MIN)->isEnabled());
}

// With a minimum of 1 ms (the long exposure of a grey driver camera) a field is held
// to the minimum's part only while every larger field holds the minimum's part, and
// what the fields show is the value the entry holds.
TEST_F(DurationEditTest, AFieldsLowerBoundAppliesOnlyAtTheMinimumsLargerParts)
{
    // The minimum is 1000 microseconds, or 0:0:1:0. At 0:1:1:0 the milliseconds may fall to 0
    // because the second keeps the total above it. At 0:0:1:0 they may not, and 0:1:0:0 with its
    // second removed is raised to 1000.
    struct Case {
        const char* what;
        std::uint64_t start;
        int field;
        const char* action; // "up", "down", or the digits typed into the field
        const char* shown;
        std::uint64_t held;
    } cases[] = {
        {"milliseconds down to 0 at one second", 1001000, MSEC, "down", "0:1:0:0", 1000000},
        {"0 typed into the milliseconds at one second", 1005000, MSEC, "0", "0:1:0:0", 1000000},
        {"0 typed into the milliseconds at two minutes", 120007000, MSEC, "0", "2:0:0:0", 120000000},
        {"milliseconds down at the minimum", 1000, MSEC, "down", "0:0:1:0", 1000},
        {"seconds down to 0 below the minimum", 1000000, SEC, "down", "0:0:1:0", 1000},
        {"microseconds down at the minimum", 1100, USEC, "down", "0:0:1:0", 1000},
        {"0 typed into the seconds with 0 milliseconds", 3000000, SEC, "0", "0:0:1:0", 1000},
        {"seconds down keeps the milliseconds", 2040000, SEC, "down", "0:1:40:0", 1040000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* e = Make<CDurationEditUs>(1000, 3600000000ull, 1184);
        e->SetValue(c.start);
        const QString action = QString::fromLatin1(c.action);
        // Anything other than the two step words is typed into the field as digits.
        if (action == QStringLiteral("up") || action == QStringLiteral("down")) {
            Spin(e, c.field, action == QStringLiteral("up"));
        } else {
            CNumberEdit* field = e->Field(c.field);
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, action);
            // The lower bound must not rewrite the text during typing; it takes effect at the
            // commit.
            EXPECT_EQ(action, field->text()) << "the typed number stands";
            // The focus has to go to a different field, so milliseconds leave to seconds and the
            // others to milliseconds.
            e->Field(c.field == MSEC ? SEC : MSEC)->setFocus(); // leaving commits it
        }
        EXPECT_EQ(QString::fromLatin1(c.shown), e->Shown());
        EXPECT_EQ(c.held, e->GetValue());
        delete e;
    }
}

} // namespace

namespace {

// The exposure panel gives the four-field entry 177 pixels where the artwork lays out
// 203: every field and button stays inside the entry, and every field keeps room for
// its largest number.
TEST_F(DurationEditTest, ANarrowEntryKeepsEveryFieldAndButtonInside)
{
    // Both widths are below the 203 pixels of the full layout, so the parts have to be squeezed.
    for (int width : {177, 200}) {
        SCOPED_TRACE(width);
        auto* e = new CDurationEditUs(panel.get());
        ASSERT_TRUE(e->Create(panel.get(), RECT{10, 50, 10 + width, 72}, 1184, 319, 320));
        e->SetLimits(1, 2000000);
        // 1999999 is 0:1:999:999, which fills both three-digit fields.
        e->SetValue(1999999);
        const QFontMetrics metrics(e->Field(USEC)->font());
        for (int i = 0; i < e->FieldCount(); ++i) {
            SCOPED_TRACE(i);
            for (QWidget* part : {static_cast<QWidget*>(e->Field(i)), static_cast<QWidget*>(e->UpButton(i)),
                                  static_cast<QWidget*>(e->DownButton(i)), static_cast<QWidget*>(e->TickButton(i))})
                EXPECT_TRUE(e->rect().contains(part->geometry())) << part->geometry().x() << "+" << part->width();
            // The line edit draws its text 2 pixels inside each side.
            const QString widest = QString::number(std::max(e->Field(i)->GetRangeMax(), 10));
            EXPECT_GE(e->Field(i)->width() - 4, metrics.horizontalAdvance(widest));
            if (i > 0) {
                // QRect's right() is the last column inside the button, so a field that starts
                // directly after it passes.
                EXPECT_GT(e->Field(i)->x(), e->UpButton(i - 1)->geometry().right()) << "in order, no overlap";
            }
        }
        // What the user reads: the microseconds field shows all of "999".
        EXPECT_EQ(e->Shown(), QStringLiteral("0:1:999:999"));
        delete e;
    }
    // Wide enough, the artwork's own layout is kept.
    auto* wide = Make<CDurationEditUs>(1, 2000000, 1184);
    EXPECT_EQ(wide->Field(MIN)->geometry(), QRect(5, 5, 26, 16));
    EXPECT_EQ(wide->Field(USEC)->geometry(), QRect(158, 5, 26, 16));
    EXPECT_EQ(wide->UpButton(USEC)->geometry(), QRect(184, 3, 19, 9));
}

} // namespace
