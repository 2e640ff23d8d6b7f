// The thumbnail list: an icon view of the picture files of one folder (plus
// the pictures added since, newest first), each shown as a 100 x 80 thumbnail with
// its file name. It is the program's catalogue of the pictures at hand: the capture
// road and the tools add their files to it, the strip opens and deletes through it.
//
// The GUI thread alone owns the paths and pictures (the model). Listing a folder
// and building thumbnails run on worker threads: every item shows at once with an
// empty cell, the rows on screen are built first, and a thumbnail already built for
// the same path, size and modification time is reused instead of decoded again.
#pragma once

#include "ThumbnailModel.h"
#include "ThumbnailWorkers.h"

#include "app/ShellRoles.h"

#include "platform/WinCompat.h"

#include <QHash>
#include <QListView>
#include <functional>
#include <memory>

class CThumbnailListCtrl : public QListView, public IThumbnailListRole {
    Q_OBJECT
public:
    enum { IDC_LIST = 139 };
    static constexpr int kColumnWidth = 140;
    static constexpr int kRowHeight = 112;
    // Items laid out per turn of the event loop.
    static constexpr int kLayoutBatch = 400;
    // How long a folder's open waits for its listing before it goes on without it.
    static constexpr int kListingWaitMs = 100;

    // The owner's handlers of the item notifications (click, double-click, right
    // click, hot tracking), of each item's post-paint step (custom draw) and of the
    // mouse leaving the list.
    struct ItemHandlers {
        std::function<void(int item)> click;
        std::function<void(int item)> doubleClick;
        std::function<void(int item, const QPoint& globalPos)> rightClick;
        std::function<void(int item)> hotTrack;
        std::function<void(QPainter* painter, int item, const QRect& iconRect)> postPaint;
        // The mouse left the list (global cursor position).
        std::function<void(const QPoint& globalPos)> mouseLeft;
    };

    explicit CThumbnailListCtrl(QWidget* parent = nullptr, int decoders = CThumbnailWorkers::DefaultDecoderCount());
    ~CThumbnailListCtrl() override;

    // Stops and joins the workers (the frame runs it at close; idempotent).
    void StopWorkers();

    // First call only: the folder becomes the process's current directory.
    void InitImageList();
    // Loads a folder (with a trailing '/') unless it is the current one and force is
    // FALSE. The entries go at once; the listing arrives from a worker.
    void SetFolder(const QString& folder, BOOL force) override;
    // Asks a worker to list the folder (used by SetFolder).
    void ScanFolder(const QString& folder);
    // Waits up to ms for the listing SetFolder asked for; TRUE when it is in.
    BOOL WaitForListing(int ms);
    bool IsListingPending() const { return m_bListingPending; }

    // --- IThumbnailListRole -----------------------------------------------------
    void AddFile(const QString& path, BOOL refreshOnReplace) override;
    BOOL RemoveFile(const QString& path, BOOL deleteFile) override;
    BOOL RenameFile(const QString& oldPath, const QString& newPath) override;
    void GetFileList(QStringList& out) const override;
    QString GetPathAt(int index) const override;
    int GetCount() const override;
    void GetFolder(QString& out) const override;
    void SetPageStart(int first) override;
    void Refresh() override;
    void ShowProgressBar(BOOL show) override;

    void InsertAt(int index, const QString& path);
    void ReplaceAt(int index, const QString& path, BOOL replace, BOOL refresh);
    // Removes the entry shown at item; with deleteFile the file goes to the trash
    // first and a file the trash refused keeps its entry (FALSE).
    BOOL RemoveAt(int item, BOOL deleteFile);
    QString GetFolder() const { return m_strFolder; }
    int GetPageStart() const { return m_model->PageStart(); }
    int UpdateColumns();
    void RefreshOnResize(int n);
    BOOL IsStripExpanded() const { return m_bStripExpanded; }
    void SetStripExpanded(BOOL expanded) { m_bStripExpanded = expanded ? TRUE : FALSE; }
    void SetNotifyWnd(HWND hwnd) { m_hNotifyWnd = hwnd; }
    static QString GetCurrentDir();

    // --- Items ---------------------------------------------------------------------
    void SetItemHandlers(ItemHandlers handlers) { m_handlers = std::move(handlers); }
    void SetProgressBarHandler(std::function<void(BOOL)> handler) { m_showProgress = std::move(handler); }
    // Run after the listing of the current folder has come in.
    void SetListingHandler(std::function<void()> handler) { m_onListing = std::move(handler); }
    // The item under a point of the viewport; -1 for none.
    int ItemAt(const QPoint& viewportPos) const;
    QRect GetItemRect(int item) const;
    // The 100 x 80 picture of an item and the icon rectangle around it (viewport).
    QRect GetPictureRect(int item) const;
    QRect GetIconRect(int item) const;
    int GetHotItem() const { return m_nHotItem; }
    void SetHotItem(int item);
    bool IsItemSelected(int item) const;
    void SetItemSelected(int item, bool selected);
    std::vector<int> SelectedItems() const;
    // The thumbnail of position index (null until built).
    QImage GetPictureAt(int index) const;
    bool IsPictureBuilt(int index) const;
    int GetColumns() const { return m_nColumns; }
    const CThumbnailModel* Model() const { return m_model; }

    // Thumbnails built by the workers so far, and those still waiting.
    int BuildCount() const { return m_workers->BuildCount(); }
    int PendingThumbnails() const { return m_model->Count() - m_model->BuiltCount(); }
    // Thumbnail building or listing held (tests look at the order meanwhile, or
    // hold a listing back) and resumed.
    void PauseThumbnails(bool paused) { m_workers->SetPaused(paused); }
    void PauseListing(bool paused) { m_workers->SetListingPaused(paused); }
    // Positions of the pictures to be built next, in that order.
    std::vector<int> QueuedPositions(size_t max) const;

    bool IsLeaveTracking() const { return m_bLeaveTracking; }

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class CThumbnailDelegate;

    struct CachedPicture {
        qint64 size = -1;
        qint64 mtime = -1;
        QImage picture;
    };

    void OnWorkersReady();
    void ApplyListing(FolderListing listing);
    void ApplyResults();
    // A kept picture of the same file, size and time; false when none.
    bool TakeCached(ThumbEntry& entry, qint64 size, qint64 mtime);
    BOOL RemovePosition(int position, BOOL deleteFile);
    void PostProgress(bool force = false);
    void ScheduleVisibleUpdate();
    void UpdateVisiblePriority();

    CThumbnailModel* m_model;
    std::unique_ptr<CThumbnailWorkers> m_workers;
    ItemHandlers m_handlers;
    std::function<void(BOOL)> m_showProgress;
    std::function<void()> m_onListing;

    QString m_strFolder;
    int m_nColumns = 6;
    BOOL m_bNeedFill = TRUE;
    BOOL m_bRelabel = FALSE;
    BOOL m_bStripExpanded = FALSE;
    BOOL m_bLeaveTracking = FALSE;
    bool m_bImageListCreated = false;
    HWND m_hNotifyWnd = nullptr;

    quint64 m_nGeneration = 0;
    bool m_bListingPending = false;
    // Pictures of the entries a folder change removed, until the new listing has
    // taken the ones it can reuse.
    QHash<QString, CachedPicture> m_cache;

    int m_nHotItem = -1;
    bool m_bSwallowRelease = false;
    bool m_bVisibleUpdateQueued = false;
    int m_nLastDone = -1;
    int m_nLastTotal = -1;
};
