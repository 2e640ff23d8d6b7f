// What the Lumiqo program installs before its frame is built: the widget UI
// services, the camera panels, the image tools and the measurement library. The
// program and the manual's screenshot maker share it, so the screenshots show the
// program as users get it.
#pragma once

void InstallLumiqoProgramParts();
