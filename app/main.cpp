// The Lumiqo program: the application shell with the camera panels and the tools
// installed into its frame, over the camera library.
#include "DesktopIdentity.h"
#include "ProgramParts.h"
#include "VantiroApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumiqo"));
    QApplication::setApplicationVersion(QStringLiteral(LUMIQO_VERSION));
    SetUpDesktopIdentity();
    InstallLumiqoProgramParts();

    CVantiroApp theApp;
    if (!theApp.InitInstance(QCoreApplication::arguments().mid(1))) return 0;
    const int result = app.exec();
    const int exitCode = theApp.ExitInstance();
    return result != 0 ? result : exitCode;
}
