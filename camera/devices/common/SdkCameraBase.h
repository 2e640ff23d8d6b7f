// What the device classes over the vendor SDKs have in common: the SDK's C-string
// device name, the 24-bit display buffer, the bookkeeping of a decoded frame, and
// the histogram and display levels of the shown channel with their locked
// accessors. The SDK calls stay with each device class.
#pragma once

#include "CameraDevice.h"

#include "sdk/Sensilo.h"
#include "sdk/SdkFrame.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>

class CSdkCameraBase : public CCameraDevice {
public:
    int UnInit() override
    {
        ReleaseRgbBuffer();
        return 1;
    }

    int GetBufferSize(int* bytes) override
    {
        if (bytes) *bytes = SdkSize();
        return 1;
    }

    int SetLevelsValues(int low, int high, int channel) override
    {
        if (!ValidChannel(channel)) return -5;
        {
            std::lock_guard<std::mutex> lk(levelsMutex);
            if (autoLevels[std::size_t(channel)]) return -8;
        }
        low = std::min(low, 255);
        high = std::min(high, 255);
        if (low > high) return -4;
        if (channel == 3) {
            for (int k = 0; k < 3; ++k)
                if (!SetStretch(low, high, 0, k)) return 0;
        } else if (!SetStretch(low, high, 0, channel)) {
            return 0;
        }
        std::lock_guard<std::mutex> lk(levelsMutex);
        levelsLow[std::size_t(channel)] = low;
        levelsHigh[std::size_t(channel)] = high;
        return 1;
    }

    int GetLevelsValues(int* low, int* high, int channel) override
    {
        if (!ValidChannel(channel)) return -5;
        std::lock_guard<std::mutex> lk(levelsMutex);
        if (low) *low = levelsLow[std::size_t(channel)];
        if (high) *high = levelsHigh[std::size_t(channel)];
        return 1;
    }

    int SetAutoLevelsState(int on, int channel) override
    {
        if (!ValidChannel(channel)) return -5;
        int low, high;
        {
            std::lock_guard<std::mutex> lk(levelsMutex);
            low = levelsLow[std::size_t(channel)];
            high = levelsHigh[std::size_t(channel)];
        }
        const int autoOn = on ? 1 : 0;
        bool ok = true;
        if (channel == 3) {
            for (int k = 0; k < 3 && ok; ++k) ok = SetStretch(low, high, autoOn, k);
        } else {
            ok = SetStretch(low, high, autoOn, channel);
        }
        if (!ok) return 0;
        std::lock_guard<std::mutex> lk(levelsMutex);
        autoLevels[std::size_t(channel)] = on;
        return 1;
    }

    int GetAutoLevelsState(int* on, int channel) override
    {
        if (!ValidChannel(channel)) return -5;
        std::lock_guard<std::mutex> lk(levelsMutex);
        if (on) *on = autoLevels[std::size_t(channel)];
        return 1;
    }

    int GetLevelsCounts(int* counts256) override
    {
        if (!counts256) return -4;
        std::lock_guard<std::mutex> lk(levelsMutex);
        std::copy(histogram.begin(), histogram.end(), counts256);
        return 1;
    }

    int SetShowChannel(int channel) override
    {
        if (!ValidChannel(channel)) return -5;
        SetAutoLevelsState(0, 3);
        int on;
        {
            std::lock_guard<std::mutex> lk(levelsMutex);
            on = autoLevels[std::size_t(channel)];
        }
        SetAutoLevelsState(on, channel);
        std::lock_guard<std::mutex> lk(levelsMutex);
        showChannel = BYTE(channel);
        return 1;
    }

protected:
    // CaptureFileState from the SDK's save state and the system error it gave.
    static int SaveStateResult(int sdkState, int error, QString* cause)
    {
        if (sdkState == SDK_SAVE_PENDING) return 2;
        if (sdkState == SDK_OK) return 1;
        if (cause) {
            if (sdkState == SDK_ERR_NO_DEVICE) *cause = qt_error_string(ENODEV);
            else *cause = error ? qt_error_string(error) : QString();
        }
        return 0;
    }

    CSdkCameraBase() : sdkName_(deviceName.toUtf8()) {}

    // The SDK's size of one raw frame in bytes.
    virtual int SdkSize() const = 0;
    // Sets the stretch of one colour channel (0 to 2) in the SDK; true on success.
    virtual bool SetStretch(int low, int high, int autoOn, int channel) = 0;

    static bool ValidChannel(int channel) { return channel >= 0 && channel <= 3; }

    const char* Dev() const { return sdkName_.data(); }

    // Copies the entry's identity into the device (not its vendor id).
    void TakeEntry(const CameraListEntry& entry)
    {
        deviceName = entry.sdkDeviceName;
        sdkName_ = deviceName.toUtf8();
        info.sdkDeviceName = entry.sdkDeviceName;
        info.modelId = entry.modelId;
        info.productId = entry.productId;
        info.sensorKind = entry.sensorKind;
        info.displayName = entry.displayName;
    }

    void ReleaseRgbBuffer()
    {
        rgbBuffer.reset();
        rgbBufferSize = 0;
    }

    // The display buffer of Init: one of the size wanted is kept, as the display
    // thread may be decoding into it when the stream is initialised again while
    // it runs; false when memory ran out.
    bool PrepareRgbBuffer()
    {
        const int size = SdkSize();
        if (rgbBuffer && size > 0 && rgbBufferSize == std::size_t(size) * 3) return true;
        ReleaseRgbBuffer();
        return AllocateRgbBuffer();
    }

    // Sizes the display buffer for three bytes per raw byte; false when memory ran out.
    bool AllocateRgbBuffer()
    {
        const int size = SdkSize();
        if (size > 0) {
            rgbBufferSize = std::size_t(size) * 3;
            rgbBuffer.reset(new (std::nothrow) BYTE[rgbBufferSize]);
            if (!rgbBuffer) {
                rgbBufferSize = 0;
                return false;
            }
        }
        return true;
    }

    // Where a decoded frame keeps its pixels and histogram blocks.
    struct DecodedLayout {
        explicit DecodedLayout(const BYTE* frame)
            : h(sdkframe::ReadHeader(frame)), c(h.samplesPerPixel), b(h.bytesPerSample()),
              n(std::uint64_t(h.width) * h.height), pixelEnd(sdkframe::PixelEnd(h))
        {
        }
        SdkFrameHeader h;
        int c;               // samples per pixel
        int b;               // bytes per sample
        std::uint64_t n;     // pixels
        std::uint64_t pixelEnd;
    };

    // Whether the pixels and the four histogram blocks lie inside the manager's frame
    // buffer, which holds three times the SDK's raw size.
    bool FitsFrameBuffer(const DecodedLayout& l) const
    {
        const std::uint64_t capacity = std::uint64_t(std::max(0, SdkSize())) * 3;
        return l.pixelEnd + 4ull * SDK_HISTOGRAM_BLOCK_BYTES <= capacity;
    }

    // The histogram block of the given channel behind the pixels (block 0 for all channels).
    static const BYTE* HistogramBlock(const BYTE* frame, const DecodedLayout& l, BYTE channel)
    {
        return frame + l.pixelEnd + (channel == 3 ? 0 : std::size_t(channel + 1) * SDK_HISTOGRAM_BLOCK_BYTES);
    }

    // Takes the block's counts as the histogram and, when the channel's levels are
    // automatic, the block's high level with the given low level. Answers whether
    // the levels were automatic.
    bool TakeHistogram(const BYTE* block, BYTE channel, bool lowFromBlock)
    {
        const sdkframe::Histogram values = sdkframe::ReadHistogramBlock(block);
        std::array<std::int32_t, 256> counts;
        for (int i = 0; i < 256; ++i) counts[std::size_t(i)] = std::int32_t(values.counts[i]);
        const std::int32_t autoLow = lowFromBlock ? std::int32_t(values.autoLow) : 0;
        const std::int32_t autoHigh = std::int32_t(values.autoHigh);
        std::lock_guard<std::mutex> lk(levelsMutex);
        histogram = counts;
        if (!autoLevels[channel]) return false;
        levelsLow[channel] = autoLow;
        levelsHigh[channel] = autoHigh;
        return true;
    }

    // After the pixels were turned into the 24-bit picture, the header says so:
    // 8 bits, 3 samples.
    static void MarkAs24Bit(BYTE* frame, const SdkFrameHeader& h)
    {
        sdkframe::WritePixelFormat(frame, 8, 3, std::uint16_t(h.width * 3));
    }

    // Describes the decoded frame from its header as it stands now. The histogram
    // blocks still lie where the decode put them (behind the pixels as decoded, at
    // `decodedLayout`) unless the converted pixels grew over them.
    static void Describe(const BYTE* frame, const DecodedLayout& decodedLayout, DecodedFrame& out)
    {
        const SdkFrameHeader h = sdkframe::ReadHeader(frame);
        DecodedFrame f;
        f.pixels = frame + h.headerLength;
        f.width = h.width;
        f.height = h.height;
        f.bitsPerSample = h.bitsPerSample;
        f.samplesPerPixel = h.samplesPerPixel;
        f.stride = std::max<int>(h.rowLength, h.width * f.BytesPerPixel());
        f.resolutionIndex = h.resolutionIndex;
        if (sdkframe::PixelEnd(h) <= decodedLayout.pixelEnd) f.histogram = frame + decodedLayout.pixelEnd;
        out = f;
    }

    std::unique_ptr<BYTE[]> rgbBuffer;
    std::size_t rgbBufferSize = 0;

    // The histogram and display levels: written by Decode on the display thread and
    // by the level setters on the caller's thread. levelsMutex guards them and is
    // never held across an SDK call.
    mutable std::mutex levelsMutex;
    BYTE showChannel = 3;
    std::array<std::int32_t, 256> histogram{};
    std::array<std::int32_t, 4> autoLevels{};
    std::array<std::int32_t, 4> levelsLow{};
    std::array<std::int32_t, 4> levelsHigh{255, 255, 255, 255};

private:
    QByteArray sdkName_;   // deviceName as the SDK's C string
};
