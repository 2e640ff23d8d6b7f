/*
 * Shows one folder's files as a strip of thumbnails and turns clicks, hovering and deletion into
 * opened documents and status text. Opening a folder hands it to the list and waits a limited time
 * for the listing; if that runs out, a pending flag is left for ContinueOpenPath, which the list
 * calls. The framed picture is looked up again by path in UpdateCurrentPicture, and OnCustomDraw
 * draws the frame from the index kept there. At the start the first picture is decoded on a thread
 * whose result returns by a queued call and counts only while the document's open serial is
 * unchanged.
 */
#include "ThumbnailBar.h"

#include "DocumentOpener.h"
#include "MainFrame.h"
#include "ManageView.h"
#include "VantiroDoc.h"

#include "app/PageHosts.h"
#include "app/ShellEngine.h"
#include "app/ShellMessages.h"

#include "Oscura.h"

#include "engine/FileTypes.h"

#include "skin/SkinCommon.h"
#include "skin/SkinFrameControls.h"
#include "skin/SkinMenu.h"

#include "platform/Paths.h"
#include "platform/SkinResources.h"
#include "platform/ThreadName.h"
#include "platform/StringTable.h"
#include "platform/UiServices.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QScopedValueRollback>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>

#include <condition_variable>
#include <mutex>

namespace {

const QColor kClientGround(149, 149, 149);
const QColor kStatusGround(189, 189, 189);
const QColor kCurrentFrame(213, 213, 213);

// A file the trash refused keeps its entry; the user is told which.
const char* const kTrashRefusedText = "These files could not be moved to the trash:\n%1";

// The wait cursor while a click is handled, the arrow again on every way out.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Judged by the file name alone, so a file that is already gone still has its type; OnClick relies
// on this and checks for existence separately.
int TypeOf(const QString& path)
{
    return GetImageTypeFromFileName(FileNameOf(path));
}

// Type 0, a name of no known type, is no picture either. OpenFirstPicture opens an empty document
// when the first entry fails this test.
bool IsStillPicture(const QString& path)
{
    const int type = TypeOf(path);
    return type != 0 && type != IMAGE_TYPE_AVI && type != IMAGE_TYPE_RAW;
}

// The hold tests put on the start's first-picture decode.
std::mutex g_startHoldMutex;
// Wakes the decode thread for two reasons: the hold was lifted, or the strip is closing.
std::condition_variable g_startHoldCv;
bool g_startHold = false; // guarded by g_startHoldMutex

bool PreviewRunning()
{
    CameraMgrParameter mgr;
    OscuraGetMgrParameter(&mgr);
    return mgr.runState == RUN_STATE_PLAYING;
}

// The fallback keeps the layout usable when the bitmap cannot be loaded, as an empty image would
// give the buttons no size.
QSize BitmapSize(int id, QSize fallback)
{
    const QImage image = LoadSkinBitmap(id);
    return image.isNull() ? fallback : image.size();
}

} // namespace

// ---------------------------------------------------------------------------
// CImageListView

CImageListView::CImageListView(CMainFrame* frame, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("imageListView"));
    m_bar = new CThumbnailBar(frame, this);
    m_bar->show();
}

// The bar sits in no layout, so it follows the size of this view only through this call.
void CImageListView::resizeEvent(QResizeEvent*)
{
    m_bar->setGeometry(rect());
}

// ---------------------------------------------------------------------------
// CThumbnailBar: creation and layout

CThumbnailBar::CThumbnailBar(CMainFrame* frame, QWidget* parent, int decoders)
    : CPanelDialog(parent, QStringLiteral("Microsoft Sans Serif"), 8), m_frame(frame)
{
    setObjectName(QStringLiteral("thumbnailBar"));
    SetTemplateSize(187, 67);
    // Without tracking, Qt reports moves only while a button is held, and plain hovering would
    // never arm the leave handling of OnMouseMove.
    setMouseTracking(true);
    OnInitDialog(decoders);
}

CThumbnailBar::~CThumbnailBar()
{
    m_bClosing.store(true); // a held decode gives up
    // The thread holds a pointer to this object, so it has to end before any member goes. A result
    // already queued is dropped by Qt together with the receiver.
    JoinStartDecoder();
    // The list reports to this window's handle, so its workers stop before the handle is
    // destroyed.
    m_list->StopWorkers();
    DestroyWindowHandle();
}

void CThumbnailBar::OnInitDialog(int decoders)
{
    const QSize a = BitmapSize(717, QSize(25, 21));
    m_btnExpand = new CSkinButton(this);
    m_btnExpand->Create(QString(), BS_PUSHBUTTON | WS_VISIBLE, RECT{0, 0, a.width(), a.height()}, this, IDC_EXPAND);
    m_btnExpand->SetBitmaps(717, 715, 716, 721, 0, 0, SKIN_DRAW_STRETCH, 0, 0);
    connect(m_btnExpand, &QAbstractButton::clicked, this, [this] { OnExpand(); });

    m_btnCollapse = new CSkinButton(this);
    m_btnCollapse->Create(QString(), BS_PUSHBUTTON | WS_VISIBLE, RECT{0, 0, 20, 20}, this, IDC_COLLAPSE);
    m_btnCollapse->SetBitmaps(722, 723, 725, 724, 0, 0, SKIN_DRAW_STRETCH, 0, 0);
    connect(m_btnCollapse, &QAbstractButton::clicked, this, [this] { OnCollapse(); });

    // Page buttons of the template: laid out, never shown.
    const QSize b = BitmapSize(711, QSize(25, 8));
    m_btnPagePrev = new CSkinButton(this);
    m_btnPagePrev->Create(QString(), BS_PUSHBUTTON, RECT{0, 0, b.width(), b.height()}, this, IDC_PAGE_PREV);
    m_btnPagePrev->SetBitmaps(711, 711, 711, 711, 0, 0, SKIN_DRAW_STRETCH, 0, 0);
    m_btnPagePrev->hide();
    m_btnPageNext = new CSkinButton(this);
    m_btnPageNext->Create(QString(), BS_PUSHBUTTON, RECT{0, 0, b.width(), b.height()}, this, IDC_PAGE_NEXT);
    m_btnPageNext->SetBitmaps(712, 712, 712, 712, 0, 0, SKIN_DRAW_STRETCH, 0, 0);
    m_btnPageNext->hide();

    m_status = new QLabel(this);
    SetDlgCtrlID(m_status, IDC_STATUS);
    // The label has no ground of its own: the band that paintEvent fills shows through behind the
    // text.
    m_status->setAttribute(Qt::WA_TranslucentBackground);
    m_status->setAutoFillBackground(false);
    m_status->setTextFormat(Qt::PlainText);
    // Mouse moves over the label go to the bar beneath it and so still reach mouseMoveEvent.
    m_status->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_progress = new QProgressBar(this);
    SetDlgCtrlID(m_progress, IDC_PROGRESS);
    m_progress->setTextVisible(false);

    m_list = new CThumbnailListCtrl(this, decoders);
    SetDlgCtrlID(m_list, CThumbnailListCtrl::IDC_LIST);
    m_list->setFont(font());
    // The item numbers passed to these handlers count from the start of the shown page. Whoever
    // needs the entry in the whole listing adds GetPageStart(): item 3 on a page starting at 100
    // is entry 103. A negative item means none.
    CThumbnailListCtrl::ItemHandlers handlers;
    handlers.click = [this](int item) { OnClick(item); };
    handlers.doubleClick = [this](int item) { OnDoubleClick(item); };
    handlers.rightClick = [this](int item, const QPoint& pos) { OnRightClick(item, pos); };
    handlers.hotTrack = [this](int item) { OnHotTrack(item); };
    handlers.postPaint = [this](QPainter* p, int item, const QRect& icon) { OnCustomDraw(p, item, icon); };
    // Leaving the list counts as a move on the bar, so the bar's own leave event that follows
    // restores the status line even if the mouse never moved over the bar itself.
    handlers.mouseLeft = [this](const QPoint&) { OnMouseMove(); };
    m_list->SetItemHandlers(std::move(handlers));
    m_list->SetProgressBarHandler([this](BOOL show) { m_progress->setVisible(show); });
    // Picks up a folder or picture whose listing was not ready within the wait of OpenFolder or
    // FollowPicture.
    m_list->SetListingHandler([this] { ContinueOpenPath(); });
    m_list->InitImageList();
    m_list->show();

    m_btnExpand->show();
    m_btnCollapse->hide();

    m_menu = new CSkinMenu(nullptr, this);
    m_menu->SetTextColor(RGB(0, 0, 0));
    m_menu->SetBackColor(RGB(216, 220, 227));
    m_menu->SetHighlightColor(RGB(178, 183, 190));
    m_menu->SetHighlightTextColor(RGB(255, 255, 255));
    m_menu->AppendItem(MF_OWNERDRAW, ID_DELETE, LumiqoString(61479));
    connect(m_menu, &QMenu::triggered, this, [this](QAction* action) {
        // The menu choice travels as a command to this window, where OnWindowMessage passes
        // ID_DELETE on to OnDelete.
        SendMessage(GetSafeHwnd(), WM_COMMAND, CSkinMenu::CommandId(action), 0);
    });

    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    // From here on the list's WM_THUMB_PROGRESS messages have a receiver, OnThumbProgress.
    m_list->SetNotifyWnd(GetSafeHwnd());
    m_progress->hide();
    OnSize();
}

void CThumbnailBar::resizeEvent(QResizeEvent* event)
{
    CPanelDialog::resizeEvent(event);
    OnSize();
}

void CThumbnailBar::OnSize()
{
    // A resize that arrives before the first controls exist is ignored; OnInitDialog calls this
    // itself once all of them are built.
    if (!m_btnExpand || !m_btnCollapse || !m_status) return;
    const int w = width();
    const int h = height();
    const QSize a = BitmapSize(717, QSize(25, 21));
    const QSize b = BitmapSize(711, QSize(25, 8));
    m_btnPagePrev->setGeometry((w - b.width()) / 2, 5, b.width(), b.height());
    m_btnPageNext->setGeometry((w - b.width()) / 2, 5, b.width(), b.height());
    m_btnExpand->setGeometry(w - a.width() - 5, 5, a.width(), a.height());
    m_btnCollapse->setGeometry(w - a.width(), 5, a.width(), a.height());
    // The list lies between the two button columns. With 25 x 21 and 25 x 8 bitmaps and a bar of
    // 600 x 120 it starts at 40, 13 and measures 526 x 92, ending at 566, short of the expand
    // button at 570. A bar narrower than 74 gives width 0, not a negative one.
    m_list->setGeometry(a.width() + 15, b.height() + 5, std::max(0, w - 2 * a.width() - 24),
                        std::max(0, h - b.height() - 20));
    m_status->setGeometry(a.width() + 12, h - kStatusHeight, std::max(0, w - 2 * a.width() - 24), kStatusHeight);
    m_progress->setGeometry(w / 2, h - kStatusHeight, w / 2, kStatusHeight);
    m_progress->setValue(0);
    m_progress->show();
    const int n = m_list->GetCount();
    m_list->UpdateColumns();
    m_list->RefreshOnResize(n);
}

void CThumbnailBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), kClientGround);
    p.fillRect(QRect(0, height() - kStatusHeight, width(), kStatusHeight), kStatusGround);
}

// ---------------------------------------------------------------------------
// Messages

LRESULT CThumbnailBar::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_THUMB_PROGRESS:
        return OnThumbProgress(wParam, lParam);
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_EXPAND: OnExpand(); return 0;
        case IDC_COLLAPSE: OnCollapse(); return 0;
        case ID_DELETE: OnDelete(); return 0;
        default: break;
        }
        break;
    default:
        break;
    }
    return CPanelDialog::OnWindowMessage(message, wParam, lParam);
}

// Whole percent, rounded down: 3 of 8 gives 37. The product is taken in 64 bits so that large
// counts do not overflow. With a total of 0 nothing is divided, and a done count of 0 then equals
// it and hides the bar.
LRESULT CThumbnailBar::OnThumbProgress(WPARAM done, LPARAM total)
{
    const qint64 t = static_cast<qint64>(total);
    if (t > 0) m_progress->setValue(static_cast<int>(static_cast<qint64>(done) * 100 / t));
    if (static_cast<qint64>(done) == t) m_progress->hide();
    return 0;
}

void CThumbnailBar::OnExpand()
{
    m_list->SetStripExpanded(TRUE);
    // Posted, not sent: the frame lays itself out anew after this handler has returned, with the
    // list's expanded state already set.
    if (m_frame) PostMessage(m_frame->GetSafeHwnd(), WM_SIZE, 0, 0);
    m_list->Refresh();
    m_btnExpand->hide();
    m_btnCollapse->show();
}

// Reverse of OnExpand, also called by OnClick to fold an expanded strip once a thumbnail has been
// picked.
void CThumbnailBar::OnCollapse()
{
    m_list->SetStripExpanded(FALSE);
    if (m_frame) PostMessage(m_frame->GetSafeHwnd(), WM_SIZE, 0, 0);
    m_list->Refresh();
    m_btnExpand->show();
    m_btnCollapse->hide();
}

// ---------------------------------------------------------------------------
// What the strip reaches through the frame

int CThumbnailBar::CurrentTab() const
{
    // Gives -1 without a frame or pane, so callers can compare the tab without a null check of
    // their own.
    CManageView* pane = m_frame ? m_frame->GetManageView() : nullptr;
    return pane ? pane->TabCtrl()->GetCurSel() : -1;
}

CVantiroDoc* CThumbnailBar::Document() const
{
    return m_frame ? m_frame->GetActiveDocument() : nullptr;
}

const ShellLinks* CThumbnailBar::Links() const
{
    // Points into the frame, which keeps ownership; null without a frame, so each caller tests it.
    return m_frame ? &m_frame->Links() : nullptr;
}

void CThumbnailBar::SetStatus(const QString& text)
{
    m_status->setText(text);
    // The label is transparent, so the band beneath it is repainted along with the new text.
    update(0, height() - kStatusHeight, width(), kStatusHeight);
}

void CThumbnailBar::PostListChanged()
{
    if (const ShellLinks* links = Links()) PostMessage(links->combinePanelWnd, WM_IMAGE_LIST_CHANGED, 0, 0);
}

// ---------------------------------------------------------------------------
// Folder and current picture

BOOL CThumbnailBar::OpenPath(const QString& folder)
{
    return OpenFolder(folder, false);
}

BOOL CThumbnailBar::OpenPathAtStart(const QString& folder)
{
    return OpenFolder(folder, true);
}

// Needs a frame, its pane and a document, else nothing changes and the result is FALSE. FALSE also
// comes back when the listing is late, although a picture may still open then. At the start TRUE
// can mean that the picture is only being decoded.
BOOL CThumbnailBar::OpenFolder(const QString& folder, bool atStart)
{
    if (!m_frame || !m_frame->GetManageView() || !Document()) return FALSE;
    m_progress->show();
    m_bOpenPending = false;
    // Kept in a member because the listing may come in long after this call; OpenFirstPicture
    // takes it and resets it.
    m_bStartOpen = atStart;
    m_strStartPicture.clear(); // a start picture still being decoded is not wanted now
    m_list->SetFolder(folder, TRUE);
    // A large or slow folder does not hold the window up: the first picture opens
    // when its listing comes in.
    if (!m_list->WaitForListing(CThumbnailListCtrl::kListingWaitMs)) {
        m_bOpenPending = true;
        RefreshList();
        return FALSE;
    }
    RefreshList();
    return OpenFirstPicture();
}

// Frames a picture that is already open and opens nothing itself. The folder is set anew only when
// the picture lies outside the one shown.
void CThumbnailBar::FollowPicture(const QString& path)
{
    if (path.isEmpty()) return;
    // The picture being followed wins over a first picture still waiting for its listing.
    m_bOpenPending = false;
    m_bFollowPending = false;
    const QString folder = QFileInfo(path).absolutePath();
    // Both sides are cleaned, so /data/run/ and /data/run count as one folder and it is not listed
    // again.
    if (QDir::cleanPath(m_list->GetFolder()) != QDir::cleanPath(folder)) {
        m_progress->show();
        m_list->SetFolder(folder, TRUE);
        // The Browse page's Path names the folder the strip shows.
        if (const ShellLinks* links = Links(); links && links->imageFolderPanel)
            links->imageFolderPanel->SetFolderText(m_list->GetFolder());
    }
    // A listing still on its way (a large or slow folder) frames the picture when in.
    if (!m_list->WaitForListing(CThumbnailListCtrl::kListingWaitMs)) {
        // The path is not stored: ContinueOpenPath asks the engine for its picture at that time
        // and calls this method again.
        m_bFollowPending = true;
        return;
    }
    const int index = m_list->Model()->Find(QDir::cleanPath(path));
    // The document's index changes only when the picture is found, so -1 is never written to it.
    if (index >= 0)
        if (CVantiroDoc* doc = Document()) doc->m_nFileIndex = index;
    RefreshList();
}

void CThumbnailBar::ContinueOpenPath()
{
    // A picture to follow goes before a folder's first picture; with neither pending, a finished
    // listing changes nothing here.
    if (m_bFollowPending) {
        FollowPicture(Engine().GetImagePath());
        return;
    }
    if (!m_bOpenPending) return;
    // Cleared before opening, so a further listing notice does not open the first picture a second
    // time.
    m_bOpenPending = false;
    RefreshList();
    OpenFirstPicture();
}

// Looks at the first entry alone. A folder listing clip.avi before a.jpg opens no picture, just as
// an empty folder does: the document is then opened with an empty name.
BOOL CThumbnailBar::OpenFirstPicture()
{
    CVantiroDoc* doc = Document();
    if (!doc) return FALSE;
    QStringList paths;
    m_list->GetFileList(paths);
    BOOL opened = FALSE;
    // Taken and reset even when no still picture comes first, so that a later folder is not
    // mistaken for the one of the start.
    const bool atStart = std::exchange(m_bStartOpen, false);
    if (!paths.isEmpty() && IsStillPicture(paths.first())) {
        if (atStart) {
            // The view is repainted later by OnStartPictureDecoded, as there is nothing new to
            // show yet.
            OpenFirstPictureLater(paths.first());
            return TRUE;
        }
        doc->OnOpenDocument(paths.first(), OpenSource::FolderFirstPicture);
        UpdateCurrentPicture(FALSE);
        opened = TRUE;
    } else {
        doc->OnOpenDocument(QString());
        UpdateCurrentPicture(FALSE); // no frame and no name left on a picture gone
    }
    if (QWidget* view = m_frame->ImageView()) view->update();
    return opened;
}

// The hold is global to the process, and it stops only a decode that has not yet passed its wait.
void CThumbnailBar::HoldStartPictureDecode(bool hold)
{
    std::lock_guard<std::mutex> lock(g_startHoldMutex);
    g_startHold = hold;
    g_startHoldCv.notify_all();
}

// Decodes on a thread of its own and leaves opening the document to OnStartPictureDecoded. The
// thread reads no member but m_bClosing; the path goes along as a copy.
void CThumbnailBar::OpenFirstPictureLater(const QString& path)
{
    // Assigning to a std::thread that is still joinable ends the program, so an earlier one is
    // joined first.
    JoinStartDecoder();
    CVantiroDoc* doc = Document();
    if (!doc) return;
    m_strStartPicture = path;
    // The serial at this moment is the yardstick: if it differs when the decode is done, something
    // else was opened in between.
    m_nStartOpenSerial = doc->OpenSerial();
    try {
        m_startDecoder = std::thread([this, path] {
            SetThreadName("start-picture");
            {
                std::unique_lock<std::mutex> lock(g_startHoldMutex);
                g_startHoldCv.wait(lock, [this] { return !g_startHold || m_bClosing.load(); });
            }
            // The wait also ends on closing, and then no decode may start, since the destructor is
            // waiting for this thread.
            if (m_bClosing.load()) return;
            const bool decoded = Engine().DecodeAhead(path);
            // The queued call runs on the bar's own thread, where the document and widgets may be
            // touched.
            QMetaObject::invokeMethod(this, [this, decoded] { OnStartPictureDecoded(decoded); }, Qt::QueuedConnection);
        });
    } catch (const std::system_error&) {
        // No thread to be had: the open decodes the picture itself.
        m_strStartPicture.clear();
        doc->OnOpenDocument(path, OpenSource::FolderFirstPicture);
        UpdateCurrentPicture(FALSE);
    }
}

void CThumbnailBar::OnStartPictureDecoded(bool decoded)
{
    // The thread ends by queuing this call; joining it leaves m_startDecoder free to be assigned
    // again.
    JoinStartDecoder();
    const QString path = std::exchange(m_strStartPicture, QString());
    CVantiroDoc* doc = Document();
    // Another folder or picture was opened meanwhile: that one stays, and the
    // decode is not kept.
    if (path.isEmpty() || !doc || doc->OpenSerial() != m_nStartOpenSerial) {
        // An empty path makes the engine let go of the picture decoded ahead. This happens, for
        // example, when the serial was 4 at the start of the decode and is 5 now.
        Engine().DecodeAhead(QString());
        return;
    }
    if (doc->ShowsQuietOpen()) {
        // The live view started first and the engine holds its measuring canvas,
        // which stays: the picture is the one the picture tabs open, as when it was
        // opened before the live view. One that does not decode is not.
        Engine().DecodeAhead(QString());
        if (decoded) doc->RememberOpened(path);
        return;
    }
    // Reached after a failed decode too: the open is made either way and deals with the file
    // itself.
    doc->OnOpenDocument(path, OpenSource::FolderFirstPicture);
    UpdateCurrentPicture(FALSE);
    if (QWidget* view = m_frame ? m_frame->ImageView() : nullptr) view->update();
}

void CThumbnailBar::JoinStartDecoder()
{
    if (!m_startDecoder.joinable()) return;
    {
        // m_bClosing is not guarded by the mutex. Taking the lock for the notice ensures that the
        // thread either has yet to test the flag or is already asleep and gets woken; otherwise
        // the notice could fall between its test and its sleep and be lost.
        std::lock_guard<std::mutex> lock(g_startHoldMutex);
        g_startHoldCv.notify_all();
    }
    m_startDecoder.join();
}

// Tells the combine panel of the change and moves the frame with force, so that it is right on the
// Capture tab too.
void CThumbnailBar::RefreshList()
{
    PostListChanged();
    UpdateCurrentPicture(TRUE);
    m_list->viewport()->update();
}

QString CThumbnailBar::CurrentPicturePath() const
{
    const CVantiroDoc* doc = Document();
    // During a quiet open the engine holds the measuring canvas, so its path is not the picture's;
    // the frame remembers the one opened.
    if (doc && doc->ShowsQuietOpen() && m_frame) return m_frame->m_strOpenedPath;
    return Engine().GetImagePath();
}

void CThumbnailBar::UpdateCurrentPicture(BOOL force)
{
    // Without force the Capture tab only loses its status text; the frame and the selection stay
    // as they are.
    if (CurrentTab() == TAB_CAPTURE && !force) {
        SetStatus(QString());
        return;
    }
    // Found by its path every time: a picture added before it (a capture) moves it
    // on, and one no longer listed or none at all leaves no frame on another one.
    const QString current = CurrentPicturePath();
    // Case kept and compared exactly: A.jpg and a.jpg are two pictures.
    const int index = current.isEmpty() ? -1 : m_list->Model()->Find(QDir::cleanPath(current));
    // Index into the whole listing, or -1 for no frame; OnCustomDraw compares it with the item
    // plus the page start.
    const int previous = std::exchange(m_nCurrentIndex, index);
    const int pageStart = m_list->GetPageStart();
    m_list->SetHotItem(index >= 0 ? index - pageStart : -1);
    // Both values are put in by one arg call, so a file name that itself contains %1 is shown
    // unchanged.
    SetStatus(current.isEmpty() ? QString() : QStringLiteral(" %1%2").arg(LumiqoString(61528), FileNameOf(current)));
    // One picture looks current: a selection left from an earlier click goes when
    // another picture is framed (a click's own selection, several pictures too, stands).
    if (index != previous && !m_bClickOpening)
        for (int item : m_list->SelectedItems()) m_list->SetItemSelected(item, false);
    // The frame moves: the old one disappears, the new one is drawn.
    const QRect old = m_list->GetIconRect(previous - pageStart);
    if (old.isValid()) m_list->viewport()->update(old.adjusted(-2, 0, 0, 0));
    const QRect now = m_list->GetIconRect(index - pageStart);
    if (now.isValid()) m_list->viewport()->update(now.adjusted(-2, 0, 0, 0));
}

void CThumbnailBar::OnCustomDraw(QPainter* painter, int item, const QRect& iconRect)
{
    // Called for the items being painted; just the one holding the current picture goes on to draw
    // the frame.
    if (item + m_list->GetPageStart() != m_nCurrentIndex) return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(kCurrentFrame, 2));
    painter->setBrush(Qt::NoBrush);
    // The top edge lies 5 pixels below the icon's top, while the other three sides follow the
    // icon's edges.
    painter->drawRoundedRect(QRectF(iconRect.adjusted(0, 5, 0, 0)), 7.5, 7.5);
    painter->restore();
}

// ---------------------------------------------------------------------------
// Mouse

void CThumbnailBar::OnHotTrack(int item)
{
    const QString path = item >= 0 ? m_list->GetPathAt(m_list->GetPageStart() + item) : QString();
    // Hovering shows the full path. Off the items or on the Capture tab the normal text returns,
    // which on that tab is empty.
    if (!path.isEmpty() && CurrentTab() != TAB_CAPTURE) SetStatus(path);
    else UpdateCurrentPicture(FALSE);
}

void CThumbnailBar::mouseMoveEvent(QMouseEvent* event)
{
    OnMouseMove();
    CPanelDialog::mouseMoveEvent(event);
}

void CThumbnailBar::leaveEvent(QEvent* event)
{
    CPanelDialog::leaveEvent(event);
    if (m_bLeaveTracking) OnMouseLeave();
}

void CThumbnailBar::OnMouseMove()
{
    // The leave that follows restores the status line once.
    m_bLeaveTracking = TRUE;
}

void CThumbnailBar::OnMouseLeave()
{
    m_bLeaveTracking = FALSE;
    UpdateCurrentPicture(FALSE);
}

// Sorts a click by type: raw files get a message, videos are started, pictures open in the
// document or, on the Capture tab, go through ShowOnCaptureTab. The early returns skip the final
// repaint and leave an expanded strip open.
void CThumbnailBar::OnClick(int item)
{
    if (item < 0) return;
    QStringList paths;
    {
        WaitCursor wait;
        m_bOpenPending = false; // the user's choice wins over a folder's first picture
        m_list->GetFileList(paths);
        const int index = m_list->GetPageStart() + item;
        // The item comes from what is on screen, while the list may hold fewer files by now.
        if (index >= paths.size()) return;
        const QString p = paths[index];
        const int type = TypeOf(p);

        if (type == IMAGE_TYPE_RAW) {
            m_list->SetItemSelected(item, false);
            AfxMessageBox(61489, MB_OK);
            return;
        }
        if (type == IMAGE_TYPE_AVI) {
            if (!QFileInfo::exists(p)) OnMissingFile();
            else StartVideo(p);
            return;
        }
        // Noted before OnMissingFile, which sets the folder again; index and path below still
        // belong to the earlier listing.
        const bool missing = !QFileInfo::exists(p);
        if (missing) OnMissingFile();
        // On the Capture tab the choice between the live view and the picture follows
        // a missing file too; the missing file itself is not opened.
        if (CurrentTab() == TAB_CAPTURE) {
            ShowOnCaptureTab(index, p, !missing);
        } else if (CVantiroDoc* doc = missing ? nullptr : Document()) {
            doc->m_nFileIndex = index;
            // While this is set, UpdateCurrentPicture leaves the selection alone, so the click's
            // own selection stands. The old value returns at the end of the block, whichever way
            // it is left.
            const QScopedValueRollback<bool> clicking(m_bClickOpening, true);
            doc->OnOpenDocument(p, OpenSource::ThumbnailPick);
            UpdateCurrentPicture(TRUE);
        }
    }
    m_list->viewport()->update();
    if (m_list->IsStripExpanded()) OnCollapse();
}

void CThumbnailBar::ShowOnCaptureTab(int index, const QString& path, bool exists)
{
    const ShellLinks* links = Links();
    // In comparison mode nothing is asked and the document stays as it is.
    if (m_frame && m_frame->IsComparisonMode()) {
        // Beside the live video: the comparison pane alone shows it.
        IComparisonPaneRole* pane = links ? links->comparisonPane : nullptr;
        if (!pane) return;
        pane->OpenImageFile(path, 0);
        // A running preview lends the pane its zoom, so that both sides show the same scale;
        // without one the picture is fitted to the pane.
        if (PreviewRunning()) pane->SetZoom(m_frame->LivePreviewZoom());
        else pane->FitToWindow();
        // The zoom is read back from the pane, because after fitting only the pane knows the
        // value.
        if (links->liveToolBar) links->liveToolBar->SetZoomText(pane->GetZoom());
        return;
    }
    const int answer = ShowMessageBox(LumiqoString(61487), LumiqoString(61488), MB_YESNO | MB_ICONQUESTION);
    if (answer != IDYES) return; // the live view and its measuring canvas stay
    // For a missing file no document is opened, but after a Yes the switch to the image work below
    // still takes place.
    if (CVantiroDoc* doc = exists ? Document() : nullptr) {
        doc->m_nFileIndex = index;
        const QScopedValueRollback<bool> clicking(m_bClickOpening, true);
        doc->OnOpenDocument(path, OpenSource::ThumbnailPick);
        UpdateCurrentPicture(TRUE);
    }
    SwitchToImageWork();
}

// Swaps the live view's widgets for those of the image work, then resets measuring. Without a pane
// nothing happens at all.
void CThumbnailBar::SwitchToImageWork()
{
    CManageView* pane = m_frame ? m_frame->GetManageView() : nullptr;
    if (!pane) return;
    pane->TabCtrl()->SetCurSel(TAB_IMAGE);
    pane->TabCtrl()->update();
    if (CFixedSplitterWnd* topRight = m_frame->TopRightSplitter()) topRight->show();
    m_frame->LivePreview()->hide();
    m_frame->LiveOverlay()->hide();
    m_frame->LiveToolBar()->hide();
    m_frame->ComparisonPane()->hide();
    if (QWidget* bar = m_frame->ImageToolBar()) bar->show();
    pane->Page(TAB_IMAGE)->show();
    pane->Page(TAB_BROWSE)->hide();
    pane->Page(TAB_CAPTURE)->hide();

    const ShellLinks& links = m_frame->Links();
    if (links.measurePalette) {
        links.measurePalette->UpdateControlStates();
        links.measurePalette->SyncToolButtons();
    }
    ShellEngine& engine = Engine();
    engine.ClearMeasurements();
    // The target is changed before it is invalidated, so the redraw concerns the picture view and
    // no longer the live one.
    engine.SetMeasureTarget(MEASURE_TARGET_VIEW);
    engine.InvalidateMeasureTarget();
    m_frame->LivePreview()->update();
    // Comes after the measurements were cleared, so the list is filled from the engine's new
    // state.
    if (IImagePageHost* image = m_frame->ImagePageHost()) image->RefreshLayerList();
}

void CThumbnailBar::OnDoubleClick(int item)
{
    if (item < 0) return;
    WaitCursor wait;
    const QString p = m_list->GetPathAt(m_list->GetPageStart() + item);
    if (TypeOf(p) != IMAGE_TYPE_AVI) return; // the click before opened it already
    m_list->SetItemSelected(item, false);
    // The click of this double-click started the video; it is not started twice.
    if (!QFileInfo::exists(p)) OnMissingFile();
}

void CThumbnailBar::StartVideo(const QString& path)
{
    OpenDocumentOrSay(path, 61511);
}

// Sets the strip's own folder once more so that the list can match the disk again. Item numbers
// taken before this call may no longer fit afterwards.
void CThumbnailBar::OnMissingFile()
{
    AfxMessageBox(61449, MB_OK);
    m_progress->show();
    m_list->SetFolder(m_list->GetFolder(), TRUE);
    UpdateCurrentPicture(TRUE);
}

void CThumbnailBar::OnRightClick(int item, const QPoint& globalPos)
{
    if (item < 0) return;
    // The menu opens without waiting for a choice. Its Delete works on the items selected at that
    // time, not on the item clicked here.
    m_menu->popup(globalPos);
}

// ---------------------------------------------------------------------------
// Delete

void CThumbnailBar::OnDelete()
{
    // The second button is the default, so pressing Enter by habit deletes nothing.
    if (ShowMessageBox(LumiqoString(61478), LumiqoString(61477), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;

    ShellEngine& engine = Engine();
    const QString current = engine.GetImagePath();
    // Cleaned once for the comparisons below. It stays empty when no picture is open, and an empty
    // key is never taken as a match.
    const QString currentKey = current.isEmpty() ? QString() : QDir::cleanPath(current);
    const int pageStart = m_list->GetPageStart();
    std::vector<int> items = m_list->SelectedItems();
    // Removing an entry moves up those behind it. With items 2 and 5 selected, 5 goes first and 2
    // keeps its number; the other way round, 5 would already name a different file.
    std::sort(items.rbegin(), items.rend()); // from the last to the first

    // Checked before anything goes: the combining holds the current picture.
    bool currentSelected = false;
    for (int item : items)
        currentSelected |= !currentKey.isEmpty() && QDir::cleanPath(m_list->GetPathAt(pageStart + item)) == currentKey;
    // The whole deletion is called off, not just the current picture's part, so no half of the
    // selection is gone when the message appears.
    if (currentSelected && engine.IsFluoCombineActive()) {
        AfxMessageBox(61546, MB_OK);
        return;
    }

    bool currentDeleted = false;
    QStringList refused;
    for (int item : items) {
        const QString q = m_list->GetPathAt(pageStart + item);
        // The note is named by the file's own time, read while the file is there.
        const QFileInfo info(q);
        // A file that no longer exists has no time to read and passes 0.
        const std::time_t modified = info.exists() ? static_cast<std::time_t>(info.lastModified().toSecsSinceEpoch()) : 0;
        // A refused file keeps its entry and its note, and the loop goes on with the others; the
        // names are reported together at the end.
        if (!m_list->RemoveAt(item, TRUE)) {
            refused << FileNameOf(q);
            continue;
        }
        engine.DeleteNoteOf(q, modified);
        if (!currentKey.isEmpty() && QDir::cleanPath(q) == currentKey) currentDeleted = true;
    }

    m_progress->show();
    m_list->Refresh();
    PostListChanged();
    if (!refused.isEmpty())
        ShowMessageBox(QString::fromLatin1(kTrashRefusedText).arg(refused.join(QLatin1Char('\n'))), AppTitle(),
                       MB_OK | MB_ICONWARNING);

    // Only when the open picture itself went is another one opened. The page goes back to the
    // start first, because the first picture, which is opened now, lies on it.
    if (currentDeleted) {
        m_list->SetPageStart(0);
        OpenFirstPicture();
    }
}
