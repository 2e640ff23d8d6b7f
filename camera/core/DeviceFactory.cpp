// The device class of each camera type, as far as this build has it.
#include "CameraManager.h"

#ifdef OSCURA_HAVE_SENSILO_DEVICE
#include "SensiloCamera.h"
#if __has_include("SensiloCamera2.h")
#include "SensiloCamera2.h"
#define OSCURA_HAVE_SENSILO_DEVICE_2
#endif
#endif
#ifdef OSCURA_HAVE_PENDRIC_DEVICE
#include "PendricCamera.h"
#endif

std::unique_ptr<CCameraDevice> CreateCameraDevice(int cameraType)
{
    switch (cameraType) {
#ifdef OSCURA_HAVE_SENSILO_DEVICE
    case CAMERA_TYPE_SENSILO:
        return std::make_unique<CSensiloCamera>();
#endif
#ifdef OSCURA_HAVE_SENSILO_DEVICE_2
    case CAMERA_TYPE_SENSILO_B:
        return std::make_unique<CSensiloCamera2>();
#endif
#ifdef OSCURA_HAVE_PENDRIC_DEVICE
    case CAMERA_TYPE_PENDRIC:
        return std::make_unique<CPendricCamera>();
#endif
    default:
        // Device classes of the other families are not part of this build yet.
        return nullptr;
    }
}
