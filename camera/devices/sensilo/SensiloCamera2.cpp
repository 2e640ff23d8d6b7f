/*
 * Picks a profile by product for one listed camera and answers the camera type, or resets model
 * and sensor kind when no profile fits.
 */
#include "SensiloCamera2.h"

#include "SensiloProfiles.h"

#include "sdk/UsbIds.h"

BYTE CSensiloCamera2::OpenEntry(const CameraListEntry& entry)
{
    TakeEntry(entry);
    SensiloProfileId profile = SensiloProfileId::None;
    if (entry.productId == USB_PID_MODEL_32)
        profile = SensiloProfileId::X;
    else if (entry.productId == USB_PID_MODEL_30)
        profile = SensiloProfileId::W;
    // None matches no row, so a failed call has written nothing to the device.
    if (!ApplySensiloProfile(profile, *this)) {
        info.modelId = CAMERA_MODEL_NONE;
        info.sensorKind = SENSOR_KIND_NONE;
        return SENSOR_KIND_NONE;
    }
    return BYTE(CAMERA_TYPE_SENSILO_B);
}
