// The tools library's seat in the frame: one creation hook in which each tool window
// is built, placed and linked into the frame's roles.
#include "tools/ToolsInstall.h"

#include "ImageAdjustPanel.h"

#include "app/PageHosts.h"
#include "app/ShellFrame.h"

namespace {

// The Image page's adjustment panel.
void BuildImageTools(IShellFrame& frame)
{
    if (IImagePageHost* image = frame.ImagePageHost()) {
        auto* adjust = new CImageAdjustPanel(&frame);
        image->AttachSectionPanel(IImagePageHost::SECTION_ADJUST, adjust);
        image->Panels().adjust = adjust;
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
