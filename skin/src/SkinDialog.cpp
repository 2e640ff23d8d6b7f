/*
 * Gives a skinned modal dialog its behaviour: it paints a stretched background image and a plain
 * title band, cuts the window to a rounded outline and lets the user drag it by its bare surface.
 * Enter, Escape and outside calls to accept or reject are all led through OnOK or OnCancel, which
 * then close the dialog through QDialog. The captioned mode switches off both the rounded mask and
 * the dragging, as the window then has a native title bar.
 */
#include "skin/SkinDialog.h"

#include "skin/SkinCommon.h"

#include "platform/SkinResources.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

CSkinDialog::CSkinDialog(QWidget* parent, const QString& faceName, int pointSize)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), MessageReceiver(this), TimerHost(this),
      m_units(faceName, pointSize)
{
    setFont(m_units.Font());
    setModal(true);
}

CSkinDialog::~CSkinDialog()
{
    // Runs in this body because the base class parts are still whole here; their destructors
    // follow after it.
    DestroyWindowHandle();
}

QRect CSkinDialog::MapDialogRect(int x, int y, int cx, int cy) const
{
    // MapRect takes edges, not a size, so x 10 with cx 50 goes in as left 10 and right 60.
    return m_units.MapRect(RECT{x, y, x + cx, y + cy}).toQRect();
}

void CSkinDialog::SetTemplateSize(int cx, int cy)
{
    resize(m_units.ToPixelsX(cx), m_units.ToPixelsY(cy));
}

QWidget* CSkinDialog::GetDlgItem(int id) const
{
    return ::GetDlgItem(this, id);
}

void CSkinDialog::SetBackgroundFile(const QString& fileName)
{
    m_bmpBackground = fileName.isEmpty() ? QImage() : LoadSkinFile(fileName);
    update();
}

void CSkinDialog::SetTitleBandHeight(int pixels)
{
    m_titleBand = qMax(0, pixels);
    update();
}

void CSkinDialog::SetCaptionedToolWindow()
{
    m_captioned = true;
    // Qt hides a visible window when its flags change, so call this before the dialog is shown.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint);
    // Drops the rounded mask left by an earlier resize, which would cut into the native frame;
    // m_captioned keeps resizeEvent from setting it again.
    clearMask();
}

int CSkinDialog::DoModal()
{
    // Every result code other than Accepted comes back as IDCANCEL.
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

LRESULT CSkinDialog::OnWindowMessage(UINT, WPARAM, LPARAM)
{
    return 0;
}

void CSkinDialog::OnTimer(UINT_PTR) {}

void CSkinDialog::OnOK()
{
    // While this is set, a nested accept or reject goes straight to QDialog instead of entering
    // OnOK or OnCancel again.
    m_finishing = true;
    QDialog::accept();
    m_finishing = false;
}

void CSkinDialog::OnCancel()
{
    m_finishing = true;
    QDialog::reject();
    m_finishing = false;
}

void CSkinDialog::OnPaint(QPainter&) {}

void CSkinDialog::accept()
{
    if (m_finishing) {
        QDialog::accept();
        return;
    }
    OnOK();
}

void CSkinDialog::reject()
{
    if (m_finishing) {
        QDialog::reject();
        return;
    }
    OnCancel();
}

void CSkinDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The painting order matters: the band covers the top of the image, and OnPaint draws over
    // both.
    if (!m_bmpBackground.isNull()) StretchImage(p, rect(), m_bmpBackground);
    if (m_titleBand > 0) p.fillRect(QRect(0, 0, width(), m_titleBand), QColor(250, 250, 250));
    OnPaint(p);
}

void CSkinDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (m_captioned) return;
    // The rounded shape of the window's own size.
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 9.0, 7.5);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

// A press on the dialog itself (no control under it) drags the window.
void CSkinDialog::mousePressEvent(QMouseEvent* event)
{
    if (!m_captioned && event->button() == Qt::LeftButton && childAt(event->position().toPoint()) == nullptr) {
        m_dragging = true;
        // Keeps the grabbed point under the pointer. With the window at (450, 280) and a press at
        // (500, 300) the offset is (50, 20), so a move to (510, 305) puts the window at (460,
        // 285).
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

void CSkinDialog::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - m_dragOffset);
        event->accept();
        return;
    }
    QDialog::mouseMoveEvent(event);
}

void CSkinDialog::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    QDialog::mouseReleaseEvent(event);
}

bool HandleDialogKey(QKeyEvent* event, const std::function<void()>& onOk, const std::function<void()>& onCancel)
{
    // Keypad Enter arrives with KeypadModifier, so that one is let through; a combination such as
    // Ctrl+Enter is left to the caller.
    if (event->modifiers() != Qt::NoModifier && event->modifiers() != Qt::KeypadModifier) return false;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        onOk();
    } else if (event->key() == Qt::Key_Escape) {
        onCancel();
    } else {
        return false;
    }
    event->accept();
    return true;
}

void CSkinDialog::keyPressEvent(QKeyEvent* event)
{
    if (!HandleDialogKey(event, [this] { OnOK(); }, [this] { OnCancel(); })) QDialog::keyPressEvent(event);
}
