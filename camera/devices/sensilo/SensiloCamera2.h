// The second device class over the Sensilo SDK, for the third camera list. It
// behaves as the first and knows two products of its own.
#pragma once

#include "SensiloCamera.h"

class CSensiloCamera2 : public CSensiloCamera {
public:
    // Binds products USB_PID_MODEL_32 and USB_PID_MODEL_30; answers the camera
    // type 19 instead of a sensor kind, 0 for any other product.
    BYTE OpenEntry(const CameraListEntry& entry) override;
};
