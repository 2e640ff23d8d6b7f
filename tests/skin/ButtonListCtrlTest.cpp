/*
 * Checks a list control that carries a button in its cells, in column 1 for the current row and in
 * column 2 for visibility. The fixture puts the list in a panel whose window is watched by a
 * MessageSpy, so clicks can be followed to the parent. AddRows builds a known state and Column
 * reads the marks back from top to bottom. The tests then change rows through the list and compare
 * both columns.
 */
#include "skin/ButtonListCtrl.h"
#include "skin/SkinMessages.h"

#include "SkinTestUtil.h"

using testsupport::MessageSpy;
using namespace skintest;

namespace {

class ButtonListCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        panel = MakePanel(300, 200);
        spy = std::make_unique<MessageSpy>(panel->GetSafeHwnd());
        list = new CButtonListCtrl(panel.get());
        list->setGeometry(10, 10, 214, 150);
        list->InsertColumn(0, QStringLiteral("Name"), 90);
        list->InsertColumn(1, QStringLiteral("Cur"), 60);
        list->InsertColumn(2, QStringLiteral("Visible"), 60);
        list->show();
    }

    // Rows as the layer dialog adds them: row 1 current, every row visible but row 2.
    void AddRows(int n)
    {
        for (int r = 0; r < n; ++r) {
            list->InsertItem(r, QStringLiteral("Layer %1").arg(r));
            list->AddCellButton(r, 1, panel->GetSafeHwnd(), r == 1 ? 1 : 0, 0);
            list->AddCellButton(r, 2, panel->GetSafeHwnd(), 2, r == 2 ? 0 : 1);
        }
    }

    std::vector<int> Column(int column) const
    {
        std::vector<int> out;
        for (int r = 0; r < list->ButtonRows(); ++r)
            out.push_back((column == 1 ? list->CurrentButton(r) : list->VisibleButton(r))->GetCheck());
        return out;
    }

    // Members are destroyed in reverse order, so the spy goes before the panel whose window it
    // watches.
    std::unique_ptr<CPanelDialog> panel;
    std::unique_ptr<MessageSpy> spy;
    CButtonListCtrl* list = nullptr;
};

TEST_F(ButtonListCtrlTest, ButtonsSitOnTheirCellsWithTheSharedId)
{
    AddRows(3);
    const RECT cell = list->GetSubItemRect(2, 2);
    EXPECT_EQ(cell.toQRect(), list->VisibleButton(2)->geometry());
    EXPECT_EQ(cell, list->VisibleButton(2)->CellRect());
    // The id is the same for the cell buttons, so a click has to be told apart by the row and
    // column in its message.
    EXPECT_EQ(4000, GetDlgCtrlID(list->CurrentButton(0)));
    EXPECT_EQ((std::vector<int>{0, 1, 0}), Column(1));
    EXPECT_EQ((std::vector<int>{1, 1, 0}), Column(2));
}

TEST_F(ButtonListCtrlTest, CheckModeOneChecksAnyColumnModeTwoOnlyTheVisibleColumn)
{
    list->InsertItem(0, QStringLiteral("L"));
    // The last two arguments are the check mode and the wanted state. Mode 2 ignores the state of
    // 1 here because this is column 1, while mode 1 on the next line checks its button despite a
    // state of 0.
    list->AddCellButton(0, 1, panel->GetSafeHwnd(), 2, 1);
    list->AddCellButton(0, 2, panel->GetSafeHwnd(), 1, 0);
    EXPECT_EQ(0, list->CurrentButton(0)->GetCheck());
    EXPECT_EQ(1, list->VisibleButton(0)->GetCheck());
}

TEST_F(ButtonListCtrlTest, AClickIsSentButChangesNoMark)
{
    AddRows(3);
    QTest::mouseClick(list->VisibleButton(1), Qt::LeftButton, {}, list->VisibleButton(1)->rect().center());
    EXPECT_EQ(1, list->VisibleButton(1)->GetCheck());
    const auto msgs = spy->MessagesOf(WM_CELLBUTTON_CLICKED);
    ASSERT_EQ(1u, msgs.size());
    // wParam carries the row and lParam the column. The mark stays as it was, so changing it is
    // left to whoever receives the message.
    EXPECT_EQ(1u, msgs[0].wParam);
    EXPECT_EQ(2, msgs[0].lParam);
    EXPECT_TRUE(msgs[0].sent);
}

TEST_F(ButtonListCtrlTest, SelectRowMakesOneCurrentAndVisible)
{
    AddRows(3);
    list->SelectRow(2);
    EXPECT_EQ((std::vector<int>{0, 0, 1}), Column(1));
    // Row 2 started hidden and is made visible by becoming current; the other rows keep their
    // visible marks.
    EXPECT_EQ((std::vector<int>{1, 1, 1}), Column(2));
}

TEST_F(ButtonListCtrlTest, ToggleSparesTheCurrentRow)
{
    AddRows(3);
    list->ToggleRowCheck(1);
    EXPECT_TRUE(list->IsRowChecked(1));
    list->ToggleRowCheck(0);
    EXPECT_FALSE(list->IsRowChecked(0));
    list->ToggleRowCheck(2);
    EXPECT_TRUE(list->IsRowChecked(2));
}

TEST_F(ButtonListCtrlTest, DeletingARowMovesTheStatesUp)
{
    AddRows(3);
    list->DeleteRow(0);
    EXPECT_EQ(2, list->GetItemCount());
    EXPECT_EQ(2, list->ButtonRows());
    // Before the deletion the columns read 0, 1, 0 and 1, 1, 0. Dropping the first entry of each
    // leaves 1, 0 in both, so the marks stay with their layers.
    EXPECT_EQ((std::vector<int>{1, 0}), Column(1));
    EXPECT_EQ((std::vector<int>{1, 0}), Column(2));
    EXPECT_EQ(QStringLiteral("Layer 1"), list->GetItemText(0, 0));
    list->DeleteRow(7); // no such row: nothing
    EXPECT_EQ(2, list->GetItemCount());
    list->DeleteAllButtons();
    EXPECT_EQ(0, list->ButtonRows());
    EXPECT_EQ(2, list->GetItemCount());
    // No events are pumped before this check, so the buttons must have left the viewport by the
    // time DeleteAllButtons returns, while the list's items remain.
    EXPECT_TRUE(list->viewport()->findChildren<CListCellButton*>().isEmpty());
}

} // namespace
