// The small windows that give the main frame and the left control pane their look:
// the three-tab strip, the fixed splitter, the focus meter bar with its peak marker
// and the plain colour panel.
#pragma once

#include "skin/SkinCommon.h"

#include "platform/WindowRegistry.h"

#include <QImage>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

// Three-tab strip drawn from one bitmap per selected tab, stretched over all three
// tabs, with bold tab texts over it. A click on another tab selects it and runs the
// selection-change handler (TCN_SELCHANGE); TCM_SETCURSEL and SetCurSel do not.
class CSkinTabCtrl : public QWidget, public MessageReceiver {
    Q_OBJECT
public:
    // The tab size the strip bitmaps are made for (207 x 23 over three tabs).
    static constexpr int kTabWidth = 69;
    static constexpr int kTabHeight = 20;

    explicit CSkinTabCtrl(QWidget* parent = nullptr);
    ~CSkinTabCtrl() override;

    void SetBitmaps(UINT tab0, UINT tab1, UINT tab2);
    int InsertItem(int index, const QString& text);
    void SetMinTabWidth(int width);
    int GetCurSel() const { return m_nCurSel; }
    // Returns the previous selection, or -1 for an index out of range.
    int SetCurSel(int index);
    int GetItemCount() const { return static_cast<int>(m_texts.size()); }
    QString GetItemText(int index) const;
    RECT GetItemRect(int index) const;
    void SetSelChangeHandler(std::function<void()> handler) { m_onSelChange = std::move(handler); }

    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QImage m_bmpTab0;
    QImage m_bmpTab1;
    QImage m_bmpTab2;
    QStringList m_texts;
    int m_nCurSel = -1;
    int m_nMinTabWidth = 0;
    std::function<void()> m_onSelChange;
};

// Static splitter of rows x columns of panes that cannot be resized by dragging. As
// the platform splitter: the panes lie inside a 2-pixel border, m_cxSplitterGap
// apart (7 until SetOnePixelGap makes it 1); each column and row gets its ideal size
// while it fits (none when squeezed below its minimum) and the last takes the rest.
// Only the pane borders are drawn: two nested 1-pixel rectangles in RGB(189, 189, 189)
// round each pane; the bars between panes are not drawn and the cursor never changes.
class CFixedSplitterWnd : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBorder = 2;

    CFixedSplitterWnd(int rows, int cols, QWidget* parent = nullptr);

    void SetPane(int row, int col, QWidget* pane);
    QWidget* GetPane(int row, int col) const;
    int GetRowCount() const { return m_nRows; }
    int GetColumnCount() const { return m_nCols; }
    void SetColumnInfo(int col, int ideal, int minimum);
    void SetRowInfo(int row, int ideal, int minimum);
    void SetOnePixelGap();
    int Gap() const { return m_cxSplitterGap; }
    void RecalcLayout();
    QRect PaneRect(int row, int col) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    static std::vector<int> LayoutRowCol(const std::vector<int>& ideal, const std::vector<int>& minimum, int total,
                                         int gap);

    int m_nRows;
    int m_nCols;
    int m_cxSplitterGap = 7;
    int m_cySplitterGap = 7;
    std::vector<QWidget*> m_panes;
    std::vector<int> m_colIdeal, m_colMin, m_rowIdeal, m_rowMin;
    std::vector<QRect> m_rects;
};

// Horizontal level bar with peak hold: green up to the position, m_crBack beyond,
// a red 3-pixel marker at the highest position since the last reset.
class CPeakMeterCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CPeakMeterCtrl(QWidget* parent = nullptr);

    // Limited to 0..65535 as the platform's progress range; the position becomes min,
    // the peak is kept.
    void SetRange(int min, int max);
    void SetPos(int pos);
    void ResetPeak();
    int GetPos() const { return m_nPos; }
    int GetPeak() const { return m_nPeak; }
    // Pixel of a value on a bar w wide: truncate(value x w / max), 0 for an empty range.
    int ValueToPixel(int value, int w) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_nPeak = 0;
    int m_nPos = 0;
    int m_nMin = 0;
    int m_nMax = 100;
    COLORREF m_crBack;
};

// Plain panel in up to three solid colours: the whole client, the inner rectangle,
// and the client below the inner rectangle. None of the setters repaints.
class CColorPanelDlg : public QWidget {
    Q_OBJECT
public:
    enum { IDD = 332 };
    explicit CColorPanelDlg(QWidget* parent = nullptr);

    void SetColor(BYTE r, BYTE g, BYTE b);
    void SetInnerColor(BYTE r, BYTE g, BYTE b);
    void SetLowerColor(BYTE r, BYTE g, BYTE b);
    void SetInnerRect(const RECT& rect) { m_rcInner = rect; }
    void SetInnerRect(const RECT* rect) { m_rcInner = rect ? *rect : RECT{}; }
    RECT GetInnerRect() const { return m_rcInner; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_brMain{189, 189, 189};
    QColor m_brInner{189, 189, 189};
    QColor m_brLower{189, 189, 189};
    RECT m_rcInner{};
};
