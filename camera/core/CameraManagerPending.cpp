// Manager operations whose behaviour lands with the still-capture work. Until then
// each refuses with OSCU_ERROR and changes nothing. They build on StillCapture()
// (capturing flag, end event, saved names), StopThreads(1) and StartThreads()
// around a snapshot, and the pipeline's capture handshake; AVI requests go to
// StartRecording.
#include "CameraManager.h"

int CCameraManager::TransformGainExposure(int) { return OSCU_ERROR; }
int CCameraManager::Capture(const CaptureConfig*) { return OSCU_ERROR; }
