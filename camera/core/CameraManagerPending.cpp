// Manager operations whose behaviour lands with the recording work. Until then
// each refuses with OSCU_ERROR and changes nothing; a capture request for an AVI
// file reaches StartRecording and is refused there.
#include "CameraManager.h"

int CCameraManager::StartRecording(const CaptureConfig&, const QString&) { return OSCU_ERROR; }
int CCameraManager::StopRecording() { return OSCU_ERROR; }
int CCameraManager::ReleaseCapture() { return OSCU_ERROR; }
