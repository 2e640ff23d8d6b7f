/*
 * Arranges and draws three plain widgets: a splitter that places child panes in a grid, a strip of
 * tabs and a panel of colour fields. The splitter turns ideal and minimum sizes into rectangles in
 * RecalcLayout, which runs on SetPane and on a resize, so sizes changed later need an explicit
 * call. The tab strip keeps one selected index that clicks, window messages and SetCurSel change,
 * but only a click runs the handler. The colour panel stores its colours and shows them at the
 * next paint.
 */
#include "ShellControls.h"

#include "platform/DialogUnits.h"
#include "platform/SkinResources.h"

#include <QMouseEvent>
#include <QPainter>

// ---------------------------------------------------------------------------
// CShellSplitter

CShellSplitter::CShellSplitter(int rows, int cols, QWidget* parent)
    : QWidget(parent), m_rows(rows), m_cols(cols),
      m_panes(static_cast<size_t>(rows * cols), nullptr),
      m_colIdeal(static_cast<size_t>(cols), 0), m_colMin(static_cast<size_t>(cols), 0),
      m_rowIdeal(static_cast<size_t>(rows), 0), m_rowMin(static_cast<size_t>(rows), 0),
      m_rects(static_cast<size_t>(rows * cols))
{
}

// A null pane empties the cell, but RecalcLayout still reserves the cell's space.
void CShellSplitter::SetPane(int row, int col, QWidget* pane)
{
    if (row < 0 || row >= m_rows || col < 0 || col >= m_cols) return;
    m_panes[static_cast<size_t>(row * m_cols + col)] = pane;
    if (pane) {
        // Qt hides a widget when its parent is set, so show() has to follow.
        pane->setParent(this);
        pane->show();
    }
    RecalcLayout();
}

QWidget* CShellSplitter::GetPane(int row, int col) const
{
    if (row < 0 || row >= m_rows || col < 0 || col >= m_cols) return nullptr;
    return m_panes[static_cast<size_t>(row * m_cols + col)];
}

void CShellSplitter::SetColumnInfo(int col, int ideal, int minimum)
{
    if (col < 0 || col >= m_cols) return;
    // Negative sizes become 0 here, so Extents works with sizes of 0 or more.
    m_colIdeal[static_cast<size_t>(col)] = std::max(0, ideal);
    m_colMin[static_cast<size_t>(col)] = std::max(0, minimum);
}

void CShellSplitter::SetRowInfo(int row, int ideal, int minimum)
{
    if (row < 0 || row >= m_rows) return;
    m_rowIdeal[static_cast<size_t>(row)] = std::max(0, ideal);
    m_rowMin[static_cast<size_t>(row)] = std::max(0, minimum);
}

// Panes before the last get their ideal size while it fits; a pane squeezed below
// its minimum gets none. The last takes the rest.
std::vector<int> CShellSplitter::Extents(const std::vector<int>& ideal, const std::vector<int>& minimum, int total, int gap)
{
    // With ideals {200, 0}, minimums {50, 0} and a gap of 1, a total of 500 gives {200, 299}. A
    // total of 40 cannot hold the first minimum and gives {0, 39}.
    std::vector<int> sizes(ideal.size(), 0);
    int left = total;
    for (size_t i = 0; i < ideal.size(); ++i) {
        if (i + 1 == ideal.size()) {
            // The ideal and minimum of the last pane are not consulted.
            sizes[i] = std::max(0, left);
            break;
        }
        // The gaps can push left below zero, hence the lower bound.
        int size = std::min(ideal[i], std::max(0, left));
        if (size < minimum[i]) size = 0;
        sizes[i] = size;
        // The gap is taken off even after a pane of size 0, because RecalcLayout advances by it in
        // the same way.
        left -= size + gap;
    }
    return sizes;
}

void CShellSplitter::RecalcLayout()
{
    const std::vector<int> widths = Extents(m_colIdeal, m_colMin, width(), m_gap);
    const std::vector<int> heights = Extents(m_rowIdeal, m_rowMin, height(), m_gap);
    int y = 0;
    for (int r = 0; r < m_rows; ++r) {
        int x = 0;
        const int h = heights[static_cast<size_t>(r)];
        for (int c = 0; c < m_cols; ++c) {
            const int w = widths[static_cast<size_t>(c)];
            const QRect rect(x, y, w, h);
            // Recorded for cells without a pane as well, so PaneRect can answer for them.
            m_rects[static_cast<size_t>(r * m_cols + c)] = rect;
            if (QWidget* pane = GetPane(r, c)) pane->setGeometry(rect);
            x += w + m_gap;
        }
        y += h + m_gap;
    }
}

QRect CShellSplitter::PaneRect(int row, int col) const
{
    if (row < 0 || row >= m_rows || col < 0 || col >= m_cols) return QRect();
    return m_rects[static_cast<size_t>(row * m_cols + col)];
}

void CShellSplitter::resizeEvent(QResizeEvent*)
{
    RecalcLayout();
}

void CShellSplitter::paintEvent(QPaintEvent*)
{
    // The gaps between panes show the splitter's own background.
    QPainter p(this);
    p.fillRect(rect(), QColor(189, 189, 189));
}

// ---------------------------------------------------------------------------
// CShellTabCtrl

CShellTabCtrl::CShellTabCtrl(QWidget* parent) : QWidget(parent), MessageReceiver(this)
{
}

void CShellTabCtrl::SetBitmaps(UINT tab0, UINT tab1, UINT tab2)
{
    const UINT ids[3] = {tab0, tab1, tab2};
    // An id of 0 clears the bitmap, and paintEvent then draws no strip for that tab.
    for (int i = 0; i < 3; ++i) m_bmpTab[i] = ids[i] ? LoadSkinBitmap(static_cast<int>(ids[i])) : QImage();
    update();
}

int CShellTabCtrl::InsertItem(int index, const QString& text)
{
    // An index past the end appends, and a negative one inserts at the front.
    index = std::clamp(index, 0, static_cast<int>(m_texts.size()));
    m_texts.insert(index, text);
    // The first item inserted becomes the selected one, without a call to the handler.
    if (m_cur < 0) m_cur = 0;
    update();
    return index;
}

int CShellTabCtrl::SetCurSel(int index)
{
    const int previous = m_cur;
    // An index outside the items leaves the selection alone and gives -1.
    if (index < 0 || index >= GetItemCount()) return -1;
    m_cur = index;
    update();
    return previous;
}

QString CShellTabCtrl::GetItemText(int index) const
{
    return index >= 0 && index < m_texts.size() ? m_texts[index] : QString();
}

RECT CShellTabCtrl::GetItemRect(int index) const
{
    // Tabs are equally wide and at least 60 pixels; with a minimum width of 80, tab 1 spans x from
    // 82 to 162. The index is not checked.
    const int w = std::max(m_minTabWidth, 60);
    return RECT{2 + index * w, 2, 2 + (index + 1) * w, 2 + kTabHeight};
}

LRESULT CShellTabCtrl::OnWindowMessage(UINT message, WPARAM wParam, LPARAM)
{
    if (message == TCM_GETCURSEL) return m_cur;
    if (message == TCM_SETCURSEL) return SetCurSel(static_cast<int>(wParam));
    return 0;
}

void CShellTabCtrl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(199, 204, 211));
    if (m_cur >= 0 && m_cur < 3 && !m_bmpTab[m_cur].isNull()) {
        const RECT r = GetItemRect(0);
        // The strip is three tab widths wide whatever the number of items, and reaches one pixel
        // left of, two above and one below the tab rectangles.
        p.drawImage(QRect(r.left - 1, r.top - 2, 3 * r.Width(), r.Height() + 3), m_bmpTab[m_cur]);
    }
    QFont font = MakeFont(QStringLiteral("Arial"), 9, true);
    p.setFont(font);
    p.setPen(Qt::black);
    for (int i = 0; i < GetItemCount(); ++i) {
        RECT r = GetItemRect(i);
        // The selected tab's text rectangle gets the same offsets as the strip bitmap.
        if (i == m_cur) {
            r.left -= 1;
            r.top -= 2;
            r.bottom += 1;
        }
        p.drawText(r.toQRect(), Qt::AlignCenter | Qt::TextSingleLine, m_texts[i]);
    }
}

void CShellTabCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    const POINT pt = POINT::fromQPoint(event->position().toPoint());
    for (int i = 0; i < GetItemCount(); ++i) {
        if (GetItemRect(i).PtInRect(pt)) {
            // A click on the tab already selected does nothing. Otherwise the index changes first,
            // so the handler reads the new selection from GetCurSel.
            if (i != m_cur) {
                SetCurSel(i);
                if (m_onSelChange) m_onSelChange();
            }
            return;
        }
    }
}

// ---------------------------------------------------------------------------
// CShellColorPanel

CShellColorPanel::CShellColorPanel(QWidget* parent) : QWidget(parent)
{
}

void CShellColorPanel::SetColor(BYTE r, BYTE g, BYTE b)
{
    // Resets all three colours, so SetInnerColor and SetLowerColor have to come after this call to
    // last.
    m_main = m_inner = m_lower = QColor(r, g, b);
}

void CShellColorPanel::SetInnerColor(BYTE r, BYTE g, BYTE b)
{
    m_inner = QColor(r, g, b);
}

void CShellColorPanel::SetLowerColor(BYTE r, BYTE g, BYTE b)
{
    m_lower = QColor(r, g, b);
}

void CShellColorPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), m_main);
    if (!m_rcInner.IsRectEmpty()) p.fillRect(m_rcInner.toQRect(), m_inner);
    // Starts at the bottom of the inner rectangle: with bottom 30 and height 100 it covers the
    // lower 70 rows. While the inner rectangle is still all zero, this fill covers the whole
    // panel.
    p.fillRect(QRect(0, m_rcInner.bottom, width(), height() - m_rcInner.bottom), m_lower);
}
