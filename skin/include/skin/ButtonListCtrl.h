// Report-style list with a check box over each cell of its second ("Cur") and third
// ("Visible") columns: the layer list. The boxes never toggle themselves; a click is
// sent to a notify window and the owner decides through the list's operations.
#pragma once

#include "skin/SkinCommon.h"

#include <QCheckBox>
#include <QTreeWidget>
#include <vector>

class CListCellButton : public QCheckBox {
    Q_OBJECT
public:
    CListCellButton(int row, int column, int left, int top, int right, int bottom, HWND notify,
                    QWidget* parent = nullptr);

    int Row() const { return m_nRow; }
    int Column() const { return m_nColumn; }
    RECT CellRect() const { return m_rcCell; }
    void SetCheck(int check) { setChecked(check != 0); }
    int GetCheck() const { return isChecked() ? 1 : 0; }

    // The reflected click: WM_CELLBUTTON_CLICKED (row, column) sent to the notify window.
    void OnClicked();

protected:
    void nextCheckState() override {} // BS_CHECKBOX: the platform never toggles it
    // The whole cell answers the mouse, not only the box and its label.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    int m_nRow;
    int m_nColumn;
    RECT m_rcCell;
    HWND m_hNotify;
};

class CButtonListCtrl : public QTreeWidget {
    Q_OBJECT
public:
    explicit CButtonListCtrl(QWidget* parent = nullptr);
    ~CButtonListCtrl() override;

    // The list-view calls the layer dialog makes.
    int InsertColumn(int column, const QString& heading, int width);
    int InsertItem(int row, const QString& text);
    bool SetItemText(int row, int column, const QString& text);
    QString GetItemText(int row, int column) const;
    int GetItemCount() const { return topLevelItemCount(); }
    bool DeleteItem(int row);
    // Sub-item bounds in the list's client (viewport) coordinates.
    RECT GetSubItemRect(int row, int column) const;

    void AddCellButton(int row, int column, HWND notify, int checkMode, int checkState);
    void DeleteAllButtons();
    void DeleteRow(int row);
    void SelectRow(int row);
    BOOL IsRowChecked(int row) const;
    void ToggleRowCheck(int row);

    CListCellButton* CurrentButton(int row) const;
    CListCellButton* VisibleButton(int row) const;
    int ButtonRows() const { return static_cast<int>(m_currentButtons.size()); }

private:
    int m_nButtonId = 4000;
    std::vector<CListCellButton*> m_currentButtons;
    std::vector<CListCellButton*> m_visibleButtons;
};
