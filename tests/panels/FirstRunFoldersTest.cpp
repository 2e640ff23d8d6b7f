// The first run in a fresh home, started from another folder, over the real camera
// library: every folder the user is offered is the Pictures folder (made when it is
// missing), never the folder the program was started from. A process of its own:
// the library takes its own default folder once, when it is first called.
#include "CaptureSavePanel.h"
#include "CapturePage.h"
#include "MainFrame.h"
#include "ManageView.h"
#include "ThumbnailBar.h"
#include "ThumbnailListCtrl.h"
#include "VantiroApp.h"

#include "app/ShellFrame.h"
#include "panels/PanelsInstall.h"
#include "tools/ToolsInstall.h"

#include "Oscura.h"
#include "sdk/SimControl.h"
#include "skin/SkinEdit.h"
#include "testsupport/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(FirstRun, EveryDefaultFolderIsThePicturesFolderNotTheStartFolder)
{
    ::setenv("LUMIQO_SIM_CAMERAS", "none", 1);
    sdksim::ResetAll();
    const QString pictures = testsupport::HomeFolder() + QStringLiteral("/Pictures/");
    ASSERT_TRUE(QDir(pictures).removeRecursively());
    QTemporaryDir startedFrom;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(startedFrom.path()));

    ClearShellCreationHooks();
    InstallLumiqoPanels();
    InstallLumiqoTools();
    {
        CVantiroApp app;
        ASSERT_TRUE(app.InitInstance({}));
        testsupport::PumpEvents(50);
        CMainFrame* frame = app.GetMainWnd();
        ASSERT_NE(frame, nullptr);

        EXPECT_TRUE(QDir(pictures).exists()) << "the Pictures folder is made on the first run";
        auto* page = qobject_cast<CCapturePage*>(frame->GetManageView()->CapturePage());
        auto* fileSave = dynamic_cast<CCaptureSavePanel*>(page->Panels().fileSave.window);
        ASSERT_NE(fileSave, nullptr);
        EXPECT_EQ(fileSave->PathEdit()->text(), pictures) << "the File Save panel's capture folder";
        ASSERT_NE(frame->Links().imageFolderPanel, nullptr);
        EXPECT_EQ(frame->Links().imageFolderPanel->GetFolderText(), pictures) << "the Browse page's folder";
        EXPECT_EQ(frame->ThumbnailBar()->List()->GetFolder(), pictures) << "the strip shows the Pictures folder";
        CameraMgrParameter mgr;
        OscuraGetMgrParameter(&mgr);
        EXPECT_EQ(mgr.capture.path, pictures) << "captures go to the Pictures folder";

        frame->close();
        app.ExitInstance();
    }
    QDir::setCurrent(before);
    ::unsetenv("LUMIQO_SIM_CAMERAS");
    ClearShellCreationHooks();
}

} // namespace
