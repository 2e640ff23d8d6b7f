// The tools library's seat in the frame: one creation hook in which each tool window
// is built, placed and linked into the frame's roles.
#include "tools/ToolsInstall.h"

#include "ImageAdjustPanel.h"
#include "ImageFolderPanel.h"
#include "ImageInfoPanel.h"
#include "ImageStampPanel.h"

#include "app/PageHosts.h"
#include "app/ShellFrame.h"

namespace {

// The Browse page's information and path panels, the Image page's adjustment and
// stamp panels.
void BuildImageTools(IShellFrame& frame)
{
    if (IBrowsePageHost* browse = frame.BrowsePageHost()) {
        auto* info = new CImageInfoPanel(&frame);
        browse->AttachSectionPanel(IBrowsePageHost::SECTION_IMAGE_INFO, info);
        frame.Links().imageInfoPanel = info;
        auto* folder = new CImageFolderPanel(&frame);
        browse->AttachSectionPanel(IBrowsePageHost::SECTION_PATH, folder);
        frame.Links().imageFolderPanel = folder;
    }
    if (IImagePageHost* image = frame.ImagePageHost()) {
        auto* adjust = new CImageAdjustPanel(&frame);
        image->AttachSectionPanel(IImagePageHost::SECTION_ADJUST, adjust);
        image->Panels().adjust = adjust;
        auto* stamp = new CImageStampPanel(&frame);
        image->AttachSectionPanel(IImagePageHost::SECTION_STAMP, stamp);
        image->Panels().stamp = stamp;
    }
}

void BuildToolWindows(IShellFrame& frame)
{
    BuildImageTools(frame);
}

} // namespace

void InstallLumiqoTools()
{
    AddShellCreationHook(&BuildToolWindows);
}
