// The Browse and Image pages as the image tools see them: the sections that host the
// tools' panels, the Image page's links to them and its floating layer window.
#pragma once

#include "app/ImagePanelRoles.h"

class QWidget;

class IBrowsePageHost {
public:
    enum { SECTION_IMAGE_INFO = 0, SECTION_PATH = 1, SECTION_COUNT = 2 };

    virtual QWidget* PageWindow() = 0;
    // Hosts a panel in its section (SECTION_*); the Browse sections never fold.
    virtual void AttachSectionPanel(int section, QWidget* panel) = 0;

protected:
    ~IBrowsePageHost() = default;
};

class IImagePageHost {
public:
    enum { SECTION_ADJUST = 0, SECTION_FLUO_COMBINE = 1, SECTION_STAMP = 2, SECTION_CELL_COUNTER = 3,
           SECTION_COMPOSE = 4, SECTION_COUNT = 5 };

    virtual QWidget* PageWindow() = 0;
    virtual ImagePanels& Panels() = 0;
    virtual const ImagePanels& Panels() const = 0;
    // Hosts a panel in its section (SECTION_*), keeping the section's folded state.
    virtual void AttachSectionPanel(int section, QWidget* panel) = 0;
    // The measurement layer window: a tool window of the page, kept above the other
    // windows at screen position (212, 80) and hidden until a measurement tool
    // shows it.
    virtual void AttachLayerWindow(QWidget* window, ILayerManagerRole* role) = 0;
    // That window while it exists, else null.
    virtual QWidget* LayerWindow() const = 0;
    // The panels re-read their states (after a camera arrived or left).
    virtual void RefreshPanels() = 0;
    // The layer window's list rebuilt (skipped while there is none).
    virtual void RefreshLayerList() = 0;

protected:
    ~IImagePageHost() = default;
};
