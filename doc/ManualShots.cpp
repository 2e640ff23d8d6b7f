// Takes the manual's screenshots from the real program: the same frame, panels,
// tools and camera library as Lumiqo, on the offscreen platform and the default
// simulated camera, so the pictures follow the program. Run by the build with a
// home of its own; writes one PNG per shot into the folder it is given and fails
// when a window it must show is missing.
//   lumiqo-manual-shots <shots folder>
#include "../app/ProgramParts.h"
#include "CaptionBar.h"
#include "CapturePage.h"
#include "ImageToolBar.h"
#include "LiveToolBar.h"
#include "MainFrame.h"
#include "ManageView.h"
#include "VantiroApp.h"
#include "VantiroDoc.h"

#include "app/ShellMessages.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QRadialGradient>
#include <QStandardPaths>
#include <QWidget>
#include <cstdio>
#include <functional>

namespace {

// The size of a common laptop screen: the frame as most users first see it.
constexpr int kFrameWidth = 1366;
constexpr int kFrameHeight = 768;

void Pump(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool WaitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

QWidget* FindByClass(const char* className)
{
    for (QWidget* top : QApplication::allWidgets())
        if (qstrcmp(top->metaObject()->className(), className) == 0) return top;
    return nullptr;
}

class Shooter {
public:
    explicit Shooter(QString folder) : m_folder(std::move(folder)) {}

    void Take(QWidget* w, const QString& name)
    {
        if (!w) {
            std::fprintf(stderr, "manual shots: no window for %s\n", qPrintable(name));
            ++m_failures;
            return;
        }
        const QImage shot = w->grab().toImage();
        const QString path = QDir(m_folder).filePath(name + QStringLiteral(".png"));
        if (shot.isNull() || !shot.save(path)) {
            std::fprintf(stderr, "manual shots: cannot write %s\n", qPrintable(path));
            ++m_failures;
        }
    }
    void TakeClass(const char* className, const QString& name) { Take(FindByClass(className), name); }
    int Failures() const { return m_failures; }

private:
    QString m_folder;
    int m_failures = 0;
};

// A stained-cell picture for the Browse and Image pages: the camera's simulated
// specimen is live only, and a still must come from a file.
QString WriteSpecimen(const QString& folder)
{
    QImage img(1296, 972, QImage::Format_RGB888);
    img.fill(QColor(236, 232, 222));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 40; ++i) {
        const QPointF c(80 + (i * 173) % 1140, 70 + (i * 97) % 840);
        const qreal r = 34 + (i * 13) % 30;
        QRadialGradient g(c, r);
        g.setColorAt(0, QColor(120, 60, 150));
        g.setColorAt(0.35, QColor(190, 120, 200));
        g.setColorAt(1, QColor(226, 196, 222));
        p.setBrush(g);
        p.drawEllipse(c, r, r * 0.8);
    }
    p.end();
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("Specimen.jpg"));
    return img.save(path, "JPEG", 92) ? path : QString();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The build makes the run's own runtime folder with the usual 0755; Qt takes only
    // a private one and otherwise falls back to the user's shared folder, where the
    // lock of a Lumiqo the user has open would stop the shots at "already running".
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumiqo"));
    if (app.arguments().size() != 2) {
        std::fprintf(stderr, "usage: lumiqo-manual-shots <shots folder>\n");
        return 2;
    }
    const QString shotsFolder = app.arguments().at(1);
    QDir().mkpath(shotsFolder);
    InstallLumiqoProgramParts();
    // Written before the start, so the thumbnail strip shows it from the first shot.
    const QString specimen = WriteSpecimen(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));

    CVantiroApp theApp;
    if (!theApp.InitInstance({})) {
        std::fprintf(stderr, "manual shots: Lumiqo did not start\n");
        return 1;
    }
    CMainFrame* frame = theApp.GetMainWnd();
    frame->showNormal();
    frame->setGeometry(0, 0, kFrameWidth, kFrameHeight);
    frame->RecalcFrameLayout();
    Shooter shooter(shotsFolder);

    // The Capture page with the live picture. The preview keeps its zoom when the
    // window is resized, as a user's would: fit it to the window's size, as a user
    // would with Zoom Fit.
    Pump(1000);
    if (auto* live = qobject_cast<CLiveToolBar*>(frame->LiveToolBar())) live->OnZoomFit();
    Pump(1500);
    shooter.Take(frame, QStringLiteral("main-capture"));

    // Each camera section, unfolded.
    auto* capture = dynamic_cast<CCapturePage*>(frame->GetManageView()->CapturePage());
    if (capture) {
        for (int s = 0; s < ICapturePageHost::SECTION_COUNT; ++s) capture->ExpandSection(s);
        Pump(300);
    }
    shooter.TakeClass("CPreviewControlPanel", QStringLiteral("panel-preview-control"));
    shooter.TakeClass("CCameraControlPanel", QStringLiteral("panel-main-control"));
    shooter.TakeClass("CCaptureSavePanel", QStringLiteral("panel-file-save"));
    shooter.TakeClass("CExposurePanel", QStringLiteral("panel-exposure"));
    shooter.TakeClass("CColorControlPanel", QStringLiteral("panel-color"));
    shooter.TakeClass("CFluoModePanel", QStringLiteral("panel-fluorescence-mode"));
    shooter.TakeClass("CParamTeamPanel", QStringLiteral("panel-parameter"));
    shooter.Take(frame->LiveToolBar(), QStringLiteral("live-toolbar"));

    // Browse and Image pages over a still picture.
    frame->GetManageView()->SelectTab(TAB_BROWSE);
    Pump(300);
    if (specimen.isEmpty() || !frame->GetActiveDocument()->OnOpenDocument(specimen)) {
        std::fprintf(stderr, "manual shots: the sample picture did not open\n");
        return 1;
    }
    Pump(800);
    shooter.Take(frame, QStringLiteral("main-browse"));
    shooter.TakeClass("CImageInfoPanel", QStringLiteral("panel-image-information"));
    shooter.Take(frame->ImageToolBar(), QStringLiteral("image-toolbar"));

    frame->GetManageView()->SelectTab(TAB_IMAGE);
    Pump(500);
    shooter.Take(frame, QStringLiteral("main-image"));
    shooter.TakeClass("CImageAdjustPanel", QStringLiteral("panel-image-processing"));
    shooter.TakeClass("CFluoCombinePanel", QStringLiteral("panel-fluorescence"));
    shooter.TakeClass("CImageStampPanel", QStringLiteral("panel-label"));
    shooter.TakeClass("CCellCounterPanel", QStringLiteral("panel-class-counting"));
    shooter.TakeClass("CImageComposePanel", QStringLiteral("panel-advanced"));

    // The measurement palette, as the caption bar's Measure button shows it.
    frame->CaptionBar()->OnMeasure();
    Pump(300);
    shooter.Take(frame->MeasurePalette(), QStringLiteral("measure-palette"));
    frame->CaptionBar()->OnMeasure();

    // The print layout with the picture on it.
    if (auto* bar = qobject_cast<CImageToolBar*>(frame->ImageToolBar())) bar->OnPrint();
    if (!WaitFor([] { return FindByClass("CPrintLayoutDlg") != nullptr; }, 3000)) {
        std::fprintf(stderr, "manual shots: the print layout did not open\n");
        return 1;
    }
    // The window opens on an empty page; the picture joins it as a click on its
    // thumbnail would put it there.
    PostMessage(frame->PrintDialogHwnd(), WM_PRINT_ADD_IMAGE, 0, 0);
    Pump(500);
    shooter.TakeClass("CPrintLayoutDlg", QStringLiteral("print-layout"));

    const int failures = shooter.Failures();
    frame->close();
    WaitFor([frame] { return frame->IsCloseFinished(); }, 10000);
    theApp.ExitInstance();
    return failures == 0 ? 0 : 1;
}
