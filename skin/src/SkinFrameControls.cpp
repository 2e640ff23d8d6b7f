/*
 * Provides four independent widgets for a window frame: a tab strip, a grid of panes with fixed
 * bars, a level meter and a three-colour panel. They follow one pattern: setters store state, and
 * paintEvent derives the picture from it. The tab strip measures, paints and hit-tests with the
 * same rectangles, so what is seen is what can be clicked. The splitter computes its cells once
 * per layout and keeps them for painting and for queries.
 */
#include "skin/SkinFrameControls.h"

#include "platform/DialogUnits.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

// ---------------------------------------------------------------------------
// CSkinTabCtrl

CSkinTabCtrl::CSkinTabCtrl(QWidget* parent) : QWidget(parent), MessageReceiver(this) {}

CSkinTabCtrl::~CSkinTabCtrl()
{
    // Must happen here, while the QWidget and MessageReceiver parts still exist.
    DestroyWindowHandle();
}

void CSkinTabCtrl::SetBitmaps(UINT tab0, UINT tab1, UINT tab2)
{
    m_bmpTab0 = LoadSkinBitmapOrNull(tab0);
    m_bmpTab1 = LoadSkinBitmapOrNull(tab1);
    m_bmpTab2 = LoadSkinBitmapOrNull(tab2);
}

int CSkinTabCtrl::InsertItem(int index, const QString& text)
{
    // An index out of range is pulled to the nearest end, and the place really used is returned.
    index = std::clamp(index, 0, GetItemCount());
    m_texts.insert(index, text);
    // The first item becomes the selection on its own, without a call to m_onSelChange.
    if (m_nCurSel < 0) m_nCurSel = 0;
    update();
    return index;
}

void CSkinTabCtrl::SetMinTabWidth(int width)
{
    m_nMinTabWidth = width;
    update();
}

int CSkinTabCtrl::SetCurSel(int index)
{
    // A bad index leaves the selection as it was and returns -1. A change made here does not run
    // m_onSelChange; only a mouse press does, so code can select a tab without setting off its own
    // handler.
    if (index < 0 || index >= GetItemCount()) return -1;
    const int previous = m_nCurSel;
    m_nCurSel = index;
    update();
    return previous;
}

QString CSkinTabCtrl::GetItemText(int index) const
{
    return index >= 0 && index < GetItemCount() ? m_texts[index] : QString();
}

RECT CSkinTabCtrl::GetItemRect(int index) const
{
    // kTabWidth is the floor and m_nMinTabWidth can only widen the tabs. With w at 80, tab 1 spans
    // x 82 to 162.
    const int w = std::max(m_nMinTabWidth, kTabWidth);
    return RECT{2 + index * w, 2, 2 + (index + 1) * w, 2 + kTabHeight};
}

LRESULT CSkinTabCtrl::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Lets code that knows only the window handle read and set the selection; other messages go to
    // the base class.
    if (message == TCM_GETCURSEL) return m_nCurSel;
    if (message == TCM_SETCURSEL) return SetCurSel(static_cast<int>(wParam));
    return MessageReceiver::OnWindowMessage(message, wParam, lParam);
}

void CSkinTabCtrl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(199, 204, 211));
    // Each strip image shows the whole row with one tab raised, so the selection picks the image.
    // For an index above 2 there is none, and just the grey ground and the labels are drawn.
    const QImage* strip = m_nCurSel == 0 ? &m_bmpTab0 : m_nCurSel == 1 ? &m_bmpTab1 : m_nCurSel == 2 ? &m_bmpTab2 : nullptr;
    if (strip && !strip->isNull()) {
        const RECT r = GetItemRect(0);
        // The strip covers three tab widths however many items there are.
        StretchImage(p, QRect(r.left - 1, r.top - 2, 3 * r.Width(), r.Height() + 3), *strip);
    }
    // The menu font's size in Arial, bold.
    p.setFont(MakeFont(QStringLiteral("Arial"), 9, true));
    p.setPen(Qt::black);
    for (int i = 0; i < GetItemCount(); ++i) {
        RECT r = GetItemRect(i);
        // The larger rectangle nudges the centred label towards the top left, to go with the
        // raised tab.
        if (i == m_nCurSel) {
            r.left -= 1;
            r.top -= 2;
            r.bottom += 1;
        }
        p.drawText(r.toQRect(), Qt::AlignCenter | Qt::TextSingleLine, m_texts[i]);
    }
}

void CSkinTabCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    const POINT pt = POINT::fromQPoint(event->position().toPoint());
    for (int i = 0; i < GetItemCount(); ++i) {
        if (!GetItemRect(i).PtInRect(pt)) continue;
        // Pressing the current tab does nothing. Otherwise the selection is stored before the
        // callback runs, so the callback can already read the new index.
        if (i != m_nCurSel) {
            SetCurSel(i);
            if (m_onSelChange) m_onSelChange();
        }
        return;
    }
}

// ---------------------------------------------------------------------------
// CFixedSplitterWnd

CFixedSplitterWnd::CFixedSplitterWnd(int rows, int cols, QWidget* parent)
    : QWidget(parent), m_nRows(std::max(1, rows)), m_nCols(std::max(1, cols)),
      m_panes(static_cast<size_t>(m_nRows * m_nCols), nullptr), m_colIdeal(static_cast<size_t>(m_nCols), 0),
      m_colMin(static_cast<size_t>(m_nCols), 0), m_rowIdeal(static_cast<size_t>(m_nRows), 0),
      m_rowMin(static_cast<size_t>(m_nRows), 0), m_rects(static_cast<size_t>(m_nRows * m_nCols))
{
    setCursor(Qt::ArrowCursor);
}

void CFixedSplitterWnd::SetPane(int row, int col, QWidget* pane)
{
    if (row < 0 || row >= m_nRows || col < 0 || col >= m_nCols) return;
    // Cells are stored row by row: in a grid of three columns, row 1 and column 2 is entry 5. The
    // pane becomes a Qt child of the splitter, but the table holds a plain pointer, so clear the
    // cell with null before deleting a pane elsewhere.
    m_panes[static_cast<size_t>(row * m_nCols + col)] = pane;
    if (pane) {
        pane->setParent(this);
        pane->show();
    }
    RecalcLayout();
}

QWidget* CFixedSplitterWnd::GetPane(int row, int col) const
{
    if (row < 0 || row >= m_nRows || col < 0 || col >= m_nCols) return nullptr;
    return m_panes[static_cast<size_t>(row * m_nCols + col)];
}

void CFixedSplitterWnd::SetColumnInfo(int col, int ideal, int minimum)
{
    if (col < 0 || col >= m_nCols) return;
    // Stored only; the new sizes take effect at the next RecalcLayout, which SetPane or a resize
    // brings about. The same holds for rows and for the gap.
    m_colIdeal[static_cast<size_t>(col)] = std::max(0, ideal);
    m_colMin[static_cast<size_t>(col)] = std::max(0, minimum);
}

void CFixedSplitterWnd::SetRowInfo(int row, int ideal, int minimum)
{
    if (row < 0 || row >= m_nRows) return;
    m_rowIdeal[static_cast<size_t>(row)] = std::max(0, ideal);
    m_rowMin[static_cast<size_t>(row)] = std::max(0, minimum);
}

void CFixedSplitterWnd::SetOnePixelGap()
{
    m_cxSplitterGap = 1;
    m_cySplitterGap = 1;
}

std::vector<int> CFixedSplitterWnd::LayoutRowCol(const std::vector<int>& ideal, const std::vector<int>& minimum,
                                                 int total, int gap)
{
    std::vector<int> sizes(ideal.size(), 0);
    // Sizes are handed out from the front and the last entry takes the rest, whatever its ideal
    // and minimum. With ideals 100, 80, 50, minimums of 20, a gap of 5 and a total of 200, the
    // result is 100, 80, 10.
    int left = total;
    for (size_t i = 0; i < ideal.size(); ++i) {
        if (i + 1 == ideal.size()) {
            sizes[i] = std::max(0, left);
            break;
        }
        int size = std::min(ideal[i], std::max(0, left));
        // A cell that cannot reach its minimum collapses to 0 but still uses up its gap. With the
        // same figures and a total of 115, 10 pixels remain for the second entry, so it gets 0 and
        // the last gets 5.
        if (size < minimum[i]) size = 0;
        sizes[i] = size;
        left -= size + gap;
    }
    return sizes;
}

void CFixedSplitterWnd::RecalcLayout()
{
    const QRect inside = rect().adjusted(kBorder, kBorder, -kBorder, -kBorder);
    // A widget smaller than its two borders would give a negative width, hence the floor of 0.
    const std::vector<int> widths = LayoutRowCol(m_colIdeal, m_colMin, std::max(0, inside.width()), m_cxSplitterGap);
    const std::vector<int> heights = LayoutRowCol(m_rowIdeal, m_rowMin, std::max(0, inside.height()), m_cySplitterGap);
    int y = inside.top();
    for (int r = 0; r < m_nRows; ++r) {
        int x = inside.left();
        const int h = heights[static_cast<size_t>(r)];
        for (int c = 0; c < m_nCols; ++c) {
            const int w = widths[static_cast<size_t>(c)];
            const QRect cell(x, y, w, h);
            // Kept for empty cells too, because paintEvent frames them and PaneRect reports them.
            m_rects[static_cast<size_t>(r * m_nCols + c)] = cell;
            if (QWidget* pane = GetPane(r, c)) pane->setGeometry(cell);
            x += w + m_cxSplitterGap;
        }
        y += h + m_cySplitterGap;
    }
    update();
}

QRect CFixedSplitterWnd::PaneRect(int row, int col) const
{
    if (row < 0 || row >= m_nRows || col < 0 || col >= m_nCols) return QRect();
    return m_rects[static_cast<size_t>(row * m_nCols + col)];
}

void CFixedSplitterWnd::resizeEvent(QResizeEvent*)
{
    RecalcLayout();
}

void CFixedSplitterWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor grey(189, 189, 189);
    for (const QRect& cell : m_rects) {
        // isNull needs both width and height to be 0, so a cell collapsed in one direction still
        // gets its frame.
        if (cell.isNull()) continue;
        QRect r = cell.adjusted(-kBorder, -kBorder, kBorder, kBorder);
        for (int i = 0; i < kBorder && r.width() > 0 && r.height() > 0; ++i) {
            p.setPen(grey);
            // A one-pixel pen draws the right and bottom lines one pixel beyond the given size,
            // hence the -1. Each pass then steps inwards, from the outer edge to the cell.
            p.drawRect(r.adjusted(0, 0, -1, -1));
            r.adjust(1, 1, -1, -1);
        }
    }
}

void CFixedSplitterWnd::mousePressEvent(QMouseEvent* event)
{
    event->accept(); // the bars cannot be dragged
}

void CFixedSplitterWnd::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
}

// ---------------------------------------------------------------------------
// CPeakMeterCtrl

CPeakMeterCtrl::CPeakMeterCtrl(QWidget* parent) : QWidget(parent), m_crBack(GetSysColor(COLOR_BTNFACE)) {}

void CPeakMeterCtrl::SetRange(int min, int max)
{
    m_nMin = std::clamp(min, 0, 0xFFFF);
    m_nMax = std::clamp(max, 0, 0xFFFF);
    // The level drops to the new minimum, but the peak stays until ResetPeak is called.
    m_nPos = m_nMin;
    update();
}

void CPeakMeterCtrl::SetPos(int pos)
{
    m_nPos = std::max(0, pos);
    // The peak only rises here, so it marks the highest level since the last reset.
    m_nPeak = std::max(m_nPeak, m_nPos);
    update();
}

void CPeakMeterCtrl::ResetPeak()
{
    // No repaint is requested, so the lowered mark shows with the next paint.
    m_nPos = m_nMin;
    m_nPeak = m_nMin;
}

int CPeakMeterCtrl::ValueToPixel(int value, int w) const
{
    if (m_nMax <= 0) return 0;
    // The scale starts at 0, not at m_nMin: with a maximum of 100 and a width of 200, the value 50
    // lands on pixel 100. The product is taken in long long so that large values do not overflow.
    return static_cast<int>(static_cast<long long>(value) * w / m_nMax);
}

void CPeakMeterCtrl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int w = width();
    const int h = height();
    const int posPixel = std::clamp(ValueToPixel(m_nPos, w), 0, w);
    const int peakPixel = ValueToPixel(m_nPeak, w);
    p.fillRect(QRect(0, 0, posPixel, h), QColor(0, 255, 0));
    p.fillRect(QRect(posPixel, 0, w - posPixel, h), ColorrefToQColor(m_crBack));
    // Drawn last, so the mark stays visible on top of both the bar and the background.
    p.fillRect(QRect(peakPixel, 0, 3, h), QColor(255, 0, 0));
}

// ---------------------------------------------------------------------------
// CColorPanelDlg

CColorPanelDlg::CColorPanelDlg(QWidget* parent) : QWidget(parent)
{
    const DialogUnits du(QStringLiteral("Arial"), 8);
    resize(du.ToPixelsX(41), du.ToPixelsY(68));
}

void CColorPanelDlg::SetColor(BYTE r, BYTE g, BYTE b)
{
    // Sets all three areas, so call it before the inner or lower colour is set, or those are lost.
    // None of the setters asks for a repaint.
    m_brMain = m_brInner = m_brLower = QColor(r, g, b);
}

void CColorPanelDlg::SetInnerColor(BYTE r, BYTE g, BYTE b)
{
    m_brInner = QColor(r, g, b);
}

void CColorPanelDlg::SetLowerColor(BYTE r, BYTE g, BYTE b)
{
    m_brLower = QColor(r, g, b);
}

void CColorPanelDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), m_brMain);
    if (!m_rcInner.IsRectEmpty()) p.fillRect(m_rcInner.toQRect(), m_brInner);
    // The lower area begins where the inner rectangle ends and covers the full width. With a
    // bottom of 0 it fills the whole panel and hides the main colour.
    const int top = std::max(0, static_cast<int>(m_rcInner.bottom));
    if (top < height()) p.fillRect(QRect(0, top, width(), height() - top), m_brLower);
}
