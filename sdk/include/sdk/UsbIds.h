// USB vendor and product ids of the camera models this system knows, and the
// variable naming the device tree the bus scan walks. Shared by the sensor
// simulation, the camera lists and the USB bus scan, so a simulated camera is
// found and classified exactly like a real one would be.
//
// The numbers are our own: they name the maker's models, nothing else relies on
// their values.
#pragma once

#include <cstdint>

// The variable that names another device tree, laid out like /sys/bus/usb/devices,
// for the USB bus scan; the sensor simulation sets it to the tree of its devices.
inline constexpr const char* USB_SYSFS_ROOT_VARIABLE = "LUMIQO_USB_SYSFS_ROOT";

// Vendors.
inline constexpr std::uint16_t USB_VID_FIRST = 0xA170;   // driver cameras and most Sensilo models
inline constexpr std::uint16_t USB_VID_SECOND = 0xA171;
inline constexpr std::uint16_t USB_VID_THIRD = 0xA172;
inline constexpr std::uint16_t USB_VID_PENDRIC = 0xA1D0;

// Products of the driver cameras (found by the USB scan). Three of them are also
// listed by the Sensilo SDK.
inline constexpr std::uint16_t USB_PID_DRIVER_1 = 0x0101;
inline constexpr std::uint16_t USB_PID_DRIVER_2 = 0x0102;
inline constexpr std::uint16_t USB_PID_DRIVER_3 = 0x0103;
inline constexpr std::uint16_t USB_PID_DRIVER_5 = 0x0105;
inline constexpr std::uint16_t USB_PID_DRIVER_7 = 0x0107;
inline constexpr std::uint16_t USB_PID_DRIVER_8 = 0x0108;
inline constexpr std::uint16_t USB_PID_DRIVER_9 = 0x0109;
inline constexpr std::uint16_t USB_PID_DRIVER_11 = 0x010B;
inline constexpr std::uint16_t USB_PID_DRIVER_12 = 0x010C;
inline constexpr std::uint16_t USB_PID_DRIVER_13 = 0x010D;
inline constexpr std::uint16_t USB_PID_DRIVER_20 = 0x0114;

// Products of the SDK cameras, named after the model they mostly map to.
inline constexpr std::uint16_t USB_PID_MODEL_1 = 0x0201;
inline constexpr std::uint16_t USB_PID_MODEL_2 = 0x0202;
inline constexpr std::uint16_t USB_PID_MODEL_3 = 0x0203;
inline constexpr std::uint16_t USB_PID_MODEL_4 = 0x0204;
inline constexpr std::uint16_t USB_PID_MODEL_5 = 0x0205;
inline constexpr std::uint16_t USB_PID_MODEL_5B = 0x0255;
inline constexpr std::uint16_t USB_PID_MODEL_6 = 0x0206;
inline constexpr std::uint16_t USB_PID_MODEL_7 = 0x0207;
inline constexpr std::uint16_t USB_PID_MODEL_8 = 0x0208;
inline constexpr std::uint16_t USB_PID_MODEL_9 = 0x0209;
inline constexpr std::uint16_t USB_PID_MODEL_11 = 0x020B;
inline constexpr std::uint16_t USB_PID_MODEL_12 = 0x020C;
inline constexpr std::uint16_t USB_PID_MODEL_13 = 0x020D;
inline constexpr std::uint16_t USB_PID_MODEL_14 = 0x020E;
inline constexpr std::uint16_t USB_PID_MODEL_15 = 0x020F;
inline constexpr std::uint16_t USB_PID_MODEL_16 = 0x0210;
inline constexpr std::uint16_t USB_PID_MODEL_17 = 0x0211;
inline constexpr std::uint16_t USB_PID_MODEL_21 = 0x0215;
inline constexpr std::uint16_t USB_PID_MODEL_22 = 0x0216;
inline constexpr std::uint16_t USB_PID_MODEL_23 = 0x0217;
inline constexpr std::uint16_t USB_PID_MODEL_24 = 0x0218;
inline constexpr std::uint16_t USB_PID_MODEL_25 = 0x0219;
inline constexpr std::uint16_t USB_PID_MODEL_28 = 0x021C;
inline constexpr std::uint16_t USB_PID_MODEL_29 = 0x021D;
inline constexpr std::uint16_t USB_PID_MODEL_30 = 0x021E;
inline constexpr std::uint16_t USB_PID_MODEL_32 = 0x0220;
inline constexpr std::uint16_t USB_PID_MODEL_33 = 0x0221;
inline constexpr std::uint16_t USB_PID_MODEL_34 = 0x0222;
