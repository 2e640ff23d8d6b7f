// The panels library's seat in the frame: one creation hook that builds the camera
// panels into the Capture page and links each into the page's and frame's roles.
#include "panels/PanelsInstall.h"

#include "CameraControlPanel.h"
#include "CaptureProgressPanel.h"
#include "CaptureSavePanel.h"
#include "ColorControlPanel.h"
#include "ExposurePanel.h"
#include "FluoModePanel.h"
#include "ParamTeamPanel.h"
#include "PreviewControlPanel.h"
#include "WhiteBalanceWizardDlg.h"

#include "app/CapturePageHost.h"
#include "app/ShellFrame.h"

namespace {

// The Exposure and Parameter sections and the Main Control panel's wizard.
void BuildExposurePanels(IShellFrame& frame, ICapturePageHost& page, CCameraControlPanel& mainControl)
{
    // Each panel here follows one order: create it, attach it to the page, then publish it. The
    // handle is read after attaching, so the link describes the panel in its final place.
    auto* exposure = new CExposurePanel(&frame, &page);
    page.AttachSectionPanel(ICapturePageHost::SECTION_EXPOSURE, exposure);
    page.Panels().exposure = {exposure, exposure->GetSafeHwnd(), exposure};
    auto* team = new CParamTeamPanel(&frame, &page);
    page.AttachSectionPanel(ICapturePageHost::SECTION_PARAMETER, team);
    page.Panels().paramTeam = {team, team->GetSafeHwnd(), team};
    ICapturePageHost* host = &page;
    // The factory runs later, when the main control panel asks for a wizard, and makes a new one
    // per call. It keeps a plain page pointer, so the page must still exist then.
    mainControl.SetWizardFactory([host](CCameraControlPanel* owner) -> QWidget* {
        return new CWhiteBalanceWizardDlg(owner->GetSafeHwnd(), host, owner);
    });
}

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
    // Without a Capture page there is nothing to attach to, and no panel is created.
    if (!page) return;
    auto* preview = new CPreviewControlPanel(page);
    auto* progress = new CCaptureProgressPanel();
    page->AttachTopPanels(preview, progress);
    page->Panels().previewControl = {preview, preview->GetSafeHwnd(), preview};
    page->Panels().captureProgressWnd = progress->GetSafeHwnd();
    auto* panel = new CCameraControlPanel(&frame, page);
    page->AttachSectionPanel(ICapturePageHost::SECTION_MAIN_CONTROL, panel);
    auto& link = page->Panels().mainControl;
    link.window = panel;
    link.hwnd = panel->GetSafeHwnd();
    link.role = panel;
    // The main control panel is entered in the frame's links as well as the page's, so code that
    // knows just the frame can reach it.
    frame.Links().mainControl = panel;
    frame.Links().mainControlWnd = panel->GetSafeHwnd();

    auto* fileSave = new CCaptureSavePanel(&frame, page);
    page->AttachSectionPanel(ICapturePageHost::SECTION_FILE_SAVE, fileSave);
    page->Panels().fileSave = {fileSave, fileSave->GetSafeHwnd(), fileSave};
    frame.Links().fileSavePanelWnd = fileSave->GetSafeHwnd();
    // The callback holds a plain pointer, so the panel has to be alive when the frame runs its
    // worker stops.
    frame.AddWorkerStop([fileSave] { fileSave->StopFeeder(); });

    // Comes after the main control panel is created, because the wizard factory is set on it.
    BuildExposurePanels(frame, *page, *panel);
    BuildColourPanels(frame, *page);
}

} // namespace

void InstallLumiqoPanels()
{
    // This only registers the builder; the panels come into being when the shell runs its creation
    // hooks, so call it before that.
    AddShellCreationHook(&BuildCapturePanels);
}
