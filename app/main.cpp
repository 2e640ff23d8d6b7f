// The Lumiqo program: the application shell with the camera panels and the tools
// installed into its frame, over the camera library.
#include "VantiroApp.h"

#include "engine/MeasureInterface.h"
#include "mensoria/VexoMeasure.h"
#include "mensoria/WidgetMensoriaUi.h"
#include "panels/PanelsInstall.h"
#include "tools/ToolsInstall.h"

#include "platform/UiServices.h"
#include "platform/WidgetUiServices.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumiqo"));
    InstallUiServices(std::make_unique<WidgetUiServices>());
    // Before the frame is built, so its Capture page hosts the panels from the start.
    InstallLumiqoPanels();
    InstallLumiqoTools();
    // The measurement library with its dialogs; the engine makes its object with it.
    InstallMensoriaUi(std::make_shared<WidgetMensoriaUi>());
    SetMeasureFactory([](HWND view) -> std::unique_ptr<IVexoMeasure> { return std::make_unique<CVexoMeasure>(view); });

    CVantiroApp theApp;
    if (!theApp.InitInstance(QCoreApplication::arguments().mid(1))) return 0;
    const int result = app.exec();
    const int exitCode = theApp.ExitInstance();
    return result != 0 ? result : exitCode;
}
