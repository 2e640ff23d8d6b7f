/*
 * Leads the user through a white balance of the camera as a small state machine whose state is
 * m_nStep. OnOK moves from step to step, and GetWhiteBalance ends in either the done or the failed
 * step. From the failed step OK leads to a manual attempt and Cancel back to the ready step. The
 * window does not close itself: it posts a message to its owner, and Qt's own ways of ending a
 * dialog are made empty. Text, captions, button visibility and step belong together, so a new
 * transition has to set whichever of them differ.
 */
#include "WhiteBalanceWizardDlg.h"

#include "app/CapturePageHost.h"
#include "app/LiveMessages.h"

#include "Oscura.h"

#include "skin/SkinButton.h"
#include "skin/SkinCommon.h"
#include "skin/SkinDialog.h"
#include "skin/SkinWidgets.h"

#include "platform/SkinResources.h"
#include "platform/StringTable.h"
#include "platform/WindowRegistry.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

namespace {

QRect DialogRect(const DialogUnits& u, int x, int y, int cx, int cy)
{
    return QRect(u.ToPixelsX(x), u.ToPixelsY(y), u.ToPixelsX(cx), u.ToPixelsY(cy));
}

} // namespace

CWhiteBalanceWizardDlg::CWhiteBalanceWizardDlg(HWND owner, ICapturePageHost* page, QWidget* parent)
    : QDialog(parent), m_owner(owner), m_page(page), m_pageWindow(page ? page->PageWindow() : nullptr),
      m_units(QStringLiteral("MS Shell Dlg"), 8)
{
    setObjectName(QStringLiteral("whiteBalanceWizard"));
    setWindowTitle(QStringLiteral("White Balance Wizard"));
    // The page stays usable while the wizard is open.
    setModal(false);
    setFont(m_units.Font());
    setFixedSize(m_units.ToPixelsX(210), m_units.ToPixelsY(83));
    m_bmpBackground = LoadSkinFile(QStringLiteral("panel_small_bg.bmp"));

    m_text = MakeSkinLabel(this, IDC_TEXT, QString(), DialogRect(m_units, 14, 13, 182, 42));
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_btnOk = new CSkinButton(this);
    m_btnOk->Create(QString(), BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP,
                    RECT::fromQRect(DialogRect(m_units, 98, 64, 105, 12)), this, IDOK);
    m_btnOk->SetBitmaps(683, 684, 686, 685, 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 4);
    m_btnCancel = new CSkinButton(this);
    m_btnCancel->Create(QString(), BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP,
                        RECT::fromQRect(DialogRect(m_units, 46, 64, 46, 12)), this, IDCANCEL);
    m_btnCancel->SetBitmaps(194, 196, 195, 197, 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 4);
    connect(m_btnOk, &QAbstractButton::clicked, this, [this] { OnOK(); });
    connect(m_btnCancel, &QAbstractButton::clicked, this, [this] { OnCancel(); });

    SetText(61584);
    m_btnCancel->setText(LumiqoString(61590));
    m_btnOk->setText(LumiqoString(61591));
}

CWhiteBalanceWizardDlg::~CWhiteBalanceWizardDlg() = default;

QString CWhiteBalanceWizardDlg::Text() const
{
    return m_text->text();
}

void CWhiteBalanceWizardDlg::SetText(UINT id)
{
    m_text->setText(LumiqoString(id));
}

void CWhiteBalanceWizardDlg::PostClosed()
{
    // Posting returns before the owner acts on the message. The window must outlive this call,
    // because OnOK still calls update() afterwards.
    PostMessage(m_owner, WM_WB_WIZARD_CLOSED, 0, 0);
}

void CWhiteBalanceWizardDlg::RefreshPage()
{
    // Without a page the constructor leaves m_pageWindow null, and nothing is refreshed.
    if (m_pageWindow && m_page) m_page->RefreshAllPanels();
}

void CWhiteBalanceWizardDlg::ShowFailure()
{
    SetText(61588);
    m_btnOk->setText(LumiqoString(61596));
    m_btnCancel->setText(LumiqoString(61595));
    // The intro and failed steps hide this button when they move on, so it has to be shown again
    // for the user to have both choices.
    m_btnCancel->show();
    m_nStep = STEP_FAILED;
}

void CWhiteBalanceWizardDlg::GetWhiteBalance(bool twice)
{
    const int result = OscuraSetAWBState(1);
    if (result == OSCU_OK) {
        // The second run follows only a successful first one, and the first result alone decides
        // the next step.
        if (twice) OscuraSetAWBState(1);
        SetText(61587);
        m_btnOk->setText(LumiqoString(61594));
        m_nStep = STEP_DONE;
    } else {
        ShowFailure();
    }
    // The gains changed in the camera: the page's panels show them.
    RefreshPage();
}

void CWhiteBalanceWizardDlg::OnOK()
{
    switch (m_nStep) {
    case STEP_INTRO:
        SetText(61585);
        m_btnOk->setText(LumiqoString(61592));
        // Hiding the button does not block Escape, which still reaches OnCancel and posts the
        // close.
        m_btnCancel->hide();
        OscuraParameterDefault(0);
        OscuraSetAeState(1);
        OscuraSetAELock(0);
        // Comes after the library calls so that the panels read the settings those calls left
        // behind.
        RefreshPage();
        m_nStep = STEP_MICROSCOPE;
        break;
    case STEP_MICROSCOPE:
        SetText(61586);
        m_btnOk->setText(LumiqoString(61593));
        m_nStep = STEP_READY;
        break;
    case STEP_READY:
        // Sets the next step itself, to done or failed, so no step is assigned here.
        GetWhiteBalance(true);
        break;
    case STEP_DONE:
        PostClosed();
        break;
    case STEP_FAILED:
        SetText(61589);
        m_btnOk->setText(LumiqoString(61593));
        m_btnCancel->hide();
        m_nStep = STEP_MANUAL;
        break;
    case STEP_MANUAL:
        GetWhiteBalance(false);
        break;
    default:
        break;
    }
    update();
}

// Only in the failed step does this lead back, to the ready step for another try; in every other
// step it asks the owner to close the window.
void CWhiteBalanceWizardDlg::OnCancel()
{
    if (m_nStep == STEP_FAILED) {
        SetText(61586);
        m_btnOk->setText(LumiqoString(61593));
        m_btnCancel->hide();
        m_nStep = STEP_READY;
        update();
        return;
    }
    PostClosed();
}

void CWhiteBalanceWizardDlg::OnClose()
{
    PostClosed();
}

// The skin dialogs' keys; Escape reaches OnCancel, never Qt's reject.
void CWhiteBalanceWizardDlg::keyPressEvent(QKeyEvent* event)
{
    // A key not handled here goes on to QDialog.
    if (!HandleDialogKey(event, [this] { OnOK(); }, [this] { OnCancel(); })) QDialog::keyPressEvent(event);
}

void CWhiteBalanceWizardDlg::closeEvent(QCloseEvent* event)
{
    // The owner destroys the window when it hears of the close.
    event->ignore();
    OnClose();
}

// QDialog's versions of these three would hide the window without the owner hearing of it. Empty,
// they leave PostClosed as the way out.
void CWhiteBalanceWizardDlg::reject() {}

void CWhiteBalanceWizardDlg::accept() {}

void CWhiteBalanceWizardDlg::done(int) {}

void CWhiteBalanceWizardDlg::paintEvent(QPaintEvent*)
{
    // Without the bitmap Qt's plain window background remains.
    if (m_bmpBackground.isNull()) return;
    QPainter p(this);
    StretchImage(p, rect(), m_bmpBackground);
}
