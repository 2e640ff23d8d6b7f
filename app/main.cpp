#include "VantiroApp.h"

#include "platform/UiServices.h"
#include "platform/WidgetUiServices.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumiqo"));
    InstallUiServices(std::make_unique<WidgetUiServices>());

    CVantiroApp theApp;
    if (!theApp.InitInstance(QCoreApplication::arguments().mid(1))) return 0;
    const int result = app.exec();
    const int exitCode = theApp.ExitInstance();
    return result != 0 ? result : exitCode;
}
