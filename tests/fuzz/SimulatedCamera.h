// One simulated Sensilo camera (a colour CMOS model of 1280 x 1024) with its
// device class opened and started as the manager does, and buffers of exactly the
// sizes the library gives them: a raw frame of the SDK's raw size and a decoded
// frame of three times that. Shared by the frame targets of one process.
#pragma once

#include "FuzzTarget.h"

#include "SensiloCamera.h"

#include "sdk/Sensilo.h"
#include "sdk/SimControl.h"
#include "sdk/UsbIds.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace fuzz {

struct SimulatedCamera {
    std::string dev;
    std::unique_ptr<CSensiloCamera> camera;
    // A decoded frame handed to the SDK to be saved may be the doubled capture
    // resolution: its buffer is as large as the SDK accepts.
    static constexpr std::size_t kFrameFactor = 12;
    std::size_t rawSize = 0;
    std::unique_ptr<BYTE[]> raw;   // rawSize bytes
    std::unique_ptr<BYTE[]> frame; // kFrameFactor x rawSize bytes
    std::size_t rawUsed = 0;       // bytes of raw the last input filled
    std::size_t frameUsed = 0;     // bytes of frame the last input filled

    // Puts bytes at the start of the raw buffer; the rest of the buffer is zero.
    BYTE* FillRaw(const std::uint8_t* data, std::size_t size) { return Fill(raw.get(), rawSize, rawUsed, data, size); }
    // The same for the decoded frame's buffer.
    BYTE* FillFrame(const std::uint8_t* data, std::size_t size)
    {
        return Fill(frame.get(), rawSize * kFrameFactor, frameUsed, data, size);
    }

private:
    static BYTE* Fill(BYTE* buffer, std::size_t capacity, std::size_t& used, const std::uint8_t* data, std::size_t size)
    {
        const std::size_t n = std::min(size, capacity);
        if (used > n) std::memset(buffer + n, 0, used - n);
        std::memcpy(buffer, data, n);
        used = n;
        return buffer;
    }
};

inline SimulatedCamera& Camera()
{
    static SimulatedCamera* sim = [] {
        EnsureApplication();
        ScratchFolder();
        auto* s = new SimulatedCamera;
        sdksim::ResetAll();
        if (!sdksim::SetCameras("sensilo:1")) std::abort();
        sdksim::SetPacing(false);
        sensilo::InitDevice(ScratchFolder().toLocal8Bit().constData());
        s->dev = sensilo::DeviceName(0);
        CameraListEntry entry;
        entry.modelId = 1;
        entry.sensorKind = SENSOR_KIND_CMOS;
        entry.vendorId = USB_VID_FIRST;
        entry.productId = USB_PID_MODEL_1;
        entry.sdkDeviceName = QString::fromStdString(s->dev);
        entry.displayName = QStringLiteral("Camera #1");
        s->camera = std::make_unique<CSensiloCamera>();
        s->camera->resumeSettleMs = 0;
        s->camera->OpenEntry(entry);
        if (s->camera->Resume(0) != 1 || s->camera->Init(nullptr, 0, nullptr, nullptr, 1) != 1) std::abort();
        int bytes = 0;
        s->camera->GetBufferSize(&bytes);
        if (bytes <= 0) std::abort();
        s->rawSize = std::size_t(bytes);
        s->raw.reset(new BYTE[s->rawSize]());
        s->frame.reset(new BYTE[s->rawSize * SimulatedCamera::kFrameFactor]());
        return s;
    }();
    return *sim;
}

} // namespace fuzz
