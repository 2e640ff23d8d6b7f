// A camera for the benchmarks that costs nothing of its own: frames offered at a
// fixed rate (the grab blocks until one is due), "received" without copying and
// decoded to one picture made beforehand (the SDK frame layout: header, bottom-up
// BGR rows), so the figures are the library's own work.
#pragma once

#include "CameraDevice.h"
#include "DecodedFrame.h"

#include "sdk/SdkFrame.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

// Offers frames at a fixed rate, as a camera does; the grab blocks until one is due.
class Pacer {
public:
    explicit Pacer(double fps) : m_interval(std::chrono::nanoseconds(std::int64_t(1e9 / fps))) {}
    void Wait()
    {
        const auto now = std::chrono::steady_clock::now();
        if (m_next < now)
            m_next = now;
        std::this_thread::sleep_until(m_next);
        m_next += m_interval;
    }

private:
    std::chrono::nanoseconds m_interval;
    std::chrono::steady_clock::time_point m_next = std::chrono::steady_clock::now();
};

// A device that receives frames without copying them and decodes to one picture
// made beforehand (the SDK frame layout: header, bottom-up BGR rows).
class PreDecodedDevice : public CCameraDevice {
public:
    PreDecodedDevice(int w, int h, double fps) : m_w(w), m_h(h), m_pacer(fps)
    {
        m_picture.resize(std::size_t(w) * h * 3);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                BYTE* p = m_picture.data() + (std::size_t(y) * w + x) * 3;
                p[0] = BYTE(x * 255 / w);
                p[1] = BYTE(y * 255 / h);
                p[2] = BYTE((x ^ y) & 0xFF);
            }
    }
    int Init(StatusCallback, int, HWND, HWND, int) override { return 1; }
    int GetBufferSize(int* bytes) override
    {
        *bytes = int(sdkframe::DecodedFrameBytes(m_w, m_h, 3, 1) / 3 + 1);
        return 1;
    }
    int GetImageSize(int* w, int* h) override
    {
        *w = m_w;
        *h = m_h;
        return 1;
    }
    int GrabFrame(BYTE*) override
    {
        m_pacer.Wait();
        return GRAB_FRAME;
    }
    int Decode(BYTE*, BYTE* frame, int, int, int, DecodedFrame& out) override
    {
        SdkFrameHeader h;
        h.width = std::uint16_t(m_w);
        h.height = std::uint16_t(m_h);
        h.bitsPerSample = 8;
        h.samplesPerPixel = 3;
        h.kind = SDK_FRAME_DECODED;
        h.headerLength = SDK_FRAME_HEADER_BYTES;
        h.rowLength = std::uint16_t(m_w * 3);
        if (frame != m_filled) { // the decoded frame buffer is filled once
            std::memcpy(frame + SDK_FRAME_HEADER_BYTES, m_picture.data(), m_picture.size());
            m_filled = frame;
        }
        sdkframe::WriteHeader(frame, h);
        out.pixels = frame + SDK_FRAME_HEADER_BYTES;
        out.width = m_w;
        out.height = m_h;
        out.stride = m_w * 3;
        out.resolutionIndex = 0;
        return 1;
    }

private:
    int m_w, m_h;
    Pacer m_pacer;
    std::vector<BYTE> m_picture;
    BYTE* m_filled = nullptr;
};
