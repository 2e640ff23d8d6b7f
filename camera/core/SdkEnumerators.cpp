// The camera lists' bindings to the SDK stand-ins of this build.
#include "CameraList.h"

#ifdef OSCURA_HAVE_SENSILO_SDK
#include "sdk/Sensilo.h"
#endif
#ifdef OSCURA_HAVE_PENDRIC_SDK
#include "sdk/Pendric.h"
#endif

#include <QByteArray>

namespace {

// An SDK that is not part of this build: it starts with an error and lists nothing.
class AbsentSdk : public ICameraSdk {
public:
    int InitDevice(const QString&) override { return -1; }
    int ExitDevice() override { return 0; }
    int DeviceCount() override { return 0; }
    QString DeviceName(int) override { return {}; }
    int DeviceVendor(const QString&) override { return -1; }
    int DeviceProduct(const QString&) override { return -1; }
};

#ifdef OSCURA_HAVE_SENSILO_SDK
class SensiloSdk : public ICameraSdk {
public:
    int InitDevice(const QString& folder) override { return sensilo::InitDevice(folder.toUtf8().constData()); }
    int ExitDevice() override { return sensilo::ExitDevice(); }
    int DeviceCount() override { return sensilo::DeviceCount(); }
    QString DeviceName(int index) override { return QString::fromUtf8(sensilo::DeviceName(index)); }
    int DeviceVendor(const QString& name) override { return sensilo::DeviceVendor(name.toUtf8().constData()); }
    int DeviceProduct(const QString& name) override { return sensilo::DeviceProduct(name.toUtf8().constData()); }
};
#endif

#ifdef OSCURA_HAVE_PENDRIC_SDK
class PendricSdk : public ICameraSdk {
public:
    int InitDevice(const QString& folder) override { return pendric::HdInitDevice(folder.toUtf8().constData()); }
    int ExitDevice() override { return pendric::HdExitDevice(); }
    int DeviceCount() override { return pendric::HdDeviceCount(); }
    QString DeviceName(int index) override { return QString::fromUtf8(pendric::HdDeviceName(index)); }
    int DeviceVendor(const QString& name) override { return pendric::HdDeviceVendor(name.toUtf8().constData()); }
    int DeviceProduct(const QString& name) override { return pendric::HdDeviceProduct(name.toUtf8().constData()); }
};
#endif

} // namespace

std::unique_ptr<ICameraSdk> MakeSensiloSdk()
{
#ifdef OSCURA_HAVE_SENSILO_SDK
    return std::make_unique<SensiloSdk>();
#else
    return std::make_unique<AbsentSdk>();
#endif
}

std::unique_ptr<ICameraSdk> MakePendricSdk()
{
#ifdef OSCURA_HAVE_PENDRIC_SDK
    return std::make_unique<PendricSdk>();
#else
    return std::make_unique<AbsentSdk>();
#endif
}
