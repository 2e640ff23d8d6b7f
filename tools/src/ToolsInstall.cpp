// The tools library's seat in the frame: one creation hook in which each tool window
// is built, placed and linked into the frame's roles.
#include "tools/ToolsInstall.h"

#include "CellCounterPanel.h"
#include "ImageComposePanel.h" // image fusion
#include "LayerManagerDlg.h"
#include "MeasurePalette.h"
#include "PrintTools.h"

#include "app/PageHosts.h"
#include "app/ShellFrame.h"

namespace {

// The measurement palette: a tool window of the frame, created hidden; the caption
// bar's Measure toggle shows it.
void BuildMeasureWindows(IShellFrame& frame)
{
    auto* palette = new CMeasurePalette(&frame, frame.FrameWindow());
    frame.SetMeasurePalette(palette, palette);
    palette->UpdateControlStates();
    palette->hide();

    if (IImagePageHost* page = frame.ImagePageHost()) {
        // The layer window floats above the others, hidden until the palette shows it.
        auto* layers = new CLayerManagerDlg(&frame);
        page->AttachLayerWindow(layers, layers);
        layers->UpdateControlStates();
        auto* counter = new CCellCounterPanel(&frame);
        page->AttachSectionPanel(IImagePageHost::SECTION_CELL_COUNTER, counter);
        page->Panels().cellCounter = counter;
    }
}

void BuildToolWindows(IShellFrame& frame)
{
    // Print: the layout dialog's factory and the view's print commands.
    LinkPrintTools(frame);
    BuildMeasureWindows(frame);
}

} // namespace

void InstallLumiqoTools()
{
    AddShellCreationHook(&BuildToolWindows);
    AddShellCreationHook(&BuildImageComposePanel); // image fusion
}
