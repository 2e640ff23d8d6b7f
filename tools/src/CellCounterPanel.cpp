/*
 * Builds the class counting panel and keeps it in step with the image engine, which holds the
 * counts. Start sets measuring mode, selects the counting tool and gives the engine this panel's
 * window; WM_COUNTER_UPDATE then comes in through OnWindowMessage and ends in a refresh. Names
 * travel both ways: SendNames copies the fields to the engine and RefreshCounts copies the
 * engine's names back over them. m_bCounting decides which controls are enabled, while the
 * presence of a picture is asked of the engine each time.
 */
#include "CellCounterPanel.h"

#include "app/PageHosts.h"
#include "app/ShellFrame.h"

#include "engine/ImageEngine.h"
#include "engine/ViewModes.h"

#include "skin/SkinButton.h"
#include "skin/SkinEdit.h"
#include "skin/SkinWidgets.h"

#include "platform/Paths.h"
#include "platform/StringTable.h"
#include "platform/UiServices.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>

#include <algorithm>

namespace {

CImageEngine& Eng()
{
    return *CImageEngine::GetInstance();
}

int RowY(int row)
{
    // In dialog units: row 0 stands at 15 and row 4 at 91; row 5, at 110, is the total's row.
    return 15 + 19 * row;
}

} // namespace

CCellCounterPanel::CCellCounterPanel(IShellFrame* frame, QWidget* parent)
    : CPanelDialog(parent, QStringLiteral("Arial"), 8), m_frame(frame)
{
    setObjectName(QStringLiteral("cellCounterPanel"));
    OnInitDialog();
}

CCellCounterPanel::~CCellCounterPanel()
{
    DestroyWindowHandle();
}

void CCellCounterPanel::OnInitDialog()
{
    SetTemplateSize(132, 169);
    SetBackgroundFile(QStringLiteral("panel_small_bg.bmp"));
    const auto label = [this](int id, const QString& text, const QRect& rect) {
        // The label ids run without a gap from 1486 to 1504, so the distance to the first is the
        // index: the first count, 1493, goes to 7 and the total share, 1504, to 18, the last of 19
        // entries.
        m_labels[id - IDC_TOTAL_LABEL] = MakeSkinLabel(this, id, text, rect);
    };
    for (int k = 0; k < kClasses; ++k) {
        auto* select = new CSkinButton(this);
        select->Create(QString(), BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP,
                       RECT::fromQRect(MapDialogRect(5, RowY(k), 9, 9)), this, IDC_CLASS_FIRST + k);
        select->SetBitmaps(180, 179, 0, 181, 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 4);
        // k is captured by value, so each button keeps its own class after the loop has moved on.
        connect(select, &QAbstractButton::clicked, this, [this, k] { OnClassSelect(k); });
        m_btnClass[k] = select;
        auto* name = new CSkinEdit(this);
        SetDlgCtrlID(name, IDC_NAME_FIRST + k);
        name->setGeometry(MapDialogRect(20, RowY(k), 40, 12));
        name->SetBitmaps(294, 295);
        m_editName[k] = name;
    }
    label(IDC_TOTAL_LABEL, QStringLiteral("Total"), MapDialogRect(20, 110, 34, 8));
    // Runs one row past the classes: row 5 yields the ids 1492, 1498 and 1504, which belong to the
    // total.
    for (int row = 0; row <= kClasses; ++row) {
        label(IDC_EQUALS_FIRST + row, QStringLiteral("="), MapDialogRect(63, RowY(row), 8, 8));
        label(IDC_COUNT_FIRST + row, QStringLiteral("0"), MapDialogRect(78, RowY(row), 14, 8));
        label(IDC_SHARE_FIRST + row, QStringLiteral("0.0%"), MapDialogRect(100, RowY(row), 30, 8));
    }
    const auto push = [this](int id, const QString& text, const QRect& rect) {
        auto* b = new CSkinButton(this);
        b->Create(text, BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP, RECT::fromQRect(rect), this, id);
        b->SetBitmaps(194, 196, 195, 197, 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 4);
        return b;
    };
    m_btnStart = push(IDC_START, QStringLiteral("Start"), MapDialogRect(15, 129, 46, 12));
    m_btnClearAll = push(IDC_CLEAR_ALL, QStringLiteral("Clear all"), MapDialogRect(71, 129, 46, 12));
    m_btnExport = push(IDC_EXPORT, QStringLiteral("Export"), MapDialogRect(42, 149, 46, 12));
    connect(m_btnStart, &QAbstractButton::clicked, this, [this] { OnStart(); });
    connect(m_btnClearAll, &QAbstractButton::clicked, this, [this] { OnClearAll(); });
    connect(m_btnExport, &QAbstractButton::clicked, this, [this] { OnExport(); });
    // Must come last: it dereferences every button, field and label without a null check.
    UpdateControlStates();
}

// Class ids are resolved by their distance to the first, so 1478 gives class 2; an id that is no
// button of this panel gives null.
CSkinButton* CCellCounterPanel::Button(int id) const
{
    if (id >= IDC_CLASS_FIRST && id < IDC_CLASS_FIRST + kClasses) return m_btnClass[id - IDC_CLASS_FIRST];
    switch (id) {
    case IDC_START: return m_btnStart;
    case IDC_EXPORT: return m_btnExport;
    case IDC_CLEAR_ALL: return m_btnClearAll;
    default: return nullptr;
    }
}

CSkinEdit* CCellCounterPanel::NameField(int classIndex) const
{
    return classIndex >= 0 && classIndex < kClasses ? m_editName[classIndex] : nullptr;
}

QLabel* CCellCounterPanel::Label(int id) const
{
    return id >= IDC_TOTAL_LABEL && id <= IDC_SHARE_TOTAL ? m_labels[id - IDC_TOTAL_LABEL] : nullptr;
}

void CCellCounterPanel::UpdateControlStates()
{
    // Start is the inverse of all the rest: when idle it is the one usable control, while counting
    // the one that is off.
    const bool counting = m_bCounting != FALSE;
    for (int k = 0; k < kClasses; ++k) {
        m_btnClass[k]->setEnabled(counting);
        m_editName[k]->setEnabled(counting);
    }
    for (QLabel* l : m_labels) l->setEnabled(counting);
    m_btnClearAll->setEnabled(counting);
    m_btnExport->setEnabled(counting);
    m_btnStart->setEnabled(!counting);
    update();
}

// --- Commands ---------------------------------------------------------------------------------

void CCellCounterPanel::BeginCounting()
{
    CImageEngine& engine = Eng();
    if (engine.HasImage()) {
        engine.UseClassCountTool();
        engine.SetCounterWindow(GetSafeHwnd());
    } else {
        engine.UseSelectTool();
    }
    // The page or its layer window may be absent; the drawing layer is then skipped and counting
    // goes on.
    IImagePageHost* page = m_frame ? m_frame->ImagePageHost() : nullptr;
    if (ILayerManagerRole* layers = page ? page->Panels().layerWindow : nullptr) layers->EnsureDrawingLayer();
}

void CCellCounterPanel::OnStart()
{
    if (m_frame) m_frame->SetViewMode(VIEW_MODE_MEASURE);
    BeginCounting();
    // Set even without a picture: the controls come on, but RefreshCounts returns before it
    // touches a figure.
    m_bCounting = TRUE;
    UpdateControlStates();
    RefreshCounts();
}

void CCellCounterPanel::OnClassSelect(int classIndex)
{
    // Outside measuring a class choice starts counting; otherwise the tool stays.
    if (m_frame && m_frame->GetViewMode() != VIEW_MODE_MEASURE) {
        // The class buttons are enabled only while m_bCounting is set, so a click that gets here
        // needs no change of that flag.
        m_frame->SetViewMode(VIEW_MODE_MEASURE);
        BeginCounting();
    }
    CImageEngine& engine = Eng();
    if (engine.HasImage()) engine.SetCounterClass(classIndex);
    // An auto check box flips itself on a click. Reading the class back from the engine leaves
    // exactly one button checked.
    SyncClassButtons();
}

void CCellCounterPanel::OnClearAll()
{
    CImageEngine& engine = Eng();
    if (engine.HasImage()) engine.ClearCounters();
    engine.InvalidateMeasureTarget();
    // Clearing also ends the counting, so Start has to be pressed again before names or classes
    // can be changed.
    m_bCounting = FALSE;
    UpdateControlStates();
    RefreshCounts();
}

BOOL CCellCounterPanel::PromptExportFile(QString& path)
{
    // CSV under its own name: a spreadsheet warns about (or misreads) CSV named .xls.
    FileDialogRequest request;
    request.folder = GetDefaultCaptureFolder();
    request.fileName = QStringLiteral("Result.csv");
    request.filter = QStringLiteral("CSV Files (*.csv)");
    const QString answered = Ui().GetSaveFileName(request);
    // On cancel the caller's path is left untouched.
    if (answered.isEmpty()) return FALSE;
    QString chosen = answered;
    // Only a name without a suffix is completed: "cells" becomes "cells.csv", while "cells.txt"
    // stays as typed.
    if (QFileInfo(chosen).suffix().isEmpty()) chosen += QStringLiteral(".csv");
    // A bare name goes to the Pictures folder, never the working directory.
    if (QDir::isRelativePath(chosen)) chosen = GetDefaultCaptureFolder() + chosen;
    path = QDir::cleanPath(chosen);
    // Asked about the final name, which can differ from the dialog's answer by a suffix or a
    // folder. path is already filled in when the user refuses, so callers must go by the return
    // value.
    return ConfirmReplace(path, request.caption) ? TRUE : FALSE;
}

void CCellCounterPanel::OnExport()
{
    QString path;
    const BOOL confirmed = PromptExportFile(path);
    // Sent before the confirmation is looked at, so typed names reach the engine even when the
    // export is cancelled.
    SendNames();
    CImageEngine& engine = Eng();
    if (!confirmed || !engine.HasImage()) return;
    if (!engine.ExportCounters(path)) ShowMessageBox(LumiqoString(61800).arg(QDir::toNativeSeparators(path)), AppTitle());
}

void CCellCounterPanel::SendNames()
{
    std::vector<QString> names;
    // Empty fields are sent too, which keeps position k in the list equal to class k.
    for (CSkinEdit* e : m_editName) names.push_back(e->text());
    Eng().SetCounterNames(names);
}

// --- Library notifications and figures ----------------------------------------------------------

LRESULT CCellCounterPanel::OnCounterUpdate(WPARAM wParam, LPARAM)
{
    // A wParam of 0 ends the counting here; another value leaves the mode alone and only brings
    // names and figures up to date.
    if (wParam == 0 && m_bCounting) {
        m_bCounting = FALSE;
        UpdateControlStates();
    }
    // Has to precede the refresh, which would otherwise overwrite text typed since the last send
    // with the engine's older names.
    SendNames();
    RefreshCounts();
    return 0;
}

void CCellCounterPanel::RefreshCounts()
{
    CImageEngine& engine = Eng();
    // Without a picture the figures last shown stay as they are.
    if (!engine.HasImage()) return;
    std::vector<QString> names;
    std::vector<int> counts;
    std::vector<float> fractions;
    BYTE current = 0;
    engine.GetCounterInfo(names, counts, fractions, &current);
    // Only what the library reported: a short answer leaves the other rows alone.
    const int rows = std::min<int>(kClasses, static_cast<int>(counts.size()));
    int sum = 0;
    for (int k = 0; k < rows; ++k) {
        if (k < static_cast<int>(names.size())) m_editName[k]->setText(names[static_cast<std::size_t>(k)]);
        const int count = counts[static_cast<std::size_t>(k)];
        Label(IDC_COUNT_FIRST + k)->setText(QString::asprintf("%d", count));
        if (k < static_cast<int>(fractions.size()))
            Label(IDC_SHARE_FIRST + k)
                ->setText(QString::asprintf("%.1f%%", static_cast<double>(fractions[static_cast<std::size_t>(k)]) * 100.0));
        sum += count;
    }
    Label(IDC_COUNT_TOTAL)->setText(QString::asprintf("%d", sum));
    // Not added up from the shares: three classes at 33.3% would give 99.9%, whereas a sum above
    // zero shows 100.0% here.
    Label(IDC_SHARE_TOTAL)->setText(QString::asprintf("%.1f%%", sum != 0 ? 100.0 : 0.0));
    SyncClassButtons();
    update();
}

void CCellCounterPanel::SyncClassButtons()
{
    CImageEngine& engine = Eng();
    if (!engine.HasImage()) return;
    std::vector<QString> names;
    std::vector<int> counts;
    std::vector<float> fractions;
    BYTE current = 0;
    engine.GetCounterInfo(names, counts, fractions, &current);
    // A current class outside 1 to 4 falls back to class 0, so one button is checked in every
    // case: 3 gives 3, and 9 gives 0.
    const int checked = current >= 1 && current <= 4 ? current : 0;
    for (int k = 0; k < kClasses; ++k) m_btnClass[k]->SetCheck(k == checked ? 1 : 0);
}

LRESULT CCellCounterPanel::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COUNTER_UPDATE) return OnCounterUpdate(wParam, lParam);
    return CPanelDialog::OnWindowMessage(message, wParam, lParam);
}
