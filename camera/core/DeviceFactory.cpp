// The device class of each camera type.
#include "CameraManager.h"

#include "DriverCameras.h"
#include "PendricCamera.h"
#include "SensiloCamera.h"
#include "SensiloCamera2.h"

// Turns a camera type code into a newly built device object, which the caller owns alone through
// the base class pointer. Each listed type has its own class, and every call builds another object
// rather than sharing one. The driver numbers have gaps, for example no 4, 6 or 10, so a type
// cannot be treated as an index into a range.
std::unique_ptr<CCameraDevice> CreateCameraDevice(int cameraType)
{
    switch (cameraType) {
    case CAMERA_TYPE_SENSILO:
        return std::make_unique<CSensiloCamera>();
    case CAMERA_TYPE_SENSILO_B:
        return std::make_unique<CSensiloCamera2>();
    case CAMERA_TYPE_PENDRIC:
        return std::make_unique<CPendricCamera>();
    case CAMERA_TYPE_DRIVER_1:
        return std::make_unique<CDriverCamera1>();
    case CAMERA_TYPE_DRIVER_2:
        return std::make_unique<CDriverCamera2>();
    case CAMERA_TYPE_DRIVER_3:
        return std::make_unique<CDriverCamera3>();
    case CAMERA_TYPE_DRIVER_5:
        return std::make_unique<CDriverCamera5>();
    case CAMERA_TYPE_DRIVER_7:
        return std::make_unique<CDriverCamera7>();
    case CAMERA_TYPE_DRIVER_8:
        return std::make_unique<CDriverCamera8>();
    case CAMERA_TYPE_DRIVER_9:
        return std::make_unique<CDriverCamera9>();
    case CAMERA_TYPE_DRIVER_11:
        return std::make_unique<CDriverCamera11>();
    case CAMERA_TYPE_DRIVER_12:
        return std::make_unique<CDriverCamera12>();
    case CAMERA_TYPE_DRIVER_13:
        return std::make_unique<CDriverCamera13>();
    case CAMERA_TYPE_DRIVER_20:
        return std::make_unique<CDriverCamera20>();
    default:
        // A type without a case gives null instead of an exception, so test the result before
        // using it.
        return nullptr;
    }
}
