// Test doubles for the camera library: a recording camera device, a scripted
// camera SDK for the lists, and a combo box window.
#pragma once

#include "CameraDevice.h"
#include "CameraList.h"

#include "platform/WindowInterfaces.h"
#include "platform/WindowRegistry.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// Records every call by name; getters answer from the public fields.
class FakeDevice : public CCameraDevice {
public:
    // Without a log the device records into its own list. A log passed in must outlive the device,
    // and can still be read after the device is gone.
    explicit FakeDevice(int model = CAMERA_MODEL_16, int kind = SENSOR_KIND_CMOS, QStringList* log = nullptr)
        : m_log(log ? log : &m_ownLog)
    {
        info.modelId = model;
        info.sensorKind = static_cast<std::uint8_t>(kind);
        info.hasFluorescence = 1;
        // Four resolutions make 0 to 3 the valid indices, which the test with a corrupted file
        // relies on.
        info.resolutionCount = 4;
        info.resolutionEntryCount = 4;
        // The kind is held twice, in info and as the answer of OpenEntry. A test can change
        // openKind alone to make the two differ.
        openKind = static_cast<BYTE>(kind);
    }

    QStringList& Log() { return *m_log; }
    // Entries are the call's name followed by its arguments, separated by single spaces. Tests
    // compare these strings exactly, so a changed format breaks their expected lists.
    void Rec(const QString& call) { m_log->append(call); }

    // Returns the sensor kind rather than a plain success value.
    BYTE OpenEntry(const CameraListEntry& entry) override
    {
        Rec(QStringLiteral("OpenEntry %1").arg(entry.sdkDeviceName));
        return openKind;
    }
    // The recorded int calls return 1 and store nothing in the fields below, so a value that was
    // set does not come back through a getter.
    int Resume(int res) override { Rec(QStringLiteral("Resume %1").arg(res)); return 1; }
    int Suspend() override { Rec(QStringLiteral("Suspend")); return 1; }
    int SaveParameter(int slot) override { Rec(QStringLiteral("SaveParameter %1").arg(slot)); return 1; }
    int ReadParameter(int slot) override { Rec(QStringLiteral("ReadParameter %1").arg(slot)); return 1; }
    int SetBlackLevel(int v) override { Rec(QStringLiteral("SetBlackLevel %1").arg(v)); return 1; }
    int SetColorEnhancement(int v) override { Rec(QStringLiteral("SetColorEnhancement %1").arg(v)); return 1; }
    int SetMonochrome(int v) override { Rec(QStringLiteral("SetMonochrome %1").arg(v)); return 1; }
    int SetFlatFieldingState(int v) override { Rec(QStringLiteral("SetFlatFieldingState %1").arg(v)); return 1; }
    int SetMirror(int a, int v) override { Rec(QStringLiteral("SetMirror %1 %2").arg(a).arg(v)); return 1; }
    int SetGain(int r, int g, int b) override { Rec(QStringLiteral("SetGain %1 %2 %3").arg(r).arg(g).arg(b)); return 1; }
    int SetFrameSpeed(int v) override { Rec(QStringLiteral("SetFrameSpeed %1").arg(v)); return 1; }
    int SetDataWide(int v) override { Rec(QStringLiteral("SetDataWide %1").arg(v)); return 1; }
    int SetAeState(int v) override { Rec(QStringLiteral("SetAeState %1").arg(v)); return 1; }
    int SetAeTarget(int v) override { Rec(QStringLiteral("SetAeTarget %1").arg(v)); return 1; }
    int SetAutoLevelsState(int v, int c) override { Rec(QStringLiteral("SetAutoLevelsState %1 %2").arg(v).arg(c)); return 1; }
    int SetLevelsValues(int l, int h, int c) override
    {
        Rec(QStringLiteral("SetLevelsValues %1 %2 %3").arg(l).arg(h).arg(c));
        return 1;
    }
    int SetGammaEx(int v, int c) override { Rec(QStringLiteral("SetGammaEx %1 %2").arg(v).arg(c)); return 1; }
    // Records the name index alone, so a change in another part of the dye setting does not show
    // in the log. The pointer is read unchecked and must not be null.
    int SetFluorescenceDye(const FluorescenceDyeSetting* d) override
    {
        Rec(QStringLiteral("SetFluorescenceDye %1").arg(d->dyeNameIndex));
        return 1;
    }
    // Recorded although it is a getter, so its place in the order of calls can be tested.
    int GetCurrentParameterTeam(BYTE* slot) override { *slot = team; Rec(QStringLiteral("GetCurrentParameterTeam")); return 1; }
    int SetFilter(int v) override { Rec(QStringLiteral("SetFilter %1").arg(v)); return 1; }
    // A null mode is logged as -1, which no BYTE value can produce. The rectangle is left out of
    // the log.
    int CalcWhiteBalance(BYTE* mode, const RECT*) override
    {
        Rec(QStringLiteral("CalcWhiteBalance %1").arg(mode ? int(*mode) : -1));
        return 1;
    }

    // Getters used by the read-back.
    int GetAeState(int* on) override { *on = aeState; return 1; }
    // This group answers without recording, so reading values back adds nothing to an expected
    // log.
    int GetAeTarget(BYTE* t) override { *t = aeTarget; return 1; }
    int GetRowTime(float* r) override { *r = rowTime; return 1; }
    int GetExposureTime(std::int64_t* us) override { *us = exposureUs; return 1; }
    int GetAnalogGain(WORD* g) override { *g = analogGain; return 1; }
    int GetGamma(BYTE* g) override { *g = gamma; return 1; }
    int GetGain(int* r, int* g, int* b) override { *r = gains[0]; *g = gains[1]; *b = gains[2]; return 1; }
    int GetFrameSpeed(BYTE* s) override { *s = frameSpeed; return 1; }

    BYTE openKind = SENSOR_KIND_CMOS;
    BYTE team = 3;
    int aeState = 0;
    BYTE aeTarget = 100;
    float rowTime = 1.0f;
    std::int64_t exposureUs = 33000;
    WORD analogGain = 1;
    BYTE gamma = 100;
    int gains[3] = {64, 64, 64};
    BYTE frameSpeed = 1;

private:
    QStringList m_ownLog;
    // Points either at m_ownLog or at the caller's list. A copied device would keep recording into
    // the first one's list, so devices are not to be copied.
    QStringList* m_log;
};

// A camera SDK with a fixed device table; counts its start and stop.
class FakeSdk : public ICameraSdk {
public:
    // Tests fill this by position, so the order name, vendor, product must stay.
    struct Dev {
        QString name;
        int vendor;
        int product;
    };
    // The counters belong to the caller and may be null, in which case that count is skipped. The
    // device table is the fake's own copy.
    explicit FakeSdk(std::vector<Dev> devices = {}, int* inits = nullptr, int* exits = nullptr)
        : devices(std::move(devices)), m_inits(inits), m_exits(exits)
    {
    }
    int InitDevice(const QString& folder) override
    {
        lastFolder = folder;
        if (m_inits) ++*m_inits;
        return 0;
    }
    int ExitDevice() override
    {
        if (m_exits) ++*m_exits;
        return 0;
    }
    int DeviceCount() override { return static_cast<int>(devices.size()); }
    // The index is not checked and must lie between 0 and DeviceCount() - 1.
    QString DeviceName(int i) override { return devices[static_cast<std::size_t>(i)].name; }
    // Looks the device up by name, as does DeviceProduct. With duplicate names the first entry
    // wins, and an unknown name gives -1.
    int DeviceVendor(const QString& n) override
    {
        for (const Dev& d : devices)
            if (d.name == n) return d.vendor;
        return -1;
    }
    int DeviceProduct(const QString& n) override
    {
        for (const Dev& d : devices)
            if (d.name == n) return d.product;
        return -1;
    }

    // Public, so a test can change the table between two calls, as if a camera were plugged in or
    // removed.
    std::vector<Dev> devices;
    QString lastFolder;

private:
    int* m_inits;
    int* m_exits;
};

// A combo box window the library fills through its handle.
class FakeCombo : public QObject, public MessageReceiver, public IComboTarget {
public:
    // QObject is the first base and therefore already constructed when MessageReceiver is given
    // this.
    FakeCombo() : MessageReceiver(this) {}
    // The handle is given up here, while the combo's items and overrides still exist.
    ~FakeCombo() override { DestroyWindowHandle(); }
    void ResetContent() override { items.clear(); selection = -1; ++resets; }
    // Returns the index of the new item and leaves the selection as it is.
    int AddString(const QString& text) override
    {
        items.append(text);
        return static_cast<int>(items.size()) - 1;
    }
    // An index outside the list clears the selection: with three items, 3 gives -1. The call is
    // counted in either case.
    int SetCurSel(int index) override
    {
        ++selects;
        selection = (index >= 0 && index < items.size()) ? index : -1;
        return selection;
    }
    int GetCurSel() const override { return selection; }
    int GetCount() const override { return static_cast<int>(items.size()); }

    QStringList items;
    int selection = -1;
    // The two counters show how often the list was refilled and a selection attempted, which the
    // final contents alone would not reveal.
    int resets = 0;
    int selects = 0;
};
