// The USB bus scan for driver cameras, as the camera discovery runs it.
#pragma once

// A driver camera type found on the bus, or CAMERA_TYPE_NONE (-1).
int ScanUsbForCameraType();
