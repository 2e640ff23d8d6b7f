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
#include <functional>
#include <vector>

class CImageEngine;
class QWidget;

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
    // OpenPath for the program's start: the window and the live view do not wait for
    // the first picture, which is decoded off the GUI thread and opens when ready.
    virtual BOOL OpenPathAtStart(const QString& folder) { return OpenPath(folder); }
    // After the list's contents changed.
    virtual void RefreshList() = 0;
    // Re-reads the engine's current picture into the status line and the frame
    // around its thumbnail; on the Capture tab only when forced.
    virtual void UpdateCurrentPicture(BOOL force) = 0;
    virtual bool IsStripExpanded() const = 0;
    // Index in the list of the picture the image engine holds.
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
    // Loads the folder (trailing separator) unless it is the current one and force is FALSE.
    virtual void SetFolder(const QString& folder, BOOL force) = 0;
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
    // Places the drawing surface to fit the whole image in the window.
    virtual void FitToWindow() = 0;
    // Whether each of the preview's scroll bars is needed (1) or not (0).
    virtual void GetScrollState(int* horizontal, int* vertical) const = 0;
    // In screen coordinates: the drawing surface and the whole preview window.
    virtual QRect SurfaceScreenRect() const = 0;
    virtual QRect WindowScreenRect() const = 0;
    // Repaints the preview.
    virtual void Invalidate() = 0;
    // The colour around the live picture; does not repaint.
    virtual void SetBackgroundColor(BYTE r, BYTE g, BYTE b) = 0;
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
    // The overlay's scroll offset in pixels, added to points measured on it.
    virtual void GetScrollOffset(POINT* out) const = 0;
    // Redraws what the overlay shows (ruler, measurements, crop tracker).
    virtual void Invalidate() = 0;
};

// The narrow button bar at the right of the live area.
class ILiveToolBarRole {
public:
    virtual ~ILiveToolBarRole() = default;
    // Every button enabled only while a camera is known.
    virtual void UpdateControlStates() = 0;
    // The flip buttons show the camera's mirror flags while the preview runs.
    virtual void SyncFromCamera() = 0;
    // The zoom label: zoom x 100 as "45.0%".
    virtual void SetZoomText(float zoom) = 0;
};

// The still picture shown beside the live video in comparison mode.
class IComparisonPaneRole {
public:
    virtual ~IComparisonPaneRole() = default;
    virtual void SetZoom(float zoom) = 0;
    virtual float GetZoom() const = 0;
    virtual void FitToWindow() = 0;
    // Left to right, and top to bottom.
    virtual void Mirror() = 0;
    virtual void Flip() = 0;
    // Opens the file into the pane's own engine and fits it; non-zero on success.
    virtual int OpenImageFile(const QString& path, BOOL readFileInfo) = 0;
    // Opens the picture selected in the thumbnail list; 0 when nothing opened.
    virtual int OpenSelectedListImage() = 0;
};

// One pane of the multi-image container: a picture with an image engine of its own.
class IImagePaneRole {
public:
    virtual ~IImagePaneRole() = default;
    // The pane's engine opens the file and the pane fits it; non-zero on success.
    virtual int OpenImageFile(const QString& path, BOOL readFileInfo) = 0;
    virtual void CloseImage() = 0;
    // Zooms the picture to the pane's present size.
    virtual void FitToWindow() = 0;
    // Null until the pane's window exists.
    virtual CImageEngine* GetEngine() const = 0;
    // Redraws the picture at once (its engine's picture was changed by someone else).
    virtual void RepaintNow() = 0;
};

// The container of two or four image panes laid over the image view.
class IMultiImageViewRole {
public:
    virtual ~IMultiImageViewRole() = default;
    // out := the panes in their order (the container keeps owning them).
    virtual void GetPanes(std::vector<IImagePaneRole*>& out) const = 0;
};

class IImageViewRole {
public:
    virtual ~IImageViewRole() = default;
    virtual void UpdateScrollSizes() = 0;
    // The live overlay passes its mouse input on in its own client coordinates; the
    // view adds the overlay's scroll offset when measuring on the overlay.
    virtual void OnLButtonDown(UINT flags, POINT point) = 0;
    virtual void OnLButtonUp(UINT flags, POINT point) = 0;
    virtual void OnLButtonDblClk(UINT flags, POINT point) = 0;
    virtual void OnMouseMove(UINT flags, POINT point) = 0;
    // bar 0 horizontal, 1 vertical: the position in pixels, redrawn.
    virtual void SetScrollPos(int bar, int pos) = 0;
};

class IImageToolBarRole {
public:
    virtual ~IImageToolBarRole() = default;
    // The Save As command: writes the current, edited picture under a name the user
    // picks.
    virtual void OnSaveAs() = 0;
    // The Save command: the picture with its overlays burned in as "<name>_bak.<ext>".
    virtual void OnSave() = 0;
    // Leaves crop mode (the crop check cleared, the selection dropped).
    virtual void CancelCrop() = 0;
    // The zoom label: "1200%" from 10 on, else "50.0%".
    virtual void SetZoomText(float zoom) = 0;
};

// The floating measurement palette.
class IMeasurePaletteRole {
public:
    virtual ~IMeasurePaletteRole() = default;
    virtual void UpdateControlStates() = 0;
    // The tool buttons' checks from the measurement state.
    virtual void SyncToolButtons() = 0;
    // All buttons on or off whatever the measurement target (comparison layout, live
    // region of interest).
    virtual void DisableTools() {}
    // Every measurement cleared and the buttons back to their start state (a picture
    // opened, the live region of interest set or cancelled).
    virtual void ResetMeasureState() {}
};

// The Browse page's image information panel.
class IImageInfoPanelRole {
public:
    virtual ~IImageInfoPanelRole() = default;
    // The note field's text becomes the engine's note of the current picture.
    virtual void StoreNote() = 0;
    // The fields re-read from the engine's current picture (after an open).
    virtual void RefreshInfo() = 0;
};

// The Browse page's path panel with the folder of the pictures at hand.
class IImageFolderPanelRole {
public:
    virtual ~IImageFolderPanelRole() = default;
    virtual QString GetFolderText() const = 0;
    // Shows the folder in the panel's folder field and takes it as the panel's folder.
    virtual void SetFolderText(const QString& folder) = 0;
};

// A modeless dialog built by another library: its window and handle.
struct ShellDialog {
    QWidget* window = nullptr;
    HWND handle = nullptr;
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
    HWND imagePageWnd = nullptr;     // receives WM_IMAGE_EDIT_RESET (else the control pane's Image page)
    HWND liveOverlayWnd = nullptr;   // receives WM_RULER_CHANGED
    IThumbnailBarRole* thumbnailBar = nullptr;
    IThumbnailListRole* thumbnailList = nullptr;
    ILivePreviewRole* livePreview = nullptr;
    ILiveOverlayRole* liveOverlay = nullptr;
    ILiveToolBarRole* liveToolBar = nullptr;
    IComparisonPaneRole* comparisonPane = nullptr;
    IMultiImageViewRole* multiImageView = nullptr;
    IFocusMeterRole* focusMeter = nullptr;
    ICaptionBarRole* captionBar = nullptr;
    IImageViewRole* imageView = nullptr;
    IImageToolBarRole* imageToolBar = nullptr;
    IMeasurePaletteRole* measurePalette = nullptr;
    IImageInfoPanelRole* imageInfoPanel = nullptr;
    IImageFolderPanelRole* imageFolderPanel = nullptr;

    // Dialogs of the image tools, made on demand (empty until the tools link them).
    // The print layout dialog, built hidden with parent as its parent; the frame keeps
    // it (IShellFrame::SetPrintDialog) until it reports that it closed.
    std::function<ShellDialog(QWidget* parent)> createPrintDialog;
    // Runs the ruler properties dialog modally over parent.
    std::function<void(QWidget* parent)> runRulerProperties;
    // The image view's print commands (57607 print, 57608 print direct, 57609 print
    // preview); TRUE when handled.
    std::function<BOOL(UINT command)> printCommand;
};
