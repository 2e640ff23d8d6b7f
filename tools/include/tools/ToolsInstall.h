// The creation hook of the tools library (the image tools' windows and panels): the
// program installs it once at start, after the camera panels.
#pragma once

// Adds the frame creation hook that builds the windows of this library.
void InstallLumiqoTools();
