// The panels library's seat in the frame: one creation hook that builds the camera
// panels into the Capture page and links each into the page's and frame's roles.
#include "panels/PanelsInstall.h"

#include "CameraControlPanel.h"
#include "ColorControlPanel.h"
#include "FluoModePanel.h"
#include "PreviewControlPanel.h"

#include "app/CapturePageHost.h"
#include "app/ShellFrame.h"

namespace {

// The Color Control and Fluorescence Mode sections.
void BuildColourPanels(IShellFrame& frame, ICapturePageHost& page)
{
    auto* colour = new CColorControlPanel(&frame, &page);
    page.AttachSectionPanel(ICapturePageHost::SECTION_COLOR, colour);
    page.Panels().colorControl = {colour, colour->GetSafeHwnd(), colour};
    auto* fluo = new CFluoModePanel(&frame, &page);
    page.AttachSectionPanel(ICapturePageHost::SECTION_FLUO_MODE, fluo);
    page.Panels().fluoMode = {fluo, fluo->GetSafeHwnd(), fluo};
}

void BuildCapturePanels(IShellFrame& frame)
{
    ICapturePageHost* page = frame.CapturePageHost();
    if (!page) return;
    auto* preview = new CPreviewControlPanel(page);
    page->AttachTopPanels(preview, nullptr);
    page->Panels().previewControl = {preview, preview->GetSafeHwnd(), preview};
    auto* panel = new CCameraControlPanel(&frame, page);
    page->AttachSectionPanel(ICapturePageHost::SECTION_MAIN_CONTROL, panel);
    auto& link = page->Panels().mainControl;
    link.window = panel;
    link.hwnd = panel->GetSafeHwnd();
    link.role = panel;
    frame.Links().mainControl = panel;
    frame.Links().mainControlWnd = panel->GetSafeHwnd();
    BuildColourPanels(frame, *page);
}

} // namespace

void InstallLumiqoPanels()
{
    AddShellCreationHook(&BuildCapturePanels);
}
