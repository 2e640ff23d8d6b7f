// Lumiqo over the fake camera library with recorded message boxes, for the tests
// that need a process of its own: it runs the start-up, prints what the user was
// told and whether the start went on (exit code 0 started, 3 refused). With "--run"
// it then runs until closed (prints "ready" first) and reports the library
// shutdown calls. Other arguments are the program's own (a picture to open).
#include "FakeOscura.h"
#include "VantiroApp.h"

#include "platform/UiServices.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const bool run = QCoreApplication::arguments().contains(QStringLiteral("--run"));
    BOOL started = FALSE;
    {
        CVantiroApp lumiqo;
        QStringList arguments = QCoreApplication::arguments().mid(1);
        arguments.removeAll(QStringLiteral("--run"));
        started = lumiqo.InitInstance(arguments);
        if (started && run) {
            std::printf("ready\n");
            std::fflush(stdout);
            app.exec();
            std::printf("OscuraMgrUninitialize %d\n", fakeoscura::CountOf("OscuraMgrUninitialize"));
        }
    }
    if (auto* recorded = dynamic_cast<RecordingUiServices*>(&Ui())) {
        for (const QString& text : recorded->MessageTexts()) std::printf("message: %s\n", qPrintable(text));
    }
    std::printf("%s\n", started ? "started" : "refused");
    return started ? 0 : 3;
}
