// The fake library: a call log with scripted answers behind every export of the
// list (OscuraExports.def), and the few exports that also copy records out.
#include "FakeOscura.h"

#include "platform/WindowInterfaces.h"
#include "platform/WindowRegistry.h"

#include <QPainter>

#include <deque>
#include <map>
#include <mutex>
#include <type_traits>

namespace fakeoscura {
namespace {

// Each export of the list, generated at the end of the file, takes the same path: Recorder turns
// the arguments into text, Record logs the call and picks its answer, and the Effect for that
// export gets the answer and the raw arguments. The general Effect just returns the answer; the
// specialised ones also copy scripted records out or keep what they were handed. The data sits in
// two static objects, S() and C(), which share one mutex. Tests script answers and records first,
// run the program, read the log, and call Reset to return to the defaults.
struct State {
    // Recursive because Reset holds it while calling ResetColourRecords, which locks it again.
    std::recursive_mutex mutex;
    std::vector<Call> calls;
    std::map<std::string, int> results;
    // Answers used up one per call, ahead of the lasting one in results.
    std::map<std::string, std::deque<int>> queued;
    CameraMgrParameter mgr;
    CameraInfo info;
    int cameraCount = 0;
    int cameraCountResult = -8;
    QStringList cameraNames;
    int currentCamera = 0;
    // Negative means no size has been set, and the caller's variables are then left untouched.
    int imageWidth = -1;
    int imageHeight = -1;
    int changedIndex = -1;
    std::function<void(const std::string&)> hook;
};

// Created on first use, so it is ready however early an export is called.
State& S()
{
    static State state;
    return state;
}

// Other pointers are logged only as "ptr" or "null", because addresses differ between runs and
// could not be compared. The text case has to come first, as const char* is a pointer too.
template <class T>
QString Arg(T value)
{
    if constexpr (std::is_same_v<T, const char*>) {
        // Device names are recorded as text.
        return value ? QString::fromUtf8(value) : QStringLiteral("null");
    } else if constexpr (std::is_pointer_v<T>) {
        return value ? QStringLiteral("ptr") : QStringLiteral("null");
    } else {
        return QString::number(value);
    }
}

// The answer is the next queued one, else the lasting one, else 1. With 0 and 5 queued and 7 set
// by SetResult, four calls answer 0, 5, 7 and 7.
int Record(const char* name, QStringList args)
{
    State& s = S();
    int result = 1;
    std::function<void(const std::string&)> hook;
    {
        std::lock_guard lock(s.mutex);
        s.calls.push_back(Call{name, std::move(args)});
        auto q = s.queued.find(name);
        // A used-up queue stays in the map, so finding the name is not enough.
        if (q != s.queued.end() && !q->second.empty()) {
            result = q->second.front();
            q->second.pop_front();
        } else if (auto r = s.results.find(name); r != s.results.end()) {
            result = r->second;
        }
        // Copied under the lock but run after it is released, so a hook may wait for another
        // thread that uses the fake, or replace itself through SetHook while it runs.
        hook = s.hook;
    }
    // By now the call is logged and its answer fixed, but its effect has not run. A hook that
    // calls SetResult changes later calls, while a record it changes can still reach this one.
    if (hook) hook(name);
    return result;
}

// Declared here for Reset; the records it clears are defined further down.
void ResetColourRecords();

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
    ResetColourRecords();
}

// Returns a copy made under the lock, so a caller can walk through it while other threads go on
// logging.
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

// Searches from the given index, with a negative one taken as 0, and answers -1 if nothing is
// found. Passing the previous hit plus one checks an order of calls: in a log of A, B, A, looking
// for A from 1 gives 2.
int IndexOf(const std::string& name, int from)
{
    const std::vector<Call> calls = Calls();
    for (int i = std::max(0, from); i < static_cast<int>(calls.size()); ++i) {
        if (calls[i].name == name) return i;
    }
    return -1;
}

// Empties the log alone; scripted answers, records and the hook stay in force.
void ClearCalls()
{
    std::lock_guard lock(S().mutex);
    S().calls.clear();
}

// Holds for every later call of that name until it is set again or Reset, once queued answers have
// run out.
void SetResult(const std::string& name, int result)
{
    std::lock_guard lock(S().mutex);
    S().results[name] = result;
}

// Appends to answers still waiting instead of replacing them.
void QueueResults(const std::string& name, const std::vector<int>& results)
{
    std::lock_guard lock(S().mutex);
    auto& q = S().queued[name];
    q.insert(q.end(), results.begin(), results.end());
}

// Hands out the live record without the lock, so a change shows in the next OscuraGetMgrParameter.
// Fill it in while no other thread is calling the library.
CameraMgrParameter& MgrParameter()
{
    return S().mgr;
}

CameraInfo& Info()
{
    return S().info;
}

// OscuGetCameraCount answers this result and ignores SetResult and QueueResults. With (2, 1) the
// caller gets 2 and the answer 1; with a result other than 1 its variable stays as it was.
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

// A negative index means the export answers without writing one.
void SetChangedCameraIndex(int index)
{
    std::lock_guard lock(S().mutex);
    S().changedIndex = index;
}

// An empty function removes the hook.
void SetHook(std::function<void(const std::string&)> hook)
{
    std::lock_guard lock(S().mutex);
    S().hook = std::move(hook);
}

} // namespace fakeoscura

namespace fakeoscura {
namespace {

// Records one call by name with its arguments and answers its scripted result.
struct Recorder {
    const char* name;
    template <class... A>
    int operator()(A... args) const
    {
        // A braced list is evaluated from left to right, so the texts keep the order of the
        // parameters; an export without arguments logs an empty list.
        return Record(name, {Arg(args)...});
    }
};

// One tag per export of the list, so a few of them can do more than answer.
enum class Export {
// Uses just the name column of the list, so a new export there gets its tag without a change here.
#define OSCURA_EXPORT(name, method, params, args) name,
#include "OscuraExports.def"
#undef OSCURA_EXPORT
};

// What an export does after its call is recorded: by default, answer the result.
template <Export E>
struct Effect {
    int result;
    // Accepts and ignores whatever arguments the export has, so one template fits all signatures.
    template <class... A>
    int operator()(A...) const
    {
        return result;
    }
};

template <>
struct Effect<Export::OscuraGetMgrParameter> {
    int result;
    int operator()(CameraMgrParameter* out) const
    {
        // Copied whatever the scripted answer is, so a failing call still fills the record.
        if (out) *out = S().mgr;
        return result;
    }
};

template <>
struct Effect<Export::OscuraGetParameterInfo> {
    int result;
    // The second argument is not looked at here; it can be checked in the log.
    int operator()(CameraInfo* out, int) const
    {
        if (out) *out = S().info;
        return result;
    }
};

// The camera count answers its own result; on failure nothing is written.
template <>
struct Effect<Export::OscuGetCameraCount> {
    int result;
    int operator()(int* count) const
    {
        std::lock_guard lock(S().mutex);
        if (count && S().cameraCountResult == 1) *count = S().cameraCount;
        return S().cameraCountResult;
    }
};

// Fills the combo behind the handle with the scripted camera names.
template <>
struct Effect<Export::OscuRegisterCamera> {
    int result;
    int operator()(HWND comboBox) const
    {
        if (result != 1) return result;
        // Nothing is filled in if the handle does not lead to a combo target.
        if (auto* combo = FindWindowAs<IComboTarget>(comboBox)) {
            for (const QString& name : S().cameraNames) combo->AddString(name);
            combo->SetCurSel(S().currentCamera);
        }
        return result;
    }
};

// Reports the scripted index of the camera that changed.
template <>
struct Effect<Export::OscuChangeCamera> {
    int result;
    int operator()(int* out, const char*, int) const
    {
        std::lock_guard lock(S().mutex);
        if (out && result == 1 && S().changedIndex >= 0) *out = S().changedIndex;
        return result;
    }
};

// Reports the scripted picture size once one is set.
template <>
struct Effect<Export::OscuraGetImageSize> {
    int result;
    int operator()(int* width, int* height) const
    {
        std::lock_guard lock(S().mutex);
        if (result == 1 && S().imageWidth >= 0) {
            if (width) *width = S().imageWidth;
            if (height) *height = S().imageHeight;
        }
        return result;
    }
};

} // namespace
} // namespace fakeoscura

// --- Camera parameters, temperature, drawing target, records by value -------------------
namespace fakeoscura {
namespace {

// showRect and drawDc keep the latest value only, while dyes and rects grow with each call that
// passes one.
struct ColourRecords {
    CameraParameter parameter;
    float temperature = 0.0f;
    RECT showRect{};
    HDC drawDc = nullptr;
    std::vector<FluorescenceDyeSetting> dyes;
    std::map<std::string, std::vector<RECT>> rects;
};

// Guarded by S().mutex.
ColourRecords& C()
{
    static ColourRecords records;
    return records;
}

void ResetColourRecords()
{
    std::lock_guard lock(S().mutex);
    // Assigning a fresh object resets fields added later too, and keeps references from
    // Parameter() valid.
    C() = ColourRecords{};
}

// Keeps a copy under the export's name, in call order. A null rectangle is skipped here, though
// the call log shows it as "null".
void KeepRect(const char* name, const RECT* rect)
{
    std::lock_guard lock(S().mutex);
    if (rect) C().rects[name].push_back(*rect);
}

template <>
struct Effect<Export::OscuraGetCurParameter> {
    int result;
    int operator()(CameraParameter* out) const
    {
        std::lock_guard lock(S().mutex);
        if (out) *out = C().parameter;
        return result;
    }
};

template <>
struct Effect<Export::OscuraGetCurTemperature> {
    int result;
    int operator()(float* out) const
    {
        std::lock_guard lock(S().mutex);
        if (out) *out = C().temperature;
        return result;
    }
};

template <>
struct Effect<Export::OscuraSetShowRect> {
    int result;
    int operator()(const RECT* rect) const
    {
        KeepRect("OscuraSetShowRect", rect);
        std::lock_guard lock(S().mutex);
        // Null leaves the earlier rectangle in place for OscuraGetShowRect.
        if (rect) C().showRect = *rect;
        return result;
    }
};

template <>
struct Effect<Export::OscuraGetShowRect> {
    int result;
    int operator()(RECT* out) const
    {
        std::lock_guard lock(S().mutex);
        if (out) *out = C().showRect;
        return result;
    }
};

template <>
struct Effect<Export::OscuraSetDrawHWnd> {
    int result;
    int operator()(HWND wnd) const
    {
        std::lock_guard lock(S().mutex);
        // The window is turned into its drawing context at once. This and OscuraSetDrawHDC write
        // the same field, so OscuraGetDrawHDC reports whichever was set last.
        C().drawDc = HdcFromHwnd(wnd);
        return result;
    }
};

template <>
struct Effect<Export::OscuraSetDrawHDC> {
    int result;
    int operator()(HDC dc) const
    {
        std::lock_guard lock(S().mutex);
        C().drawDc = dc;
        return result;
    }
};

template <>
struct Effect<Export::OscuraGetDrawHDC> {
    int result;
    int operator()(HDC* out) const
    {
        std::lock_guard lock(S().mutex);
        if (out) *out = C().drawDc;
        return result;
    }
};

template <>
struct Effect<Export::OscuraSetFluorescenceDye> {
    int result;
    int operator()(const FluorescenceDyeSetting* dye) const
    {
        std::lock_guard lock(S().mutex);
        if (dye) C().dyes.push_back(*dye);
        return result;
    }
};

template <>
struct Effect<Export::OscuraSetAreaWBState> {
    int result;
    int operator()(const RECT* rect) const
    {
        KeepRect("OscuraSetAreaWBState", rect);
        return result;
    }
};

// The temperature chart: a frame around the rectangle in the caller's current pen, so
// tests can see how the caller set up the painter.
template <>
struct Effect<Export::OscuraDrawTemperature> {
    int result;
    int operator()(QPainter* dc, RECT* rect) const
    {
        // The frame stays inside the rectangle: for one of 100 by 50 at the origin it is drawn at
        // (2, 2) with size 95 by 45, and a one-pixel pen leaves two pixels free on each side.
        if (dc && rect) dc->drawRect(rect->left + 2, rect->top + 2, rect->Width() - 5, rect->Height() - 5);
        return result;
    }
};

} // namespace

CameraParameter& Parameter()
{
    return C().parameter;
}

void SetTemperature(float degrees)
{
    std::lock_guard lock(S().mutex);
    C().temperature = degrees;
}

RECT ShowRect()
{
    std::lock_guard lock(S().mutex);
    return C().showRect;
}

// Sets what OscuraGetShowRect reports without logging a call or adding to Rects.
void SetShowRect(const RECT& rect)
{
    std::lock_guard lock(S().mutex);
    C().showRect = rect;
}

HDC DrawDc()
{
    std::lock_guard lock(S().mutex);
    return C().drawDc;
}

void SetDrawDc(HDC dc)
{
    std::lock_guard lock(S().mutex);
    C().drawDc = dc;
}

std::vector<FluorescenceDyeSetting> DyeSettings()
{
    std::lock_guard lock(S().mutex);
    return C().dyes;
}

// Looks the name up with find, so asking about an export that kept no rectangle gives an empty
// list and adds no entry.
std::vector<RECT> Rects(const std::string& name)
{
    std::lock_guard lock(S().mutex);
    auto it = C().rects.find(name);
    return it == C().rects.end() ? std::vector<RECT>{} : it->second;
}

} // namespace fakeoscura

// Every export: record the call, then its effect.
extern "C" {
// params and args bring their own parentheses, so args forms both the call to Recorder and the
// call to Effect. Recorder runs while Effect is being initialised, so logging and the hook are
// over before the effect starts. Specialisations of Effect must stand above this point, since
// expanding the list uses them.
#define OSCURA_EXPORT(name, method, params, args) \
    int name params \
    { \
        using namespace fakeoscura; \
        return Effect<Export::name>{Recorder{#name} args} args; \
    }
#include "OscuraExports.def"
#undef OSCURA_EXPORT
} // extern "C"
