// Manager operations whose behaviour lands with the settings forwarding,
// parameter-team editing, capture and recording work. Until then each
// refuses with OSCU_ERROR and changes nothing.
#include "CameraManager.h"

int CCameraManager::TransformGainExposure(int) { return OSCU_ERROR; }
int CCameraManager::Capture(const CaptureConfig*) { return OSCU_ERROR; }
int CCameraManager::StopRecording() { return OSCU_ERROR; }
int CCameraManager::ReleaseCapture() { return OSCU_ERROR; }

