/*
 * A foldable section: a caption row with a fold button above a hosted child widget. The button,
 * SetExpanded and a press on the caption all end in OnFoldButton, which resizes the section and
 * sends WM_PANEL_TOGGLED to the parent. m_bExpanded and the button's check state mirror each other
 * through UpdateData. The full size is recorded at the first toggle, so the section needs its
 * final size before that.
 */
#include "skin/CollapsiblePanelDlg.h"

#include "skin/SkinMessages.h"

#include "platform/SkinResources.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

CCollapsiblePanelDlg::CCollapsiblePanelDlg(QWidget* parent) : CPanelDialog(nullptr, QStringLiteral("Arial"), 10)
{
    if (parent) Create(parent);
}

CCollapsiblePanelDlg::~CCollapsiblePanelDlg()
{
    KillTimer(kFoldTimer);
    DestroyWindowHandle();
}

bool CCollapsiblePanelDlg::Create(QWidget* parent)
{
    // The separator doubles as the sign that the controls exist, so a second call changes nothing
    // and returns false.
    if (m_separator) return false;
    setVisible(false);
    if (parent) setParent(parent);
    SetTemplateSize(118, 110);

    m_btnFold.Create(QString(), BS_AUTOCHECKBOX | BS_PUSHLIKE | WS_TABSTOP | WS_VISIBLE,
                     RECT::fromQRect(MapDialogRect(105, 3, 13, 11)), this, IDC_FOLD_BUTTON);

    m_separator = new QFrame(this);
    m_separator->setFrameShape(QFrame::HLine);
    m_separator->setFrameShadow(QFrame::Sunken);
    m_separator->setGeometry(MapDialogRect(0, 10, 118, 1));
    SetDlgCtrlID(m_separator, IDC_SEPARATOR);
    // Hidden, but its geometry still marks the end of the header and the place of the child.
    m_separator->hide();

    m_caption = new QLabel(this);
    m_caption->setGeometry(MapDialogRect(6, 1, 98, 8));
    m_caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_caption->setAttribute(Qt::WA_TransparentForMouseEvents); // clicks reach the caption row
    m_caption->setAutoFillBackground(false);
    SetDlgCtrlID(m_caption, IDC_CAPTION);

    connect(&m_btnFold, &QAbstractButton::clicked, this, [this] { OnFoldButton(); });
    OnInitDialog();
    return true;
}

void CCollapsiblePanelDlg::OnInitDialog()
{
    m_bmpBack = LoadSkinFile(QStringLiteral("panel_small_bg.bmp"));
    m_btnFold.SetBitmaps(225, 224, 0, 0, 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 0);
    UpdateData(false);
}

// true reads the button into m_bExpanded, false writes m_bExpanded to the button.
void CCollapsiblePanelDlg::UpdateData(bool saveAndValidate)
{
    if (saveAndValidate)
        m_bExpanded = m_btnFold.GetCheck();
    else
        m_btnFold.SetCheck(m_bExpanded);
}

void CCollapsiblePanelDlg::SetSectionId(int id)
{
    m_nSectionId = id;
}

void CCollapsiblePanelDlg::SetCaption(const QString& text)
{
    if (m_caption) m_caption->setText(text);
}

void CCollapsiblePanelDlg::ShowFoldButton(BOOL show)
{
    m_btnFold.setEnabled(show != FALSE);
    m_btnFold.setVisible(show != FALSE);
}

// The child is not reparented. It is moved in this section's coordinates, so it should already be
// a child of the section.
void CCollapsiblePanelDlg::SetChild(QWidget* child)
{
    m_pChild = child;
    PlaceChild();
}

void CCollapsiblePanelDlg::SetExpanded(BOOL expanded)
{
    const int value = expanded ? 1 : 0;
    if (value == m_bExpanded) return;
    m_bExpanded = value;
    // The button must be set first, because OnFoldButton reads the state back from it and would
    // otherwise restore the old one.
    UpdateData(false);
    OnFoldButton();
}

QRect CCollapsiblePanelDlg::WindowRect(const QWidget* w) const
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

int CCollapsiblePanelDlg::GetHeaderHeight() const
{
    if (!m_separator) return 0;
    const QRect sep = WindowRect(m_separator);
    // Uses top plus height because QRect::bottom() is one less. A separator 20 pixels down and 2
    // high gives a header of 22.
    return sep.top() + sep.height() - WindowRect(this).top();
}

void CCollapsiblePanelDlg::OnFoldButton()
{
    UpdateData(true);
    // Runs once, at the first toggle; both rectangles are reused afterwards, so later size changes
    // are not picked up.
    if (m_rcFull.isEmpty()) {
        m_rcFull = WindowRect(this);
        const QRect sep = m_separator ? WindowRect(m_separator) : QRect(m_rcFull.topLeft(), QSize(0, 0));
        m_rcHeader = QRect(m_rcFull.left(), m_rcFull.top(), m_rcFull.width(), sep.top() + sep.height() - m_rcFull.top());
    }
    resize(m_bExpanded ? m_rcFull.size() : m_rcHeader.size());
    update();
    SendToParent(this, WM_PANEL_TOGGLED, static_cast<WPARAM>(m_nSectionId), m_bExpanded);
}

void CCollapsiblePanelDlg::OnTimer(UINT_PTR id)
{
    if (id != kFoldTimer) return;
    // Stopped first so that one press folds only once.
    KillTimer(kFoldTimer);
    OnFoldButton();
}

void CCollapsiblePanelDlg::mousePressEvent(QMouseEvent* event)
{
    // Only the caption row and the caption itself: presses the hosted panel leaves
    // unhandled come up here too and must not fold the section.
    QWidget* under = childAt(event->position().toPoint());
    const bool onFrame = !under || under == m_caption;
    // The button shows the new state at once and the resize follows from the timer. Hiding the
    // button also turns off folding by the caption.
    if (event->button() == Qt::LeftButton && onFrame && m_btnFold.isVisible()) {
        m_bExpanded = m_bExpanded ? 0 : 1;
        UpdateData(false);
        // In place of a blocking pause: fold when the timer fires.
        SetTimer(kFoldTimer, kFoldDelayMs);
    }
    CPanelDialog::mousePressEvent(event);
}

void CCollapsiblePanelDlg::PlaceChild()
{
    if (!m_pChild || !m_separator) return;
    const QRect sep = m_separator->geometry();
    m_pChild->move(sep.left(), sep.top() + 2);
    m_pChild->update();
}

void CCollapsiblePanelDlg::resizeEvent(QResizeEvent* event)
{
    CPanelDialog::resizeEvent(event);
    PlaceChild();
}

void CCollapsiblePanelDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect client = rect();
    StretchImage(p, client, m_bmpBack);
    // Covers all but the last two rows, where the background picture stays visible.
    p.fillRect(QRect(0, 0, client.width(), std::max(0, client.height() - 2)), QColor(195, 205, 227));
}
