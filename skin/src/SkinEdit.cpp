/*
 * Implements text fields that draw a skin bitmap behind transparent Qt text and report changes to
 * their parent as window messages. The single-line and multi-line fields share the same background
 * painter, template setup and focus hand-over, but the multi-line one must do its painting on the
 * viewport. Input events also request a repaint, so that the bitmap is redrawn beneath the new
 * text. The numeric field adds a loop on top: each change is filtered, parsed and range-checked,
 * and a rejected text is replaced by the last valid number.
 */
#include "skin/SkinEdit.h"

#include "skin/SkinMessages.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <climits>

namespace {

void MakeTextTransparent(QWidget* w)
{
    QPalette pal = w->palette();
    // Without a transparent base colour the widget's own text painting would cover the bitmap
    // drawn before it.
    pal.setColor(QPalette::Base, Qt::transparent);
    w->setPalette(pal);
    w->setAutoFillBackground(false);
}

void ApplyTemplateStyle(QWidget* w, DWORD style, const RECT& rect, QWidget* parent, int id)
{
    // Comes first because setParent hides the widget and moves it to the new parent's origin,
    // which would undo the geometry and visibility set below.
    if (parent && parent != w->parentWidget()) w->setParent(parent);
    w->setGeometry(rect.toQRect());
    SetDlgCtrlID(w, id);
    SetDlgGroupStart(w, (style & WS_GROUP) != 0);
    w->setEnabled((style & WS_DISABLED) == 0);
    w->setVisible((style & WS_VISIBLE) != 0);
}

// After a click the focus goes on to the target, or two levels up.
void PassFocus(QWidget* edit, QWidget* target)
{
    QWidget* to = target;
    // Without a target the focus skips the direct parent and goes to the grandparent; if there is
    // none, it stays where it is.
    if (!to && edit->parentWidget()) to = edit->parentWidget()->parentWidget();
    if (to) to->setFocus(Qt::OtherFocusReason);
}

} // namespace

void SkinEditBackground::SetBitmaps(UINT enabledId, UINT disabledId)
{
    m_bmpEnabled = LoadSkinBitmapOrNull(enabledId);
    // A disabledId of 0 reuses the enabled bitmap, so the field keeps a background when disabled.
    m_bmpDisabled = LoadSkinBitmapOrNull(disabledId ? disabledId : enabledId);
}

void SkinEditBackground::Draw(QPainter& p, const QRect& c, bool enabled, bool fieldFit) const
{
    const QImage& bitmap = enabled ? m_bmpEnabled : m_bmpDisabled;
    if (bitmap.isNull()) return;
    // The bitmap is shifted up and left, and the widget clips what falls outside. For a 60 by 20
    // field at the origin, fieldFit gives x -3 to 60 and y -2 to 21, covering it fully; the other
    // case gives x -2 to 60 and y -4 to 16, leaving the bottom four rows without bitmap.
    const QRect dest = fieldFit ? QRect(c.left() - 3, c.top() - 2, c.width() + 3, c.height() + 3)
                                : QRect(c.left() - 2, c.top() - 4, c.width() + 2, c.height());
    StretchImage(p, dest, bitmap);
}

CSkinLineEditBase::CSkinLineEditBase(QWidget* parent) : QLineEdit(parent)
{
    setFrame(false);
    MakeTextTransparent(this);
    // textChanged also fires for setText from code, so the parent is told of those changes as well
    // as of typing.
    connect(this, &QLineEdit::textChanged, this, [this](const QString&) { OnTextChanged(); });
}

bool CSkinLineEditBase::Create(DWORD style, const RECT& rect, QWidget* parent, int id)
{
    ApplyTemplateStyle(this, style, rect, parent, id);
    return true;
}

void CSkinLineEditBase::SetBitmaps(UINT enabledId, UINT disabledId)
{
    m_background.SetBitmaps(enabledId, disabledId);
}

void CSkinLineEditBase::paintEvent(QPaintEvent* event)
{
    {
        // The inner block ends this painter before QLineEdit opens its own; two painters cannot be
        // active on one widget.
        QPainter p(this);
        m_background.Draw(p, rect(), isEnabled(), m_bFieldFit);
    }
    QLineEdit::paintEvent(event);
}

void CSkinLineEditBase::mousePressEvent(QMouseEvent* event)
{
    update();
    QLineEdit::mousePressEvent(event);
    // Stays last so that the field has handled the click before the focus moves on.
    if (m_bPassFocus) PassFocus(this, m_pFocusTarget);
}

void CSkinLineEditBase::mouseReleaseEvent(QMouseEvent* event)
{
    update();
    QLineEdit::mouseReleaseEvent(event);
}

void CSkinLineEditBase::mouseMoveEvent(QMouseEvent* event)
{
    QLineEdit::mouseMoveEvent(event);
    update();
}

void CSkinLineEditBase::keyPressEvent(QKeyEvent* event)
{
    QLineEdit::keyPressEvent(event);
    update();
}

void CSkinLineEditBase::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    update();
}

void CSkinLineEditBase::SendChange()
{
    update();
    SendToParent(this, WM_SKINEDIT_CHANGE, static_cast<WPARAM>(GetDlgCtrlID(this)), 0);
}

void CSkinLineEditBase::OnTextChanged()
{
    SendChange();
}

CSkinEdit::CSkinEdit(QWidget* parent) : CSkinLineEditBase(parent) {}

void CSkinEdit::SetPassFocusOnClick(BOOL pass, QWidget* target)
{
    m_bPassFocus = pass;
    m_pFocusTarget = target;
}

CSkinMultiEdit::CSkinMultiEdit(QWidget* parent) : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    MakeTextTransparent(this);
    MakeTextTransparent(viewport());
    // The text area of a QPlainTextEdit is its viewport, so repaints must be asked of that and not
    // of the outer widget.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        viewport()->update();
        SendToParent(this, WM_SKINEDIT_CHANGE, static_cast<WPARAM>(GetDlgCtrlID(this)), 0);
    });
}

bool CSkinMultiEdit::Create(DWORD style, const RECT& rect, QWidget* parent, int id)
{
    ApplyTemplateStyle(this, style, rect, parent, id);
    return true;
}

void CSkinMultiEdit::SetBitmaps(UINT enabledId, UINT disabledId)
{
    m_background.SetBitmaps(enabledId, disabledId);
}

void CSkinMultiEdit::SetPassFocusOnClick(BOOL pass, QWidget* target)
{
    m_bPassFocus = pass;
    m_pFocusTarget = target;
}

void CSkinMultiEdit::paintEvent(QPaintEvent* event)
{
    {
        // Painting on the outer widget would fail here, because this event belongs to the
        // viewport.
        QPainter p(viewport());
        m_background.Draw(p, viewport()->rect(), isEnabled(), false);
    }
    QPlainTextEdit::paintEvent(event);
}

void CSkinMultiEdit::mousePressEvent(QMouseEvent* event)
{
    viewport()->update();
    QPlainTextEdit::mousePressEvent(event);
    if (m_bPassFocus) PassFocus(this, m_pFocusTarget);
}

void CSkinMultiEdit::mouseReleaseEvent(QMouseEvent* event)
{
    viewport()->update();
    QPlainTextEdit::mouseReleaseEvent(event);
}

void CSkinMultiEdit::mouseMoveEvent(QMouseEvent* event)
{
    QPlainTextEdit::mouseMoveEvent(event);
    viewport()->update();
}

void CSkinMultiEdit::keyPressEvent(QKeyEvent* event)
{
    QPlainTextEdit::keyPressEvent(event);
    viewport()->update();
}

void CSkinMultiEdit::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    viewport()->update();
}

CNumberEdit::CNumberEdit(QWidget* parent) : CSkinLineEditBase(parent) {}

void CNumberEdit::SetPassFocusOnClick(BOOL pass)
{
    m_bPassFocus = pass;
    m_pFocusTarget = nullptr;
}

void CNumberEdit::SetRange(int min, int max)
{
    m_nMin = min;
    m_nMax = max;
    // The minimum serves as the fallback until a valid number is entered. The text already in the
    // field is neither checked nor changed.
    m_nLastValid = min;
    m_bHasLastValid = true;
}

void CNumberEdit::SetFieldFit(BOOL fit)
{
    m_bFieldFit = fit;
}

int CNumberEdit::ParseInteger(const QString& text)
{
    // Skips white space, takes one sign, then reads digits up to the first other character. "
    // -12x" gives -12, and a text without leading digits gives 0.
    int i = 0;
    const int n = static_cast<int>(text.size());
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t') || text[i] == QLatin1Char('\n') ||
                     text[i] == QLatin1Char('\r') || text[i] == QLatin1Char('\v') || text[i] == QLatin1Char('\f')))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) negative = text[i++] == QLatin1Char('-');
    long long value = 0;
    // One above INT_MAX, so that the digits of INT_MIN survive until the sign is applied.
    // 2147483648 yields INT_MAX, while -2147483648 comes through exactly. Capping after every
    // digit also keeps the next multiplication inside long long.
    const long long limit = static_cast<long long>(INT_MAX) + 1;
    for (; i < n && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
        value = value * 10 + (text[i].unicode() - '0');
        if (value > limit) value = limit; // saturate; more digits cannot lower it
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

void CNumberEdit::Rewrite(const QString& text, bool caretAtStart)
{
    // setText emits textChanged at once and so re-enters OnTextChanged; the counter tells that
    // call not to filter or check again. It is a counter rather than a flag so that nested
    // rewrites unwind correctly.
    ++m_nRewriting;
    setText(text);
    setCursorPosition(caretAtStart ? 0 : static_cast<int>(text.size()));
    --m_nRewriting;
}

bool CNumberEdit::FilterText()
{
    const QString t = text();
    if (t.size() <= 1) return false;
    static const QString kStart = QStringLiteral("-123456789");
    // Finds the first character that can begin a number and drops what stands before it: "007"
    // becomes "7". With no such character, as in "00", the text becomes "0". A single character is
    // left alone, so a lone "0" can be typed.
    qsizetype p = -1;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (kStart.contains(t[i])) {
            p = i;
            break;
        }
    }
    if (p == 0) return false;
    Rewrite(p > 0 ? t.mid(p) : QStringLiteral("0"), true);
    return true;
}

void CNumberEdit::OnTextChanged()
{
    // A text this field writes back is either empty or valid: it only raises the
    // change notification of its own.
    if (m_nRewriting) {
        SendChange();
        return;
    }
    FilterText();
    // Read again because FilterText may have replaced the text.
    const QString t = text();
    if (t.isEmpty()) {
        // Forgetting the number means that a later out-of-range entry empties the field instead of
        // bringing back a value the user had deleted.
        m_bHasLastValid = false;
    } else {
        const int value = ParseInteger(t);
        if (value >= m_nMin && value <= m_nMax) {
            m_nLastValid = value;
            m_bHasLastValid = true;
            SendToParent(this, WM_NUMBEREDIT_VALID, static_cast<WPARAM>(GetDlgCtrlID(this)), 0);
        } else {
            // With a range of 0 to 100 and 50 as the last valid value, typing another 0 makes
            // "500", which is put back to "50" with the caret at its end. The nested call sends a
            // change message and so does the end of this method, so the parent must cope with two
            // for one edit.
            Rewrite(m_bHasLastValid ? QString::asprintf("%d", m_nLastValid) : QString(), false);
        }
    }
    SendChange();
}

void CNumberEdit::focusOutEvent(QFocusEvent* event)
{
    CSkinLineEditBase::focusOutEvent(event);
    update();
    // This goes to the parent with the control id, after the field has finished its own focus
    // handling.
    SendToParent(this, WM_KILLFOCUS, static_cast<WPARAM>(GetDlgCtrlID(this)), 0);
}
