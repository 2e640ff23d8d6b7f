// Controls the shell needs before the skin toolkit provides them: the fixed splitter
// of the frame's pane tree, the control pane's three-tab strip and the frame's thin
// colour bars. The toolkit's CFixedSplitterWnd, CSkinTabCtrl and CColorPanelDlg
// replace these classes when they land; their interfaces are kept the same.
#pragma once

#include "platform/WinCompat.h"
#include "platform/WindowRegistry.h"

#include <QImage>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

// Static splitter: rows x columns of panes placed by their ideal sizes, 1 px apart
// after SetOnePixelGap; the last row and column take what is left. The bars cannot
// be dragged. Only the outer border is drawn.
class CShellSplitter : public QWidget {
    Q_OBJECT
public:
    CShellSplitter(int rows, int cols, QWidget* parent = nullptr);

    // Puts a window into a pane (the splitter becomes its parent).
    void SetPane(int row, int col, QWidget* pane);
    QWidget* GetPane(int row, int col) const;
    int GetRowCount() const { return m_rows; }
    int GetColumnCount() const { return m_cols; }

    void SetColumnInfo(int col, int ideal, int minimum);
    void SetRowInfo(int row, int ideal, int minimum);
    void SetOnePixelGap() { m_gap = 1; }
    int Gap() const { return m_gap; }
    // Places the panes by the current ideal sizes and the splitter's size.
    void RecalcLayout();
    // A pane's rectangle in the splitter's coordinates after the last layout.
    QRect PaneRect(int row, int col) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    static std::vector<int> Extents(const std::vector<int>& ideal, const std::vector<int>& minimum, int total, int gap);

    int m_rows;
    int m_cols;
    int m_gap = 7; // the platform splitter's default until SetOnePixelGap
    std::vector<QWidget*> m_panes;
    std::vector<int> m_colIdeal, m_colMin, m_rowIdeal, m_rowMin;
    std::vector<QRect> m_rects;
};

// The three-tab strip: one strip bitmap per selected tab stretched over all three
// tabs, bold tab texts over it. Answers TCM_GETCURSEL and TCM_SETCURSEL through its
// handle; a click on another tab selects it and runs the selection-change handler
// (TCN_SELCHANGE).
constexpr UINT TCM_GETCURSEL = 0x130B;
constexpr UINT TCM_SETCURSEL = 0x130C;

class CShellTabCtrl : public QWidget, public MessageReceiver {
    Q_OBJECT
public:
    explicit CShellTabCtrl(QWidget* parent = nullptr);

    void SetBitmaps(UINT tab0, UINT tab1, UINT tab2);
    int InsertItem(int index, const QString& text);
    void SetMinTabWidth(int width) { m_minTabWidth = width; update(); }
    int GetCurSel() const { return m_cur; }
    // Selects a tab without notifying, as TCM_SETCURSEL; returns the previous one.
    int SetCurSel(int index);
    int GetItemCount() const { return static_cast<int>(m_texts.size()); }
    QString GetItemText(int index) const;
    RECT GetItemRect(int index) const;
    // TCN_SELCHANGE: runs after a user's click changed the selection.
    void SetSelChangeHandler(std::function<void()> handler) { m_onSelChange = std::move(handler); }

    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    static constexpr int kTabHeight = 20;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QImage m_bmpTab[3];
    QStringList m_texts;
    int m_cur = -1;
    int m_minTabWidth = 0;
    std::function<void()> m_onSelChange;
};

// A plain panel in up to three solid colours: the whole area, an inner rectangle,
// and the area below the inner rectangle. None of the setters repaints.
class CShellColorPanel : public QWidget {
    Q_OBJECT
public:
    explicit CShellColorPanel(QWidget* parent = nullptr);

    void SetColor(BYTE r, BYTE g, BYTE b);
    void SetInnerColor(BYTE r, BYTE g, BYTE b);
    void SetLowerColor(BYTE r, BYTE g, BYTE b);
    void SetInnerRect(const RECT& rect) { m_rcInner = rect; }
    RECT GetInnerRect() const { return m_rcInner; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_main{189, 189, 189};
    QColor m_inner{189, 189, 189};
    QColor m_lower{189, 189, 189};
    RECT m_rcInner{};
};
