// The tools library's seat in the frame: one creation hook in which each tool window
// is built, placed and linked into the frame's roles.
#include "tools/ToolsInstall.h"

#include "app/ShellFrame.h"

#include "PrintTools.h"

namespace {

void BuildToolWindows(IShellFrame& frame)
{
    // Print: the layout dialog's factory and the view's print commands.
    LinkPrintTools(frame);
}

} // namespace

void InstallLumiqoTools()
{
    AddShellCreationHook(&BuildToolWindows);
}
