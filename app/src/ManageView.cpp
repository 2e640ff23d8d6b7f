/*
 * Turns the selected tab into a working mode. ComputeModeWindows decides what a tab shows, and
 * OnTabSelChange applies that to the frame's windows, then has ApplyMeasurements move the
 * measuring target, and last opens the picture that belongs to the mode. The display flags, the
 * links and the last-opened path stay in the frame and are read afresh on each switch, so the
 * frame's overlaid windows must exist before the first one.
 */
#include "ManageView.h"

#include "BrowsePage.h"
#include "CapturePage.h"
#include "ImagePage.h"
#include "MainFrame.h"
#include "VantiroDoc.h"

#include "app/ShellEngine.h"
#include "app/ShellMessages.h"

#include "platform/StringTable.h"
#include "platform/UiServices.h"

// Each flag counts only in its own modes: with both set, Capture gives the comparison pane without
// the multi-image view, and Browse or Image gives the reverse. Fields not assigned keep their
// defaults, so openCanvas and reopenLast are never both true.
ModeWindows ComputeModeWindows(int tab, bool multiImageMode, bool comparisonMode)
{
    ModeWindows m;
    m.topRightSplitter = true;
    m.page = tab;
    if (tab == TAB_CAPTURE) {
        m.multiImage = false;
        m.liveWindows = true;
        m.comparisonPane = comparisonMode;
        m.imageToolBar = false;
        m.measureTarget = MEASURE_TARGET_OVERLAY;
        m.openCanvas = true;
    } else {
        m.multiImage = multiImageMode;
        m.liveWindows = false;
        m.comparisonPane = false;
        m.imageToolBar = true;
        m.measureTarget = MEASURE_TARGET_VIEW;
        m.reopenLast = true;
    }
    return m;
}

CManageView::CManageView(CMainFrame* frame) : QWidget(nullptr), m_frame(frame)
{
    setObjectName(QStringLiteral("manageView"));
    m_tab = new CSkinTabCtrl(this);
    m_tab->setObjectName(QStringLiteral("tabCtrl"));
    m_tab->SetBitmaps(360, 361, 362);
    m_tab->InsertItem(TAB_CAPTURE, LumiqoString(61446));
    m_tab->InsertItem(TAB_BROWSE, LumiqoString(61447));
    m_tab->InsertItem(TAB_IMAGE, LumiqoString(61448));
    m_tab->SetMinTabWidth(72);
    m_tab->show();
    m_tab->SetCurSel(TAB_CAPTURE);
    // Connected only after the initial selection: OnTabSelChange uses the pages, which are still
    // null here.
    m_tab->SetSelChangeHandler([this] { OnTabSelChange(); });

    m_pages[TAB_CAPTURE] = new CCapturePage(frame, m_tab);
    m_pages[TAB_BROWSE] = new CBrowsePage(m_tab);
    m_pages[TAB_IMAGE] = new CImagePage(m_tab);
    for (int i = 0; i < 3; ++i) m_pages[i]->setVisible(i == TAB_CAPTURE);
}

CManageView::~CManageView() = default;

HWND CManageView::TabCtrlHwnd() const
{
    return m_tab->GetSafeHwnd();
}

void CManageView::resizeEvent(QResizeEvent*)
{
    m_tab->setGeometry(0, 0, width(), height());
    // The top 24 pixels are left for the tabs. A pane of 220 by 600 gives pages of 218 by 576; the
    // clamps keep a very small pane from giving negative sizes.
    for (QWidget* page : m_pages) page->setGeometry(0, 24, std::max(0, width() - 2), std::max(0, height() - 24));
}

void CManageView::SelectTab(int tab)
{
    // Selecting the current tab does nothing, so it does not reopen the picture; call
    // OnTabSelChange directly to apply a mode again.
    if (m_tab->GetCurSel() == tab) return;
    m_tab->SetCurSel(tab);
    OnTabSelChange();
}

void CManageView::OnTabSelChange()
{
    ShellEngine& engine = Engine();
    // While a combine is active the switch is refused: the selection goes to the Image tab before
    // the message appears, and the return leaves windows, measurements and document as they were.
    if (engine.IsFluoCombineActive()) {
        m_tab->SetCurSel(TAB_IMAGE);
        AfxMessageBox(61546, MB_OK);
        return;
    }

    const int tab = m_tab->GetCurSel();
    const ModeWindows m = ComputeModeWindows(tab, m_frame->IsMultiImageView(), m_frame->IsComparisonMode());

    if (CFixedSplitterWnd* topRight = m_frame->TopRightSplitter()) topRight->setVisible(m.topRightSplitter);
    m_frame->MultiImageView()->setVisible(m.multiImage);
    m_frame->LivePreview()->setVisible(m.liveWindows);
    m_frame->LiveOverlay()->setVisible(m.liveWindows);
    m_frame->LiveToolBar()->setVisible(m.liveWindows);
    m_frame->ComparisonPane()->setVisible(m.comparisonPane);
    if (QWidget* bar = m_frame->ImageToolBar()) bar->setVisible(m.imageToolBar);
    for (int i = 0; i < 3; ++i) m_pages[i]->setVisible(i == m.page);

    ApplyMeasurements(tab);
    if (auto* image = qobject_cast<CImagePage*>(m_pages[TAB_IMAGE])) image->RefreshLayerList();

    CVantiroDoc* doc = m_frame->GetActiveDocument();
    const ShellLinks& links = m_frame->Links();
    if (m.openCanvas) {
        // The blank canvas that measurements on live video are drawn over; opened
        // without notification so the last-opened path keeps naming the user's picture.
        const QString canvas = engine.GetDataFolder() + QString::fromLatin1(kMeasureCanvasName);
        engine.SetNotifyOnOpen(0);
        if (doc) doc->OnOpenDocument(canvas);
        engine.SetNotifyOnOpen(1);
        engine.SetZoom(m_frame->LivePreviewZoom());
        if (links.imageView) links.imageView->UpdateScrollSizes();
        if (QWidget* view = m_frame->ImageView()) view->update();
    } else if (m.reopenLast) {
        // Still the user's picture, even after a stay in Capture, because the canvas was opened
        // with notification off.
        if (doc) doc->OnOpenDocument(m_frame->m_strOpenedPath);
    }

    // Refreshed last, once the document for the new mode has been opened.
    if (links.thumbnailBar) {
        links.thumbnailBar->RefreshList();
        links.thumbnailBar->UpdateCurrentPicture(0);
    }
    m_tab->update();
}

// The order of steps differs by tab. Capture clears before the target changes and again after the
// palette sync, so nothing the sync might add remains; Image clears only after both. An unknown
// tab changes nothing.
void CManageView::ApplyMeasurements(int tab)
{
    ShellEngine& engine = Engine();
    QWidget* view = m_frame->ImageView();
    IMeasurePaletteRole* palette = m_frame->Links().measurePalette;
    const auto syncPalette = [palette] {
        if (!palette) return;
        palette->UpdateControlStates();
        palette->SyncToolButtons();
    };
    switch (tab) {
    case TAB_CAPTURE:
        engine.ClearMeasurements();
        engine.SetMeasureTarget(MEASURE_TARGET_OVERLAY);
        engine.InvalidateMeasureTarget();
        syncPalette();
        engine.ClearMeasurements();
        m_frame->LivePreview()->update();
        break;
    case TAB_BROWSE:
        engine.ClearMeasurements();
        if (view) view->update();
        engine.SetMeasureTarget(MEASURE_TARGET_VIEW);
        engine.InvalidateMeasureTarget();
        syncPalette();
        break;
    case TAB_IMAGE:
        engine.SetMeasureTarget(MEASURE_TARGET_VIEW);
        syncPalette();
        engine.ClearMeasurements();
        if (view) view->update();
        break;
    default:
        break;
    }
}
