// Lumiqo's start over the real camera library with the default simulated camera,
// when the capture folder's first picture cannot be shown: the window and the live
// view do not wait for that picture, nothing is said about it at the start, and the
// user who opens it is told which file and why, in plain words. A process of its
// own for each start (see the test list): the library reads its capture folder once.
#include "MainFrame.h"
#include "ManageView.h"
#include "ThumbnailBar.h"
#include "ThumbnailListCtrl.h"
#include "VantiroApp.h"

#include "app/ShellFrame.h"
#include "app/ShellMessages.h"
#include "panels/PanelsInstall.h"
#include "tools/ToolsInstall.h"

#include "Oscura.h"
#include "engine/ImageEngine.h"
#include "platform/Settings.h"
#include "sdk/SimControl.h"
#include "skin/SkinFrameControls.h"
#include "testsupport/CraftedPictures.h"
#include "testsupport/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

namespace {

bool Playing()
{
    CameraMgrParameter mgr;
    OscuraGetMgrParameter(&mgr);
    return mgr.runState == RUN_STATE_PLAYING;
}

// The program's panels and tools installed afresh, nothing said yet, and the
// decode of the capture folder's first picture held until the test lets it go.
void PrepareStartWithTheFirstPictureHeld()
{
    ClearShellCreationHooks();
    InstallLumiqoPanels();
    InstallLumiqoTools();
    testsupport::Ui().Clear();
    CThumbnailBar::HoldStartPictureDecode(true);
}

TEST(StartPicture, AFirstPictureThatDoesNotOpenNeitherHoldsNorStopsTheStartAndIsExplainedWhenOpened)
{
    sdksim::ResetAll();
    const QString folder = testsupport::TempRoot() + QStringLiteral("/captures/");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Sorted by name: the damaged TIFF (no rows) comes first, then a small file
    // claiming a picture of 1.6 gigapixels, one too wide, then a picture that opens.
    ASSERT_TRUE(crafted::WriteFile(folder + "a.tif", crafted::TiffHeaderOnly(64, 0, 8, 1)));
    ASSERT_TRUE(crafted::WriteFile(folder + "b.png", crafted::PngHeaderOnly(40000, 40000, 8, 2)));
    // Two million pixels in one row: wider than the decoders take.
    ASSERT_TRUE(crafted::WriteFile(folder + "b2.pgm", QByteArray("P5\n2000000 1\n255\n") + QByteArray(64, '\0')));
    QImage fine(32, 24, QImage::Format_RGB888);
    fine.fill(QColor(40, 120, 200));
    ASSERT_TRUE(fine.save(folder + "c.png", "PNG"));
    CreateSettings()->setValue(settingskey::ParamMgr + QLatin1Char('/') + settingskey::CapturePath, folder);

    // The first picture's decode is held: the start must come through without it.
    PrepareStartWithTheFirstPictureHeld();
    {
        CVantiroApp app;
        ASSERT_TRUE(app.InitInstance({}));
        CMainFrame* frame = app.GetMainWnd();
        ASSERT_NE(frame, nullptr);
        CThumbnailBar* bar = frame->ThumbnailBar();
        EXPECT_TRUE(bar->IsStartPicturePending()) << "the start did not decode the first picture itself";
        EXPECT_TRUE(testsupport::WaitUntil(Playing)) << "the live view runs meanwhile";

        CThumbnailBar::HoldStartPictureDecode(false);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return !bar->IsStartPicturePending(); }));
        ASSERT_TRUE(testsupport::WaitUntil([&] { return bar->List()->PendingThumbnails() == 0; }));
        testsupport::PumpEvents(50);
        EXPECT_TRUE(testsupport::Ui().MessageTexts().isEmpty()) << testsupport::Ui().MessageTexts().join(" | ").toStdString();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_TRUE(Playing()) << "the live view goes on";
        EXPECT_TRUE(frame->m_strOpenedPath.isEmpty()) << "no picture to show on the picture tabs";

        // The user opens each from the strip on the Browse tab.
        frame->GetManageView()->SelectTab(TAB_BROWSE);
        testsupport::PumpEvents(20);
        const struct {
            int item;
            const char* name;
            const char* cause;
        } picks[] = {{0, "a.tif", "damaged"},
                     {1, "b.png", "too large to open (40000 x 40000 pixels)"},
                     {2, "b2.pgm", "damaged"}};
        for (const auto& p : picks) {
            SCOPED_TRACE(p.name);
            testsupport::Ui().Clear();
            QTest::mouseClick(bar->List()->viewport(), Qt::LeftButton, {}, bar->List()->GetPictureRect(p.item).center());
            testsupport::PumpEvents(20);
            const QStringList told = testsupport::Ui().MessageTexts();
            ASSERT_EQ(told.size(), 1) << told.join(" | ").toStdString();
            EXPECT_TRUE(told[0].contains(QDir::toNativeSeparators(folder + p.name))) << told[0].toStdString();
            EXPECT_TRUE(told[0].contains(QLatin1String(p.cause))) << told[0].toStdString();
            for (const char* library : {"OpenCV", "Assertion", "cv::", "CV_IO", "Magick", "TIFF"})
                EXPECT_FALSE(told[0].contains(QLatin1String(library))) << told[0].toStdString();
        }
        // The picture that opens opens.
        testsupport::Ui().Clear();
        QTest::mouseClick(bar->List()->viewport(), Qt::LeftButton, {}, bar->List()->GetPictureRect(3).center());
        testsupport::PumpEvents(20);
        EXPECT_TRUE(CImageEngine::GetInstance()->HasImage());
        EXPECT_TRUE(testsupport::Ui().MessageTexts().isEmpty());

        frame->close();
        app.ExitInstance();
    }
    ClearShellCreationHooks();
}

// A first picture that opens, decoded after the live view started: the live view
// keeps its measuring canvas, and the Browse tab shows the picture, as when the
// picture opened before the live view.
TEST(StartPicture, AFirstPictureDecodedAfterTheLiveViewStartedIsShownOnTheBrowseTab)
{
    sdksim::ResetAll();
    const QString folder = testsupport::TempRoot() + QStringLiteral("/second/");
    ASSERT_TRUE(QDir().mkpath(folder));
    QImage picture(30, 20, QImage::Format_RGB888);
    picture.fill(QColor(200, 100, 50));
    ASSERT_TRUE(picture.save(folder + "first.png", "PNG"));
    CreateSettings()->setValue(settingskey::ParamMgr + QLatin1Char('/') + settingskey::CapturePath, folder);
    CameraMgrParameter mgr;
    OscuraGetMgrParameter(&mgr);
    CaptureConfig capture = mgr.capture;
    capture.path = folder;
    OscuraSetCameraCaptureConfig(&capture);

    PrepareStartWithTheFirstPictureHeld();
    {
        CVantiroApp app;
        ASSERT_TRUE(app.InitInstance({}));
        CMainFrame* frame = app.GetMainWnd();
        CThumbnailBar* bar = frame->ThumbnailBar();
        ASSERT_TRUE(testsupport::WaitUntil(Playing));
        CThumbnailBar::HoldStartPictureDecode(false);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return !bar->IsStartPicturePending(); }));
        testsupport::PumpEvents(20);
        EXPECT_TRUE(Playing());
        EXPECT_TRUE(testsupport::Ui().MessageTexts().isEmpty());

        frame->GetManageView()->SelectTab(TAB_BROWSE);
        testsupport::PumpEvents(20);
        ImageFileInfo info;
        CImageEngine::GetInstance()->GetImageFileInfo(info);
        EXPECT_EQ(info.path, folder + "first.png");
        EXPECT_EQ(info.width, 30);

        frame->close();
        app.ExitInstance();
    }
    ClearShellCreationHooks();
}

} // namespace
