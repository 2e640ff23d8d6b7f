// Shared by the device tests of each camera family: a combo box window the device
// fills through its handle, and a camera list entry.
#pragma once

#include "CameraDevice.h"

#include "platform/WindowInterfaces.h"
#include "platform/WindowRegistry.h"

#include <QObject>
#include <QStringList>

#include <cstdint>

// A combo box window the device fills through its handle.
class TestCombo : public QObject, public MessageReceiver, public IComboTarget {
public:
    TestCombo() : MessageReceiver(this) {}
    ~TestCombo() override { DestroyWindowHandle(); }
    void ResetContent() override { items.clear(); }
    int AddString(const QString& text) override
    {
        items.append(text);
        return int(items.size()) - 1;
    }
    int SetCurSel(int index) override { return selection = index; }
    int GetCurSel() const override { return selection; }
    int GetCount() const override { return int(items.size()); }
    QStringList items;
    int selection = -1;
};

inline CameraListEntry Entry(int model, int kind, int vendor, int product, const char* name)
{
    CameraListEntry e;
    e.modelId = model;
    e.sensorKind = std::uint8_t(kind);
    e.vendorId = vendor;
    e.productId = product;
    e.sdkDeviceName = QString::fromUtf8(name);
    e.displayName = QStringLiteral("Camera #1");
    return e;
}
