// Pop-up menu whose owner-drawn items are 100 x 30 cells in colours the owner sets,
// with an optional icon from an image list; plain items are drawn by the style.
#pragma once

#include "skin/SkinCommon.h"

#include <QFont>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <memory>
#include <vector>

// The record of one owner-drawn item.
struct SkinMenuItem {
    char16_t text[32] = {}; // at most 31 characters, zero-terminated
    int imageNormal = -1;
    int imageHot = -1;
    int imageDisabled = -1;
    int flags = 0;
};

class CSkinMenu : public QMenu {
    Q_OBJECT
public:
    static constexpr int kItemWidth = 100;
    static constexpr int kItemHeight = 30;

    // images: the icons of the items (an image list); nullptr for none. Not owned.
    explicit CSkinMenu(const std::vector<QImage>* images = nullptr, QWidget* parent = nullptr);
    ~CSkinMenu() override;

    void SetTextColor(COLORREF colour) { m_crText = colour; }
    void SetBackColor(COLORREF colour) { m_crBack = colour; }
    void SetHighlightColor(COLORREF colour) { m_crHighlight = colour; }
    void SetHighlightTextColor(COLORREF colour) { m_crHighlightText = colour; }
    void SetImageList(const std::vector<QImage>* images);

    // Owner-drawn when flags has MF_OWNERDRAW or imageNormal is not -1. A text longer
    // than 31 characters is cut to 31 for drawing.
    BOOL AppendItem(UINT flags, UINT id, const QString& text, int imageNormal = -1, int imageHot = -1,
                    int imageDisabled = -1);
    // Deletes every item and record.
    void DestroyMenu();

    // Shows the menu at a screen point and waits for the choice. Returns the command
    // id with TPM_RETURNCMD; otherwise sends WM_COMMAND (id, 0) to the owner's window
    // (nearest MessageReceiver at or above owner) and returns whether one was chosen.
    int TrackPopupMenu(UINT flags, int x, int y, QWidget* owner);

    static UINT CommandId(const QAction* action);
    const SkinMenuItem* ItemRecord(const QAction* action) const;
    int ItemCount() const { return static_cast<int>(m_items.size()); }

    // The owner-draw steps, used by the menu's style.
    QSize MeasureItem(const QAction* action) const;
    void DrawItem(QPainter& p, const QRect& rect, const QAction* action, bool selected, bool grayed) const;
    const QAction* CurrentStyledAction() const { return m_styledAction.data(); }

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;

private:
    std::vector<std::unique_ptr<SkinMenuItem>> m_items;
    COLORREF m_crBack;
    COLORREF m_crText;
    COLORREF m_crHighlight;
    COLORREF m_crHighlightText;
    QFont m_font;
    const std::vector<QImage>* m_pImageList = nullptr;
    int m_cxIcon = 0;
    int m_cyIcon = 0;
    // The action the menu last described to its style (it does so right before it
    // measures or draws that item).
    mutable QPointer<QAction> m_styledAction;
};
