// The main frame as the panels and tools see it, and the hooks through which they
// build their windows into it. The frame runs every installed hook at the end of its
// creation; a hook builds its windows, attaches them to their places and links their
// roles into Links().
#pragma once

#include "app/ShellRoles.h"

#include "platform/WinCompat.h"

#include <QString>
#include <functional>
#include <memory>

class CColorPanelDlg;
class IBrowsePageHost;
class ICapturePageHost;
class IImagePageHost;
class QObject;
class QWidget;

class IShellFrame {
public:
    // The main window: the parent and centre of the dialogs of other parts.
    virtual QWidget* FrameWindow() = 0;
    virtual HWND FrameHwnd() const = 0;

    // Windows of other parts link themselves here when they are created.
    virtual ShellLinks& Links() = 0;
    virtual const ShellLinks& Links() const = 0;
    // The first page of the control pane, which hosts the camera panels.
    virtual ICapturePageHost* CapturePageHost() = 0;
    // The Browse and Image pages, which host the image tools' panels.
    virtual IBrowsePageHost* BrowsePageHost() = 0;
    virtual IImagePageHost* ImagePageHost() = 0;
    // The image view's pane.
    virtual QWidget* ImageView() const = 0;
    // The frame's colour bars: 0 the one beside the control pane, 1 over the
    // thumbnail strip, 2 the third; nullptr for any other (and in a frame without them).
    virtual CColorPanelDlg* ColorBar(int which) const
    {
        (void)which;
        return nullptr;
    }

    // The document's interaction mode (VIEW_MODE_* of engine/ViewModes.h).
    virtual int GetViewMode() const = 0;
    virtual void SetViewMode(int mode) = 0;
    // The measurement palette takes over its slot (the frame owns it from now on)
    // and its role is linked.
    virtual void SetMeasurePalette(QWidget* palette, IMeasurePaletteRole* role) = 0;

    // The document's open of a picture by the program; TRUE when the engine now holds it.
    virtual BOOL OpenDocument(const QString& path) = 0;
    // A picture file was renamed on disk: what the frame remembers of it (the last
    // opened picture, which a tab switch opens again) follows the new name.
    virtual void PictureRenamed(const QString& oldPath, const QString& newPath) = 0;
    // Refills the camera list of the caption bar from the library.
    virtual void RefreshCameraList() = 0;

    // Display modes of the image area.
    virtual void SetFullScreen(BOOL on) = 0;
    virtual BOOL IsFullScreen() const = 0;
    virtual void SetComparisonMode(BOOL on) = 0;
    virtual BOOL IsComparisonMode() const = 0;
    virtual void ShowMultiImageView(BOOL on) = 0;
    virtual BOOL IsMultiImageView() const = 0;

    // A worker thread's stop-and-join, run at close before any window is destroyed.
    virtual void AddWorkerStop(std::function<void()> stopAndJoin) = 0;
    // The hot-plug listener; registered with the frame's handle.
    virtual void SetDeviceListener(std::unique_ptr<IDeviceListenerRole> listener) = 0;
    // The modeless print layout dialog while it exists (it posts WM_PRINT_DLG_CLOSED
    // when it closes; the frame then deletes it).
    virtual void SetPrintDialog(QObject* dialog, HWND handle) = 0;

protected:
    // The frame is owned by the application object, never through this interface.
    ~IShellFrame() = default;
};

using ShellCreationHook = std::function<void(IShellFrame&)>;
// Adds a hook for every frame created from now on (each library installs its own once).
void AddShellCreationHook(ShellCreationHook hook);
// Forgets every hook (tests start from a bare frame).
void ClearShellCreationHooks();
