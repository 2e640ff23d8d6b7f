// The driver core: the calls of the eleven driver libraries on the simulated
// driver cameras, with the frame layout, buffer limits and polls the camera
// library relies on.
#include "DriverCore.h"

#include <chrono>
#include <thread>

#include "FrameOps.h"
#include "Registry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sdksim::driver {
namespace {

// The driver libraries answer 1 for success and 0 for failure, while the SDK side answers 0 for
// success. Camera results are therefore compared with SDK_OK and translated, never passed straight
// through.
constexpr int kOk = 1;
constexpr int kFail = 0;
constexpr int kReadError = -9;
constexpr int kMaxType = 20;

// What a driver keeps of its own beside the sensor's settings.
struct TypeState {
    // No camera, registry or Enter call is made while this mutex is held; new code should keep it
    // that way, so that a slow frame cannot hold up the other calls of the type.
    std::mutex mu;   // guards every member below
    std::shared_ptr<SimCamera> bound;   // the camera CameraInit opened
    // Kept after UnInit, so later GrabFrame and UnInit calls still pass the last opened name to
    // Enter.
    std::string device;
    bool initialised = false;
    int speed = 1;
    // Kept here because the sensor stores a rescaled value from which the driver's number cannot
    // be recovered exactly.
    int contrast = 0;      // the driver's contrast value; 0 is neutral
    int saturation = 128;  // the driver's saturation value; 128 is neutral
    // How many further polls answer busy before the outcome in awbOk is told; flatPolls and flatOk
    // work the same way.
    int awbPolls = 0;
    bool awbOk = false;
    int flatPolls = 0;
    bool flatOk = false;
    // The level counts of the last successful Decode of this type, all zero before the first one.
    int counts[256] = {};
};

// There is one state per driver type, not per camera. A type outside 0 to 20 is clamped and so
// shares the first or the last entry instead of indexing past the array.
TypeState& StateOf(int type)
{
    static TypeState states[kMaxType + 1];
    return states[std::clamp(type, 0, kMaxType)];
}

// Bytes before the raw pixels.
int HeaderBytes(int type) { return type == 3 || type == 13 ? 512 : 0; }

// The frame buffers the camera library hands to GrabFrame and Decode: 6 bytes per
// pixel of the largest picture for the models with a size of their own, else 3 (6
// with 16-bit data) per pixel of the current picture plus 512.
std::size_t BufferBytes(int type, int width, int height, bool wide)
{
    // Type 12, for example, has 1280 x 1040 x 6 = 7987200 bytes whatever the resolution. A type of
    // the default case at 640 x 480 with 8-bit data has 640 x 480 x 3 + 512 = 922112. The sizes
    // are multiplied as size_t so that the product is not formed in int.
    switch (type) {
    case 7: case 8: return std::size_t(1360) * 1024 * 6;
    case 9: return std::size_t(2572) * 1960 * 6;
    case 11: return std::size_t(2560) * 2076 * 6;
    case 12: return std::size_t(1280) * 1040 * 6;
    case 13: return std::size_t(4096) * 3072 * 6;
    default: return std::size_t(width) * std::size_t(height) * (wide ? 6 : 3) + 512;
    }
}

// Type 13 refuses index 2 even when its model lists that resolution; the other indices only have
// to lie inside the model's table.
bool ValidIndex(const SimCamera& cam, int type, int index)
{
    return index >= 0 && index < int(cam.model().resolutions.size()) && !(type == 13 && index == 2);
}

// Holds a shared reference, so the camera outlives the call even if UnInit on another thread drops
// the bound one meanwhile.
struct Target {
    std::shared_ptr<SimCamera> cam;
    std::string name;
};

// The opened camera, else the present camera of the type.
Target Resolve(int type)
{
    // Without an opened camera the registry is searched, which lets settings calls work before
    // Init and after UnInit. The lock ends before that search. The result's cam is null when no
    // camera of the type is found, and DRV_CAMERA turns that into kFail after the call has gone
    // through Enter.
    TypeState& st = StateOf(type);
    {
        std::lock_guard<std::mutex> lk(st.mu);
        if (st.initialised && st.bound) return {st.bound, st.device};
    }
    Target t;
    t.cam = Registry::Get().FindUsbType(type, &t.name);
    return t;
}

int Flag(bool v) { return v ? 1 : 0; }
int Ptr(const void* p) { return p ? 1 : 0; }

// Log line and scripted result, then the camera; no camera fails the call.
#define DRV_CAMERA(c, ...)                                                          \
    const Target t_ = Resolve(c.type);                                              \
    if (auto scripted_ = Enter(c.fn, t_.name.c_str() __VA_OPT__(, ) __VA_ARGS__))   \
        return *scripted_;                                                          \
    if (!t_.cam) return kFail;                                                      \
    [[maybe_unused]] SimCamera& cam = *t_.cam

std::pair<int, int> CurrentSize(SimCamera& cam)
{
    // The index is copied out of the settings first; the model's table is then read with it
    // directly, so the stored resolution must be a valid index.
    const int r = cam.Read([](const CameraSettings& s) { return s.resolution; });
    const SimResolution& res = cam.model().resolutions[std::size_t(r)];
    return {res.width, res.height};
}

bool Wide(SimCamera& cam)
{
    return cam.Read([](const CameraSettings& s) { return s.rawDepth == 16; });
}

// Significant bits of a two-byte sample, as Decode writes them into the rebuilt frame header: 16
// for a CCD, 12 for other sensors.
int WideBits(const SimCamera& cam) { return cam.model().kind == SensorKind::Ccd ? 16 : 12; }

// Each thread has its own two buffers, so grabbing on one thread and decoding on another do not
// disturb each other, and their memory is reused from frame to frame. The contents last only until
// the next GrabFrame or Decode on the same thread; which must be 0 or 1.
std::vector<std::uint8_t>& Scratch(int which)
{
    thread_local std::vector<std::uint8_t> buffers[2];
    return buffers[which];
}

int OpenCamera(Call c, int resolution)
{
    std::string name;
    // Searches the registry rather than calling Resolve, so opening again looks for the camera
    // afresh instead of reusing the bound one.
    auto cam = Registry::Get().FindUsbType(c.type, &name);
    if (!cam || !ValidIndex(*cam, c.type, resolution)) return kFail;
    if (cam->SetResolution(resolution) != SDK_OK) return kFail;
    // Decode takes its level counts from the histogram block of the decoded frame.
    cam->SetHistogram(true);
    if (cam->Resume() != SDK_OK) return kFail;
    cam->Prerender();
    // The state is written last, after every step that can fail, so a failed open leaves an
    // earlier binding in place. GrabFrame delivers frames only once initialised is set here.
    TypeState& st = StateOf(c.type);
    std::lock_guard<std::mutex> lk(st.mu);
    st.bound = cam;
    st.device = name;
    st.initialised = true;
    return kOk;
}

// Renders a frame of its own at the wanted resolution, so it neither takes a frame from GrabFrame
// nor changes the current resolution setting. The file is written before the call returns.
int Capture(Call c, SimCamera& cam, const char* path, int fileType, int resolution)
{
    if (!path || !*path || !ValidIndex(cam, c.type, resolution)) return kFail;
    int format;
    // The driver's file types are mapped to the SDK's formats first, so an unknown type fails
    // before a frame is rendered.
    switch (fileType) {
    case SDKDRV_FILE_JPEG: format = SDK_FORMAT_JPEG; break;
    case SDKDRV_FILE_BMP: format = SDK_FORMAT_BMP; break;
    case SDKDRV_FILE_RAW: format = SDK_FORMAT_RAW; break;
    case SDKDRV_FILE_TIFF: format = SDK_FORMAT_TIFF; break;
    default: return kFail;
    }
    std::vector<std::uint8_t> raw;
    if (!cam.RenderRawFrame(raw, resolution)) return kFail;
    // The configured delay comes before the write, so the finished file does not appear until it
    // has passed.
    if (const int ms = StillWriteMs(); ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    // The writer goes through a temporary name and renames the finished file.
    if (format == SDK_FORMAT_RAW) return WriteFrameFile(raw.data(), path, format) ? kOk : kFail;
    // Three times the raw buffer size is the most a decoded frame can need. Only the formats other
    // than raw get this far.
    std::vector<std::uint8_t> decoded(std::size_t(cam.RecvMemSize()) * 3);
    if (cam.Decode(raw.data(), decoded.data()) != SDK_OK) return kFail;
    return WriteFrameFile(decoded.data(), path, format) ? kOk : kFail;
}

// A null out pointer fails the call. Both parameters must deduce the same T, which is why callers
// cast the value to the exact type behind the pointer.
template <class T> int Put(T* out, T value)
{
    if (!out) return kFail;
    *out = value;
    return kOk;
}

} // namespace

// ---------------------------------------------------------------- stream

int Init(Call c, SdkDrvCallback callback, int resolution, void* window, int reserved)
{
    std::string name;
    // The name is looked up before Enter so that it can be passed on; it stays empty when no
    // camera is present. A scripted result returns before any camera is touched. The callback and
    // the window are passed on only as 1 or 0 and are not kept.
    Registry::Get().FindUsbType(c.type, &name);
    if (auto r = Enter(c.fn, name.c_str(), Ptr(reinterpret_cast<const void*>(callback)), resolution, Ptr(window), reserved))
        return *r;
    return OpenCamera(c, resolution);
}

int Init(Call c, int resolution, void* window, int reserved)
{
    std::string name;
    Registry::Get().FindUsbType(c.type, &name);
    if (auto r = Enter(c.fn, name.c_str(), resolution, Ptr(window), reserved)) return *r;
    return OpenCamera(c, resolution);
}

int UnInit(Call c)
{
    TypeState& st = StateOf(c.type);
    std::string name;
    {
        std::lock_guard<std::mutex> lk(st.mu);
        name = st.device;
    }
    // Enter runs between two separate locked sections. A scripted result returns here and leaves
    // the camera open and streaming.
    if (auto r = Enter(c.fn, name.c_str())) return *r;
    std::shared_ptr<SimCamera> cam;
    {
        std::lock_guard<std::mutex> lk(st.mu);
        // The binding is taken out under the lock and the camera suspended after it, so a
        // concurrent GrabFrame either still holds its own reference or finds nothing opened. The
        // remembered speed, contrast, saturation and counts survive. Closing when nothing is open
        // also succeeds.
        cam = std::move(st.bound);
        st.bound.reset();
        st.initialised = false;
    }
    if (cam) cam->Suspend();
    return kOk;
}

int Play(Call c)
{
    DRV_CAMERA(c);
    return cam.Resume() == SDK_OK ? kOk : kFail;
}

int Stop(Call c)
{
    DRV_CAMERA(c);
    return cam.Suspend() == SDK_OK ? kOk : kFail;
}

// Fetches one frame and converts it to the driver's layout: an optional header, then bare pixels
// with 16-bit samples high byte first. Unlike the settings calls it does not fall back to a
// present camera, so Init must have succeeded.
int GrabFrame(Call c, unsigned char* buffer)
{
    TypeState& st = StateOf(c.type);
    std::shared_ptr<SimCamera> bound;
    std::string name;
    {
        std::lock_guard<std::mutex> lk(st.mu);
        if (st.initialised) bound = st.bound;
        name = st.device;
    }
    if (auto r = Enter(c.fn, name.c_str())) return *r;
    if (!bound || !buffer) return kFail;   // not opened: no frame
    SimCamera& cam = *bound;
    std::vector<std::uint8_t>& tmp = Scratch(0);
    // RecvMemSize covers the largest resolution at the widest depth, so a resolution or depth
    // change on another thread cannot make the next frame too big for this buffer.
    tmp.resize(std::size_t(cam.RecvMemSize()));
    const int code = cam.GetRawData(tmp.data(), int(tmp.size()));
    int result;
    // Results 1, 2 and 5 go on to copy pixels. The guide step, the exposure hint and the failures
    // return at once and leave the caller's buffer untouched; a wait without a frame becomes 0.
    switch (code) {
    case SDK_RAW_FRAME: result = 1; break;
    case SDK_RAW_FLAGGED: result = 2; break;
    case SDK_RAW_GUIDE_STEP: return 3;
    case SDK_RAW_CORRECT_EXPOSURE: return 4;
    case SDK_RAW_OTHER: result = 5; break;
    case SDK_RAW_READ_ERROR: return kReadError;
    default: return kFail;
    }
    const SdkFrameHeader h = sdkframe::ReadHeader(tmp.data());
    // Any depth above 8 bits, 12 as well as 16, takes two bytes per sample.
    const int bytes = h.bitsPerSample == 8 ? 1 : 2;
    const std::size_t pixels = std::size_t(h.width) * h.height;
    const std::size_t header = std::size_t(HeaderBytes(c.type));
    // A frame that would not fit the library's buffer is a failed read, never an overrun.
    const auto [cw, ch] = CurrentSize(cam);
    // The limit is worked out for 8-bit data, the smaller of the two sizes. A 640 x 480 frame with
    // two-byte samples needs 614400 bytes and fits the 922112 of a default type.
    if (header + pixels * bytes > BufferBytes(c.type, cw, ch, false)) return kReadError;
    // The types with a 512-byte header get it as zeros; no frame information is passed in it.
    if (header) std::memset(buffer, 0, header);
    const std::uint8_t* src = tmp.data() + h.headerLength;
    unsigned char* dst = buffer + header;
    if (bytes == 1) {
        std::memcpy(dst, src, pixels);
    } else {
        // The sample 0x0ABC arrives as BC 0A and leaves as 0A BC. Decode swaps it back, so the two
        // loops must stay a matching pair.
        for (std::size_t i = 0; i < pixels; ++i) {   // little-endian to big-endian
            dst[2 * i] = src[2 * i + 1];
            dst[2 * i + 1] = src[2 * i];
        }
    }
    return result;
}

// Rebuilds an SDK frame around the driver's raw pixels, lets the camera decode it, then repacks
// the picture as three samples per pixel and keeps its level counts. The driver layout carries no
// size or depth, so the size comes from the arguments and the depth from the current setting.
int Decode(Call c, const unsigned char* raw, unsigned char* out, int width, int height, int display)
{
    DRV_CAMERA(c, width, height, display);
    // The frame header stores width and height in 16 bits, hence the upper limit.
    if (!raw || !out || width <= 0 || height <= 0 || width > 65535 || height > 65535) return kFail;
    const bool colour = cam.model().colour;
    // The Bayer pattern repeats every two pixels both ways, so a colour frame needs even sides.
    // Or-ing the two sizes shows an odd one in bit 0.
    if (colour && ((width | height) & 1)) return kFail;
    const auto [cw, ch] = CurrentSize(cam);
    const bool wide = Wide(cam);
    // 16-bit output needs both wide data and display 0; any other combination gives 8 bits per
    // sample.
    const bool out16 = wide && display == 0;
    const std::size_t pixels = std::size_t(width) * std::size_t(height);
    int maxPixels = 0;
    for (const SimResolution& r : cam.model().resolutions) maxPixels = std::max(maxPixels, r.width * r.height);
    const std::size_t capacity = BufferBytes(c.type, cw, ch, false);
    // Rows of 8-bit output are padded to a multiple of four bytes: a width of 642 gives 1926
    // bytes, rounded up to 1928. 16-bit output has no padding.
    const std::size_t stride8 = (std::size_t(width) * 3 + 3) & ~std::size_t(3);
    const std::size_t outBytes = out16 ? pixels * 6 : stride8 * std::size_t(height);
    const std::size_t inBytes = std::size_t(HeaderBytes(c.type)) + pixels * (wide ? 2 : 1);
    // Every limit is tested before the first copy, because the caller passes no buffer sizes.
    // Input and output are each measured against the same capacity, and the picture may not have
    // more pixels than the largest resolution.
    if (pixels > std::size_t(maxPixels) || outBytes > capacity || inBytes > capacity) return kFail;

    // The driver's raw frame as the simulation's frame, decoded by the simulation.
    std::vector<std::uint8_t>& sdkRaw = Scratch(0);
    std::vector<std::uint8_t>& sdkOut = Scratch(1);
    sdkRaw.resize(SDK_FRAME_HEADER_BYTES + pixels * 2);
    // Sized for three channels of two bytes, the largest result, whatever the decoder delivers.
    sdkOut.resize(sdkframe::DecodedFrameBytes(width, height, 3, 2));
    SdkFrameHeader h;
    h.width = std::uint16_t(width);
    h.height = std::uint16_t(height);
    h.bitsPerSample = std::uint8_t(wide ? WideBits(cam) : 8);
    h.samplesPerPixel = 1;
    h.kind = colour ? SDK_FRAME_RAW_BAYER : SDK_FRAME_RAW_MONO;
    h.headerLength = SDK_FRAME_HEADER_BYTES;
    h.rowLength = std::uint16_t(width * (wide ? 2 : 1));
    sdkframe::WriteHeader(sdkRaw.data(), h);
    const unsigned char* src = raw + HeaderBytes(c.type);
    std::uint8_t* dst = sdkRaw.data() + SDK_FRAME_HEADER_BYTES;
    if (wide) {
        for (std::size_t i = 0; i < pixels; ++i) {   // big-endian to little-endian
            dst[2 * i] = src[2 * i + 1];
            dst[2 * i + 1] = src[2 * i];
        }
    } else {
        std::memcpy(dst, src, pixels);
    }
    if (cam.Decode(sdkRaw.data(), sdkOut.data()) != SDK_OK) return kFail;

    const SdkFrameHeader d = sdkframe::ReadHeader(sdkOut.data());
    // A monochrome result may have one sample per pixel; the loops below then repeat it for all
    // three channels.
    const int spp = d.samplesPerPixel;
    const int inBytesPerSample = d.bytesPerSample();
    const std::uint8_t* pix = sdkOut.data() + d.headerLength;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = pix + std::size_t(y) * d.rowLength;
        if (out16) {
            std::uint8_t* o = out + std::size_t(y) * width * 6;
            for (int x = 0; x < width; ++x)
                for (int k = 0; k < 3; ++k) {
                    const std::uint8_t* s = row + (std::size_t(x) * spp + (spp == 3 ? k : 0)) * inBytesPerSample;
                    // The 16-bit output stays low byte first, unlike the raw input. A one-byte
                    // sample becomes the high byte, so 0x80 turns into 0x8000.
                    o[(std::size_t(x) * 3 + k) * 2] = inBytesPerSample == 2 ? s[0] : 0;
                    o[(std::size_t(x) * 3 + k) * 2 + 1] = s[inBytesPerSample - 1];
                }
        } else {
            std::uint8_t* o = out + std::size_t(y) * stride8;
            for (int x = 0; x < width; ++x)
                for (int k = 0; k < 3; ++k)   // the high byte of a two-byte sample
                    o[std::size_t(x) * 3 + k] =
                        row[(std::size_t(x) * spp + (spp == 3 ? k : 0)) * inBytesPerSample + inBytesPerSample - 1];
            // Clears the padding so that no old buffer contents remain at the row ends.
            std::memset(o + std::size_t(width) * 3, 0, stride8 - std::size_t(width) * 3);
        }
    }
    const sdkframe::Histogram lum = sdkframe::ReadHistogramBlock(sdkframe::HistogramBlock(sdkOut.data(), 0));
    TypeState& st = StateOf(c.type);
    std::lock_guard<std::mutex> lk(st.mu);
    // The counts are unsigned 32-bit and are capped at the largest int before being stored. Only a
    // decode that got this far replaces the earlier ones.
    for (int i = 0; i < 256; ++i) st.counts[i] = int(std::min<std::uint32_t>(lum.counts[i], 0x7FFFFFFF));
    return kOk;
}

int CaptureFile(Call c, const char* path, int fileType, int resolution)
{
    // A null path is passed to Enter as an empty string; Capture then refuses either one.
    DRV_CAMERA(c, path ? path : "", fileType, resolution);
    return Capture(c, cam, path, fileType, resolution);
}

int CaptureFile(Call c, const char* path, int fileType)
{
    DRV_CAMERA(c, path ? path : "", fileType);
    return Capture(c, cam, path, fileType, cam.Read([](const CameraSettings& s) { return s.resolution; }));
}

int GetImageSize(Call c, int* width, int* height)
{
    DRV_CAMERA(c);
    if (!width || !height) return kFail;
    const auto [w, h] = CurrentSize(cam);
    *width = w;
    *height = h;
    return kOk;
}

int SetResolution(Call c, int index)
{
    DRV_CAMERA(c, index);
    // An invalid index is refused before the camera sees it, so the current resolution stays as it
    // was.
    if (!ValidIndex(cam, c.type, index) || cam.SetResolution(index) != SDK_OK) return kFail;
    cam.Prerender();
    return kOk;
}

int GetResolution(Call c, unsigned char* index)
{
    DRV_CAMERA(c);
    return Put(index, (unsigned char)cam.Read([](const CameraSettings& s) { return s.resolution; }));
}

// ---------------------------------------------------------------- exposure and gain

int SetAeState(Call c, int on)
{
    DRV_CAMERA(c, on);
    cam.With([&](CameraSettings& s) { return s.autoExposure = on != 0; });
    return kOk;
}

int GetAeState(Call c, int* on)
{
    DRV_CAMERA(c);
    return Put(on, Flag(cam.Read([](const CameraSettings& s) { return s.autoExposure; })));
}

int SetAeTarget(Call c, int target)
{
    DRV_CAMERA(c, target);
    if (target < 0 || target > 255) return kFail;
    cam.With([&](CameraSettings& s) { return s.aeTarget = target; });
    return kOk;
}

int GetAeTarget(Call c, unsigned char* target)
{
    DRV_CAMERA(c);
    return Put(target, (unsigned char)cam.Read([](const CameraSettings& s) { return s.aeTarget; }));
}

// A negative time is refused, but other values are clamped to the model's range, so 0 sets the
// shortest exposure. The restart follows the store so that the new exposure begins with the new
// time.
int SetExposureTime(Call c, int milliseconds)
{
    DRV_CAMERA(c, milliseconds);
    if (milliseconds < 0) return kFail;
    const float v = std::clamp(float(milliseconds), cam.model().exposureMinMs, cam.model().exposureMaxMs);
    cam.With([&](CameraSettings& s) { return s.exposure = v; });
    cam.RestartExposure();
    return kOk;
}

int GetExposureTime(Call c, int* milliseconds)
{
    DRV_CAMERA(c);
    // Rounded to the nearest millisecond, so an exposure of 0.4 ms reads back as 0.
    return Put(milliseconds, int(std::lround(cam.Read([](const CameraSettings& s) { return s.exposure; }))));
}

int GetMaxExposure(Call c, int* milliseconds)
{
    DRV_CAMERA(c);
    return Put(milliseconds, int(cam.model().exposureMaxMs));
}

// The result is in milliseconds: a row of 2592 pixels gives 2592 / 64000 = 0.0405.
int GetRowTime(Call c, float* rowTime)
{
    DRV_CAMERA(c);
    // One sensor row takes its width at 64 pixels per microsecond.
    return Put(rowTime, float(CurrentSize(cam).first) / 64000.f);
}

int RestartLongExposure(Call c, int arg)
{
    DRV_CAMERA(c, arg);
    cam.RestartExposure();
    return kOk;
}

int SetAnalogGain(Call c, int gain)
{
    DRV_CAMERA(c, gain);
    // Out-of-range gains are refused and the old gain stays, whereas SetExposureTime clamps.
    if (gain < cam.model().analogGainMin || gain > cam.model().analogGainMax) return kFail;
    cam.With([&](CameraSettings& s) { return s.analogGain = gain; });
    return kOk;
}

int GetAnalogGain(Call c, unsigned short* gain)
{
    DRV_CAMERA(c);
    return Put(gain, (unsigned short)cam.Read([](const CameraSettings& s) { return s.analogGain; }));
}

int SetBlackLevel(Call c, int level)
{
    DRV_CAMERA(c, level);
    if (level < 0 || level > 255) return kFail;
    cam.With([&](CameraSettings& s) { return s.blackLevel = level; });
    return kOk;
}

int GetBlackLevel(Call c, int* level)
{
    DRV_CAMERA(c);
    return Put(level, cam.Read([](const CameraSettings& s) { return s.blackLevel; }));
}

// Any nonzero value selects 16 bits. Decode reads this setting rather than the frame, so a frame
// grabbed before a change must not be decoded after it.
int SetDataWide(Call c, int sixteenBit)
{
    DRV_CAMERA(c, sixteenBit);
    cam.With([&](CameraSettings& s) { return s.rawDepth = sixteenBit ? 16 : 8; });
    return kOk;
}

int GetDataWide(Call c, int* sixteenBit)
{
    DRV_CAMERA(c);
    return Put(sixteenBit, Flag(Wide(cam)));
}

int SetFrameSpeed(Call c, int speed)
{
    DRV_CAMERA(c, speed);
    if (speed < 0 || speed > 255) return kFail;
    // Faster speeds read the sensor at a higher pixel clock.
    const int clocks = int(cam.model().pixelClocksMpx.size());
    // With three pixel clocks, speed 5 uses the last one, index 2. The requested 5 is remembered
    // separately, so GetFrameSpeed returns it unchanged.
    cam.With([&](CameraSettings& s) { return s.pixelClock = std::min(speed, clocks - 1); });
    TypeState& st = StateOf(c.type);
    std::lock_guard<std::mutex> lk(st.mu);
    st.speed = speed;
    return kOk;
}

int GetFrameSpeed(Call c, unsigned char* speed)
{
    DRV_CAMERA(c);
    TypeState& st = StateOf(c.type);
    std::lock_guard<std::mutex> lk(st.mu);
    return Put(speed, (unsigned char)st.speed);
}

// ---------------------------------------------------------------- picture

int SetGain(Call c, int red, int green, int blue)
{
    DRV_CAMERA(c, red, green, blue);
    const int top = cam.model().channelGainMax;
    // Testing the smallest and the largest covers all three gains, and nothing is stored unless
    // all are in range.
    if (std::min({red, green, blue}) < 1 || std::max({red, green, blue}) > top) return kFail;
    // The driver passes red first while the settings store blue first: SetGain with 10, 20, 30
    // puts 30 in gain[0]. GetGain reverses the order in the same way.
    cam.With([&](CameraSettings& s) {
        s.gain[0] = blue;
        s.gain[1] = green;
        s.gain[2] = red;
        return 0;
    });
    return kOk;
}

int GetGain(Call c, int* red, int* green, int* blue)
{
    DRV_CAMERA(c);
    if (!red || !green || !blue) return kFail;
    cam.Read([&](const CameraSettings& s) {
        *blue = s.gain[0];
        *green = s.gain[1];
        *red = s.gain[2];
        return 0;
    });
    return kOk;
}

int SetGamma(Call c, int value)
{
    DRV_CAMERA(c, value);
    if (value < 1 || value > 255) return kFail;
    // The per-channel gammas are overwritten along with the common one, so an earlier
    // single-channel value does not survive.
    cam.With([&](CameraSettings& s) {
        s.gamma = value;
        for (int& g : s.gammaEx) g = value;
        return 0;
    });
    return kOk;
}

int GetGamma(Call c, unsigned char* value)
{
    DRV_CAMERA(c);
    return Put(value, (unsigned char)cam.Read([](const CameraSettings& s) { return s.gamma; }));
}

int SetContrast(Call c, int value)
{
    DRV_CAMERA(c, value);
    if (value < 0 || value > 255) return kFail;
    // The driver's 0 to 255 maps to the sensor's upper half: 0 gives 128 and 255 gives 255. Both
    // 100 and 101 give 178, so the original value is kept for GetContrast.
    cam.With([&](CameraSettings& s) { return s.contrast = 128 + value / 2; });
    TypeState& st = StateOf(c.type);
    std::lock_guard<std::mutex> lk(st.mu);
    st.contrast = value;
    return kOk;
}

int GetContrast(Call c, unsigned char* value)
{
    DRV_CAMERA(c);
    TypeState& st = StateOf(c.type);
    std::lock_guard<std::mutex> lk(st.mu);
    return Put(value, (unsigned char)st.contrast);
}

int SetSaturation(Call c, int value)
{
    DRV_CAMERA(c, value);
    if (value < 0 || value > 255) return kFail;
    // The driver's neutral 128 becomes 100, 64 becomes 50 and 255 becomes 199. The division loses
    // the remainder, so GetSaturation answers from the stored driver value.
    cam.With([&](CameraSettings& s) { return s.saturation = value * 100 / 128; });
    TypeState& st = StateOf(c.type);
    std::lock_guard<std::mutex> lk(st.mu);
    st.saturation = value;
    return kOk;
}

int GetSaturation(Call c, unsigned char* value)
{
    DRV_CAMERA(c);
    TypeState& st = StateOf(c.type);
    std::lock_guard<std::mutex> lk(st.mu);
    return Put(value, (unsigned char)st.saturation);
}

int SetColorEnhancement(Call c, int on)
{
    DRV_CAMERA(c, on);
    cam.With([&](CameraSettings& s) { return s.colorEnhancement = on != 0; });
    return kOk;
}

int GetColorEnhancement(Call c, int* on)
{
    DRV_CAMERA(c);
    return Put(on, Flag(cam.Read([](const CameraSettings& s) { return s.colorEnhancement; })));
}

int SetMonochrome(Call c, int on)
{
    DRV_CAMERA(c, on);
    cam.With([&](CameraSettings& s) { return s.monochrome = on != 0; });
    return kOk;
}

int GetMonochrome(Call c, int* on)
{
    DRV_CAMERA(c);
    return Put(on, Flag(cam.Read([](const CameraSettings& s) { return s.monochrome; })));
}

int SetMirror(Call c, int axis, int on)
{
    DRV_CAMERA(c, axis, on);
    if (axis != 0 && axis != 1) return kFail;
    const int bit = axis == 0 ? SDK_FLIP_HORIZONTAL : SDK_FLIP_VERTICAL;
    // Only the bit of the given axis changes. With both flips set (3), switching axis 0 off leaves
    // 2.
    cam.With([&](CameraSettings& s) { return s.flip = on ? (s.flip | bit) : (s.flip & ~bit); });
    return kOk;
}

int GetMirror(Call c, int axis, int* on)
{
    DRV_CAMERA(c, axis);
    if (axis != 0 && axis != 1) return kFail;
    const int bit = axis == 0 ? SDK_FLIP_HORIZONTAL : SDK_FLIP_VERTICAL;
    return Put(on, Flag(cam.Read([&](const CameraSettings& s) { return (s.flip & bit) != 0; })));
}

int SetFilter(Call c, int value)
{
    DRV_CAMERA(c, value);
    cam.With([&](CameraSettings& s) { return s.filter = value != 0; });
    return kOk;
}

int GetFilter(Call c, int* value)
{
    DRV_CAMERA(c);
    return Put(value, Flag(cam.Read([](const CameraSettings& s) { return s.filter; })));
}

// ---------------------------------------------------------------- corrections and levels

int CorrectionDead(Call c)
{
    DRV_CAMERA(c);
    // The defects are marked as known before the correction that relies on them is switched on.
    cam.MarkDefectsKnown();
    cam.With([](CameraSettings& s) { return s.defectCorrection = true; });
    return kOk;
}

// The calculation is finished before the call returns, but its outcome is told only by
// GetCalcFlatFieldingState. A failed calculation still returns kOk here; only a frame that could
// not be rendered fails the call.
int CalcFlatFielding(Call c)
{
    DRV_CAMERA(c);
    std::vector<std::uint8_t> frame;
    if (!cam.RenderRawFrame(frame)) return kFail;
    const bool ok = cam.CalcFlatField(frame.data()) == SDK_OK;
    TypeState& st = StateOf(c.type);
    std::lock_guard<std::mutex> lk(st.mu);
    st.flatPolls = 1;   // answers busy once, like a calculation over a few frames
    st.flatOk = ok;
    return kOk;
}

int GetCalcFlatFieldingState(Call c, int* busy, int* succeeded)
{
    DRV_CAMERA(c);
    if (!busy || !succeeded) return kFail;
    TypeState& st = StateOf(c.type);
    // After a calculation the first poll gives busy 1 and succeeded 0, the second busy 0 and the
    // real outcome. Further polls repeat that outcome until the next calculation.
    std::lock_guard<std::mutex> lk(st.mu);
    *busy = st.flatPolls > 0 ? 1 : 0;
    *succeeded = st.flatPolls > 0 ? 0 : Flag(st.flatOk);
    if (st.flatPolls > 0) --st.flatPolls;
    return kOk;
}

int SetFlatFieldingState(Call c, int on)
{
    DRV_CAMERA(c, on);
    cam.With([&](CameraSettings& s) { return s.flatField = on != 0; });
    return kOk;
}

int GetFlatFieldingState(Call c, int* on)
{
    DRV_CAMERA(c);
    return Put(on, Flag(cam.Read([](const CameraSettings& s) { return s.flatField; })));
}

int SetLevelsValues(Call c, int low, int high)
{
    DRV_CAMERA(c, low, high);
    // The range may not be empty, so low 10 with high 10 is refused. An accepted pair applies to
    // all three channels.
    if (low < 0 || high > 255 || low >= high) return kFail;
    cam.With([&](CameraSettings& s) {
        for (int k = 0; k < 3; ++k) {
            s.stretchLow[k] = low;
            s.stretchHigh[k] = high;
        }
        return 0;
    });
    return kOk;
}

int GetLevelsValues(Call c, int* low, int* high)
{
    DRV_CAMERA(c);
    if (!low || !high) return kFail;
    // Channel 0 answers for all three, which matches pairs set through SetLevelsValues;
    // GetAutoLevelsState does the same.
    cam.Read([&](const CameraSettings& s) {
        *low = s.stretchLow[0];
        *high = s.stretchHigh[0];
        return 0;
    });
    return kOk;
}

int SetAutoLevelsState(Call c, int on)
{
    DRV_CAMERA(c, on);
    cam.With([&](CameraSettings& s) {
        for (bool& a : s.stretchAuto) a = on != 0;
        return 0;
    });
    return kOk;
}

int GetAutoLevelsState(Call c, int* on)
{
    DRV_CAMERA(c);
    return Put(on, Flag(cam.Read([](const CameraSettings& s) { return s.stretchAuto[0]; })));
}

// Copies the counts of the last Decode and does not take a frame itself. The caller's array must
// hold 256 values.
int GetLevelsCounts(Call c, int* counts256)
{
    DRV_CAMERA(c);
    if (!counts256) return kFail;
    TypeState& st = StateOf(c.type);
    std::lock_guard<std::mutex> lk(st.mu);
    std::copy(std::begin(st.counts), std::end(st.counts), counts256);
    return kOk;
}

int SetAWBState(Call c, int on)
{
    DRV_CAMERA(c, on);
    // Each switch-on is a single balance, not a lasting mode, so switching off has nothing to undo
    // and just succeeds.
    if (!on) return kOk;
    // One white balance over a fresh frame; the result is polled.
    std::vector<std::uint8_t> frame;
    if (!cam.RenderRawFrame(frame)) return kFail;
    // The null area means the whole frame. A failed balance is not reported here but through
    // GetAWBStateResult.
    const bool ok = cam.CalcWhiteBalance(frame.data(), nullptr) == SDK_OK;
    TypeState& st = StateOf(c.type);
    std::lock_guard<std::mutex> lk(st.mu);
    st.awbPolls = 1;
    st.awbOk = ok;
    return kOk;
}

int GetAWBStateResult(Call c, int* busy, int* succeeded)
{
    DRV_CAMERA(c);
    if (!busy || !succeeded) return kFail;
    TypeState& st = StateOf(c.type);
    // Answers busy once after each balance, then the stored outcome; polling again does not use it
    // up.
    std::lock_guard<std::mutex> lk(st.mu);
    *busy = st.awbPolls > 0 ? 1 : 0;
    *succeeded = st.awbPolls > 0 ? 0 : Flag(st.awbOk);
    if (st.awbPolls > 0) --st.awbPolls;
    return kOk;
}

// ---------------------------------------------------------------- parameter teams

int SaveParameter(Call c, int slot)
{
    DRV_CAMERA(c, slot);
    // The slot number is not checked here; the camera's result decides, and any status other than
    // SDK_OK becomes kFail. ReadParameter handles it the same way.
    return cam.SaveSlot(slot) == SDK_OK ? kOk : kFail;
}

int ReadParameter(Call c, int slot)
{
    DRV_CAMERA(c, slot);
    return cam.LoadSlot(slot) == SDK_OK ? kOk : kFail;
}

int GetCurrentParameterTeam(Call c, unsigned char* slot)
{
    DRV_CAMERA(c);
    return Put(slot, (unsigned char)cam.CurrentSlot());
}

} // namespace sdksim::driver
