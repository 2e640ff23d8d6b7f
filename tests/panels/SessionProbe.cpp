// One session of the camera library over the simulated cameras, as the program runs
// one: opens the camera found, starts its parameters, optionally sets a gain, and
// ends as the program ends (the library's uninitialisation). Prints the gain the
// camera came up with, for the restart test.
#include "Oscura.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (OscuReflashCamera() != OSCU_OK) return 2;
    if (OscuraParameterInit() != OSCU_OK) return 3;
    CameraParameter started;
    OscuraGetCurParameter(&started);
    std::printf("started with gain %d\n", started.analogGain);
    if (argc > 1) {
        OscuraSetAeState(0);
        OscuraSetAnalogGain(std::atoi(argv[1]));
        CameraParameter set;
        OscuraGetCurParameter(&set);
        std::printf("set gain %d\n", set.analogGain);
    }
    std::fflush(stdout);
    OscuraMgrUninitialize();
    return 0;
}
