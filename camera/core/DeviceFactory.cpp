// The device class of each camera type; driver cameras have no class yet.
#include "CameraManager.h"

#include "PendricCamera.h"
#include "SensiloCamera.h"
#include "SensiloCamera2.h"

std::unique_ptr<CCameraDevice> CreateCameraDevice(int cameraType)
{
    switch (cameraType) {
    case CAMERA_TYPE_SENSILO:
        return std::make_unique<CSensiloCamera>();
    case CAMERA_TYPE_SENSILO_B:
        return std::make_unique<CSensiloCamera2>();
    case CAMERA_TYPE_PENDRIC:
        return std::make_unique<CPendricCamera>();
    default:
        // The driver-camera adapters are not built yet.
        return nullptr;
    }
}
