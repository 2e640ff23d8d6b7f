/*
 * Turns compact seed rows into a table of simulated camera models and answers lookups in it by
 * model id or by USB ids. FromSeed expands a row, deriving exposure limits, channel gains and
 * sensor response from the sensor kind; BuildTable then overwrites what a model or family does
 * differently and appends the result. Table builds the vector on first use and keeps it unchanged,
 * so pointers from FindModel stay valid for the rest of the run. ModelForIds returns a copy
 * instead, because it may have to make up a neutral model that has no row.
 */
#include "SimModels.h"

#include "sdk/UsbIds.h"

#include <mutex>

namespace sdksim {
namespace {

std::vector<SimResolution> Binned(int w, int h, std::initializer_list<int> bins)
{
    std::vector<SimResolution> r;
    // Division binds tighter than the mask, so each side is divided first and then rounded down to
    // an even number, which keeps whole 2x2 Bayer cells. A width of 2750 at bin 4 gives 687 and is
    // stored as 686.
    for (int b : bins) r.push_back(SimResolution{w / b & ~1, h / b & ~1, b, 0, 0, ""});
    return r;
}

// The tables fill this struct by position, so the field order is part of their format. Swapping
// two neighbouring int fields would still compile and silently change the rows.
struct ModelSeed {
    // Unique only within a family: both tables have a row 1, 2, 3 and so on, which is why lookups
    // compare the family too.
    int model;
    std::uint16_t vid, pid;
    SensorKind kind;
    bool colour;
    bool cooled;
    int w, h;
    int gainMin, gainMax;
    // Zeros, as in the monochrome rows, mean that there is no colour balance; FromSeed then uses
    // unity gains and a response of 1.
    int defRed, defGreen, defBlue;   // factory channel gains that make the sensor neutral
    // Read only for the Cmos kind. Ccd gets the one-hour limit and Hd the one-second limit
    // whatever this says.
    bool longExposure;
};

SimModel FromSeed(Family family, const ModelSeed& s)
{
    SimModel m;
    m.family = family;
    m.modelId = s.model;
    m.vendorId = s.vid;
    m.productId = s.pid;
    m.kind = s.kind;
    m.colour = s.colour;
    m.cooled = s.cooled;
    m.fullWidth = s.w;
    m.fullHeight = s.h;
    m.resolutions = Binned(s.w, s.h, {1, 2, 4});
    m.analogGainMin = s.gainMin;
    m.analogGainMax = s.gainMax;
    // Hd sensors use another gain scale, with neutral at 50 and a top of 99. The other kinds keep
    // the struct defaults of 64 and 255.
    if (s.kind == SensorKind::Hd) {
        m.channelGainMax = 99;
        m.channelGainUnity = 50;
        m.aeTargetMax = 15;
        m.exposureMinMs = 0.1f;
        m.exposureMaxMs = 1000.f;
        m.exposureOffsetMs = 0.f;
        m.pixelClocksMpx = {160, 320};
    } else if (s.kind == SensorKind::Ccd) {
        m.exposureMinMs = 0.1f;
        m.exposureMaxMs = 3600000.f;
        m.exposureOffsetMs = 0.1f;
        m.pixelClocksMpx = {20, 40};
    } else {
        m.exposureMinMs = 0.1f;
        m.exposureMaxMs = s.longExposure ? 3600000.f : 2000.f;
        m.exposureOffsetMs = 0.01f;
        m.pixelClocksMpx = {80, 160, 320};
    }
    // Must follow the branches above, because the Hd branch changes the unity value from 64 to 50.
    const float unity = float(m.channelGainUnity);
    // The response is the inverse of the neutral gain, so applying that gain brings the channel
    // level with green. A red gain of 132 at unity 64 gives about 0.485, and 0.485 * 132 / 64 is 1
    // again. The test also avoids dividing by zero.
    m.responseRed = s.defRed > 0 ? unity / float(s.defRed) : 1.f;
    m.responseBlue = s.defBlue > 0 ? unity / float(s.defBlue) : 1.f;
    // Seeds list red first while factoryGain starts with blue, so the order is reversed here.
    // Sensilo model 5, seeded 97, 64, 59, ends up as {59, 64, 97}.
    if (s.defRed > 0) {
        m.factoryGain[0] = s.defBlue;
        m.factoryGain[1] = s.defGreen;
        m.factoryGain[2] = s.defRed;
    } else {
        for (int& g : m.factoryGain) g = m.channelGainUnity;
    }
    return m;
}

using K = SensorKind;

// Sensilo models: ids as the camera list classifies them, gains as the models'
// capability profiles seed them.
const ModelSeed kSensilo[] = {
    {1, USB_VID_FIRST, USB_PID_MODEL_1, K::Cmos, true, false, 1280, 1024, 1, 80, 68, 64, 76, false},
    {2, USB_VID_FIRST, USB_PID_MODEL_2, K::Cmos, true, false, 1600, 1200, 1, 80, 68, 64, 76, false},
    {3, USB_VID_FIRST, USB_PID_MODEL_3, K::Cmos, true, false, 2048, 1536, 1, 80, 132, 64, 82, false},
    {4, USB_VID_FIRST, USB_PID_MODEL_4, K::Cmos, true, false, 2048, 1536, 1, 80, 132, 64, 82, false},
    {5, USB_VID_FIRST, USB_PID_MODEL_5, K::Cmos, true, false, 2592, 1944, 1, 154, 97, 64, 59, false},
    {6, USB_VID_FIRST, USB_PID_MODEL_6, K::Cmos, true, false, 2592, 1944, 1, 154, 97, 64, 59, false},
    {7, USB_VID_FIRST, USB_PID_MODEL_7, K::Ccd, false, false, 1392, 1040, 80, 1023, 0, 0, 0, true},
    {8, USB_VID_FIRST, USB_PID_MODEL_8, K::Ccd, false, false, 1392, 1040, 83, 1023, 0, 0, 0, true},
    {9, USB_VID_FIRST, USB_PID_MODEL_9, K::Ccd, true, false, 1600, 1200, 170, 600, 82, 64, 84, true},
    {11, USB_VID_FIRST, USB_PID_MODEL_11, K::Cmos, true, false, 1360, 1024, 1, 120, 64, 64, 69, true},
    {12, USB_VID_FIRST, USB_PID_MODEL_12, K::Cmos, false, false, 1360, 1024, 1, 120, 0, 0, 0, true},
    {13, USB_VID_FIRST, USB_PID_MODEL_13, K::Cmos, true, false, 1360, 1024, 1, 120, 64, 64, 69, true},
    {14, USB_VID_FIRST, USB_PID_MODEL_14, K::Ccd, true, false, 1392, 1040, 216, 570, 102, 64, 73, true},
    {15, USB_VID_FIRST, USB_PID_MODEL_15, K::Ccd, true, false, 1392, 1040, 83, 1024, 102, 64, 73, true},
    {16, USB_VID_FIRST, USB_PID_MODEL_16, K::Cmos, true, false, 3072, 2048, 1, 214, 97, 64, 59, false},
    {17, USB_VID_FIRST, USB_PID_MODEL_17, K::Ccd, false, true, 1392, 1040, 83, 1023, 0, 0, 0, true},
    {21, USB_VID_FIRST, USB_PID_MODEL_21, K::Cmos, false, false, 1280, 1024, 1, 80, 0, 0, 0, false},
    {22, USB_VID_FIRST, USB_PID_MODEL_22, K::Ccd, false, false, 1392, 1040, 83, 1023, 0, 0, 0, true},
    {23, USB_VID_FIRST, USB_PID_MODEL_23, K::Cmos, false, false, 1280, 1024, 6, 80, 0, 0, 0, false},
    {24, USB_VID_FIRST, USB_PID_MODEL_24, K::Ccd, false, true, 1392, 1040, 83, 1023, 0, 0, 0, true},
    {25, USB_VID_FIRST, USB_PID_MODEL_25, K::Ccd, true, true, 2750, 2200, 256, 1023, 107, 64, 79, true},
    {28, USB_VID_THIRD, USB_PID_MODEL_28, K::Hd, true, false, 3840, 2160, 1, 100, 21, 50, 28, false},
    {29, USB_VID_THIRD, USB_PID_MODEL_29, K::Hd, true, false, 2592, 1944, 1, 100, 21, 50, 28, false},
    {30, USB_VID_SECOND, USB_PID_MODEL_30, K::Cmos, false, false, 2048, 1536, 6, 80, 0, 0, 0, false},
    {32, USB_VID_SECOND, USB_PID_MODEL_32, K::Hd, true, false, 4608, 3456, 1, 100, 21, 50, 28, false},
    {33, USB_VID_THIRD, USB_PID_MODEL_33, K::Hd, true, false, 4608, 3456, 1, 100, 21, 50, 28, false},
    {34, USB_VID_THIRD, USB_PID_MODEL_34, K::Hd, true, false, 3840, 2160, 1, 100, 21, 50, 28, false},
};

// Driver cameras on the USB bus, by camera type: sensor kind, colour and analog gain
// range as the camera library's adapters expect them, neutral channel gains equal to
// each model's black-balance preset (red, green, blue).
const ModelSeed kUsb[] = {
    {1, USB_VID_FIRST, USB_PID_DRIVER_1, K::Cmos, true, false, 1280, 960, 1, 80, 68, 64, 76, false},
    {2, USB_VID_FIRST, USB_PID_DRIVER_2, K::Cmos, true, false, 2048, 1536, 1, 80, 68, 64, 76, false},
    {3, USB_VID_FIRST, USB_PID_DRIVER_3, K::Cmos, true, false, 2592, 1944, 1, 80, 132, 64, 82, false},
    {5, USB_VID_FIRST, USB_PID_DRIVER_5, K::Cmos, true, false, 3664, 2748, 20, 214, 97, 64, 59, false},
    {7, USB_VID_FIRST, USB_PID_DRIVER_7, K::Ccd, false, false, 1360, 1024, 1, 1023, 0, 0, 0, true},
    {8, USB_VID_FIRST, USB_PID_DRIVER_8, K::Ccd, false, false, 1360, 1024, 1, 1023, 0, 0, 0, true},
    {9, USB_VID_FIRST, USB_PID_DRIVER_9, K::Ccd, true, false, 2572, 1956, 170, 600, 96, 64, 80, true},
    {11, USB_VID_FIRST, USB_PID_DRIVER_11, K::Cmos, true, false, 2560, 2076, 1, 120, 64, 64, 69, true},
    {12, USB_VID_FIRST, USB_PID_DRIVER_12, K::Cmos, false, false, 1280, 1040, 1, 120, 0, 0, 0, true},
    {13, USB_VID_FIRST, USB_PID_DRIVER_13, K::Cmos, true, false, 4096, 3072, 1, 120, 64, 64, 69, true},
    {20, USB_VID_FIRST, USB_PID_DRIVER_20, K::Cmos, true, false, 2048, 1536, 1, 80, 68, 64, 76, false},
};

// The picture sizes of a driver camera, by resolution index, as the resolution
// names of its adapter read (binned or windowed from the full sensor). Type 13 has
// no index 2: its full size is index 3.
std::vector<SimResolution> UsbResolutions(int type)
{
    // The position in each list is the resolution index, so entries must not be sorted or dropped.
    // Windowed entries are centred: for type 3, 1280 columns at bin 2 cover 2560 of 2592, leaving
    // a crop of 16 on each side.
    switch (type) {
    case 1: return {{1280, 960, 1, 0, 0, ""}, {640, 480, 2, 0, 0, ""}, {320, 240, 4, 0, 0, ""}};
    case 2:
    case 20: return {{2048, 1536, 1, 0, 0, ""}, {1024, 768, 2, 0, 0, ""}, {640, 480, 3, 64, 48, ""}};
    case 3:
        return {{2592, 1944, 1, 0, 0, ""}, {1280, 960, 2, 16, 12, ""}, {1024, 768, 2, 272, 204, ""},
                {640, 480, 4, 16, 12, ""}};
    case 5:
        return {{3664, 2748, 1, 0, 0, ""}, {1600, 1200, 2, 232, 174, ""}, {1280, 960, 2, 552, 414, ""},
                {800, 600, 4, 232, 174, ""}, {640, 480, 4, 552, 414, ""}};
    case 7:
    case 8: return {{1360, 1024, 1, 0, 0, ""}, {680, 512, 2, 0, 0, ""}, {340, 256, 4, 0, 0, ""}};
    case 9:
        return {{2572, 1956, 1, 0, 0, ""}, {1284, 852, 2, 2, 126, ""}, {1280, 960, 2, 6, 18, ""},
                {640, 480, 4, 6, 18, ""}};
    case 11:
        // The full sensor comes last for this type, so index 0 is not the largest picture here.
        return {{1280, 1038, 2, 0, 0, ""}, {664, 512, 3, 284, 270, ""}, {640, 512, 4, 0, 14, ""},
                {2560, 2076, 1, 0, 0, ""}};
    case 12:
        return {{1280, 1040, 1, 0, 0, ""}, {1280, 800, 1, 0, 120, ""}, {668, 512, 1, 306, 264, ""},
                {640, 512, 2, 0, 8, ""}};
    case 13:
        // The third entry repeats the first only to hold its place, so that the full size stays at
        // index 3.
        return {{2048, 1536, 2, 0, 0, ""}, {1024, 768, 4, 0, 0, ""}, {2048, 1536, 2, 0, 0, ""},
                {4096, 3072, 1, 0, 0, ""}};
    // An unknown type gets an empty list, for which RenderSpecimen returns an empty picture at
    // whatever index is asked.
    default: return {};
    }
}

// Longest exposure a driver camera takes, in milliseconds.
float UsbExposureMaxMs(int type)
{
    // Among the types in kUsb only type 1 falls through to the default.
    switch (type) {
    case 7: case 8: case 9: return 4366666.f;
    case 11: return 80000.f;
    case 12: return 27000.f;
    case 13: return 37800.f;
    case 2: return 2900.f;
    case 3: case 20: return 3072.f;
    case 5: return 3000.f;
    default: return 2048.f;
    }
}

std::vector<SimModel> BuildTable()
{
    std::vector<SimModel> t;
    for (const ModelSeed& s : kSensilo) {
        SimModel m = FromSeed(Family::Sensilo, s);
        // These cases replace just the resolution list; the remaining values stay as FromSeed
        // derived them. Models without a case keep the bins 1, 2 and 4.
        switch (s.model) {
        case 25: // three windows of the full sensor, then two binned modes
            // The window offsets centre each window on the sensor: (2750 - 1920) / 2 is 415 and
            // (2200 - 1080) / 2 is 560.
            m.resolutions = {{2750, 2200, 1, 0, 0, ""},
                             {1920, 1080, 1, 415, 560, ""},
                             {1280, 960, 1, 735, 620, ""},
                             {1374, 1100, 2, 0, 0, ""},
                             {686, 550, 4, 0, 0, ""}};
            break;
        case 28:
        case 34:
            // The binned mode comes first, so index 1 is the full sensor for these two models.
            m.resolutions = {{1920, 1080, 2, 0, 0, "1920X1080"}, {3840, 2160, 1, 0, 0, "3840X2160"}};
            break;
        case 29:
            // The first mode leaves out 12 of the 1944 rows, 6 at the top and 6 at the bottom,
            // without binning.
            m.resolutions = {{2592, 1932, 1, 0, 6, "2592*1932"}, {2592, 1944, 1, 0, 0, "2592*1944"}};
            break;
        case 32:
            m.resolutions = {{2304, 1728, 2, 0, 0, ""}, {4608, 3456, 1, 0, 0, ""}};
            break;
        case 33:
            m.resolutions = {{4608, 3456, 1, 0, 0, ""},
                             {2304, 1728, 2, 0, 0, ""},
                             {1536, 1152, 3, 0, 0, ""},
                             {2304, 1728, 2, 0, 0, ""}};
            break;
        default:
            break;
        }
        t.push_back(std::move(m));
    }
    {
        // The neutral gains equal the Hd unity of 50, so both colour responses come out as 1.
        const ModelSeed s{27, USB_VID_PENDRIC, USB_PID_MODEL_29, K::Hd, true, false, 1920, 1080, 1, 128, 50, 50, 50, false};
        SimModel m = FromSeed(Family::Pendric, s);
        m.resolutions = {{1920, 1080, 1, 0, 0, "1920X1080"}, {1280, 720, 1, 320, 180, "1280X720"}};
        // The values from here on replace the Hd ones, so they have to be set after FromSeed.
        m.exposureUnitMs = 0.5f;      // this product counts in half milliseconds
        m.exposureMinMs = 0.2f;
        m.exposureMaxMs = 4000.f;
        m.exposureOffsetMs = 0.f;
        t.push_back(std::move(m));
    }
    for (const ModelSeed& s : kUsb) {
        SimModel m = FromSeed(Family::Usb, s);
        // Replaces the whole list Binned made, since driver cameras mix binned and cropped modes
        // that plain division cannot produce.
        m.resolutions = UsbResolutions(s.model);
        m.exposureMinMs = 1.f;   // the drivers count whole milliseconds
        // Overrides the limit derived from the sensor kind, so the longExposure flag of a kUsb row
        // has no effect on the finished model.
        m.exposureMaxMs = UsbExposureMaxMs(s.model);
        m.exposureOffsetMs = 0.f;
        t.push_back(std::move(m));
    }
    return t;
}

const std::vector<SimModel>& Table()
{
    // Initialisation of a local static is thread-safe, so the first callers may arrive from
    // several threads at once.
    static const std::vector<SimModel> table = BuildTable();
    return table;
}

} // namespace

// Scans in table order and returns the first match. The pointer refers to the shared table, so the
// caller must not free it.
const SimModel* FindModel(Family family, int modelId)
{
    for (const SimModel& m : Table())
        if (m.family == family && m.modelId == modelId) return &m;
    return nullptr;
}

SimModel ModelForIds(Family family, std::uint16_t vendorId, std::uint16_t productId)
{
    for (const SimModel& m : Table())
        if (m.family == family && m.vendorId == vendorId && m.productId == productId) return m;
    SimModel generic = DefaultModel();
    generic.family = family;
    // No row has the id -1, so FindModel cannot find a generic model again by its id.
    generic.modelId = -1;
    generic.vendorId = vendorId;
    generic.productId = productId;
    // The default model has a colour cast, with gains of 97 for red and 59 for blue. Response and
    // factory gains are reset together, because resetting only one would leave white tinted at
    // power-on.
    generic.responseRed = generic.responseBlue = 1.f;
    for (int& g : generic.factoryGain) g = generic.channelGainUnity;
    return generic;
}

const SimModel& DefaultModel()
{
    // The result is dereferenced directly, so Sensilo row 5 has to stay in kSensilo.
    return *FindModel(Family::Sensilo, 5);
}

} // namespace sdksim
