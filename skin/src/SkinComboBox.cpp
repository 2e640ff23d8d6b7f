/*
 * Gives QComboBox a bitmap face and a Win32-style interface, while items, selection and popup
 * remain with the base class. Mouse, focus and popup handlers keep m_nState at 0 for normal, 1 for
 * a pressed drop button or 2 for hover, and paintEvent picks the bitmap from it. Choices made by
 * the user arrive through activated() and are posted to the parent as WM_SKINCOMBO_SELCHANGE;
 * selections set by code are not reported this way.
 */
#include "skin/SkinComboBox.h"

#include "skin/SkinMessages.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

CSkinComboBox::CSkinComboBox(QWidget* parent) : QComboBox(parent), MessageReceiver(this)
{
    // Lets mouseMoveEvent track the drop button while no mouse button is down.
    setMouseTracking(true);
    // Not the wheel: a turn over an unfocused combo scrolls the pane around it.
    setFocusPolicy(Qt::StrongFocus);
    // activated() is emitted for the user's choices only (list, keys, wheel).
    connect(this, &QComboBox::activated, this, [this](int) { OnUserSelChange(); });
}

CSkinComboBox::~CSkinComboBox()
{
    DestroyWindowHandle();
}

bool CSkinComboBox::Create(DWORD style, const RECT& rect, QWidget* parent, int id)
{
    if (parent && parent != parentWidget()) setParent(parent);
    setGeometry(rect.toQRect());
    SetDlgCtrlID(this, id);
    SetDlgGroupStart(this, (style & WS_GROUP) != 0);
    // The low two bits hold the combo type: 2 is CBS_DROPDOWN and gives an edit field, while 3 is
    // the plain drop-down list.
    const bool editable = (style & 0x3) == CBS_DROPDOWN;
    // Must come before lineEdit() is asked for, because a combo that is not editable has none and
    // returns null.
    setEditable(editable);
    if (QLineEdit* edit = lineEdit()) {
        // The edit draws its text straight over the control's bitmap.
        edit->setFrame(false);
        edit->setAutoFillBackground(false);
        QPalette pal = edit->palette();
        pal.setColor(QPalette::Base, Qt::transparent);
        edit->setPalette(pal);
        connect(edit, &QLineEdit::textEdited, this, [this](const QString&) { SetState(0); });
    }
    setEnabled((style & WS_DISABLED) == 0);
    setVisible((style & WS_VISIBLE) != 0);
    return true;
}

void CSkinComboBox::wheelEvent(QWheelEvent* event)
{
    // A user scrolling the pane passes over combos; only the one being worked with
    // (it has the keyboard focus) takes the wheel, so no setting changes unasked.
    if (!hasFocus()) {
        // An ignored wheel event goes on to the parent widget, which can then scroll.
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

void CSkinComboBox::SetBitmaps(UINT normal, UINT pressed, UINT hover, UINT disabled)
{
    m_bmpNormal = LoadSkinBitmapOrNull(normal);
    m_bmpPressed = LoadSkinBitmapOrNull(pressed);
    m_bmpHover = LoadSkinBitmapOrNull(hover);
    m_bmpDisabled = LoadSkinBitmapOrNull(disabled ? disabled : normal);
}

void CSkinComboBox::SetShowText(BOOL show)
{
    m_bShowText = show;
}

void CSkinComboBox::SetCenterText(BOOL center)
{
    m_bCenterText = center;
}

// Limits only what is painted; the items keep their full text. paintEvent treats a negative count
// as 0 and draws no characters.
void CSkinComboBox::SetMaxTextChars(int count)
{
    m_nMaxChars = count;
}

void CSkinComboBox::ResetContent()
{
    clear();
}

int CSkinComboBox::AddString(const QString& text)
{
    addItem(text);
    // addItem appends, so the new item has the last index.
    return count() - 1;
}

// An index outside the list, -1 included, clears the selection and returns CB_ERR. Setting the
// index from code does not emit activated(), so the parent gets no message.
int CSkinComboBox::SetCurSel(int index)
{
    if (index < 0 || index >= count()) {
        setCurrentIndex(-1);
        return CB_ERR;
    }
    setCurrentIndex(index);
    return index;
}

int CSkinComboBox::GetCurSel() const
{
    return currentIndex();
}

int CSkinComboBox::GetCount() const
{
    return count();
}

// Searches circularly for a prefix, ignoring case. With 5 items and startAfter 3 the order is 4,
// 0, 1, 2, 3, so the start item itself is tried last; startAfter 4 gives first = 5, which the
// modulo wraps to 0.
int CSkinComboBox::FindString(int startAfter, const QString& prefix) const
{
    const int n = count();
    if (n == 0) return CB_ERR;
    // A start outside the list searches the whole list from the top.
    const int first = startAfter >= 0 && startAfter < n ? startAfter + 1 : 0;
    for (int k = 0; k < n; ++k) {
        const int index = (first + k) % n;
        if (itemText(index).startsWith(prefix, Qt::CaseInsensitive)) return index;
    }
    return CB_ERR;
}

// Repaints even when the state is unchanged. The textEdited connection relies on this to refresh
// the face under the edit after typing.
void CSkinComboBox::SetState(std::uint8_t state)
{
    m_nState = state;
    update();
}

void CSkinComboBox::OnUserSelChange()
{
    SetState(0);
    // Posted, so the parent handles the change after the signal has returned.
    PostToParent(this, WM_SKINCOMBO_SELCHANGE, static_cast<WPARAM>(GetDlgCtrlID(this)), 0);
}

QRect CSkinComboBox::DropButtonRect() const
{
    QRect r = rect();
    // right() of a QRect is left + width - 1, hence the + 1. If the control were 100 wide and the
    // button 16, the left edge would be 99 + 1 - 16 = 84, leaving exactly 16 columns.
    r.setLeft(r.right() + 1 - kDropButtonWidth);
    return r;
}

// The open list can receive the mouse release in place of the combo, so closing it also has to end
// the pressed look.
void CSkinComboBox::hidePopup()
{
    QComboBox::hidePopup();
    SetState(0);
}

void CSkinComboBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect client = rect();
    const QImage* bitmap = &m_bmpNormal;
    if (!isEnabled())
        bitmap = &m_bmpDisabled;
    else if (m_nState == 1)
        bitmap = &m_bmpPressed;
    else if (m_nState == 2)
        bitmap = &m_bmpHover;
    // The height comes from the bitmap and not from the control, so a taller combo does not
    // stretch its face downwards. The extra 2 pixels of width run past the right edge and are cut
    // off by the widget.
    if (!bitmap->isNull())
        StretchImage(p, QRect(client.left(), client.top(), client.width() + 2, bitmap->height() + 2), *bitmap);

    if (!m_bShowText) return;
    QString text = currentText().left(std::max(0, m_nMaxChars));
    p.setFont(parentWidget() ? parentWidget()->font() : font());
    // A text wider than the room left of the drop button ends in an ellipsis
    // rather than running under the button.
    const int room = client.width() - 4 - kDropButtonWidth;
    if (p.fontMetrics().horizontalAdvance(text) > room) text = p.fontMetrics().elidedText(text, Qt::ElideRight, room);
    p.setPen(isEnabled() ? QColor(Qt::black) : ColorrefToQColor(RGB(172, 168, 153)));
    if (m_bCenterText) {
        // Starting 10 pixels further left with the same right edge moves the centre 5 pixels left:
        // at a width of 100 the text is centred on 45 instead of 50.
        const QRect r(client.left() - 10, client.top() + 3, client.width() + 10, client.height() - 3);
        p.drawText(r, Qt::AlignHCenter | Qt::AlignTop, text);
    } else {
        // A point passed to drawText is the baseline. Adding the ascent puts the top of the text
        // at 3, the same top as in the centred case.
        p.drawText(QPoint(4, 3 + p.fontMetrics().ascent()), text);
    }
}

void CSkinComboBox::mousePressEvent(QMouseEvent* event)
{
    // Set before the base handler, which may open the popup, so the pressed state is already in
    // place by then.
    if (DropButtonRect().contains(event->position().toPoint())) SetState(1);
    QComboBox::mousePressEvent(event);
}

void CSkinComboBox::mouseReleaseEvent(QMouseEvent* event)
{
    SetState(0);
    QComboBox::mouseReleaseEvent(event);
}

void CSkinComboBox::mouseMoveEvent(QMouseEvent* event)
{
    SetState(DropButtonRect().contains(event->position().toPoint()) ? 2 : 0);
    QComboBox::mouseMoveEvent(event);
}

void CSkinComboBox::leaveEvent(QEvent* event)
{
    SetState(0);
    QComboBox::leaveEvent(event);
}

void CSkinComboBox::focusInEvent(QFocusEvent* event)
{
    QComboBox::focusInEvent(event);
    SetState(0);
}

void CSkinComboBox::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    SetState(0);
}
