// The print layout window (template 706, "Print").
#include "PrintLayoutDlg.h"

#include "app/ShellFrame.h"
#include "app/ShellMessages.h"

#include "engine/FileTypes.h"
#include "engine/ImageEngine.h"

#include "skin/SkinButton.h"
#include "skin/SkinCommon.h"
#include "skin/SkinEdit.h"
#include "skin/SkinWidgets.h"

#include "platform/DialogUnits.h"
#include "platform/SkinResources.h"
#include "platform/UiServices.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPalette>

#include <algorithm>

namespace {

constexpr UINT IDS_PRINT_IMAGES_FULL = 61616; // "Print images are full!"
constexpr int kOpenTitleId = 61440;           // passed as the dialog does; the title follows the mode

// Template size and font.
// The range of the Fixed Multiple field, in percent.
constexpr int kMinMultiple = 1;
// The field's own range and the test in UpdateData both use these two limits, so they must stay
// shared.
constexpr int kMaxMultiple = 800;
constexpr int kTemplateWidth = 405;
constexpr int kTemplateHeight = 342;

} // namespace

CPrintLayoutDlg::CPrintLayoutDlg(IShellFrame* frame, CImageEngine& engine, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      MessageReceiver(this), m_frame(frame), m_engine(engine)
{
    setObjectName(QStringLiteral("printLayoutDlg"));
    setWindowTitle(QStringLiteral("Print"));
    // The window is modeless: the main window stays usable, so pictures can be sent here from its
    // thumbnail list while the layout is open.
    setModal(false);
    OnInitDialog();
}

CPrintLayoutDlg::~CPrintLayoutDlg()
{
    DestroyWindowHandle();
}

void CPrintLayoutDlg::OnInitDialog()
{
    const DialogUnits du(QStringLiteral("Arial"), 8);
    setFont(du.Font());
    setFixedSize(du.ToPixelsX(kTemplateWidth), du.ToPixelsY(kTemplateHeight));
    // Takes a position and a size as a dialog template gives them and forms the edges before
    // mapping: 13, 17, 9, 9 becomes the rectangle 13, 17, 22, 26 in dialog units.
    const auto rect = [&du](int x, int y, int cx, int cy) { return du.MapRect(RECT{x, y, x + cx, y + cy}); };

    const auto label = [&](int id, const QString& text, int x, int y, int cx, int cy) {
        auto* l = new QLabel(text, this);
        SetDlgCtrlID(l, id);
        l->setGeometry(rect(x, y, cx, cy).toQRect());
        FitSkinLabel(l);
        // Transparent over the background (the statics' hollow brush).
        l->setAutoFillBackground(false);
        return l;
    };
    const auto line = [&](int x, int y, int cx) {
        auto* f = new QFrame(this);
        f->setFrameShape(QFrame::HLine);
        f->setFrameShadow(QFrame::Sunken);
        // One pixel is added at the bottom, as a sunken line draws a dark and a light row.
        f->setGeometry(rect(x, y, cx, 1).toQRect().adjusted(0, 0, 0, 1));
        return f;
    };
    const auto button = [&](int id, const QString& text, DWORD style, int x, int y, int cx, int cy) {
        auto* b = new CSkinButton(this);
        b->Create(text, style | WS_VISIBLE | WS_TABSTOP, rect(x, y, cx, cy), this, id);
        // A click takes the same way through OnCommand as a WM_COMMAND message, so each command
        // has one implementation.
        connect(b, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
        return b;
    };

    m_btnDate = button(IDC_DATE, QString(), BS_AUTOCHECKBOX | WS_GROUP, 13, 17, 9, 9);
    label(IDC_DATE_LABEL, QStringLiteral("Date"), 26, 17, 16, 8);
    m_btnFileName = button(IDC_FILENAME, QString(), BS_AUTOCHECKBOX, 13, 38, 9, 9);
    label(IDC_FILENAME_LABEL, QStringLiteral("FileName"), 26, 38, 30, 8);
    m_btnBorder = button(IDC_BORDER, QString(), BS_AUTOCHECKBOX, 63, 38, 9, 9);
    label(IDC_BORDER_LABEL, QStringLiteral("Image Border"), 76, 38, 44, 8);
    // The line opens the group of Full, so checking Full clears no option box.
    SetDlgGroupStart(line(7, 57, 116), true);
    m_btnFull = button(IDC_FULL, QString(), BS_AUTORADIOBUTTON, 11, 68, 10, 11);
    label(IDC_FULL_LABEL, QStringLiteral("Full"), 23, 69, 12, 8);
    // WS_GROUP starts a second group here, so Full and Fixed do not clear each other as radio
    // buttons of one group would. SettingsToControls therefore sets both by hand, and the handlers
    // of both buttons end with it.
    m_btnFixed = button(IDC_FIXED, QString(), BS_AUTORADIOBUTTON | WS_GROUP, 11, 87, 10, 11);
    label(IDC_FIXED_LABEL, QStringLiteral("Fixed Multiple"), 23, 88, 44, 8);
    m_editMultiple = new CNumberEdit(this);
    m_editMultiple->Create(WS_VISIBLE | WS_TABSTOP, rect(75, 88, 34, 12), this, IDC_MULTIPLE);
    m_editMultiple->setAlignment(Qt::AlignCenter);
    line(7, 105, 116);
    m_btnLoad = button(IDC_LOAD, QStringLiteral("Load Iamge"), BS_PUSHBUTTON, 7, 123, 54, 12);
    m_btnPrint = button(IDC_PRINT, QStringLiteral("Print"), BS_PUSHBUTTON, 69, 123, 54, 12);
    m_btnCloseAll = button(IDC_CLOSE_ALL, QStringLiteral("Close All"), BS_PUSHBUTTON, 7, 151, 54, 12);
    m_btnExit = button(IDC_EXIT, QStringLiteral("Exit"), BS_PUSHBUTTON, 69, 151, 54, 12);
    auto* preview = new QFrame(this);
    SetDlgCtrlID(preview, IDC_PREVIEW);
    preview->setFrameShape(QFrame::Box);
    preview->setFrameShadow(QFrame::Plain);
    QPalette grey = preview->palette();
    grey.setColor(QPalette::WindowText, QColor(128, 128, 128));
    preview->setPalette(grey);
    m_preview = preview;

    m_bmpBackground = LoadSkinFile(QStringLiteral("panel_small_bg.bmp"));
    // The preview box keeps its corner and becomes exactly the preview page.
    const RECT box = rect(131, 7, 267, 328);
    m_preview->setGeometry(box.left, box.top, kPrintPreviewWidth, kPrintPreviewHeight);
    // The engine gets the same rectangle in this window's coordinates, because paintEvent hands it
    // a painter on this window. If the box moves, the print area has to move with it.
    m_engine.SetPrintArea(RECT{box.left, box.top, box.left + kPrintPreviewWidth, box.top + kPrintPreviewHeight});

    for (CSkinButton* b : {m_btnDate, m_btnBorder, m_btnFileName})
        b->SetBitmaps(180, 179, 0, 181, 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 4);
    for (CSkinButton* b : {m_btnFull, m_btnFixed}) b->SetBitmaps(183, 182, 0, 184, 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 4);
    m_editMultiple->SetBitmaps(294, 295);
    m_editMultiple->SetRange(kMinMultiple, kMaxMultiple);
    for (CSkinButton* b : {m_btnExit, m_btnLoad, m_btnPrint, m_btnCloseAll})
        b->SetBitmaps(677, 676, 679, 678, 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 4);

    // The field starts at the layout's percentage: 0 is outside its range, and Enter
    // would apply it and shrink every picture to nothing.
    PrintSettings settings;
    m_engine.GetPrintSettings(settings);
    m_multiplePercent = settings.multiplePercent;
    UpdateData(FALSE);
    UpdateControlStates();
}

// Null for an unknown id and also for a control of another class, such as the percentage field or
// a label.
CSkinButton* CPrintLayoutDlg::Button(int id) const
{
    return qobject_cast<CSkinButton*>(GetDlgItem(this, id));
}

QRect CPrintLayoutDlg::PreviewRect() const
{
    return m_preview->geometry();
}

// TRUE takes the controls into the members, FALSE shows the members. Full and Fixed take no part
// in either direction: their state belongs to the engine's settings and is shown by
// SettingsToControls.
void CPrintLayoutDlg::UpdateData(BOOL saveAndValidate)
{
    if (saveAndValidate) {
        m_showDate = m_btnDate->GetCheck() == BST_CHECKED;
        m_showFileName = m_btnFileName->GetCheck() == BST_CHECKED;
        m_showBorder = m_btnBorder->GetCheck() == BST_CHECKED;
        // An empty or out-of-range field keeps the last valid percentage and shows it
        // again: 0 % would shrink every picture to nothing.
        const QString typed = m_editMultiple->text().trimmed();
        // With 150 as the last valid value, typing 900 leaves m_multiplePercent at 150 and puts
        // 150 back into the field; typing 80 is accepted.
        const int value = CNumberEdit::ParseInteger(typed);
        if (!typed.isEmpty() && value >= kMinMultiple && value <= kMaxMultiple)
            m_multiplePercent = value;
        else
            m_editMultiple->setText(QString::number(m_multiplePercent));
        return;
    }
    m_btnDate->SetCheck(m_showDate ? BST_CHECKED : BST_UNCHECKED);
    m_btnFileName->SetCheck(m_showFileName ? BST_CHECKED : BST_UNCHECKED);
    m_btnBorder->SetCheck(m_showBorder ? BST_CHECKED : BST_UNCHECKED);
    m_editMultiple->setText(QString::number(m_multiplePercent));
}

// An empty page leaves only Load and Exit usable, and a full one switches Load off. The percentage
// field is enabled here for any picture, whatever the mode, so where the mode matters
// SettingsToControls has to run afterwards.
void CPrintLayoutDlg::UpdateControlStates()
{
    const int n = m_engine.GetPrintImageCount();
    const bool any = n > 0;
    for (int id : {IDC_DATE, IDC_DATE_LABEL, IDC_BORDER, IDC_BORDER_LABEL, IDC_FILENAME, IDC_FILENAME_LABEL, IDC_FULL,
                   IDC_FULL_LABEL, IDC_FIXED, IDC_FIXED_LABEL, IDC_MULTIPLE})
        if (QWidget* w = GetDlgItem(this, id)) w->setEnabled(any);
    m_btnLoad->setEnabled(n != kMaxPrintImages);
    m_btnCloseAll->setEnabled(any);
    m_btnPrint->setEnabled(any);
    update();
}

// Shows the engine's settings, overwriting the option members. The percentage is taken over only
// in the fixed mode; in Full the field is disabled and keeps the number it had.
void CPrintLayoutDlg::SettingsToControls()
{
    PrintSettings settings;
    m_engine.GetPrintSettings(settings);
    m_showDate = settings.showDate;
    m_showFileName = settings.showFileName;
    m_showBorder = settings.showBorder;
    if (settings.fixedMultiple) {
        m_btnFixed->SetCheck(BST_CHECKED);
        m_btnFull->SetCheck(BST_UNCHECKED);
        m_multiplePercent = settings.multiplePercent;
    } else {
        m_btnFull->SetCheck(BST_CHECKED);
        m_btnFixed->SetCheck(BST_UNCHECKED);
    }
    m_editMultiple->setEnabled(settings.fixedMultiple != FALSE);
    UpdateData(FALSE);
}

LRESULT CPrintLayoutDlg::OnWindowMessage(UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_PRINT_ADD_IMAGE:
        return OnAddListImage(wParam);
    case WM_COMMAND:
        // The control id is the low word of wParam; the high word, a notification code, is
        // dropped, so 0x00010005 gives 5.
        OnCommand(static_cast<int>(wParam & 0xFFFF));
        return 0;
    default:
        return 0;
    }
}

void CPrintLayoutDlg::OnCommand(int id)
{
    switch (id) {
    case IDC_LOAD: OnLoad(); break;
    case IDC_PRINT: OnPrint(); break;
    case IDC_CLOSE_ALL: OnCloseAll(); break;
    case IDC_FULL: OnFull(); break;
    case IDC_FIXED: OnFixedMultiple(); break;
    case IDC_DATE:
    case IDC_FILENAME:
    case IDC_BORDER: OnOption(id); break;
    case IDC_EXIT: reject(); break;
    default: break;
    }
}

void CPrintLayoutDlg::InvalidatePreview()
{
    update(PreviewRect());
}

// The order counts: UpdateControlStates enables the percentage field whenever there are pictures,
// and SettingsToControls then disables it again in the Full mode.
void CPrintLayoutDlg::AfterListChange()
{
    InvalidatePreview();
    UpdateControlStates();
    SettingsToControls();
}

void CPrintLayoutDlg::OnLoad()
{
    const ShellLinks* links = m_frame ? &m_frame->Links() : nullptr;
    // The file dialog starts in the folder panel's folder; without a frame or a panel the text is
    // empty.
    const QString folder =
        links && links->imageFolderPanel ? links->imageFolderPanel->GetFolderText() : QString();
    QString path;
    int type = -1;
    // Leaving the file dialog without a choice ends here, with page and controls unchanged.
    if (!PromptForFileName(path, folder, kOpenTitleId, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, TRUE, &type)) return;
    // A file that does not load adds nothing.
    m_engine.AddPrintImage(path);
    AfterListChange();
}

// The index refers to the thumbnail list, whose files are fetched anew at this moment. The result
// is 0 whether or not a picture was added, so a sender learns nothing from it.
LRESULT CPrintLayoutDlg::OnAddListImage(WPARAM index)
{
    // Tested before the list is looked at, so a full page gives its message even for an index that
    // is no longer valid.
    if (m_engine.GetPrintImageCount() >= kMaxPrintImages) {
        AfxMessageBox(IDS_PRINT_IMAGES_FULL);
        return 0;
    }
    const ShellLinks* links = m_frame ? &m_frame->Links() : nullptr;
    if (!links || !links->thumbnailList) return 0;
    QStringList files;
    links->thumbnailList->GetFileList(files);
    // The list may have changed since the click was posted.
    if (index >= static_cast<WPARAM>(files.size())) return 0;
    m_engine.AddPrintImage(files.at(static_cast<qsizetype>(index)));
    AfterListChange();
    return 0;
}

// Like the other settings handlers, it fetches the settings into a local copy, changes that and
// hands it back; nothing reaches the engine before SetPrintSettings. Mode and flags are set on the
// layout and on every picture, so those already on the page are fitted again too.
void CPrintLayoutDlg::OnFull()
{
    UpdateData(TRUE);
    PrintSettings settings;
    m_engine.GetPrintSettings(settings);
    settings.fixedMultiple = FALSE;
    settings.layoutDirty = TRUE;
    settings.fitDirty = TRUE;
    for (PrintImageItem& item : settings.items) {
        item.fixedMultiple = FALSE;
        item.fitDirty = TRUE;
    }
    m_engine.SetPrintSettings(settings);
    InvalidatePreview();
    SettingsToControls();
}

// The reverse of OnFull: the pictures are taken out of fitting and given one common percentage,
// while the layout is still marked for a new arrangement.
void CPrintLayoutDlg::OnFixedMultiple()
{
    UpdateData(TRUE);
    PrintSettings settings;
    m_engine.GetPrintSettings(settings);
    settings.fixedMultiple = TRUE;
    settings.layoutDirty = TRUE;
    // The last applied percentage, not the one typed since; the pictures keep it
    // when more are added.
    for (PrintImageItem& item : settings.items) {
        item.fixedMultiple = TRUE;
        item.fitDirty = FALSE;
        // With 50 applied and 80 typed without Enter, the pictures get 50, and SettingsToControls
        // puts 50 back into the field.
        item.multiplePercent = settings.multiplePercent;
    }
    m_engine.SetPrintSettings(settings);
    InvalidatePreview();
    SettingsToControls();
}

// Sends only the switch that was clicked. No dirty flag is set, since date, file name and border
// change what is drawn and not how the pictures are arranged or sized. UpdateData also checks the
// percentage field, so a bad entry there is put back by this click.
void CPrintLayoutDlg::OnOption(int id)
{
    UpdateData(TRUE);
    PrintSettings settings;
    m_engine.GetPrintSettings(settings);
    if (id == IDC_DATE) settings.showDate = m_showDate;
    else if (id == IDC_FILENAME) settings.showFileName = m_showFileName;
    else settings.showBorder = m_showBorder;
    m_engine.SetPrintSettings(settings);
    InvalidatePreview();
}

// The only place where the typed percentage reaches the engine. UpdateData has replaced an invalid
// entry first, so what is applied lies between 1 and 800.
void CPrintLayoutDlg::ApplyMultiple()
{
    UpdateData(TRUE);
    PrintSettings settings;
    m_engine.GetPrintSettings(settings);
    settings.multiplePercent = m_multiplePercent;
    settings.layoutDirty = TRUE;
    // Every picture at the field's percentage, in the layout's mode: in Fixed
    // Multiple they keep it when more are added, in Full the next fit replaces it.
    for (PrintImageItem& item : settings.items) {
        item.fixedMultiple = settings.fixedMultiple;
        // Cleared so that a pending fit does not override the percentage just given.
        item.fitDirty = FALSE;
        item.multiplePercent = m_multiplePercent;
    }
    m_engine.SetPrintSettings(settings);
    InvalidatePreview();
}

// SettingsToControls is not called: the option and mode checks stay as they are and are only
// disabled until a picture is added.
void CPrintLayoutDlg::OnCloseAll()
{
    m_engine.ClearPrintImages();
    InvalidatePreview();
    UpdateControlStates();
}

void CPrintLayoutDlg::OnPrint()
{
    // The view's standard print command prints the page.
    auto* view = m_frame ? dynamic_cast<MessageReceiver*>(m_frame->ImageView()) : nullptr;
    // SendMessage returns only after the view has handled the command. With no frame, or a view
    // that receives no messages, the button does nothing.
    if (view) SendMessage(view->GetSafeHwnd(), WM_COMMAND, ID_FILE_PRINT, 0);
}

// QDialog's own handler would click a default button on Enter and reject on Escape, so these keys
// are accepted here and not passed on.
void CPrintLayoutDlg::keyPressEvent(QKeyEvent* event)
{
    // Enter and Esc apply the field's percentage; they never press a button or close
    // the window.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        ApplyMultiple();
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void CPrintLayoutDlg::reject()
{
    // Exit and the close box: each opening starts with an empty page.
    m_engine.ClearPrintImages();
    // Posted and not sent, so the frame handles the notice after this call has returned and the
    // dialog is already hidden.
    if (m_frame) PostMessage(m_frame->FrameHwnd(), WM_PRINT_DLG_CLOSED, 0, 0);
    QDialog::reject();
}

// Painted from the bottom up: the background over the whole window, the white page over it, then
// the pictures. The preview frame is a child widget and draws its grey border after all this, so
// the border stays visible on top of the page.
void CPrintLayoutDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!m_bmpBackground.isNull()) StretchImage(p, rect(), m_bmpBackground);
    p.fillRect(PreviewRect(), Qt::white);
    m_engine.DrawPrintPreview(&p);
}
