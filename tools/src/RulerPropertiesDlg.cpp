/*
 * Edits a private copy of the engine's ruler style, read once while the controls are built. The
 * check box, the Default button and a double click on a colour swatch each change that copy and
 * then pass it on through one shared step, which hands it to the engine and prompts the parent and
 * the live overlay to follow. The swatches are plain child widgets that serve as rectangles:
 * painting and hit testing both happen in the dialog itself. Saving to disk is left to the moment
 * of closing.
 */
#include "RulerPropertiesDlg.h"

#include "app/ShellFrame.h"
#include "app/ShellMessages.h"

#include "skin/SkinCommon.h"
#include "skin/SkinWidgets.h"

#include "platform/FileWrites.h"
#include "platform/UiServices.h"
#include "platform/WindowRegistry.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

CRulerPropertiesDlg::CRulerPropertiesDlg(IShellFrame* owner, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_owner(owner),
      m_units(QStringLiteral("Arial"), 8)
{
    setObjectName(QStringLiteral("rulerPropertiesDlg"));
    setWindowTitle(QStringLiteral("Ruler Properties"));
    setFont(m_units.Font());
    // The size and every control position are in dialog units, which m_units converts to pixels
    // from its font; it must therefore be built before this line and OnInitDialog.
    setFixedSize(m_units.ToPixelsX(130), m_units.ToPixelsY(110));
    OnInitDialog();
}

CRulerPropertiesDlg::~CRulerPropertiesDlg() = default;

QRect CRulerPropertiesDlg::MapDialogRect(int x, int y, int cx, int cy) const
{
    // Takes position and size, while RECT wants right and bottom edges: the check box's 29, 17, 9,
    // 8 becomes 29, 17, 38, 25 before conversion.
    return m_units.MapRect(RECT{x, y, x + cx, y + cy}).toQRect();
}

void CRulerPropertiesDlg::OnInitDialog()
{
    m_checkTransparent = new QCheckBox(this);
    SetDlgCtrlID(m_checkTransparent, IDC_TRANSPARENT);
    m_checkTransparent->setGeometry(MapDialogRect(29, 17, 9, 8));
    // clicked is emitted for the user's action but not by setChecked(), so the calls that set the
    // box from code do not run OnTransparent and Apply a second time.
    connect(m_checkTransparent, &QCheckBox::clicked, this, [this] { OnTransparent(); });

    const auto label = [this](int id, const char* text, const QRect& rect) {
        auto* l = new QLabel(QString::fromLatin1(text), this);
        if (id) SetDlgCtrlID(l, id);
        l->setGeometry(rect);
        FitSkinLabel(l);
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    };
    label(1432, "Transparent BG", MapDialogRect(41, 17, 52, 8));
    label(1430, "BK Color:", MapDialogRect(22, 37, 31, 8));
    label(0, "Ruler Color:", MapDialogRect(15, 58, 38, 8));

    // The swatches draw nothing themselves: the dialog fills them with the colours.
    const auto swatch = [this](int id, const QRect& rect) {
        auto* w = new QWidget(this);
        SetDlgCtrlID(w, id);
        w->setGeometry(rect);
        // Lets the double click fall through to the dialog, whose handler compares the point with
        // the swatch geometry; without this the swatch would be the widget under the mouse.
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        return w;
    };
    m_bkSwatch = swatch(IDC_BK_SWATCH, MapDialogRect(63, 36, 45, 11));
    m_rulerSwatch = swatch(IDC_RULER_SWATCH, MapDialogRect(63, 57, 45, 11));

    m_btnDefault = new QPushButton(QStringLiteral("Default"), this);
    SetDlgCtrlID(m_btnDefault, IDC_DEFAULT);
    m_btnDefault->setGeometry(MapDialogRect(10, 82, 50, 14));
    m_btnClose = new QPushButton(QStringLiteral("Close"), this);
    SetDlgCtrlID(m_btnClose, IDCANCEL);
    m_btnClose->setGeometry(MapDialogRect(68, 82, 50, 14));
    // Default is the dialog's default button: Enter presses it, Esc closes.
    m_btnDefault->setDefault(true);
    connect(m_btnDefault, &QPushButton::clicked, this, [this] { OnDefault(); });
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::reject);

    CImageEngine::GetInstance()->GetRulerStyle(m_style);
    m_checkTransparent->setChecked(m_style.transparent != FALSE);
}

// Sends the whole style, so m_style must already hold the change. The overlay's message is posted,
// not sent, and is handled after the current handler has returned to the message loop.
void CRulerPropertiesDlg::Apply()
{
    CImageEngine::GetInstance()->SetRulerStyle(m_style);
    if (QWidget* parent = parentWidget()) parent->update();
    if (m_owner) PostMessage(m_owner->Links().liveOverlayWnd, WM_RULER_CHANGED, 0, 0);
}

void CRulerPropertiesDlg::OnTransparent()
{
    m_style.transparent = m_checkTransparent->isChecked() ? TRUE : FALSE;
    Apply();
}

void CRulerPropertiesDlg::OnDefault()
{
    m_style.transparent = TRUE;
    m_style.pen.lopnStyle = PS_SOLID;
    m_style.pen.lopnWidth = POINT{1, 0};
    m_style.pen.lopnColor = 0;
    m_style.brush.lbStyle = BS_HOLLOW;
    // A COLORREF keeps blue in the high byte and red in the low one, so this is red 255, green
    // 255, blue 254: one step off pure white.
    m_style.brush.lbColor = 0xFEFFFF;
    m_style.brush.lbHatch = HS_DIAGCROSS;
    // The tick lengths and spacings stay.
    m_checkTransparent->setChecked(true);
    CImageEngine::GetInstance()->SetRulerCenter(-1, -1);
    update();
    Apply();
}

COLORREF CRulerPropertiesDlg::PickColor(COLORREF colour)
{
    QColor chosen;
    if (!Ui().GetColor(ColorrefToQColor(colour), &chosen)) return colour;
    return QColorToColorref(chosen);
}

void CRulerPropertiesDlg::OnLButtonDblClk(const QPoint& point)
{
    // Points into m_style, so the picked colour lands directly in the field that Apply sends. The
    // swatches do not overlap, and a point outside both leaves the style alone and announces
    // nothing.
    COLORREF* target = nullptr;
    if (m_bkSwatch->geometry().contains(point))
        target = &m_style.brush.lbColor;
    else if (m_rulerSwatch->geometry().contains(point))
        target = &m_style.pen.lopnColor;
    if (!target) return;
    // A cancelled picker keeps the colour; the style is applied and announced all the same.
    *target = PickColor(*target);
    m_checkTransparent->setChecked(m_style.transparent != FALSE);
    update();
    Apply();
}

void CRulerPropertiesDlg::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter p(this);
    // Colours are read from m_style at each paint, which is why a handler that changes one calls
    // update().
    p.fillRect(m_bkSwatch->geometry(), ColorrefToQColor(m_style.brush.lbColor));
    p.fillRect(m_rulerSwatch->geometry(), ColorrefToQColor(m_style.pen.lopnColor));
}

void CRulerPropertiesDlg::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) OnLButtonDblClk(event->position().toPoint());
    QDialog::mouseDoubleClickEvent(event);
}

// Close, Esc and the window's close request all end here through reject(). The base call comes
// first, so the dialog is already hidden when a warning appears, and a failed save does not keep
// it open.
void CRulerPropertiesDlg::done(int result)
{
    QDialog::done(result);
    const CImageEngine* engine = CImageEngine::GetInstance();
    if (engine->SaveRulerSettings()) return;
    const QString path = CImageEngine::RulerSettingsPath();
    const QString cause = WriteFailureCause(path, 4096);
    // Both texts go into one arg() call, which fills the places in a single pass; with chained
    // calls a "%2" inside the path would be taken for the second place.
    AfxMessageBox(QStringLiteral("The ruler settings could not be saved to %1.%2")
                      .arg(QDir::toNativeSeparators(path), cause.isEmpty() ? QString() : QLatin1Char('\n') + cause),
                  MB_OK | MB_ICONWARNING);
}
