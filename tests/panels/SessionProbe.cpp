// One session of the camera library over the simulated cameras, as the program runs
// one: opens the camera found, starts its parameters, optionally sets a gain, and
// ends as the program ends (the library's uninitialisation). Prints the gain the
// camera came up with, for the restart test. With "live <folder>" it plays as the
// program does instead, prints the mean colour of the live frames over a few
// seconds and of a still saved into the folder.
#include "Oscura.h"

#include "platform/UiServices.h"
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

// The ceiling of each wait for the library (the frames, the still): a deadline for
// what must happen, which a machine busy with other work may take long to do.
constexpr qint64 kCeilingMs = 120000;

// Pumps events until done() holds or the ceiling passes; returns done().
template <typename Done>
bool WaitFor(Done done)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > kCeilingMs) return done();
        Wait(20);
    }
    return true;
}

// What the session saw, on stderr, when it gives up.
void Saw(const char* what, const QString& folder)
{
    CameraMgrParameter mgr;
    OscuraGetMgrParameter(&mgr);
    QStringList said;
    if (auto* ui = dynamic_cast<RecordingUiServices*>(&Ui())) said = ui->MessageTexts();
    std::fprintf(stderr, "%s (ceiling %lld ms): run state %d, capturing %d, folder holds [%s], messages [%s]\n",
                 what, static_cast<long long>(kCeilingMs), int(mgr.runState), int(mgr.capturing),
                 qPrintable(QDir(folder).entryList(QDir::Files).join(u' ')), qPrintable(said.join(u'|')));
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
    if (!WaitFor([&] { return surface.Presented() >= 40; })) {
        Saw(qPrintable(QStringLiteral("%1 of 40 frames").arg(surface.Presented())), folder);
        return 5;
    }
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
    // the saved picture's name, not only for the capture flag to fall; a message the
    // library gave once the capture ended is its answer too.
    QString name;
    bool saved = false;
    WaitFor([&] {
        OscuraGetMgrParameter(&mgr);
        saved = !mgr.capturing && OscuraGetSaveImageFileName(&name, 0) == OSCU_OK;
        const auto* ui = dynamic_cast<RecordingUiServices*>(&Ui());
        return saved || (!mgr.capturing && ui && !ui->MessageTexts().isEmpty());
    });
    if (!saved) {
        Saw("no still saved", folder);
        return 7;
    }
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
