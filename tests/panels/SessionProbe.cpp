// One session of the camera library over the simulated cameras, as the program runs
// one: opens the camera found, starts its parameters, optionally sets a gain, and
// ends as the program ends (the library's uninitialisation). Prints the gain the
// camera came up with, for the restart test. With "live <folder>" it plays as the
// program does instead, prints the mean colour of the live frames over a few
// seconds and of a still saved into the folder.
#include "Oscura.h"

#include "platform/WindowInterfaces.h"
#include "platform/WindowRegistry.h"
#include "testsupport/MeanRgb.h"
#include "testsupport/StillRequest.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QThread>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// The preview's drawing surface: keeps the newest frame.
class Surface : public QObject, public MessageReceiver, public IDrawSurface {
public:
    Surface() : MessageReceiver(this) {}
    ~Surface() override { DestroyWindowHandle(); }
    void present(const QImage& frame) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_frame = frame;
        ++m_presented;
    }
    RECT surfaceClientRect() const override { return RECT{0, 0, 320, 240}; }
    QImage Frame()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frame;
    }
    int Presented()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_presented;
    }

private:
    std::mutex m_mutex;
    QImage m_frame;
    int m_presented = 0;
};

void Wait(int milliseconds)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < milliseconds) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
}

// Plays, prints "live r g b" ten times over four seconds once the picture settled,
// then "still r g b" of a BMP saved into folder.
int LiveSession(const QString& folder)
{
    Surface surface;
    Surface status;
    CameraMgrParameter mgr;
    OscuraGetMgrParameter(&mgr);
    if (OscuraInit(mgr.resPreview, surface.GetSafeHwnd(), status.GetSafeHwnd(), 1) != OSCU_OK) return 4;
    OscuraParameterInit();
    // A few seconds for auto exposure, white balance and levels to settle.
    for (int i = 0; i < 1200 && surface.Presented() < 40; ++i) Wait(50);
    if (surface.Presented() < 40) return 5;
    for (int i = 0; i < 10; ++i) {
        Wait(400);
        const auto rgb = testsupport::MeanRgb(surface.Frame());
        std::printf("live %.0f %.0f %.0f\n", rgb[0], rgb[1], rgb[2]);
    }
    OscuraGetMgrParameter(&mgr);
    const CaptureConfig config =
        testsupport::StillRequest(mgr.capture, folder, QStringLiteral("still"), CAPTURE_FILE_BMP, status.GetSafeHwnd());
    if (OscuraCapture(&config) != OSCU_OK) return 6;
    // The capture's thread may not have started when the first look comes: wait for
    // the saved picture's name, not only for the capture flag to fall.
    QString name;
    bool saved = false;
    for (int i = 0; i < 1200 && !saved; ++i) {
        OscuraGetMgrParameter(&mgr);
        saved = !mgr.capturing && OscuraGetSaveImageFileName(&name, 0) == OSCU_OK;
        if (!saved) Wait(50);
    }
    if (!saved) return 7;
    const auto rgb = testsupport::MeanRgb(QImage(name));
    std::printf("still %.0f %.0f %.0f\n", rgb[0], rgb[1], rgb[2]);
    OscuraUnInit();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (OscuReflashCamera() != OSCU_OK) return 2;
    if (argc > 2 && std::strcmp(argv[1], "live") == 0) {
        const int result = LiveSession(QString::fromLocal8Bit(argv[2]));
        std::fflush(stdout);
        OscuraMgrUninitialize();
        return result;
    }
    if (OscuraParameterInit() != OSCU_OK) return 3;
    CameraParameter started;
    OscuraGetCurParameter(&started);
    std::printf("started with gain %d\n", started.analogGain);
    if (argc > 1) {
        OscuraSetAeState(0);
        OscuraSetAnalogGain(std::atoi(argv[1]));
        CameraParameter set;
        OscuraGetCurParameter(&set);
        std::printf("set gain %d\n", set.analogGain);
    }
    std::fflush(stdout);
    OscuraMgrUninitialize();
    return 0;
}
