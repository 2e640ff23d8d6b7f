// The Lumiqo program: the application shell with the camera panels and the tools
// installed into its frame, over the camera library.
#include "DesktopIdentity.h"
#include "ProgramParts.h"
#include "VantiroApp.h"

#include "platform/NativeNames.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumiqo"));
    QApplication::setApplicationVersion(QStringLiteral(LUMIQO_VERSION));
    SetUpDesktopIdentity();
    InstallLumiqoProgramParts();

    // The arguments by their own bytes: a picture's name that is not UTF-8 still
    // names it (Qt's own list has such bytes replaced).
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments.append(FileNameFromNative(QByteArray(argv[i])));
    CVantiroApp theApp;
    if (!theApp.InitInstance(arguments)) return 0;
    const int result = app.exec();
    const int exitCode = theApp.ExitInstance();
    return result != 0 ? result : exitCode;
}
