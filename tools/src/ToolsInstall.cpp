// The tools library's seat in the frame: one creation hook in which each tool window
// is built, placed and linked into the frame's roles.
#include "tools/ToolsInstall.h"

#include "ImageAdjustPanel.h"
#include "ImageFolderPanel.h"
#include "ImageInfoPanel.h"
#include "ImageStampPanel.h"
#include "ImageToolsModal.h"
#include "RulerPropertiesDlg.h"

#include "app/PageHosts.h"
#include "app/ShellFrame.h"

#include "PrintTools.h"

namespace {

// The Browse page's information and path panels, the Image page's adjustment and
// stamp panels, and the ruler properties dialog.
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
    // A double click on the view's cross ruler.
    frame.Links().runRulerProperties = [&frame](QWidget* parent) {
        CRulerPropertiesDlg dlg(&frame, parent);
        RunImageToolsModal(dlg);
    };
}

void BuildToolWindows(IShellFrame& frame)
{
    BuildImageTools(frame);
    // Print: the layout dialog's factory and the view's print commands.
    LinkPrintTools(frame);
}

} // namespace

void InstallLumiqoTools()
{
    AddShellCreationHook(&BuildToolWindows);
}
