// The composition panel in a real frame: the tools' creation hook seats it in the
// Image page's Advanced section, each button runs the fusion dialog in its mode, and
// closing the frame stops and joins a run of its worker.
#include "ImageComposePanel.h"
#include "ImageFusionDlg.h"
#include "ShellFixture.h"

#include "tools/ToolsInstall.h"

#include "app/PageHosts.h"

#include "skin/CollapsiblePanelDlg.h"
#include "skin/SkinCommon.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <opencv2/imgcodecs.hpp>

#include <atomic>
#include <thread>

using namespace testsupport;

// Checks the panel inside a frame built by the shell fixture, from its seat in the page to its
// share in closing down. The tools are installed before the frame is made, because their hook is
// what seats the panel, and Panel() then finds it through the Image page. Two tests look at the
// buttons and the dialogs they open. The third starts a stitch on the panel's runner and closes
// the frame while the worker is inside it.
class FusionPanelTest : public ShellTest {
protected:
    CImageComposePanel* Panel()
    {
        IImagePageHost* page = frame->ImagePageHost();
        // Null if there is no Image page or if the compose panel is of another type, so the tests
        // assert on the result before using it.
        return page ? dynamic_cast<CImageComposePanel*>(page->Panels().compose) : nullptr;
    }
};

TEST_F(FusionPanelTest, TheHookSeatsThePanelInTheAdvancedSection)
{
    InstallLumiqoTools();
    MakeFrame();
    CImageComposePanel* panel = Panel();
    ASSERT_NE(panel, nullptr);
    // The section must be the panel's direct parent; a widget in between would make this cast
    // null.
    auto* section = qobject_cast<CCollapsiblePanelDlg*>(panel->parentWidget());
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->GetSectionId(), static_cast<int>(IImagePageHost::SECTION_COMPOSE));
    for (const auto& [id, text] : {std::pair{1193, "Extend DoF"}, std::pair{1435, "Stitching"}, std::pair{1336, "HDR"}}) {
        auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(panel, id));
        ASSERT_NE(button, nullptr) << id;
        EXPECT_EQ(button->text(), QLatin1String(text));
        EXPECT_TRUE(button->isEnabled());
    }
}

TEST_F(FusionPanelTest, EachButtonRunsTheFusionDialogInItsMode)
{
    InstallLumiqoTools();
    MakeFrame();
    CImageComposePanel* panel = Panel();
    ASSERT_NE(panel, nullptr);
    const struct {
        int id;
        int mode;
        const char* title;
    } rows[] = {{1193, FUSION_MODE_EDOF, "Extend DoF"}, {1435, FUSION_MODE_STITCH, "Stitching"}, {1336, FUSION_MODE_HDR, "HDR"}};
    for (const auto& row : rows) {
        // These values stay as they are if no fusion dialog comes up, and the checks after the
        // click then fail.
        int mode = -1;
        QString title;
        // Queued before the click, because the click does not return until the modal dialog
        // closes. The timer fires inside the dialog's own event loop, and reject() ends that loop.
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<CImageFusionDlg*>(QApplication::activeModalWidget());
            if (!dlg) return;
            mode = dlg->GetMode();
            title = dlg->windowTitle();
            dlg->reject();
        });
        qobject_cast<QAbstractButton*>(GetDlgItem(panel, row.id))->click();
        EXPECT_EQ(mode, row.mode) << row.id;
        EXPECT_EQ(title, QLatin1String(row.title));
    }
}

TEST_F(FusionPanelTest, ClosingTheFrameStopsAndJoinsARunningStitch)
{
    const QString folder = TempRoot() + QStringLiteral("/Tiles");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Flat tiles will do, since the stitch function is replaced below and does not look at them.
    for (const char* name : {"a.png", "b.png"})
        ASSERT_TRUE(cv::imwrite((folder + "/" + name).toStdString(), cv::Mat(12, 16, CV_8UC3, cv::Scalar(40, 80, 120))));
    fakeoscura::MgrParameter().capture.path = folder;
    InstallLumiqoTools();
    MakeFrame();
    CImageComposePanel* panel = Panel();
    ASSERT_NE(panel, nullptr);
    // Atomic because the worker writes them while the test thread reads them.
    std::atomic<bool> started{false}, sawCancel{false};
    // Returns only once cancel is set, so the run cannot finish by itself and is sure to be still
    // going when the frame closes.
    panel->SetStitchFunction([&](int, int, const char* const*, const char*, MoStitchControl* control) {
        started = true;
        while (!control->cancel) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        sawCancel = true;
        return MO_ERR_CANCELLED;
    });
    panel->SetClock([] { return QDateTime(QDate(2026, 12, 17), QTime(9, 45, 30)); });

    // The dialog shares the panel's runner, so closing the frame reaches the run that this dialog
    // starts.
    CImageFusionDlg dlg(frame.get(), panel->Runner(), [] { return QDateTime(QDate(2026, 12, 17), QTime(9, 45, 30)); });
    dlg.SetMode(FUSION_MODE_STITCH);
    dlg.OnInitDialog();
    dlg.OnAddAll();
    dlg.OnFusion();
    // Waits until the worker is inside the stitch; closing earlier could miss the running case.
    ASSERT_TRUE(WaitUntil([&] { return started.load(); }));
    EXPECT_TRUE(panel->Runner()->IsRunning());

    EXPECT_TRUE(frame->close());
    // Joined before the close returned.
    EXPECT_TRUE(sawCancel);
    EXPECT_FALSE(panel->Runner()->IsRunning());
    // The name is built from the clock's stamp, so this is the file a finished run would have
    // left.
    EXPECT_FALSE(QFile::exists(folder + "/stitch_1217094530.png"));
    // The worker's last word still reaches the dialog, which ends its run.
    ASSERT_TRUE(WaitUntil([&] { return !dlg.IsBusy(); }));
    EXPECT_EQ(dlg.StateText(), QStringLiteral("Fusion cancelled, nothing was written."));
}
