/*
 * Simulates a camera: renders a specimen, turns it into raw frames with the pace, brightness and
 * noise the settings imply, decodes them and saves stills. GetRawData gets the specimen from a
 * small cache of background renders, PrepareJob copies the settings into a job, and Synthesize
 * writes the frame without a lock. AfterFrame and Decode feed automatic exposure, levels and white
 * balance back into the settings, so one frame affects the next. mu_ guards settings, stream and
 * save state; decodeMu_ guards the decode tables and is taken before mu_. settingsVersion_ tells
 * Decode when its lookup table is stale.
 */
#include "SimCamera.h"
#include "SlotStore.h"

#include "FrameOps.h"
#include "FramePixels.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace sdksim {
namespace {

// Must stay a power of two: Synthesize passes this size minus one as a bit mask, and 8191 is all
// ones.
constexpr int kNoiseTableSize = 8192;
// Caps each single wait in GetRawData, for pacing or for a render, so a long exposure shows up as
// several empty calls and not one long block.
constexpr int kMaxWaitMs = 180;
// The exposure at which a frame has scale 1 with lowest gain and no binning; 66 ms gives scale 2.
constexpr float kReferenceExposureMs = 33.f;


// Approximately normal noise with a standard deviation of 256, fixed for the process.
const std::vector<std::int16_t>& BaseNoise()
{
    // A local static is built once, on first use, even when several threads arrive together. It is
    // const afterwards, so frames can share it without a lock.
    static const std::vector<std::int16_t> table = [] {
        std::vector<std::int16_t> t(kNoiseTableSize);
        std::uint32_t s = 0x12345678u;
        for (auto& v : t) {
            int sum = 0;
            for (int k = 0; k < 4; ++k) {
                // The unsigned product wraps by definition. The top byte is used because the low
                // bits of such a generator repeat after short periods.
                s = s * 1664525u + 1013904223u;
                sum += int(s >> 24) - 128;     // uniform, variance 128^2/3 each
            }
            // The sum lies between -512 and 508, so the scaled value stays between -885 and 878
            // and fits sixteen bits.
            v = std::int16_t(sum * 256 / 148); // 4 terms: sd ~ 147.8
        }
        return t;
    }();
    return table;
}

// Walks in from one end and returns the first level where the running count exceeds the given
// share. With 1000 pixels and 0.005 the limit is 5, so the sixth pixel decides. An empty histogram
// never exceeds the limit and gives the far end: 255 from below, 0 from above.
int CountPercentile(const std::uint32_t* hist, std::uint64_t total, double fraction, bool fromTop)
{
    const std::uint64_t limit = std::uint64_t(double(total) * fraction);
    std::uint64_t sum = 0;
    for (int i = 0; i < 256; ++i) {
        const int level = fromTop ? 255 - i : i;
        sum += hist[level];
        if (sum > limit) return level;
    }
    return fromTop ? 0 : 255;
}

} // namespace

// Everything Synthesize needs from the settings, copied so that it can run without mu_. The shared
// pointer keeps the specimen alive even if the cache drops it meanwhile.
struct SimCamera::SynthJob {
    std::shared_ptr<const std::vector<std::uint16_t>> specimen;
    int width = 0, height = 0, resolution = 0;
    int bits = 8;            // 8, 12 or 16
    float scale = 1.f;
    int pedestal = 256;
    int noiseSigma = 0;
    bool hotPixels = true;
    std::uint32_t sequence = 0;
    std::uint32_t exposureUs = 0;
    bool flagged = false;
};

// Loads and limits the stored slots, then sets the live settings from the model's defaults. The
// current slot is remembered but not applied; that takes a call to LoadSlot.
SimCamera::SimCamera(const SimModel& model, std::string name)
    : model_(model), name_(std::move(name)), slotFile_(SlotFilePath(name_))
{
    LoadSlots(slotFile_, slots_, currentSlot_);
    // The file is outside data: what it gives stays within what the setters allow.
    for (auto& slot : slots_) {
        // A slot that was never saved stays empty, which LoadSlot relies on to leave the settings
        // alone.
        if (!slot) continue;
        slot->exposure = std::clamp(slot->exposure, model_.exposureMinMs, model_.exposureMaxMs);
        slot->analogGain = std::clamp(slot->analogGain, model_.analogGainMin, model_.analogGainMax);
        slot->aeTarget = std::clamp(slot->aeTarget, 0, model_.aeTargetMax);
        for (int& g : slot->gain) g = std::clamp(g, 0, model_.channelGainMax);
        // Depths other than 8 and 16 fall back to 8, so a stored 12 becomes 8.
        if (slot->rawDepth != 8 && slot->rawDepth != 16) slot->rawDepth = 8;
        slot->flip &= SDK_FLIP_HORIZONTAL | SDK_FLIP_VERTICAL;
    }
    s_.analogGain = model_.analogGainMin;
    for (int k = 0; k < 3; ++k) s_.gain[k] = model_.factoryGain[k];
    // Exposure is held in the model's own units, not in milliseconds: with a unit of 0.1 ms the
    // start value is 330.
    s_.exposure = 33.f / model_.exposureUnitMs;
    // These values are neutral for this kind of sensor: BuildLut divides gamma by 28 and contrast
    // by 8, Decode divides saturation by 8, and 32 is the middle of the colour temperature scale.
    if (model_.kind == SensorKind::Hd) {
        s_.gamma = 28;
        for (int& g : s_.gammaEx) g = 28;
        s_.contrast = 8;
        s_.saturation = 8;
        s_.aeTarget = 12;
        s_.colorTemperature = 32;
    }
    // Picks the second pixel clock, or the first when the model has just one.
    s_.pixelClock = std::min<int>(1, int(model_.pixelClocksMpx.size()) - 1);
}

// ---------------------------------------------------------------- stream

int SimCamera::Resume()
{
    std::lock_guard<std::mutex> lk(mu_);
    if (unplugged_) return SDK_ERR_NO_DEVICE;
    // Resuming a running stream changes nothing, so the pace is kept. A stopped one has its first
    // frame due at once.
    if (!streaming_) {
        streaming_ = true;
        nextDueUs_ = SteadyMicros();
    }
    return SDK_OK;
}

// Starts the render for the current settings and returns without waiting for it, so that a later
// grab finds it under way or done.
void SimCamera::Prerender()
{
    SpecimenKey key;
    {
        // The key is copied in a scope of its own because SpecimenFor locks mu_ itself, and a
        // std::mutex must not be locked twice by one thread.
        std::lock_guard<std::mutex> lk(mu_);
        key = CurrentKeyLocked(s_.resolution);
    }
    SpecimenFor(key, 0);
}

int SimCamera::Suspend()
{
    std::lock_guard<std::mutex> lk(mu_);
    if (unplugged_) return SDK_ERR_NO_DEVICE;
    streaming_ = false;
    // The changed token ends a pacing wait in GetRawData, which then sees the stream stopped and
    // returns without a frame.
    ++wakeToken_;
    cv_.notify_all();
    return SDK_OK;
}

// Settles a pending still as failed with ENODEV and wakes everyone waiting on cv_, both a grab and
// a still being written. The outcome is set under the same lock as unplugged_, so a woken writer
// can simply leave.
void SimCamera::Unplug()
{
    std::lock_guard<std::mutex> lk(mu_);
    unplugged_ = true;
    // A still not written yet never will be.
    if (saveState_ == SDK_SAVE_PENDING) {
        saveState_ = SDK_ERR_FAILED;
        saveError_ = ENODEV;
    }
    pendingSave_.reset();
    streaming_ = false;
    ++wakeToken_;
    cv_.notify_all();
}

// The worst case over all resolutions: the largest pixel count at two bytes each, plus header and
// histogram blocks. It depends on the model alone, so a buffer of this size stays valid when
// resolution or depth changes.
int SimCamera::RecvMemSize() const
{
    int maxPixels = 0;
    for (const SimResolution& r : model_.resolutions) maxPixels = std::max(maxPixels, r.width * r.height);
    return SDK_FRAME_HEADER_BYTES + maxPixels * 2 + SDK_HISTOGRAM_BLOCKS * SDK_HISTOGRAM_BLOCK_BYTES;
}

// Raw frames are held to one RecvMemSize and decoded ones to decodedFactor times that, as they may
// carry three samples per pixel. IsFrame has to come first, since the header is read next.
bool SimCamera::FitsBuffers(const std::uint8_t* frame, int decodedFactor) const
{
    if (!IsFrame(frame)) return false;
    const bool decoded = sdkframe::ReadHeader(frame).kind == SDK_FRAME_DECODED;
    return FrameFits(frame, std::size_t(RecvMemSize()) * std::size_t(decoded ? decodedFactor : 1));
}

int SimCamera::SetResolution(int index)
{
    std::lock_guard<std::mutex> lk(mu_);
    if (index < 0 || index >= int(model_.resolutions.size())) return SDK_ERR_ARGUMENT;
    s_.resolution = index;
    ++settingsVersion_;
    // Makes the next frame due now, so the new size does not wait out an exposure begun with the
    // old one.
    nextDueUs_ = SteadyMicros();
    return SDK_OK;
}

// Makes the next frame due now and wakes a waiting grab, which then computes its interval from the
// settings of that moment.
void SimCamera::RestartExposure()
{
    std::lock_guard<std::mutex> lk(mu_);
    nextDueUs_ = SteadyMicros();
    ++wakeToken_;
    cv_.notify_all();
}

// ---------------------------------------------------------------- frames

float SimCamera::GainFactor(int analogGain) const
{
    // The span is at least 1, so a model with equal limits does not divide by zero. Gain maps
    // linearly to a factor from 1 to 4: with a range of 100 to 500, a gain of 300 gives 2.5.
    const int span = std::max(1, model_.analogGainMax - model_.analogGainMin);
    return 1.f + 3.f * float(std::clamp(analogGain, model_.analogGainMin, model_.analogGainMax) - model_.analogGainMin) /
                     float(span);
}

// The caller holds mu_. The resolution is an argument because a still may use another than the
// stream. Exposure and gain are not part of the key, so changing them needs no new render.
SpecimenKey SimCamera::CurrentKeyLocked(int resolution) const
{
    SpecimenKey key;
    key.resolution = resolution;
    key.flipH = (s_.flip & SDK_FLIP_HORIZONTAL) != 0;
    key.flipV = (s_.flip & SDK_FLIP_VERTICAL) != 0;
    key.defocus = defocus_;
    return key;
}

// Callers with the same key share one render through a shared future. A negative wait lasts until
// the render is done, zero only polls, and a positive one is a limit in milliseconds; null means
// not ready yet.
SimCamera::Samples SimCamera::SpecimenFor(const SpecimenKey& key, int waitMs)
{
    std::shared_future<Samples> pending;
    // Declared before the locked scope so that evicted entries outlive it: releasing the last
    // reference to a std::async future blocks until its task has ended.
    std::deque<Specimen> dropped;
    {
        std::lock_guard<std::mutex> lk(mu_);
        for (const Specimen& s : specimens_)
            if (s.key == key) pending = s.samples;
        if (!pending.valid()) {
            const SimModel* model = &model_;
            pending = std::async(std::launch::async, [model, key] {
                          return std::make_shared<const std::vector<std::uint16_t>>(RenderSpecimen(*model, key));
                      }).share();
            specimens_.push_front(Specimen{key, pending});
            // New entries go to the front and a hit moves nothing, so the entry that goes is the
            // one rendered first, not the one least recently used.
            while (specimens_.size() > 3) {
                dropped.push_back(std::move(specimens_.back()));   // released outside the lock
                specimens_.pop_back();
            }
        }
    }
    if (waitMs < 0)
        pending.wait();
    else if (pending.wait_for(std::chrono::milliseconds(waitMs)) != std::future_status::ready)
        return nullptr;
    return pending.get();
}

// Fills a job from the settings; the caller holds no lock.
int SimCamera::PrepareJob(SynthJob& job, int resolution, bool flagged, int waitMs)
{
    // Returns 1 with a filled job, 0 while the specimen is still rendering, and -1 for a bad
    // resolution or an empty render, where trying again would not help.
    if (resolution < 0 || resolution >= int(model_.resolutions.size())) return -1;
    SpecimenKey key;
    {
        std::lock_guard<std::mutex> lk(mu_);
        key = CurrentKeyLocked(resolution);
    }
    job.specimen = SpecimenFor(key, waitMs);
    if (!job.specimen) return 0;
    if (job.specimen->empty()) return -1;

    // The lock was free during the wait, so exposure and gain are read only now and the frame uses
    // their latest values.
    std::lock_guard<std::mutex> lk(mu_);
    UpdateTemperatureLocked();
    const SimResolution& r = model_.resolutions[std::size_t(resolution)];
    job.width = r.width;
    job.height = r.height;
    job.resolution = resolution;
    // Anything but 8-bit output becomes 16 bits on a CCD and 12 bits on the other kinds.
    job.bits = s_.rawDepth == 8 ? 8 : (model_.kind == SensorKind::Ccd ? 16 : 12);
    const float realMs = std::max(0.f, s_.exposure * model_.exposureUnitMs);
    // Binning adds up light on a CCD only: a bin of 2 collects four times the signal.
    const float binArea = model_.kind == SensorKind::Ccd ? float(r.bin * r.bin) : 1.f;
    const float gain = GainFactor(s_.analogGain);
    job.scale = realMs / kReferenceExposureMs * gain * binArea;
    // Dark signal doubles every 7 degrees: 2 per millisecond at 25 degrees, 4 at 32, and 0.0625 at
    // -10.
    const float darkPerMs = 2.f * std::pow(2.f, (temperature_ - 25.f) / 7.f);
    // At 25 degrees, 33 ms, lowest gain and black level 0 this gives 256 + 66 = 322. The cap
    // leaves some range above the pedestal however long the exposure.
    job.pedestal = int(std::min(60000.f, 256.f + 16.f * float(s_.blackLevel) + darkPerMs * realMs * gain));
    const float meanSignal = 27000.f * job.scale;
    const float read = 60.f * gain;
    // Read noise and signal noise add as squares. Scale 1 and gain 1 give the root of 3600 +
    // 108000, about 334; a denoise setting of 15 takes three quarters of that away.
    const float sigma = std::sqrt(read * read + 4.f * std::min(meanSignal, 65535.f)) * (1.f - float(std::clamp(s_.denoise, 0, 15)) / 20.f);
    job.noiseSigma = int(sigma);
    job.hotPixels = !(s_.defectCorrection && defectsKnown_);
    // Frames made by RenderRawFrame draw from the same counter, so numbers in the stream can have
    // gaps.
    job.sequence = ++sequence_;
    // Capped at 4000 seconds, since a longer time in microseconds could overflow the 32-bit field.
    job.exposureUs = std::uint32_t(std::min(4.0e9, double(realMs) * 1000.0));
    job.flagged = flagged;
    return 1;
}

// Works from the job and the fixed model alone, so no lock is needed. The caller provides room for
// the header plus one or two bytes per pixel.
void SimCamera::Synthesize(const SynthJob& job, std::uint8_t* out)
{
    const int w = job.width, h = job.height;
    SdkFrameHeader hd;
    hd.width = std::uint16_t(w);
    hd.height = std::uint16_t(h);
    hd.bitsPerSample = std::uint8_t(job.bits);
    hd.samplesPerPixel = 1;
    hd.kind = model_.colour ? SDK_FRAME_RAW_BAYER : SDK_FRAME_RAW_MONO;
    hd.resolutionIndex = std::uint8_t(job.resolution);
    hd.headerLength = SDK_FRAME_HEADER_BYTES;
    hd.rowLength = std::uint16_t(w * (job.bits == 8 ? 1 : 2));
    hd.sequence = job.sequence;
    hd.exposureUs = job.exposureUs;
    hd.flags = job.flagged ? SDK_FRAME_FLAG_TRIGGER : 0;
    sdkframe::WriteHeader(out, hd);

    const std::vector<std::int16_t>& base = BaseNoise();
    std::vector<std::int32_t> noise(kNoiseTableSize);
    // The base table has a deviation of 256, so multiplying by the wanted sigma and shifting by 8
    // gives a table with that sigma.
    for (int i = 0; i < kNoiseTableSize; ++i) noise[i] = (base[i] * job.noiseSigma) >> 8;
    RawFrameJob raw;
    raw.specimen = job.specimen->data();
    raw.noise = noise.data();
    raw.noiseMask = kNoiseTableSize - 1;
    raw.width = w;
    raw.height = h;
    raw.bits = job.bits;
    raw.scale = job.scale;
    raw.pedestal = float(job.pedestal);
    raw.sequence = job.sequence;
    // The seed depends on model and resolution but not on the sequence number, so it stays the
    // same from frame to frame.
    raw.hotPixelSeed = std::uint32_t(model_.modelId * 7919 + job.resolution);
    raw.hotPixels = job.hotPixels;
    DeclareFrameWrite(out, SDK_FRAME_HEADER_BYTES + std::size_t(w) * h * (job.bits == 8 ? 1 : 2));
    SynthesizeRaw(raw, out + SDK_FRAME_HEADER_BYTES);
}

void SimCamera::AfterFrame(const SynthJob& job, const std::uint8_t* frame)
{
    std::lock_guard<std::mutex> lk(mu_);
    ++delivered_;
    if (!s_.autoExposure) return;
    // Auto exposure on a sparse sample of the raw frame.
    const SdkFrameHeader h = sdkframe::ReadHeader(frame);
    const int b = h.bytesPerSample();
    const std::size_t n = std::size_t(job.width) * job.height;
    std::uint64_t sum = 0, count = 0;
    // The odd step makes the samples alternate between even and odd positions, so a Bayer frame is
    // not measured in one column phase only.
    for (std::size_t i = 0; i < n; i += 61) {
        // For two-byte samples only the second byte is read, which puts both depths on the same 0
        // to 255 scale.
        sum += b == 1 ? frame[h.headerLength + i] : frame[h.headerLength + 2 * i + 1];
        ++count;
    }
    if (!count) return;
    const double mean = std::max(1.0, double(sum) / double(count));
    // An Hd target of 12 aims at a mean of 102; on other kinds a target of 200 aims at 110.
    const double target = model_.kind == SensorKind::Hd ? 30.0 + 6.0 * s_.aeTarget : 0.55 * s_.aeTarget;
    const double ratio = std::clamp(target / mean, 0.5, 2.0);
    if (std::abs(ratio - 1.0) < 0.04) return;
    // Automatic exposure stops at one second even where the model allows longer times by hand.
    const float minUnits = model_.exposureMinMs, maxUnits = std::min(model_.exposureMaxMs, 1000.f / model_.exposureUnitMs);
    // The exponent damps the step so that the control settles without overshooting: a ratio of 2
    // lengthens the exposure about 1.62 times. Ratios within 4 percent were left alone above,
    // which keeps the exposure from hunting.
    s_.exposure = std::clamp(float(s_.exposure * std::pow(ratio, 0.7)), minUnits, maxUnits);
    ++settingsVersion_;
}

// Delivers one frame or a code. Scripted codes come first, then fed frames, and otherwise the
// simulated stream with its pacing, guide steps and trigger. The events a frame uses up are taken
// under mu_, while rendering and synthesis run without it.
int SimCamera::GetRawData(std::uint8_t* buffer, int size)
{
    if (!buffer || size <= 0) return SDK_ERR_ARGUMENT;
    int code = SDK_RAW_FRAME;
    int resolution;
    bool flagged = false;
    std::optional<PendingSave> save;
    {
        // The specimen is rendered once per resolution on a worker thread: until it
        // is ready there is no frame, and no trigger, guide step or capture is used up.
        SpecimenKey key;
        bool scripted, fed;
        {
            std::lock_guard<std::mutex> lk(mu_);
            if (unplugged_) return SDK_RAW_READ_ERROR;
            // A pending still decides the resolution, because the next frame is made for it.
            key = CurrentKeyLocked(pendingSave_ ? pendingSave_->resolution : s_.resolution);
            scripted = !scripted_.empty();
            fed = !fed_.empty();
        }
        // Fed frames need no specimen. With a scripted code the wait has no limit, so that the
        // script's next result does not depend on how fast the render is.
        if (!fed && !SpecimenFor(key, scripted ? -1 : kMaxWaitMs)) return SDK_RAW_NONE;
    }
    {
        // State may have changed while the lock was free, so unplugging and the script are checked
        // again.
        std::unique_lock<std::mutex> lk(mu_);
        if (unplugged_) return SDK_RAW_READ_ERROR;
        const bool scripted = !scripted_.empty();
        if (scripted) {
            code = scripted_.front();
            scripted_.pop_front();
            // Codes that stand for no frame return here with the buffer untouched.
            if (code != SDK_RAW_FRAME && code != SDK_RAW_FLAGGED && code != SDK_RAW_CORRECT_EXPOSURE &&
                code != SDK_RAW_OTHER)
                return code;
            flagged = code == SDK_RAW_FLAGGED;
        }
        if (!fed_.empty()) {   // pre-made frames, with the scripted code when there is one
            // Fed frames repeat in a cycle: with three of them the order is 0, 1, 2, 0.
            const std::vector<std::uint8_t>& f = fed_[fedNext_++ % fed_.size()];
            if (int(f.size()) > size) return SDK_RAW_READ_ERROR;
            std::memcpy(buffer, f.data(), f.size());
            ++delivered_;
            return code;
        }
        if (!scripted) {
            if (!streaming_) {
                // The short wait keeps a caller that polls a stopped stream from spinning.
                cv_.wait_for(lk, std::chrono::milliseconds(20));
                return unplugged_ ? SDK_RAW_READ_ERROR : SDK_RAW_NONE;
            }
            if (PacingEnabled()) {
                const std::int64_t now = SteadyMicros();
                if (now < nextDueUs_) {
                    const std::int64_t waitUs = std::min<std::int64_t>(nextDueUs_ - now, kMaxWaitMs * 1000);
                    // Comparing tokens catches a wake-up of any cause, such as suspend, trigger,
                    // restart or unplug, and ignores spurious ones.
                    const std::uint64_t token = wakeToken_;
                    cv_.wait_for(lk, std::chrono::microseconds(waitUs), [&] { return wakeToken_ != token; });
                    if (unplugged_) return SDK_RAW_READ_ERROR;
                    // A trigger or restart has moved the due time to now and passes this test. A
                    // suspended stream, or a wait cut off by its limit, returns without a frame.
                    if (!streaming_ || SteadyMicros() < nextDueUs_) return SDK_RAW_NONE;
                }
                // The next frame integrates with the settings of now: a time set (and
                // the exposure restarted) while this call waited paces it, not the
                // time of the exposure that was cut short.
                const SimResolution& r = model_.resolutions[std::size_t(s_.resolution)];
                const double realMs = std::max(0.f, s_.exposure * model_.exposureUnitMs);
                const int clock = model_.pixelClocksMpx[std::size_t(std::clamp(s_.pixelClock, 0, int(model_.pixelClocksMpx.size()) - 1))];
                // Pixels divided by the clock in megapixels per second: 2000 x 1000 at 40 takes 50
                // ms. The longer of exposure and readout sets the pace, so a 33 ms exposure would
                // still give a frame every 50 ms.
                const double readoutMs = double(r.width) * r.height / (double(clock) * 1000.0);
                const std::int64_t intervalUs = std::int64_t(std::max(realMs, readoutMs) * 1000.0);
                // Counting on from the last due time, not from now, keeps the average rate right
                // when calls come a little late. A caller more than one interval behind starts
                // afresh, so missed frames do not arrive in a burst.
                nextDueUs_ += intervalUs;
                if (nextDueUs_ < SteadyMicros() - intervalUs) nextDueUs_ = SteadyMicros() + intervalUs;
            }
            // Starting from 4, three calls return a guide step without a frame, and the fourth
            // delivers a frame with the code for exposure correction.
            if (guideSteps_ > 1) {
                --guideSteps_;
                return SDK_RAW_GUIDE_STEP;
            }
            if (guideSteps_ == 1) {
                guideSteps_ = 0;
                code = SDK_RAW_CORRECT_EXPOSURE;
            }
            // When the frame already asks for exposure correction that code is kept, and the
            // trigger shows only in the header flag.
            if (triggerPending_) {
                triggerPending_ = false;
                flagged = true;
                if (code == SDK_RAW_FRAME) code = SDK_RAW_FLAGGED;
            }
        }
        resolution = s_.resolution;
        // Taken out under the lock, so that exactly one frame serves the request.
        if (pendingSave_) {
            save = pendingSave_;
            pendingSave_.reset();
            resolution = save->resolution;
        }
    }
    SynthJob job;
    // The settings may have changed since the first wait, and a new key can need a render of its
    // own, so not ready is still possible here.
    const int ready = PrepareJob(job, resolution, flagged, kMaxWaitMs);
    if (ready < 0) return SDK_RAW_READ_ERROR;
    if (ready == 0) {   // still rendering the specimen: no frame yet, nothing lost
        // Puts back what this call had taken, so that a later one delivers it. A still requested
        // in the meantime is newer and is not overwritten.
        std::lock_guard<std::mutex> lk(mu_);
        if (save && !pendingSave_) pendingSave_ = save;
        if (flagged) triggerPending_ = true;
        if (code == SDK_RAW_CORRECT_EXPOSURE && guideSteps_ == 0) guideSteps_ = 1;
        return SDK_RAW_NONE;
    }
    const std::size_t need = SDK_FRAME_HEADER_BYTES + std::size_t(job.width) * job.height * (job.bits == 8 ? 1 : 2);
    if (need > std::size_t(size)) return SDK_RAW_READ_ERROR;
    Synthesize(job, buffer);
    AfterFrame(job, buffer);
    // An earlier writer is joined first, because assigning to a std::thread that is still joinable
    // ends the program.
    if (save) {
        // The still leaves the stream as a copy: the caller's buffer goes on to the display.
        if (writer_.joinable()) writer_.join();
        std::vector<std::uint8_t> still(buffer, buffer + need);
        // With a write time set, the still is written on its own thread and the grab returns at
        // once; otherwise it is on disk before this call returns.
        if (StillWriteMs() > 0)
            writer_ = std::thread([this, f = std::move(still), s = *save]() mutable { WriteStill(std::move(f), s); });
        else
            WriteStill(std::move(still), *save);
    }
    return code;
}

// The lock must be gone before SaveFrame runs, as that may call Decode, which takes mu_ itself.
void SimCamera::WriteStill(std::vector<std::uint8_t> frame, const PendingSave& save)
{
    if (const int ms = StillWriteMs(); ms > 0) {
        std::unique_lock<std::mutex> lk(mu_);
        // An unplugged camera ends the write at once; its outcome is told by then.
        cv_.wait_for(lk, std::chrono::milliseconds(ms), [&] { return unplugged_; });
        if (unplugged_) return;
    }
    // Cleared so that a failure does not report the number of some earlier call.
    errno = 0;
    const int r = SaveFrame(frame.data(), save.basePath, save.format);
    FinishSave(r, r == SDK_OK ? 0 : errno);
}

// Records an outcome only while one is awaited, so a failure already set by Unplug is kept.
void SimCamera::FinishSave(int result, int error)
{
    std::lock_guard<std::mutex> lk(mu_);
    if (saveState_ != SDK_SAVE_PENDING) return;
    saveState_ = result == SDK_OK ? SDK_OK : SDK_ERR_FAILED;
    saveError_ = result == SDK_OK ? 0 : error;
}

// The reverse of FinishSave: while a still is pending its state belongs to that still, and this
// result is dropped.
void SimCamera::NoteSaveFile(int result, int error)
{
    std::lock_guard<std::mutex> lk(mu_);
    if (saveState_ == SDK_SAVE_PENDING) return;
    saveState_ = result == SDK_OK ? SDK_OK : SDK_ERR_FAILED;
    saveError_ = result == SDK_OK ? 0 : error;
}

// A finished outcome is handed out once. After a successful save the first call returns SDK_OK,
// and the next returns SDK_ERR_FAILED with error 0. A pending state is left as it is.
int SimCamera::SaveImageState(int* error)
{
    std::lock_guard<std::mutex> lk(mu_);
    const int state = saveState_;
    if (error) *error = state == SDK_ERR_FAILED ? saveError_ : 0;
    if (state != SDK_SAVE_PENDING) {
        saveState_ = SDK_ERR_FAILED;
        saveError_ = 0;
    }
    return state;
}

// Unplug comes first because it ends the simulated write time. The join must follow, as the writer
// thread still uses this object.
SimCamera::~SimCamera()
{
    Unplug();
    if (writer_.joinable()) writer_.join();
}

// Makes a frame outside the stream, with no pacing, script or fed frames, and waits for the render
// as long as it takes. A negative resolution means the current one.
bool SimCamera::RenderRawFrame(std::vector<std::uint8_t>& out, int resolution)
{
    if (resolution < 0) {
        std::lock_guard<std::mutex> lk(mu_);
        resolution = s_.resolution;
    }
    SynthJob job;
    if (PrepareJob(job, resolution, false, -1) != 1) return false;
    out.assign(SDK_FRAME_HEADER_BYTES + std::size_t(job.width) * job.height * (job.bits == 8 ? 1 : 2), 0);
    Synthesize(job, out.data());
    return true;
}

// Replaces the whole set and starts from its first frame. An empty list brings back synthesized
// frames.
void SimCamera::FeedFrames(std::vector<std::vector<std::uint8_t>> frames)
{
    std::lock_guard<std::mutex> lk(mu_);
    fed_ = std::move(frames);
    fedNext_ = 0;
}

// Appends to the queue, so codes from several calls are played in order.
void SimCamera::ScriptGrabResults(const std::vector<int>& codes)
{
    std::lock_guard<std::mutex> lk(mu_);
    scripted_.insert(scripted_.end(), codes.begin(), codes.end());
}

// Cuts the current exposure short by making a frame due now. The trigger is a flag, not a count:
// two of them before the next frame mark one frame.
void SimCamera::FireTrigger()
{
    std::lock_guard<std::mutex> lk(mu_);
    triggerPending_ = true;
    nextDueUs_ = SteadyMicros();
    ++wakeToken_;
    cv_.notify_all();
}

// The radius is part of the specimen key, so a change leads to a new render at the next grab.
// Values are held to 0 to 64, so 100 becomes 64.
void SimCamera::SetDefocus(int radius)
{
    std::lock_guard<std::mutex> lk(mu_);
    defocus_ = std::clamp(radius, 0, 64);
}

void SimCamera::DropRenderCaches()
{
    std::deque<Specimen> dropped;   // released outside the lock: a render may still finish
    {
        std::lock_guard<std::mutex> lk(mu_);
        // The swap empties the cache in one step; a job already holding a specimen keeps it
        // through its own pointer.
        dropped.swap(specimens_);
    }
}

// Only records the request; a later GetRawData makes and writes the still. A second request before
// that replaces the first. The format is copied now, so SetImageFormat does not alter a still
// already asked for.
int SimCamera::SaveImage(const std::string& basePath, int resolutionIndex)
{
    std::lock_guard<std::mutex> lk(mu_);
    if (basePath.empty() || resolutionIndex < 0 || resolutionIndex >= int(model_.resolutions.size()))
        return SDK_ERR_ARGUMENT;
    if (!streaming_) return SDK_ERR_NOT_RUNNING;
    pendingSave_ = PendingSave{basePath, resolutionIndex, imageFormat_};
    saveState_ = SDK_SAVE_PENDING;
    saveError_ = 0;
    return SDK_OK;
}

int SimCamera::Guide(int mode, int step)
{
    if (mode < 0 || mode > 2) return SDK_ERR_ARGUMENT;
    std::lock_guard<std::mutex> lk(mu_);
    // Step 1 during a running sequence starts it again from the beginning, and step 2 cancels it.
    if (step == 1)
        guideSteps_ = 4;    // three guide steps, then a frame asking for exposure correction
    else if (step == 2)
        guideSteps_ = 0;
    else
        return SDK_ERR_ARGUMENT;
    return SDK_OK;
}

// ---------------------------------------------------------------- decoding

void SimCamera::BuildLut(Lut& lut, const CameraSettings& s, int inBits, bool out16)
{
    // One table per channel replaces the per-pixel arithmetic. Each input level passes black
    // level, gain, gamma, contrast and stretch in that order, and the feedback in Decode relies on
    // stretch being last.
    const int n = inBits == 8 ? 256 : 4096;
    const float inMax = float(n - 1);
    const float outMax = out16 ? 65535.f : 255.f;
    const bool hd = model_.kind == SensorKind::Hd;
    // Colour temperature shifts red against blue around the middle of its range.
    const float warm = (float(s.colorTemperature) - 32.f) / 64.f;
    // In blue, green, red order: a setting of 64 gives warm 0.5, so blue is multiplied by 0.8 and
    // red by 1.2, while 32 changes nothing.
    const float tempFactor[3] = {1.f - 0.4f * warm, 1.f, 1.f + 0.4f * warm};
    const float contrast = hd ? float(s.contrast) / 8.f : float(s.contrast) / 128.f;
    for (int c = 0; c < 3; ++c) {
        lut.table[c].resize(std::size_t(n));
        const int g = hd ? s.gamma : s.gammaEx[c];
        float gammaFactor;
        if (hd)
            gammaFactor = g <= 3 ? float(g + 1) / 3.f : float(g) / 28.f;
        else
            gammaFactor = float(g) / 100.f;
        // A factor of 1 gives the usual exponent of 1/2.2. The lower bound keeps a gamma setting
        // of 0 from dividing by zero.
        const float exponent = (1.f / 2.2f) / std::max(gammaFactor, 0.05f);
        float gain = model_.colour ? float(s.gain[c]) / float(model_.channelGainUnity) * tempFactor[c] : 1.f;
        if (s.filter && c == 2) gain *= 0.85f;
        const float black = 256.f / 65535.f;
        const int low = std::clamp(s.stretchLow[c], 0, 255), high = std::clamp(s.stretchHigh[c], 0, 255);
        const float span = std::max(1, high - low) / 255.f;
        for (int i = 0; i < n; ++i) {
            float v = std::max(0.f, float(i) / inMax - black) / (1.f - black);
            v = std::min(1.f, v * gain);
            v = std::pow(v, exponent);
            // Contrast turns around mid-grey: 0.75 at contrast 2 becomes 1.0, while 0.5 stays put.
            v = std::clamp(0.5f + (v - 0.5f) * contrast, 0.f, 1.f);
            // With low 50 and high 150, level 100 lands at 0.5, and everything outside the window
            // is clipped.
            v = std::clamp((v - low / 255.f) / span, 0.f, 1.f);
            lut.table[c][std::size_t(i)] = std::uint16_t(v * outMax + 0.5f);
        }
    }
    lut.inBits = inBits;
    lut.out16 = out16;
}

// Spreads the 32 x 24 grid of correction factors over the picture, one entry for each 2 x 2
// pixels, with 4096 standing for a factor of 1. The returned pointer belongs to the cache, so use
// it only while decodeMu_ is held.
const std::vector<std::uint16_t>* SimCamera::FlatMap(int w, int h)
{
    // Called under decodeMu_; the grid only changes under decodeMu_ too.
    if (flatGrid_.empty()) return nullptr;
    for (auto& m : flatMaps_)
        if (m.first == std::make_pair(w, h)) return m.second.get();
    const int gw = 32, gh = 24;
    auto map = std::make_shared<std::vector<std::uint16_t>>(std::size_t(w / 2 + 1) * (h / 2 + 1));
    const int qw = w / 2 + 1;
    for (int qy = 0; qy <= h / 2; ++qy) {
        // The half step puts grid values at the centres of their cells: row 20 of 480 falls at
        // 0.5, midway between grid rows 0 and 1. The clamp repeats the outer cells towards the
        // edges.
        const float gy = std::clamp((float(qy * 2) / h) * gh - 0.5f, 0.f, float(gh - 1));
        const int y0 = int(gy), y1 = std::min(y0 + 1, gh - 1);
        const float fy = gy - y0;
        for (int qx = 0; qx < qw; ++qx) {
            const float gx = std::clamp((float(qx * 2) / w) * gw - 0.5f, 0.f, float(gw - 1));
            const int x0 = int(gx), x1 = std::min(x0 + 1, gw - 1);
            const float fx = gx - x0;
            const float v = (flatGrid_[y0 * gw + x0] * (1 - fx) + flatGrid_[y0 * gw + x1] * fx) * (1 - fy) +
                            (flatGrid_[y1 * gw + x0] * (1 - fx) + flatGrid_[y1 * gw + x1] * fx) * fy;
            (*map)[std::size_t(qy) * qw + qx] = std::uint16_t(std::clamp(v * 4096.f, 0.f, 65535.f));
        }
    }
    flatMaps_.emplace_back(std::make_pair(w, h), map);
    // The new map sits at the back, so dropping the front one leaves the returned map in place.
    if (flatMaps_.size() > 3) flatMaps_.erase(flatMaps_.begin());
    return map.get();
}

// Checks the header, turns the raw frame into a picture through the tables, appends the histogram
// blocks, and then adjusts levels and white balance for later frames. The out buffer must hold up
// to three times RecvMemSize.
int SimCamera::Decode(const std::uint8_t* raw, std::uint8_t* out)
{
    if (!raw || !out || !IsFrame(raw)) return SDK_ERR_ARGUMENT;
    const SdkFrameHeader in = sdkframe::ReadHeader(raw);
    if (in.kind != SDK_FRAME_RAW_BAYER && in.kind != SDK_FRAME_RAW_MONO) return SDK_ERR_ARGUMENT;
    if (in.samplesPerPixel != 1 || in.headerLength < 26) return SDK_ERR_ARGUMENT;
    const std::size_t rawBytes = std::size_t(in.headerLength) + std::size_t(in.rowLength) * in.height;
    if (rawBytes > std::size_t(RecvMemSize())) return SDK_ERR_ARGUMENT;
    const bool colour = in.kind == SDK_FRAME_RAW_BAYER;
    // The Bayer pattern repeats every two rows and columns, so odd sizes have no whole pattern at
    // the edge.
    if (colour && ((in.width | in.height) & 1)) return SDK_ERR_ARGUMENT;
    // Rows shorter than the width would be read into each other, and a decoded row
    // longer than the header's sixteen-bit row length would be written over the last.
    const int inBytes = in.bitsPerSample == 8 ? 1 : 2;
    if (std::size_t(in.rowLength) < std::size_t(in.width) * inBytes) return SDK_ERR_ARGUMENT;
    if (std::size_t(in.width) * (colour ? 3 : 1) * inBytes > 0xFFFF) return SDK_ERR_ARGUMENT;
    // A raw header shorter than the decoded one leaves room for more pixels than the
    // decoded frame's buffer holds.
    if (sdkframe::DecodedFrameBytes(in.width, in.height, colour ? 3 : 1, in.bitsPerSample == 8 ? 1 : 2) >
        std::size_t(RecvMemSize()) * 3)
        return SDK_ERR_ARGUMENT;

    std::lock_guard<std::mutex> dl(decodeMu_);
    CameraSettings s;
    std::uint64_t version;
    bool histogramOn;
    {
        // Settings and version are copied under one lock, so the table is tagged with the version
        // it was really built from. A change during the decode raises the version and forces a
        // rebuild next time.
        std::lock_guard<std::mutex> lk(mu_);
        s = s_;
        version = settingsVersion_;
        histogramOn = histogram_;
    }
    // Deeper samples are looked up with 12 bits: after the shift by 4, a sample of 32768 uses
    // entry 2048 of 4096.
    const int inBits = in.bitsPerSample == 8 ? 8 : 12;
    const bool out16 = in.bitsPerSample != 8;
    if (lut_.version != version || lut_.inBits != inBits || lut_.out16 != out16) {
        BuildLut(lut_, s, inBits, out16);
        lut_.version = version;
    }
    const int shift = in.bitsPerSample == 8 ? 0 : (in.bitsPerSample == 12 ? 4 : 4);
    const int w = in.width, h = in.height, c = colour ? 3 : 1, ob = out16 ? 2 : 1;

    SdkFrameHeader oh = in;
    oh.bitsPerSample = out16 ? 16 : 8;
    oh.samplesPerPixel = std::uint8_t(c);
    oh.kind = SDK_FRAME_DECODED;
    oh.headerLength = SDK_FRAME_HEADER_BYTES;
    // Fits sixteen bits because the same product was checked against 0xFFFF before anything was
    // written.
    oh.rowLength = std::uint16_t(w * c * ob);
    sdkframe::WriteHeader(out, oh);

    // Saturation in steps of 1/256: the neutral setting gives 256, colour enhancement raises that
    // to 332, and monochrome forces 0.
    const int satQ8 = s.monochrome ? 0
                      : int((model_.kind == SensorKind::Hd ? float(s.saturation) / 8.f : float(s.saturation) / 100.f) *
                            (s.colorEnhancement ? 1.3f : 1.f) * 256.f);
    const std::vector<std::uint16_t>* flat = s.flatField ? FlatMap(w, h) : nullptr;
    std::uint32_t hist[4][256] = {};
    DecodeJob job;
    job.in = in;
    job.out = oh;
    job.lut[0] = lut_.table[0].data();
    job.lut[1] = lut_.table[1].data();
    job.lut[2] = lut_.table[2].data();
    job.satQ8 = satQ8;
    job.flat = flat ? flat->data() : nullptr;
    job.inBits = inBits;
    job.shift = shift;
    job.out16 = out16;
    DeclareFrameRead(raw, rawBytes);
    DeclareFrameWrite(out, std::size_t(oh.headerLength) + oh.pixelBytes() +
                               std::size_t(SDK_HISTOGRAM_BLOCKS) * SDK_HISTOGRAM_BLOCK_BYTES);
    DecodePixels(job, raw + in.headerLength, out + oh.headerLength, hist);

    // Histogram blocks with their automatic levels.
    const std::uint64_t total = std::uint64_t(w) * h;
    int autoLow[4], autoHigh[4];
    std::uint8_t* blocks = out + oh.headerLength + oh.pixelBytes();
    for (int k = 0; k < 4; ++k) {
        // Leaves out half a percent of the pixels at each end, so a few outliers do not set the
        // levels: for 640 x 480 that is 1536 pixels.
        autoLow[k] = CountPercentile(hist[k], total, 0.005, false);
        autoHigh[k] = CountPercentile(hist[k], total, 0.005, true);
        std::uint8_t* blk = blocks + std::size_t(k) * SDK_HISTOGRAM_BLOCK_BYTES;
        if (histogramOn) {
            for (int i = 0; i < 256; ++i) sdkframe::wr32(blk + 4 * i, hist[k][i]);
            // The 256 counts of four bytes fill the first 1024 bytes, and the two levels follow
            // them.
            sdkframe::wr32(blk + 1024, std::uint32_t(autoLow[k]));
            sdkframe::wr32(blk + 1028, std::uint32_t(autoHigh[k]));
        } else {
            // The blocks keep their place when histograms are off and are zeroed, so no old buffer
            // content passes for counts.
            std::memset(blk, 0, SDK_HISTOGRAM_BLOCK_BYTES);
        }
    }

    // Feedback for the next frames: automatic levels and continuous white balance.
    std::lock_guard<std::mutex> lk(mu_);
    bool changed = false;
    // Two percent of the pixels at an end level count as a pile-up.
    const std::uint64_t piledUp = total / 50;
    for (int k = 0; k < 3; ++k)
        if (s_.stretchAuto[k]) {
            // The levels found on the stretched picture, mapped back to input levels.
            const int low = s_.stretchLow[k], high = s_.stretchHigh[k];
            // With a window of 0 to 255 and levels found at 20 and 200, the next window is 19 to
            // 201.
            const int span = std::max(1, high - low);
            // A level short of each end, so that pixels at the end levels themselves
            // stay off the clipped ends.
            int nl = std::clamp(low + autoLow[k + 1] * span / 255 - 1, 0, 254);
            int nh = std::clamp(low + autoHigh[k + 1] * span / 255 + 1, nl + 1, 255);
            // Pixels piled up at a clipped end lie beyond the window, by how much the
            // stretched picture cannot tell: the window opens on that side, or a
            // window the picture moved out of (a gain or exposure step) would close
            // on one level and posterise the channel for good.
            if (hist[k + 1][0] > piledUp) nl = std::max(0, low - span);
            // A window of 100 to 150 with a pile-up at the top opens to 200, one span further.
            if (hist[k + 1][255] > piledUp) nh = std::min(255, high + span);
            // Keeps the window at least one level wide where the range allows it.
            nh = std::max(nh, std::min(255, nl + 1));
            if (nl != low || nh != high) {
                s_.stretchLow[k] = nl;
                s_.stretchHigh[k] = nh;
                changed = true;
            }
        }
    if (colour && s_.awbContinuous) {
        // The balance is measured ahead of the display levels, as the sensor's
        // gains act there: a level stretch of its own per channel would otherwise
        // undo each gain step, and balance and levels would chase each other.
        double mean[3] = {0, 0, 0};
        for (int k = 0; k < 3; ++k) {
            std::uint64_t sum = 0;
            for (int i = 0; i < 256; ++i) sum += std::uint64_t(hist[k + 1][i]) * i;
            // Uses the copied settings, not the live ones: the histogram was made with those
            // levels, and the live ones may just have moved. With a window of 50 to 150, a
            // stretched mean of 127.5 maps back to 100.
            const int low = std::clamp(s.stretchLow[k], 0, 255), high = std::clamp(s.stretchHigh[k], 0, 255);
            const double stretched = double(sum) / double(total);
            mean[k] = std::max(1.0, low + stretched * std::max(1, high - low) / 255.0);
        }
        // Green is the reference and stays put; blue and red move towards it. A ratio of 1.1 takes
        // a gain of 100 to 115, and differences within 1 percent are ignored so that the balance
        // comes to rest.
        for (int k : {0, 2}) {
            const double ratio = std::clamp(mean[1] / mean[k], 0.8, 1.25);
            if (std::abs(ratio - 1.0) > 0.01) {
                s_.gain[k] = std::clamp(int(std::lround(s_.gain[k] * std::pow(ratio, 1.5))), 1, model_.channelGainMax);
                changed = true;
            }
        }
    }
    if (changed) ++settingsVersion_;
    return SDK_OK;
}

// ---------------------------------------------------------------- frame processing

int SimCamera::CalcWhiteBalance(const std::uint8_t* frameOrMode, const SdkRect* area)
{
    // A null pointer ends continuous balance, the same as a mode byte of 0. It must be handled
    // before the first byte is read.
    if (!frameOrMode) {
        std::lock_guard<std::mutex> lk(mu_);
        s_.awbContinuous = false;
        ++settingsVersion_;
        return SDK_OK;
    }
    if (frameOrMode[0] <= 1) {   // a mode byte; a frame starts with its magic
        std::lock_guard<std::mutex> lk(mu_);
        s_.awbContinuous = frameOrMode[0] == 1;
        ++settingsVersion_;
        return SDK_OK;
    }
    if (!model_.colour) return SDK_ERR_FAILED;
    if (!FitsBuffers(frameOrMode)) return SDK_ERR_ARGUMENT;
    const SdkFrameHeader h = sdkframe::ReadHeader(frameOrMode);
    SdkRect r = area ? *area : SdkRect{0, 0, h.width, h.height};
    double mean[3];
    if (!AreaMeans(frameOrMode, r, mean)) return SDK_ERR_ARGUMENT;
    // A channel this dark gives no usable ratio, so the gains stay as they are.
    if (mean[0] < 1.0 || mean[2] < 1.0 || mean[1] < 1.0) return SDK_ERR_FAILED;
    std::lock_guard<std::mutex> lk(mu_);
    // Raw frames carry no gains yet; decoded ones already went through them.
    const bool decoded = h.kind == SDK_FRAME_DECODED;
    for (int k : {0, 2}) {
        // With green at 100 and blue at 50 the ratio is 2. On a raw frame with a green gain of
        // 100, blue is set to 200. On a decoded frame blue's own gain is raised by 2 to the power
        // 2.2, since the means went through the gamma curve.
        const double ratio = mean[1] / mean[k];
        const double applied = decoded ? double(s_.gain[k]) : double(s_.gain[1]);
        s_.gain[k] = std::clamp(int(std::lround(applied * (decoded ? std::pow(ratio, 2.2) : ratio))), 1,
                                model_.channelGainMax);
    }
    ++settingsVersion_;
    return SDK_OK;
}

// Averages the frame over a 32 x 24 grid and keeps, for each cell, the factor that lifts it to the
// brightest one. The grid is built without a lock and swapped in at the end, so a failure leaves
// the previous one in use.
int SimCamera::CalcFlatField(const std::uint8_t* frame)
{
    if (!FitsBuffers(frame)) return SDK_ERR_ARGUMENT;
    const SdkFrameHeader h = sdkframe::ReadHeader(frame);
    const int gw = 32, gh = 24;
    std::vector<float> grid(gw * gh);
    float top = 0;
    for (int gy = 0; gy < gh; ++gy)
        for (int gx = 0; gx < gw; ++gx) {
            // Grid rows in stored order, like the decode that applies them.
            SdkRect r{gx * h.width / gw, h.height - (gy + 1) * h.height / gh, (gx + 1) * h.width / gw,
                      h.height - gy * h.height / gh};
            double m[3];
            if (!AreaMeans(frame, r, m)) return SDK_ERR_ARGUMENT;
            const float v = float(m[0] + m[1] + m[2]) / 3.f;
            grid[gy * gw + gx] = v;
            top = std::max(top, v);
        }
    if (top < 4.f) return SDK_ERR_FAILED;   // a dark frame gives no flat field
    // A cell at 100 under a top of 200 gets the factor 2. The limit of 4 keeps very dark corners
    // from being boosted into noise.
    for (float& v : grid) v = std::clamp(top / std::max(v, 1.f), 1.f, 4.f);
    std::lock_guard<std::mutex> dl(decodeMu_);
    flatGrid_ = std::move(grid);
    // The cached maps were interpolated from the old grid and would otherwise still be applied.
    flatMaps_.clear();
    return SDK_OK;
}

int SimCamera::SaveFrame(const std::uint8_t* frame, const std::string& basePath, int format)
{
    // A saved picture may be the doubled capture resolution (twice the width and the
    // height of the largest one), held in the caller's own buffer.
    if (!FitsBuffers(frame, kSavedFrameFactor)) return SDK_ERR_ARGUMENT;
    if (format != SDK_FORMAT_RAW && format != SDK_FORMAT_TIFF && format != SDK_FORMAT_JPEG && format != SDK_FORMAT_BMP)
        return SDK_ERR_ARGUMENT;
    const SdkFrameHeader h = sdkframe::ReadHeader(frame);
    if (h.kind == SDK_FRAME_DECODED || format == SDK_FORMAT_RAW)
        return WriteFrameFile(frame, basePath, format) ? SDK_OK : SDK_ERR_FAILED;
    // Three times RecvMemSize is the limit Decode holds its output to. Decoding here also feeds
    // automatic levels and white balance, like any other decode.
    std::vector<std::uint8_t> decoded(std::size_t(RecvMemSize()) * 3);
    if (Decode(frame, decoded.data()) != SDK_OK) return SDK_ERR_ARGUMENT;
    return WriteFrameFile(decoded.data(), basePath, format) ? SDK_OK : SDK_ERR_FAILED;
}

// ---------------------------------------------------------------- cooling, slots, state

void SimCamera::UpdateTemperatureLocked()
{
    // Temperature is brought up to date when somebody asks, not by a timer. The first call only
    // notes the time; the caller holds mu_.
    const std::int64_t now = NowMs();
    if (temperatureAtMs_ < 0) {
        temperatureAtMs_ = now;
        return;
    }
    const float dt = float(std::max<std::int64_t>(0, now - temperatureAtMs_)) / 1000.f;
    temperatureAtMs_ = now;
    const float target = cooled_ && model_.cooled ? -10.f : 25.f;
    // Approaches the target exponentially with a time constant of 20 seconds: cooling from 25
    // towards -10 reaches about 2.9 after 20 seconds. The result does not depend on how often this
    // is called.
    temperature_ = target + (temperature_ - target) * std::exp(-dt / 20.f);
}

float SimCamera::Temperature()
{
    std::lock_guard<std::mutex> lk(mu_);
    UpdateTemperatureLocked();
    return temperature_;
}

void SimCamera::SetCooled(bool on)
{
    std::lock_guard<std::mutex> lk(mu_);
    // The time up to now is reckoned with the old target before the switch changes it.
    UpdateTemperatureLocked();
    cooled_ = on;
}

bool SimCamera::Cooled()
{
    std::lock_guard<std::mutex> lk(mu_);
    return cooled_;
}

int SimCamera::SaveSlot(int slot)
{
    std::lock_guard<std::mutex> lk(mu_);
    if (slot < 0 || slot >= int(slots_.size())) return SDK_ERR_ARGUMENT;
    slots_[std::size_t(slot)] = s_;
    currentSlot_ = slot;
    // A slot the file could not keep is still kept for this run.
    SaveSlots(slotFile_, slots_, currentSlot_);
    return SDK_OK;
}

// An empty slot still becomes the current one and returns SDK_OK, but leaves the settings
// unchanged.
int SimCamera::LoadSlot(int slot)
{
    std::lock_guard<std::mutex> lk(mu_);
    if (slot < 0 || slot >= int(slots_.size())) return SDK_ERR_ARGUMENT;
    if (slots_[std::size_t(slot)]) {
        const int resolution = s_.resolution;   // a slot never switches the stream's geometry
        s_ = *slots_[std::size_t(slot)];
        s_.resolution = resolution;
        ++settingsVersion_;
    }
    currentSlot_ = slot;
    return SDK_OK;
}

int SimCamera::CurrentSlot()
{
    std::lock_guard<std::mutex> lk(mu_);
    return currentSlot_;
}

// Returns a copy made under the lock, so the caller sees one consistent set that later changes do
// not touch.
CameraSettings SimCamera::Settings()
{
    std::lock_guard<std::mutex> lk(mu_);
    return s_;
}

// Needs no new settings version: Decode reads this switch for each frame and the lookup table does
// not depend on it.
void SimCamera::SetHistogram(bool on)
{
    std::lock_guard<std::mutex> lk(mu_);
    histogram_ = on;
}

void SimCamera::SetImageFormat(int format)
{
    std::lock_guard<std::mutex> lk(mu_);
    imageFormat_ = format;
}

int SimCamera::ImageFormat()
{
    std::lock_guard<std::mutex> lk(mu_);
    return imageFormat_;
}

// Hot pixels vanish from new frames only when this has been called and defect correction is
// switched on.
void SimCamera::MarkDefectsKnown()
{
    std::lock_guard<std::mutex> lk(mu_);
    defectsKnown_ = true;
}

// Everything is copied under one lock, so the values belong to the same moment. The temperature is
// advanced first, so that it is current even when no frames are running.
DeviceState SimCamera::State()
{
    std::lock_guard<std::mutex> lk(mu_);
    UpdateTemperatureLocked();
    DeviceState d;
    d.present = !unplugged_;
    d.streaming = streaming_;
    d.resolution = s_.resolution;
    d.width = model_.resolutions[std::size_t(s_.resolution)].width;
    d.height = model_.resolutions[std::size_t(s_.resolution)].height;
    d.rawDepth = s_.rawDepth;
    d.exposureMs = s_.exposure;
    d.analogGain = s_.analogGain;
    d.gainBlue = s_.gain[0];
    d.gainGreen = s_.gain[1];
    d.gainRed = s_.gain[2];
    d.flip = s_.flip;
    d.pixelClock = s_.pixelClock;
    d.autoExposure = s_.autoExposure;
    d.continuousWhiteBalance = s_.awbContinuous;
    d.cooled = cooled_;
    d.temperature = temperature_;
    d.histogram = histogram_;
    d.imageFormat = imageFormat_;
    d.framesDelivered = delivered_;
    return d;
}

} // namespace sdksim
