/*
 * Builds a column of picture buttons and turns each click into work on the shared image engine,
 * the active document's view mode and the thumbnail strip. One table drives it: OnInitDialog makes
 * a button per row and connects it to the row's member function, and resizeEvent spreads the
 * buttons over the height. Rotating and zooming go through ViewCommand, which leaves crop mode,
 * acts and then renews the view's scroll sizes. Saving, opening and deleting update the list
 * before the strip, then open a picture in the document and set the strip's current entry last.
 * The frame, its links and the roles behind them may be null and are tested before use.
 */
#include "ImageToolBar.h"

#include "MainFrame.h"
#include "ManageView.h"
#include "PictureNames.h"
#include "VantiroDoc.h"

#include "app/ShellMessages.h"

#include "engine/FileTypes.h"
#include "engine/ImageEngine.h"
#include "engine/ViewModes.h"

#include "skin/SkinButton.h"
#include "skin/SkinCommon.h"

#include "platform/StringTable.h"
#include "platform/UiServices.h"

#include <QLabel>
#include <QPointer>

#include <algorithm>

namespace {

constexpr UINT IDS_ATTENTION = 61477;
constexpr UINT IDS_DELETE_IMAGE = 61478;
// "The image could not be moved to the trash: %1" (our own text: the trash can fail
// here, and the picture then stays listed with its note).
constexpr UINT IDS_TRASH_FAILED = 61771;

// One row per button. The four picture ids are in the order SetBitmaps takes them, and a row's
// index is also the button's index in m_buttons, which Button relies on.
struct ButtonSpec {
    int id;
    int top; // template y in dialog units (x 4, 16 x 14)
    UINT tooltip;
    UINT normal, pressed, hover, disabled;
    void (CImageToolBar::*command)();
};

// Template order.
const ButtonSpec kButtons[] = {
    {CImageToolBar::IDC_ROTATE_RIGHT, 20, 61492, 239, 235, 237, 236, &CImageToolBar::OnRotateRight},
    {CImageToolBar::IDC_ROTATE_LEFT, 40, 61493, 240, 241, 242, 243, &CImageToolBar::OnRotateLeft},
    {CImageToolBar::IDC_ZOOM_IN, 60, 61494, 247, 244, 246, 245, &CImageToolBar::OnZoomIn},
    {CImageToolBar::IDC_ZOOM_OUT, 80, 61495, 251, 248, 250, 249, &CImageToolBar::OnZoomOut},
    {CImageToolBar::IDC_ACTUAL_SIZE, 100, 61496, 255, 252, 254, 253, &CImageToolBar::OnActualSize},
    {CImageToolBar::IDC_ZOOM_FIT, 120, 61497, 259, 256, 258, 257, &CImageToolBar::OnZoomFit},
    {CImageToolBar::IDC_MOVE, 139, 61498, 393, 394, 396, 395, &CImageToolBar::OnMove},
    {CImageToolBar::IDC_CROP, 158, 61499, 263, 260, 262, 261, &CImageToolBar::OnCrop},
    {CImageToolBar::IDC_UNDO, 177, 61501, 366, 363, 365, 364, &CImageToolBar::OnUndo},
    {CImageToolBar::IDC_DELETE, 196, 61500, 267, 264, 266, 265, &CImageToolBar::OnDelete},
    {CImageToolBar::IDC_PRINT, 216, 61502, 271, 268, 270, 269, &CImageToolBar::OnPrint},
    {CImageToolBar::IDC_OPEN, 276, 61533, 615, 616, 618, 617, &CImageToolBar::OnOpen},
    {CImageToolBar::IDC_SAVE, 236, 61503, 275, 272, 274, 273, &CImageToolBar::OnSave},
    {CImageToolBar::IDC_SAVE_AS, 256, 61504, 279, 276, 278, 277, &CImageToolBar::OnSaveAs},
};

} // namespace

// Stacks the buttons below the label, with gaps of at most 20 pixels, and centres the column in
// any height left over. With 14 buttons 28 high in a height of 800, usable is 774 and free 382;
// 382 / 13 is 29, limited to 20, spare is 122 and the first button starts at 26 + 61 = 87.
ImageToolBarLayout ComputeImageToolBarLayout(int width, int height, int bw, int bh)
{
    constexpr int kTop = 26;
    constexpr int kMaxGap = 20;
    constexpr int kLeft = 8;
    const int n = ImageToolBarLayout::kButtons;
    ImageToolBarLayout l;
    l.label = QRect(1, 1, width - 1, 20);
    const int usable = height - kTop;
    const int free = usable - n * bh;
    // When the buttons do not fit, free is negative and the gap can be too, so they overlap rather
    // than shrink. At height 400 with 28 pixel buttons free is -18 and the gap -1; the column then
    // starts right at kTop.
    l.gap = std::min(free / (n - 1), kMaxGap);
    const int spare = free - (n - 1) * l.gap;
    int y = kTop + (spare > 0 ? spare / 2 : 0);
    for (int i = 0; i < n; ++i) {
        l.buttons[i] = QRect(kLeft, y, bw, bh);
        y += bh + l.gap;
    }
    return l;
}

// Top to bottom order after a resize. It differs from the template's y values: Open has the lowest
// place there but stands between Print and Save here.
const std::array<int, ImageToolBarLayout::kButtons>& CImageToolBar::LayoutOrder()
{
    static const std::array<int, ImageToolBarLayout::kButtons> order = {
        IDC_ROTATE_RIGHT, IDC_ROTATE_LEFT, IDC_ZOOM_IN, IDC_ZOOM_OUT, IDC_ACTUAL_SIZE, IDC_ZOOM_FIT, IDC_MOVE,
        IDC_CROP,         IDC_UNDO,        IDC_DELETE,  IDC_PRINT,    IDC_OPEN,        IDC_SAVE,     IDC_SAVE_AS};
    return order;
}

// The engine is the shared instance, not one owned by the bar, so commands here act on the same
// picture as other users of GetInstance.
CImageToolBar::CImageToolBar(CMainFrame* frame, QWidget* parent)
    : CPanelDialog(parent, QStringLiteral("Arial"), 8), m_frame(frame), m_engine(CImageEngine::GetInstance())
{
    setObjectName(QStringLiteral("imageToolBar"));
    SetTemplateSize(26, 294);
    OnInitDialog();
}

CImageToolBar::~CImageToolBar() = default;

void CImageToolBar::OnInitDialog()
{
    for (std::size_t i = 0; i < std::size(kButtons); ++i) {
        const ButtonSpec& b = kButtons[i];
        auto* button = new CSkinButton(this);
        // Only Crop is a check button, because it stands for a mode that stays on; the other
        // buttons fire once per click.
        const DWORD style = WS_VISIBLE | (b.id == IDC_CROP ? BS_AUTOCHECKBOX | BS_PUSHLIKE : BS_PUSHBUTTON);
        button->Create(QString(), style, RECT::fromQRect(MapDialogRect(4, b.top, 16, 14)), this, b.id);
        button->SetTooltipText(LumiqoString(b.tooltip));
        button->SetBitmaps(b.normal, b.pressed, b.hover, b.disabled, 0, 0, SKIN_DRAW_STRETCH, 0, 4);
        // Copied so that the lambda holds the member pointer itself and calls it on this bar.
        const auto command = b.command;
        connect(button, &QAbstractButton::clicked, this, [this, command] { (this->*command)(); });
        m_buttons[i] = button;
    }
    m_zoomLabel = new QLabel(this);
    SetDlgCtrlID(m_zoomLabel, IDC_ZOOM_LABEL);
    m_zoomLabel->setObjectName(QStringLiteral("zoomLabel"));
    m_zoomLabel->setGeometry(MapDialogRect(0, 0, 26, 8));
    // White on the bar's background, nothing filled behind it.
    m_zoomLabel->setAttribute(Qt::WA_TranslucentBackground);
    m_zoomLabel->setStyleSheet(QStringLiteral("color: rgb(255, 255, 255); background: transparent;"));
    m_zoomLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetBackgroundFile(QStringLiteral("tool_bg.bmp"));
}

CSkinButton* CImageToolBar::Button(int id) const
{
    for (std::size_t i = 0; i < std::size(kButtons); ++i)
        if (kButtons[i].id == id) return m_buttons[i];
    return nullptr;
}

void CImageToolBar::resizeEvent(QResizeEvent*)
{
    // Nothing is placed until OnInitDialog has made every button and the label.
    for (CSkinButton* b : m_buttons)
        if (!b) return;
    if (!m_zoomLabel) return;
    // The buttons keep the size the template gave them; only their positions change, with this one
    // standing for all.
    const QSize button = Button(IDC_ROTATE_RIGHT)->size();
    const ImageToolBarLayout l = ComputeImageToolBarLayout(width(), height(), button.width(), button.height());
    m_zoomLabel->setGeometry(l.label);
    for (int i = 0; i < ImageToolBarLayout::kButtons; ++i) Button(LayoutOrder()[i])->setGeometry(l.buttons[i]);
}

const ShellLinks* CImageToolBar::Links() const
{
    return m_frame ? &m_frame->Links() : nullptr;
}

// Copies the crop state one way or the other: true reads the button into m_bCrop, false shows
// m_bCrop on the button.
void CImageToolBar::UpdateData(bool fromControls)
{
    CSkinButton* crop = Button(IDC_CROP);
    if (fromControls) m_bCrop = crop->GetCheck() ? TRUE : FALSE;
    else crop->SetCheck(m_bCrop ? 1 : 0);
}

// --- Role --------------------------------------------------------------------------------

QString CImageToolBar::ZoomText(float zoom)
{
    // From 1000% up the decimals are cut off, not rounded: 12.345 shows as 1234%, while 0.333
    // shows as 33.3%.
    const float percent = zoom * 100.0f;
    if (zoom >= 10.0f) return QString::asprintf("%d%%", static_cast<int>(percent));
    return QString::asprintf("%.1f%%", static_cast<double>(percent));
}

void CImageToolBar::SetZoomText(float zoom)
{
    if (!m_zoomLabel) return;
    m_zoomLabel->setText(ZoomText(zoom));
    update();
}

// The button must be unchecked before OnCrop runs, since OnCrop reads the state back from it; with
// the button still checked it would enter crop mode instead. This also clears the selection when
// crop mode was already off.
void CImageToolBar::CancelCrop()
{
    m_bCrop = FALSE;
    UpdateData(false);
    OnCrop();
}

// --- View-changing commands ------------------------------------------------------------------

void CImageToolBar::RecomputeView(bool repaint)
{
    // Scroll sizes are always renewed, as the command may have changed the picture's extent. The
    // zoom commands pass false for repaint, but CancelCrop has already requested an update through
    // OnCrop, and Qt paints it after the handler returns.
    const ShellLinks* links = Links();
    if (links && links->imageView) links->imageView->UpdateScrollSizes();
    if (repaint && m_frame && m_frame->ImageView()) m_frame->ImageView()->update();
}

template <typename Action>
void CImageToolBar::ViewCommand(Action action, bool repaint)
{
    // The order matters: crop mode and its selection go before the picture is turned or scaled,
    // and the scroll sizes are worked out from the state the action leaves behind.
    if (!m_engine->HasImage()) return;
    CancelCrop();
    action();
    RecomputeView(repaint);
}

void CImageToolBar::OnRotateRight()
{
    ViewCommand([this] { m_engine->RotateRight(); }, true);
}

void CImageToolBar::OnRotateLeft()
{
    ViewCommand([this] { m_engine->RotateLeft(); }, true);
}

void CImageToolBar::OnZoomIn()
{
    ViewCommand([this] { m_engine->ZoomIn(); }, false);
}

void CImageToolBar::OnZoomOut()
{
    ViewCommand([this] { m_engine->ZoomOut(); }, false);
}

void CImageToolBar::OnActualSize()
{
    ViewCommand([this] { m_engine->ZoomActualSize(); }, false);
}

void CImageToolBar::OnZoomFit()
{
    ViewCommand(
        [this] {
            // Fits to the view widget's current size. Without a view the zoom is left alone,
            // though crop mode has already ended.
            const QWidget* view = m_frame ? m_frame->ImageView() : nullptr;
            if (view) m_engine->ZoomToFit(RECT{0, 0, view->width(), view->height()});
        },
        false);
}

// --- Other commands ------------------------------------------------------------------------

void CImageToolBar::OnMove()
{
    if (!m_engine->HasImage()) return;
    if (CVantiroDoc* doc = m_frame ? m_frame->GetActiveDocument() : nullptr) doc->m_nViewMode = VIEW_MODE_PAN;
    m_engine->UseSelectTool();
    // Synced last, after the engine has changed tools, so the palette's buttons can follow the new
    // one.
    if (const ShellLinks* links = Links(); links && links->measurePalette) links->measurePalette->SyncToolButtons();
}

void CImageToolBar::OnCrop()
{
    if (!m_engine->HasImage()) {
        UpdateData(false); // the button keeps showing the state crop mode is in
        return;
    }
    // A click has already toggled the check button, so its state is the mode now wanted;
    // CancelCrop sets the button itself before coming here.
    UpdateData(true);
    CVantiroDoc* doc = m_frame ? m_frame->GetActiveDocument() : nullptr;
    if (m_bCrop) {
        if (doc) doc->m_nViewMode = VIEW_MODE_CROP;
        return;
    }
    m_engine->ClearSelection();
    // Measure mode survives, because CancelCrop runs this branch from many commands and zooming,
    // for instance, must not end a measurement.
    if (doc && doc->m_nViewMode != VIEW_MODE_MEASURE) doc->m_nViewMode = VIEW_MODE_PAN;
    RecomputeView(true);
}

void CImageToolBar::OnUndo()
{
    if (!m_engine->HasImage()) return;
    m_engine->RevertAdjustments();
    RecomputeView(true);
    const ShellLinks* links = Links();
    // The page is found through the links or, failing that, through the manage view, whose Image
    // page has to be a MessageReceiver to give a handle.
    HWND page = links ? links->imagePageWnd : nullptr;
    if (!page && m_frame && m_frame->GetManageView()) {
        if (auto* receiver = dynamic_cast<MessageReceiver*>(m_frame->GetManageView()->ImagePage()))
            page = receiver->GetSafeHwnd();
    }
    // Posted, not sent, so the sliders are reset later from the message queue, after the picture
    // has been reverted. The Image page answers by calling ResetSliders on its adjustment panel.
    PostMessage(page, WM_IMAGE_EDIT_RESET, 0, 0);
}

void CImageToolBar::OpenInDocument(const QString& path)
{
    if (m_frame) m_frame->OpenDocument(path);
}

void CImageToolBar::OnDelete()
{
    if (!m_engine->HasImage()) return;
    // No is the default button, so pressing Enter alone deletes nothing.
    if (ShowMessageBox(LumiqoString(IDS_DELETE_IMAGE), LumiqoString(IDS_ATTENTION),
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    CancelCrop();
    // The path is taken while the picture is still open; it is needed for the trash, the failure
    // message and the list entry.
    ImageFileInfo info;
    m_engine->GetImageFileInfo(info);
    // The file goes to the trash first: when that fails, its note and its entry stay
    // and the user is told.
    if (!Ui().MoveToTrash(info.path)) {
        ShowMessageBox(LumiqoString(IDS_TRASH_FAILED).arg(info.path), AppTitle(), MB_OK | MB_ICONWARNING);
        return;
    }
    // Comes before the next picture is opened, while the engine still holds the deleted one.
    m_engine->DeleteNote(QString());
    const ShellLinks* links = Links();
    IThumbnailListRole* list = links ? links->thumbnailList : nullptr;
    IThumbnailBarRole* bar = links ? links->thumbnailBar : nullptr;
    if (list) {
        list->RemoveFile(info.path, FALSE);
        list->SetPageStart(0);
    }
    if (bar) bar->RefreshList();
    // Read after RemoveFile, so the deleted picture cannot be picked as its own successor.
    QStringList remaining;
    if (list) list->GetFileList(remaining);
    // The strip's first picture takes the deleted one's place, videos and raw dumps
    // passed over; without one the view and the status line are emptied.
    const auto next = std::find_if(remaining.cbegin(), remaining.cend(),
                                   [](const QString& path) { return !IsVideoOrRawName(path); });
    OpenInDocument(next != remaining.cend() ? *next : QString());
    if (bar) bar->UpdateCurrentPicture(0);
}

void CImageToolBar::OnPrint()
{
    if (!m_engine->HasImage()) return;
    CancelCrop();
    if (!m_frame) return;
    QPointer<QWidget>& dialog = m_printDialog;
    // The dialog is made once and then only shown again. It is made anew when the frame has no
    // handle for it or when the window has been destroyed, which sets the QPointer to null.
    if (!m_frame->PrintDialogHwnd() || !dialog) {
        const ShellLinks* links = Links();
        if (!links || !links->createPrintDialog) return;
        const ShellDialog made = links->createPrintDialog(m_frame);
        if (!made.window) return;
        dialog = made.window;
        m_frame->SetPrintDialog(made.window, made.handle);
        // Centred on the frame's client area.
        const QRect client = m_frame->rect();
        made.window->move(client.left() + (client.width() - made.window->width()) / 2,
                          client.top() + (client.height() - made.window->height()) / 2);
    }
    dialog->show();
}

// Shared end of Save and Save As. The file joins the list before the strip is refreshed from it,
// and the strip's current entry is set only once the document has opened the file.
void CImageToolBar::ListAndOpen(const QString& path)
{
    const ShellLinks* links = Links();
    IThumbnailListRole* list = links ? links->thumbnailList : nullptr;
    IThumbnailBarRole* bar = links ? links->thumbnailBar : nullptr;
    if (list) {
        list->ShowProgressBar(TRUE);
        list->AddFile(path, TRUE);
    }
    if (bar) bar->RefreshList();
    OpenInDocument(path);
    if (bar) bar->UpdateCurrentPicture(0);
}

void CImageToolBar::OnSave()
{
    if (!m_engine->HasImage()) return;
    CancelCrop();
    // The note is stored before the save, because ListAndOpen afterwards replaces the open picture
    // with the written file.
    if (const ShellLinks* links = Links(); links && links->imageInfoPanel) links->imageInfoPanel->StoreNote();
    // Committed before the write so that pending adjustments are part of what is saved.
    m_engine->CommitAdjustments();
    ImageFileInfo info;
    m_engine->GetImageFileInfo(info);
    const QString target = BackupPathFor(info.path);
    // With no target nothing is written, but by now crop mode has ended, the note is stored and
    // the adjustments are committed.
    if (target.isEmpty()) return;
    // A failed save has told the user (the engine's message); nothing is listed.
    if (!m_engine->SaveWithOverlays(target)) return;
    ListAndOpen(target);
}

void CImageToolBar::OnSaveAs()
{
    if (!m_engine->HasImage()) return;
    CancelCrop();
    m_engine->CommitAdjustments();
    QString path;
    // On false nothing is listed or opened; the adjustments stay committed all the same.
    if (!m_engine->SaveAsDialog(path, TRUE)) return;
    ListAndOpen(path);
}

void CImageToolBar::OnOpen()
{
    // Unlike the other commands this one needs no open picture. The prompt starts in the folder
    // named by the folder panel, when there is one.
    const ShellLinks* links = Links();
    IImageFolderPanelRole* folderPanel = links ? links->imageFolderPanel : nullptr;
    const QString start = folderPanel ? folderPanel->GetFolderText() : QString();
    QString path;
    int type = -1;
    if (!PromptForFileName(path, start, IDS_OPEN_IMAGE_FILE, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, TRUE, &type))
        return;
    // Opening one file moves the whole strip to its folder. The list is switched before the strip
    // is refreshed, and the panel's text is set too, so the next Open starts there.
    const QString folder = FolderOf(path);
    IThumbnailListRole* list = links ? links->thumbnailList : nullptr;
    IThumbnailBarRole* bar = links ? links->thumbnailBar : nullptr;
    if (list) {
        list->ShowProgressBar(TRUE);
        list->SetFolder(folder, FALSE);
    }
    if (bar) bar->RefreshList();
    if (folderPanel) folderPanel->SetFolderText(folder);
    OpenInDocument(path);
    if (bar) bar->UpdateCurrentPicture(0);
}
