// The creation hook of the camera panels library: the program installs it once at
// start; tests install it after clearing the hooks.
#pragma once

// Adds the frame creation hook that builds the panels of this library into the
// Capture page.
void InstallLumiqoPanels();
