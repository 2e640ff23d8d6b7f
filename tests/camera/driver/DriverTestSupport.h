// Shared by the driver-adapter tests: every adapter by camera type, and the combo
// box window an adapter fills through its handle.
#pragma once

#include "CameraDevice.h"
#include "DriverCameras.h"

#include "../TestCombo.h"

#include <memory>

inline constexpr int kDriverTypes[] = {1, 2, 3, 5, 7, 8, 9, 11, 12, 13, 20};

inline std::unique_ptr<CCameraDevice> MakeAdapter(int type)
{
    switch (type) {
    case 1: return std::make_unique<CDriverCamera1>();
    case 2: return std::make_unique<CDriverCamera2>();
    case 3: return std::make_unique<CDriverCamera3>();
    case 5: return std::make_unique<CDriverCamera5>();
    case 7: return std::make_unique<CDriverCamera7>();
    case 8: return std::make_unique<CDriverCamera8>();
    case 9: return std::make_unique<CDriverCamera9>();
    case 11: return std::make_unique<CDriverCamera11>();
    case 12: return std::make_unique<CDriverCamera12>();
    case 13: return std::make_unique<CDriverCamera13>();
    case 20: return std::make_unique<CDriverCamera20>();
    default: return nullptr;
    }
}
