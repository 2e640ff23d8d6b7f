#include "ImageFusionDlg.h"

#include "app/PictureFolder.h"
#include "app/ShellFrame.h"

#include "engine/ColourPicture.h"
#include "engine/FileTypes.h"
#include "engine/Fluorescence.h"
#include "engine/ImageEngine.h"

#include "Oscura.h"

#include "skin/SkinButton.h"
#include "skin/SkinCommon.h"
#include "skin/SkinDialog.h"
#include "skin/SkinEdit.h"
#include "skin/SkinWidgets.h"

#include "platform/SkinResources.h"
#include "platform/StringTable.h"
#include "platform/UiServices.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QSignalBlocker>
#include <opencv2/imgcodecs.hpp>

#include <functional>

namespace {

constexpr UINT IDS_MODE_EDOF = 61626;
constexpr UINT IDS_MODE_STITCH = 61627;
constexpr UINT IDS_MODE_HDR = 61628;
constexpr UINT IDS_HDR_SUCCEED = 61629;
constexpr UINT IDS_HDR_FAILED = 61516;
constexpr UINT IDS_FUSION_FAILED = 61630;
constexpr UINT IDS_FUSION_SUCCEED = 61631;
constexpr UINT IDS_ONLY_3_IMAGES = 61632;
constexpr UINT IDS_WAITING = 61633;
constexpr UINT IDS_STITCH_FAILURE = 61579;
constexpr UINT IDS_STITCH_SUCCESS = 61580;
constexpr UINT IDS_SELECT_DIRECTORY = 61581;
constexpr UINT IDS_FUSION_STOPPING = 61790;
constexpr UINT IDS_FUSION_CANCELLED = 61791;

const QColor kPreviewGrey(189, 189, 189);

// The preview static: grey, with the preview engine's picture fitted into it.
class PreviewArea : public QFrame {
public:
    PreviewArea(QWidget* parent, std::function<void(QPainter&, const QRect&)> paint)
        : QFrame(parent), m_paint(std::move(paint))
    {
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            QPainter p(this);
            m_paint(p, rect());
        }
        QFrame::paintEvent(event);
    }

private:
    std::function<void(QPainter&, const QRect&)> m_paint;
};

// A sorted list box's insertion: before the first entry that sorts after the text.
void AddSorted(QListWidget* list, const QString& text)
{
    int row = 0;
    while (row < list->count() && QString::compare(text, list->item(row)->text(), Qt::CaseInsensitive) >= 0) ++row;
    list->insertItem(row, text);
}

// Selected rows, lowest first.
std::vector<int> SelectedRows(const QListWidget* list)
{
    std::vector<int> rows;
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->isSelected()) rows.push_back(row);
    return rows;
}

QStringList Texts(const QListWidget* list)
{
    QStringList out;
    for (int row = 0; row < list->count(); ++row) out << list->item(row)->text();
    return out;
}

// A picture that was not read, named, with why on a line of its own.
QString ReadFailedText(const QString& name, const QString& why)
{
    QString text = QStringLiteral("Read image ") + name + QStringLiteral(" failed.");
    if (!why.isEmpty()) text += QLatin1Char('\n') + why;
    return text;
}

} // namespace

CImageFusionDlg::CImageFusionDlg(IShellFrame* frame, std::shared_ptr<CFusionRunner> runner, FusionClock clock,
                                 QWidget* parent)
    : QDialog(parent), MessageReceiver(this), TimerHost(this), m_frame(frame), m_runner(std::move(runner)),
      m_clock(clock ? std::move(clock) : SystemFusionClock()), m_units(QStringLiteral("Arial"), 8)
{
    setObjectName(QStringLiteral("imageFusionDlg"));
    setFont(m_units.Font());
    setModal(true);
    setWindowTitle(QStringLiteral("Extend depth of field"));
    if (!m_runner) m_runner = std::make_shared<CFusionRunner>();
}

CImageFusionDlg::~CImageFusionDlg()
{
    OnDestroy();
    DestroyWindowHandle();
}

void CImageFusionDlg::SetMode(int mode)
{
    m_nMode = mode;
}

int CImageFusionDlg::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CImageFusionDlg::OnInitDialog()
{
    if (m_bInitialised) return;
    m_bInitialised = true;
    CreateControls();
    CameraMgrParameter mgr;
    OscuraGetMgrParameter(&mgr);
    m_editFolder->setText(mgr.capture.path);
    FillSourceList();
    if (m_listSource->count() > 0) {
        QSignalBlocker block(m_listSource);
        m_listSource->setCurrentRow(0);
    }
    m_progress->setRange(0, 100);
    m_pPreviewEngine = CImageEngine::Create();
    if (m_listSource->count() > 0) ShowPreview(JoinFolder(Folder(), m_listSource->item(0)->text()));
    UpdateFusionControls();
}

void CImageFusionDlg::CreateControls()
{
    resize(m_units.ToPixelsX(302), m_units.ToPixelsY(206));
    m_bmpBackground = LoadSkinFile(QStringLiteral("panel_small_bg.bmp"));
    const auto rectOf = [this](int x, int y, int cx, int cy) {
        return m_units.MapRect(RECT{x, y, x + cx, y + cy}).toQRect();
    };
    const auto label = [&](int id, const QString& text, const QRect& rect) {
        return MakeSkinLabel(this, id, text, rect);
    };
    const auto button = [&](int id, const QString& text, const QRect& rect) {
        auto* b = new CSkinButton(this);
        b->Create(text, BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP, RECT::fromQRect(rect), this, id);
        b->SetBitmaps(194, 196, 195, 197, 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 4);
        return b;
    };
    const auto listBox = [&](int id, const QRect& rect) {
        auto* list = new QListWidget(this);
        SetDlgCtrlID(list, id);
        list->setGeometry(rect);
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        return list;
    };

    label(IDC_CHOOSE_LABEL, QStringLiteral("Choose multiple iamges"), rectOf(18, 4, 269, 8));
    m_btnBrowse = button(IDC_BROWSE, QStringLiteral("Browse"), rectOf(16, 17, 50, 11));
    m_editFolder = new CSkinEdit(this);
    m_editFolder->Create(WS_VISIBLE | WS_DISABLED, RECT::fromQRect(rectOf(73, 19, 153, 12)), this, IDC_FOLDER);
    m_editFolder->SetBitmaps(297, 296);
    m_preview = new PreviewArea(this, [this](QPainter& p, const QRect& r) { PaintPreview(p, r); });
    SetDlgCtrlID(m_preview, IDC_PREVIEW);
    m_preview->setGeometry(rectOf(10, 38, 60, 44));
    m_listSource = listBox(IDC_SOURCE_LIST, rectOf(76, 37, 76, 141));
    m_btnAdd = button(IDC_ADD, QStringLiteral("Add"), rectOf(159, 37, 50, 12));
    m_btnDelete = button(IDC_DELETE, QStringLiteral("Delete"), rectOf(159, 63, 50, 11));
    m_btnAddAll = button(IDC_ADD_ALL, QStringLiteral("Add all"), rectOf(159, 88, 50, 11));
    m_btnDeleteAll = button(IDC_DELETE_ALL, QStringLiteral("Delete all"), rectOf(159, 113, 50, 11));
    m_btnFusion = button(IDC_FUSION, QStringLiteral("Fusion"), rectOf(159, 138, 50, 12));
    m_btnCancel = button(IDC_CANCEL, QStringLiteral("Cancel"), rectOf(159, 164, 50, 12));
    m_listChosen = listBox(IDC_CHOSEN_LIST, rectOf(217, 37, 76, 141));
    label(IDC_STATE_LABEL, QStringLiteral("State:"), rectOf(13, 182, 20, 8));
    m_state = label(IDC_STATE, LumiqoString(IDS_WAITING), rectOf(37, 182, 153, 8));
    m_progress = new QProgressBar(this);
    SetDlgCtrlID(m_progress, IDC_PROGRESS);
    m_progress->setGeometry(rectOf(12, 193, 279, 8));
    m_progress->setTextVisible(false);

    connect(m_btnAdd, &QAbstractButton::clicked, this, [this] { OnAdd(); });
    connect(m_btnDelete, &QAbstractButton::clicked, this, [this] { OnDelete(); });
    connect(m_btnAddAll, &QAbstractButton::clicked, this, [this] { OnAddAll(); });
    connect(m_btnDeleteAll, &QAbstractButton::clicked, this, [this] { OnDeleteAll(); });
    connect(m_btnBrowse, &QAbstractButton::clicked, this, [this] { OnBrowse(); });
    connect(m_btnFusion, &QAbstractButton::clicked, this, [this] { OnFusion(); });
    connect(m_btnCancel, &QAbstractButton::clicked, this, [this] { reject(); });
    connect(m_listSource, &QListWidget::itemSelectionChanged, this, [this] { OnSourceSelChange(); });
}

QString CImageFusionDlg::Folder() const
{
    return m_editFolder ? m_editFolder->text() : QString();
}

QStringList CImageFusionDlg::SourceNames() const
{
    return m_listSource ? Texts(m_listSource) : QStringList();
}

QStringList CImageFusionDlg::ChosenNames() const
{
    return m_listChosen ? Texts(m_listChosen) : QStringList();
}

QString CImageFusionDlg::StateText() const
{
    return m_state ? m_state->text() : QString();
}

int CImageFusionDlg::ProgressValue() const
{
    return m_progress ? m_progress->value() : 0;
}

void CImageFusionDlg::SetStateText(const QString& text)
{
    m_state->setText(text);
}

// The picture files of the folder (file-name case kept), each name in its sorted place.
void CImageFusionDlg::FillSourceList()
{
    m_folderFiles.clear();
    const QString folder = Folder();
    // Read by the names' own bytes, so a name that is not UTF-8 still reaches its file.
    std::vector<ListedFile> files;
    if (!folder.isEmpty()) ListPictureFolder(folder, files);
    for (const ListedFile& file : files) m_folderFiles << JoinFolder(folder, file.name);
    QSignalBlocker block(m_listSource);
    for (const QString& path : m_folderFiles) AddSorted(m_listSource, path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
}

void CImageFusionDlg::UpdateFusionControls()
{
    const UINT modeText = m_nMode == FUSION_MODE_HDR ? IDS_MODE_HDR
                          : m_nMode == FUSION_MODE_STITCH ? IDS_MODE_STITCH
                                                          : IDS_MODE_EDOF;
    m_btnFusion->setText(LumiqoString(modeText));
    setWindowTitle(LumiqoString(modeText));
    const int n = m_listChosen->count();
    if (m_nMode == FUSION_MODE_HDR) {
        if (!m_bKeepStateText) SetStateText(LumiqoString(n == 3 ? IDS_WAITING : IDS_ONLY_3_IMAGES));
        m_btnFusion->setEnabled(n == 3 && !m_bBusy);
    } else {
        m_btnFusion->setEnabled(n >= 2 && !m_bBusy);
    }
    const bool idle = !m_bBusy;
    // Cancel stays live during a worker's run: it stops the run.
    m_btnCancel->setEnabled(idle || !m_bStopping);
    m_btnAdd->setEnabled(idle);
    m_btnAddAll->setEnabled(idle);
    m_btnDelete->setEnabled(idle);
    m_btnDeleteAll->setEnabled(idle);
    m_btnBrowse->setEnabled(idle);
    update();
}

BOOL CImageFusionDlg::AddChosenImage(int index, const QString& name)
{
    QString why;
    const cv::Mat image = LoadColourPicture(JoinFolder(Folder(), name), &why);
    if (image.empty()) {
        ShowMessageBox(ReadFailedText(name, why), AppTitle(), MB_OK);
        return FALSE;
    }
    if (m_listChosen->count() > 0 && (image.cols != m_nRefWidth || image.rows != m_nRefHeight)) {
        ShowMessageBox(name + QStringLiteral(" can't be added."), AppTitle(), MB_OK);
        return FALSE;
    }
    if (m_listChosen->count() == 0) {
        m_nRefWidth = image.cols;
        m_nRefHeight = image.rows;
    }
    m_listChosen->insertItem(index, name);
    ChosenListChanged();
    return TRUE;
}

void CImageFusionDlg::ChosenListChanged()
{
    m_bKeepStateText = FALSE;
}

void CImageFusionDlg::OnAdd()
{
    if (m_bBusy) return;
    const std::vector<int> rows = SelectedRows(m_listSource);
    {
        QSignalBlocker block(m_listSource);
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
            if (AddChosenImage(0, m_listSource->item(*it)->text())) delete m_listSource->takeItem(*it);
        }
    }
    UpdateFusionControls();
}

void CImageFusionDlg::OnAddAll()
{
    if (m_bBusy) return;
    {
        QSignalBlocker block(m_listSource);
        for (int row = m_listSource->count() - 1; row >= 0; --row) {
            if (AddChosenImage(0, m_listSource->item(row)->text())) delete m_listSource->takeItem(row);
        }
    }
    UpdateFusionControls();
}

void CImageFusionDlg::OnDelete()
{
    if (m_bBusy) return;
    const std::vector<int> rows = SelectedRows(m_listChosen);
    {
        QSignalBlocker block(m_listSource);
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
            m_listSource->insertItem(0, m_listChosen->item(*it)->text());
            delete m_listChosen->takeItem(*it);
        }
    }
    if (!rows.empty()) ChosenListChanged();
    UpdateFusionControls();
}

void CImageFusionDlg::OnDeleteAll()
{
    if (m_bBusy) return;
    const bool any = m_listChosen->count() > 0;
    {
        QSignalBlocker block(m_listSource);
        for (int row = m_listChosen->count() - 1; row >= 0; --row) {
            m_listSource->insertItem(0, m_listChosen->item(row)->text());
            delete m_listChosen->takeItem(row);
        }
    }
    if (any) ChosenListChanged();
    UpdateFusionControls();
}

void CImageFusionDlg::OnBrowse()
{
    if (m_bBusy) return;
    const QString chosen = Ui().GetExistingDirectory(LumiqoString(IDS_SELECT_DIRECTORY), Folder());
    if (chosen.isEmpty()) return;
    m_editFolder->setText(chosen);
    OnDeleteAll();
    {
        QSignalBlocker block(m_listSource);
        m_listSource->clear();
    }
    FillSourceList();
    if (m_listSource->count() > 0) {
        ShowPreview(JoinFolder(Folder(), m_listSource->item(0)->text()));
        QSignalBlocker block(m_listSource);
        m_listSource->setCurrentRow(0);
    }
}

void CImageFusionDlg::OnSourceSelChange()
{
    const QListWidgetItem* caret = m_listSource->currentItem();
    if (caret) ShowPreview(JoinFolder(Folder(), caret->text()));
}

void CImageFusionDlg::ShowPreview(const QString& path)
{
    if (!m_pPreviewEngine) return;
    m_pPreviewEngine->OpenImage(path, FALSE);
    m_pPreviewEngine->ZoomToFit(RECT{0, 0, m_preview->width(), m_preview->height()});
    m_preview->update();
    update();
}

void CImageFusionDlg::PaintPreview(QPainter& painter, const QRect& client)
{
    painter.fillRect(client, kPreviewGrey);
    if (m_pPreviewEngine) m_pPreviewEngine->DrawImageInRect(RECT::fromQRect(client), &painter);
}

void CImageFusionDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!m_bmpBackground.isNull()) StretchImage(p, rect(), m_bmpBackground);
}

void CImageFusionDlg::OnFusion()
{
    if (m_bBusy || !m_btnFusion->isEnabled()) return;
    m_bBusy = TRUE;
    m_bStopping = FALSE;
    UpdateFusionControls();
    switch (m_nMode) {
    case FUSION_MODE_EDOF: StartEDoF(); break;
    case FUSION_MODE_HDR:
        RunHdr();
        m_bBusy = FALSE;
        UpdateFusionControls();
        break;
    case FUSION_MODE_STITCH: StartStitch(); break;
    default: EndRun(); break;
    }
}

void CImageFusionDlg::StartEDoF()
{
    m_nProgressStep = 0;
    m_progress->setValue(0);
    const QStringList names = ChosenNames();
    m_nChosenCount = names.size();
    const QString folder = Folder();
    QString extension = QStringLiteral(".bmp");
    if (!names.isEmpty() && !ExtensionOf(names.first()).isEmpty()) extension = ExtensionOf(names.first());
    FusionJob job;
    job.mode = FUSION_MODE_EDOF;
    for (const QString& name : names) job.paths << JoinFolder(folder, name);
    job.size = QSize(m_nRefWidth, m_nRefHeight);
    job.outputPath = UniqueResultPath(JoinFolder(folder, FusionResultName(FUSION_MODE_EDOF, m_clock(), extension)));
    job.notify = GetSafeHwnd();
    m_strResultPath = job.outputPath;
    if (!m_runner->Start(std::move(job))) {
        SetStateText(LumiqoString(IDS_FUSION_FAILED));
        EndRun();
    }
}

void CImageFusionDlg::StartStitch()
{
    m_btnFusion->setEnabled(false);
    const QStringList names = ChosenNames();
    m_nChosenCount = names.size();
    // Every way out that starts nothing ends the run, so the dialog never stays busy.
    if (m_nChosenCount <= 0 || ExtensionOf(names.first()).isEmpty()) {
        EndRun();
        return;
    }
    const QString folder = Folder();
    FusionJob job;
    job.mode = FUSION_MODE_STITCH;
    for (const QString& name : names) job.paths << JoinFolder(folder, name);
    job.size = QSize(m_nRefWidth, m_nRefHeight);
    job.outputPath = UniqueResultPath(
        JoinFolder(folder, FusionResultName(FUSION_MODE_STITCH, m_clock(), ExtensionOf(names.first()))));
    job.notify = GetSafeHwnd();
    m_strResultPath = job.outputPath;
    if (!m_runner->Start(std::move(job))) {
        SetStateText(LumiqoString(IDS_STITCH_FAILURE));
        EndRun();
        return;
    }
    StartProgressTimer();
}

int CImageFusionDlg::RunHdr()
{
    const QStringList names = ChosenNames();
    if (names.isEmpty()) return 0;
    const QString folder = Folder();
    HdrMergeParams params;
    for (int i = 0; i < 3 && i < names.size(); ++i) params.inputPaths.push_back(JoinFolder(folder, names.at(i)));
    const QString first = params.inputPaths.front();
    const QString extension = ExtensionOf(first);
    const int slash = first.lastIndexOf(QLatin1Char('/'));
    int result = 0;
    if (!extension.isEmpty() && slash >= 0) {
        params.outputPath =
            UniqueResultPath(first.left(slash + 1) + FusionResultName(FUSION_MODE_HDR, m_clock(), extension));
        if (CImageEngine* engine = CImageEngine::Create()) {
            result = engine->MergeHdr(&params);
            CImageEngine::Destroy(engine);
        }
    }
    if (result != 0) {
        SetStateText(LumiqoString(IDS_HDR_SUCCEED));
        m_strResultPath = params.outputPath;
        PublishResult(params.outputPath);
    } else {
        SetStateText(LumiqoString(IDS_HDR_FAILED));
        if (!params.refusedPath.isEmpty())
            ShowMessageBox(ReadFailedText(QFileInfo(params.refusedPath).fileName(), params.refusedWhy), AppTitle(), MB_OK);
    }
    // The outcome stays readable until the chosen list changes.
    m_bKeepStateText = TRUE;
    return result;
}

LRESULT CImageFusionDlg::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_FUSION_PROGRESS) return OnFusionProgress(wParam, lParam);
    if (message == WM_STITCH_DONE) return OnStitchDone(wParam, lParam);
    return 0;
}

LRESULT CImageFusionDlg::OnFusionProgress(WPARAM wParam, LPARAM lParam)
{
    if (!m_bBusy) return 0;
    if (wParam == FUSION_PROGRESS_STEP) {
        ++m_nProgressStep;
        if (m_nChosenCount > 0) m_progress->setValue(qMin(100, m_nProgressStep * 100 / m_nChosenCount));
        return 0;
    }
    if (wParam == FUSION_PROGRESS_SAVED) {
        // The name joins the source list only now that the file exists.
        AddSorted(m_listSource, QFileInfo(m_strResultPath).fileName());
        PublishResult(m_strResultPath);
        SetStateText(LumiqoString(IDS_FUSION_SUCCEED));
    } else {
        SetStateText(LumiqoString(lParam == FUSION_END_CANCELLED ? IDS_FUSION_CANCELLED : IDS_FUSION_FAILED));
    }
    EndRun();
    if (wParam == FUSION_PROGRESS_FAILED && lParam != FUSION_END_CANCELLED) ShowRefusal();
    return 0;
}

LRESULT CImageFusionDlg::OnStitchDone(WPARAM wParam, LPARAM lParam)
{
    if (!m_bBusy) return 0;
    if (wParam == 1) {
        PublishResult(m_strResultPath);
        SetStateText(LumiqoString(IDS_STITCH_SUCCESS));
    } else {
        SetStateText(LumiqoString(lParam == MO_ERR_CANCELLED ? IDS_FUSION_CANCELLED : IDS_STITCH_FAILURE));
    }
    EndRun();
    if (wParam != 1 && lParam != MO_ERR_CANCELLED) ShowRefusal();
    return 0;
}

// After a failed run: the input it refused, named, with why (the file changed after
// it was chosen). Not once the dialog has closed.
void CImageFusionDlg::ShowRefusal()
{
    const FusionRefusal refusal = m_runner->LastRefusal();
    if (refusal.path.isEmpty() || !isVisible()) return;
    ShowMessageBox(ReadFailedText(QFileInfo(refusal.path).fileName(), refusal.why), AppTitle(), MB_OK);
}

void CImageFusionDlg::OnTimer(UINT_PTR id)
{
    if (id != TIMER_STITCH_PROGRESS) return;
    // The library's own fraction of the work done.
    m_nProgressStep = m_runner->StitchPercent();
    m_progress->setValue(m_nProgressStep);
}

void CImageFusionDlg::StartProgressTimer()
{
    m_nProgressStep = 0;
    m_progress->setValue(0);
    SetTimer(TIMER_STITCH_PROGRESS, kStitchProgressMs);
}

void CImageFusionDlg::StopProgressTimer()
{
    KillTimer(TIMER_STITCH_PROGRESS);
    m_progress->setValue(100);
}

void CImageFusionDlg::PublishResult(const QString& path)
{
    if (!m_frame) return;
    ShellLinks& links = m_frame->Links();
    if (links.thumbnailList) {
        links.thumbnailList->ShowProgressBar(TRUE);
        links.thumbnailList->AddFile(path, TRUE);
    }
    if (links.thumbnailBar) links.thumbnailBar->RefreshList();
    m_frame->OpenDocument(path);
    if (links.thumbnailBar) links.thumbnailBar->UpdateCurrentPicture(FALSE);
}

void CImageFusionDlg::EndRun()
{
    StopProgressTimer();
    m_bBusy = FALSE;
    m_bStopping = FALSE;
    UpdateFusionControls();
    if (m_bCloseWhenDone) {
        m_bCloseWhenDone = FALSE;
        QDialog::reject();
    }
}

void CImageFusionDlg::StopRun()
{
    if (!m_bBusy || m_bStopping) return;
    m_bStopping = TRUE;
    m_runner->RequestStop();
    SetStateText(LumiqoString(IDS_FUSION_STOPPING));
    UpdateFusionControls();
}

// Cancel and Esc: while a worker runs they stop it and the dialog stays; otherwise
// the dialog closes.
void CImageFusionDlg::reject()
{
    if (m_bBusy) {
        StopRun();
        return;
    }
    QDialog::reject();
}

void CImageFusionDlg::closeEvent(QCloseEvent* event)
{
    if (m_bBusy) {
        m_bCloseWhenDone = TRUE;
        StopRun();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Enter presses the default button (Fusion) when it is enabled; Esc is Cancel.
void CImageFusionDlg::keyPressEvent(QKeyEvent* event)
{
    if (!HandleDialogKey(event, [this] { OnFusion(); }, [this] { reject(); })) QDialog::keyPressEvent(event);
}

void CImageFusionDlg::OnDestroy()
{
    // A run still going (the dialog torn down from outside) stops before the dialog
    // it reports to is gone.
    if (m_bBusy && m_runner) m_runner->StopAndJoin();
    KillTimer(TIMER_STITCH_PROGRESS);
    if (m_pPreviewEngine) {
        m_pPreviewEngine->ReleaseImages();
        CImageEngine::Destroy(m_pPreviewEngine);
        m_pPreviewEngine = nullptr;
    }
}
