/*
 * Shows a folder's pictures as a scrolling grid and keeps it in step with worker threads.
 * SetFolder empties the model and asks for a listing; ApplyListing turns the answer into entries
 * plus decode jobs, and ApplyResults puts the finished pictures into the model, both on the GUI
 * thread. Answers can arrive late, so a listing is matched by generation number and a picture by
 * entry id. Methods taking an "item" count rows from the model's page start, while those taking a
 * "position" or "index" count from the first entry.
 */
#include "ThumbnailListCtrl.h"

#include "FileDeleter.h"
#include "PictureNames.h"
#include "ThumbnailArt.h"

#include "app/ShellMessages.h"

#include "platform/Paths.h"
#include "platform/WindowRegistry.h"

#include <QCursor>
#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>

namespace {

// Also fills the cell of an unbuilt thumbnail, so that only its grey outline stands out from the
// list.
const QColor kListGround(149, 149, 149);
// Results taken per turn of the event loop, so a burst never stalls the window.
constexpr size_t kResultsPerTurn = 128;

} // namespace

// Paints one item: the thumbnail (an empty cell until it is built), the file name
// under it, selection and hot item, then the owner's post-paint step.
class CThumbnailDelegate : public QStyledItemDelegate {
public:
    explicit CThumbnailDelegate(CThumbnailListCtrl* list) : QStyledItemDelegate(list), m_list(list) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        // Must agree with the grid size set in the list's constructor, which UpdateVisiblePriority
        // uses to work out the rows on screen.
        return QSize(CThumbnailListCtrl::kColumnWidth, CThumbnailListCtrl::kRowHeight);
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int item = index.row();
        const QRect cell = option.rect;
        // Centred across the cell and 4 pixels down: a 100-wide picture in a 140-wide cell starts
        // 20 pixels in. GetPictureRect repeats this formula for callers outside painting, so the
        // two have to change together.
        const QRect pic(cell.x() + (cell.width() - kThumbWidth) / 2, cell.y() + 4, kThumbWidth, kThumbHeight);
        const QImage picture = index.data(CThumbnailModel::PictureRole).value<QImage>();
        p->save();
        if (picture.isNull()) {
            p->fillRect(pic, kListGround);
            p->setPen(QColor(170, 170, 170));
            // drawRect puts its right and bottom lines one pixel outside the rectangle given,
            // hence the shrink by one to keep the outline inside the picture area.
            p->drawRect(pic.adjusted(0, 0, -1, -1));
        } else {
            p->drawImage(pic.topLeft(), picture);
        }
        const bool selected = option.state & QStyle::State_Selected;
        // Partly transparent, so the picture still shows through the selection tint.
        if (selected) p->fillRect(pic, QColor(51, 153, 255, 90));

        QFont font = option.font;
        font.setUnderline(item == m_list->GetHotItem());
        p->setFont(font);
        // In a cell 112 high the picture ends at y + 83, so the text runs from y + 86 to the
        // cell's last line, y + 111, which is 26 pixels.
        const QRect textArea(cell.x() + 2, pic.bottom() + 3, cell.width() - 4, cell.bottom() - pic.bottom() - 2);
        // Cutting in the middle keeps both the start of a long name and its extension readable.
        const QString text =
            option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideMiddle, textArea.width());
        // Measured from the shortened text, so the selection bar hugs the name instead of filling
        // the whole width.
        const QRect textRect = p->boundingRect(textArea, Qt::AlignHCenter | Qt::AlignTop, text);
        if (selected) p->fillRect(textRect.adjusted(-2, 0, 2, 0), QColor(51, 153, 255));
        p->setPen(selected ? Qt::white : Qt::black);
        p->drawText(textArea, Qt::AlignHCenter | Qt::AlignTop, text);
        p->restore();

        // Called after restore, so the owner's step does not inherit the pen and underlined font
        // set above. The item passed is a row, not a position in the full list.
        if (m_list->m_handlers.postPaint) m_list->m_handlers.postPaint(p, item, IconRectOf(pic));
    }

    // The icon rectangle of a picture: the picture with a small margin.
    static QRect IconRectOf(const QRect& pic) { return pic.adjusted(-2, -4, 2, 2); }

private:
    CThumbnailListCtrl* m_list;
};

CThumbnailListCtrl::CThumbnailListCtrl(QWidget* parent, int decoders)
    : QListView(parent), m_model(new CThumbnailModel(this))
{
    setObjectName(QStringLiteral("thumbnailList"));
    // Icons in rows that wrap, laid out in batches so that thousands of items never
    // hold the window up (the list mode's layout of uniform items is the cheap one).
    setViewMode(QListView::ListMode);
    setMovement(QListView::Static);
    setLayoutMode(QListView::Batched);
    setBatchSize(kLayoutBatch);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    // Lets the view measure one item and use its size for all, which the delegate's constant size
    // hint makes valid.
    setUniformItemSizes(true);
    setGridSize(QSize(kColumnWidth, kRowHeight));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    // Without tracking, move events come only while a button is held, and hot tracking would not
    // work.
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, kListGround);
    pal.setColor(QPalette::Window, kListGround);
    pal.setColor(QPalette::Text, Qt::black);
    setPalette(pal);
    setItemDelegate(new CThumbnailDelegate(this));
    setModel(m_model);

    m_workers = std::make_unique<CThumbnailWorkers>(this, decoders);
    // Scrolling changes which rows are on screen, so the build order is worked out again.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { ScheduleVisibleUpdate(); });
}

CThumbnailListCtrl::~CThumbnailListCtrl()
{
    // Stopped before the members go, since the workers were given this object to report to.
    StopWorkers();
}

void CThumbnailListCtrl::StopWorkers()
{
    if (m_workers) m_workers->Stop();
}

void CThumbnailListCtrl::InitImageList()
{
    // Only records the folder and lists nothing. A later SetFolder for the same folder therefore
    // returns early unless it is forced.
    if (m_bImageListCreated) return;
    m_bImageListCreated = true;
    m_strFolder = GetCurrentDir() + QLatin1Char('/');
}

QString CThumbnailListCtrl::GetCurrentDir()
{
    return QDir::currentPath();
}

// ---------------------------------------------------------------------------
// Folder

void CThumbnailListCtrl::SetFolder(const QString& folder, BOOL force)
{
    // Both sides are cleaned, so "/a/b" and "/a/b/" count as the same folder.
    if (!force && QDir::cleanPath(folder) == QDir::cleanPath(m_strFolder)) {
        // Nothing to list again: a progress bar just shown ends with what is built.
        PostProgress(true);
        return;
    }
    // An empty folder stays empty; a slash added to it would name the root.
    m_strFolder = folder.isEmpty() ? folder : WithTrailingSlash(folder);

    // Built pictures are kept by path, size and time until the new listing has
    // taken those of unchanged files; the rest is freed then.
    for (const ThumbEntry& e : m_model->Entries()) {
        // An entry that was built without yielding a picture is not kept, so it is queued again if
        // the new listing names it. Pictures from an earlier change whose listing never came in
        // remain in the cache too.
        if (e.built && !e.picture.isNull()) m_cache.insert(e.key, {e.size, e.mtime, e.picture});
    }
    m_workers->ClearJobs();
    m_model->Reset();
    m_nHotItem = -1;
    m_bRelabel = FALSE;

    ScanFolder(m_strFolder);
    m_bNeedFill = TRUE;
    Refresh();
}

void CThumbnailListCtrl::ScanFolder(const QString& folder)
{
    // Raising the number makes every listing asked for earlier stale; ApplyListing drops those
    // when they arrive.
    ++m_nGeneration;
    m_bListingPending = true;
    m_workers->RequestListing(m_nGeneration, folder);
}

// Applies the listing directly on the calling thread, listing handler included, so on TRUE the
// entries are already in the model. On FALSE the request stands and the listing comes in later
// through the event loop.
BOOL CThumbnailListCtrl::WaitForListing(int ms)
{
    if (!m_bListingPending) return TRUE;
    FolderListing listing;
    if (!m_workers->WaitListing(m_nGeneration, ms, listing)) return FALSE;
    ApplyListing(std::move(listing));
    return TRUE;
}

// Leaves the entry untouched when nothing matches. Size and time must both agree, so a file
// rewritten under the same name is decoded again.
bool CThumbnailListCtrl::TakeCached(ThumbEntry& entry, qint64 size, qint64 mtime)
{
    auto it = m_cache.find(entry.key);
    if (it == m_cache.end() || it->size != size || it->mtime != mtime) return false;
    entry.picture = it->picture;
    entry.size = size;
    entry.mtime = mtime;
    entry.built = true;
    return true;
}

void CThumbnailListCtrl::ApplyListing(FolderListing listing)
{
    // If folder A was asked for as generation 4 and B as 5, A's late answer carries 4 and is
    // dropped. The pending flag stops the same listing from being applied twice.
    if (listing.generation != m_nGeneration || !m_bListingPending) return;
    m_bListingPending = false;

    // Pictures added since the folder was set stay in front; a listed file that is
    // one of them is not listed twice.
    QSet<QString> present;
    for (const ThumbEntry& e : m_model->Entries()) present.insert(e.key);

    std::vector<ThumbEntry> entries;
    std::vector<ThumbJob> jobs;
    entries.reserve(listing.files.size());
    for (ListedFile& f : listing.files) {
        ThumbEntry e = m_model->MakeEntry(std::move(f.path), std::move(f.key), std::move(f.name));
        if (present.contains(e.key)) continue;
        // The job copies the id and path here because the next line moves the entry away.
        if (!TakeCached(e, f.size, f.mtime)) jobs.push_back({e.id, e.path});
        entries.push_back(std::move(e));
    }
    // Emptied only after the loop has taken its matches; squeeze then gives back the table's
    // memory as well.
    m_cache.clear();
    m_cache.squeeze();
    m_model->Append(std::move(entries));
    m_workers->AddJobs(std::move(jobs));
    if (m_model->BuiltCount() == m_model->Count()) m_bNeedFill = FALSE;
    // Comes after the append because it reads the ids of unbuilt entries from the model's rows.
    UpdateVisiblePriority();
    PostProgress(true);
    viewport()->update();
    // Runs last, so the handler finds the entries in place and the listing no longer pending.
    if (m_onListing) m_onListing();
}

// ---------------------------------------------------------------------------
// Worker results

bool CThumbnailListCtrl::event(QEvent* event)
{
    // The workers' notice arrives as an event of their own type, which brings the work over to the
    // GUI thread.
    if (event->type() == CThumbnailWorkers::EventType()) {
        OnWorkersReady();
        return true;
    }
    return QListView::event(event);
}

void CThumbnailListCtrl::OnWorkersReady()
{
    m_workers->EventHandled();
    FolderListing listing;
    if (m_workers->TakeListing(listing)) ApplyListing(std::move(listing));
    ApplyResults();
}

void CThumbnailListCtrl::ApplyResults()
{
    const std::vector<ThumbResult> results = m_workers->TakeResults(kResultsPerTurn);
    if (results.empty()) return;
    std::vector<int> changed;
    changed.reserve(results.size());
    for (const ThumbResult& r : results) {
        // Looked up by id because insertions and removals may have shifted positions since the job
        // was queued.
        const int position = m_model->PositionOf(r.id);
        if (position < 0) continue; // the entry left the list meanwhile
        m_model->SetPicture(position, r.picture, r.size, r.mtime, false);
        changed.push_back(position);
    }
    // The changed positions are announced together, once for the batch rather than once for each
    // picture.
    m_model->NotifyPictures(std::move(changed));
    if (m_model->BuiltCount() == m_model->Count()) m_bNeedFill = FALSE;
    PostProgress();
}

void CThumbnailListCtrl::PostProgress(bool force)
{
    int total = m_model->Count();
    int done = m_model->BuiltCount();
    // A listed but empty folder reports 1 of 1, so the progress bar can finish. While the listing
    // is pending the total stays 0 and nothing is posted.
    if (total == 0 && !m_bListingPending) done = total = 1;
    if (!force && done == m_nLastDone && total == m_nLastTotal) return;
    m_nLastDone = done;
    m_nLastTotal = total;
    if (total > 0) PostMessage(m_hNotifyWnd, WM_THUMB_PROGRESS, static_cast<WPARAM>(done), static_cast<LPARAM>(total));
}

void CThumbnailListCtrl::Refresh()
{
    // Removals only set this flag, so deleting many entries costs a single full redraw at the next
    // Refresh.
    if (m_bRelabel) {
        m_model->RedrawAll();
        m_bRelabel = FALSE;
    }
    PostProgress(true);
    viewport()->update();
}

void CThumbnailListCtrl::ShowProgressBar(BOOL show)
{
    if (m_showProgress) m_showProgress(show);
}

// ---------------------------------------------------------------------------
// Entries

void CThumbnailListCtrl::AddFile(const QString& path, BOOL refreshOnReplace)
{
    if (!IsGuiThread()) {
        // The capture road's feeder thread: the list is the GUI thread's.
        QMetaObject::invokeMethod(this, [this, path, refreshOnReplace] { AddFile(path, refreshOnReplace); },
                                  Qt::QueuedConnection);
        return;
    }
    // Runs on the GUI thread even for calls from elsewhere, since those come back through the
    // queued call above with their own copy of the path.
    if (path.isEmpty() || IsProgramWorkingFile(path)) return;
    // A picture already listed is updated where it stands; only a new one goes to the front.
    const int i = m_model->Find(QDir::cleanPath(path));
    if (i >= 0) {
        ReplaceAt(i, path, TRUE, refreshOnReplace);
        return;
    }
    InsertAt(0, path);
}

void CThumbnailListCtrl::InsertAt(int index, const QString& path)
{
    ThumbEntry e = m_model->MakeEntry(path);
    qint64 size = -1;
    qint64 mtime = -1;
    const bool stat = StatPictureFile(path, size, mtime);
    // Finds something only between a folder change and the arrival of its listing, because
    // ApplyListing empties the cache. A file that cannot be read for its size and time still gets
    // a job.
    const bool cached = stat && TakeCached(e, size, mtime);
    // Copied before the entry is moved into the model.
    const ThumbJob job{e.id, e.path};
    m_model->Insert(index, std::move(e));
    // The newest picture is built before anything else.
    if (!cached) m_workers->AddUrgentJob(job);
    m_bNeedFill = m_model->BuiltCount() != m_model->Count();
    PostProgress();
}

void CThumbnailListCtrl::ReplaceAt(int index, const QString& path, BOOL replace, BOOL refresh)
{
    if (index < 0 || index >= m_model->Count()) return;
    if (replace) {
        m_model->SetPath(index, path);
        // A file written again under the same name is built again; an unchanged one
        // keeps its thumbnail.
        const ThumbEntry& e = m_model->At(index);
        qint64 size = -1;
        qint64 mtime = -1;
        StatPictureFile(path, size, mtime);
        // An entry not built yet already has its job out, so only a built one needs another.
        if (e.built && (size != e.size || mtime != e.mtime)) m_workers->AddUrgentJob({e.id, e.path});
    }
    if (refresh) Refresh();
}

BOOL CThumbnailListCtrl::RemovePosition(int position, BOOL deleteFile)
{
    if (position < 0 || position >= m_model->Count()) return FALSE;
    // The file goes first: if the trash refuses it, the method returns before the entry or the hot
    // item has changed.
    if (deleteFile && !RecycleFile(m_model->At(position).path)) return FALSE;
    // The hot item is a row, so the position is converted. With page start 12, removing position
    // 15 takes out row 3: a hot row 5 becomes 4, a hot row 3 is cleared and a hot row 2 stays.
    const int item = position - m_model->PageStart();
    if (m_nHotItem == item) m_nHotItem = -1;
    else if (m_nHotItem > item) --m_nHotItem;
    m_model->RemoveAt(position);
    m_bRelabel = TRUE;
    PostProgress();
    return TRUE;
}

BOOL CThumbnailListCtrl::RemoveAt(int item, BOOL deleteFile)
{
    return RemovePosition(m_model->PageStart() + item, deleteFile);
}

// Takes out every entry with this path, since one may be listed more than once. Returns TRUE also
// when none is listed.
BOOL CThumbnailListCtrl::RemoveFile(const QString& path, BOOL deleteFile)
{
    const QString key = QDir::cleanPath(path);
    BOOL all = TRUE;
    int i = m_model->Find(key);
    while (i >= 0) {
        if (RemovePosition(i, deleteFile)) {
            // The search resumes at the same position, because the removal moved the next entry
            // into it.
            i = m_model->Find(key, i);
        } else {
            all = FALSE; // the trash refused: the file and its entry stay
            i = m_model->Find(key, i + 1);
        }
    }
    return all;
}

BOOL CThumbnailListCtrl::RenameFile(const QString& oldPath, const QString& newPath)
{
    const QString oldKey = QDir::cleanPath(oldPath);
    const QString newKey = QDir::cleanPath(newPath);
    // A rename stays in its folder: a new name that leads elsewhere is refused.
    if (FileNameOf(newKey).isEmpty() || FolderOf(newKey) != FolderOf(oldKey)) return FALSE;
    // Searching on from i + 1 lets the loop end even when the old and new names are the same. TRUE
    // does not mean that an entry was found.
    for (int i = m_model->Find(oldKey); i >= 0; i = m_model->Find(oldKey, i + 1)) m_model->SetPath(i, newPath);
    return TRUE;
}

void CThumbnailListCtrl::GetFileList(QStringList& out) const
{
    QStringList paths;
    paths.reserve(m_model->Count());
    for (const ThumbEntry& e : m_model->Entries()) paths << e.path;
    out = std::move(paths);
}

QString CThumbnailListCtrl::GetPathAt(int index) const
{
    return index >= 0 && index < m_model->Count() ? m_model->At(index).path : QString();
}

int CThumbnailListCtrl::GetCount() const
{
    return m_model->Count();
}

void CThumbnailListCtrl::GetFolder(QString& out) const
{
    out = m_strFolder;
}

void CThumbnailListCtrl::SetPageStart(int first)
{
    // Keeps a full row's worth of pictures after the page start: 20 pictures in 6 columns allow at
    // most 14. With fewer pictures than columns the start is 0.
    const int last = std::max(0, m_model->Count() - m_nColumns);
    m_model->SetPageStart(std::clamp(first, 0, last));
    Refresh();
}

int CThumbnailListCtrl::UpdateColumns()
{
    // Whole columns only: 850 pixels give 6. A viewport narrower than one column gives 0.
    m_nColumns = viewport()->width() / kColumnWidth;
    return m_nColumns;
}

void CThumbnailListCtrl::RefreshOnResize(int n)
{
    // Given the count from before UpdateColumns, this refreshes only when the width gained or lost
    // a whole column.
    if (n != m_nColumns) Refresh();
}

QImage CThumbnailListCtrl::GetPictureAt(int index) const
{
    return index >= 0 && index < m_model->Count() ? m_model->At(index).picture : QImage();
}

std::vector<int> CThumbnailListCtrl::QueuedPositions(size_t max) const
{
    std::vector<int> positions;
    // An id whose entry has left the list comes out as a negative position.
    for (quint64 id : m_workers->QueuedOrder(max)) positions.push_back(m_model->PositionOf(id));
    return positions;
}

bool CThumbnailListCtrl::IsPictureBuilt(int index) const
{
    // Tests the flag and not the picture, since a built entry can have a null picture.
    return index >= 0 && index < m_model->Count() && m_model->At(index).built;
}

// ---------------------------------------------------------------------------
// Items

int CThumbnailListCtrl::ItemAt(const QPoint& viewportPos) const
{
    const QModelIndex index = indexAt(viewportPos);
    return index.isValid() ? index.row() : -1;
}

QRect CThumbnailListCtrl::GetItemRect(int item) const
{
    return visualRect(m_model->index(item));
}

QRect CThumbnailListCtrl::GetPictureRect(int item) const
{
    const QRect cell = GetItemRect(item);
    // An item that does not exist has no cell; without this check the offsets would make a
    // valid-looking rectangle out of nothing.
    if (!cell.isValid()) return QRect();
    return QRect(cell.x() + (cell.width() - kThumbWidth) / 2, cell.y() + 4, kThumbWidth, kThumbHeight);
}

QRect CThumbnailListCtrl::GetIconRect(int item) const
{
    const QRect pic = GetPictureRect(item);
    return pic.isValid() ? CThumbnailDelegate::IconRectOf(pic) : QRect();
}

void CThumbnailListCtrl::SetHotItem(int item)
{
    if (item == m_nHotItem) return;
    const int old = m_nHotItem;
    m_nHotItem = item;
    // Only the two cells whose underline changes are repainted, not the whole list.
    if (old >= 0) viewport()->update(GetItemRect(old));
    if (item >= 0) viewport()->update(GetItemRect(item));
}

bool CThumbnailListCtrl::IsItemSelected(int item) const
{
    return selectionModel()->isSelected(m_model->index(item));
}

void CThumbnailListCtrl::SetItemSelected(int item, bool selected)
{
    const QModelIndex index = m_model->index(item);
    if (!index.isValid()) return;
    // Changes this one item and leaves the rest of the selection as it is.
    selectionModel()->select(index, selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

std::vector<int> CThumbnailListCtrl::SelectedItems() const
{
    std::vector<int> items;
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) items.push_back(index.row());
    // The selection model promises no order, so the rows are sorted ascending.
    std::sort(items.begin(), items.end());
    return items;
}

// ---------------------------------------------------------------------------
// Rows on screen first

void CThumbnailListCtrl::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // A new size changes the columns and rows on screen even when the scroll position stays put.
    ScheduleVisibleUpdate();
}

void CThumbnailListCtrl::ScheduleVisibleUpdate()
{
    // A burst of scroll and resize events leads to one update on the next turn of the event loop.
    // The timer is tied to this object, so it does not fire after the list is gone.
    if (m_bVisibleUpdateQueued) return;
    m_bVisibleUpdateQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_bVisibleUpdateQueued = false;
        UpdateVisiblePriority();
    });
}

void CThumbnailListCtrl::UpdateVisiblePriority()
{
    const int rows = m_model->rowCount();
    if (rows == 0 || m_model->BuiltCount() == m_model->Count()) return;
    // Rows of the grid on screen from the scroll position alone: the batched layout
    // may not have placed every item yet.
    const QSize grid = gridSize();
    // For a viewport of 850 x 200 scrolled down by 300, there are 6 columns, the first row is 300
    // / 112 = 2 and the last is 500 / 112 = 4, so rows 12 to 29 of the model are looked at. The
    // max calls rule out a division by zero and a column count of 0.
    const int columns = std::max(1, viewport()->width() / std::max(1, grid.width()));
    const int value = verticalScrollBar()->value();
    const int top = verticalScrollMode() == QAbstractItemView::ScrollPerPixel ? value : value * grid.height();
    const int firstRow = top / std::max(1, grid.height());
    const int lastRow = (top + viewport()->height()) / std::max(1, grid.height());
    const int first = std::min(rows, firstRow * columns);
    // The last row counts in full even when partly visible, and the limit to the row count covers
    // an incomplete final row.
    const int last = std::min(rows, (lastRow + 1) * columns);
    std::vector<quint64> ids;
    const int pageStart = m_model->PageStart();
    for (int row = first; row < last; ++row) {
        const ThumbEntry& e = m_model->At(pageStart + row);
        if (!e.built) ids.push_back(e.id);
    }
    // Passed on even when empty, as happens when everything on screen is already built.
    m_workers->SetVisible(ids);
}

// ---------------------------------------------------------------------------
// Mouse

void CThumbnailListCtrl::mousePressEvent(QMouseEvent* event)
{
    // A new press starts afresh, so a mark left by a double-click whose release never came cannot
    // swallow this click.
    m_bSwallowRelease = false;
    QListView::mousePressEvent(event);
}

void CThumbnailListCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class goes first so that the selection is settled before a handler looks at it.
    QListView::mouseReleaseEvent(event);
    if (m_bSwallowRelease) {
        // The release that ends a double-click is no second click.
        m_bSwallowRelease = false;
        return;
    }
    // Taken from where the button comes up, not from where it was pressed.
    const int item = ItemAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton) {
        if (item >= 0 && m_handlers.click) m_handlers.click(item);
    } else if (event->button() == Qt::RightButton) {
        if (item >= 0 && m_handlers.rightClick) m_handlers.rightClick(item, event->globalPosition().toPoint());
    }
}

void CThumbnailListCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    QListView::mouseDoubleClickEvent(event);
    // Set before the button check, so the release after a double-click with another button is
    // swallowed too. A left double-click thus gives one click call, from its first release, and
    // one doubleClick call.
    m_bSwallowRelease = true;
    if (event->button() != Qt::LeftButton) return;
    const int item = ItemAt(event->position().toPoint());
    if (item >= 0 && m_handlers.doubleClick) m_handlers.doubleClick(item);
}

void CThumbnailListCtrl::mouseMoveEvent(QMouseEvent* event)
{
    // One leave notice per stay over the list.
    m_bLeaveTracking = TRUE;
    QListView::mouseMoveEvent(event);
    // Passes -1 over empty ground, which tells the owner that no item is hot.
    if (m_handlers.hotTrack) m_handlers.hotTrack(ItemAt(event->position().toPoint()));
}

void CThumbnailListCtrl::leaveEvent(QEvent* event)
{
    QListView::leaveEvent(event);
    m_bLeaveTracking = FALSE;
    // Passed on to the owner as a mouse move of its own (queued, as a posted
    // message), so leaving the list for the strip and then the strip ends in the
    // same reset.
    if (m_handlers.mouseLeft) {
        QTimer::singleShot(0, this, [this] {
            // Checked again because the handlers may have been replaced by the time this runs. The
            // cursor position is also read only now, so it is where the mouse has got to, not
            // where it left the list.
            if (m_handlers.mouseLeft) m_handlers.mouseLeft(QCursor::pos());
        });
    }
}
