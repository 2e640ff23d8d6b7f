// Frame of one section of a left-pane page: a caption row with a fold button, under
// which one panel is hosted. Folding shrinks the frame to its caption row; after
// every fold or unfold the page is sent WM_PANEL_TOGGLED (section id, 1 unfolded or
// 0 folded) and re-stacks its sections.
#pragma once

#include "skin/PanelDialog.h"
#include "skin/SkinButton.h"

#include <QPointer>
#include <QRect>

class QFrame;
class QLabel;

class CCollapsiblePanelDlg : public CPanelDialog {
    Q_OBJECT
public:
    enum { IDD = 135, IDC_FOLD_BUTTON = 1001, IDC_SEPARATOR = 1002, IDC_CAPTION = 1149 };
    // The caption-row click folds after this pause, so the arrow is seen to turn first.
    static constexpr UINT_PTR kFoldTimer = 1;
    static constexpr UINT kFoldDelayMs = 100;

    explicit CCollapsiblePanelDlg(QWidget* parent = nullptr);
    ~CCollapsiblePanelDlg() override;

    // Builds the template's controls under parent (hidden, as the template says).
    bool Create(QWidget* parent);

    void SetSectionId(int id);
    void SetCaption(const QString& text);
    void ShowFoldButton(BOOL show);
    void SetChild(QWidget* child);
    void SetExpanded(BOOL expanded);
    int GetHeaderHeight() const;

    int IsExpanded() const { return m_bExpanded; }
    int GetSectionId() const { return m_nSectionId; }
    CSkinButton* FoldButton() { return &m_btnFold; }

    // The BN_CLICKED handler of the fold button.
    void OnFoldButton();
    void OnTimer(UINT_PTR id) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void OnInitDialog();
    void PlaceChild();
    // Dialog data exchange of m_bExpanded with the fold button's check state.
    void UpdateData(bool saveAndValidate);
    QRect WindowRect(const QWidget* w) const;

    CSkinButton m_btnFold;
    int m_bExpanded = 0;
    QPointer<QWidget> m_pChild;
    int m_nSectionId = 0;
    QRect m_rcFull;
    QRect m_rcHeader;
    QImage m_bmpBack;
    QFrame* m_separator = nullptr;
    QLabel* m_caption = nullptr;
};
