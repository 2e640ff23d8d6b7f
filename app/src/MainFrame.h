// The single main window. Creating it builds the whole window tree: three nested
// fixed splitters (control pane | (image view, tool-bar view) over the thumbnail
// view), the caption-bar band, and the windows laid over the image area (live
// preview and overlay, live tool bar, comparison pane, multi-image container, focus
// meter, colour bars) plus the measurement palette. It lays them out on every size
// change, keeps the display-mode flags, fills the camera list, turns F9/F10/F11 into
// capture and recording requests, handles camera hot-plug and runs the orderly close.
//
// Windows whose classes are built elsewhere start as named placeholders in their
// slots; the layout already places them and their class takes the slot over.
#pragma once

#include "app/ShellFrame.h"

#include "skin/SkinFrameControls.h"

#include "platform/WinTimer.h"
#include "platform/WindowRegistry.h"

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class CCaptionBar;
class CFocusMeterBar;
class CGlobalHotKeys;
class CPowerWatcher;
class QDBusConnection;
class CLiveOverlayWnd;
class CLivePreviewWnd;
class CLiveToolBar;
class CManageView;
class CThumbnailBar;
class CVantiroDoc;
class QShortcut;

// The slot of a window whose class is built elsewhere: a plain, named window that
// can be placed, shown and hidden, and that receives posted messages.
class CPlaceholderWnd : public QWidget, public MessageReceiver {
    Q_OBJECT
public:
    // fill: background colour; an invalid colour leaves the window see-through.
    // skinFile: a background of the skin folder stretched over it instead.
    CPlaceholderWnd(const QString& role, const QColor& fill, QWidget* parent, const QString& skinFile = QString());
    QString Role() const { return objectName(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill;
    QImage m_background;
};

class CMainFrame : public QWidget, public MessageReceiver, public TimerHost, public IShellFrame {
    Q_OBJECT
public:
    explicit CMainFrame(CVantiroDoc* document, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // The application's main window while it exists.
    static CMainFrame* GetMainFrame();
    CVantiroDoc* GetActiveDocument() const { return m_document; }

    // --- IShellFrame --------------------------------------------------------------
    QWidget* FrameWindow() override { return this; }
    HWND FrameHwnd() const override { return GetSafeHwnd(); }
    ICapturePageHost* CapturePageHost() override;
    IBrowsePageHost* BrowsePageHost() override;
    IImagePageHost* ImagePageHost() override;
    BOOL OpenDocument(const QString& path) override;
    void PictureRenamed(const QString& oldPath, const QString& newPath) override;
    int GetViewMode() const override;
    void SetViewMode(int mode) override;
    void SetMeasurePalette(QWidget* palette, IMeasurePaletteRole* role) override;

    // --- Pane tree ----------------------------------------------------------------
    CFixedSplitterWnd* OuterSplitter() const { return m_outer; }
    CFixedSplitterWnd* RightSplitter() const { return m_right; }
    CFixedSplitterWnd* TopRightSplitter() const { return m_topRight; }
    CManageView* GetManageView() const { return m_manageView; }
    QWidget* ImageListView() const { return m_right ? m_right->GetPane(1, 0) : nullptr; }
    CThumbnailBar* ThumbnailBar() const;
    QWidget* ImageView() const override { return m_topRight ? m_topRight->GetPane(0, 0) : nullptr; }
    QWidget* ImageToolView() const { return m_topRight ? m_topRight->GetPane(0, 1) : nullptr; }
    QWidget* ImageToolBar() const { return m_imageToolBar; }
    CCaptionBar* CaptionBar() const { return m_caption; }

    // --- Windows over the image area --------------------------------------------
    QWidget* LivePreview() const { return m_livePreview; }
    QWidget* LiveOverlay() const { return m_liveOverlay; }
    QWidget* LiveToolBar() const { return m_liveToolBar; }
    QWidget* ComparisonPane() const { return m_comparisonPane; }
    QWidget* MultiImageView() const { return m_multiImage; }
    QWidget* FocusMeter() const { return m_focusMeter; }
    CLivePreviewWnd* GetLivePreviewWnd() const;
    CLiveOverlayWnd* GetLiveOverlayWnd() const;
    CLiveToolBar* GetLiveToolBarWnd() const;
    CFocusMeterBar* GetFocusMeterBar() const;
    QWidget* MeasurePalette() const { return m_measurePalette; }
    CColorPanelDlg* LeftColorBar() const { return m_leftBar; }
    CColorPanelDlg* StripColorBar() const { return m_stripBar; }
    CColorPanelDlg* ThirdColorBar() const { return m_thirdBar; }
    CColorPanelDlg* ColorBar(int which) const override
    {
        return which == 0 ? m_leftBar : which == 1 ? m_stripBar : which == 2 ? m_thirdBar : nullptr;
    }

    // Windows of other parts link themselves here when they are created.
    ShellLinks& Links() override { return m_links; }
    const ShellLinks& Links() const override { return m_links; }
    void AddWorkerStop(std::function<void()> stopAndJoin) override;
    void SetDeviceListener(std::unique_ptr<IDeviceListenerRole> listener) override;
    IDeviceListenerRole* DeviceListener() const { return m_pDeviceListener.get(); }

    // Resume from standby is read from this bus (the system bus from creation on).
    void WatchPower(const QDBusConnection& bus);
    bool IsWatchingPower() const;

    void SetPrintDialog(QObject* dialog, HWND handle) override;
    HWND PrintDialogHwnd() const;

    // --- Display modes ----------------------------------------------------------
    void SetFullScreen(BOOL on) override;
    BOOL IsFullScreen() const override { return m_bFullScreen; }
    void SetComparisonMode(BOOL on) override;
    BOOL IsComparisonMode() const override { return m_bComparison; }
    void ShowMultiImageView(BOOL on) override;
    BOOL IsMultiImageView() const override { return m_bMultiImage; }
    // The orderly close has run (the library is shut down).
    bool IsCloseFinished() const { return m_closeFinished; }
    // Zoom of the live picture (1.0 until the live preview window exists).
    float LivePreviewZoom() const;

    // --- Camera list and hot plug -----------------------------------------------
    void RefreshCameraList() override;
    LRESULT OnCameraArrived(WPARAM wParam, LPARAM lParam);
    LRESULT OnCameraRemoved(WPARAM wParam, LPARAM lParam);
    LRESULT OnHotKey(int id);

    // Commands that are not the frame's own go on to the application (the About box
    // of the caption bar's Help menu); TRUE when it took one.
    void SetAppCommandHandler(std::function<BOOL(UINT id)> handler) { m_appCommand = std::move(handler); }
    BOOL OnAppCommand(UINT id);

    // The layout of every window by the frame's size and display flags.
    void RecalcFrameLayout();

    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR id) override;

    // Path of the last picture opened with notification.
    QString m_strOpenedPath;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateClient();
    void CreateOverlaidWindows();
    void RegisterHotKeys();
    void UnregisterHotKeys();
    void RefreshCameraPanels();
    // Close step 2: stop the workers, drop the listener, shut the library down.
    void FinishClose();
    void StopWorkers();
    void PlaceWindow(QWidget* window, const RECT& rect);

    CVantiroDoc* m_document;
    ShellLinks m_links;

    CFixedSplitterWnd* m_outer = nullptr;
    CFixedSplitterWnd* m_right = nullptr;
    CFixedSplitterWnd* m_topRight = nullptr;
    CManageView* m_manageView = nullptr;
    QWidget* m_imageToolBar = nullptr;
    CCaptionBar* m_caption = nullptr;

    CColorPanelDlg* m_leftBar = nullptr;
    CColorPanelDlg* m_stripBar = nullptr;
    CColorPanelDlg* m_thirdBar = nullptr;
    QWidget* m_livePreview = nullptr;
    QWidget* m_liveOverlay = nullptr;
    QWidget* m_liveToolBar = nullptr;
    QWidget* m_comparisonPane = nullptr;
    QWidget* m_multiImage = nullptr;
    QWidget* m_focusMeter = nullptr;
    QWidget* m_measurePalette = nullptr;

    QPointer<QObject> m_pPrintDlg;
    HWND m_printDlgWnd = nullptr;
    std::unique_ptr<IDeviceListenerRole> m_pDeviceListener;
    std::vector<std::function<void()>> m_workerStops;
    std::unique_ptr<CGlobalHotKeys> m_globalHotKeys;
    std::vector<QShortcut*> m_hotKeys; // keys the display-wide grab did not take
    std::unique_ptr<CPowerWatcher> m_powerWatcher;
    std::function<BOOL(UINT)> m_appCommand;

    BOOL m_bFullScreen = 0;
    BOOL m_bComparison = 0;
    BOOL m_bMultiImage = 0;

    bool m_uninitDone = false; // the live preview has been stopped for the close
    bool m_closeFinished = false;
};
