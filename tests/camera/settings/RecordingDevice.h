// A camera device that records every call the manager makes, with its arguments,
// answers getters from public fields and lets a test script any call's result.
// SettingsRig opens one through the Sensilo list (SDK cameras) or by driver type.
#pragma once

#include "CameraList.h"
#include "CameraManager.h"

#include "platform/WindowInterfaces.h"
#include "platform/WindowRegistry.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// Setters only log their arguments; apart from SetAeState they leave the fields behind the getters
// alone. A test that wants a getter to report a new value therefore has to assign the field
// itself.
class RecordingDevice : public CCameraDevice {
public:
    // The log is borrowed, and its owner must keep it alive longer than the device. The model and
    // kind go into the info block, where the base class and the manager can read them.
    RecordingDevice(int model, int kind, QStringList* log) : m_log(log)
    {
        info.modelId = model;
        info.sensorKind = static_cast<std::uint8_t>(kind);
        info.resolutionCount = 4;
        info.resolutionEntryCount = 4;
        // Steps behind the base's leading 1: gains 1..80, exposures in ms.
        gainSteps.insert(gainSteps.end(), {10, 20, 40, 80});
        exposureSteps.insert(exposureSteps.end(), {2, 5, 10, 20, 50, 100, 200, 500, 1000});
        // OpenEntry answers with the same kind that the info block carries, unless a test
        // overwrites openKind before the camera is opened.
        openKind = static_cast<BYTE>(kind);
    }

    // Logged calls are "Name arg arg ..."; a scripted result replaces the answer 1.
    int Rec(const QString& name, std::initializer_list<qlonglong> args = {})
    {
        // SetGain(1, 2, 3) becomes the entry "SetGain 1 2 3", while a call without arguments is
        // logged as its bare name.
        QString line = name;
        for (qlonglong a : args)
            line += u' ' + QString::number(a);
        m_log->append(line);
        // The lookup uses the name without arguments, so a scripted result applies whatever the
        // arguments are. It isn't used up either: each later call gets it until the test removes
        // it from the hash.
        return results.value(name, 1);
    }

    // The answer here is the sensor kind, not a status, so an entry for this name in the results
    // has no effect; to change the outcome of opening, set openKind.
    BYTE OpenEntry(const CameraListEntry&) override { Rec(QStringLiteral("OpenEntry")); return openKind; }
    int Resume(int r) override { return Rec(QStringLiteral("Resume"), {r}); }
    int Suspend() override { return Rec(QStringLiteral("Suspend")); }
    int RegisterPixelClock(HWND) override { return Rec(QStringLiteral("RegisterPixelClock")); }
    int RegisterResolution(HWND, int p) override { return Rec(QStringLiteral("RegisterResolution"), {p}); }
    // Writes `picture` (a bottom-up 24-bit bitmap of w x h, when it has that size)
    // into the frame, as a driver camera decodes.
    int Decode(BYTE*, BYTE* frame, int w, int h, int forDisplay, DecodedFrame& out) override
    {
        // The result is fetched first but returned last, so a scripted failure still copies the
        // picture and fills the output frame.
        const int result = Rec(QStringLiteral("Decode"), {w, h, forDisplay});
        // The sizes must match exactly before anything is copied. For a 5 x 2 frame the stride is
        // 16 and the picture must hold 32 bytes; an empty or differently sized picture leaves the
        // frame buffer as it was.
        if (picture.size() == std::size_t((w * 3 + 3) & ~3) * std::size_t(h))
            std::copy(picture.begin(), picture.end(), frame);
        out = DecodedFrame::Dib(frame, w, h);
        return result;
    }
    int LoadDefaultParameter(CameraParameter* p, BYTE mode) override
    {
        // This call is logged and then handed to the base class, whose result is returned, so a
        // scripted result for this name is ignored.
        Rec(QStringLiteral("LoadDefaultParameter"), {mode});
        return CCameraDevice::LoadDefaultParameter(p, mode);
    }

    // The new state is stored before the result is looked up, so GetAeState reports it even when a
    // test scripts this call to fail.
    int SetAeState(int on) override { aeState = on; return Rec(QStringLiteral("SetAeState"), {on}); }
    int GetAeState(int* on) override { *on = aeState; return Rec(QStringLiteral("GetAeState")); }
    // The argument is logged but awbState stays as it is, so the getter below keeps answering what
    // the test put there.
    int SetAWBState(int on) override { return Rec(QStringLiteral("SetAWBState"), {on}); }
    int GetAWBState(int* on) override { *on = awbState; return Rec(QStringLiteral("GetAWBState")); }
    // Each poll uses up one busy answer: with awbBusyPolls = 2 the first two calls report busy and
    // the third reports idle. The success flag is filled in on every poll, including the busy
    // ones.
    int GetAWBStateResult(int* busy, int* ok) override
    {
        *busy = awbBusyPolls > 0 ? 1 : 0;
        if (awbBusyPolls > 0)
            --awbBusyPolls;
        *ok = awbSucceeded;
        return Rec(QStringLiteral("GetAWBStateResult"));
    }
    int SetABBState() override { return Rec(QStringLiteral("SetABBState")); }
    int CalcWhiteBalance(BYTE* frameOrMode, const RECT* area) override
    {
        // A mode byte is told apart from a frame by the tests' own frames, which
        // start with the SDK frame magic.
        if (area)
            return Rec(QStringLiteral("CalcWhiteBalance area"), {area->left, area->top, area->right, area->bottom});
        // The area is tested before the pointer, so a call with both is logged as an area call.
        // The null test has to precede the reads of the first byte below.
        if (!frameOrMode)
            return Rec(QStringLiteral("CalcWhiteBalance none"));
        // Only the first byte is examined. A buffer blanked by BlankProcessingFrame starts with 0
        // and would be logged as "CalcWhiteBalance mode 0", not as a frame.
        if (frameOrMode[0] == 'S')
            return Rec(QStringLiteral("CalcWhiteBalance frame"));
        // The test scripting a result has to use the whole logged label, such as "CalcWhiteBalance
        // mode", because the variants are separate keys in the results.
        return Rec(QStringLiteral("CalcWhiteBalance mode"), {*frameOrMode});
    }
    // The four answers come from areaLevels, whatever the frame holds. The area is dereferenced
    // for the log and must not be null.
    int CalcAreaLevels(BYTE*, const RECT* a, float* o0, float* o1, float* o2, float* o3) override
    {
        *o0 = areaLevels[0];
        *o1 = areaLevels[1];
        *o2 = areaLevels[2];
        *o3 = areaLevels[3];
        return Rec(QStringLiteral("CalcAreaLevels"), {a->left, a->top, a->right, a->bottom});
    }
    int SetAeTarget(int t) override { return Rec(QStringLiteral("SetAeTarget"), {t}); }
    int GetAeTarget(BYTE* t) override { *t = aeTarget; return Rec(QStringLiteral("GetAeTarget")); }
    // The argument is 64 bits wide and is logged in full. It doesn't reach exposureUs, so
    // GetExposureTime goes on reporting the field's value.
    int SetExposureTime(std::int64_t t) override { return Rec(QStringLiteral("SetExposureTime"), {t}); }
    int GetExposureTime(std::int64_t* us) override { *us = exposureUs; return Rec(QStringLiteral("GetExposureTime")); }
    int SetExposureLines(int rows) override { return Rec(QStringLiteral("SetExposureLines"), {rows}); }
    int GetRowTime(float* ms) override
    {
        // With hasRowTime off the output is left untouched, so the caller keeps whatever it had
        // stored there, yet the call still answers 1 unless scripted otherwise.
        if (hasRowTime)
            *ms = rowTimeMs;
        return Rec(QStringLiteral("GetRowTime"));
    }
    int RestartLongExposure(int a) override { return Rec(QStringLiteral("RestartLongExposure"), {a}); }
    int SetAnalogGain(int g) override { return Rec(QStringLiteral("SetAnalogGain"), {g}); }
    int GetAnalogGain(WORD* g) override { *g = analogGain; return Rec(QStringLiteral("GetAnalogGain")); }
    int SetBlackLevel(int v) override { return Rec(QStringLiteral("SetBlackLevel"), {v}); }
    int GetBlackLevel(int* v) override { *v = 0; return Rec(QStringLiteral("GetBlackLevel")); }
    int SetGain(int r, int g, int b) override { return Rec(QStringLiteral("SetGain"), {r, g, b}); }
    int GetGain(int* r, int* g, int* b) override
    {
        *r = gains[0];
        *g = gains[1];
        *b = gains[2];
        return Rec(QStringLiteral("GetGain"));
    }
    int GetColorTemperature(int* t) override { *t = colorTemperature; return Rec(QStringLiteral("GetColorTemperature")); }
    int SetColorTemperature(int t) override { return Rec(QStringLiteral("SetColorTemperature"), {t}); }
    int SetGamma(int v) override { return Rec(QStringLiteral("SetGamma"), {v}); }
    int GetGamma(BYTE* v) override { *v = 100; return Rec(QStringLiteral("GetGamma")); }
    int SetSaturation(int v) override { return Rec(QStringLiteral("SetSaturation"), {v}); }
    int GetSaturation(BYTE* v) override { *v = 128; return Rec(QStringLiteral("GetSaturation")); }
    int SetColorEnhancement(int v) override { return Rec(QStringLiteral("SetColorEnhancement"), {v}); }
    int GetColorEnhancement(int* v) override { *v = 0; return Rec(QStringLiteral("GetColorEnhancement")); }
    int SetDataWide(int v) override { return Rec(QStringLiteral("SetDataWide"), {v}); }
    int GetDataWide(int* v) override { *v = 0; return Rec(QStringLiteral("GetDataWide")); }
    int SetContrast(int v) override { return Rec(QStringLiteral("SetContrast"), {v}); }
    int GetContrast(BYTE* v) override { *v = 0; return Rec(QStringLiteral("GetContrast")); }
    int SetMirror(int a, int v) override { return Rec(QStringLiteral("SetMirror"), {a, v}); }
    // The first argument is neither logged nor used, so reading one mirror direction looks the
    // same in the log as reading the other.
    int GetMirror(int, int* v) override { *v = 0; return Rec(QStringLiteral("GetMirror")); }
    int SetMonochrome(int v) override { return Rec(QStringLiteral("SetMonochrome"), {v}); }
    int GetMonochrome(int* v) override { *v = 0; return Rec(QStringLiteral("GetMonochrome")); }
    int SetFrameSpeed(int v) override { return Rec(QStringLiteral("SetFrameSpeed"), {v}); }
    int GetFrameSpeed(BYTE* v) override { *v = frameSpeed; return Rec(QStringLiteral("GetFrameSpeed")); }
    int SetLightFrequency(int v) override { return Rec(QStringLiteral("SetLightFrequency"), {v}); }
    int SetB2RGBMode(int v) override { return Rec(QStringLiteral("SetB2RGBMode"), {v}); }
    int CorrectionDead() override { return Rec(QStringLiteral("CorrectionDead")); }
    int SetCorrectionDeadState(int v) override { return Rec(QStringLiteral("SetCorrectionDeadState"), {v}); }
    int SetResolution(int i) override { return Rec(QStringLiteral("SetResolution"), {i}); }
    int GetResolution(BYTE* i) override { *i = resolution; return Rec(QStringLiteral("GetResolution")); }
    int SaveParameter(int s) override { return Rec(QStringLiteral("SaveParameter"), {s}); }
    int ReadParameter(int s) override { return Rec(QStringLiteral("ReadParameter"), {s}); }
    int GetCurrentParameterTeam(BYTE* s) override { *s = team; return Rec(QStringLiteral("GetCurrentParameterTeam")); }
    int CalcFlatFielding() override { return Rec(QStringLiteral("CalcFlatFielding")); }
    int CalcFlatField(BYTE*) override { return Rec(QStringLiteral("CalcFlatField")); }
    // Counts down like the white balance poll but on its own counter, so a test can keep one
    // operation busy while the other is finished. With flatBusyPolls = 1 the first call reports
    // busy and the second idle.
    int GetCalcFlatFieldingState(int* busy, int* ok) override
    {
        *busy = flatBusyPolls > 0 ? 1 : 0;
        if (flatBusyPolls > 0)
            --flatBusyPolls;
        *ok = flatSucceeded;
        return Rec(QStringLiteral("GetCalcFlatFieldingState"));
    }
    int SetFlatFieldingState(int v) override { return Rec(QStringLiteral("SetFlatFieldingState"), {v}); }
    int GetFlatFieldingState(int* v) override { *v = 0; return Rec(QStringLiteral("GetFlatFieldingState")); }
    int SetGammaEx(int v, int c) override { return Rec(QStringLiteral("SetGammaEx"), {v, c}); }
    // Every channel gets the same value; the requested channel can be seen only in the log.
    int GetGammaEx(int* v, int c) override { *v = gammaEx; return Rec(QStringLiteral("GetGammaEx"), {c}); }
    int SetLevelsValues(int l, int h, int c) override { return Rec(QStringLiteral("SetLevelsValues"), {l, h, c}); }
    // One low and high pair answers for every channel. SetLevelsValues doesn't alter it, so a
    // value read back here comes from the field and not from an earlier set.
    int GetLevelsValues(int* l, int* h, int c) override
    {
        *l = levels[0];
        *h = levels[1];
        return Rec(QStringLiteral("GetLevelsValues"), {c});
    }
    int SetAutoLevelsState(int v, int c) override { return Rec(QStringLiteral("SetAutoLevelsState"), {v, c}); }
    int GetAutoLevelsState(int* v, int c) override { *v = 0; return Rec(QStringLiteral("GetAutoLevelsState"), {c}); }
    int SetShowChannel(int c) override { return Rec(QStringLiteral("SetShowChannel"), {c}); }
    int SetFluorescenceDye(const FluorescenceDyeSetting* d) override
    {
        // Of the whole setting only the dye name index reaches the log, so differences in its
        // other fields go unnoticed. The pointer must not be null.
        return Rec(QStringLiteral("SetFluorescenceDye"), {d->dyeNameIndex});
    }
    // The output structure isn't filled in; the caller sees the contents it passed.
    int GetFluorescenceDye(FluorescenceDyeSetting*) override { return Rec(QStringLiteral("GetFluorescenceDye")); }
    int FluorescenceGuide(int mode, int step) override { return Rec(QStringLiteral("FluorescenceGuide"), {mode, step}); }
    int GetExposureRange(CameraInfo* out, int longExposure) override
    {
        // Only the upper limit is written, and the other fields of the info keep their values. The
        // long limit of 3,600,000,000 microseconds is one hour and doesn't fit a signed 32-bit
        // integer, hence the LL suffix; the normal limit is 2 seconds.
        out->exposureMaxUs = longExposure ? 3600000000LL : 2000000;
        return Rec(QStringLiteral("GetExposureRange"), {longExposure});
    }
    int SetShiftOperator(int v) override { return Rec(QStringLiteral("SetShiftOperator"), {v}); }
    // The shift, sharpness and denoise getters answer 3, 6 and 4. Being different from one
    // another, these values show which getter a mirrored field was filled from.
    int GetShiftOperator(int* v) override { *v = 3; return Rec(QStringLiteral("GetShiftOperator")); }
    int SetSharpness(int v) override { return Rec(QStringLiteral("SetSharpness"), {v}); }
    int GetSharpness(int* v) override { *v = 6; return Rec(QStringLiteral("GetSharpness")); }
    int SetDenoise(int v) override { return Rec(QStringLiteral("SetDenoise"), {v}); }
    int GetDenoise(int* v) override { *v = 4; return Rec(QStringLiteral("GetDenoise")); }
    int SetFilter(int v) override { return Rec(QStringLiteral("SetFilter"), {v}); }
    int GetFilter(int* v) override { *v = 0; return Rec(QStringLiteral("GetFilter")); }

    // Scripted answers by call name; a name that isn't in here answers 1.
    QHash<QString, int> results;
    BYTE openKind = SENSOR_KIND_CMOS;
    int aeState = 0;
    int awbState = 0;
    // Number of polls that still report busy; 0 means that the first poll already reports idle.
    int awbBusyPolls = 0;
    int awbSucceeded = 1;
    int flatBusyPolls = 0;
    int flatSucceeded = 1;
    BYTE aeTarget = 100;
    // In microseconds, so the default is 33 ms.
    std::int64_t exposureUs = 33000;
    bool hasRowTime = true;
    float rowTimeMs = 0.5f;
    WORD analogGain = 20;
    // In the order red, green, blue, as GetGain hands them out.
    int gains[3] = {64, 64, 64};
    int colorTemperature = 31;
    BYTE frameSpeed = 1;
    BYTE resolution = 0;
    BYTE team = 0;
    int gammaEx = 100;
    // Low value first, then high.
    int levels[2] = {0, 255};
    float areaLevels[4] = {0, 0, 0, 0};
    std::vector<BYTE> picture; // what Decode writes

private:
    // Not owned; in the rig it points at SettingsRig::log.
    QStringList* m_log;
};

// A preview surface of a given client size, found by its handle.
class FakeSurface : public QObject, public MessageReceiver, public IDrawSurface {
public:
    explicit FakeSurface(RECT client) : MessageReceiver(this), client(client) {}
    // The handle is given up in this destructor, while the object is still a complete FakeSurface,
    // before its members and bases are torn down.
    ~FakeSurface() override { DestroyWindowHandle(); }
    void present(const QImage&) override {}
    RECT surfaceClientRect() const override { return client; }
    RECT client;
};

// A manager over an empty Pendric list and a Sensilo list holding one camera; the
// device is a RecordingDevice of the given model and sensor kind, opened through
// the list (cameraType 18) or created for a driver camera type.
class SettingsRig {
public:
    // The model only reaches the recording device's info. The entry in the Sensilo list carries
    // the model 16 product id whatever is passed here, and with another camera type that list is
    // empty.
    explicit SettingsRig(int model = CAMERA_MODEL_16, int kind = SENSOR_KIND_CMOS, int cameraType = CAMERA_TYPE_SENSILO);
    ~SettingsRig();

    CCameraManager& m() { return *mgr; }
    // Needs an opened camera: a rig built with CAMERA_TYPE_NONE creates no device by itself, and
    // the pointer is then null.
    RecordingDevice& d() { return *device; }
    // The calls logged since the last Take (and clears them).
    QStringList Take();
    // Opens the live pipeline without starting its threads: frame buffers of a
    // width x height frame, a processing copy that holds a frame (an SDK frame
    // header for SDK cameras) and a preview surface of the given client width.
    void ArmPipeline(int width, int height, int surfaceWidth);
    // Blanks the processing copy, as before the first frame.
    void BlankProcessingFrame();
    // Pixel (x, y) of the picture the device decodes (bottom-up 24-bit).
    BYTE* DecodedPixel(int x, int y);

    // Empty until ArmPipeline. Members are destroyed in reverse order, so standing before the
    // manager lets the surface outlive the pipeline that was given its handle.
    std::unique_ptr<FakeSurface> surface;

    QStringList log; // outlives the manager, whose device records into it
    // Settle delays in milliseconds, in the order requested. Neither the constructor nor Take
    // clears them, so delays from opening the camera are included.
    std::vector<int> sleeps;
    std::unique_ptr<CCameraManager> mgr;
    // Owned by the manager; it dangles once the manager has let the device go.
    RecordingDevice* device = nullptr;
};
