// Shared by the driver-adapter tests: every adapter by camera type, and a combo
// box window an adapter fills through its handle.
#pragma once

#include "CameraDevice.h"
#include "DriverCameras.h"

#include "platform/WindowInterfaces.h"
#include "platform/WindowRegistry.h"

#include <QObject>
#include <QStringList>

#include <memory>

inline constexpr int kDriverTypes[] = {1, 2, 3, 5, 7, 8, 9, 11, 12, 13, 20};

inline std::unique_ptr<CCameraDevice> MakeAdapter(int type)
{
    switch (type) {
    case 1: return std::make_unique<CDriverCamera1>();
    case 2: return std::make_unique<CDriverCamera2>();
    case 3: return std::make_unique<CDriverCamera3>();
    case 5: return std::make_unique<CDriverCamera5>();
    case 7: return std::make_unique<CDriverCamera7>();
    case 8: return std::make_unique<CDriverCamera8>();
    case 9: return std::make_unique<CDriverCamera9>();
    case 11: return std::make_unique<CDriverCamera11>();
    case 12: return std::make_unique<CDriverCamera12>();
    case 13: return std::make_unique<CDriverCamera13>();
    case 20: return std::make_unique<CDriverCamera20>();
    default: return nullptr;
    }
}

class DriverTestCombo : public QObject, public MessageReceiver, public IComboTarget {
public:
    DriverTestCombo() : MessageReceiver(this) {}
    ~DriverTestCombo() override { DestroyWindowHandle(); }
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
