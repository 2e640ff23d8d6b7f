// The camera library through its exported functions over the simulated cameras,
// as the main program drives it: a camera set per test, a drawing surface in a
// window that receives the library's messages, and captures waited for by their
// messages. One process runs the tests in turn; the library closes at its end.
#pragma once

#include "LiveSurfaces.h"
#include "Oscura.h"

#include "sdk/SimControl.h"
#include "testsupport/TestSupport.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <string>

class LibraryRoad : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes `cameras` (entries as in LUMIQO_SIM_CAMERAS) the camera set and opens
    // the one the library finds first; true when one is open.
    bool FindCamera(const std::string& cameras);
    // Starts the live picture at the current preview index; true once frames arrive.
    bool Stream();
    bool FramesArrive(int more = 2);

    static CameraMgrParameter Mgr();
    static CameraParameter Params();
    // Colours the live frames with a dye of these channel strengths (0..255).
    static int ApplyDye(int red, int green, int blue);

    // A capture request for pictures named `name` of `type` in `folder`, reported
    // to the test's window.
    CaptureConfig Request(const QString& folder, const QString& name, int type);
    // Runs a still capture of one picture and waits for its end; the names the
    // library listed, in order.
    QStringList CaptureOne(const CaptureConfig& config);

    ParentWindow parent;
    SurfaceWidget surface{&parent, 320, 240};
    testsupport::MessageSpy spy{parent.GetSafeHwnd()};
};
