// Lumiqo as the program runs it (its own parts with real message boxes, the real
// camera library with the default simulated camera), for the close test that needs
// a process of its own: once the live preview runs it presses F9, prints "capturing"
// when the library has taken the picture request, and runs until closed. Every
// message box is printed before it is shown; "ended" follows the event loop's end.
#include "MainFrame.h"
#include "ProgramParts.h"
#include "VantiroApp.h"

#include "Oscura.h"

#include "platform/UiServices.h"
#include "platform/WidgetUiServices.h"

#include <QApplication>
#include <QTest>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>

namespace {

class PrintingUiServices : public WidgetUiServices {
public:
    int MessageBox(const QString& text, const QString& caption, UINT type) override
    {
        std::printf("message: %s\n", qPrintable(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '))));
        std::fflush(stdout);
        return WidgetUiServices::MessageBox(text, caption, type);
    }
};

CameraMgrParameter Mgr()
{
    CameraMgrParameter mgr;
    OscuraGetMgrParameter(&mgr);
    return mgr;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumiqo"));
    InstallLumiqoProgramParts();
    InstallUiServices(std::make_unique<PrintingUiServices>());

    CVantiroApp lumiqo;
    if (!lumiqo.InitInstance({})) return 3;
    CMainFrame* frame = lumiqo.GetMainWnd();
    bool pressed = false;
    QElapsedTimer sincePress;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const CameraMgrParameter mgr = Mgr();
        // A key pressed before the window is active goes nowhere: pressed again until
        // the library takes the request.
        if (mgr.runState == RUN_STATE_PLAYING && !mgr.capturing && (!pressed || sincePress.elapsed() > 1000)) {
            frame->activateWindow();
            QTest::keyClick(frame, Qt::Key_F9);
            pressed = true;
            sincePress.start();
        } else if (pressed && mgr.capturing) {
            poll.stop();
            std::printf("capturing\n");
            std::fflush(stdout);
        }
    });
    poll.start(20);
    const int result = app.exec();
    std::printf("ended\n");
    std::fflush(stdout);
    const int exitCode = lumiqo.ExitInstance();
    return result != 0 ? result : exitCode;
}
