// Snapshots of the SDK models whose capture sizes come from other device
// resolutions (models 32 and 33) and of the synthetic double resolution that
// some cameras list after their own. Each pauses the live threads, switches the
// device, takes the frame, sets the preview resolution back and restarts them.
#include "CameraManager.h"

#include "sdk/SdkFrame.h"

#include <thread>
#include <vector>

namespace {

constexpr int kGrabAttempts = 500;

QString BaseOf(const QString& name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const int slash = name.lastIndexOf(QLatin1Char('/'));
    return dot > slash ? name.left(dot) : name;
}

// The live buffer size holds any decoded frame of the camera.
struct Work {
    std::vector<BYTE> grab, average, decoded;
    bool Make(std::size_t bytes)
    {
        try {
            grab.assign(bytes, 0);
            average.assign(bytes, 0);
            decoded.assign(bytes, 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
};

} // namespace

int CCameraManager::SnapStillModel32(const CaptureJob& job, const QString& name)
{
    // Capture indexes 0 and 1 are device resolutions; 2 is resolution 1 at half size.
    const QString base = BaseOf(name);
    if (!PauseForCapture(job))
        return 0;
    const int cap = job.resCapture, pre = job.resPreview;
    bool switched = cap != pre;
    if (cap == 2) {
        m_device->SetResolution(1);
        switched = pre != 1;
    } else if (switched) {
        m_device->SetResolution(cap);
    }
    Work b;
    int written = 0;
    if (b.Make(m_live.BufferSize())) {
        BYTE* frame = nullptr;
        if (cap == 0) {
            // Frames from before the switch go by the resolution they carry (the
            // live size may still lag behind a preview change).
            if (GrabInto(b.grab.data(), kGrabAttempts, [&](const BYTE* f) {
                    return switched && sdkframe::ReadHeader(f).resolutionIndex != cap;
                }))
                frame = b.grab.data();
        } else if (AverageSdk(b.grab.data(), b.average.data(), [&](const BYTE* f) {
                       return switched && sdkframe::ReadHeader(f).resolutionIndex == pre;
                   }) > 0) {
            frame = b.average.data();
        }
        if (frame)
            written = SaveDecodedSdk(job, base, frame, b.decoded, 1, cap == 2 ? 2 : 1, true);
    }
    if (switched || cap == 2)
        m_device->SetResolution(pre);
    ResumeAfterCapture(job);
    return written;
}

int CCameraManager::SnapStillModel33(const CaptureJob& job, const QString& name)
{
    // The preview runs at device resolution 3; capture index 0 is device
    // resolution 1, capture index 1 device resolution 0.
    constexpr int kPreviewResolution = 3;
    const QString base = BaseOf(name);
    if (!PauseForCapture(job))
        return 0;
    const int cap = job.resCapture;
    m_device->SetResolution(cap == 0 ? 1 : 0);
    Work b;
    int written = 0;
    if (b.Make(m_live.BufferSize())) {
        auto stale = [](const BYTE* f) { return sdkframe::ReadHeader(f).resolutionIndex == kPreviewResolution; };
        BYTE* frame = nullptr;
        if (cap == 0) {
            // The first frame at the new resolution may still carry the old exposure.
            int fresh = 0;
            if (GrabInto(b.grab.data(), kGrabAttempts, [&](const BYTE* f) {
                    if (stale(f)) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                        return true;
                    }
                    return ++fresh < 2;
                }))
                frame = b.grab.data();
        } else if (AverageSdk(b.grab.data(), b.average.data(), stale) > 0) {
            frame = b.average.data();
        }
        if (frame)
            written = SaveDecodedSdk(job, base, frame, b.decoded, 1, 1, false);
    }
    m_device->SetResolution(kPreviewResolution);
    ResumeAfterCapture(job);
    return written;
}

int CCameraManager::SnapDoubleSize(const CaptureJob& job, const QString& base)
{
    if (!PauseForCapture(job))
        return 0;
    const int pre = job.resPreview;
    const bool switched = pre != 0;
    if (switched)
        m_device->SetResolution(0);
    Work b;
    int written = 0;
    if (b.Make(m_live.BufferSize()) && GrabInto(b.grab.data(), kGrabAttempts, [&](const BYTE* f) {
            return switched && sdkframe::ReadHeader(f).resolutionIndex != 0;
        }))
        written = SaveDecodedSdk(job, base, b.grab.data(), b.decoded, 2, 1, false);
    if (switched)
        m_device->SetResolution(pre);
    ResumeAfterCapture(job);
    return written;
}
