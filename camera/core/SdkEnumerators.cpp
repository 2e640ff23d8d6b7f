// The camera lists' bindings to the Sensilo and Pendric SDKs.
#include "CameraList.h"

#include "sdk/Pendric.h"
#include "sdk/Sensilo.h"

#include <QByteArray>

namespace {

// Adapts the sensilo functions to ICameraSdk. It holds no state, so separate instances still act
// on the same SDK.
class SensiloSdk : public ICameraSdk {
public:
    // The UTF-8 temporary lives only until the call returns, so the pointer is good for the length
    // of the call.
    int InitDevice(const QString& folder) override { return sensilo::InitDevice(folder.toUtf8().constData()); }
    int ExitDevice() override { return sensilo::ExitDevice(); }
    int DeviceCount() override { return sensilo::DeviceCount(); }
    // fromUtf8 copies the text, so the result does not depend on the SDK's buffer.
    QString DeviceName(int index) override { return QString::fromUtf8(sensilo::DeviceName(index)); }
    int DeviceVendor(const QString& name) override { return sensilo::DeviceVendor(name.toUtf8().constData()); }
    int DeviceProduct(const QString& name) override { return sensilo::DeviceProduct(name.toUtf8().constData()); }
};

// The same adapter over the pendric functions, with the same string lifetimes.
class PendricSdk : public ICameraSdk {
public:
    int InitDevice(const QString& folder) override { return pendric::HdInitDevice(folder.toUtf8().constData()); }
    int ExitDevice() override { return pendric::HdExitDevice(); }
    int DeviceCount() override { return pendric::HdDeviceCount(); }
    QString DeviceName(int index) override { return QString::fromUtf8(pendric::HdDeviceName(index)); }
    int DeviceVendor(const QString& name) override { return pendric::HdDeviceVendor(name.toUtf8().constData()); }
    int DeviceProduct(const QString& name) override { return pendric::HdDeviceProduct(name.toUtf8().constData()); }
};

} // namespace

// The adapter classes are local to this source, so callers reach them only through the interface
// and own the object returned.
std::unique_ptr<ICameraSdk> MakeSensiloSdk()
{
    return std::make_unique<SensiloSdk>();
}

std::unique_ptr<ICameraSdk> MakePendricSdk()
{
    return std::make_unique<PendricSdk>();
}
