/*
 * Covers the primary screen with a dimmed snapshot of itself and lets the user drag out a
 * rectangle, which shows through at full brightness. A first press starts a box that follows the
 * mouse; later presses on it hand the drag to the tracker, which moves or resizes it across the
 * following mouse events. Releasing the button brings up OK and Cancel beside the box. All work is
 * done in coordinates relative to the screen's corner, and only SetBoundsRect and GetSelection
 * convert from and to global ones. SetBoundsRect limits where a selection may start, so it belongs
 * before DoModal.
 */
#include "skin/ScreenAreaDlg.h"

#include "platform/DialogUnits.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <cstdlib>

namespace {
// Zero width and height make this count as empty in GetSelection.
const RECT kNoSelection{-1, -1, -1, -1};
} // namespace

CScreenAreaDlg::CScreenAreaDlg(QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_okButton(this), m_cancelButton(this)
{
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        m_screenWidth = screen->geometry().width();
        m_screenHeight = screen->geometry().height();
    }
    setFont(MakeFont(QStringLiteral("Arial"), 9));
    setMouseTracking(true);
    m_tracker.m_nStyle = CAreaTracker::dottedLine | CAreaTracker::resizeOutside | CAreaTracker::handlesOnBorder;
    m_tracker.SetColor(RGB(255, 0, 50));
    m_tracker.SetCursors(162, 161, 160, 159, 158);
    m_tracker.SetBoundsRect(&m_bounds);
    // Right lies left of left and bottom above top, so GetSelection reports nothing until a box is
    // drawn.
    m_tracker.m_rect = RECT{-1, -2, -3, -4};
    m_okButton.Create(QStringLiteral("OK"), BS_PUSHBUTTON | WS_TABSTOP, RECT{0, 0, 39, 18}, this, IDC_OK);
    m_cancelButton.Create(QStringLiteral("Cancel"), BS_PUSHBUTTON | WS_TABSTOP, RECT{0, 0, 69, 18}, this, IDC_CANCEL);
    connect(&m_okButton, &QAbstractButton::clicked, this, [this] { OnOK(); });
    connect(&m_cancelButton, &QAbstractButton::clicked, this, [this] { OnCancelButton(); });
}

CScreenAreaDlg::~CScreenAreaDlg() = default;

// The primary screen need not start at 0,0. If it starts at 1920,0, a global x of 2000 is 80 on
// the overlay.
QPoint CScreenAreaDlg::Origin() const
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().topLeft() : QPoint();
}

BOOL CScreenAreaDlg::SetBoundsRect(const RECT* bounds)
{
    // A null rectangle keeps the present bounds and still counts as success.
    if (!bounds) return TRUE;
    m_bounds = *bounds;
    m_bounds.OffsetRect(-Origin().x(), -Origin().y());
    m_tracker.SetBoundsRect(&m_bounds);
    return TRUE;
}

// The result is in global coordinates. On FALSE with a valid pointer, out has still been
// overwritten with the empty rectangle.
BOOL CScreenAreaDlg::GetSelection(RECT* out) const
{
    if (!out) return FALSE;
    *out = m_tracker.m_rect;
    if (out->IsRectEmpty()) return FALSE;
    out->OffsetRect(Origin().x(), Origin().y());
    return TRUE;
}

// The area is relative to the screen and is cropped to it, so the image can be smaller than asked
// for. If the screen cannot be grabbed, the image keeps its size and stays black.
QImage CScreenAreaDlg::GrabScreen(const RECT* area, BOOL dimmed) const
{
    if (!area || area->IsRectEmpty()) return QImage();
    RECT r = *area;
    r.left = std::max<LONG>(r.left, 0);
    r.top = std::max<LONG>(r.top, 0);
    r.right = std::min<LONG>(r.right, m_screenWidth);
    r.bottom = std::min<LONG>(r.bottom, m_screenHeight);
    if (r.IsRectEmpty()) return QImage();
    QImage shot(r.Width(), r.Height(), QImage::Format_RGB32);
    shot.fill(Qt::black);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QPixmap pixels = screen->grabWindow(0, r.left, r.top, r.Width(), r.Height());
        if (!pixels.isNull()) {
            QPainter p(&shot);
            p.drawPixmap(0, 0, pixels);
        }
    }
    if (dimmed) {
        // The snapshot blended onto black at constant alpha 128: half brightness.
        QImage dark(shot.size(), QImage::Format_RGB32);
        dark.fill(Qt::black);
        QPainter p(&dark);
        p.setOpacity(128.0 / 255.0);
        p.drawImage(0, 0, shot);
        // QPainter must not be active on an image that is being handed back.
        p.end();
        return dark;
    }
    return shot;
}

// Must run before the overlay is shown, or the snapshots would contain the overlay itself; DoModal
// keeps that order. The flag makes a second call harmless to the stored pictures.
void CScreenAreaDlg::OnInitDialog()
{
    if (m_initialised) return;
    m_initialised = true;
    const QPoint origin = Origin();
    setGeometry(origin.x(), origin.y(), m_screenWidth, m_screenHeight + 2);
    ShowButtons(FALSE);
    const RECT whole{0, 0, m_screenWidth, m_screenHeight};
    m_plainBitmap = GrabScreen(&whole, FALSE);
    m_dimmedBitmap = GrabScreen(&whole, TRUE);
    m_okButton.SetBitmaps(198, 200, 199, 201, 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 4);
    m_cancelButton.SetBitmaps(194, 196, 195, 197, 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 4);
}

int CScreenAreaDlg::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CScreenAreaDlg::ShowButtons(BOOL show)
{
    m_okButton.setVisible(show != FALSE);
    m_cancelButton.setVisible(show != FALSE);
}

// For a corner at 300,200, Cancel covers x 190 to 259 and OK 260 to 299, both starting at y 202,
// just under the box.
void CScreenAreaDlg::PlaceButtons(POINT corner)
{
    m_cancelButton.setGeometry(corner.x - 110, corner.y + 2, 69, 18);
    m_okButton.setGeometry(corner.x - 40, corner.y + 2, 39, 18);
}

void CScreenAreaDlg::ClearSelection()
{
    m_hasSelection = FALSE;
    m_tracker.m_rect = kNoSelection;
    ShowButtons(FALSE);
    update();
}

void CScreenAreaDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, m_dimmedBitmap);
    if (m_hasSelection) {
        RECT sel = m_tracker.m_rect;
        // During a drag the edges may be swapped, and a copy is straightened for painting so that
        // the drag itself is not disturbed.
        sel.NormalizeRect();
        const QRect r = sel.toQRect();
        p.drawImage(r.topLeft(), m_plainBitmap, r);
        m_tracker.Draw(p);
    }
}

// While a new box is being drawn the cross stays, even over the tracker's handles.
void CScreenAreaDlg::UpdateCursor(POINT point)
{
    if (!m_isDrawing && m_hasSelection && m_tracker.SetCursor(this, point)) return;
    setCursor(Qt::CrossCursor); // the overlay's own cursor
}

void CScreenAreaDlg::mousePressEvent(QMouseEvent* event)
{
    const POINT pt = POINT::fromQPoint(event->position().toPoint());
    if (event->button() == Qt::RightButton) {
        // A right press ends tracking with the rectangle restored.
        m_tracker.CancelTrack();
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    ShowButtons(FALSE);
    const int hit = m_tracker.HitTest(pt);
    // A press outside the bounds only hides the buttons; the release shows them again if the box
    // is large enough.
    if (!m_bounds.PtInRect(pt)) {
        event->accept();
        return;
    }
    if (hit == CAreaTracker::hitNothing) {
        // With a box present, a press beside it does not start another; the old one has to be
        // cleared first.
        if (!m_hasSelection) {
            m_anchorX = pt.x;
            m_anchorY = pt.y;
            m_isDrawing = TRUE;
            m_hasSelection = TRUE;
            // A plain click already gives a box of 80 by 80: at 100,100 it spans 60 to 140. Near
            // the edge of the bounds it is cut, so x 10 with a left bound of 0 gives 0 to 50.
            m_tracker.m_rect = RECT{std::clamp<LONG>(pt.x - 40, m_bounds.left, m_bounds.right),
                                    std::clamp<LONG>(pt.y - 40, m_bounds.top, m_bounds.bottom),
                                    std::clamp<LONG>(pt.x + 40, m_bounds.left, m_bounds.right),
                                    std::clamp<LONG>(pt.y + 40, m_bounds.top, m_bounds.bottom)};
        }
    } else if (m_hasSelection) {
        m_tracker.Track(this, pt, TRUE, nullptr);
    }
    update();
    event->accept();
}

void CScreenAreaDlg::mouseMoveEvent(QMouseEvent* event)
{
    const POINT pt = POINT::fromQPoint(event->position().toPoint());
    if (m_isDrawing) {
        int x = pt.x;
        int y = pt.y;
        // The moving corner keeps 25 pixels from the anchor: with the anchor at 100, x 110 becomes
        // 125 and x 95 becomes 75. The bounds are applied afterwards and win, so the distance can
        // shrink near an edge.
        if (std::abs(x - m_anchorX) < 25) x = x < m_anchorX ? m_anchorX - 25 : m_anchorX + 25;
        if (std::abs(y - m_anchorY) < 25) y = y < m_anchorY ? m_anchorY - 25 : m_anchorY + 25;
        x = std::clamp<int>(x, m_bounds.left, m_bounds.right);
        y = std::clamp<int>(y, m_bounds.top, m_bounds.bottom);
        m_tracker.m_rect = RECT{m_anchorX + 4, m_anchorY + 4, x, y};
        update();
    }
    // Keeps Escape and Return coming to keyPressEvent even after a button has had the focus.
    setFocus(Qt::MouseFocusReason);
    // The overlay handles the move first, then the tracker applies it.
    if (m_tracker.IsTracking()) m_tracker.TrackMouseMove(pt);
    UpdateCursor(pt);
    event->accept();
}

void CScreenAreaDlg::mouseReleaseEvent(QMouseEvent* event)
{
    const POINT pt = POINT::fromQPoint(event->position().toPoint());
    if (event->button() == Qt::RightButton) {
        // The first right click drops the selection, and the next one closes the overlay.
        if (m_hasSelection)
            ClearSelection();
        else
            OnCancel();
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    m_isDrawing = FALSE;
    // The tracker takes the release point first: normalising before it would swap
    // the edges of a handle dragged past the opposite one, and the release would
    // then collapse the selection to the tracker's minimum size.
    if (m_tracker.IsTracking()) m_tracker.TrackButtonUp(pt);
    RECT& sel = m_tracker.m_rect;
    // Sizes can be negative when the box was dragged up or left, hence abs. Six pixels each way is
    // the least that brings up the buttons.
    if (std::abs(sel.Width()) > 5 && std::abs(sel.Height()) > 5) {
        // Straightened first, so that right and bottom really are the lower right corner the
        // buttons hang from.
        sel.NormalizeRect();
        ShowButtons(TRUE);
        PlaceButtons(POINT{sel.right, sel.bottom});
    } else {
        ShowButtons(FALSE);
    }
    update();
    event->accept();
}

void CScreenAreaDlg::mouseDoubleClickEvent(QMouseEvent* event)
{
    const POINT pt = POINT::fromQPoint(event->position().toPoint());
    if (event->button() == Qt::LeftButton && m_tracker.HitTest(pt) == CAreaTracker::hitMiddle) {
        m_tracker.CancelTrack();
        OnOK();
        event->accept();
        return;
    }
    // Qt sends the second press of a quick pair only as a double click, so any that does not
    // confirm the box is treated as a normal press.
    mousePressEvent(event);
}

// Escape undoes one step at a time: a running drag, then the selection, then the dialog. It is
// handled here because QDialog would close at once.
void CScreenAreaDlg::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        if (m_tracker.IsTracking()) {
            m_tracker.CancelTrack();
            update();
        } else {
            OnCancel();
        }
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Accepts even with no selection, so callers must still check GetSelection after IDOK.
        OnOK();
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void CScreenAreaDlg::OnOK()
{
    // A drag still running is dropped, so the box from before it is what gets returned.
    m_tracker.CancelTrack();
    done(QDialog::Accepted);
}

// With a selection this only clears it and leaves the dialog open; a further call closes it.
void CScreenAreaDlg::OnCancel()
{
    if (m_hasSelection) {
        m_isDrawing = FALSE;
        ClearSelection();
        return;
    }
    m_tracker.CancelTrack();
    done(QDialog::Rejected);
}

void CScreenAreaDlg::OnCancelButton()
{
    // Clearing first makes OnCancel find no selection, so the button closes the dialog with one
    // click.
    if (m_hasSelection) ClearSelection();
    OnCancel();
}
