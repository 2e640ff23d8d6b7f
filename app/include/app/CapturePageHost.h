// The Capture page as the camera panels see it: the sections that host them, the
// links through which the page and its panels reach one another, and the refresh
// of them all.
#pragma once

#include "app/CapturePanelRoles.h"

class QWidget;

class ICapturePageHost {
public:
    enum { SECTION_MAIN_CONTROL = 0, SECTION_FILE_SAVE = 1, SECTION_EXPOSURE = 2, SECTION_COLOR = 3,
           SECTION_FLUO_MODE = 4, SECTION_PARAMETER = 5, SECTION_COUNT = 6 };

    virtual QWidget* PageWindow() = 0;
    // Links of the page's panels; a panel attaches itself when it is created.
    virtual CapturePanels& Panels() = 0;
    virtual const CapturePanels& Panels() const = 0;
    // Hosts a panel in its section (SECTION_*).
    virtual void AttachSectionPanel(int section, QWidget* panel) = 0;
    // The preview control panel and the capture progress panel above the sections.
    virtual void AttachTopPanels(QWidget* previewControl, QWidget* captureProgress) = 0;
    // Every panel re-reads the camera.
    virtual void RefreshAllPanels() = 0;
    // Re-stacks the sections; unfolds one (SECTION_*).
    virtual void RelayoutSections() = 0;
    virtual void ExpandSection(int section) = 0;

protected:
    ~ICapturePageHost() = default;
};
