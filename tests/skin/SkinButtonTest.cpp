/*
 * Checks the bitmap-skinned button in its push, check box, radio and auto-repeat forms, both by
 * pixels and by behaviour. Each look has its own bitmap id with a distinct placeholder colour, so
 * a single sampled pixel tells which look was drawn. Input comes as synthetic mouse and key events
 * or as button messages sent to the window handle, and the outcome is read from the check state,
 * the clicked signal and message spies. The fixture makes the bitmaps before the buttons that load
 * them. Two derived fixtures add a pair of radio groups and a button that repeats while it is
 * held.
 */
#include "skin/SkinButton.h"
#include "skin/SkinMessages.h"

#include "SkinTestUtil.h"

#include <QFontMetrics>
#include <QPainter>

using testsupport::Grab;
using testsupport::MessageSpy;
using testsupport::PixelAt;
using namespace skintest;

namespace {

// Resource ids, one for each look. The values matter only in that they differ and that SetUp makes
// a bitmap for each of them.
constexpr int kNormal = 194, kPressed = 196, kHover = 195, kDisabled = 197, kFocus = 9101;

class SkinButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseFreshSkinFolder();
        for (int id : {kNormal, kPressed, kHover, kDisabled, kFocus}) PlaceholderSize(id, 69, 19);
        for (int id : {180, 179, 181}) PlaceholderSize(id, 14, 14);
        panel = MakePanel();
    }

    // Creates the button first and sets its bitmaps second. The arguments of SetBitmaps are the
    // normal, pressed, hover, disabled and focus bitmaps, the mask, the draw mode, the edge flag
    // and the text margin; 0 means that a bitmap is not supplied. The default rectangle has the
    // size of the placeholder art.
    CSkinButton* MakeButton(DWORD style, int id, const QString& text = QString(), QRect r = QRect(10, 10, 69, 19))
    {
        auto* b = new CSkinButton(panel.get());
        b->Create(text, style | WS_VISIBLE | WS_TABSTOP, RECT::fromQRect(r), panel.get(), id);
        b->SetBitmaps(kNormal, kPressed, kHover, kDisabled, kFocus, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 4);
        return b;
    }

    std::unique_ptr<CPanelDialog> panel;
};

// One row of the precedence table: the states switched on together and the id of the bitmap that
// must win.
struct LookCase {
    const char* name;
    bool disabled, pressed, checked, hover, focus;
    int expected;
};

TEST_F(SkinButtonTest, LookPrecedenceIsDisabledPressedOrCheckedHoverFocusNormal)
{
    const LookCase cases[] = {
        {"normal", false, false, false, false, false, kNormal},
        {"focus", false, false, false, false, true, kFocus},
        {"hover beats focus", false, false, false, true, true, kHover},
        {"checked beats hover", false, false, true, true, true, kPressed},
        {"pressed beats hover", false, true, false, true, false, kPressed},
        {"disabled beats all", true, false, true, true, false, kDisabled},
    };
    for (const LookCase& c : cases) {
        SCOPED_TRACE(c.name);
        CSkinButton* b = MakeButton(BS_AUTOCHECKBOX, 100);
        CSkinButton* other = MakeButton(BS_PUSHBUTTON, 101, QString(), QRect(100, 10, 69, 19));
        // A second button takes the focus so that the tested one holds it only when the row asks
        // for it.
        other->setFocus();
        if (c.focus) b->setFocus();
        if (c.checked) b->SetCheck(1);
        // Parks the mouse away from both buttons, so no hover is carried over from the previous
        // row.
        QTest::mouseMove(panel.get(), QPoint(280, 180));
        if (c.hover) QTest::mouseMove(b, QPoint(30, 9));
        // The down state is set from code because a real mouse press clears the hover flag, and
        // this row needs both at once.
        if (c.pressed) b->setDown(true);
        // Disabling comes last, since Qt delivers no mouse events to a disabled widget and the
        // hover could no longer be set up.
        if (c.disabled) b->setEnabled(false);
        // Confirms that the intended states were really reached; otherwise a matching colour would
        // say nothing about precedence.
        ASSERT_EQ(c.focus, b->hasFocus());
        ASSERT_EQ(c.hover, b->IsHover());
        const QImage img = Grab(b);
        EXPECT_TRUE(Near(PixelAt(img, 3, 3), Face(c.expected))) << PixelAt(img, 3, 3).name().toStdString();
        delete b;
        delete other;
    }
}

TEST_F(SkinButtonTest, HoverFollowsTheMouseAndAPressClearsIt)
{
    CSkinButton* b = MakeButton(BS_PUSHBUTTON, 100);
    QTest::mouseMove(b, QPoint(20, 9));
    EXPECT_TRUE(b->IsHover());
    EXPECT_TRUE(Near(PixelAt(Grab(b), 3, 3), Face(kHover)));
    // The press swaps hover for capture: while the button is held, the mouse belongs to it and the
    // hover look is off.
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(20, 9));
    EXPECT_FALSE(b->IsHover());
    EXPECT_TRUE(b->IsCaptured());
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(20, 9));
    // Once the mouse has left, the focus gained by the click decides the look, so the button does
    // not return to the normal bitmap.
    QTest::mouseMove(panel.get(), QPoint(250, 150));
    EXPECT_FALSE(b->IsHover());
    EXPECT_TRUE(b->hasFocus()); // the click gave it the focus: the focus look remains
    EXPECT_TRUE(Near(PixelAt(Grab(b), 3, 3), Face(kFocus)));
}

TEST_F(SkinButtonTest, TextIsInsetByMarginPlusTwoAndShiftsOneWhenPressed)
{
    // Plain white faces so the text is the only ink.
    QImage white(69, 19, QImage::Format_RGB32);
    white.fill(Qt::white);
    for (int id : {kNormal, kPressed}) WriteArt(id, white);
    CSkinButton* b = MakeButton(BS_PUSHBUTTON, 100, QStringLiteral("Mm"));
    // Right alignment ties the ink to the right inset, where its position can be predicted;
    // centred ink would depend on the width of the text.
    b->SetAlignRight(TRUE);
    const QRect normalInk = InkBox(Grab(b), Qt::white);
    ASSERT_FALSE(normalInk.isEmpty());
    // Right-aligned text ends inside the 6-pixel inset (margin 4 + 2).
    EXPECT_EQ(69, b->width());
    // The inset of 6 applies left and right only: 69 - 12 = 57 pixels remain for the text, over
    // the full height of 19.
    EXPECT_EQ(QRect(6, 0, 69 - 12, 19), b->TextRect());
    EXPECT_LE(normalInk.right(), 69 - 6);
    // Three pixels of slack allow for the blank space a font leaves beside its last glyph.
    EXPECT_GE(normalInk.right(), 69 - 6 - 3);
    b->setDown(true);
    const QRect pressedInk = InkBox(Grab(b), Qt::white);
    // Pressing moves the text one pixel right and one down without changing its shape.
    EXPECT_EQ(normalInk.translated(1, 1), pressedInk);
}

TEST_F(SkinButtonTest, ATextWiderThanTheTemplateWidensTheButtonNeverClipsIt)
{
    QImage white(69, 19, QImage::Format_RGB32);
    white.fill(Qt::white);
    for (int id : {kNormal, kPressed}) WriteArt(id, white);
    const QString text = QStringLiteral("MMMMMMMMMMMMMMMMMMMM");
    const int advance = QFontMetrics(panel->font()).horizontalAdvance(text);
    struct Case {
        BOOL alignRight;
        int left; // where the 69-pixel template started
    };
    for (const Case& c : {Case{FALSE, 100}, Case{TRUE, 220}}) {
        SCOPED_TRACE(c.alignRight);
        auto* b = new CSkinButton(panel.get());
        // The alignment is set before Create because it decides which edge stays fixed when the
        // button grows to fit its text.
        b->SetAlignRight(c.alignRight);
        b->Create(text, BS_PUSHBUTTON | WS_VISIBLE, RECT{c.left, 10, c.left + 69, 29}, panel.get(), 100);
        b->SetBitmaps(kNormal, kPressed, kHover, kDisabled, kFocus, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 4);
        // Room for the text between the insets, with the pressed look's shift.
        EXPECT_GE(b->TextRect().width(), advance + 1);
        // The width is the text's advance plus two insets of 6 and one pixel for the pressed
        // shift; an advance of 200 would give 213.
        EXPECT_EQ(b->width(), advance + 12 + 1);
        // Centred text grows both ways, right-aligned text to the left.
        if (c.alignRight)
            EXPECT_EQ(b->geometry().right(), c.left + 68);
        else
            EXPECT_NEAR(b->geometry().center().x(), c.left + 34, 1);
        // Every glyph shows: the ink spans the text's width inside the insets.
        const QRect ink = InkBox(Grab(b), Qt::white);
        EXPECT_GE(ink.left(), 6 - 1);
        EXPECT_LE(ink.right(), b->width() - 6);
        EXPECT_GE(ink.width(), advance - 3);
        // A font change fits it again.
        QFont bigger = b->font();
        // Adds to the size in pixels, which QFont reports as -1 when it was set in points, so this
        // step counts on a font sized in pixels.
        bigger.setPixelSize(bigger.pixelSize() + 4);
        b->setFont(bigger);
        EXPECT_GE(b->TextRect().width(), QFontMetrics(bigger).horizontalAdvance(text) + 1);
        delete b;
    }
    // A button near the parent's right edge grows into the parent, not out of it.
    auto* edge = new CSkinButton(panel.get());
    // The template ends one pixel short of the panel's right edge. Growing evenly to both sides
    // would push the button out of the panel.
    edge->Create(text, BS_PUSHBUTTON | WS_VISIBLE, RECT{panel->width() - 70, 10, panel->width() - 1, 29}, panel.get(), 101);
    EXPECT_TRUE(panel->rect().contains(edge->geometry()));
}

TEST_F(SkinButtonTest, ATextFaceLargerThanItsArtCoversTheWholeButton)
{
    // Art with a dark 2-pixel rim and a red middle.
    QImage art(20, 12, QImage::Format_RGB32);
    art.fill(Qt::black);
    // Leaves a 2-pixel black rim around a red middle of 16 by 8, so the samples can tell a
    // stretched middle from a stretched rim.
    QPainter(&art).fillRect(2, 2, 16, 8, Qt::red);
    WriteArt(9300, art);
    auto* b = new CSkinButton(panel.get());
    b->Create(QStringLiteral("i"), BS_PUSHBUTTON | WS_VISIBLE, RECT{0, 0, 80, 30}, panel.get(), 100);
    b->SetBitmaps(9300, 0, 0, 0, 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 0);
    // The text takes the colour of the middle, so the letter cannot disturb the samples there.
    b->SetTextColor(RGB(255, 0, 0));
    const QImage img = Grab(b);
    // The middle is stretched over the button, the rim stays at the edges.
    for (QPoint p : {QPoint(10, 5), QPoint(40, 8), QPoint(70, 25), QPoint(76, 15)})
        EXPECT_TRUE(Near(PixelAt(img, p.x(), p.y()), Qt::red)) << p.x() << "," << p.y();
    for (QPoint p : {QPoint(0, 0), QPoint(79, 29), QPoint(40, 0), QPoint(79, 15)})
        EXPECT_TRUE(Near(PixelAt(img, p.x(), p.y()), Qt::black)) << p.x() << "," << p.y();

    // Without text (an icon, a check box's box) the art stays at its own size.
    b->setText(QString());
    b->update();
    const QImage icon = Grab(b);
    EXPECT_TRUE(Near(PixelAt(icon, 10, 5), Qt::red));
    // At its own size the art ends at x 19, so x 40 lies outside it.
    EXPECT_FALSE(Near(PixelAt(icon, 40, 8), Qt::red));
}

TEST_F(SkinButtonTest, DisabledWithoutItsOwnBitmapShowsNormalWithEmbossedText)
{
    auto* b = new CSkinButton(panel.get());
    b->Create(QStringLiteral("Capture"), BS_PUSHBUTTON | WS_VISIBLE, RECT{10, 10, 79, 29}, panel.get(), 100);
    // The disabled id is 0, so the button falls back to the normal face and has to show its state
    // through the text alone.
    b->SetBitmaps(kNormal, kPressed, kHover, 0, 0, 0, 0, 0, 4);
    b->setEnabled(false);
    const QImage img = Grab(b);
    EXPECT_TRUE(Near(PixelAt(img, 3, 3), Face(kNormal)));
    // Embossed text is drawn in the grey text colour with a white highlight, and black must be
    // missing entirely. The number of inked pixels depends on the font, so only a small minimum is
    // asked for.
    EXPECT_GT(testsupport::CountPixelsNear(img, SysQColor(COLOR_GRAYTEXT), 10), 5);
    EXPECT_GT(testsupport::CountPixelsNear(img, Qt::white, 10), 5);
    EXPECT_EQ(0, testsupport::CountPixelsNear(img, Qt::black, 10));
}

TEST_F(SkinButtonTest, MissingNormalBitmapFillsWithFaceColourAndEdgeIsDrawn)
{
    auto* b = new CSkinButton(panel.get());
    b->Create(QString(), BS_PUSHBUTTON | WS_VISIBLE, RECT{10, 10, 40, 30}, panel.get(), 100);
    // No bitmap at all, with the edge flag on. The button is 30 by 20, so (0, 0) and (29, 19) are
    // its outer corners, where the light and dark edge colours swap when it is pressed.
    b->SetBitmaps(0, 0, 0, 0, 0, 0, 1, 1, 4);
    QImage img = Grab(b);
    EXPECT_TRUE(Near(PixelAt(img, 10, 10), SysQColor(COLOR_BTNFACE)));
    EXPECT_TRUE(Near(PixelAt(img, 0, 0), SysQColor(COLOR_3DLIGHT)));   // raised: light outer top-left
    EXPECT_TRUE(Near(PixelAt(img, 29, 19), SysQColor(COLOR_3DDKSHADOW)));
    b->setDown(true);
    img = Grab(b);
    EXPECT_TRUE(Near(PixelAt(img, 0, 0), SysQColor(COLOR_BTNSHADOW))); // sunken
    EXPECT_TRUE(Near(PixelAt(img, 29, 19), SysQColor(COLOR_BTNHIGHLIGHT)));
}

TEST_F(SkinButtonTest, DrawModesStretchActualSizeAndTile)
{
    QImage art(10, 10, QImage::Format_RGB32);
    art.fill(Qt::red);
    QPainter(&art).fillRect(5, 0, 5, 10, Qt::blue); // left half red, right half blue
    WriteArt(9200, art);
    auto* b = new CSkinButton(panel.get());
    b->Create(QString(), BS_PUSHBUTTON | WS_VISIBLE, RECT{0, 0, 40, 10}, panel.get(), 100);

    // Ten columns spread over 40 pixels make each one 4 wide, so the colours meet at x 20: x 15
    // falls on column 3, red, and x 25 on column 6, blue.
    b->SetBitmaps(9200, 0, 0, 0, 0, 0, SKIN_DRAW_STRETCH, 0, 0);
    QImage img = Grab(b);
    EXPECT_TRUE(Near(PixelAt(img, 15, 5), Qt::red));
    EXPECT_TRUE(Near(PixelAt(img, 25, 5), Qt::blue));

    b->SetBitmaps(9200, 0, 0, 0, 0, 0, SKIN_DRAW_TILE, 0, 0);
    img = Grab(b);
    // Tiles repeat every 10 pixels, so x 12 is column 2 of the second tile and x 37 is column 7 of
    // the fourth.
    EXPECT_TRUE(Near(PixelAt(img, 12, 5), Qt::red));
    EXPECT_TRUE(Near(PixelAt(img, 37, 5), Qt::blue));

    b->SetBitmaps(9200, 0, 0, 0, 0, 0, 7, 0, 0); // above 2 means tile
    EXPECT_TRUE(Near(PixelAt(Grab(b), 37, 5), Qt::blue));

    b->SetBitmaps(9200, 0, 0, 0, 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 0);
    img = Grab(b);
    // Only the first 10 pixels carry art. Column 7 is blue, and x 15 shows neither colour.
    EXPECT_TRUE(Near(PixelAt(img, 7, 5), Qt::blue));
    EXPECT_FALSE(Near(PixelAt(img, 15, 5), Qt::red));
    EXPECT_FALSE(Near(PixelAt(img, 15, 5), Qt::blue));
}

TEST_F(SkinButtonTest, MaskGivesTheRegionAndActualSizeTakesTheMaskSize)
{
    QImage mask(20, 12, QImage::Format_RGB32);
    mask.fill(Qt::white);
    // Black pixels of the mask belong to the button and white ones are cut away, so the region is
    // exactly this rectangle.
    QPainter(&mask).fillRect(2, 3, 10, 5, Qt::black);
    WriteArt(9300, mask);

    for (short mode : {SKIN_DRAW_STRETCH, SKIN_DRAW_TILE, SKIN_DRAW_ACTUAL_SIZE}) {
        SCOPED_TRACE(mode);
        auto* b = new CSkinButton(panel.get());
        b->Create(QString(), BS_PUSHBUTTON | WS_VISIBLE, RECT{0, 0, 40, 30}, panel.get(), 100);
        b->SetBitmaps(kNormal, 0, 0, 0, 0, 9300, mode, 0, 0);
        // The mask is not scaled: the region is the same in all three modes, even when the button
        // is larger than the mask.
        EXPECT_EQ(QRegion(2, 3, 10, 5), b->WindowRegion());
        EXPECT_EQ(QRegion(2, 3, 10, 5), b->mask());
        // Only the actual-size mode resizes the button, here from 40 by 30 to the mask's 20 by 12.
        EXPECT_EQ(mode == SKIN_DRAW_ACTUAL_SIZE ? QSize(20, 12) : QSize(40, 30), b->size());
        delete b;
    }
}

TEST_F(SkinButtonTest, CheckBoxClickShowsTheNewStateToTheClickHandler)
{
    CSkinButton* b = MakeButton(BS_AUTOCHECKBOX, 100);
    std::vector<int> seen;
    // The state is recorded inside the handler, because the toggle has to be finished before
    // clicked is emitted; a handler that reads GetCheck must see the new value.
    QObject::connect(b, &QAbstractButton::clicked, [&] { seen.push_back(b->GetCheck()); });
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(10, 9));
    // Waits past the double-click time, so that the second click counts as a fresh single click.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(10, 9));
    EXPECT_EQ((std::vector<int>{1, 0}), seen);
    EXPECT_EQ(0, SendMessage(b->GetSafeHwnd(), BM_GETCHECK, 0, 0));
}

TEST_F(SkinButtonTest, PressDraggedOffAndReleasedOutsideChangesNothing)
{
    CSkinButton* b = MakeButton(BS_AUTOCHECKBOX, 100);
    int clicks = 0;
    QObject::connect(b, &QAbstractButton::clicked, [&] { ++clicks; });
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(10, 9));
    EXPECT_TRUE(b->isDown());
    // The point is well outside the 69 by 19 button. The held button still gets the move and lifts
    // its pressed look, and a release out there neither clicks nor toggles.
    QTest::mouseMove(b, QPoint(120, 60));
    EXPECT_FALSE(b->isDown()); // the pressed look follows the mouse
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(120, 60));
    EXPECT_EQ(0, clicks);
    EXPECT_EQ(0, b->GetCheck());
}

TEST_F(SkinButtonTest, FastClicksCountSeparately)
{
    CSkinButton* b = MakeButton(BS_AUTOCHECKBOX, 100);
    int clicks = 0;
    QObject::connect(b, &QAbstractButton::clicked, [&] { ++clicks; });
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(10, 9));
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(10, 9)); // within the double-click time
    // The second press must count as a full click even when it comes as part of a double click.
    // Two toggles bring the check back to 0.
    EXPECT_EQ(2, clicks);
    EXPECT_EQ(0, b->GetCheck());
}

TEST_F(SkinButtonTest, SpaceTogglesOncePerPressNotPerAutoRepeat)
{
    CSkinButton* b = MakeButton(BS_AUTOCHECKBOX, 100);
    b->setFocus();
    int clicks = 0;
    QObject::connect(b, &QAbstractButton::clicked, [&] { ++clicks; });
    QTest::keyPress(b, Qt::Key_Space);
    // For the keyboard the check changes on the key press already, while the single clicked signal
    // is counted after the release.
    EXPECT_EQ(1, b->GetCheck());
    // Built by hand with the auto-repeat flag set, as a held key would deliver it. Without a
    // filter on that flag the two repeats would toggle the check twice more.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    QApplication::sendEvent(b, &repeat);
    QApplication::sendEvent(b, &repeat);
    EXPECT_EQ(1, b->GetCheck());
    QTest::keyRelease(b, Qt::Key_Space);
    EXPECT_EQ(1, clicks);
    EXPECT_EQ(1, b->GetCheck());
}

TEST_F(SkinButtonTest, PushButtonStaysUnchecked)
{
    CSkinButton* b = MakeButton(BS_PUSHBUTTON, 100);
    // The message is accepted but has no effect on a push button, so neither the state nor the
    // face changes.
    SendMessage(b->GetSafeHwnd(), BM_SETCHECK, 1, 0);
    EXPECT_EQ(0, SendMessage(b->GetSafeHwnd(), BM_GETCHECK, 0, 0));
    EXPECT_TRUE(Near(PixelAt(Grab(b), 3, 3), Face(kNormal)));
}

// Builds two radio groups on the fixture's panel. Membership follows the order in which the
// children are created, and WS_GROUP marks the first member of a group, so the creation order in
// SetUp must not change.
class RadioGroupTest : public SkinButtonTest {
protected:
    void SetUp() override
    {
        SkinButtonTest::SetUp();
        // Group 1: a, a label, b, c (hidden and disabled); group 2: d.
        a = MakeButton(BS_AUTORADIOBUTTON | WS_GROUP, 1, QString(), QRect(10, 10, 16, 16));
        // A plain widget between two radio buttons, to show that it neither ends the group nor
        // breaks the search for members.
        label = new QWidget(panel.get());
        b = MakeButton(BS_AUTORADIOBUTTON, 2, QString(), QRect(10, 30, 16, 16));
        c = MakeButton(BS_AUTORADIOBUTTON, 3, QString(), QRect(10, 50, 16, 16));
        d = MakeButton(BS_AUTORADIOBUTTON | WS_GROUP, 4, QString(), QRect(10, 70, 16, 16));
        // Checked first, then disabled and hidden, so that the group starts with its selection on
        // a button the user cannot reach.
        c->SetCheck(1);
        c->setEnabled(false);
        c->hide();
        // May be checked at the same time as the third button because it opens a group of its own.
        d->SetCheck(1);
    }
    CSkinButton *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
    QWidget* label = nullptr;
};

TEST_F(RadioGroupTest, GroupRunsFromItsStartToTheNextStart)
{
    // The search starts from a button in the middle and still returns the group from its first
    // member on, in creation order.
    const std::vector<QWidget*> group = DlgGroupMembers(b);
    EXPECT_EQ((std::vector<QWidget*>{a, label, b, c}), group);
    EXPECT_EQ((std::vector<QWidget*>{d}), DlgGroupMembers(d));
}

TEST_F(RadioGroupTest, ClickClearsEveryOtherMemberBeforeTheClickHandler)
{
    std::vector<int> states;
    QObject::connect(b, &QAbstractButton::clicked, [&] {
        states = {a->GetCheck(), b->GetCheck(), c->GetCheck(), d->GetCheck()};
    });
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ((std::vector<int>{0, 1, 0, 1}), states); // c (hidden, disabled) cleared too; d is another group
}

TEST_F(RadioGroupTest, CheckedByTheProgramClearsOthersAndUncheckingSendsNothing)
{
    // Each spy watches one button, so the counts show who was told to clear: the checked member of
    // the same group once, the other group never.
    MessageSpy spyA(a->GetSafeHwnd());
    MessageSpy spyC(c->GetSafeHwnd());
    MessageSpy spyD(d->GetSafeHwnd());
    SendMessage(a->GetSafeHwnd(), BM_SETCHECK, 1, 0);
    EXPECT_EQ(0, c->GetCheck());
    EXPECT_EQ(1, spyC.Count(WM_SKINBUTTON_RADIO_CLEAR));
    EXPECT_EQ(0, spyD.Count(WM_SKINBUTTON_RADIO_CLEAR));
    EXPECT_EQ(1, d->GetCheck());
    // Resets the count, so the later check covers the unchecking alone.
    spyC.Clear();
    SendMessage(a->GetSafeHwnd(), BM_SETCHECK, 0, 0);
    // Unchecking from code leaves the group with nothing selected; no other member steps in.
    EXPECT_EQ(0, a->GetCheck());
    EXPECT_EQ(0, spyC.Count(WM_SKINBUTTON_RADIO_CLEAR));
    EXPECT_EQ(0, b->GetCheck());
    EXPECT_EQ(0, spyA.Count(WM_SKINBUTTON_RADIO_CLEAR));
}

TEST_F(RadioGroupTest, SpaceChecksAFocusedRadioButton)
{
    // Gives the group a selection first, so the key press has to move the check and not merely set
    // it.
    a->SetCheck(1);
    b->setFocus();
    QTest::keyClick(b, Qt::Key_Space);
    EXPECT_EQ(1, b->GetCheck());
    EXPECT_EQ(0, a->GetCheck());
}

// Adds a button that keeps notifying its parent from a timer for as long as it is held down.
class RepeatButtonTest : public SkinButtonTest {
protected:
    CRepeatButton* MakeRepeat(int id)
    {
        auto* r = new CRepeatButton(panel.get());
        r->Create(QString(), BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP, RECT{10, 10, 29, 19}, panel.get(), id);
        r->SetBitmaps(317, 314, 316, 315, 0, 0, 1, 1, 4);
        return r;
    }
};

TEST_F(RepeatButtonTest, EveryTickWhileHeldPostsButtonDownWithItsIdToTheParent)
{
    MessageSpy spy(panel->GetSafeHwnd());
    CRepeatButton* r = MakeRepeat(1234);
    int clicks = 0;
    QObject::connect(r, &QAbstractButton::clicked, [&] { ++clicks; });
    QTest::mousePress(r, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(r->IsTimerActive(CRepeatButton::kRepeatTimer));
    EXPECT_EQ(50, r->TimerInterval(CRepeatButton::kRepeatTimer));
    // Nothing is posted on the press itself, so a parent that wants an immediate first step has to
    // use another signal.
    EXPECT_EQ(0, spy.Count(WM_LBUTTONDOWN)); // the first step comes a period after the press
    // The ticks are called by hand, so the count is known without waiting for three periods of 50
    // ms.
    for (int i = 0; i < 3; ++i) r->OnTimer(CRepeatButton::kRepeatTimer);
    QTest::mouseRelease(r, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(r->IsTimerActive(CRepeatButton::kRepeatTimer));
    const auto msgs = spy.MessagesOf(WM_LBUTTONDOWN);
    ASSERT_EQ(3u, msgs.size());
    for (const auto& m : msgs) {
        // The message is WM_LBUTTONDOWN, but wParam holds the button's id where a real mouse press
        // holds key flags, so the parent's handler has to read it as an id.
        EXPECT_EQ(1234u, m.wParam);
        EXPECT_EQ(0, m.lParam);
        EXPECT_FALSE(m.sent);
    }
    // The repeats do not replace the click: the release still yields exactly one.
    EXPECT_EQ(1, clicks);
}

TEST_F(RepeatButtonTest, AShortClickRepeatsNothing)
{
    MessageSpy spy(panel->GetSafeHwnd());
    CRepeatButton* r = MakeRepeat(7);
    QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(5, 5));
    // Runs events for more than two timer periods, long enough for a timer left running to show
    // itself.
    testsupport::PumpEvents(120);
    EXPECT_EQ(0, spy.Count(WM_LBUTTONDOWN));
}

TEST_F(RepeatButtonTest, StopsOnFocusLossHideAndDisable)
{
    CRepeatButton* r = MakeRepeat(7);
    auto* other = MakeButton(BS_PUSHBUTTON, 8, QString(), QRect(100, 100, 69, 19));
    // Three ways to lose the button while it is held; each has to stop the timer, or the parent
    // would go on receiving steps without a finger on the button.
    const std::function<void()> stoppers[] = {
        [&] { other->setFocus(); },
        [&] { r->hide(); },
        [&] { r->setEnabled(false); },
    };
    for (const auto& stop : stoppers) {
        // Undoes what the previous stopper did: a hidden or disabled button would not take the
        // next press, and the focus may be on the other button.
        r->show();
        r->setEnabled(true);
        r->setFocus();
        QTest::mousePress(r, Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_TRUE(r->IsTimerActive(CRepeatButton::kRepeatTimer));
        stop();
        EXPECT_FALSE(r->IsTimerActive(CRepeatButton::kRepeatTimer));
        // The release goes to the panel because the button itself may be hidden or disabled by
        // now.
        QTest::mouseRelease(panel.get(), Qt::LeftButton, {}, QPoint(250, 150));
    }
}

TEST_F(SkinButtonTest, FocusLossWhileHeldEndsTheCapture)
{
    CSkinButton* b = MakeButton(BS_AUTOCHECKBOX, 100);
    CSkinButton* other = MakeButton(BS_PUSHBUTTON, 101, QString(), QRect(100, 10, 69, 19));
    int clicks = 0;
    QObject::connect(b, &QAbstractButton::clicked, [&] { ++clicks; });
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(10, 9));
    ASSERT_TRUE(b->IsCaptured());
    // Losing the focus ends the press as a whole: capture and pressed look go, and the release
    // that follows over the button is no longer a click.
    other->setFocus();
    EXPECT_FALSE(b->IsCaptured());
    EXPECT_FALSE(b->isDown());
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(10, 9));
    EXPECT_EQ(0, clicks);
    EXPECT_EQ(0, b->GetCheck());
}

TEST_F(SkinButtonTest, SetTextColorReturnsThePreviousColour)
{
    CSkinButton* b = MakeButton(BS_PUSHBUTTON, 100, QStringLiteral("Go"));
    // The first call returns the system's button text colour, the default until a colour is set.
    // Later calls return the colour set before, so a caller can restore it.
    EXPECT_EQ(GetSysColor(COLOR_BTNTEXT), b->SetTextColor(RGB(200, 0, 0)));
    EXPECT_EQ(RGB(200, 0, 0), b->SetTextColor(RGB(0, 0, 0)));
    b->SetTextColor(RGB(255, 0, 0));
    b->update();
    EXPECT_GT(testsupport::CountPixelsNear(Grab(b), Qt::red, 20), 3);
    b->SetTooltipText(QStringLiteral("Take a picture"));
    EXPECT_EQ(QStringLiteral("Take a picture"), b->toolTip());
}

} // namespace
