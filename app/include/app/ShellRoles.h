// What the frame, the control pane, the document and the panels call on the windows
// of the program (the Main Control panel, the thumbnail strip and its list, the live
// preview and its overlay, the live tool bar, the comparison pane, the focus meter,
// the caption bar, the image view and its tool bar, the measurement palette, the
// hot-plug listener). Each of those windows implements its role and is linked
// into the frame's ShellLinks when it is created; until then the link is null and
// the call is skipped.
#pragma once

#include "platform/WinCompat.h"

#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>

class IMainControlRole {
public:
    virtual ~IMainControlRole() = default;
    // The one Play/Stop operation of the program.
    virtual void TogglePreview() = 0;
    virtual void UpdateControlStates() = 0;
    virtual void FillResolutionLists() = 0;
};

// The thumbnail strip along the bottom of the image area.
class IThumbnailBarRole {
public:
    virtual ~IThumbnailBarRole() = default;
    // Lists the folder and opens its first still picture; TRUE when one was opened.
    virtual BOOL OpenPath(const QString& folder) = 0;
    // After the list's contents changed.
    virtual void RefreshList() = 0;
    // Re-reads the engine's current picture into the status line and the frame
    // around its thumbnail; on the Capture tab only when forced.
    virtual void UpdateCurrentPicture(BOOL force) = 0;
    virtual bool IsStripExpanded() const = 0;
    // List index of the picture the engine holds.
    virtual int GetPageItemIndex() const = 0;
};

// The thumbnail list of the strip: the pictures at hand, newest first.
class IThumbnailListRole {
public:
    virtual ~IThumbnailListRole() = default;
    // From any thread. A listed path is replaced in place (refreshOnReplace redraws
    // the list); a new one goes to the front and its thumbnail is built first.
    virtual void AddFile(const QString& path, BOOL refreshOnReplace) = 0;
    // Removes every entry of the path; deleteFile moves the file to the trash first.
    // FALSE when the trash refused it: the file and its entry stay.
    virtual BOOL RemoveFile(const QString& path, BOOL deleteFile) = 0;
    // The entries of oldPath take newPath (the caller renamed the file); FALSE when
    // newPath lies outside oldPath's folder.
    virtual BOOL RenameFile(const QString& oldPath, const QString& newPath) = 0;
    virtual void GetFileList(QStringList& out) const = 0;
    virtual QString GetPathAt(int index) const = 0;
    virtual int GetCount() const = 0;
    virtual void GetFolder(QString& out) const = 0;
    virtual void SetPageStart(int first) = 0;
    virtual void Refresh() = 0;
    // The strip's progress bar (1555) shown or hidden.
    virtual void ShowProgressBar(BOOL show) = 0;
};

// A zoomable still-picture pane (the comparison pane beside the live video).
class IImagePaneRole {
public:
    virtual ~IImagePaneRole() = default;
    // Opens the file into the pane's own engine and fits it; non-zero on success.
    virtual int OpenImageFile(const QString& path, int readInfo) = 0;
    virtual void FitToWindow() = 0;
    virtual void SetZoom(float zoom) = 0;
    virtual float GetZoom() const = 0;
};

// The live tool bar over the live video.
class ILiveToolBarRole {
public:
    virtual ~ILiveToolBarRole() = default;
    virtual void SetZoomText(float zoom) = 0;
};

// The measurement tool palette.
class IMeasurePaletteRole {
public:
    virtual ~IMeasurePaletteRole() = default;
    virtual void UpdateControlStates() = 0;
    virtual void SyncToolButtons() = 0;
};

// The live preview: the window over the image area that shows the camera's picture.
class ILivePreviewRole {
public:
    virtual ~ILivePreviewRole() = default;
    virtual float GetZoom() const = 0;
    // The window the library presents frames to and the display window handed to
    // OscuraInit.
    virtual HWND DrawSurfaceHwnd() const = 0;
    virtual HWND DisplayHwnd() const = 0;
    virtual void ZoomActualSize() = 0;
    virtual void ZoomFit() = 0;
    // Sizes and places the drawing surface for the zoom (whole image, or the
    // library's show rectangle after a crop).
    virtual void ApplyZoom() = 0;
    virtual void ApplyZoomToShowRect() = 0;
    // Whether each of the preview's scroll bars is needed (1) or not (0).
    virtual void GetScrollState(int* horizontal, int* vertical) const = 0;
    // In screen coordinates: the drawing surface and the whole preview window.
    virtual QRect SurfaceScreenRect() const = 0;
    virtual QRect WindowScreenRect() const = 0;
    // Repaints the preview.
    virtual void Invalidate() = 0;
};

// The focus meter strip laid over the image area while a region of interest is set.
class IFocusMeterRole {
public:
    virtual ~IFocusMeterRole() = default;
    // Shown above the live windows with its peak marker cleared.
    virtual void ShowCleared() = 0;
    virtual void HideMeter() = 0;
};

// The caption bar at the top of the frame with the camera list.
class ICaptionBarRole {
public:
    virtual ~ICaptionBarRole() = default;
    // The camera list is enabled only while the live preview is stopped.
    virtual void UpdateCameraState() = 0;
};

// The see-through overlay laid over the live preview: it takes the mouse where it
// draws nothing and zooms and scrolls together with the preview.
class ILiveOverlayRole {
public:
    virtual ~ILiveOverlayRole() = default;
    virtual void OnLButtonDblClk(UINT flags, POINT point) = 0;
    virtual void OnLButtonDown(UINT flags, POINT point) = 0;
    virtual void OnLButtonUp(UINT flags, POINT point) = 0;
    virtual void OnMouseMove(UINT flags, POINT point) = 0;
    // bar 0 horizontal, 1 vertical: range, page and positions of the overlay's bar.
    virtual void GetScrollInfo(int bar, int& min, int& max, int& page, int& pos, int& trackPos) const = 0;
    virtual void SetScrollPos(int bar, int pos) = 0;
    virtual void ZoomFit() = 0;
    virtual void ZoomActualSize() = 0;
    virtual void ApplyZoom() = 0;
    virtual void UpdateScrollForImage() = 0;
    virtual void GetScrollNeeded(int* horizontal, int* vertical) const = 0;
};

class IImageViewRole {
public:
    virtual ~IImageViewRole() = default;
    virtual void UpdateScrollSizes() = 0;
};

class IImageToolBarRole {
public:
    virtual ~IImageToolBarRole() = default;
    // The Save As command: writes the current, edited picture under a name the user
    // picks.
    virtual void OnSaveAs() = 0;
};

// The USB hot-plug listener: device-change notifications become WM_CAMERA_ARRIVED
// and WM_CAMERA_REMOVED for the frame.
class IDeviceListenerRole {
public:
    virtual ~IDeviceListenerRole() = default;
    virtual void Register(HWND frame) = 0;
    virtual void Unregister() = 0;
    virtual LRESULT OnDeviceChange(UINT event, std::uintptr_t data) = 0;
};

struct ShellLinks {
    IMainControlRole* mainControl = nullptr;
    HWND mainControlWnd = nullptr;   // receives WM_CAMERA_REMOVED passed on by the frame
    HWND fileSavePanelWnd = nullptr; // receives the hot keys' requests
    HWND combinePanelWnd = nullptr;  // fluorescence combine panel
    IThumbnailBarRole* thumbnailBar = nullptr;
    IThumbnailListRole* thumbnailList = nullptr;
    IImagePaneRole* comparisonPane = nullptr;
    ILiveToolBarRole* liveToolBar = nullptr;
    IMeasurePaletteRole* measurePalette = nullptr;
    ILivePreviewRole* livePreview = nullptr;
    ILiveOverlayRole* liveOverlay = nullptr;
    IFocusMeterRole* focusMeter = nullptr;
    ICaptionBarRole* captionBar = nullptr;
    IImageViewRole* imageView = nullptr;
    IImageToolBarRole* imageToolBar = nullptr;
};
