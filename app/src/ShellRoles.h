// What the frame, the control pane and the document call on windows that other
// parts of the program provide (the Main Control panel, the thumbnail bar, the live
// preview, the image view and its tool bar, the hot-plug listener). Each of those
// windows implements its role and is linked into the frame's ShellLinks when it is
// created; until then the link is null and the call is skipped.
#pragma once

#include "platform/WinCompat.h"

#include <QString>
#include <cstdint>

class IMainControlRole {
public:
    virtual ~IMainControlRole() = default;
    // The one Play/Stop operation of the program.
    virtual void TogglePreview() = 0;
    virtual void UpdateControlStates() = 0;
    virtual void FillResolutionLists() = 0;
};

class IThumbnailBarRole {
public:
    virtual ~IThumbnailBarRole() = default;
    virtual void OpenPath(const QString& folder) = 0;
    virtual void RefreshList() = 0;
    virtual void UpdateCurrentPicture(int index) = 0;
    virtual bool IsStripExpanded() const = 0;
};

class ILivePreviewRole {
public:
    virtual ~ILivePreviewRole() = default;
    virtual float GetZoom() const = 0;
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
    ILivePreviewRole* livePreview = nullptr;
    IImageViewRole* imageView = nullptr;
    IImageToolBarRole* imageToolBar = nullptr;
};
