// One picture of a still capture: the driver-camera and SDK-camera snapshot
// variants. Each answers 1 only when the picture's file is complete; a snapshot
// without a frame writes nothing. Snapshots work in buffers of their own, so the
// live pipeline's buffers never change hands or size under them.
#include "CameraManager.h"
#include "OverlayRender.h"
#include "SnapFrames.h"

#include "ImageWriters.h"
#include "mensoria/VexoMeasure.h"
#include "sdk/SdkFrame.h"

#include <QDateTime>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr int kGrabAttempts = 500;

bool Delivered(int result) { return result == 1 || result == 2; }

QString BaseName(const QString& name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const int slash = name.lastIndexOf(QLatin1Char('/'));
    return dot > slash ? name.left(dot) : name;
}

// Decoded rows packed to exactly width x bytes-per-pixel, as the writers take them.
const BYTE* Packed(const DecodedFrame& f, std::vector<BYTE>& room)
{
    const int row = f.width * f.BytesPerPixel();
    if (f.stride == row)
        return f.pixels;
    room.resize(std::size_t(row) * f.height);
    for (int y = 0; y < f.height; ++y)
        std::memcpy(room.data() + std::size_t(y) * row, f.pixels + std::size_t(y) * f.stride, std::size_t(row));
    return room.data();
}

struct Buffers {
    std::vector<BYTE> grab, decoded;
    bool Make(std::size_t bytes)
    {
        try {
            grab.assign(bytes, 0);
            decoded.assign(bytes * 2, 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
};

} // namespace

int CCameraManager::GrabInto(BYTE* buffer, int attempts, const std::function<bool(const BYTE*)>& skip,
                             std::chrono::milliseconds atLeast)
{
    const auto until = std::chrono::steady_clock::now() + atLeast;
    for (int i = 0; (i < attempts || std::chrono::steady_clock::now() < until) && PictureWanted(); ++i) {
        const int r = m_device->GrabFrame(buffer);
        m_live.DisarmTrigger();
        if (!Delivered(r))
            continue;
        if (skip && skip(buffer))
            continue;
        return r;
    }
    return 0;
}

int CCameraManager::GrabSdk(BYTE* buffer, const std::function<bool(const BYTE*)>& skip)
{
    // The device's own exposure (a binning switch may just have changed it), in
    // milliseconds, twice over and five seconds more (a mode switch on a busy machine
    // can take seconds before its first frame): a bounded wait, ended on cancel.
    std::int64_t e = 0;
    m_device->GetExposureTime(&e);
    const auto wait = std::chrono::milliseconds(std::clamp<std::int64_t>(e / 1000, 0, 600000) * 2 + 5000);
    return GrabInto(buffer, kGrabAttempts, skip, wait);
}

// --- driver cameras ---------------------------------------------------------------

int CCameraManager::SnapStill(const CaptureJob& job, const QString& name)
{
    if (!m_device)
        return 0;
    if (m_live.RegionOfInterest(nullptr))
        return SnapRoi(job, name);
    if (job.cfg.allowGainTransfer && job.cfg.fluorescenceType == FLUO_CAPTURE_AVERAGE)
        return SnapAveraged(job, name);
    const int t = job.cameraType;
    if ((job.sensorKind == SENSOR_KIND_CCD && job.modelId != CAMERA_MODEL_8) || t == CAMERA_TYPE_DRIVER_11 ||
        t == CAMERA_TYPE_DRIVER_12 || t == CAMERA_TYPE_DRIVER_13)
        return SnapDecoded(job, name);
    const QDateTime asked = QDateTime::currentDateTime().addSecs(-1);
    if (m_device->CaptureFile(BaseName(name), job.cfg.captureType, job.resCapture) != 1)
        return 0;
    // The device adds its own extension: the picture is complete when a file of
    // that base name is there.
    const QFileInfo f(name);
    return f.exists() && f.lastModified() >= asked ? 1 : 0;
}

namespace {

// Resolution switch of the decoded driver snapshots; -1 when none.
int DriverTargetIndex(const CaptureJob& job)
{
    if (job.resCapture == job.resPreview)
        return -1;
    return (job.cameraType == CAMERA_TYPE_DRIVER_13 && job.resCapture == 2) ? 3 : job.resCapture;
}

// A CCD sums the charge of the pixels it bins, so a still taken at another binning
// than the live picture's (driver type 9: the live "Fast View" bins 2 x 2, its
// first capture entry is the full sensor) would look darker or brighter than what
// the user saw. The still's exposure is the live one times the square of the
// binning ratio, read from the two picture widths.
std::int64_t BinnedStillExposure(const CaptureJob& job, int liveWidth, int stillWidth)
{
    if (job.sensorKind != SENSOR_KIND_CCD || liveWidth <= 0 || stillWidth <= 0 || liveWidth == stillWidth)
        return job.exposureUs;
    const double ratio = stillWidth > liveWidth ? std::round(double(stillWidth) / liveWidth)
                                                : 1.0 / std::round(double(liveWidth) / stillWidth);
    return std::max<std::int64_t>(1, std::llround(double(job.exposureUs) * ratio * ratio));
}

void FixedDecodeSize(const CaptureJob& job, int target, int* w, int* h)
{
    if (job.cameraType == CAMERA_TYPE_DRIVER_11 && target == 3) {
        *w = 2560;
        *h = 2076;
    } else if (job.cameraType == CAMERA_TYPE_DRIVER_13 && target == 3) {
        *w = 4096;
        *h = 3072;
    }
}

} // namespace

int CCameraManager::SnapDecoded(const CaptureJob& job, const QString& name)
{
    const int target = DriverTargetIndex(job);
    const int liveWidth = m_live.ImageWidth();
    if (target >= 0)
        m_device->SetResolution(target);
    int w = 0, h = 0;
    m_device->GetImageSize(&w, &h);
    const std::int64_t stillExposure = target >= 0 ? BinnedStillExposure(job, liveWidth, w) : job.exposureUs;
    if (stillExposure != job.exposureUs)
        m_device->SetExposureTime(stillExposure);
    int bufferBytes = 0;
    m_device->GetBufferSize(&bufferBytes);
    Buffers b;
    int written = 0;
    if (w > 0 && h > 0 && b.Make(std::max<std::size_t>(std::size_t(std::max(bufferBytes, 0)), std::size_t(w) * h * 6 + 512)) &&
        GrabInto(b.grab.data(), kGrabAttempts)) {
        if (job.cfg.captureType == CAPTURE_FILE_RAW) {
            const std::size_t skip = (job.cameraType == CAMERA_TYPE_DRIVER_3 || job.cameraType == CAMERA_TYPE_DRIVER_13) ? 512 : 0;
            written = SaveImageFile(CAPTURE_FILE_RAW, name.toUtf8().constData(), b.grab.data() + skip, w, h, job.dataWide);
        } else {
            int dw = w, dh = h;
            FixedDecodeSize(job, std::max(target, 0), &dw, &dh);
            DecodedFrame f;
            if (m_device->Decode(b.grab.data(), b.decoded.data(), dw, dh, 0, f) >= 1 && f.pixels &&
                f.EndFrom(b.decoded.data()) <= b.decoded.size()) {
                std::vector<BYTE> room;
                written = SaveImageFile(job.cfg.captureType, name.toUtf8().constData(), Packed(f, room), f.width,
                                        f.height, f.bitsPerSample > 8, 1, !job.isColor);
            }
        }
    }
    if (stillExposure != job.exposureUs)
        m_device->SetExposureTime(job.exposureUs);
    if (target >= 0)
        m_device->SetResolution(job.resPreview);
    return written == 1 ? 1 : 0;
}

int CCameraManager::SnapRoi(const CaptureJob& job, const QString& name)
{
    RECT r{};
    m_live.RegionOfInterest(&r);
    const int w = m_live.ImageWidth(), h = m_live.ImageHeight();
    Buffers b;
    if (!b.Make(m_live.BufferSize()) || !GrabInto(b.grab.data(), 20))
        return 0;
    DecodedFrame f;
    if (m_device->Decode(b.grab.data(), b.decoded.data(), w, h, 0, f) < 1 || !f.pixels ||
        f.EndFrom(b.decoded.data()) > b.decoded.size())
        return 0;
    const int rw = r.right - r.left, rh = r.bottom - r.top;
    const int bpp = f.BytesPerPixel();
    std::vector<BYTE> crop(std::size_t(std::max(rw, 0)) * std::max(rh, 0) * bpp);
    if (!snapframes::CropRows(r.left, r.top, rw, rh, f.pixels, f.width, f.height, f.stride, bpp, crop.data()))
        return 0;
    // A RAW file of a region holds the whole decoded crop: three samples a pixel.
    return SaveImageFile(job.cfg.captureType, name.toUtf8().constData(), crop.data(), rw, rh, f.bitsPerSample > 8,
                         3, !job.isColor) == 1;
}

int CCameraManager::SnapAveraged(const CaptureJob& job, const QString& name)
{
    const int target = DriverTargetIndex(job);
    if (target >= 0)
        m_device->SetResolution(target);
    int w = m_live.ImageWidth(), h = m_live.ImageHeight();
    if (job.cameraType == CAMERA_TYPE_DRIVER_9) {
        w = 2572;
        h = job.resCapture == 1 ? 852 : 1956;
    }
    int bufferBytes = 0;
    m_device->GetBufferSize(&bufferBytes);
    Buffers b;
    std::vector<BYTE> average;
    int written = 0;
    const std::size_t samples = std::size_t(w) * h * 3;
    const std::size_t bytes = std::max<std::size_t>(std::size_t(std::max(bufferBytes, 0)), samples * (job.dataWide ? 2 : 1));
    if (b.Make(bytes)) {
        average.assign(bytes, 0);
        const int frames = snapframes::AverageFrames(
            [this](BYTE* buf) { return GrabInto(buf, kGrabAttempts) != 0; }, b.grab.data(), average.data(), 0, samples,
            job.dataWide, true);
        int iw = 0, ih = 0;
        m_device->GetImageSize(&iw, &ih);
        if (frames > 0 && job.cfg.captureType == CAPTURE_FILE_RAW) {
            written = SaveImageFile(CAPTURE_FILE_RAW, name.toUtf8().constData(), average.data(), iw, ih, job.dataWide);
        } else if (frames > 0) {
            FixedDecodeSize(job, std::max(target, 0), &iw, &ih);
            DecodedFrame f;
            if (m_device->Decode(average.data(), b.decoded.data(), iw, ih, 0, f) >= 1 && f.pixels &&
                f.EndFrom(b.decoded.data()) <= b.decoded.size()) {
                std::vector<BYTE> room;
                written = SaveImageFile(job.cfg.captureType, name.toUtf8().constData(), Packed(f, room), f.width,
                                        f.height, f.bitsPerSample > 8, 1, !job.isColor);
            }
        }
    }
    if (target >= 0)
        m_device->SetResolution(job.resPreview);
    return written == 1 ? 1 : 0;
}

// --- SDK cameras -------------------------------------------------------------------

namespace {

bool IsHdResized(const CaptureJob& job)
{
    return (job.modelId == CAMERA_MODEL_27 && job.resCapture == 2) ||
           ((job.modelId == CAMERA_MODEL_28 || job.modelId == CAMERA_MODEL_34) && job.resCapture == 1);
}

} // namespace

int CCameraManager::SnapStillSdk(const CaptureJob& job, const QString& name)
{
    if (!m_device)
        return 0;
    const QString base = BaseName(name);
    const int m = job.modelId;
    const bool hd = job.sensorKind == SENSOR_KIND_HD;
    if (m_live.RegionOfInterest(nullptr)) {
        if (!PauseForCapture(job))
            return 0;
        const int r = SnapRoiSdk(job, base);
        ResumeAfterCapture(job);
        return r;
    }
    if ((m == CAMERA_MODEL_17 || m == CAMERA_MODEL_22 || m == CAMERA_MODEL_24 || m == CAMERA_MODEL_25) &&
        job.resCapture != job.resPreview)
        return SnapBinningSwitch(job, base);
    if (m == CAMERA_MODEL_32)
        return SnapStillModel32(job, name);
    if (m == CAMERA_MODEL_33)
        return SnapStillModel33(job, name);
    if (hd && job.cfg.combineMeasurement)
        return IsHdResized(job) ? SnapSdkOverlay(job, base, 3264, 1836) : SnapSdkOverlay(job, base);
    if (hd && job.dyeApplied)
        return IsHdResized(job) ? SnapSdkPlain(job, base, 3264, 1836) : SnapSdkPlain(job, base);
    // The HD capture entries no sensor mode delivers (the Pendric's and models 28
    // and 34's "3264X1836"): the display form of a live frame, resized. The device
    // cannot capture at such an index itself.
    if (hd && IsHdResized(job))
        return SnapSdkDecoded(job, base, 3264, 1836, 1, false);
    if (hd) {
        const bool atOne = m == CAMERA_MODEL_28 || m == CAMERA_MODEL_29 || m == CAMERA_MODEL_34;
        return SnapAsync(job, base, atOne ? 1 : job.resCapture, atOne);
    }
    if (job.cfg.allowGainTransfer && job.cfg.fluorescenceType == FLUO_CAPTURE_AVERAGE) {
        if (!PauseForCapture(job))
            return 0;
        const int r = SnapAveragedSdk(job, base);
        ResumeAfterCapture(job);
        return r;
    }
    if (job.doubleResIndex >= 0 && job.resCapture == job.doubleResIndex)
        return SnapDoubleSize(job, base);
    if (job.cfg.combineMeasurement && job.resCapture == job.resPreview)
        return SnapSdkOverlay(job, base);
    if (job.dyeApplied)
        return SnapSdkPlain(job, base);
    return SnapAsync(job, base, job.resCapture, job.resCapture != job.resPreview);
}

namespace {

// The file a device wrote for `base`, complete when it is newer than the request.
bool WrittenSince(const QString& base, int type, const QDateTime& asked)
{
    QString ext;
    switch (type) {
    case CAPTURE_FILE_JPEG: ext = QStringLiteral(".jpg"); break;
    case CAPTURE_FILE_TIFF: ext = QStringLiteral(".tif"); break;
    case CAPTURE_FILE_RAW: ext = QStringLiteral(".raw"); break;
    default: ext = QStringLiteral(".bmp"); break;
    }
    const QFileInfo f(base + ext);
    return f.exists() && f.lastModified() >= asked.addMSecs(-kFileClockSlackMs);
}

} // namespace

int CCameraManager::SnapAsync(const CaptureJob& job, const QString& base, int resolution, bool switched)
{
    m_live.ArmCaptureHandshake(switched, job.resPreview);
    if (m_device->CaptureFile(base, job.cfg.captureType, resolution) != 1)
        return 0;
    // The device takes the next frame of the stream and writes it in its own time:
    // seconds on a slow card or a busy disk, longer on a machine that stalls. The
    // picture is complete when the device says so and failed only when it says that,
    // never by a clock here. A Stop does not end the wait: the device writes the
    // picture it was asked for, which is then listed like any other (the live threads
    // run until this capture has ended). An unplugged camera reports its failure; a
    // stream that ended before the frame came through leaves nothing to wait for.
    for (;;) {
        QString cause;
        const int state = m_device->CaptureFileState(&cause);
        if (state == 1)
            return 1;
        if (state != 2) {
            m_snapCause = cause;
            return 0;
        }
        if (!m_live.Running() && m_live.CapturePending())
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

namespace {

struct SdkSnap {
    std::vector<BYTE> grab, decoded;
};

} // namespace

int CCameraManager::SnapSdkOverlay(const CaptureJob& job, const QString& base, int width, int height)
{
    return SnapSdkDecoded(job, base, width, height, 1, true);
}

int CCameraManager::SnapSdkPlain(const CaptureJob& job, const QString& base, int width, int height)
{
    return SnapSdkDecoded(job, base, width, height, 0, false);
}

int CCameraManager::SnapSdkDecoded(const CaptureJob& job, const QString& base, int width, int height, int convert,
                                  bool overlays)
{
    if (!PauseForCapture(job))
        return 0;
    Buffers b;
    int written = 0;
    if (b.Make(m_live.BufferSize() * 3) && GrabSdk(b.grab.data())) {
        const QDateTime asked = QDateTime::currentDateTime().addMSecs(-1);
        BYTE* out = nullptr;
        std::vector<BYTE> resized;
        if (job.cfg.captureType == CAPTURE_FILE_RAW) {
            out = b.grab.data();
        } else {
            DecodedFrame f;
            if (m_device->Decode(b.grab.data(), b.decoded.data(), 0, 0, convert, f) >= 1) {
                out = b.decoded.data();
                if (overlays) {
                    COverlayMarks* marks = job.cfg.combineMeasurement ? job.cfg.marks : nullptr;
                    IVexoMeasure* measure = job.cfg.combineMeasurement && job.cfg.measure
                                                ? static_cast<IVexoMeasure*>(job.cfg.measure) : nullptr;
                    RenderOverlays(out, b.decoded.size(), marks, measure);
                }
            }
        }
        if (out && width > 0 && height > 0 && job.cfg.captureType != CAPTURE_FILE_RAW) {
            const SdkFrameHeader h = sdkframe::ReadHeader(out);
            try {
                resized.assign(h.headerLength + std::size_t(width) * h.samplesPerPixel * h.bytesPerSample() * height, 0);
                out = m_device->ResizeImage(out, resized.data(), width, height) == 1 ? resized.data() : nullptr;
            } catch (const std::bad_alloc&) {
                out = nullptr;
            }
        }
        if (out && DeviceSaveFile(out, base, job.cfg.captureType) == 1)
            written = WrittenSince(base, job.cfg.captureType, asked) ? 1 : 0;
    }
    ResumeAfterCapture(job);
    return written;
}

int CCameraManager::SnapRoiSdk(const CaptureJob& job, const QString& base)
{
    RECT r{};
    m_live.RegionOfInterest(&r);
    Buffers b;
    if (!b.Make(m_live.BufferSize() * 3) || !GrabSdk(b.grab.data()))
        return 0;
    const QDateTime asked = QDateTime::currentDateTime().addMSecs(-1);
    const int rw = r.right - r.left, rh = r.bottom - r.top;
    std::vector<BYTE> crop(b.decoded.size());
    if (job.cfg.captureType == CAPTURE_FILE_RAW) {
        const SdkFrameHeader h = sdkframe::ReadHeader(b.grab.data());
        if (!snapframes::CropSdkFrame(r.left, r.top, rw, rh, b.grab.data(), crop.data(), false))
            return 0;
        (void)h;
    } else {
        DecodedFrame f;
        if (m_device->Decode(b.grab.data(), b.decoded.data(), m_live.ImageWidth(), m_live.ImageHeight(), 0, f) < 1 ||
            !snapframes::CropSdkFrame(r.left, r.top, rw, rh, b.decoded.data(), crop.data(), false))
            return 0;
    }
    return DeviceSaveFile(crop.data(), base, job.cfg.captureType) == 1 &&
           WrittenSince(base, job.cfg.captureType, asked);
}

int CCameraManager::AverageSdk(BYTE* grab, BYTE* average, const std::function<bool(const BYTE*)>& skip)
{
    auto one = [&](BYTE* buf) { return GrabInto(buf, kGrabAttempts, skip) != 0; };
    if (!one(grab))
        return 0;
    // The first frame tells the layout; the average keeps its header.
    const SdkFrameHeader h = sdkframe::ReadHeader(grab);
    std::memcpy(average, grab, h.headerLength);
    return snapframes::AverageFrames(one, grab, average, h.headerLength,
                                     std::size_t(h.width) * h.height * h.samplesPerPixel, h.bitsPerSample > 8, false);
}

int CCameraManager::DeviceSaveFile(BYTE* frame, const QString& base, int type)
{
    const int r = m_device->SaveFile(frame, base, type);
    if (r != 1)
        m_device->CaptureFileState(&m_snapCause);
    return r;
}

int CCameraManager::SaveSdkFile(BYTE* frame, const QString& base, int type)
{
    const QDateTime asked = QDateTime::currentDateTime().addMSecs(-1);
    return frame && DeviceSaveFile(frame, base, type) == 1 && WrittenSince(base, type, asked) ? 1 : 0;
}

int CCameraManager::SaveDecodedSdk(const CaptureJob& job, const QString& base, BYTE* frame, std::vector<BYTE>& decoded,
                                   int num, int den, bool keepUnresized)
{
    const SdkFrameHeader fh = sdkframe::ReadHeader(frame);
    const int convert = job.cfg.combineMeasurement ? 1 : 0;
    DecodedFrame f;
    if (m_device->Decode(frame, decoded.data(), fh.width, fh.height, convert, f) < 1)
        return 0;
    if (convert)
        RenderOverlays(decoded.data(), decoded.size(), job.cfg.marks,
                       job.cfg.measure ? static_cast<IVexoMeasure*>(job.cfg.measure) : nullptr);
    BYTE* out = decoded.data();
    std::vector<BYTE> resized;
    if (num != den) {
        const SdkFrameHeader h = sdkframe::ReadHeader(out);
        const int w = h.width * num / den, ht = h.height * num / den;
        bool done = false;
        try {
            resized.assign(h.headerLength + std::size_t(w) * ht * h.samplesPerPixel * h.bytesPerSample(), 0);
            done = w > 0 && ht > 0 && m_device->ResizeImage(out, resized.data(), w, ht) == 1;
        } catch (const std::bad_alloc&) {
        }
        if (done)
            out = resized.data();
        else if (!keepUnresized)
            return 0;
    }
    return SaveSdkFile(out, base, job.cfg.captureType);
}

int CCameraManager::SnapAveragedSdk(const CaptureJob& job, const QString& base)
{
    const bool doubled = job.doubleResIndex >= 0 && job.resCapture == job.doubleResIndex;
    // The double resolution averages at device resolution 0 and doubles the result.
    const int target = doubled ? 0 : job.resCapture;
    const bool switched = target != job.resPreview;
    if (switched)
        m_device->SetResolution(target);
    Buffers b;
    int written = 0;
    if (b.Make(m_live.BufferSize() * 3)) {
        std::vector<BYTE> average(b.grab.size(), 0);
        // Frames still at the preview index after a switch are skipped.
        const int frames = AverageSdk(b.grab.data(), average.data(), [&](const BYTE* f) {
            return switched && sdkframe::ReadHeader(f).resolutionIndex == job.resPreview;
        });
        if (frames > 0 && (doubled || job.cfg.combineMeasurement))
            written = SaveDecodedSdk(job, base, average.data(), b.decoded, doubled ? 2 : 1, 1, false);
        else if (frames > 0)
            written = SaveSdkFile(average.data(), base, job.cfg.captureType);
    }
    if (switched)
        m_device->SetResolution(job.resPreview);
    return written;
}

int CCameraManager::SnapBinningSwitch(const CaptureJob& job, const QString& base)
{
    if (!PauseForCapture(job))
        return 0;
    BYTE s0 = 0;
    m_device->GetFrameSpeed(&s0);
    std::int64_t e0 = 1;
    m_device->GetExposureTime(&e0);
    const int cap = job.resCapture, pre = job.resPreview, m = job.modelId;
    bool speedRaised = false;
    if ((m == CAMERA_MODEL_17 || m == CAMERA_MODEL_24) && cap == 0 && s0 == 0) {
        m_device->SetFrameSpeed(1);
        speedRaised = true;
    }
    double e = double(e0);
    if (m == CAMERA_MODEL_25) {
        if (pre < 3 && cap > 2)
            e = e / double((cap - 2) * (cap - 2) * 4);
        else if (pre > 2 && cap < 3)
            e = double((pre - 2) * (pre - 2) * 4) * e;
    } else if (cap > pre) {
        e = e / double((cap - pre) * (cap - pre) * 4);
    } else {
        e = e * double((pre - cap) * (pre - cap) * 4) * (speedRaised ? 1.5 : 1.0);
    }
    const std::int64_t e1 = std::max<std::int64_t>(std::int64_t(e), 1);
    m_device->SetExposureTime(e1);
    m_device->SetResolution(cap);
    Buffers b;
    int written = 0;
    // Frames still in flight from before the switch are skipped by the resolution
    // they carry: the live size may itself lag behind a preview change.
    if (b.Make(m_live.BufferSize() * 3) &&
        GrabSdk(b.grab.data(), [cap](const BYTE* f) { return sdkframe::ReadHeader(f).resolutionIndex != cap; })) {
        const QDateTime asked = QDateTime::currentDateTime().addMSecs(-1);
        BYTE* out = b.grab.data();
        if (job.cfg.captureType != CAPTURE_FILE_RAW) {
            const SdkFrameHeader fh = sdkframe::ReadHeader(b.grab.data());
            DecodedFrame f;
            out = m_device->Decode(b.grab.data(), b.decoded.data(), fh.width, fh.height, 0, f) >= 1 ? b.decoded.data()
                                                                                                  : nullptr;
        }
        if (out && DeviceSaveFile(out, base, job.cfg.captureType) == 1)
            written = WrittenSince(base, job.cfg.captureType, asked) ? 1 : 0;
    }
    m_device->SetExposureTime(e0);
    m_device->SetResolution(pre);
    if (speedRaised)
        m_device->SetFrameSpeed(s0);
    ResumeAfterCapture(job);
    return written;
}

int CCameraManager::RenderWithOverlays(BYTE* frame, const CaptureConfig& cfg)
{
    return RenderOverlays(frame, m_live.BufferSize() * 2, cfg.marks,
                          cfg.measure ? static_cast<IVexoMeasure*>(cfg.measure) : nullptr);
}
