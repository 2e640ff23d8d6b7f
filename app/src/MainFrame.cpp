/*
 * Builds the frameless main window and keeps its parts arranged and informed. Three nested
 * splitters hold the control pane, the image view with its tool column and the thumbnails; the
 * live windows are children of the frame laid over the image pane and placed by RecalcFrameLayout.
 * Parts reach each other through the role pointers in m_links, many of which may be null. Hot
 * plug, hot keys and return from standby arrive in OnWindowMessage or a callback and are passed on
 * to the panels. Closing waits on a timer while the camera library is busy, then FinishClose takes
 * things down once.
 */
#include "MainFrame.h"

#include "BrowsePage.h"
#include "CameraDeviceListener.h"
#include "CaptionBar.h"
#include "CapturePage.h"
#include "FocusMeterBar.h"
#include "FrameLayout.h"
#include "GlobalHotKeys.h"
#include "ImagePage.h"
#include "ImagePaneDlg.h"
#include "ImageToolBar.h"
#include "ImageToolView.h"
#include "LiveOverlayWnd.h"
#include "LivePreviewWnd.h"
#include "LiveToolBar.h"
#include "PowerWatcher.h"
#include "ManageView.h"
#include "MultiImageViewDlg.h"
#include "ThumbnailBar.h"
#include "VantiroDoc.h"
#include "VantiroView.h"

#include "app/ShellEngine.h"
#include "app/ShellMessages.h"

#include "Oscura.h"

#include "skin/SkinComboBox.h"
#include "skin/SkinEdit.h"

#include "platform/Paths.h"
#include "platform/SkinResources.h"
#include "platform/StringTable.h"

#include <QCloseEvent>
#include <QPainter>
#include <QShortcut>

namespace {

// The constructor sets this and the destructor clears it only if it still points to the same
// frame, so an older frame's end does not hide a newer one.
CMainFrame* g_mainFrame = nullptr;

// X keysyms of the hot keys.
constexpr unsigned kKeysymF9 = 0xFFC6;
constexpr unsigned kKeysymF10 = 0xFFC7;
constexpr unsigned kKeysymF11 = 0xFFC8;

std::vector<ShellCreationHook>& CreationHooks()
{
    // A static inside the function is built at first use, so a hook can be added even from another
    // file's static initialisation.
    static std::vector<ShellCreationHook> hooks;
    return hooks;
}

bool PreviewRunning()
{
    CameraMgrParameter mgr;
    OscuraGetMgrParameter(&mgr);
    return mgr.runState == RUN_STATE_PLAYING;
}

// wParam of the hot-plug messages carries a signed value (-1 for "none").
int SignedParam(WPARAM wParam)
{
    // WPARAM is unsigned. Going through the signed LPARAM of the same width first turns a value
    // with all bits set back into -1.
    return static_cast<int>(static_cast<LPARAM>(wParam));
}

} // namespace

// ---------------------------------------------------------------------------
// CPlaceholderWnd

CPlaceholderWnd::CPlaceholderWnd(const QString& role, const QColor& fill, QWidget* parent, const QString& skinFile)
    : QWidget(parent), MessageReceiver(this), m_fill(fill)
{
    if (!skinFile.isEmpty()) m_background = LoadSkinFile(skinFile);
    setObjectName(role);
    // An invalid colour makes the placeholder let the mouse through to what lies below, with or
    // without a skin picture.
    if (!fill.isValid()) setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CPlaceholderWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The skin picture wins over the fill and is stretched to the whole widget. With neither,
    // nothing is painted.
    if (!m_background.isNull()) p.drawImage(rect(), m_background);
    else if (m_fill.isValid()) p.fillRect(rect(), m_fill);
}

// ---------------------------------------------------------------------------
// CMainFrame: creation

CMainFrame::CMainFrame(CVantiroDoc* document, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), MessageReceiver(this), TimerHost(this),
      m_document(document)
{
    // Set before the child windows are made, so GetMainFrame already answers while they are being
    // built.
    g_mainFrame = this;
    setObjectName(QStringLiteral("mainFrame"));
    // Closing only hides the frame; whoever created it still has to delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);

    // The caption bar's band: the frame has no title bar and no menu.
    m_caption = new CCaptionBar(this);
    m_caption->show();
    m_links.captionBar = m_caption;

    // The splitters come first because siblings made later lie above them. The image view must
    // also exist before it can be told the overlay's handle below.
    CreateClient();
    CreateOverlaidWindows();
    if (auto* view = qobject_cast<CVantiroView*>(ImageView())) {
        if (auto* overlay = dynamic_cast<MessageReceiver*>(m_liveOverlay)) view->SetOverlayWindow(overlay->GetSafeHwnd());
    }
    RefreshCameraList();

    // Per-user data folder (created when missing) for the engine's ruler settings,
    // picture notes and the measuring canvas.
    Engine().SetDataFolder(GetDataFolder());

    // USB devices plugged in or pulled out (a test may replace the listener).
    if (!m_pDeviceListener) SetDeviceListener(std::make_unique<CCameraDeviceListener>());

    RegisterHotKeys();
    // Back from standby: the login manager tells the system bus.
    WatchPower(QDBusConnection::systemBus());
    // Comes after both Create calls: RecalcFrameLayout tests the splitters for null but uses the
    // colour bars without a test.
    resize(1024, 768);

    // Hooks run last and get a finished frame. A hook must not add or clear hooks, since the list
    // is being walked.
    for (const ShellCreationHook& hook : CreationHooks()) hook(*this);
}

void AddShellCreationHook(ShellCreationHook hook)
{
    // An empty function is dropped here because calling it later would throw.
    if (hook) CreationHooks().push_back(std::move(hook));
}

void ClearShellCreationHooks()
{
    CreationHooks().clear();
}

CMainFrame::~CMainFrame()
{
    // Workers first: no thread may outlive the windows it reports to.
    StopWorkers();
    // After a normal close FinishClose has done most of this already; the worker list is then
    // empty and the listener null, so only a frame destroyed without closing has real work left
    // here.
    KillTimer(TIMER_CLOSE_RETRY);
    UnregisterHotKeys();
    if (m_pDeviceListener) {
        m_pDeviceListener->Unregister();
        m_pDeviceListener.reset();
    }
    if (g_mainFrame == this) g_mainFrame = nullptr;
}

CMainFrame* CMainFrame::GetMainFrame()
{
    return g_mainFrame;
}

void CMainFrame::CreateClient()
{
    // Outer splitter: control pane | right splitter.
    m_outer = new CFixedSplitterWnd(1, 2, this);
    m_outer->setObjectName(QStringLiteral("outerSplitter"));
    m_manageView = new CManageView(this);
    m_outer->SetPane(0, 0, m_manageView);

    // Right splitter: top-right splitter over the thumbnail view.
    m_right = new CFixedSplitterWnd(2, 1, m_outer);
    m_right->setObjectName(QStringLiteral("rightSplitter"));
    m_outer->SetPane(0, 1, m_right);
    auto* listView = new CImageListView(this, m_right);
    m_right->SetPane(1, 0, listView);
    m_links.thumbnailBar = listView->Bar();
    m_links.thumbnailList = listView->Bar()->List();
    // The list's threads end in StopWorkers, which both FinishClose and the destructor call while
    // the list still exists.
    AddWorkerStop([list = listView->Bar()->List()] { list->StopWorkers(); });

    // Top-right splitter: image view | tool-bar view with the image tool bar.
    m_topRight = new CFixedSplitterWnd(1, 2, m_right);
    m_topRight->setObjectName(QStringLiteral("topRightSplitter"));
    m_right->SetPane(0, 0, m_topRight);
    auto* view = new CVantiroView(this, m_topRight);
    // A provisional size for OnInitialUpdate below; RecalcFrameLayout gives the pane its real one.
    view->resize(900, 100);
    m_topRight->SetPane(0, 0, view);
    m_links.imageView = view;
    view->OnInitialUpdate();
    auto* toolView = new CImageToolView(this, m_topRight);
    m_topRight->SetPane(0, 1, toolView);
    m_imageToolBar = toolView->ToolBar();
    m_links.imageToolBar = toolView->ToolBar();

    // The gap set here is read back through Gap() when RecalcFrameLayout works out the leading row
    // and column.
    for (CFixedSplitterWnd* s : {m_outer, m_right, m_topRight}) s->SetOnePixelGap();
}

void CMainFrame::CreateOverlaidWindows()
{
    // Order of creation is the stacking order: later windows lie above earlier ones.
    m_measurePalette = new CPlaceholderWnd(QStringLiteral("measurePalette"), QColor(216, 220, 227), this);
    m_measurePalette->hide();

    auto* preview = new CLivePreviewWnd(this);
    // The windows are kept twice: as a plain widget for geometry and visibility, and as a role in
    // m_links for calls from other parts. Replacing one means changing both.
    m_livePreview = preview;
    m_links.livePreview = preview;
    m_livePreview->show();
    // Measuring over the live picture follows the mouse also where the overlay
    // draws nothing and the preview gets the moves.
    preview->setMouseTracking(true);
    // Made after the preview, which it is given, and so stacked directly above it.
    auto* overlay = new CLiveOverlayWnd(this, preview);
    m_liveOverlay = overlay;
    m_links.liveOverlay = overlay;
    m_links.liveOverlayWnd = overlay->GetSafeHwnd();
    m_liveOverlay->show();
    auto* toolBar = new CLiveToolBar(this);
    m_liveToolBar = toolBar;
    m_links.liveToolBar = toolBar;
    m_liveToolBar->show();
    auto* pane = new CImagePaneDlg(nullptr);
    pane->Create(this);
    pane->setObjectName(QStringLiteral("comparisonPane"));
    m_comparisonPane = pane;
    m_links.comparisonPane = pane;
    m_comparisonPane->hide();
    auto* multi = new CMultiImageViewDlg(this);
    // FinishClose destroys these panes before it shuts the camera manager down.
    multi->CreatePanes(MULTIVIEW_GRID_2X2);
    m_multiImage = multi;
    m_links.multiImageView = multi;
    m_multiImage->hide();
    auto* meter = new CFocusMeterBar(this);
    m_focusMeter = meter;
    m_links.focusMeter = meter;
    m_focusMeter->hide();

    m_leftBar = new CColorPanelDlg(this);
    m_leftBar->setObjectName(QStringLiteral("leftColorBar"));
    m_leftBar->SetInnerColor(149, 149, 149);
    m_leftBar->SetLowerColor(189, 189, 189);
    m_leftBar->show();
    m_stripBar = new CColorPanelDlg(this);
    m_stripBar->setObjectName(QStringLiteral("stripColorBar"));
    m_stripBar->SetColor(149, 149, 149);
    m_stripBar->show();
    m_thirdBar = new CColorPanelDlg(this);
    m_thirdBar->setObjectName(QStringLiteral("thirdColorBar"));
    m_thirdBar->hide();
}

void CMainFrame::RegisterHotKeys()
{
    // For the whole display where the display server allows it (X11): the keys act
    // while any program has the focus. Elsewhere (Wayland), and for a key another
    // program holds, they act application-wide while Lumiqo has the focus.
    const CGlobalHotKeys::Key keys[] = {{Qt::Key_F9, kKeysymF9, HOTKEY_CAPTURE},
                                        {Qt::Key_F10, kKeysymF10, HOTKEY_RECORD_START},
                                        {Qt::Key_F11, kKeysymF11, HOTKEY_RECORD_STOP}};
    m_globalHotKeys = std::make_unique<CGlobalHotKeys>([this](int id) { OnHotKey(id); });
    for (const CGlobalHotKeys::Key& k : keys) {
        // The fallback is chosen key by key: if only F10 is refused, F9 and F11 stay global and
        // F10 alone becomes a shortcut.
        if (m_globalHotKeys->Register(k)) continue;
        // Copied because k ends with the loop while the lambda lives as long as the shortcut.
        const int key = k.qtKey;
        const int id = k.id;
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::ApplicationShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, id] { OnHotKey(id); });
        m_hotKeys.push_back(shortcut);
    }
}

void CMainFrame::UnregisterHotKeys()
{
    // Called from FinishClose and again from the destructor; the second call finds no global keys
    // and an empty list.
    m_globalHotKeys.reset();
    for (QShortcut* s : m_hotKeys) delete s;
    m_hotKeys.clear();
}

void CMainFrame::AddWorkerStop(std::function<void()> stopAndJoin)
{
    // The functions run in the order they were added. Each must return only when its thread has
    // ended, since the windows may be destroyed right after.
    if (stopAndJoin) m_workerStops.push_back(std::move(stopAndJoin));
}

void CMainFrame::StopWorkers()
{
    std::vector<std::function<void()>> stops;
    // The list is emptied before the first function runs, so each runs once, even if one of them
    // leads back into StopWorkers.
    stops.swap(m_workerStops);
    for (auto& stop : stops) stop();
}

void CMainFrame::SetDeviceListener(std::unique_ptr<IDeviceListenerRole> listener)
{
    // The old listener is unregistered before the assignment destroys it. Passing null leaves the
    // frame without a listener, and WM_DEVICECHANGE then returns 0.
    if (m_pDeviceListener) m_pDeviceListener->Unregister();
    m_pDeviceListener = std::move(listener);
    if (m_pDeviceListener) m_pDeviceListener->Register(GetSafeHwnd());
}

void CMainFrame::WatchPower(const QDBusConnection& bus)
{
    m_powerWatcher = std::make_unique<CPowerWatcher>(bus, GetSafeHwnd());
}

bool CMainFrame::IsWatchingPower() const
{
    return m_powerWatcher && m_powerWatcher->IsWatching();
}

void CMainFrame::SetPrintDialog(QObject* dialog, HWND handle)
{
    m_pPrintDlg = dialog;
    m_printDlgWnd = dialog ? handle : nullptr;
}

HWND CMainFrame::PrintDialogHwnd() const
{
    // The handle counts only while the dialog pointer is set; WM_PRINT_DLG_CLOSED clears both.
    return m_pPrintDlg ? m_printDlgWnd : nullptr;
}

CLivePreviewWnd* CMainFrame::GetLivePreviewWnd() const
{
    return qobject_cast<CLivePreviewWnd*>(m_livePreview);
}

ICapturePageHost* CMainFrame::CapturePageHost()
{
    return m_manageView ? qobject_cast<CCapturePage*>(m_manageView->CapturePage()) : nullptr;
}

IBrowsePageHost* CMainFrame::BrowsePageHost()
{
    return m_manageView ? qobject_cast<CBrowsePage*>(m_manageView->BrowsePage()) : nullptr;
}

IImagePageHost* CMainFrame::ImagePageHost()
{
    return m_manageView ? qobject_cast<CImagePage*>(m_manageView->ImagePage()) : nullptr;
}

CThumbnailBar* CMainFrame::ThumbnailBar() const
{
    auto* view = qobject_cast<CImageListView*>(ImageListView());
    return view ? view->Bar() : nullptr;
}

BOOL CMainFrame::OpenDocument(const QString& path)
{
    return m_document ? m_document->OnOpenDocument(path) : FALSE;
}

void CMainFrame::PictureRenamed(const QString& oldPath, const QString& newPath)
{
    // The test for an empty old path keeps such a call from matching an empty m_strOpenedPath and
    // giving it a name.
    if (!oldPath.isEmpty() && m_strOpenedPath == oldPath) m_strOpenedPath = newPath;
}

int CMainFrame::GetViewMode() const
{
    // The mode lives in the document. Without one, reading gives VIEW_MODE_PAN and SetViewMode
    // drops the new value.
    return m_document ? m_document->m_nViewMode : VIEW_MODE_PAN;
}

void CMainFrame::SetViewMode(int mode)
{
    if (m_document) m_document->m_nViewMode = mode;
}

void CMainFrame::SetMeasurePalette(QWidget* palette, IMeasurePaletteRole* role)
{
    // The frame takes the new palette over and deletes the old one, so handing in the present
    // palette again must stop here or it would be deleted and then used. Reparenting below passes
    // the window flags along because setParent with a parent alone would clear them and turn a
    // tool window into an embedded child.
    if (!palette || palette == m_measurePalette) return;
    delete m_measurePalette;
    m_measurePalette = palette;
    // A tool window of the frame: it goes with the frame.
    if (palette->parentWidget() != this) palette->setParent(this, palette->windowFlags());
    m_links.measurePalette = role;
}

CLiveOverlayWnd* CMainFrame::GetLiveOverlayWnd() const
{
    return qobject_cast<CLiveOverlayWnd*>(m_liveOverlay);
}

CLiveToolBar* CMainFrame::GetLiveToolBarWnd() const
{
    return qobject_cast<CLiveToolBar*>(m_liveToolBar);
}

BOOL CMainFrame::OnAppCommand(UINT id)
{
    return m_appCommand ? m_appCommand(id) : FALSE;
}

CFocusMeterBar* CMainFrame::GetFocusMeterBar() const
{
    return qobject_cast<CFocusMeterBar*>(m_focusMeter);
}

float CMainFrame::LivePreviewZoom() const
{
    // Without a live preview the scale is neutral.
    return m_links.livePreview ? m_links.livePreview->GetZoom() : 1.0f;
}

// ---------------------------------------------------------------------------
// Layout

void CMainFrame::resizeEvent(QResizeEvent*)
{
    RecalcFrameLayout();
}

void CMainFrame::PlaceWindow(QWidget* window, const RECT& rect)
{
    if (window) window->setGeometry(rect.toQRect());
}

void CMainFrame::RecalcFrameLayout()
{
    // A resize may come before CreateClient has finished; there is nothing to lay out yet.
    if (!m_outer || !m_right || !m_topRight) return;

    const int captionHeight = CCaptionBar::BarHeight();
    m_caption->setGeometry(0, 0, width(), captionHeight);
    m_outer->setGeometry(0, captionHeight, width(), std::max(0, height() - captionHeight));

    FrameLayoutInput in;
    in.frameWindow = RECT{0, 0, width(), height()};
    in.sizingFrame = 0; // frameless
    in.stripExpanded = m_links.thumbnailBar && m_links.thumbnailBar->IsStripExpanded();
    in.fullScreen = m_bFullScreen;
    in.comparisonMode = m_bComparison;

    // First of two passes. This one serves only for the splitter sizes, because the places of the
    // panes are not known until the splitters have been laid out.
    FrameLayout l = ComputeFrameLayout(in);
    m_outer->SetColumnInfo(0, l.outerCol0, 0);
    m_outer->SetColumnInfo(1, l.outerCol1, 0);
    m_outer->RecalcLayout();
    // Outer to inner: each splitter lays out within the size its parent just gave it.
    const auto inner = [](const CFixedSplitterWnd* s) {
        // The border takes its width from both sides, so the inner size is smaller by twice
        // kBorder each way.
        const int b = CFixedSplitterWnd::kBorder;
        return s->rect().adjusted(b, b, -b, -b).size();
    };
    // The lower row has a fixed height from the layout; the upper row's is derived from the inner
    // height, the gap and that fixed row. The columns of the top-right splitter follow the same
    // pattern.
    m_right->SetRowInfo(0, LeadingExtent(inner(m_right).height(), m_right->Gap(), l.rightRow1), 0);
    m_right->SetRowInfo(1, l.rightRow1, 0);
    m_right->RecalcLayout();
    m_topRight->SetColumnInfo(0, LeadingExtent(inner(m_topRight).width(), m_topRight->Gap(), l.topRightCol1), 0);
    m_topRight->SetColumnInfo(1, l.topRightCol1, 0);
    m_topRight->RecalcLayout();
    if (m_imageToolBar && ImageToolView()) m_imageToolBar->setGeometry(ImageToolView()->rect());

    // The live area starts at the right splitter's top-left corner; the live windows
    // cover the image view's pane and the live tool bar the tool-bar column.
    const auto inFrame = [this](const QWidget* w) {
        // Maps a pane's place through the nested splitters into frame coordinates, which the
        // overlaid windows need as direct children of the frame. A missing pane gives an empty
        // rectangle.
        return w ? RECT::fromQRect(QRect(w->mapTo(this, QPoint(0, 0)), w->size())) : RECT{};
    };
    in.rightSplitterPos = POINT::fromQPoint(m_right->mapTo(this, QPoint(0, 0)));
    in.imageArea = inFrame(m_topRight->GetPane(0, 0));
    in.toolColumn = inFrame(m_topRight->GetPane(0, 1));
    // Second pass, now with the measured places of the splitter and its panes; its result
    // positions the overlaid windows.
    l = ComputeFrameLayout(in);

    // In full screen only the preview and the overlay are placed, both from the layout. The colour
    // bars and the focus meter keep their old geometry until the next normal layout.
    if (l.fullScreen) {
        m_liveToolBar->hide();
        m_comparisonPane->hide();
        m_multiImage->hide();
        PlaceWindow(m_livePreview, l.livePreview);
        PlaceWindow(m_liveOverlay, l.liveOverlay);
        return;
    }

    PlaceWindow(m_leftBar, l.leftBar);
    m_leftBar->SetInnerRect(l.leftBarInner);
    m_leftBar->update();
    PlaceWindow(m_stripBar, l.stripBar);

    // When measuring goes to the overlay, the engine has to work at the live picture's scale, so
    // it gets that zoom before the overlay is told to repaint.
    if (Engine().GetMeasureTarget() == MEASURE_TARGET_OVERLAY) {
        Engine().SetZoom(LivePreviewZoom());
        if (m_links.liveOverlay) m_links.liveOverlay->Invalidate();
    }

    // Without a new place from the layout the pane keeps the one it has.
    if (l.comparisonPaneMoved) PlaceWindow(m_comparisonPane, l.comparisonPane);
    PlaceWindow(m_livePreview, l.livePreview);
    PlaceWindow(m_liveOverlay, l.liveOverlay);
    if (l.multiImageMoved) PlaceWindow(m_multiImage, l.multiImage);
    PlaceWindow(m_liveToolBar, l.liveToolBar);
    PlaceWindow(m_focusMeter, l.focusMeter);
}

// ---------------------------------------------------------------------------
// Display modes

void CMainFrame::SetFullScreen(BOOL on)
{
    m_bFullScreen = on ? TRUE : FALSE;
    if (m_bFullScreen) {
        m_outer->hide();
        m_liveToolBar->hide();
        m_comparisonPane->hide();
        m_multiImage->hide();
        // Entering sets the geometry straight from the frame's size and does not run
        // RecalcFrameLayout, which is used only on the way back.
        const RECT full = FullScreenRect(RECT{0, 0, width(), height()});
        PlaceWindow(m_livePreview, full);
        PlaceWindow(m_liveOverlay, full);
        // The overlay is raised after the preview; the other way round the picture would cover
        // what the overlay draws.
        m_livePreview->raise();
        m_liveOverlay->raise();
    } else {
        m_outer->show();
        m_liveToolBar->show();
        // The pane comes back only if the comparison layout is still on. m_bFullScreen is already
        // FALSE here, so the layout below takes the normal path.
        if (m_bComparison) m_comparisonPane->show();
        RecalcFrameLayout();
    }
}

// Works from the windows' present geometry: switching on halves it and switching off doubles it. A
// repeated call with the same value would halve or double again, so call it only on a change.
void CMainFrame::SetComparisonMode(BOOL on)
{
    m_bComparison = on ? TRUE : FALSE;
    ILivePreviewRole* preview = m_links.livePreview;
    ILiveOverlayRole* overlay = m_links.liveOverlay;
    IComparisonPaneRole* pane = m_links.comparisonPane;
    if (m_bComparison) {
        const QRect area = m_liveOverlay->geometry();
        // The live windows take the left half and the still the right. Halving rounds down: a
        // width of 901 gives 450 for each.
        const int half = area.width() / 2;
        m_livePreview->setGeometry(area.left(), area.top(), half, area.height());
        m_liveOverlay->setGeometry(area.left(), area.top(), half, area.height());
        m_comparisonPane->setGeometry(area.left() + half, area.top(), half, area.height());
        // The picture is opened before the zoom is set, so that the scale or the fit below applies
        // to it.
        if (pane) pane->OpenSelectedListImage();
        float zoom = LivePreviewZoom();
        // A running preview sets the scale and the still follows it. With the preview stopped the
        // still is fitted on its own, and its zoom goes to the label.
        if (PreviewRunning() && preview) {
            preview->ZoomFit();
            if (overlay) overlay->ZoomFit();
            zoom = preview->GetZoom();
            if (pane) pane->SetZoom(zoom);
        } else if (pane) {
            pane->FitToWindow();
            zoom = pane->GetZoom();
        }
        if (m_links.liveToolBar) m_links.liveToolBar->SetZoomText(zoom);
        // The layer list is refreshed after the measurements are gone so that it does not go on
        // listing them.
        Engine().ClearMeasurements();
        if (IImagePageHost* image = ImagePageHost()) image->RefreshLayerList();
        m_comparisonPane->show();
        if (m_links.measurePalette) m_links.measurePalette->DisableTools();
    } else {
        m_comparisonPane->hide();
        const QRect area = m_livePreview->geometry();
        // Undoes the halving, with one pixel for the rounding: 450 becomes 901 again.
        const int w = 2 * area.width() + 1;
        m_livePreview->setGeometry(area.left(), area.top(), w, area.height());
        m_liveOverlay->setGeometry(area.left(), area.top(), w, area.height());
        if (PreviewRunning() && preview) {
            preview->ZoomFit();
            if (overlay) overlay->ZoomFit();
            // The fit is worked out for the new width first; then the zoom is applied, the
            // overlay's scrolling adjusted and both windows repainted.
            preview->ApplyZoom();
            if (overlay) overlay->UpdateScrollForImage();
            preview->Invalidate();
            if (overlay) overlay->Invalidate();
            if (m_links.liveToolBar) m_links.liveToolBar->SetZoomText(preview->GetZoom());
        }
        if (m_links.measurePalette) m_links.measurePalette->UpdateControlStates();
    }
    update();
}

void CMainFrame::ShowMultiImageView(BOOL on)
{
    m_bMultiImage = on ? TRUE : FALSE;
    m_multiImage->setVisible(m_bMultiImage);
    m_multiImage->update();
    if (auto* multi = qobject_cast<CMultiImageViewDlg*>(m_multiImage)) multi->LayoutPanes();
}

// ---------------------------------------------------------------------------
// Camera list and hot plug

void CMainFrame::RefreshCameraList()
{
    CameraMgrParameter mgr;
    OscuraGetMgrParameter(&mgr);
    CameraInfo info;
    OscuraGetParameterInfo(&info, 1);
    const QString displayName = info.displayName;

    int count = 0;
    OscuGetCameraCount(&count);

    CSkinComboBox* combo = m_caption->CameraCombo();
    CSkinEdit* name = m_caption->DeviceName();
    if (count >= 1) {
        name->setText(displayName);
        combo->ResetContent();
        // No entries are added here: the emptied combo's handle goes to the camera library
        // instead.
        OscuRegisterCamera(combo->GetSafeHwnd());
        combo->update();
        combo->show();
        name->hide();
    } else {
        // With no camera the name is a fixed text from the string table; otherwise it is the
        // display name the library gave.
        const QString text = (info.modelId == -1 || mgr.cameraType == CAMERA_TYPE_NONE) ? LumiqoString(61462) : displayName;
        name->setText(text);
        combo->ResetContent();
        combo->AddString(text);
        // The hidden combo still gets one selected entry, so GetCurSel, which OnCameraRemoved
        // compares with, gives index 0.
        combo->SetCurSel(0);
        combo->update();
        combo->hide();
        name->show();
    }
    m_caption->update();
    m_caption->UpdateCameraState();
}

void CMainFrame::RefreshCameraPanels()
{
    if (m_links.mainControl) {
        m_links.mainControl->UpdateControlStates();
        m_links.mainControl->FillResolutionLists();
    }
    // A camera that arrives after a start without one must enable Play and Video.
    if (ICapturePageHost* page = CapturePageHost()) {
        CapturePanels& panels = page->Panels();
        if (panels.fileSave) panels.fileSave.role->UpdateButtonStates();
        if (panels.previewControl) panels.previewControl.role->UpdateControlStates();
    }
    if (IImagePageHost* image = ImagePageHost()) image->RefreshPanels();
    if (m_links.liveToolBar) m_links.liveToolBar->UpdateControlStates();
}

// An unknown device (-1) is not a camera of ours. A camera that arrives while
// another one is previewing never replaces it.
LRESULT CMainFrame::OnCameraArrived(WPARAM wParam, LPARAM lParam)
{
    const int value = SignedParam(wParam);
    if (value == -1) return 1;
    // A nonzero lParam means only the list has changed. With zero, value goes to OscuSetCamera,
    // and the list is read again afterwards so that it shows the camera just set.
    if (lParam != 0) {
        RefreshCameraList();
    } else {
        if (PreviewRunning()) return 1;
        OscuSetCamera(value);
        RefreshCameraList();
    }
    RefreshCameraPanels();
    return 1;
}

// A removal acts only when it concerns the current camera: lParam 1 carries a list
// index (compared with the camera chosen in the combo), lParam 0 a camera type
// (compared with the manager's).
LRESULT CMainFrame::OnCameraRemoved(WPARAM wParam, LPARAM lParam)
{
    const int value = SignedParam(wParam);
    if (value == -1) return 1;
    if (lParam != 0) {
        if (value != m_caption->CameraCombo()->GetCurSel()) {
            RefreshCameraList(); // another listed camera went away
            return 1;
        }
        // Posted and not called, so the panel acts after this handler has returned. The 1 or 0 in
        // wParam tells it which kind of removal was matched.
        PostMessage(m_links.mainControlWnd, WM_CAMERA_REMOVED, 1, 0);
        return 1;
    }
    CameraMgrParameter mgr;
    OscuraGetMgrParameter(&mgr);
    if (value == mgr.cameraType) PostMessage(m_links.mainControlWnd, WM_CAMERA_REMOVED, 0, 0);
    return 1;
}

LRESULT CMainFrame::OnHotKey(int id)
{
    // Shortcut, global key and WM_HOTKEY all end here. The key is only translated into a request
    // posted to the file-save panel; an unknown id returns 1 and posts nothing.
    UINT message = 0;
    switch (id) {
    case HOTKEY_CAPTURE: message = WM_CAPTURE_REQUEST; break;
    case HOTKEY_RECORD_START: message = WM_RECORD_START_REQUEST; break;
    case HOTKEY_RECORD_STOP: message = WM_RECORD_STOP_REQUEST; break;
    default: return 1;
    }
    PostMessage(m_links.fileSavePanelWnd, message, 0, 0);
    return 0;
}

// ---------------------------------------------------------------------------
// Messages

LRESULT CMainFrame::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE:
        // Goes through closeEvent, so a WM_CLOSE waits for the camera library like any other
        // close.
        close();
        return 0;
    case WM_SIZE:
        RecalcFrameLayout();
        return 0;
    case WM_DEVICECHANGE:
        return m_pDeviceListener ? m_pDeviceListener->OnDeviceChange(static_cast<UINT>(wParam), static_cast<std::uintptr_t>(lParam)) : 0;
    case WM_CAMERA_ARRIVED:
        return OnCameraArrived(wParam, lParam);
    case WM_CAMERA_REMOVED:
        return OnCameraRemoved(wParam, lParam);
    case WM_PRINT_DLG_CLOSED:
        // The frame deletes the dialog itself; the message means it is finished with.
        if (m_pPrintDlg) delete m_pPrintDlg.data();
        m_pPrintDlg = nullptr;
        m_printDlgWnd = nullptr;
        return 0;
    case WM_HOTKEY:
        return OnHotKey(static_cast<int>(wParam));
    // TogglePreview would start a stopped preview, so the running state must be tested before it
    // is called. Other power events are only answered with 1.
    case WM_POWERBROADCAST:
        // Back from standby a running preview is stopped through the one Play/Stop
        // operation, so the panels show it stopped.
        if (wParam == PBT_APMRESUMEAUTOMATIC && PreviewRunning() && m_links.mainControl) m_links.mainControl->TogglePreview();
        return 1;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------
// Close

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // A later close of a frame already taken down is simply accepted.
    if (m_closeFinished) {
        event->accept();
        return;
    }
    // A deferred close is already waiting for the library.
    if (IsTimerActive(TIMER_CLOSE_RETRY)) {
        event->ignore();
        return;
    }
    // Only a running preview has to be shut down through OscuraUnInit first. If the library is
    // busy, this close is refused and the timer tries again; any other result counts as done.
    if (!m_uninitDone && PreviewRunning()) {
        if (OscuraUnInit() == OSCU_BUSY) {
            SetTimer(TIMER_CLOSE_RETRY, kCloseRetryMs);
            event->ignore();
            return;
        }
        m_uninitDone = true;
    }
    FinishClose();
    event->accept();
}

void CMainFrame::OnTimer(UINT_PTR id)
{
    if (id != TIMER_CLOSE_RETRY) return;
    if (OscuraUnInit() == OSCU_BUSY) return;
    // The timer must stop and m_uninitDone must be set before close(): closeEvent refuses while
    // the timer is active, and without the flag it could call OscuraUnInit a second time.
    KillTimer(TIMER_CLOSE_RETRY);
    m_uninitDone = true;
    close();
}

void CMainFrame::FinishClose()
{
    if (m_closeFinished) return;
    // Workers and the device listener stop first and the panes go next, so none of them is still
    // at work when the camera manager is shut down.
    StopWorkers();
    if (m_pDeviceListener) {
        m_pDeviceListener->Unregister();
        m_pDeviceListener.reset();
    }
    if (auto* multi = qobject_cast<CMultiImageViewDlg*>(m_multiImage)) multi->DestroyPanes();
    OscuraMgrUninitialize();
    UnregisterHotKeys();
    m_closeFinished = true;
}
