/*
 * Starts the updater: creates QApplication before the widget services, passes on the arguments Qt
 * leaves over, and returns 0 whatever happened in InitInstance.
 */
#include "platform/UiServices.h"
#include "platform/WidgetUiServices.h"
#include "updater/UpdateApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("LumqUpdate"));
    SetAppTitle(QStringLiteral("LumqUpdate"));
    InstallUiServices(std::make_unique<WidgetUiServices>());

    UpdateOptions options;
    options.arguments = QApplication::arguments().mid(1);
    CUpdateApp::InitInstance(options);
    return 0;
}
