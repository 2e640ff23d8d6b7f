// A second Lumiqo for the single-instance test: runs the start-up over the fake
// camera library with recorded message boxes, prints what the user was told and
// whether the start went on. Exit code 0 when it started, 3 when it was refused.
#include "VantiroApp.h"

#include "platform/UiServices.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    BOOL started = FALSE;
    {
        CVantiroApp lumiqo;
        started = lumiqo.InitInstance({});
    }
    if (auto* recorded = dynamic_cast<RecordingUiServices*>(&Ui())) {
        for (const QString& text : recorded->MessageTexts()) std::printf("message: %s\n", qPrintable(text));
    }
    std::printf("%s\n", started ? "started" : "refused");
    return started ? 0 : 3;
}
