// The tools library's seat in the frame: one creation hook in which each tool window
// is built, placed and linked into the frame's roles.
#include "tools/ToolsInstall.h"

#include "app/ShellFrame.h"

#include "ImageComposePanel.h" // image fusion

namespace {

void BuildToolWindows(IShellFrame& frame)
{
    // No tool window exists yet; each one is created here as it is written.
    (void)frame;
}

} // namespace

void InstallLumiqoTools()
{
    AddShellCreationHook(&BuildToolWindows);
    AddShellCreationHook(&BuildImageComposePanel); // image fusion
}
