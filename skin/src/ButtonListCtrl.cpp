/*
 * A flat list with check buttons laid over the cells of columns 1 and 2. Column 1 works as a radio
 * choice of the current row and column 2 as a check mark per row. The buttons are separate widgets
 * on the viewport, kept in two vectors that are looked up by row number, so AddCellButton has to
 * be called in row order, after the row and its columns exist. A click goes to the notify window,
 * and the owner then calls SelectRow or ToggleRowCheck.
 */
#include "skin/ButtonListCtrl.h"

#include "skin/SkinMessages.h"

#include "platform/WindowRegistry.h"

#include <QHeaderView>

CListCellButton::CListCellButton(int row, int column, int left, int top, int right, int bottom, HWND notify,
                                 QWidget* parent)
    : QCheckBox(parent), m_nRow(row), m_nColumn(column), m_rcCell{left, top, right, bottom}, m_hNotify(notify)
{
    setGeometry(m_rcCell.toQRect());
    // Qt emits clicked for a user's click or click(), not for setChecked.
    connect(this, &QAbstractButton::clicked, this, [this] { OnClicked(); });
}

void CListCellButton::OnClicked()
{
    SendMessage(m_hNotify, WM_CELLBUTTON_CLICKED, static_cast<WPARAM>(m_nRow), m_nColumn);
}

CButtonListCtrl::CButtonListCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setColumnCount(0);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // A button gets its place once, when it is made, so the cells under it must not scroll or
    // change their order.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
}

// The buttons go before the base class destroys the viewport. A deleted widget leaves its parent's
// child list, so none is deleted twice.
CButtonListCtrl::~CButtonListCtrl()
{
    DeleteAllButtons();
}

// Only the headings are shifted to make room; texts already in the rows keep their column numbers.
// Returns the column after clamping.
int CButtonListCtrl::InsertColumn(int column, const QString& heading, int width)
{
    const int count = columnCount();
    column = std::clamp(column, 0, count);
    QStringList labels;
    for (int i = 0; i < count; ++i) labels << headerItem()->text(i);
    labels.insert(column, heading);
    setColumnCount(count + 1);
    setHeaderLabels(labels);
    setColumnWidth(column, width);
    return column;
}

int CButtonListCtrl::InsertItem(int row, const QString& text)
{
    row = std::clamp(row, 0, topLevelItemCount());
    auto* item = new QTreeWidgetItem();
    item->setText(0, text);
    insertTopLevelItem(row, item);
    return row;
}

bool CButtonListCtrl::SetItemText(int row, int column, const QString& text)
{
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item || column < 0 || column >= columnCount()) return false;
    item->setText(column, text);
    return true;
}

QString CButtonListCtrl::GetItemText(int row, int column) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->text(column) : QString();
}

bool CButtonListCtrl::DeleteItem(int row)
{
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item) return false;
    delete takeTopLevelItem(row);
    return true;
}

// In viewport coordinates, which suits buttons parented to the viewport. An invalid cell gives an
// empty rectangle.
RECT CButtonListCtrl::GetSubItemRect(int row, int column) const
{
    const QModelIndex index = model()->index(row, column);
    return index.isValid() ? RECT::fromQRect(visualRect(index)) : RECT{};
}

CListCellButton* CButtonListCtrl::CurrentButton(int row) const
{
    return row >= 0 && row < static_cast<int>(m_currentButtons.size()) ? m_currentButtons[static_cast<size_t>(row)]
                                                                        : nullptr;
}

CListCellButton* CButtonListCtrl::VisibleButton(int row) const
{
    return row >= 0 && row < static_cast<int>(m_visibleButtons.size()) ? m_visibleButtons[static_cast<size_t>(row)]
                                                                        : nullptr;
}

void CButtonListCtrl::AddCellButton(int row, int column, HWND notify, int checkMode, int checkState)
{
    const RECT r = GetSubItemRect(row, column);
    auto* button = new CListCellButton(row, column, r.left, r.top, r.right, r.bottom, notify, viewport());
    SetDlgCtrlID(button, m_nButtonId);
    button->show();
    if (column == 1)
        m_currentButtons.push_back(button);
    else if (column == 2)
        m_visibleButtons.push_back(button);
    // Mode 1 checks the button, mode 2 applies checkState in column 2 only, and other values leave
    // it unchecked.
    if (checkMode == 1)
        button->SetCheck(1);
    else if (checkMode == 2 && column == 2)
        button->SetCheck(checkState);
}

void CButtonListCtrl::DeleteAllButtons()
{
    for (CListCellButton* b : m_currentButtons) delete b;
    for (CListCellButton* b : m_visibleButtons) delete b;
    m_currentButtons.clear();
    m_visibleButtons.clear();
}

void CButtonListCtrl::DeleteRow(int row)
{
    const int n = GetItemCount();
    // Every operation on a row needs both of its buttons; a row without them is
    // left alone rather than read out of range.
    if (row < 0 || row >= n || static_cast<int>(m_currentButtons.size()) < n ||
        static_cast<int>(m_visibleButtons.size()) < n)
        return;
    // Buttons keep their row number and place, so the check states move up instead. Deleting row 1
    // of 4 copies row 2 to 1 and row 3 to 2, then removes the buttons of row 3.
    for (int r = row; r <= n - 2; ++r) {
        m_currentButtons[static_cast<size_t>(r)]->SetCheck(m_currentButtons[static_cast<size_t>(r + 1)]->GetCheck());
        m_visibleButtons[static_cast<size_t>(r)]->SetCheck(m_visibleButtons[static_cast<size_t>(r + 1)]->GetCheck());
    }
    delete m_currentButtons[static_cast<size_t>(n - 1)];
    delete m_visibleButtons[static_cast<size_t>(n - 1)];
    m_currentButtons.erase(m_currentButtons.begin() + (n - 1));
    m_visibleButtons.erase(m_visibleButtons.begin() + (n - 1));
    // n was counted before this call, so the item goes last, after the vectors have been cut to n
    // - 1.
    DeleteItem(row);
    viewport()->update();
}

// Clears the other rows in column 1 and also checks column 2, so the current row is always a
// checked one.
void CButtonListCtrl::SelectRow(int row)
{
    if (!CurrentButton(row) || !VisibleButton(row)) return;
    for (int r = 0; r < GetItemCount(); ++r)
        if (r != row && CurrentButton(r)) CurrentButton(r)->SetCheck(0);
    CurrentButton(row)->SetCheck(1);
    VisibleButton(row)->SetCheck(1);
}

BOOL CButtonListCtrl::IsRowChecked(int row) const
{
    const CListCellButton* b = VisibleButton(row);
    return b && b->GetCheck() ? TRUE : FALSE;
}

// The current row is refused, so its check mark cannot be taken away. A row lacking either button
// is ignored too.
void CButtonListCtrl::ToggleRowCheck(int row)
{
    if (!CurrentButton(row) || !VisibleButton(row) || CurrentButton(row)->GetCheck()) return;
    VisibleButton(row)->SetCheck(VisibleButton(row)->GetCheck() ? 0 : 1);
}
