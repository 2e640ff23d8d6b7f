/*
 * Turns a USB product into a row of constants and copies that row into a device's info and param.
 * Selection and application are joined only by the profile id, so a caller may also pick the id
 * itself. Application runs from general to particular: ranges first, then the monochrome,
 * long-exposure and HD blocks, then single settings, and a later write replaces an earlier one.
 * Columns holding kBase leave the device's value alone, so its base defaults must be in place
 * beforehand.
 */
#include "SensiloProfiles.h"

#include "sdk/UsbIds.h"

namespace {

// Since -1 marks a skipped column, it cannot be given to a setting as a real value.
constexpr int kBase = -1;   // keep the value of the device's base defaults

// Gain-step lists shared by the profiles.
const std::vector<std::int32_t> kSteps[] = {
    {},
    {20, 28, 44, 68, 100, 140, 188, 214},
    {1, 8, 16, 32, 36, 40, 44, 48},
    {216, 345, 445, 504, 570},
    {87, 171, 274, 345, 399, 445, 504, 570},
    {1, 87, 171, 274, 345, 399, 445, 504, 570},
    {200, 373, 470, 544, 590},
    {20, 28, 44, 68, 100, 120},
};

// Exposure steps in milliseconds for the long-exposure cameras (one hundred entries).
const std::vector<std::int32_t> kExposureSteps = {
    1,      2,      3,      4,      5,      6,      7,      8,      9,       10,      11,      12,      13,
    14,     15,     16,     17,     18,     19,     20,     21,     24,      28,      33,      39,      45,
    53,     61,     71,     83,     97,     113,    132,    154,    179,     209,     244,     284,     331,
    386,    449,    524,    610,    711,    828,    965,    1124,   1310,    1526,    1778,    2071,    2413,
    2811,   3275,   3815,   4445,   5179,   6033,   7029,   8188,   9540,    11114,   12948,   15084,   17573,
    20473,  23851,  27786,  32371,  37712,  43935,  51184,  59630,  69469,   80931,   94285,   109842,  127966,
    149080, 173678, 202335, 235721, 274615, 319926, 372714, 434212, 505857,  589324,  686562,  799845,  931819,
    1085570, 1264689, 1473363, 1716467, 1999684, 2329632, 2714022, 3161835, 3599999,
};

// Rows fill this by position, so a field added, removed or moved here needs the same change in
// every row of kProfiles.
struct Profile {
    SensiloProfileId id;
    // The two limits are written unconditionally and need real numbers; only initialGain may be
    // kBase.
    int gainMin, gainMax, initialGain;
    // Index into kSteps, used without a bounds check; kBase is not allowed here.
    int steps;
    int gainValueMin, gainValueMax;
    int red, green, blue;           // defaultGainRed/Green/Blue
    int exposureLimit;
    bool mono;
    bool longExposure;
    int hdGammaMax;                 // 0: no HD set; else 3 or 63
    // Meant for rows with hdGammaMax 63: the starting gamma of 28 it brings would lie outside a
    // range of 0 to 3.
    bool hdValues;
    int profileMode;                // kBase: not set
    // Further single settings (kBase: untouched).
    int reservedFeature1, resolutionLock, extraResolution, colorEnhancement, frameSpeed, cooling, dataWide16,
        fluorescence, saturationValue, saturation;
};

using P = SensiloProfileId;
// In the rows a bare B is this marker, while P::B is a profile id.
constexpr int B = kBase;

// clang-format off
const Profile kProfiles[] = {
    // id  gain range/initial  steps gain values  channel gains  limit  mono   long   hd  hdv    mode rf1 lock extra ce fs cool dw16 fluo satV sat
    {P::A, 1, 214, 20,   1, 1, 7,       97, 64, 59,   3000,  false, false, 0, false, 2, B, B, B, 0, B, B, B, B, B, B},
    {P::B, 1, 154, 20,   1, 1, 7,       97, 64, 59,   3000,  false, false, 0, false, 2, B, B, B, 0, B, B, B, B, B, B},
    {P::C, 1, 80, 7,     2, B, B,       132, 64, 82,  3072,  false, false, 0, false, 3, B, B, B, 0, B, B, B, B, B, B},
    {P::D, 6, 80, B,     2, B, B,       B, B, B,      2048,  true,  false, 0, false, 2, B, B, B, B, B, B, B, B, B, B},
    {P::E, 1, 80, 7,     2, B, B,       68, 64, 76,   3072,  false, false, 0, false, 2, B, B, B, 0, B, B, B, B, B, B},
    {P::F, 1, 80, 35,    2, B, B,       68, 64, 76,   2048,  false, false, 0, false, 2, B, B, B, B, B, B, B, B, B, B},
    {P::G, 1, 80, B,     2, B, B,       B, B, B,      2048,  true,  false, 0, false, 2, B, B, B, B, B, B, B, B, B, B},
    {P::H, 80, 1023, 80, 3, 1, 1023,    B, B, B,      B,     true,  true,  0, false, B, 0, 0, B, B, B, B, B, B, B, B},
    {P::I, 216, 570, 216, 3, 1, 1023,   102, 64, 73,  B,     false, true,  0, false, B, B, 0, B, B, B, B, B, B, B, B},
    {P::J, 83, 1023, 83, 4, 83, 1023,   B, B, B,      B,     true,  true,  0, false, B, 0, 0, B, B, B, B, B, B, B, B},
    {P::K, 83, 1024, 83, 4, 83, 1023,   102, 64, 73,  B,     false, true,  0, false, B, B, 0, B, B, B, B, B, B, B, B},
    {P::L, 83, 1023, 83, 5, 83, 1023,   B, B, B,      B,     true,  true,  0, false, B, 0, B, B, B, B, 1, B, B, B, B},
    {P::M, 83, 1023, 83, 5, 83, 1023,   B, B, B,      B,     true,  true,  0, false, B, 0, 0, B, B, B, B, B, B, B, B},
    {P::N, 256, 1023, 256, 5, 256, 1023, 107, 64, 79, B,     false, true,  0, false, B, B, B, B, B, B, 1, B, B, B, B},
    {P::O, 170, 600, 170, 6, 1, 1023,   82, 64, 84,   1040,  false, true,  0, false, 2, B, B, B, 0, 1, B, B, B, B, B},
    {P::P, 1, 120, 1,    7, 1, 6,       64, 64, 69,   21600, false, true,  0, false, 2, B, B, 1, 0, B, B, B, B, B, B},
    {P::Q, 1, 120, 1,    7, 1, 6,       B, B, B,      21600, true,  true,  0, false, 2, 0, B, 1, B, B, B, B, B, B, B},
    {P::R, 1, 120, 1,    7, 1, 6,       64, 64, 69,   21600, false, true,  0, false, 2, B, B, 1, 0, B, B, B, B, B, B},
    {P::S, 1, 100, 1,    7, 1, 6,       50, 50, 50,   21600, false, false, 3, false, 2, B, 1, B, B, B, B, B, B, 8, B},
    {P::T, 1, 100, 1,    7, 1, 6,       124, 64, 90,  21600, false, false, 63, true, 2, B, 0, 1, B, B, B, B, B, B, B},
    {P::U, 1, 100, 1,    7, 1, 6,       124, 64, 90,  21600, false, false, 63, true, 2, B, 0, 0, B, B, B, B, B, B, B},
    {P::V, 1, 100, 1,    7, 1, 6,       124, 64, 90,  21600, false, false, 63, true, 2, B, 1, 0, B, B, B, B, B, B, B},
    {P::W, 6, 80, B,     2, B, B,       B, B, B,      2048,  true,  false, 0, false, 2, B, B, B, B, B, B, 1, 1, B, B},
    {P::X, 1, 100, 1,    7, 1, 6,       123, 64, 109, 21600, false, false, 63, true, 2, B, 1, 0, B, B, B, B, B, B, 7},
};
// clang-format on

// Which products carry which profile. Product 29 is not here: its profile depends
// on the vendor.
struct Selection {
    std::uint16_t product;
    SensiloProfileId id;
};
// The first match wins, so a product belongs here once, while several products may share a
// profile. S and U have no entry because only the product 29 branch returns them.
const Selection kSelection[] = {
    {USB_PID_MODEL_16, P::A},
    {USB_PID_DRIVER_5, P::B}, {USB_PID_MODEL_5, P::B}, {USB_PID_MODEL_5B, P::B}, {USB_PID_MODEL_6, P::B},
    {USB_PID_DRIVER_3, P::C}, {USB_PID_MODEL_3, P::C}, {USB_PID_MODEL_4, P::C},
    {USB_PID_MODEL_23, P::D},
    {USB_PID_DRIVER_2, P::E}, {USB_PID_MODEL_2, P::E},
    {USB_PID_MODEL_1, P::F},
    {USB_PID_MODEL_21, P::G},
    {USB_PID_MODEL_7, P::H},
    {USB_PID_MODEL_14, P::I},
    {USB_PID_MODEL_8, P::J},
    {USB_PID_MODEL_15, P::K},
    {USB_PID_MODEL_17, P::L}, {USB_PID_MODEL_24, P::L},
    {USB_PID_MODEL_22, P::M},
    {USB_PID_MODEL_25, P::N},
    {USB_PID_MODEL_9, P::O},
    {USB_PID_MODEL_11, P::P},
    {USB_PID_MODEL_12, P::Q},
    {USB_PID_MODEL_13, P::R},
    {USB_PID_MODEL_28, P::T}, {USB_PID_MODEL_34, P::T},
    {USB_PID_MODEL_33, P::V},
    {USB_PID_MODEL_30, P::W},
    {USB_PID_MODEL_32, P::X},
};

// Takes a 32-bit field by reference, so the 8-bit fields of CameraParameter cannot be passed and
// are tested by hand below.
void Set(std::int32_t& field, int value)
{
    if (value != kBase) field = value;
}

} // namespace

SensiloProfileId SelectSensiloProfile(std::int32_t vendorId, std::int32_t productId)
{
    // Decided before the table search, and the only place where the vendor is looked at: the third
    // vendor gives U, any other gives S.
    if (productId == USB_PID_MODEL_29)
        return vendorId == USB_VID_THIRD ? P::U : P::S;
    // The 16-bit product is widened for the comparison, so a productId that is negative or above
    // 65535 matches nothing and ends in None.
    for (const Selection& s : kSelection)
        if (s.product == productId) return s.id;
    return P::None;
}

bool ApplySensiloProfile(SensiloProfileId id, CCameraDevice& device)
{
    const Profile* p = nullptr;
    // The search runs to the end, so of two rows with the same id the later would win; the ids in
    // the table are unique.
    for (const Profile& candidate : kProfiles)
        if (candidate.id == id) p = &candidate;
    // Leaves before the first write, so a false result means the device is unchanged.
    if (!p) return false;
    CameraInfo& info = device.info;
    CameraParameter& param = device.param;

    info.analogGainMin = p->gainMin;
    info.analogGainMax = p->gainMax;
    Set(param.analogGain, p->initialGain);
    const std::vector<std::int32_t>& steps = kSteps[p->steps];
    // Appends behind whatever the list already holds. The index range set next counts only the new
    // entries, so it describes the whole list only if that was empty before the call.
    device.gainSteps.insert(device.gainSteps.end(), steps.begin(), steps.end());
    // Gain indexes count from 1. Profile H uses list 3 with five entries, which gives the range 1
    // to 5.
    info.gainIndexMin = 1;
    info.gainIndexMax = int(steps.size());
    Set(info.gainValueMin, p->gainValueMin);
    Set(info.gainValueMax, p->gainValueMax);
    Set(param.defaultGainRed, p->red);
    Set(param.defaultGainGreen, p->green);
    Set(param.defaultGainBlue, p->blue);
    Set(info.exposureLimit, p->exposureLimit);
    // Only switches features off; a colour profile keeps the flags the device came with.
    // Monochrome rows carry kBase for the three channel gains, so those defaults stay as well.
    if (p->mono) {
        info.isColor = 0;
        info.hasMonochrome = 0;
        info.hasSaturation = 0;
        info.hasColorEnhancement = 0;
    }
    // Switches on the features that go with long exposure. It must come before the single
    // settings, which can still overrule one of these flags for a particular profile.
    if (p->longExposure) {
        info.hasLongExposure = 1;
        info.hasBlackLevel = 1;
        info.hasFluorescence = 1;
        info.hasDataWide16 = 1;
        device.exposureSteps.insert(device.exposureSteps.end(), kExposureSteps.begin(), kExposureSteps.end());
        info.exposureValueMin = 1;
        // Equals the number of entries in kExposureSteps and is written by hand, so it has to
        // change together with that table.
        info.exposureValueMax = 100;
    }
    // Replaces the ranges of the image controls with the small HD scales, gamma ending at 3 for S
    // and at 63 for T, U, V and X. It also clears flags the long-exposure block sets, so a row
    // asking for both would lose them; no row does.
    if (p->hdGammaMax) {
        info.aeTargetMin = 0;
        info.aeTargetMax = 15;
        info.gammaMin = info.gammaValueMin = 0;
        info.gammaMax = info.gammaValueMax = p->hdGammaMax;
        info.contrastMin = info.contrastValueMin = info.saturationMin = info.saturationValueMin = 0;
        info.contrastMax = info.contrastValueMax = info.saturationMax = info.saturationValueMax = 15;
        info.gainRedMin = info.gainGreenMin = info.gainBlueMin = 0;
        info.gainRedMax = info.gainGreenMax = info.gainBlueMax = 99;
        info.hasColorEnhancement = info.hasFrameSpeed = info.hasBlackLevel = info.hasFluorescence =
            info.hasDataWide16 = 0;
        info.hasGain = 1;
    }
    // Starting values on the HD scales set above. S has the scales but not these values, and gets
    // only its saturationValue from its own column.
    if (p->hdValues) {
        info.reservedFeature3 = info.reservedFeature4 = 1;
        param.aeTarget = 12;
        param.gamma = param.gammaValue = 28;
        param.contrast = param.contrastValue = 8;
        param.saturation = param.saturationValue = 8;
        param.gainRed = 21;
        param.gainGreen = 50;
        param.gainBlue = 28;
        param.denoise = 5;
        param.sharpness = 3;
        // Overrides the initial gain written earlier; in the rows that reach this line both are 1.
        param.analogGain = info.analogGainMin;
    }
    // This field and frameSpeed are 8 bits wide. The test comes before the cast, because kBase
    // would otherwise be stored as 255.
    if (p->profileMode != kBase) param.profileMode = std::uint8_t(p->profileMode);
    Set(info.reservedFeature1, p->reservedFeature1);
    Set(info.hasResolutionLock, p->resolutionLock);
    Set(info.hasExtraResolution, p->extraResolution);
    Set(param.colorEnhancement, p->colorEnhancement);
    if (p->frameSpeed != kBase) param.frameSpeed = std::uint8_t(p->frameSpeed);
    Set(info.hasCooling, p->cooling);
    // Runs after the blocks so that a row has the last word: W gets wide data and fluorescence
    // here without being a long-exposure profile.
    Set(info.hasDataWide16, p->dataWide16);
    Set(info.hasFluorescence, p->fluorescence);
    Set(param.saturationValue, p->saturationValue);
    // For X this replaces the 8 from the HD values with 7, while saturationValue stays at 8
    // because its column is kBase.
    Set(param.saturation, p->saturation);
    return true;
}
