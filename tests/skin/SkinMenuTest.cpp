/*
 * Pops up CSkinMenu and checks item layout, colours, icons and how a chosen command is delivered.
 * Helpers give a menu known colours and four standard items; a test shows the menu, waits until it
 * is exposed, then reads action geometry or a rendered image. The menu's own records exist for
 * owner-drawn items only, while the list of Qt actions holds plain items too. Tests address items
 * by position, so the order of appending matters.
 */
#include "skin/SkinMenu.h"

#include "SkinTestUtil.h"

#include <QTimer>

using testsupport::Grab;
using testsupport::PixelAt;
using namespace skintest;

namespace {

// The same values as in Colour below; the pixel checks hold only while both agree.
const QColor kBack(216, 220, 227), kHighlight(178, 183, 190);

void Colour(CSkinMenu& menu)
{
    menu.SetTextColor(0);
    menu.SetBackColor(RGB(216, 220, 227));
    menu.SetHighlightColor(RGB(178, 183, 190));
    menu.SetHighlightTextColor(RGB(255, 255, 255));
}

// The three -1 values mean no icon, so the owner-draw flag alone gives these items their records.
void FillFileMenu(CSkinMenu& menu)
{
    Colour(menu);
    menu.AppendItem(MF_OWNERDRAW, 57606, QStringLiteral("Print Setup"), -1, -1, -1);
    menu.AppendItem(MF_OWNERDRAW, 57609, QStringLiteral("Print Preview"), -1, -1, -1);
    menu.AppendItem(MF_OWNERDRAW, 57607, QStringLiteral("Print"), -1, -1, -1);
    menu.AppendItem(MF_OWNERDRAW, 57665, QStringLiteral("Exit"), -1, -1, -1);
}

TEST(SkinMenuTest, OwnerDrawnItemsAreHundredByThirtyCells)
{
    CSkinMenu menu;
    FillFileMenu(menu);
    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    const auto actions = menu.actions();
    ASSERT_EQ(4, actions.size());
    // Cells are stacked without frame or spacing: item 2 starts at y 60, and four items make the
    // 120 rows checked below.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(QRect(0, 30 * i, 100, 30), menu.actionGeometry(actions[i]));
    EXPECT_EQ(57609u, CSkinMenu::CommandId(actions[1]));
    const QImage img = Grab(&menu);
    EXPECT_EQ(QSize(100, 120), img.size());
    // x 95 lies near the right edge, past the text, and y 45 is the middle of the second cell.
    EXPECT_TRUE(Near(PixelAt(img, 95, 45), kBack));
    EXPECT_GT(testsupport::CountPixelsNear(img, Qt::black, 60, QRect(0, 30, 100, 30)), 10);
}

TEST(SkinMenuTest, TheItemUnderTheMouseIsHighlightedWithWhiteText)
{
    CSkinMenu menu;
    FillFileMenu(menu);
    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    // y 75 falls in the third cell, rows 60 to 89.
    QTest::mouseMove(&menu, QPoint(50, 75));
    EXPECT_EQ(menu.actions()[2], menu.activeAction());
    const QImage img = Grab(&menu);
    EXPECT_TRUE(Near(PixelAt(img, 95, 75), kHighlight));
    EXPECT_GT(testsupport::CountPixelsNear(img, Qt::white, 40, QRect(0, 60, 100, 30)), 10);
    // No black may remain, which shows that the text was recoloured and not drawn twice.
    EXPECT_EQ(0, testsupport::CountPixelsNear(img, Qt::black, 40, QRect(0, 60, 100, 30)));
    EXPECT_TRUE(Near(PixelAt(img, 95, 15), kBack));
}

TEST(SkinMenuTest, PlainItemsHaveNoRecordAndKeepTheStylesSize)
{
    CSkinMenu menu;
    Colour(menu);
    menu.AppendItem(0, 32771, QStringLiteral("Delete"), -1, -1, -1);
    EXPECT_EQ(0, menu.ItemCount());
    EXPECT_EQ(nullptr, menu.ItemRecord(menu.actions()[0]));
    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    EXPECT_NE(QSize(100, 30), menu.actionGeometry(menu.actions()[0]).size());
    // An icon index makes an item owner-drawn even without the flag.
    menu.AppendItem(0, 1, QStringLiteral("X"), 0, -1, -1);
    // The count is 1 with two actions in the menu, as the plain item has no record.
    EXPECT_EQ(1, menu.ItemCount());
}

TEST(SkinMenuTest, GreyedItemIsEmbossed)
{
    CSkinMenu menu;
    Colour(menu);
    menu.AppendItem(MF_OWNERDRAW | MF_GRAYED, 57607, QStringLiteral("Print"), -1, -1, -1);
    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    const QImage img = Grab(&menu);
    EXPECT_GT(testsupport::CountPixelsNear(img, SysQColor(COLOR_GRAYTEXT), 20), 5);
    // Embossed text is grey with a white copy beside it; the normal black text colour must not
    // appear.
    EXPECT_GT(testsupport::CountPixelsNear(img, Qt::white, 20), 5);
    EXPECT_EQ(0, testsupport::CountPixelsNear(img, Qt::black, 30));
}

TEST(SkinMenuTest, IconsAndLongTexts)
{
    QImage normal(16, 16, QImage::Format_RGB32), hot(16, 16, QImage::Format_RGB32);
    normal.fill(Qt::blue);
    hot.fill(Qt::red);
    // Declared before the menu, which is given its address, so it is destroyed after the menu.
    const std::vector<QImage> images{normal, hot};
    CSkinMenu menu(&images);
    Colour(menu);
    menu.AppendItem(0, 5, QStringLiteral("A text of forty characters, far too long"), 0, 1, -1);
    // The record keeps 31 of the 40 characters plus a terminating zero, which fromUtf16 needs as
    // it gets no length.
    EXPECT_EQ(QStringLiteral("A text of forty characters, far"), QString::fromUtf16(menu.ItemRecord(menu.actions()[0])->text));
    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    EXPECT_TRUE(Near(PixelAt(Grab(&menu), 8, 15), Qt::blue));
    // Index 0 is the normal icon and index 1 the one for the active item.
    menu.setActiveAction(menu.actions()[0]);
    EXPECT_TRUE(Near(PixelAt(Grab(&menu), 8, 15), Qt::red));
}

TEST(SkinMenuTest, TrackPopupMenuReturnsOrSendsTheCommand)
{
    auto owner = MakePanel();
    testsupport::MessageSpy spy(owner->GetSafeHwnd());
    CSkinMenu menu;
    FillFileMenu(menu);
    const auto choose = [&menu](int index) {
        // TrackPopupMenu blocks until the menu closes, so the choice is scheduled first and runs
        // inside the menu's event loop.
        QTimer::singleShot(50, &menu, [&menu, index] {
            menu.setActiveAction(menu.actions()[index]);
            QTest::keyClick(&menu, Qt::Key_Return);
        });
    };
    choose(3);
    EXPECT_EQ(57665, menu.TrackPopupMenu(TPM_RETURNCMD, 10, 10, owner.get()));
    EXPECT_EQ(0, spy.Count(WM_COMMAND));
    choose(0);
    // Without TPM_RETURNCMD the result only reports success, and the command id goes to the owner
    // in wParam.
    EXPECT_EQ(1, menu.TrackPopupMenu(0, 10, 10, owner.get()));
    const auto msgs = spy.MessagesOf(WM_COMMAND);
    ASSERT_EQ(1u, msgs.size());
    EXPECT_EQ(57606u, msgs[0].wParam);
    menu.DestroyMenu();
    EXPECT_EQ(0, menu.ItemCount());
    EXPECT_TRUE(menu.actions().isEmpty());
}

} // namespace
