// Manager operations whose behaviour lands with the capture and recording work.
// Until then each refuses with OSCU_ERROR and changes nothing. They build on
// StillCapture() (capturing flag, end event, saved names), StopThreads(1) and
// StartThreads() around a snapshot, the pipeline's capture handshake, and a
// recorder attached with Live().StartFeeding() under m_recordingLock.
#include "CameraManager.h"

int CCameraManager::TransformGainExposure(int) { return OSCU_ERROR; }
int CCameraManager::Capture(const CaptureConfig*) { return OSCU_ERROR; }
int CCameraManager::StopRecording() { return OSCU_ERROR; }
int CCameraManager::ReleaseCapture() { return OSCU_ERROR; }
