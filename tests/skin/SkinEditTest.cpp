/*
 * Checks the skinned edit fields: how a number field corrects and reports its text, which messages
 * the fields send, where a click leaves the focus and how the background is placed. The fields sit
 * in an inner panel inside an outer one, and the spy watches the inner panel, their direct parent.
 * Their messages are sent rather than posted, so the tests read the spy at once without pumping
 * events. Setup steps can send messages too, so tests that count from a known point clear the spy
 * first.
 */
#include "skin/SkinEdit.h"
#include "skin/SkinMessages.h"

#include "SkinTestUtil.h"

#include <climits>

using testsupport::Grab;
using testsupport::MessageSpy;
using testsupport::PixelAt;
using namespace skintest;

namespace {

class SkinEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseFreshSkinFolder();
        // The art has the size of the fields that use it: 49 by 19 for the rectangle in
        // MakeNumber, 36 by 19 for the duration field.
        PlaceholderSize(294, 49, 19);
        PlaceholderSize(295, 49, 19);
        PlaceholderSize(319, 36, 19);
        PlaceholderSize(318, 36, 19);
        panel = MakePanel();
        // The fields sit in an inner panel, so "two levels up" is the outer panel.
        inner = new CPanelDialog(panel.get());
        inner->setGeometry(0, 0, 300, 200);
        inner->show();
        spy = std::make_unique<MessageSpy>(inner->GetSafeHwnd());
    }

    // The field belongs to the inner panel, so a caller need not delete it. SetRange also makes
    // min the last valid value, so a new field already has one to fall back on.
    CNumberEdit* MakeNumber(int min, int max)
    {
        auto* e = new CNumberEdit(inner);
        e->Create(WS_VISIBLE | WS_TABSTOP, RECT{10, 10, 59, 29}, inner, 1150);
        e->SetBitmaps(294, 295);
        e->SetRange(min, max);
        return e;
    }

    std::unique_ptr<CPanelDialog> panel;
    CPanelDialog* inner = nullptr;
    std::unique_ptr<MessageSpy> spy;
};

// One row: the field first shows last, then gets typed as a whole in one setText. The remaining
// members are what must result.
struct NumberCase {
    int min, max;
    const char* last; // text shown before (nullptr: emptied, so there is no last value)
    const char* typed;
    const char* shown;
    bool notified; // WM_NUMBEREDIT_VALID
    int caret;
};

TEST_F(SkinEditTest, NumberFieldTable)
{
    // Two rows show the rule for what is rewritten. "05" reads as 5 and is rewritten as "5" with
    // the caret at 0, while "42abc" reads as 42 but keeps its text and its caret at 5.
    const NumberCase cases[] = {
        {1, 100, "50", "500", "50", false, 2},        // out of range: the last valid comes back, caret at the end
        {1, 100, "50", "05", "5", true, 0},           // leading zero dropped, caret at the start
        {1, 100, "50", "ab", "50", false, 2},         // junk becomes 0, out of range
        {0, 100, "50", "ab", "0", true, 0},           // junk becomes 0, in range
        {0, 100, "50", "a", "a", true, 1},            // one character is never filtered; it reads as 0
        {1, 100, "50", "a", "50", false, 2},          // ... which is below 1
        {1, 100, nullptr, "500", "", false, 0},       // no last value: emptied
        {1, 100, "50", "x7", "7", true, 0},
        {1, 100, "50", "42abc", "42abc", true, 5},    // trailing junk is ignored when reading
        {1, 800, "50", "99999999999", "50", false, 2}, // saturates instead of overflowing
        {-50, 50, "-20", "-200", "-20", false, 3},    // a negative last value is restored
        {-50, 50, "-20", "-5", "-5", true, 2},
        {1, 86400, "1", "86400", "86400", true, 5},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " last " << (c.last ? c.last : "none")
                                        << " typed " << c.typed);
        CNumberEdit* e = MakeNumber(c.min, c.max);
        if (c.last) {
            e->setText(QString::fromLatin1(c.last));
        } else {
            // A new field already holds min as its last value, so "no last value" is reached by
            // setting a valid 3 and then emptying the field.
            e->setText(QStringLiteral("3"));
            e->clear();
            ASSERT_FALSE(e->HasLastValid());
        }
        // Setting the previous text may itself report a valid value, which must not count for this
        // row.
        spy->Clear();
        e->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(QString::fromLatin1(c.shown), e->text());
        EXPECT_EQ(c.notified ? 1 : 0, spy->Count(WM_NUMBEREDIT_VALID));
        EXPECT_EQ(c.caret, e->cursorPosition());
        for (const auto& m : spy->Messages()) {
            EXPECT_TRUE(m.sent);
            EXPECT_EQ(1150u, m.wParam);
        }
        // Each row makes its own field with the same id and place, so the old one is removed
        // first.
        delete e;
    }
}

TEST_F(SkinEditTest, TypingAZeroAfterFiftyPutsFiftyBackWithTheCaretAtTheEnd)
{
    CNumberEdit* e = MakeNumber(1, 100);
    e->setText(QStringLiteral("50"));
    e->setFocus();
    // With the caret at the end the zero makes "500", which is above 100. At the start it would
    // make "050" instead.
    e->end(false);
    spy->Clear();
    QTest::keyClick(e, Qt::Key_0);
    EXPECT_EQ(QStringLiteral("50"), e->text());
    EXPECT_EQ(2, e->cursorPosition());
    EXPECT_EQ(0, spy->Count(WM_NUMBEREDIT_VALID));
    // The keystroke and the correction each report a change.
    EXPECT_EQ(2, spy->Count(WM_SKINEDIT_CHANGE));
    spy->Clear();
    QTest::keyClick(e, Qt::Key_Backspace);
    // Taking the last character off the restored "50" leaves 5, which is in range and becomes the
    // new last value.
    EXPECT_EQ(QStringLiteral("5"), e->text());
    EXPECT_EQ(1, spy->Count(WM_NUMBEREDIT_VALID));
    EXPECT_EQ(5, e->GetLastValid());
}

TEST_F(SkinEditTest, EmptyingForgetsTheLastValueAndSetRangeRestoresMin)
{
    CNumberEdit* e = MakeNumber(1, 100);
    e->setText(QStringLiteral("50"));
    spy->Clear();
    e->clear();
    EXPECT_FALSE(e->HasLastValid());
    // Emptying counts as a change but not as a valid number.
    EXPECT_EQ(0, spy->Count(WM_NUMBEREDIT_VALID));
    EXPECT_EQ(1, spy->Count(WM_SKINEDIT_CHANGE));
    // 700 is out of range and there is no last value to restore, so the field ends up empty.
    e->setText(QStringLiteral("700"));
    EXPECT_EQ(QString(), e->text());
    e->SetRange(10, 20);
    EXPECT_TRUE(e->HasLastValid());
    EXPECT_EQ(10, e->GetLastValid());
    // 30 is above the new maximum of 20, so the minimum that SetRange stored comes back.
    e->setText(QStringLiteral("30"));
    EXPECT_EQ(QStringLiteral("10"), e->text());
}

TEST_F(SkinEditTest, ParseIntegerSaturatesLikeAtol)
{
    // A leading blank and a sign are accepted, reading stops at the first other character, and no
    // digits give 0. 2147483648 is one past INT_MAX and is held at INT_MAX.
    const std::pair<const char*, int> cases[] = {
        {"42", 42},         {" 42abc", 42},         {"-17", -17},         {"+8", 8},          {"abc", 0},
        {"-", 0},           {"", 0},                {"2147483647", INT_MAX}, {"2147483648", INT_MAX},
        {"-2147483648", INT_MIN}, {"-99999999999999999999", INT_MIN}, {"99999999999999999999", INT_MAX},
    };
    for (auto [text, value] : cases) EXPECT_EQ(value, CNumberEdit::ParseInteger(QString::fromLatin1(text))) << text;
}

TEST_F(SkinEditTest, NumberFieldReportsFocusLossWithItsId)
{
    CNumberEdit* e = MakeNumber(0, 255);
    auto* other = new CSkinEdit(inner);
    other->Create(WS_VISIBLE, RECT{100, 10, 149, 29}, inner, 1151);
    e->setFocus();
    // Cleared after the field has the focus, so only the loss that follows is recorded.
    spy->Clear();
    other->setFocus();
    const auto msgs = spy->MessagesOf(WM_KILLFOCUS);
    ASSERT_EQ(1u, msgs.size());
    EXPECT_EQ(1150u, msgs[0].wParam);
    EXPECT_EQ(0, msgs[0].lParam);
    EXPECT_TRUE(msgs[0].sent);
}

TEST_F(SkinEditTest, EveryChangeOfASkinEditIsSent)
{
    auto* e = new CSkinEdit(inner);
    e->Create(WS_VISIBLE | WS_TABSTOP, RECT{10, 10, 169, 29}, inner, 1160);
    e->setFocus();
    QTest::keyClicks(e, QStringLiteral("abc"));
    const auto msgs = spy->MessagesOf(WM_SKINEDIT_CHANGE);
    // Three keys give three messages. The spy was not cleared after Create, so this also shows
    // that creating the field reports no change.
    ASSERT_EQ(3u, msgs.size());
    for (const auto& m : msgs) EXPECT_EQ(1160u, m.wParam);
}

TEST_F(SkinEditTest, ClickWithFocusHandOffLeavesTheFocusTwoLevelsUp)
{
    auto* e = new CSkinEdit(inner);
    e->Create(WS_VISIBLE | WS_TABSTOP, RECT{10, 10, 59, 29}, inner, 1160);
    // With no target given, the click hands the focus from the field past the inner panel to the
    // outer one.
    e->SetPassFocusOnClick(TRUE, nullptr);
    panel->setFocusPolicy(Qt::StrongFocus);
    QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(e->hasFocus());
    EXPECT_TRUE(panel->hasFocus());

    auto* target = new CSkinEdit(inner);
    target->Create(WS_VISIBLE | WS_TABSTOP, RECT{100, 10, 149, 29}, inner, 1161);
    // A given target takes the place of the panel two levels up.
    e->SetPassFocusOnClick(TRUE, target);
    QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(target->hasFocus());

    e->SetPassFocusOnClick(FALSE, nullptr);
    QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(e->hasFocus());
}

TEST_F(SkinEditTest, BackgroundIsStretchedAboveAndLeftOfTheClient)
{
    // Art whose top 4 rows and left 2 columns are red, the rest green.
    QImage art(49, 19, QImage::Format_RGB32);
    art.fill(Qt::green);
    for (int y = 0; y < 19; ++y)
        for (int x = 0; x < 49; ++x)
            if (y < 4 || x < 2) art.setPixel(x, y, qRgb(255, 0, 0));
    WriteArt(9700, art);
    auto* e = new CSkinEdit(inner);
    e->Create(WS_VISIBLE, RECT{10, 10, 59, 29}, inner, 1160); // 49 x 19: stretched to 51 x 19
    e->SetBitmaps(9700, 295);
    QImage img = Grab(e);
    // The red rows and columns fall outside the client, so its first pixel is already green.
    EXPECT_TRUE(Near(PixelAt(img, 0, 0), Qt::green, 10));
    EXPECT_TRUE(Near(PixelAt(img, 48, 14), Qt::green, 10));
    // Moved up by 4, the 19 rows of art end at row 14, so row 16 shows none of it.
    EXPECT_FALSE(Near(PixelAt(img, 20, 16), Qt::green, 10)); // lowest 4 rows not covered
    e->setEnabled(false);
    img = Grab(e);
    EXPECT_TRUE(Near(PixelAt(img, 20, 8), Face(295)));
}

TEST_F(SkinEditTest, FieldFitPlacementForDurationFields)
{
    CNumberEdit* e = MakeNumber(0, 59);
    // At 36 by 19 the fitted background is 39 by 22 from (-3, -2), so it reaches x = 35 and y =
    // 19, past the last column and row.
    e->setGeometry(10, 10, 36, 19);
    e->SetBitmaps(319, 318);
    e->SetFieldFit(TRUE);
    const QImage img = Grab(e);
    // (x - 3, y - 2, w + 3, h + 3) covers the whole client, the lowest rows included.
    EXPECT_TRUE(Near(PixelAt(img, 20, 17), Face(319)));
    EXPECT_TRUE(Near(PixelAt(img, 34, 2), Face(319)));
}

TEST_F(SkinEditTest, MultiLineFieldKeepsReturnAndReportsChanges)
{
    // 155 by 167 is the field's own rectangle (165 - 10 by 177 - 10).
    PlaceholderSize(299, 155, 167);
    auto* e = new CSkinMultiEdit(inner);
    e->Create(WS_VISIBLE | WS_TABSTOP, RECT{10, 10, 165, 177}, inner, 1170);
    e->SetBitmaps(299, 298);
    e->setFocus();
    QTest::keyClicks(e, QStringLiteral("a"));
    QTest::keyClick(e, Qt::Key_Return);
    QTest::keyClicks(e, QStringLiteral("b"));
    EXPECT_EQ(QStringLiteral("a\nb"), e->toPlainText());
    // "a", Return and "b" report one change each, so the line break counts like a letter.
    EXPECT_EQ(3, spy->Count(WM_SKINEDIT_CHANGE));
    // (100, 100) is far from the two short lines at the top, so it shows the background.
    EXPECT_TRUE(Near(PixelAt(Grab(e), 100, 100), Face(299)));
}

} // namespace
