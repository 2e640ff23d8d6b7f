// The tools library's seat in the frame: one creation hook in which each tool window
// is built, placed and linked into the frame's roles.
#include "tools/ToolsInstall.h"

#include "CellCounterPanel.h"
#include "FluoCombinePanel.h"
#include "ImageAdjustPanel.h"
#include "ImageComposePanel.h"
#include "ImageFolderPanel.h"
#include "ImageInfoPanel.h"
#include "ImageStampPanel.h"
#include "ImageToolsModal.h"
#include "LayerManagerDlg.h"
#include "MeasurePalette.h"
#include "PrintTools.h"
#include "RulerPropertiesDlg.h"

#include "app/PageHosts.h"
#include "app/ShellFrame.h"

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
    BuildImageTools(frame);
    BuildFluoCombinePanel(frame);
    // Print: the layout dialog's factory and the view's print commands.
    LinkPrintTools(frame);
    BuildMeasureWindows(frame);
    BuildImageComposePanel(frame);
}

} // namespace

void InstallLumiqoTools()
{
    AddShellCreationHook(&BuildToolWindows);
}
