/*
 * Drives a CSkinComboBox with synthetic mouse and key events and checks the messages its parent
 * receives, the state and bitmap it shows, and where its text is drawn. The fixture builds a
 * panel, a spy on the panel's window and a combo with three items, then empties the spy's record
 * before the test body runs. Selection notices are posted, so events must be pumped before they
 * are counted. Drawing is checked by grabbing the widget and sampling it, either against the
 * colour of a placeholder bitmap or as ink on a white face.
 */
#include "skin/SkinComboBox.h"
#include "skin/SkinMessages.h"

#include "SkinTestUtil.h"

#include <QAbstractItemView>

using testsupport::Grab;
using testsupport::MessageSpy;
using testsupport::PixelAt;
using namespace skintest;

namespace {

// Listed in the order SetBitmaps takes them, which is not the numeric order of the ids.
constexpr int kNormal = 303, kPressed = 300, kHover = 302, kDisabled = 301;

class SkinComboBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseFreshSkinFolder();
        // 129 by 19 is the size of the combo's rectangle below (139 - 10 by 29 - 10), so art and
        // client have the same size.
        for (int id : {kNormal, kPressed, kHover, kDisabled}) PlaceholderSize(id, 129, 19);
        panel = MakePanel();
        spy = std::make_unique<MessageSpy>(panel->GetSafeHwnd());
        // The fixture never deletes the combo: it is created as a child of the panel and goes with
        // it.
        combo = new CSkinComboBox(panel.get());
        combo->Create(CBS_DROPDOWNLIST | WS_VISIBLE, RECT{10, 10, 139, 29}, panel.get(), 1020);
        combo->SetBitmaps(kNormal, kPressed, kHover, kDisabled);
        for (const char* t : {"640 x 480", "1280 x 960", "2592 x 1944"}) combo->addItem(QString::fromLatin1(t));
        // Pumping comes before Clear so that anything posted during setup has arrived and is
        // dropped. In the other order it would be counted as a notification of the test.
        testsupport::PumpEvents();
        spy->Clear();
    }

    // A plain white face and no items: whatever is not white is the text's ink.
    void UseWhiteFaceWithoutItems()
    {
        QImage white(129, 19, QImage::Format_RGB32);
        white.fill(Qt::white);
        // The new art has to be on disk before SetBitmaps names the ids again.
        WriteArt(kNormal, white);
        combo->SetBitmaps(kNormal, kPressed, kHover, kDisabled);
        combo->clear();
    }

    int Notifications()
    {
        // The count runs from the last Clear, not from the last call, so a second call also
        // includes the notices the first one saw.
        testsupport::PumpEvents();
        return spy->Count(WM_SKINCOMBO_SELCHANGE);
    }

    // Members are destroyed in reverse order, so the spy goes before the panel whose window it
    // watches.
    std::unique_ptr<CPanelDialog> panel;
    std::unique_ptr<MessageSpy> spy;
    CSkinComboBox* combo = nullptr;
};

TEST_F(SkinComboBoxTest, SelectionsSetByCodeNotifyNothing)
{
    combo->setCurrentIndex(2);
    combo->SetCurSel(1);
    // From here the same combo is driven through the interface found by its window handle.
    auto* target = FindWindowAs<IComboTarget>(combo->GetSafeHwnd());
    ASSERT_NE(nullptr, target);
    target->ResetContent();
    EXPECT_EQ(0, target->AddString(QStringLiteral("A")));
    EXPECT_EQ(1, target->AddString(QStringLiteral("B")));
    EXPECT_EQ(1, target->SetCurSel(1));
    // Index 5 is past the two items: the call fails and also drops the selection made before, so
    // GetCurSel gives -1 while both items stay.
    EXPECT_EQ(CB_ERR, target->SetCurSel(5));
    EXPECT_EQ(-1, target->GetCurSel());
    EXPECT_EQ(2, target->GetCount());
    EXPECT_EQ(0, Notifications());
}

TEST_F(SkinComboBoxTest, EachChoiceOfTheUserPostsOneNotificationWithItsId)
{
    combo->setFocus();
    // The first item added to an empty combo becomes current, so one Down goes from index 0 to 1.
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(1, combo->currentIndex());
    ASSERT_EQ(1, Notifications());
    const auto m = spy->MessagesOf(WM_SKINCOMBO_SELCHANGE).front();
    EXPECT_EQ(1020u, m.wParam);
    EXPECT_EQ(0, m.lParam);
    // Not sent means posted: the notice arrives through the event queue, after the key press has
    // been handled.
    EXPECT_FALSE(m.sent);
    // A choice from the list goes the same way: a click opens it, a click on the
    // third entry chooses that entry and closes the list.
    QTest::mouseClick(combo, Qt::LeftButton);
    QAbstractItemView* list = combo->view();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return list->isVisible(); })) << "a click opens the list";
    const QPoint third = list->visualRect(combo->model()->index(2, 0)).center();
    QTest::mouseMove(list->viewport(), third);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, third);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !list->isVisible(); })) << "the choice closes the list";
    EXPECT_EQ(2, combo->currentIndex());
    EXPECT_EQ(combo->currentText(), QStringLiteral("2592 x 1944"));
    // One notice from the key and one from the list, as the spy was not cleared in between.
    EXPECT_EQ(2, Notifications());
}

TEST_F(SkinComboBoxTest, TheParentReadsTheNewSelectionWhenNotified)
{
    // -1 is a real answer of GetCurSel (nothing selected), so -2 marks that no notice has come
    // yet.
    int seen = -2;
    struct Receiver : CPanelDialog {
        int* seen;
        CSkinComboBox* combo = nullptr;
        LRESULT OnWindowMessage(UINT m, WPARAM, LPARAM) override
        {
            // The selection is read inside the handler, so the test fails if the notice could
            // arrive before the new index is in place.
            if (m == WM_SKINCOMBO_SELCHANGE) *seen = combo->GetCurSel();
            return 0;
        }
    } receiver;
    receiver.seen = &seen;
    auto* c = new CSkinComboBox(&receiver);
    receiver.combo = c;
    c->Create(CBS_DROPDOWNLIST | WS_VISIBLE, RECT{0, 0, 129, 19}, &receiver, 5);
    c->addItem(QStringLiteral("a"));
    c->addItem(QStringLiteral("b"));
    receiver.show();
    c->setFocus();
    QTest::keyClick(c, Qt::Key_Down);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return seen != -2; }));
    EXPECT_EQ(1, seen);
}

TEST_F(SkinComboBoxTest, BitmapFollowsTheDropButtonState)
{
    // x = 20 is over the text part and x = 120 over the drop button of the 129 pixel wide combo.
    // Only the button counts as hover.
    QTest::mouseMove(combo, QPoint(20, 9));
    EXPECT_EQ(0, combo->GetState());
    // Row 2 is above the text, whose ink starts at row 3 or lower, so the sample shows the bare
    // face.
    EXPECT_TRUE(Near(PixelAt(Grab(combo), 100, 2), Face(kNormal)));
    QTest::mouseMove(combo, QPoint(120, 9));
    EXPECT_EQ(2, combo->GetState());
    EXPECT_TRUE(Near(PixelAt(Grab(combo), 100, 2), Face(kHover)));
    QTest::mouseMove(panel.get(), QPoint(250, 150));
    EXPECT_EQ(0, combo->GetState());
}

TEST_F(SkinComboBoxTest, PressOnTheDropButtonShowsThePressedBitmap)
{
    // The press is sent alone, with no release, so the pressed state can be read while it lasts.
    // Hiding the popup is what ends it.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(120, 9), combo->mapToGlobal(QPointF(120, 9)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(combo, &press);
    EXPECT_EQ(1, combo->GetState());
    EXPECT_TRUE(Near(PixelAt(Grab(combo), 100, 2), Face(kPressed)));
    combo->hidePopup();
    EXPECT_EQ(0, combo->GetState());
}

TEST_F(SkinComboBoxTest, DisabledShowsItsBitmapAndGreyText)
{
    combo->setEnabled(false);
    const QImage img = Grab(combo);
    EXPECT_TRUE(Near(PixelAt(img, 100, 2), Face(kDisabled)));
    // Smoothed glyph edges blend with the face, so a tolerance of 12 and a handful of matching
    // pixels are enough.
    EXPECT_GT(testsupport::CountPixelsNear(img, QColor(172, 168, 153), 12), 3);
}

TEST_F(SkinComboBoxTest, DrawsOnlyTheLeadingCharacters)
{
    const QString longText = QStringLiteral("abcdefghijklmnopqrstuvwxyzabcd");
    // Replaces the item each time, so two pictures can differ only through the text and the limit.
    const auto render = [&](const QString& text, int maxChars) {
        combo->clear();
        combo->addItem(text);
        combo->SetMaxTextChars(maxChars);
        return Grab(combo);
    };
    const QImage cut18 = render(longText, 18);
    // A limit of 100 leaves 18 characters whole, so equality means the cut adds nothing, such as
    // an ellipsis. The 19 character picture must differ, which shows that the comparison would
    // notice one letter more.
    EXPECT_EQ(render(longText.left(18), 100), cut18);
    EXPECT_NE(render(longText.left(19), 100), cut18);
    EXPECT_EQ(render(longText.left(25), 100), render(longText, 25));
}

TEST_F(SkinComboBoxTest, ATextWiderThanTheFaceEndsBeforeTheDropButton)
{
    UseWhiteFaceWithoutItems();
    combo->addItem(QStringLiteral("MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM"));
    // The limit is above the text's length, so only the width can cut it here.
    combo->SetMaxTextChars(64);
    const QImage face = Grab(combo);
    const QRect ink = InkBox(face, Qt::white, 60, QRect(0, 0, 129, 19));
    ASSERT_FALSE(ink.isEmpty());
    // right() is the last inked column, so it must be strictly less than the button's first
    // column.
    EXPECT_LT(ink.right(), 129 - CSkinComboBox::kDropButtonWidth) << "the text stops before the drop button";
}

TEST_F(SkinComboBoxTest, TextPlacementLeftAtFourThreeOrCentred)
{
    UseWhiteFaceWithoutItems();
    combo->addItem(QStringLiteral("Hi"));
    const QRect left = InkBox(Grab(combo), Qt::white, 60, QRect(0, 0, 129, 19));
    ASSERT_FALSE(left.isEmpty());
    // Two pixels of slack allow for the blank space a font leaves before the first letter.
    EXPECT_GE(left.left(), 4);
    EXPECT_LE(left.left(), 6);
    EXPECT_GE(left.top(), 3);
    combo->SetCenterText(TRUE);
    const QRect centred = InkBox(Grab(combo), Qt::white, 60, QRect(0, 0, 129, 19));
    // Centred in (left - 10 .. right): the middle of the text sits near x = 59.
    EXPECT_NEAR((centred.left() + centred.right()) / 2.0, 59.0, 2.0);
    combo->SetShowText(FALSE);
    EXPECT_TRUE(InkBox(Grab(combo), Qt::white, 60, QRect(0, 0, 129, 19)).isEmpty());
}

} // namespace
