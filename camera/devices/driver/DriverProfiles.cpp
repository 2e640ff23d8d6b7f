// The per-model rows of the driver-camera adapters and what the constructors,
// the resolution lists and the model defaults make of them.
#include "DriverProfiles.h"

#include "OscuraStrings.h"

#include "platform/WindowInterfaces.h"

#include <array>

namespace driveradapter {
namespace {

// Exposure steps of the CCD models in milliseconds, one ascending series.
constexpr std::array<std::int32_t, 102> kExposureSeries = {
    1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 24, 28, 33, 39, 45, 53, 61, 71, 83,
    97, 113, 132, 154, 179, 209, 244, 284, 331, 386, 449, 524, 610, 711, 828, 965, 1124, 1310, 1526, 1778, 2071,
    2413, 2811, 3275, 3815, 4445, 5179, 6033, 7029, 8188, 9540, 11114, 12948, 15084, 17573, 20473, 23851, 27786,
    32371, 37712, 43935, 51184, 59630, 69469, 80931, 94285, 109842, 127966, 149080, 173678, 202335, 235721, 274615,
    319926, 372714, 434212, 505857, 589324, 686562, 799845, 931819, 1085570, 1264689, 1473363, 1716467, 1999684,
    2329632, 2714022, 3161835, 3599999, 3999999, 4366666};

// Returns the first count entries of kExposureSeries with extra appended behind them. count is not
// checked and must not exceed 102, the length of the series. Series(87) ends at 505857; Series(88,
// {616679}) ends with 589324 and 616679 and so holds 89 steps.
std::vector<std::int32_t> Series(std::size_t count, std::vector<std::int32_t> extra = {})
{
    std::vector<std::int32_t> v(kExposureSeries.begin(), kExposureSeries.begin() + count);
    v.insert(v.end(), extra.begin(), extra.end());
    return v;
}

// Each table has as many entries as the gainIndexMax of the rows that use it: eight, eight and
// six. Change both together, because gain indexes start at 1 and run up to that maximum.
const std::vector<std::int32_t> kGainSteps1 = {1, 8, 16, 32, 36, 40, 44, 48};
const std::vector<std::int32_t> kGainSteps5 = {20, 28, 44, 68, 100, 140, 188, 214};
const std::vector<std::int32_t> kGainSteps11 = {20, 28, 44, 68, 100, 120};

std::vector<DriverProfile> BuildProfiles()
{
    std::vector<DriverProfile> t;
    // Starts a row with the values the colour CMOS rows share; a block that needs something else
    // overwrites single fields before pushing. The same name list serves preview and capture, so
    // an index means the same entry in both.
    auto colourCmos = [&](int type, UINT name, int limit, std::vector<const char*> names) {
        DriverProfile p;
        p.type = type;
        p.nameId = name;
        p.analogGainMin = 1;
        p.analogGainMax = 80;
        p.gainIndexMax = 8;
        p.exposureLimit = limit;
        p.profileMode = 2;
        p.gainSteps = kGainSteps1;
        p.abb[0] = 68;
        p.abb[1] = 64;
        p.abb[2] = 76;
        p.previewNames = names;
        p.captureNames = names;
        return p;
    };
    const std::vector<const char*> names2 = {"2048*1536", "1024*768", "640*480"};
    t.push_back(colourCmos(1, 17, 2048, {"1280*960", "640*480", "320*240 "}));
    t.push_back(colourCmos(2, 2, 2900, names2));
    {
        // Only red and blue of the preset are replaced. Green keeps the 64 from colourCmos, which
        // makes the balance 132, 64, 82.
        DriverProfile p = colourCmos(3, 3, 3072, {"2592*1944", "1280*960", "1024*768", "640*480"});
        p.colorEnhancement = 1;
        p.profileMode = 3;
        p.abb[0] = 132;
        p.abb[2] = 82;
        t.push_back(p);
    }
    {
        DriverProfile p = colourCmos(5, 6, 3000, {"3664*2748", "1600*1200", "1280*960", "800*600", "640*480"});
        p.analogGainMin = 20;
        p.analogGainMax = 214;
        p.gainValueMin = 1;
        p.gainValueMax = 7;
        p.analogGain = 20;
        p.colorEnhancement = 1;
        p.gainSteps = kGainSteps5;
        p.abb[0] = 97;
        p.abb[2] = 59;
        t.push_back(p);
    }
    // valueMax serves twice, as the highest exposure index and as the number of steps taken from
    // the series, so the two cannot drift apart. Fields not set here (exposure limit, start gain,
    // colour enhancement, profile mode, black balance) keep their "leave the base" markers, and
    // ApplyProfile skips them.
    auto ccdMono = [&](int type, UINT name, int indexMax, int valueMax, std::vector<std::int32_t> gains) {
        DriverProfile p;
        p.type = type;
        p.nameId = name;
        p.colour = false;
        p.wide = true;
        p.longExposure = true;
        p.fixedResolution = true;
        p.analogGainMin = 1;
        p.analogGainMax = 1023;
        p.gainIndexMax = indexMax;
        p.exposureValueMax = valueMax;
        p.gainValueMin = 1;
        p.gainValueMax = 1023;
        p.gainSteps = std::move(gains);
        p.exposureSteps = Series(std::size_t(valueMax));
        p.previewNames = {"1360*1024", "680*512", "340*256"};
        p.captureNames = p.previewNames;
        p.ownDefaults = true;
        return p;
    };
    {
        DriverProfile p = ccdMono(7, 9, 5, 87, {216, 345, 445, 504, 570});
        p.fluorescence = true;
        t.push_back(p);
    }
    t.push_back(ccdMono(8, 12, 8, 102, {87, 171, 274, 345, 399, 445, 504, 570}));
    {
        DriverProfile p;
        p.type = 9;
        p.nameId = 26;
        p.wide = true;
        p.longExposure = true;
        p.fluorescence = true;
        p.analogGainMin = 170;
        p.analogGainMax = 600;
        p.gainIndexMax = 5;
        // Must equal the length of exposureSteps below: 88 entries of the series plus the one
        // extra step make 89.
        p.exposureValueMax = 89;
        p.exposureLimit = 1040;
        p.gainValueMin = 1;
        p.gainValueMax = 1023;
        p.analogGain = 170;
        p.colorEnhancement = 1;
        p.profileMode = 2;
        p.gainSteps = {200, 373, 470, 544, 590};
        p.exposureSteps = Series(88, {616679});
        p.abb[0] = 96;
        p.abb[1] = 64;
        p.abb[2] = 80;
        p.previewNames = {"2572*1956 Full Res", "1284*852 Fast View", "1280*960 2X2Bin", "640*480 4X4Bin"};
        p.captureNames = {"2572*1956", "1284*852 Fast View", "1280*960 2X2Bin", "640*480 4X4Bin"};
        t.push_back(p);
    }
    // Common part of types 11, 12 and 13. ApplyProfile copies neither exposureCap nor ownDefaults
    // into the device; they stay in the row for whoever holds it.
    auto wideCmos = [&](int type, UINT name, int cap) {
        DriverProfile p;
        p.type = type;
        p.nameId = name;
        p.wide = true;
        p.fluorescence = true;
        p.analogGainMin = 1;
        p.analogGainMax = 120;
        p.gainIndexMax = 6;
        p.exposureLimit = 21600;
        p.gainValueMin = 1;
        p.gainValueMax = 6;
        p.colorEnhancement = 1;
        p.profileMode = 2;
        p.gainSteps = kGainSteps11;
        p.abb[0] = 64;
        p.abb[1] = 64;
        p.abb[2] = 69;
        p.exposureCap = cap;
        p.ownDefaults = true;
        return p;
    };
    {
        DriverProfile p = wideCmos(11, 29, 64800);
        p.previewNames = {"1280*1038", "664*512Bin", "640*512SWBin"};
        p.captureNames = {"1280*1038", "664*512Bin", "640*512SWBin", "2560*2076"};
        t.push_back(p);
    }
    {
        // The grey member of this group. Setting colorEnhancement back to -1 and the preset to
        // zeros makes ApplyProfile leave those device parameters alone.
        DriverProfile p = wideCmos(12, 31, 27000);
        p.colour = false;
        p.colorEnhancement = -1;
        p.abb[0] = p.abb[1] = p.abb[2] = 0;
        p.previewNames = {"1280*1040", "1280*800", "668*512Bin", "640*512SWBin"};
        p.captureNames = p.previewNames;
        t.push_back(p);
    }
    {
        // The additional capture size stands last, so indexes 0 and 1 name the same entries in
        // both lists and index 2 exists for capture only. Type 11 follows the same order.
        DriverProfile p = wideCmos(13, 30, 37800);
        p.previewNames = {"2048*1536", "1024*768 Bin"};
        p.captureNames = {"2048*1536", "1024*768 Bin", "4096*3072"};
        t.push_back(p);
    }
    {
        DriverProfile p = colourCmos(20, 67, 3072, names2);
        t.push_back(p);
    }
    return t;
}

} // namespace

const DriverProfile* FindProfile(int type)
{
    // Built on the first call and never changed afterwards, so the returned pointers stay valid
    // until the program shuts down. BuildProfiles copies the gain tables above, which are
    // themselves set up at program start; the first call must therefore not come from another
    // file's static initialiser.
    static const std::vector<DriverProfile> profiles = BuildProfiles();
    for (const DriverProfile& p : profiles)
        if (p.type == type)
            return &p;
    return nullptr;
}

void ApplyProfile(CCameraDevice& d, const DriverProfile& p)
{
    d.deviceName = OscuraString(p.nameId);
    d.info.displayName = d.deviceName;
    d.info.modelId = p.type;

    // The capability flags are only changed where the row asks for it; otherwise the value the
    // device already has stands. A second row applied to the same device would not undo the first,
    // so this belongs on a freshly constructed one.
    CameraInfo& i = d.info;
    if (p.fluorescence)
        i.hasFluorescence = 1;
    if (p.fixedResolution) {
        i.hasResolutionLock = 0;
        i.reservedFeature1 = 0;
    }
    if (!p.colour) {
        i.hasSaturation = 0;
        i.hasColorEnhancement = 0;
        i.hasMonochrome = 0;
        i.isColor = 0;
    }
    if (p.wide) {
        i.hasDataWide16 = 1;
        i.hasBlackLevel = 1;
    }
    if (p.longExposure)
        i.hasLongExposure = 1;
    i.analogGainMin = p.analogGainMin;
    i.analogGainMax = p.analogGainMax;
    i.gainIndexMin = 1;
    i.gainIndexMax = p.gainIndexMax;
    // Zero means the row has no range of its own. Writing it through would leave the device with
    // an empty exposure index range.
    if (p.exposureValueMax) {
        i.exposureValueMin = 1;
        i.exposureValueMax = p.exposureValueMax;
    }
    if (p.exposureLimit)
        i.exposureLimit = p.exposureLimit;
    if (p.gainValueMax) {
        i.gainValueMin = p.gainValueMin;
        i.gainValueMax = p.gainValueMax;
    }
    if (p.analogGain)
        d.param.analogGain = p.analogGain;
    // Here -1 is the "keep" marker instead of 0, so that a row can also set the value 0
    // explicitly.
    if (p.colorEnhancement >= 0)
        d.param.colorEnhancement = p.colorEnhancement;
    if (p.profileMode >= 0)
        d.param.profileMode = static_cast<std::uint8_t>(p.profileMode);
    // A colour model's own channel balance (its black-balance preset) is the balance
    // it starts with in a fresh installation; a grey model keeps the neutral 64s.
    if (p.abb[0] > 0 && p.abb[1] > 0 && p.abb[2] > 0) {
        d.param.defaultGainRed = p.abb[0];
        d.param.defaultGainGreen = p.abb[1];
        d.param.defaultGainBlue = p.abb[2];
    }

    // The steps are appended, not assigned. Calling this twice for one device would list every
    // step twice and break the match between table length and gainIndexMax.
    d.gainSteps.insert(d.gainSteps.end(), p.gainSteps.begin(), p.gainSteps.end());
    d.exposureSteps.insert(d.exposureSteps.end(), p.exposureSteps.begin(), p.exposureSteps.end());
}

int RegisterResolutionNames(IComboTarget* combo, const DriverProfile& p, int forPreview)
{
    // Having no combo box to fill counts as success.
    if (!combo)
        return 1;
    for (const char* name : forPreview ? p.previewNames : p.captureNames)
        combo->AddString(QString::fromLatin1(name));
    // The list is not cleared here, so index 0 is the row's first name only if the combo box was
    // empty on entry.
    combo->SetCurSel(0);
    return 1;
}

int LoadDriverDefaults(CameraParameter* p, BYTE mode, const DriverProfile& profile)
{
    if (!p)
        return -4;
    // Matches the rows: types 11 and 13 start with colour enhancement on, while the other types
    // get 0.
    const int colourEnhancement = (profile.type == 11 || profile.type == 13) ? 1 : 0;
    auto exposureGroup = [&](std::int64_t exposureUs) {
        p->mirrorHorizontal = 0;
        p->mirrorVertical = 0;
        p->dataWide = 0;
        p->aeState = 0;
        p->exposureTimeUs = exposureUs;
        p->exposureValue = 20;
        p->exposureLines = 1;
        p->analogGain = 1;
        p->gainIndex = 1;
        p->aeTarget = 100;
        p->frameSpeed = 2;
        p->blackLevel = 0;
    };
    // The channel gains go to the neutral 64 here, not to the row's black-balance preset, which
    // ApplyProfile keeps separately in the defaultGain fields.
    auto colourGroup = [&] {
        p->monochrome = 0;
        p->colorEnhancement = colourEnhancement;
        p->gammaValue = 0;
        p->contrastValue = 0;
        p->saturationValue = 0;
        p->gamma = 100;
        p->contrast = 0;
        p->saturation = 128;
        p->gainRed = p->gainGreen = p->gainBlue = 64;
        p->flatFieldState = 0;
    };
    // Type 12 gets 40000 microseconds in mode 1 only; the combined branch uses 33000 for every
    // type. gainValue belongs to neither group and is reset only in the combined branch.
    if (mode == 1) {
        exposureGroup(profile.type == 12 ? 40000 : 33000);
    } else if (mode == 2) {
        colourGroup();
    } else {
        exposureGroup(33000);
        colourGroup();
        p->gainValue = 1;
    }
    return 1;
}

} // namespace driveradapter
