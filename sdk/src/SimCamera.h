// One simulated camera: its settings as the SDK keeps them, the frame synthesis
// from the pre-rendered specimen, and the SDK's decoding.
#pragma once

#include "SimModels.h"
#include "Specimen.h"
#include "sdk/SdkFrame.h"
#include "sdk/Sensilo.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace sdksim {

struct CameraSettings {
    int resolution = 0;
    int rawDepth = 8;
    int flip = 0;
    int pixelClock = 1;
    float exposure = 33.f;          // SDK units
    bool autoExposure = false;
    int aeTarget = 100;
    int analogGain = 1;
    int blackLevel = 0;
    int gain[3] = {64, 64, 64};     // blue, green, red
    bool awbContinuous = false;
    int colorTemperature = 32;
    int gamma = 100;                // HD kind: global gamma
    int gammaEx[3] = {100, 100, 100};
    int contrast = 128;
    int saturation = 100;
    bool colorEnhancement = false;
    bool monochrome = false;
    bool flatField = false;
    bool defectCorrection = false;
    bool filter = false;
    int shiftOperator = 1;
    int sharpness = 0;
    int denoise = 0;
    int stretchLow[3] = {0, 0, 0};
    int stretchHigh[3] = {255, 255, 255};
    bool stretchAuto[3] = {false, false, false};
};

// Configuration slots: 0..19 user teams, 20 the defaults team, 21 the state at the
// last shutdown.
constexpr int kConfigurationSlots = 22;
using SlotArray = std::array<std::optional<CameraSettings>, kConfigurationSlots>;

class SimCamera {
public:
    SimCamera(const SimModel& model, std::string name);
    ~SimCamera();
    SimCamera(const SimCamera&) = delete;
    SimCamera& operator=(const SimCamera&) = delete;

    const SimModel& model() const { return model_; }
    const std::string& name() const { return name_; }

    // Stream.
    int Resume();
    // Starts rendering the specimen of the current settings in the background.
    void Prerender();
    int Suspend();
    void Unplug();
    int RecvMemSize() const;
    // Whether a frame fits the buffers the SDK asks for: RecvMemSize bytes for a raw
    // frame, three times that for a decoded one.
    // A decoded frame handed in to be saved may be four times that (the doubled
    // capture resolution).
    static constexpr int kSavedFrameFactor = 12;
    bool FitsBuffers(const std::uint8_t* frame, int decodedFactor = 3) const;
    int SetResolution(int index);

    // Frames.
    int GetRawData(std::uint8_t* buffer, int size);
    int Decode(const std::uint8_t* raw, std::uint8_t* out);
    // One raw frame of the current settings at a resolution (-1: the current one).
    bool RenderRawFrame(std::vector<std::uint8_t>& out, int resolution = -1);
    void FeedFrames(std::vector<std::vector<std::uint8_t>> frames);
    void ScriptGrabResults(const std::vector<int>& codes);
    void FireTrigger();
    void SetDefocus(int radius);
    // Forgets the rendered specimens; the next frame renders its own again.
    void DropRenderCaches();
    int SaveImage(const std::string& basePath, int resolutionIndex);
    // The outcome of the last SaveImage (SDK_SAVE_PENDING, SDK_OK, SDK_ERR_FAILED
    // with the system's error number in *error); a final outcome is told once.
    int SaveImageState(int* error);
    // A SaveFile's outcome becomes the state told next (a pending SaveImage keeps its own).
    void NoteSaveFile(int result, int error);
    int Guide(int mode, int step);
    void RestartExposure();

    // Processing needing the frame contents.
    int CalcWhiteBalance(const std::uint8_t* frameOrMode, const SdkRect* area);
    int CalcFlatField(const std::uint8_t* frame);
    int SaveFrame(const std::uint8_t* frame, const std::string& basePath, int format);

    // Cooling.
    float Temperature();
    void SetCooled(bool on);
    bool Cooled();

    // Configuration slots.
    int SaveSlot(int slot);
    int LoadSlot(int slot);
    int CurrentSlot();

    // Settings under the camera's lock.
    template <class F> auto With(F&& f)
    {
        std::lock_guard<std::mutex> lk(mu_);
        auto r = f(s_);
        ++settingsVersion_;
        return r;
    }
    template <class F> auto Read(F&& f)
    {
        std::lock_guard<std::mutex> lk(mu_);
        return f(static_cast<const CameraSettings&>(s_));
    }
    CameraSettings Settings();
    DeviceState State();
    void SetHistogram(bool on);
    void SetImageFormat(int format);
    int ImageFormat();
    void MarkDefectsKnown();

private:
    using Samples = std::shared_ptr<const std::vector<std::uint16_t>>;
    struct Specimen {
        SpecimenKey key;
        std::shared_future<Samples> samples;   // rendered on a worker thread
    };
    struct Lut {
        std::uint64_t version = ~0ull;
        int inBits = 0;
        bool out16 = false;
        std::vector<std::uint16_t> table[3];
    };
    struct SynthJob;

    // The specimen for a key, waiting at most waitMs (-1: until rendered); null
    // while it is still being rendered.
    Samples SpecimenFor(const SpecimenKey& key, int waitMs);
    SpecimenKey CurrentKeyLocked(int resolution) const;
    // 1 ready, 0 specimen not rendered yet, -1 bad resolution.
    int PrepareJob(SynthJob& job, int resolution, bool flagged, int waitMs);
    void Synthesize(const SynthJob& job, std::uint8_t* out);
    void AfterFrame(const SynthJob& job, const std::uint8_t* frame);
    float GainFactor(int analogGain) const;
    void UpdateTemperatureLocked();
    void BuildLut(Lut& lut, const CameraSettings& s, int inBits, bool out16);
    const std::vector<std::uint16_t>* FlatMap(int w, int h);

    const SimModel model_;
    const std::string name_;
    mutable std::mutex mu_;
    std::condition_variable cv_;
    CameraSettings s_;
    std::uint64_t settingsVersion_ = 0;
    bool streaming_ = false;
    bool unplugged_ = false;
    bool histogram_ = false;
    int imageFormat_ = SDK_FORMAT_BMP;
    bool defectsKnown_ = false;
    int defocus_ = 0;
    std::uint32_t sequence_ = 0;
    std::uint32_t delivered_ = 0;
    std::int64_t nextDueUs_ = 0;
    std::uint64_t wakeToken_ = 0;
    std::deque<int> scripted_;
    std::vector<std::vector<std::uint8_t>> fed_;
    std::size_t fedNext_ = 0;
    bool triggerPending_ = false;
    int guideSteps_ = 0;
    struct PendingSave {
        std::string basePath;
        int resolution = 0;
        int format = SDK_FORMAT_BMP;
    };
    std::optional<PendingSave> pendingSave_;
    // The last SaveImage: pending until its file is written or failed (mu_).
    int saveState_ = SDK_ERR_FAILED;
    int saveError_ = 0;
    // Writes a still taken from the stream, taking LUMIQO_SIM_STILL_WRITE_MS first
    // (a slow card or disk); joined before the next one starts (grab thread) and at
    // the end.
    std::thread writer_;
    void WriteStill(std::vector<std::uint8_t> frame, const PendingSave& save);
    void FinishSave(int result, int error);
    std::deque<Specimen> specimens_;
    bool cooled_ = false;
    float temperature_ = 25.f;
    std::int64_t temperatureAtMs_ = -1;
    // Kept in the device's slot file, as a camera keeps them over power cycles.
    const std::string slotFile_;
    SlotArray slots_;
    int currentSlot_ = 0;
    // Flat field: gains on a coarse grid over the picture, and per-size maps.
    std::vector<float> flatGrid_;
    std::vector<std::pair<std::pair<int, int>, std::shared_ptr<std::vector<std::uint16_t>>>> flatMaps_;
    Lut lut_;
    std::mutex decodeMu_;
};

// Reads the steady clock in microseconds (pacing) and the injectable clock in
// milliseconds (cooling).
std::int64_t SteadyMicros();
// LUMIQO_SIM_STILL_WRITE_MS: how long the device takes to write a still (0: at once).
int StillWriteMs();
std::int64_t NowMs();
bool PacingEnabled();

} // namespace sdksim
