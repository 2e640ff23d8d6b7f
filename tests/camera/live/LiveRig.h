// Test doubles for the live pipeline: a camera device with scripted grab results
// and a picture it decodes to, a drawing surface widget, a parent window, and a
// manager over them.
#pragma once

#include "CameraManager.h"
#include "../FakeDevice.h"
#include "LiveSurfaces.h"

#include "platform/WindowInterfaces.h"
#include "platform/WindowRegistry.h"
#include "sdk/SdkFrame.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// A device whose grabs follow a script (then answer idleResult) and whose decode
// writes a fixed bottom-up 24-bit picture, as a driver camera (pixels from the
// first byte, rows padded to 4 bytes) or as an SDK camera (frame header first).
class ScriptedDevice : public CCameraDevice {
public:
    // Starts with a black picture. Stride reads width and sdkFrames, which the initialiser list
    // has set by then.
    ScriptedDevice(int w, int h, bool sdk) : width(w), height(h), sdkFrames(sdk) { picture.assign(Stride() * h, 0); }

    // SDK rows are packed, driver rows are rounded up to a multiple of 4. At width 5 an SDK row
    // has 15 bytes and a driver row 16.
    int Stride() const { return sdkFrames ? width * 3 : (width * 3 + 3) & ~3; }
    // Sets picture row y (top row 0) to one colour.
    void FillPictureRow(int y, BYTE b, BYTE g, BYTE r)
    {
        // Rows are stored bottom-up: with height 6, row 0 starts five strides in. The write takes
        // no lock, so fill the picture before frames are scripted or while the threads are
        // stopped.
        BYTE* row = picture.data() + std::size_t(height - 1 - y) * Stride();
        for (int x = 0; x < width; ++x) {
            row[x * 3] = b;
            row[x * 3 + 1] = g;
            row[x * 3 + 2] = r;
        }
    }
    // Appends to what is still queued, and may be called while the grab thread is running.
    void Script(std::initializer_list<int> results)
    {
        std::lock_guard<std::mutex> lock(mu);
        script.insert(script.end(), results.begin(), results.end());
    }
    // True once the last result has been taken; its decode and drawing may still be to come.
    bool ScriptDone()
    {
        std::lock_guard<std::mutex> lock(mu);
        return script.empty();
    }

    int Init(StatusCallback callback, int, HWND, HWND, int) override
    {
        ++inits;
        // Called even when initResult refuses the Init, so a test can check the answer in both
        // cases. A null callback counts as 0.
        lastCallbackAnswer = callback ? callback(0) : 0;
        return initResult;
    }
    int UnInit() override
    {
        ++uninits;
        return 1;
    }
    // Reports a third of the decoded size plus one, so that three times the answer exceeds the
    // whole: 1000 bytes would give 334, and 3 * 334 is 1002.
    int GetBufferSize(int* bytes) override
    {
        *bytes = int(sdkframe::DecodedFrameBytes(width, height, 3, 1)) / 3 + 1;
        return 1;
    }
    // Width and height are overridden separately; a value of 0 or less reports the real one.
    int GetImageSize(int* w, int* h) override
    {
        *w = reportedWidth > 0 ? reportedWidth : width;
        *h = reportedHeight > 0 ? reportedHeight : height;
        return 1;
    }
    int GrabFrame(BYTE*) override
    {
        std::lock_guard<std::mutex> lock(mu);
        // Counted before the script is looked at, so idle calls count too and a test can tell
        // whether the thread is alive.
        ++grabs;
        if (script.empty())
            return idleResult;
        const int r = script.front();
        script.pop_front();
        return r;
    }
    int Decode(BYTE*, BYTE* frame, int, int, int, DecodedFrame& out) override
    {
        // Counted on entry: a raised count does not mean that the frame has been filled or shown.
        ++decodes;
        // The decode does not return until the test clears holdDecodes, so clear it before waiting
        // for the display thread.
        if (holdDecodes) {
            decoding = true;
            while (holdDecodes) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            decoding = false;
        }
        // The header goes first and the pixels follow it, so the buffer must hold both. The row
        // length is stored in 16 bits, which limits the width to 21845 pixels.
        if (sdkFrames) {
            SdkFrameHeader h;
            h.width = std::uint16_t(width);
            h.height = std::uint16_t(height);
            h.bitsPerSample = 8;
            h.samplesPerPixel = 3;
            h.kind = SDK_FRAME_DECODED;
            h.resolutionIndex = 0;
            h.headerLength = SDK_FRAME_HEADER_BYTES;
            h.rowLength = std::uint16_t(width * 3);
            sdkframe::WriteHeader(frame, h);
            std::memcpy(frame + SDK_FRAME_HEADER_BYTES, picture.data(), picture.size());
            out.pixels = frame + SDK_FRAME_HEADER_BYTES;
            out.width = width;
            out.height = height;
            out.stride = width * 3;
            out.resolutionIndex = h.resolutionIndex;
        } else {
            std::memcpy(frame, picture.data(), picture.size());
            out = DecodedFrame::Dib(frame, width, height);
        }
        // The frame is complete whatever the result is, so a frame that is not to be shown can
        // still be recorded.
        return decodeResult;
    }
    int SetShowChannel(int channel) override
    {
        shownChannel = channel;
        return 1;
    }
    // Copies as many values as counts holds, so a test must not grow it beyond the 256 the caller
    // has room for.
    int GetLevelsCounts(int* counts256) override
    {
        std::lock_guard<std::mutex> lock(mu);
        std::copy(counts.begin(), counts.end(), counts256);
        return 1;
    }
    int GetTemperature(float* degrees) override
    {
        std::lock_guard<std::mutex> lock(mu);
        ++temperatureReads;
        // With no reading queued the call fails and leaves the caller's value untouched.
        if (temperatures.empty())
            return 0;
        *degrees = temperatures.front();
        temperatures.pop_front();
        return 1;
    }
    int SetCooled(int on) override
    {
        std::lock_guard<std::mutex> lock(mu);
        cooling.push_back(on);
        return 1;
    }
    int SetExposureTime(std::int64_t time) override
    {
        std::lock_guard<std::mutex> lock(mu);
        exposures.push_back(time);
        return 1;
    }
    int RestartLongExposure(int) override
    {
        ++restarts;
        return 1;
    }

    int width, height;
    bool sdkFrames;
    std::vector<BYTE> picture;
    // Guards the script, the level counts and the temperature, cooling and exposure lists. The
    // atomics below need no lock; the picture has none.
    std::mutex mu;
    std::deque<int> script;
    std::atomic<int> idleResult{GRAB_NONE};
    int reportedWidth = 0, reportedHeight = 0;
    int initResult = 1;
    int lastCallbackAnswer = 0;
    std::atomic<int> decodeResult{1};
    // While set, a decode waits (decoding tells it is waiting): a slow decode.
    std::atomic<bool> holdDecodes{false}, decoding{false};
    std::atomic<int> inits{0}, uninits{0}, grabs{0}, decodes{0}, restarts{0}, temperatureReads{0};
    std::atomic<int> shownChannel{-1};
    // The parentheses matter: braces would make a vector of the two numbers 256 and 0.
    std::vector<int> counts = std::vector<int>(256, 0);
    std::deque<float> temperatures;
    std::vector<int> cooling;
    std::vector<std::int64_t> exposures;
};

// A recorder that counts the frames the display thread hands it and keeps the
// last one's geometry.
class CountingRecorder : public IFrameRecorder {
public:
    // Runs on the pipeline's thread. It copies numbers out and keeps no pointer into the frame.
    void OnLiveFrame(const LiveFrame& frame) override
    {
        std::lock_guard<std::mutex> lock(mu);
        ++frames;
        width = frame.picture.width;
        height = frame.picture.height;
        region = frame.region;
        regionBytes = frame.regionBufferBytes;
        firstPixel = frame.picture.pixels ? frame.picture.pixels[0] : -1;
    }
    int Frames()
    {
        std::lock_guard<std::mutex> lock(mu);
        return frames;
    }

    std::mutex mu;
    int frames = 0;
    int width = 0, height = 0;
    RECT region{};
    std::size_t regionBytes = 0;
    // The first stored byte, which is blue in the bottom row. No byte can be -1, so that stands
    // for no pixels.
    int firstPixel = -1;
};

// A manager with one driver camera (type 1) on a scripted device, or an SDK camera
// (type 18) when sdk is set.
struct LiveRig {
    explicit LiveRig(int w = 64, int h = 48, bool sdk = false)
    {
        CCameraManager::Lists lists;
        std::vector<FakeSdk::Dev> sensilo;
        if (sdk)
            sensilo.push_back({QStringLiteral("SL0005.1"), 0, 0});
        lists.sensilo = std::make_unique<CSensiloCameraList>(std::make_unique<FakeSdk>(sensilo));
        lists.pendric = std::make_unique<CPendricCameraList>(std::make_unique<FakeSdk>());
        lists.third = std::make_unique<CSensiloCameraList2>();
        // The manager owns the device; the rig keeps a plain pointer to the newest one. Selecting
        // another camera runs this again and moves the pointer.
        mgr = std::make_unique<CCameraManager>(std::move(lists), [this, w, h, sdk](int) {
            auto d = std::make_unique<ScriptedDevice>(w, h, sdk);
            device = d.get();
            ++created;
            return d;
        });
        // The scan finds nothing, so a camera plugged into the test machine cannot change the
        // result.
        mgr->SetUsbScan([] { return CAMERA_TYPE_NONE; });
        if (sdk)
            mgr->ReflashCamera();
        else
            mgr->SetCamera(CAMERA_TYPE_DRIVER_1);
    }
    // Closes the stream while the surface and the parent still exist. A test may have closed it
    // already, so the results are ignored.
    ~LiveRig()
    {
        mgr->UnInit();
        mgr->MgrUninitialize();
    }
    // Replaces the surface, so to repeat Init on a running stream call the manager directly.
    int Open(int surfaceW = 64, int surfaceH = 48)
    {
        surface = std::make_unique<SurfaceWidget>(&parent, surfaceW, surfaceH);
        return mgr->Init(0, surface->GetSafeHwnd(), surface->GetSafeHwnd(), 1);
    }

    // The order of the members matters: they are destroyed from the last to the first, the manager
    // before the surface it draws to, and the surface before the parent widget that would
    // otherwise delete it as its child.
    ParentWindow parent;
    std::unique_ptr<SurfaceWidget> surface;
    ScriptedDevice* device = nullptr;
    int created = 0;
    std::unique_ptr<CCameraManager> mgr;
};
