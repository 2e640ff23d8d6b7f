#include "ProgramParts.h"

#include "engine/MeasureInterface.h"
#include "mensoria/VexoMeasure.h"
#include "mensoria/WidgetMensoriaUi.h"
#include "panels/PanelsInstall.h"
#include "tools/ToolsInstall.h"

#include "platform/UiServices.h"
#include "platform/WidgetUiServices.h"

void InstallLumiqoProgramParts()
{
    InstallUiServices(std::make_unique<WidgetUiServices>());
    // Before the frame is built, so its Capture page hosts the panels from the start.
    InstallLumiqoPanels();
    InstallLumiqoTools();
    // The measurement library with its dialogs; the engine makes its object with it.
    InstallMensoriaUi(std::make_shared<WidgetMensoriaUi>());
    SetMeasureFactory([](HWND view) -> std::unique_ptr<IVexoMeasure> { return std::make_unique<CVexoMeasure>(view); });
}
