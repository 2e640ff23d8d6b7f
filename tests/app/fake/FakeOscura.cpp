#include "FakeOscura.h"

#include "platform/WindowInterfaces.h"
#include "platform/WindowRegistry.h"

#include <deque>
#include <map>
#include <mutex>
#include <type_traits>

namespace fakeoscura {
namespace {

struct State {
    std::recursive_mutex mutex;
    std::vector<Call> calls;
    std::map<std::string, int> results;
    std::map<std::string, std::deque<int>> queued;
    CameraMgrParameter mgr;
    CameraInfo info;
    int cameraCount = 0;
    int cameraCountResult = -8;
    QStringList cameraNames;
    int currentCamera = 0;
    int imageWidth = -1;
    int imageHeight = -1;
    int changedIndex = -1;
    std::function<void(const std::string&)> hook;
};

State& S()
{
    static State state;
    return state;
}

template <class T>
QString Arg(T value)
{
    if constexpr (std::is_pointer_v<T>) {
        return value ? QStringLiteral("ptr") : QStringLiteral("null");
    } else {
        return QString::number(value);
    }
}

int Record(const char* name, QStringList args)
{
    State& s = S();
    int result = 1;
    std::function<void(const std::string&)> hook;
    {
        std::lock_guard lock(s.mutex);
        s.calls.push_back(Call{name, std::move(args)});
        auto q = s.queued.find(name);
        if (q != s.queued.end() && !q->second.empty()) {
            result = q->second.front();
            q->second.pop_front();
        } else if (auto r = s.results.find(name); r != s.results.end()) {
            result = r->second;
        }
        hook = s.hook;
    }
    if (hook) hook(name);
    return result;
}

} // namespace

void Reset()
{
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.calls.clear();
    s.results.clear();
    s.queued.clear();
    s.mgr = CameraMgrParameter{};
    s.info = CameraInfo{};
    s.cameraCount = 0;
    s.cameraCountResult = -8;
    s.cameraNames.clear();
    s.currentCamera = 0;
    s.imageWidth = -1;
    s.imageHeight = -1;
    s.changedIndex = -1;
    s.hook = nullptr;
}

std::vector<Call> Calls()
{
    std::lock_guard lock(S().mutex);
    return S().calls;
}

std::vector<std::string> CallNames()
{
    std::vector<std::string> names;
    for (const Call& c : Calls()) names.push_back(c.name);
    return names;
}

int CountOf(const std::string& name)
{
    int n = 0;
    for (const Call& c : Calls()) n += c.name == name ? 1 : 0;
    return n;
}

int IndexOf(const std::string& name, int from)
{
    const std::vector<Call> calls = Calls();
    for (int i = std::max(0, from); i < static_cast<int>(calls.size()); ++i) {
        if (calls[i].name == name) return i;
    }
    return -1;
}

void ClearCalls()
{
    std::lock_guard lock(S().mutex);
    S().calls.clear();
}

void SetResult(const std::string& name, int result)
{
    std::lock_guard lock(S().mutex);
    S().results[name] = result;
}

void QueueResults(const std::string& name, const std::vector<int>& results)
{
    std::lock_guard lock(S().mutex);
    auto& q = S().queued[name];
    q.insert(q.end(), results.begin(), results.end());
}

CameraMgrParameter& MgrParameter()
{
    return S().mgr;
}

CameraInfo& Info()
{
    return S().info;
}

void SetCameraCount(int count, int result)
{
    std::lock_guard lock(S().mutex);
    S().cameraCount = count;
    S().cameraCountResult = result;
}

void SetCameraNames(const QStringList& names, int current)
{
    std::lock_guard lock(S().mutex);
    S().cameraNames = names;
    S().currentCamera = current;
}

void SetImageSize(int width, int height)
{
    std::lock_guard lock(S().mutex);
    S().imageWidth = width;
    S().imageHeight = height;
}

void SetChangedCameraIndex(int index)
{
    std::lock_guard lock(S().mutex);
    S().changedIndex = index;
}

void SetHook(std::function<void(const std::string&)> hook)
{
    std::lock_guard lock(S().mutex);
    S().hook = std::move(hook);
}

} // namespace fakeoscura

using fakeoscura::S;
using namespace fakeoscura;

extern "C" {

int OscuraGetMgrParameter(CameraMgrParameter* out)
{
    const int result = Record("OscuraGetMgrParameter", {Arg(out)});
    if (out) *out = S().mgr;
    return result;
}

int OscuraGetParameterInfo(CameraInfo* out, int saved)
{
    const int result = Record("OscuraGetParameterInfo", {Arg(out), Arg(saved)});
    if (out) *out = S().info;
    return result;
}

int OscuGetCameraCount(int* count)
{
    Record("OscuGetCameraCount", {Arg(count)});
    std::lock_guard lock(S().mutex);
    if (count && S().cameraCountResult == 1) *count = S().cameraCount;
    return S().cameraCountResult;
}

int OscuRegisterCamera(HWND comboBox)
{
    const int result = Record("OscuRegisterCamera", {Arg(comboBox)});
    if (result != 1) return result;
    if (auto* combo = FindWindowAs<IComboTarget>(comboBox)) {
        for (const QString& name : S().cameraNames) combo->AddString(name);
        combo->SetCurSel(S().currentCamera);
    }
    return result;
}

int OscuraInit(int resolutionIndex, HWND previewWnd, HWND displayWnd, int mode)
{
    return Record("OscuraInit", {Arg(resolutionIndex), Arg(previewWnd), Arg(displayWnd), Arg(mode)});
}

int OscuraUnInit()
{
    return Record("OscuraUnInit", {});
}

int OscuraMgrUninitialize()
{
    return Record("OscuraMgrUninitialize", {});
}

int OscuReflashCamera()
{
    return Record("OscuReflashCamera", {});
}

int OscuChoiceCamera(int index)
{
    return Record("OscuChoiceCamera", {Arg(index)});
}

int OscuRemoveCurrentCamera()
{
    return Record("OscuRemoveCurrentCamera", {});
}

int OscuSetCamera(int cameraType)
{
    return Record("OscuSetCamera", {Arg(cameraType)});
}

int OscuGetCameraGUID(GUID* out)
{
    return Record("OscuGetCameraGUID", {Arg(out)});
}

int OscuChangeCamera(int* out, const char* deviceName, int removed)
{
    const int result = Record("OscuChangeCamera", {Arg(out), deviceName ? QString::fromUtf8(deviceName) : Arg(deviceName), Arg(removed)});
    std::lock_guard lock(S().mutex);
    if (out && result == 1 && S().changedIndex >= 0) *out = S().changedIndex;
    return result;
}

int OscuraSetShowRect(const RECT* rect)
{
    return Record("OscuraSetShowRect", {Arg(rect)});
}

int OscuraGetShowRect(RECT* out)
{
    return Record("OscuraGetShowRect", {Arg(out)});
}

int OscuraCropImage(const RECT* screenRect)
{
    return Record("OscuraCropImage", {Arg(screenRect)});
}

int OscuraRestoreImage()
{
    return Record("OscuraRestoreImage", {});
}

int OscuraGetImageSize(int* width, int* height)
{
    const int result = Record("OscuraGetImageSize", {Arg(width), Arg(height)});
    std::lock_guard lock(S().mutex);
    if (result == 1 && S().imageWidth >= 0) {
        if (width) *width = S().imageWidth;
        if (height) *height = S().imageHeight;
    }
    return result;
}

int OscuraSetDrawHWnd(HWND wnd)
{
    return Record("OscuraSetDrawHWnd", {Arg(wnd)});
}

int OscuraSetDrawHDC(HDC dc)
{
    return Record("OscuraSetDrawHDC", {Arg(dc)});
}

int OscuraGetDrawHDC(HDC* out)
{
    return Record("OscuraGetDrawHDC", {Arg(out)});
}

int OscuDrawImage()
{
    return Record("OscuDrawImage", {});
}

int OscuraShowCross(int on)
{
    return Record("OscuraShowCross", {Arg(on)});
}

int OscuraGetShowCross(int* out)
{
    return Record("OscuraGetShowCross", {Arg(out)});
}

int OscuraSetCrossColor(COLORREF colour)
{
    return Record("OscuraSetCrossColor", {Arg(colour)});
}

int OscuraGetCrossColor(COLORREF* out)
{
    return Record("OscuraGetCrossColor", {Arg(out)});
}

int OscuSetComparisonImage(const BYTE* data, int width, int height, int bytesPerPixel)
{
    return Record("OscuSetComparisonImage", {Arg(data), Arg(width), Arg(height), Arg(bytesPerPixel)});
}

int OscuSetTransparency(float transparency)
{
    return Record("OscuSetTransparency", {Arg(transparency)});
}

int OscuSetCmpImageDisplay(int on)
{
    return Record("OscuSetCmpImageDisplay", {Arg(on)});
}

int OscuGetComparisonParam(ComparisonParam* out)
{
    return Record("OscuGetComparisonParam", {Arg(out)});
}

int OscuraRegisterpixclk(HWND comboBox)
{
    return Record("OscuraRegisterpixclk", {Arg(comboBox)});
}

int OscuraRegisterpixel(HWND comboBox, int forPreview)
{
    return Record("OscuraRegisterpixel", {Arg(comboBox), Arg(forPreview)});
}

int OscuraSetResPreview(int index)
{
    return Record("OscuraSetResPreview", {Arg(index)});
}

int OscuraSetResCapture(int index)
{
    return Record("OscuraSetResCapture", {Arg(index)});
}

int OscuraSetResLockState(int on)
{
    return Record("OscuraSetResLockState", {Arg(on)});
}

int OscuraSetLongExposureState(int on)
{
    return Record("OscuraSetLongExposureState", {Arg(on)});
}

int OscuraSetAeState(int on)
{
    return Record("OscuraSetAeState", {Arg(on)});
}

int OscuraSetAELock(int on)
{
    return Record("OscuraSetAELock", {Arg(on)});
}

int OscuraSetAeTarget(int target)
{
    return Record("OscuraSetAeTarget", {Arg(target)});
}

int OscuraSetAnalogGain(int gain)
{
    return Record("OscuraSetAnalogGain", {Arg(gain)});
}

int OscuraSetISO(int gainIndex)
{
    return Record("OscuraSetISO", {Arg(gainIndex)});
}

int OscuraSetGainValue(int value)
{
    return Record("OscuraSetGainValue", {Arg(value)});
}

int OscuraGetRowTime(float* out)
{
    return Record("OscuraGetRowTime", {Arg(out)});
}

int OscuraSetExposureTimeMS(std::int64_t microseconds, int apply)
{
    return Record("OscuraSetExposureTimeMS", {Arg(microseconds), Arg(apply)});
}

int OscuraSetExposureLineTime(int lines)
{
    return Record("OscuraSetExposureLineTime", {Arg(lines)});
}

int OscuraSetExposureValue(int index)
{
    return Record("OscuraSetExposureValue", {Arg(index)});
}

int OscuraValueToTime(int* out, int index)
{
    return Record("OscuraValueToTime", {Arg(out), Arg(index)});
}

int OscuraTimeToValue(int* out, int milliseconds)
{
    return Record("OscuraTimeToValue", {Arg(out), Arg(milliseconds)});
}

int OscuraReStartLongExpTime()
{
    return Record("OscuraReStartLongExpTime", {});
}

int OscuTransformGainExposure(int on)
{
    return Record("OscuTransformGainExposure", {Arg(on)});
}

int OscuraSetAWBState(int on)
{
    return Record("OscuraSetAWBState", {Arg(on)});
}

int OscuraSetABBState()
{
    return Record("OscuraSetABBState", {});
}

int OscuraSetAreaWBState(const RECT* clientRect)
{
    return Record("OscuraSetAreaWBState", {Arg(clientRect)});
}

int OscuraSetGain(int red, int green, int blue)
{
    return Record("OscuraSetGain", {Arg(red), Arg(green), Arg(blue)});
}

int OscuraSetGamma(int gamma)
{
    return Record("OscuraSetGamma", {Arg(gamma)});
}

int OscuraSetGammaValue(int value)
{
    return Record("OscuraSetGammaValue", {Arg(value)});
}

int OscuraSetSaturation(int saturation)
{
    return Record("OscuraSetSaturation", {Arg(saturation)});
}

int OscuraSetSaturationValue(int value)
{
    return Record("OscuraSetSaturationValue", {Arg(value)});
}

int OscuraSetContrast(int contrast)
{
    return Record("OscuraSetContrast", {Arg(contrast)});
}

int OscuraSetContrastValue(int value)
{
    return Record("OscuraSetContrastValue", {Arg(value)});
}

int OscuraSetColorEnhancement(int on)
{
    return Record("OscuraSetColorEnhancement", {Arg(on)});
}

int OscuraSetColorTemperature(int temperature)
{
    return Record("OscuraSetColorTemperature", {Arg(temperature)});
}

int OscuraGetColorTemperature(int* out)
{
    return Record("OscuraGetColorTemperature", {Arg(out)});
}

int OscuraSetDataWide(int wide)
{
    return Record("OscuraSetDataWide", {Arg(wide)});
}

int OscuraSetMirror(int axis, int on)
{
    return Record("OscuraSetMirror", {Arg(axis), Arg(on)});
}

int OscuraSetMonochrome(int on)
{
    return Record("OscuraSetMonochrome", {Arg(on)});
}

int OscuraSetBlackLevel(int level)
{
    return Record("OscuraSetBlackLevel", {Arg(level)});
}

int OscuraSetFrameSpeed(int speed)
{
    return Record("OscuraSetFrameSpeed", {Arg(speed)});
}

int OscuraSetLightFrquency(int frequency)
{
    return Record("OscuraSetLightFrquency", {Arg(frequency)});
}

int OscuraSetB2RGBMode(int mode)
{
    return Record("OscuraSetB2RGBMode", {Arg(mode)});
}

int OscuraSetShiftOperator(int shift)
{
    return Record("OscuraSetShiftOperator", {Arg(shift)});
}

int OscuraGetShiftOperator(int* out)
{
    return Record("OscuraGetShiftOperator", {Arg(out)});
}

int OscuraSetDenoise(int level)
{
    return Record("OscuraSetDenoise", {Arg(level)});
}

int OscuraGetDenoise(int* out)
{
    return Record("OscuraGetDenoise", {Arg(out)});
}

int OscuraSetSharpness(int level)
{
    return Record("OscuraSetSharpness", {Arg(level)});
}

int OscuraGetSharpness(int* out)
{
    return Record("OscuraGetSharpness", {Arg(out)});
}

int OscuraSetFilter(int filter)
{
    return Record("OscuraSetFilter", {Arg(filter)});
}

int OscuraCorrectionDead()
{
    return Record("OscuraCorrectionDead", {});
}

int OscuraSetCorrectionDeadState(int on)
{
    return Record("OscuraSetCorrectionDeadState", {Arg(on)});
}

int OscuraCalcFlatFielding()
{
    return Record("OscuraCalcFlatFielding", {});
}

int OscuraSetFlatFieldingState(int on)
{
    return Record("OscuraSetFlatFieldingState", {Arg(on)});
}

int OscuraSetShowChannel(int channel)
{
    return Record("OscuraSetShowChannel", {Arg(channel)});
}

int OscuraSetGammaEx(int gamma)
{
    return Record("OscuraSetGammaEx", {Arg(gamma)});
}

int OscuraGetGammaEx(int* out)
{
    return Record("OscuraGetGammaEx", {Arg(out)});
}

int OscuraSetLevelsValues(int low, int high)
{
    return Record("OscuraSetLevelsValues", {Arg(low), Arg(high)});
}

int OscuraGetLevelsValues(int* low, int* high)
{
    return Record("OscuraGetLevelsValues", {Arg(low), Arg(high)});
}

int OscuraSetAutoLevelsState(int on)
{
    return Record("OscuraSetAutoLevelsState", {Arg(on)});
}

int OscuraLevelsDefault()
{
    return Record("OscuraLevelsDefault", {});
}

int OscuraCalcAreaLevels(const RECT* clientRect)
{
    return Record("OscuraCalcAreaLevels", {Arg(clientRect)});
}

int OscuDrawHistogramFram(QPainter* dc, RECT* rect)
{
    return Record("OscuDrawHistogramFram", {Arg(dc), Arg(rect)});
}

int OscuDrawHistogramData(QPainter* dc, RECT* rect)
{
    return Record("OscuDrawHistogramData", {Arg(dc), Arg(rect)});
}

int OscuraSetFluorescenceDye(const FluorescenceDyeSetting* dye)
{
    return Record("OscuraSetFluorescenceDye", {Arg(dye)});
}

int OscuraFluorescenceGuide(HWND notifyWnd, int mode)
{
    return Record("OscuraFluorescenceGuide", {Arg(notifyWnd), Arg(mode)});
}

int OscuraFluoSpeedupRes(int on)
{
    return Record("OscuraFluoSpeedupRes", {Arg(on)});
}

int OscuraSetHWndReceive(HWND wnd)
{
    return Record("OscuraSetHWndReceive", {Arg(wnd)});
}

int OscuraSetTemperature(float degrees)
{
    return Record("OscuraSetTemperature", {Arg(degrees)});
}

int OscuraGetCurTemperature(float* out)
{
    return Record("OscuraGetCurTemperature", {Arg(out)});
}

int OscuraDrawTemperature(QPainter* dc, RECT* rect)
{
    return Record("OscuraDrawTemperature", {Arg(dc), Arg(rect)});
}

int OscuraParameterInit()
{
    return Record("OscuraParameterInit", {});
}

int OscuraParameterApply()
{
    return Record("OscuraParameterApply", {});
}

int OscuraParameterReset()
{
    return Record("OscuraParameterReset", {});
}

int OscuraParameterDefault(int mode)
{
    return Record("OscuraParameterDefault", {Arg(mode)});
}

int OscuraReadValue()
{
    return Record("OscuraReadValue", {});
}

int OscuraGetLastParameter(CameraParameter* out)
{
    return Record("OscuraGetLastParameter", {Arg(out)});
}

int OscuraGetCurParameter(CameraParameter* out)
{
    return Record("OscuraGetCurParameter", {Arg(out)});
}

int OscuraSaveParameter(int slot)
{
    return Record("OscuraSaveParameter", {Arg(slot)});
}

int OscuraReadParameter(int slot)
{
    return Record("OscuraReadParameter", {Arg(slot)});
}

int OscuraGetCurrentParameterTeam(BYTE* out)
{
    return Record("OscuraGetCurrentParameterTeam", {Arg(out)});
}

int OscuraAddParamterTeam(const QString* name)
{
    return Record("OscuraAddParamterTeam", {Arg(name)});
}

int OscuraDelParamterTeam(int index)
{
    return Record("OscuraDelParamterTeam", {Arg(index)});
}

int OscuraReadParamterTeam(int index)
{
    return Record("OscuraReadParamterTeam", {Arg(index)});
}

int OscuraSaveParamterTeam(int index)
{
    return Record("OscuraSaveParamterTeam", {Arg(index)});
}

int OscuraSetParamterTeamName(int index, const QString* name)
{
    return Record("OscuraSetParamterTeamName", {Arg(index), Arg(name)});
}

int OscuraSetMsgLock(int on)
{
    return Record("OscuraSetMsgLock", {Arg(on)});
}

int OscuraSetCapMsgLock(int on)
{
    return Record("OscuraSetCapMsgLock", {Arg(on)});
}

int OscuraSetCameraCaptureConfig(const CaptureConfig* config)
{
    return Record("OscuraSetCameraCaptureConfig", {Arg(config)});
}

int OscuraSetCapParameter(const CaptureConfig* config)
{
    return Record("OscuraSetCapParameter", {Arg(config)});
}

int OscuraBackupParameter(const QString* file)
{
    return Record("OscuraBackupParameter", {Arg(file)});
}

int OscuraRecoverParameter(const QString* file)
{
    return Record("OscuraRecoverParameter", {Arg(file)});
}

int OscuraCapture(const CaptureConfig* config)
{
    return Record("OscuraCapture", {Arg(config)});
}

int OscuraStopRecording()
{
    return Record("OscuraStopRecording", {});
}

int OscuraReleaseCapture()
{
    return Record("OscuraReleaseCapture", {});
}

int OscuraGetSaveImageFileName(QString* out, int index)
{
    return Record("OscuraGetSaveImageFileName", {Arg(out), Arg(index)});
}
} // extern "C"
