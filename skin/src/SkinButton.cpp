/*
 * Draws push buttons, check boxes and radio buttons from skin bitmaps on top of QAbstractButton,
 * and adds a push button that repeats while held. Mouse, key and focus handlers change the hover,
 * capture and check flags and request a repaint, and paintEvent turns those flags into a choice of
 * bitmap. User toggles travel as BM_SETCHECK messages through OnWindowMessage to SetCheck, which
 * also clears the other radio buttons of the group. Text, font and bitmap changes all end in
 * FitToText, so a button without a mask region stays wide enough for its label.
 */
#include "skin/SkinButton.h"

#include "skin/SkinMessages.h"
#include "skin/SkinWidgets.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

CSkinButton::CSkinButton(QWidget* parent)
    : QAbstractButton(parent), MessageReceiver(this), m_crText(GetSysColor(COLOR_BTNTEXT))
{
    // Without tracking, moves arrive only while a mouse button is held, and mouseMoveEvent could
    // not set m_bHover for a passing pointer.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover, false);
}

CSkinButton::~CSkinButton()
{
    DestroyWindowHandle();
}

// Builds the control from dialog-style flags. The geometry is set before the text because fitting
// starts from the given rectangle, and setParent comes before setVisible because reparenting hides
// a widget in Qt.
bool CSkinButton::Create(const QString& text, DWORD style, const RECT& rect, QWidget* parent, int id)
{
    if (parent && parent != parentWidget()) setParent(parent);
    setGeometry(rect.toQRect());
    setText(text);
    SetDlgCtrlID(this, id);
    SetDlgGroupStart(this, (style & WS_GROUP) != 0);
    // With WS_TABSTOP the button takes focus by Tab and by click; without it, by click only.
    setFocusPolicy((style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    PreSubclassWindow(style);
    setEnabled((style & WS_DISABLED) == 0);
    setVisible((style & WS_VISIBLE) != 0);
    FitToText();
    return true;
}

// The area left for the label. The same inset of margin plus 2 is counted twice in FitToText, so
// the two must change together.
QRect CSkinButton::TextRect() const
{
    const int inset = m_nTextMargin + 2;
    return rect().adjusted(inset, 0, -inset, 0);
}

void CSkinButton::FitToText()
{
    // A shaped button keeps its mask's size.
    if (text().isEmpty() || !m_hRegion.isEmpty()) return;
    // For a label 40 pixels wide and a margin of 3 this asks for 40 + 2 * 5 + 1 = 51 pixels.
    // TextRect then takes 5 from each side and leaves 41, one more than the text.
    const int needed = TextLineWidth(font(), text()) + 2 * (m_nTextMargin + 2) + 1;
    const int height = QFontMetrics(font()).height();
    GrowControl(this, needed, height, m_bAlignRight, !m_bAlignRight);
}

// Shadows the base setter, which is not virtual in Qt: a call through a QAbstractButton pointer
// changes the label without refitting the button.
void CSkinButton::setText(const QString& text)
{
    QAbstractButton::setText(text);
    FitToText();
}

void CSkinButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::FontChange) FitToText();
}

void CSkinButton::PreSubclassWindow(DWORD style)
{
    // Only the type bits are compared, so other style flags do not disturb the choice. Each type
    // other than the two automatic ones becomes a push button.
    switch (style & BS_TYPEMASK) {
    case BS_AUTOCHECKBOX: m_nKind = KIND_CHECKBOX; break;
    case BS_AUTORADIOBUTTON: m_nKind = KIND_RADIO; break;
    default: m_nKind = KIND_PUSH; break;
    }
    // A push button must not stay checked, since paintEvent draws a checked button as pressed and
    // SetCheck can no longer turn the flag on for this kind.
    if (m_nKind == KIND_PUSH) m_bChecked = false;
}

// Replaces the whole set of images and the drawing settings in one go. An id of 0 leaves that
// image null, and paintEvent then falls back to the normal bitmap or a plain face; a missing
// disabled id reuses the normal one.
void CSkinButton::SetBitmaps(UINT normal, UINT pressed, UINT hover, UINT disabled, UINT focus, UINT mask,
                             short drawMode, short edge, short textMargin)
{
    m_bmpNormal = LoadSkinBitmapOrNull(normal);
    m_bmpPressed = LoadSkinBitmapOrNull(pressed);
    m_bmpHover = LoadSkinBitmapOrNull(hover);
    m_bmpFocus = LoadSkinBitmapOrNull(focus);
    m_bmpDisabled = LoadSkinBitmapOrNull(disabled ? disabled : normal);
    m_bmpMask = LoadSkinBitmapOrNull(mask);
    // The cached clip belongs to the previous mask. Resetting its size makes DrawBitmap rebuild it
    // even when the new mask has the same dimensions.
    m_maskClipSize = QSize();
    m_maskClip = QRegion();

    m_nDrawMode = std::clamp<short>(drawMode, SKIN_DRAW_ACTUAL_SIZE, SKIN_DRAW_TILE);
    m_bEdge = edge;
    m_nTextMargin = textMargin < 0 ? 0 : textMargin;

    // White pixels of the mask lie outside the button. The region shapes the widget itself, so
    // clicks there miss it, and a non-empty m_hRegion also stops FitToText from resizing. An
    // entirely white mask gives an empty region and is not applied as a shape.
    if (!m_bmpMask.isNull()) {
        const QRegion region = CreateRegionFromMask(m_bmpMask, RGB(255, 255, 255));
        if (!region.isEmpty()) {
            m_hRegion = region;
            setMask(region);
        }
        if (m_nDrawMode == SKIN_DRAW_ACTUAL_SIZE) resize(m_bmpMask.size());
    }
    FitToText();
    update();
}

QRegion CSkinButton::CreateRegionFromMask(const QImage& mask, COLORREF outside)
{
    return RegionFromMask(mask, outside);
}

COLORREF CSkinButton::SetTextColor(COLORREF colour)
{
    const COLORREF old = m_crText;
    m_crText = colour;
    return old;
}

void CSkinButton::SetTooltipText(const QString& text)
{
    setToolTip(text);
}

void CSkinButton::SetAlignRight(BOOL right)
{
    m_bAlignRight = right;
}

// Any non-zero value counts as checked, and push buttons ignore it. The button's own flag is set
// before the group is cleared; unchecking a radio button leaves the others alone.
void CSkinButton::SetCheck(int check)
{
    m_bChecked = m_nKind != KIND_PUSH && check != 0;
    if (m_nKind == KIND_RADIO && m_bChecked) ClearRadioGroup();
    update();
}

int CSkinButton::GetCheck() const
{
    return m_bChecked ? BST_CHECKED : BST_UNCHECKED;
}

void CSkinButton::ClearRadioGroup()
{
    // Every member, hidden and disabled ones included, is cleared before the caller
    // goes on, so the parent's click handler sees one checked button.
    for (QWidget* w : DlgGroupMembers(this)) {
        if (w == this) continue;
        if (auto* b = qobject_cast<CSkinButton*>(w)) SendMessage(b->GetSafeHwnd(), WM_SKINBUTTON_RADIO_CLEAR, 0, 0);
    }
}

// The clear message changes only the flag of its receiver and does not go through SetCheck, so
// clearing a group cannot start another round of clearing.
LRESULT CSkinButton::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case BM_SETCHECK:
        SetCheck(wParam != 0 ? BST_CHECKED : BST_UNCHECKED);
        return 0;
    case BM_GETCHECK:
        return GetCheck();
    case WM_SKINBUTTON_RADIO_CLEAR:
        if (m_bChecked) {
            m_bChecked = false;
            update();
        }
        return 0;
    default:
        return MessageReceiver::OnWindowMessage(message, wParam, lParam);
    }
}

QSize CSkinButton::sizeHint() const
{
    if (!m_bmpNormal.isNull()) return m_bmpNormal.size();
    return QSize(69, 19);
}

// Sends a message instead of calling SetCheck, so user changes pass through OnWindowMessage like
// those made by other code. A radio button is only ever sent 1: clicking a checked one leaves it
// checked.
void CSkinButton::ToggleByUser()
{
    if (m_nKind == KIND_CHECKBOX)
        SendMessage(GetSafeHwnd(), BM_SETCHECK, m_bChecked ? 0 : 1, 0);
    else if (m_nKind == KIND_RADIO)
        SendMessage(GetSafeHwnd(), BM_SETCHECK, 1, 0);
}

void CSkinButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_bHover) {
        m_bHover = false;
        update();
    }
    QAbstractButton::mousePressEvent(event);
    // Read after the base handler, which sets the down state only if the press hit the button.
    // While m_bCaptured is set, mouseMoveEvent does not turn hover on.
    if (event->button() == Qt::LeftButton && isDown()) m_bCaptured = true;
}

void CSkinButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Exactly when the base class is about to click: the check state changes first.
        if (m_bCaptured && isDown() && hitButton(event->position().toPoint())) ToggleByUser();
        // Cleared before the base class emits clicked(): a handler that moves the focus would
        // otherwise make focusOutEvent treat the finished press as an abandoned one.
        m_bCaptured = false;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

void CSkinButton::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_bCaptured && !m_bHover) {
        m_bHover = true;
        update();
    }
    QAbstractButton::mouseMoveEvent(event);
}

void CSkinButton::leaveEvent(QEvent* event)
{
    m_bHover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// The check state changes when space goes down, while QAbstractButton emits clicked() when it
// comes up, so a click handler already sees the new state.
void CSkinButton::keyPressEvent(QKeyEvent* event)
{
    // Once per press: auto-repeated key-downs of a held space bar change nothing.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) ToggleByUser();
    QAbstractButton::keyPressEvent(event);
}

void CSkinButton::focusOutEvent(QFocusEvent* event)
{
    // Losing focus in the middle of a press cancels it, so the later release does not toggle the
    // check state.
    if (m_bCaptured) {
        m_bCaptured = false;
        setDown(false);
    }
    QAbstractButton::focusOutEvent(event);
}

void CSkinButton::TileBitmap(QPainter& p, const QImage& bitmap, const QRect& rect)
{
    TileImage(p, rect, bitmap);
}

// Draws one face in the chosen mode. Tiling returns early and does not use the mask clip; the
// other modes clip to the mask when there is one. Actual size switches to DrawFaceOver only for a
// button with text, no mask and a rectangle larger than the bitmap.
void CSkinButton::DrawBitmap(QPainter& p, const QImage& bitmap, const QRect& rect, short drawMode)
{
    if (bitmap.isNull()) return;
    if (drawMode == SKIN_DRAW_TILE) {
        TileBitmap(p, bitmap, rect);
        return;
    }
    p.save();
    if (!m_bmpMask.isNull()) {
        // Where the mask is white the background stays; elsewhere the bitmap shows.
        const QSize size = drawMode == SKIN_DRAW_STRETCH ? rect.size() : m_bmpMask.size();
        // Turning a mask into a region walks every pixel, so the result is kept and rebuilt only
        // when the drawn size changes.
        if (size != m_maskClipSize) {
            // The default scaling in Qt picks nearest pixels without blending. White therefore
            // stays exactly white, which the exact colour comparison in RegionFromMask needs.
            const QImage m = size == m_bmpMask.size() ? m_bmpMask : m_bmpMask.scaled(size);
            m_maskClip = RegionFromMask(m, RGB(255, 255, 255));
            m_maskClipSize = size;
        }
        p.setClipRegion(m_maskClip.translated(rect.topLeft()), Qt::IntersectClip);
    }
    if (drawMode == SKIN_DRAW_STRETCH) {
        StretchImage(p, rect, bitmap);
    } else if (m_bmpMask.isNull() && !text().isEmpty() &&
               (rect.width() > bitmap.width() || rect.height() > bitmap.height())) {
        // A face that carries text covers the whole button, which its template or its
        // text made larger than the art: corners and edges at their own size, the
        // middle stretched. Icons and indicators (no text) stay at their own size.
        DrawFaceOver(p, bitmap, rect);
    } else {
        p.setClipRect(rect, Qt::IntersectClip);
        p.drawImage(rect.topLeft(), bitmap);
    }
    p.restore();
}

// Cuts the bitmap into a 3 by 3 grid. A 69 by 19 bitmap has corners of 19 / 4 = 4 pixels; on a 100
// by 30 button the source columns split at 0, 4, 65, 69 and the target columns at 0, 4, 96, 100,
// so only the middle grows, from 61 to 92.
void CSkinButton::DrawFaceOver(QPainter& p, const QImage& bitmap, const QRect& rect)
{
    const int cx = std::clamp(std::min(bitmap.width(), bitmap.height()) / 4, 0, (bitmap.width() - 1) / 2);
    const int cy = std::clamp(std::min(bitmap.width(), bitmap.height()) / 4, 0, (bitmap.height() - 1) / 2);
    // On a target narrower than two corners they shrink instead of overlapping: a width of 6 gives
    // 3 pixels to each side and an empty middle, which the loop skips.
    const int dx = std::min(cx, rect.width() / 2);
    const int dy = std::min(cy, rect.height() / 2);
    const int srcX[4] = {0, cx, bitmap.width() - cx, bitmap.width()};
    const int srcY[4] = {0, cy, bitmap.height() - cy, bitmap.height()};
    const int dstX[4] = {rect.left(), rect.left() + dx, rect.left() + rect.width() - dx, rect.left() + rect.width()};
    const int dstY[4] = {rect.top(), rect.top() + dy, rect.top() + rect.height() - dy, rect.top() + rect.height()};
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const QRect src(srcX[col], srcY[row], srcX[col + 1] - srcX[col], srcY[row + 1] - srcY[row]);
            const QRect dst(dstX[col], dstY[row], dstX[col + 1] - dstX[col], dstY[row + 1] - dstY[row]);
            if (!src.isEmpty() && !dst.isEmpty()) p.drawImage(dst, bitmap, src);
        }
    }
}

void CSkinButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect item = rect();
    QRect textRect = TextRect();
    const int flags = (m_bAlignRight ? (Qt::AlignRight | Qt::AlignVCenter) : Qt::AlignCenter) | Qt::TextSingleLine;
    p.setFont(font());
    const QString label = text();
    const QColor face = SysQColor(COLOR_BTNFACE);

    // The disabled look wins over pressed, checked, hover and focus, and returns before the normal
    // text is drawn.
    if (!isEnabled()) {
        if (m_bmpDisabled.isNull())
            p.fillRect(item, face);
        else
            DrawBitmap(p, m_bmpDisabled, item, m_nDrawMode);
        if (m_bEdge) DrawEdge(p, item, Edge::Raised);
        DrawEmbossedText(p, textRect, flags, label);
        return;
    }
    if (isDown() || m_bChecked) {
        if (m_bmpPressed.isNull())
            p.fillRect(item, face);
        else
            DrawBitmap(p, m_bmpPressed, item, m_nDrawMode);
        // Moves the label one pixel right and down along with the pressed face.
        textRect.translate(1, 1);
        if (m_bEdge) DrawEdge(p, item, Edge::Sunken);
    } else {
        // Hover outranks focus, and both count only when a normal bitmap exists; without one the
        // plain face is filled in whatever the state.
        if (m_bmpNormal.isNull())
            p.fillRect(item, face);
        else if (m_bHover && !m_bmpHover.isNull())
            DrawBitmap(p, m_bmpHover, item, m_nDrawMode);
        else if (hasFocus() && !m_bmpFocus.isNull())
            DrawBitmap(p, m_bmpFocus, item, m_nDrawMode);
        else
            DrawBitmap(p, m_bmpNormal, item, m_nDrawMode);
        if (m_bEdge) DrawEdge(p, item, Edge::Raised);
    }
    p.setPen(ColorrefToQColor(m_crText));
    p.drawText(textRect, flags, label);
}

CRepeatButton::CRepeatButton(QWidget* parent) : CSkinButton(parent), TimerHost(this) {}

CRepeatButton::~CRepeatButton()
{
    KillTimer(kRepeatTimer);
}

// Each tick posts WM_LBUTTONDOWN with the control's id to the nearest receiving ancestor. Posting
// lets the timer callback return before the ancestor reacts.
void CRepeatButton::OnTimer(UINT_PTR id)
{
    if (id == kRepeatTimer) PostToParent(this, WM_LBUTTONDOWN, static_cast<WPARAM>(GetDlgCtrlID(this)), 0);
}

void CRepeatButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) SetTimer(kRepeatTimer, kRepeatMs);
    CSkinButton::mousePressEvent(event);
}

void CRepeatButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Stopped before the base class emits clicked(), so no timer is running while click handlers
    // work.
    if (event->button() == Qt::LeftButton) KillTimer(kRepeatTimer);
    CSkinButton::mouseReleaseEvent(event);
}

void CRepeatButton::focusOutEvent(QFocusEvent* event)
{
    KillTimer(kRepeatTimer);
    CSkinButton::focusOutEvent(event);
}

void CRepeatButton::hideEvent(QHideEvent* event)
{
    // A hidden button may not receive the release that normally stops the timer, so hiding has to
    // end the repeat itself.
    KillTimer(kRepeatTimer);
    CSkinButton::hideEvent(event);
}

void CRepeatButton::changeEvent(QEvent* event)
{
    // Qt does not deliver mouse releases to a disabled widget; without this a button disabled
    // while held would keep repeating.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) KillTimer(kRepeatTimer);
    CSkinButton::changeEvent(event);
}
