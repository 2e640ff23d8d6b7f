// Part of the Lumiqo program (not of the library): installs the panels before the
// frame is built, so the Capture page hosts them from the start.
#include "CameraControlPanel.h"

namespace {
const bool g_panelsInstalled = (InstallLumiqoPanels(), true);
} // namespace
