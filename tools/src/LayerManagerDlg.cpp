/*
 * Keeps a list of the engine's layers with a name, a current-layer box and a visibility box on
 * each row. The row number doubles as the engine's layer index, with the background at 0, so
 * handlers pass rows straight to the engine and the order must never differ. New, Delete and
 * Rename change a row only after the engine has accepted the change. Where list and engine may
 * have drifted apart, RebuildFromLibrary replaces the rows from the engine. Closing only hides the
 * window, so its contents last as long as the object.
 */
#include "LayerManagerDlg.h"

#include "LayerNameDlg.h"

#include "app/ShellFrame.h"

#include "engine/ImageEngine.h"

#include "skin/ButtonListCtrl.h"
#include "skin/SkinButton.h"
#include "skin/SkinEdit.h"
#include "skin/SkinMessages.h"

#include "platform/Paths.h"
#include "platform/StringTable.h"
#include "platform/UiServices.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>

namespace {

CImageEngine& Eng()
{
    return *CImageEngine::GetInstance();
}

// How a cell box starts: checked, unchecked, or (Visible) as given.
constexpr int kChecked = 1;
constexpr int kUnchecked = 0;
constexpr int kAsGiven = 2;

} // namespace

CLayerManagerDlg::CLayerManagerDlg(IShellFrame* frame, QWidget* parent)
    : CSkinDialog(parent, QStringLiteral("Arial"), 8), m_frame(frame)
{
    setObjectName(QStringLiteral("layerManagerDlg"));
    setWindowTitle(QStringLiteral("Layer"));
    setModal(false);
    // Kept in a member so that the name prompt can be replaced. The name goes in as a suggestion
    // and is written back only on IDOK, so a cancelled prompt leaves the caller's text as it was.
    m_runNameDialog = [this](QString& name) {
        CLayerNameDlg dlg(this);
        dlg.SetName(name);
        const int result = dlg.DoModal();
        if (result == IDOK) dlg.GetName(name);
        return result;
    };
    OnInitDialog();
}

CLayerManagerDlg::~CLayerManagerDlg()
{
    // The cell buttons were given this window's handle, so they are removed before the handle is
    // destroyed.
    m_list->DeleteAllButtons();
    DestroyWindowHandle();
}

void CLayerManagerDlg::OnInitDialog()
{
    SetTemplateSize(153, 230);
    SetBackgroundFile(QStringLiteral("panel_small_bg.bmp"));
    // Creates a button and records it in m_buttons, the list that Button and UpdateControlStates
    // go through. Buttons are 46 units wide and stand at x = 5, 53 and 101, which leaves 2 units
    // between them.
    const auto push = [this](int id, const QString& text, int x, int y) {
        auto* b = new CSkinButton(this);
        b->Create(text, BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP, RECT::fromQRect(MapDialogRect(x, y, 46, 12)), this, id);
        b->SetBitmaps(194, 196, 195, 197, 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 4);
        m_buttons.push_back(b);
        return b;
    };
    connect(push(IDC_NEW, QStringLiteral("New"), 5, 5), &QAbstractButton::clicked, this, [this] { OnNew(); });
    connect(push(IDC_DELETE, QStringLiteral("Delete"), 53, 5), &QAbstractButton::clicked, this, [this] { OnDelete(); });
    connect(push(IDC_RENAME, QStringLiteral("Rename"), 101, 5), &QAbstractButton::clicked, this, [this] { OnRename(); });
    connect(push(IDC_BROWSE, QStringLiteral("Browse"), 5, 40), &QAbstractButton::clicked, this, [this] { OnBrowse(); });
    connect(push(IDC_SAVE, QStringLiteral("Save"), 53, 40), &QAbstractButton::clicked, this, [this] { OnSave(); });
    connect(push(IDC_LOAD, QStringLiteral("Load"), 101, 40), &QAbstractButton::clicked, this, [this] { OnLoad(); });
    connect(push(IDC_CLOSE, QStringLiteral("Close"), 53, 213), &QAbstractButton::clicked, this, [this] { hide(); });

    m_editPath = new CSkinEdit(this);
    SetDlgCtrlID(m_editPath, IDC_PATH);
    m_editPath->setGeometry(MapDialogRect(7, 23, 140, 12));
    m_editPath->SetBitmaps(297, 296);
    // A fixed drive path means nothing here: the user's Pictures folder instead.
    m_editPath->setText(QDir::toNativeSeparators(GetDefaultCaptureFolder() + QStringLiteral("LayerInfo.txt")));

    m_list = new CButtonListCtrl(this);
    SetDlgCtrlID(m_list, IDC_LIST);
    m_list->setGeometry(MapDialogRect(7, 56, 139, 153));
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->InsertColumn(0, LumiqoString(61536), 90);
    m_list->InsertColumn(1, LumiqoString(61537), 60);
    m_list->InsertColumn(2, LumiqoString(61538), 60);
    // The columns keep their widths: no divider drag and no resize cursor.
    m_list->header()->setSectionResizeMode(QHeaderView::Fixed);
}

CSkinButton* CLayerManagerDlg::Button(int id) const
{
    for (CSkinButton* b : m_buttons)
        if (GetDlgCtrlID(b) == id) return b;
    return nullptr;
}

void CLayerManagerDlg::UpdateControlStates()
{
    for (CSkinButton* b : m_buttons) b->setEnabled(true);
    m_editPath->setEnabled(true);
    m_list->setEnabled(true);
    update();
}

// Turns the path field into a full path. "a.txt" becomes a file in the default capture folder, and
// an absolute path is only tidied. A blank field gives an empty string, on which Save and Load
// quietly stop.
QString CLayerManagerDlg::LayerFilePath() const
{
    const QString text = QDir::fromNativeSeparators(m_editPath->text().trimmed());
    if (text.isEmpty()) return QString();
    return QDir::cleanPath(QDir::isRelativePath(text) ? GetDefaultCaptureFolder() + text : text);
}

// Returns the topmost selected row, or -1 when none is selected; the callers test for that before
// using it as a layer index.
int CLayerManagerDlg::FirstSelectedRow() const
{
    for (int row = 0; row < m_list->GetItemCount(); ++row)
        if (m_list->topLevelItem(row)->isSelected()) return row;
    return -1;
}

// Touches only the list. The layer must already exist in the engine, and row must be the current
// row count, or rows and layer indexes no longer match.
void CLayerManagerDlg::AppendRow(int row, const QString& name)
{
    m_list->InsertItem(row, name);
    m_list->AddCellButton(row, 1, GetSafeHwnd(), kChecked, 1);
    m_list->AddCellButton(row, 2, GetSafeHwnd(), kChecked, 1);
}

BOOL CLayerManagerDlg::RebuildFromLibrary()
{
    CImageEngine& engine = Eng();
    std::vector<QString> names;
    engine.GetLayerNames(names);
    // Tested before anything is cleared: when the engine reports no layers, the existing rows stay
    // and the caller learns it from FALSE.
    if (names.empty()) return FALSE;
    // The cell buttons go while the rows they belong to still exist; clear then removes the rows.
    m_list->DeleteAllButtons();
    m_list->clear();
    for (int i = 0; i < static_cast<int>(names.size()); ++i) {
        m_list->InsertItem(i, names[static_cast<std::size_t>(i)]);
        // No row is marked as current here. Each caller follows with SelectRow, because a rebuild
        // also drops the earlier selection.
        m_list->AddCellButton(i, 1, GetSafeHwnd(), kUnchecked, 0);
        m_list->AddCellButton(i, 2, GetSafeHwnd(), kAsGiven, engine.IsLayerVisible(i) ? 1 : 0);
    }
    return TRUE;
}

// --- The list from the library ------------------------------------------------------------------

void CLayerManagerDlg::RefreshLayerList()
{
    if (!RebuildFromLibrary()) return;
    m_list->SelectRow(Eng().GetCurrentLayerIndex());
}

// Makes sure that there is a layer above the background and that the background is not the current
// one. From no layers it adds the background and then a second layer, and selects row 1. With two
// or more layers and the background current, it switches to layer 1. If a higher layer is already
// current, the choice is left alone.
void CLayerManagerDlg::EnsureDrawingLayer()
{
    CImageEngine& engine = Eng();
    // Rows only for layers the library made: without a measuring object nothing is
    // added, and a list out of step with the library is rebuilt from it.
    if (engine.GetLayerCount() == 0) {
        if (!engine.NewLayer(LumiqoString(61539))) return;
        if (m_list->GetItemCount() == 0) AppendRow(0, LumiqoString(61539));
    }
    bool changed = true;
    if (engine.GetLayerCount() == 1) {
        // The number is the layer count before the new one is added, so the first layer above the
        // background ends in "01".
        const QString name = QString::asprintf("%s%02d", qUtf8Printable(LumiqoString(61540)), engine.GetLayerCount());
        if (engine.NewLayer(name) && m_list->GetItemCount() == 1) AppendRow(1, name);
    } else if (engine.GetCurrentLayerIndex() == 0) {
        engine.SetCurrentLayer(1);
    } else {
        changed = false;
    }
    // Catches a list that was empty or stale while the engine already had layers; the single-row
    // additions above cover only the simple cases.
    if (m_list->GetItemCount() != engine.GetLayerCount()) {
        RebuildFromLibrary();
        // The rebuild lost the selection. If the current layer was changed, the SelectRow(1)
        // further down restores it; otherwise it has to be done here.
        if (!changed) m_list->SelectRow(engine.GetCurrentLayerIndex());
    }
    if (!changed) return;
    // The layer above the background is the drawing layer.
    m_list->SelectRow(1);
    if (QWidget* view = m_frame ? m_frame->ImageView() : nullptr) view->update();
}

// --- Buttons ------------------------------------------------------------------------------------------

void CLayerManagerDlg::OnNew()
{
    CImageEngine& engine = Eng();
    // Taken before the layer is added, so it is also the index of the row appended at the end.
    const int rows = m_list->GetItemCount();
    QString name;
    // The first layer is the background: it gets its fixed name without a prompt.
    if (rows == 0) {
        name = LumiqoString(61539);
        if (!engine.NewLayer(name)) {
            // The library may hold layers the list does not show yet.
            RefreshLayerList();
            return;
        }
    } else {
        // Suggests the present layer count as the number: with a background and one more layer,
        // the name ends in "02".
        name = QString::asprintf("%s%02d", qUtf8Printable(LumiqoString(61540)), engine.GetLayerCount());
        if (m_runNameDialog(name) != IDOK) return;
        if (name.isEmpty()) {
            AfxMessageBox(61541);
            return;
        }
        if (!engine.HasImage() || !engine.NewLayer(name)) return;
    }
    AppendRow(rows, name);
    m_list->SelectRow(m_list->GetItemCount() - 1);
}

void CLayerManagerDlg::OnDelete()
{
    const int row = FirstSelectedRow();
    if (row < 0) return;
    if (row == 0) {
        AfxMessageBox(61545);
        return;
    }
    CImageEngine& engine = Eng();
    // The row goes only if the engine deleted the layer, which keeps the later rows lined up with
    // their indexes.
    if (engine.HasImage() && engine.DeleteLayer(row)) m_list->DeleteRow(row);
    engine.InvalidateMeasureTarget();
}

void CLayerManagerDlg::OnRename()
{
    const int row = FirstSelectedRow();
    if (row < 0) return;
    // The text offered for editing, and compared below, is at most the first 49 characters of the
    // row's name.
    const QString old = m_list->GetItemText(row, 0).left(49);
    // The background is recognised by its name here, whereas Delete recognises it by row 0.
    if (old == LumiqoString(61539)) {
        AfxMessageBox(61542);
        return;
    }
    QString name = old;
    if (m_runNameDialog(name) != IDOK) return;
    // An empty name is refused as on New.
    if (name.isEmpty()) {
        AfxMessageBox(61541);
        return;
    }
    if (Eng().RenameLayer(row, name)) m_list->SetItemText(row, 0, name);
}

void CLayerManagerDlg::OnBrowse()
{
    // Names the layer file for Save as well as Load: a new name may be typed, and an
    // existing one is only picked, so nothing asks about replacing it.
    FileDialogRequest request;
    request.filter = QStringLiteral("TXT Files(*.txt)");
    QString path = Ui().GetSaveFileName(request);
    if (path.isEmpty()) return;
    // "layers" becomes "layers.txt", while a name that already has a suffix keeps it.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".txt");
    m_editPath->setText(QDir::toNativeSeparators(path));
}

void CLayerManagerDlg::OnSave()
{
    const QString path = LayerFilePath();
    if (path.isEmpty()) return;
    if (!Eng().SaveLayers(path)) ShowMessageBox(LumiqoString(61801).arg(QDir::toNativeSeparators(path)), AppTitle());
}

void CLayerManagerDlg::OnLoad()
{
    const QString path = LayerFilePath();
    if (path.isEmpty()) return;
    CImageEngine& engine = Eng();
    // The library reads the whole file first: a bad one changes no layer.
    if (!engine.LoadLayers(path)) {
        ShowMessageBox(LumiqoString(61802).arg(QDir::toNativeSeparators(path)), AppTitle());
        return;
    }
    if (!RebuildFromLibrary()) return;
    // The current layer may be a different one after loading, so the selection follows the engine
    // and not the row selected before.
    m_list->SelectRow(engine.GetCurrentLayerIndex());
    engine.InvalidateMeasureTarget();
}

// wParam is the row and lParam the column of the clicked box. Column 1 makes the layer current,
// column 2 shows or hides it.
LRESULT CLayerManagerDlg::OnCellButtonClicked(WPARAM wParam, LPARAM lParam)
{
    const int row = static_cast<int>(wParam);
    const int column = static_cast<int>(lParam);
    // The background always shows.
    if (row == 0 && column == 2) return 0;
    CImageEngine& engine = Eng();
    if (column == 1) {
        m_list->SelectRow(row);
        if (engine.HasImage()) engine.SetCurrentLayer(row);
    } else if (column == 2) {
        // The list is toggled first because the next line reads the new state back from it for the
        // engine; in the other order the engine would get the old state.
        m_list->ToggleRowCheck(row);
        if (engine.HasImage()) engine.SetLayerVisible(row, m_list->IsRowChecked(row));
    }
    engine.InvalidateMeasureTarget();
    return 0;
}

LRESULT CLayerManagerDlg::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CELLBUTTON_CLICKED) return OnCellButtonClicked(wParam, lParam);
    return CSkinDialog::OnWindowMessage(message, wParam, lParam);
}

void CLayerManagerDlg::closeEvent(QCloseEvent* event)
{
    // Ignoring the event stops Qt from carrying out the close, so the dialog, its rows and its
    // typed path are still there when it is shown again.
    hide();
    event->ignore();
}
