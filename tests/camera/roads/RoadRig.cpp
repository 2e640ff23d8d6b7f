/*
 * Drives the camera library against simulated devices for the road tests. A test calls FindCamera,
 * then Stream, and only then captures or applies settings. FramesArrive and CaptureOne wait for
 * results that arrive after the call, seen through the surface's frame count and the message spy.
 */
#include "RoadRig.h"

#include "testsupport/StillRequest.h"

namespace {

// The library closes once, when the whole run ends.
class LibraryEnvironment : public ::testing::Environment {
public:
    void TearDown() override { OscuraMgrUninitialize(); }
};
// Initialising this constant registers the environment before main runs the tests; GoogleTest owns
// and deletes the object.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new LibraryEnvironment);

} // namespace

void LibraryRoad::SetUp()
{
    parent.show();
    testsupport::Ui().Clear();
}

void LibraryRoad::TearDown()
{
    // Close the camera before the simulated devices under it are reset.
    OscuraUnInit();
    sdksim::ResetAll();
}

bool LibraryRoad::FindCamera(const std::string& cameras)
{
    // The simulated cameras must be in place before the library searches for them.
    if (!sdksim::SetCameras(cameras) || OscuReflashCamera() != OSCU_OK)
        return false;
    return Mgr().cameraType != CAMERA_TYPE_NONE;
}

bool LibraryRoad::Stream()
{
    const CameraMgrParameter state = Mgr();
    if (OscuraInit(state.resPreview, surface.GetSafeHwnd(), surface.GetSafeHwnd(), 1) != OSCU_OK)
        return false;
    OscuraParameterInit();
    return FramesArrive();
}

bool LibraryRoad::FramesArrive(int more)
{
    // Counted from the call, so earlier frames don't satisfy the wait: with 10 presented and more
    // = 3, it waits for 13.
    const int seen = surface.presented;
    return testsupport::WaitUntil([&] { return surface.presented >= seen + more; });
}

CameraMgrParameter LibraryRoad::Mgr()
{
    CameraMgrParameter state;
    OscuraGetMgrParameter(&state);
    return state;
}

CameraParameter LibraryRoad::Params()
{
    CameraParameter p;
    OscuraGetCurParameter(&p);
    return p;
}

CaptureConfig LibraryRoad::Request(const QString& folder, const QString& name, int type)
{
    return testsupport::StillRequest(Mgr().capture, folder, name, type, parent.GetSafeHwnd());
}

QStringList LibraryRoad::CaptureOne(const CaptureConfig& config)
{
    // Otherwise a saved message left from an earlier capture would end the wait below at once.
    spy.Clear();
    if (OscuraCapture(&config) != OSCU_OK)
        return {};
    spy.WaitFor(WM_CAPTURE_SAVED, 1);
    testsupport::WaitUntil([] { return Mgr().capturing == 0; });
    QStringList names;
    QString name;
    // The number of names isn't known beforehand; the first index refused ends the list.
    for (int i = 0; OscuraGetSaveImageFileName(&name, i) == OSCU_OK; ++i)
        names << name;
    return names;
}

int LibraryRoad::ApplyDye(int red, int green, int blue)
{
    FluorescenceDyeSetting dye;
    dye.applyDye = 1;
    dye.dyeRChannel = red;
    dye.dyeGChannel = green;
    dye.dyeBChannel = blue;
    return OscuraSetFluorescenceDye(&dye);
}
