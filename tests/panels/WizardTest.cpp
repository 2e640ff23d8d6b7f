// The white balance wizard over the scripted library: its steps with the library's
// white balance answers, and every way out, which the Main Control panel hears of
// and which it answers by destroying the window.
#include "CameraControlPanel.h"
#include "WhiteBalanceWizardDlg.h"
#include "PanelsFixture.h"
#include "app/CapturePageHost.h"

#include "app/LiveMessages.h"

#include "skin/SkinButton.h"

#include <QPointer>
#include <QTest>

using namespace testsupport;

namespace {

// The wizard is opened through the Main Control panel, not built directly, so the panel owns it
// and takes part in closing it. The tests then press its two buttons through OnOK and OnCancel and
// follow the step, the texts and the library calls.
class WizardTest : public PanelsTest {
protected:
    void SetUp() override
    {
        PanelsTest::SetUp();
        PlayDriverCamera();
        MakeFrame();
        panel = dynamic_cast<CCameraControlPanel*>(frame->Links().mainControl);
        ASSERT_NE(panel, nullptr);
        panel->OnWbWizard();
        wizard = qobject_cast<CWhiteBalanceWizardDlg*>(panel->Wizard());
        ASSERT_NE(wizard, nullptr) << "the WB Wizard button opens the wizard";
        // From here the wizard's own calls start at index 0, which the checks on the order of the
        // reset rely on.
        fakeoscura::ClearCalls();
    }
    QString OkText() const { return wizard->OkButton()->text(); }
    QString CancelText() const { return wizard->CancelButton()->text(); }
    // Asks for the button's own hidden flag; isVisible would also be false whenever the window
    // around it is hidden.
    bool CancelShown() const { return !wizard->CancelButton()->isHidden(); }

    CCameraControlPanel* panel = nullptr;
    // Turns null by itself when the panel destroys the window, so the tests can wait for that
    // without touching a dead pointer.
    QPointer<CWhiteBalanceWizardDlg> wizard;
};

TEST_F(WizardTest, StepsFollowTheWhiteBalanceAnswers)
{
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_EQ(wizard->windowTitle(), QStringLiteral("White Balance Wizard"));
    EXPECT_TRUE(wizard->Text().startsWith(QStringLiteral("This wizard is for getting proper white balance.")));
    EXPECT_EQ(OkText(), QStringLiteral("Initialize settings and continue"));
    EXPECT_EQ(CancelText(), QStringLiteral("Cancel"));

    wizard->OnOK(); // 0 -> 1: reset with auto exposure, panels refreshed
    EXPECT_EQ(wizard->Step(), 1);
    const auto names = fakeoscura::CallNames();
    // Guards the fixed indexes 0 to 2 used below. The reset must come first, since the exposure
    // settings made before it could be overwritten by the defaults.
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(fakeoscura::Calls()[0].name, "OscuraParameterDefault");
    EXPECT_EQ(fakeoscura::Calls()[0].args, QStringList{"0"});
    EXPECT_EQ(fakeoscura::Calls()[1].name, "OscuraSetAeState");
    EXPECT_EQ(fakeoscura::Calls()[1].args, QStringList{"1"});
    EXPECT_EQ(fakeoscura::Calls()[2].name, "OscuraSetAELock");
    EXPECT_EQ(fakeoscura::Calls()[2].args, QStringList{"0"});
    // The search starts at index 3, behind the three reset calls, so only a refresh that follows
    // them counts.
    EXPECT_GT(fakeoscura::IndexOf("OscuraRegisterpixel", 3), 2) << "the page's panels re-read the camera";
    EXPECT_TRUE(wizard->Text().startsWith(QStringLiteral("Microscope settings")));
    EXPECT_EQ(OkText(), QStringLiteral("Next"));
    EXPECT_FALSE(CancelShown());

    wizard->OnOK(); // 1 -> 2
    EXPECT_EQ(wizard->Step(), 2);
    EXPECT_EQ(OkText(), QStringLiteral("Get white balance"));

    // A failure offers manual exposure and a retry.
    fakeoscura::QueueResults("OscuraSetAWBState", {0, 0, 1});
    fakeoscura::ClearCalls();
    wizard->OnOK();
    EXPECT_EQ(wizard->Step(), 4);
    EXPECT_EQ(fakeoscura::CountOf("OscuraSetAWBState"), 1);
    EXPECT_GT(fakeoscura::IndexOf("OscuraRegisterpixel"), fakeoscura::IndexOf("OscuraSetAWBState"))
        << "the new gains are shown after the attempt";
    EXPECT_TRUE(wizard->Text().startsWith(QStringLiteral("White balance failed due to overexposure.")));
    EXPECT_EQ(OkText(), QStringLiteral("Set exposure manually"));
    EXPECT_EQ(CancelText(), QStringLiteral("Retry"));
    EXPECT_TRUE(CancelShown());

    // The second button has two meanings: in step 4 it returns to step 2, elsewhere it asks for
    // the close.
    wizard->OnCancel(); // Retry: back to 2
    EXPECT_EQ(wizard->Step(), 2);
    EXPECT_FALSE(CancelShown());
    EXPECT_TRUE(wizard->Text().startsWith(QStringLiteral("Move slide to blank area")));

    wizard->OnOK(); // fails again
    EXPECT_EQ(wizard->Step(), 4);
    wizard->OnOK(); // manual exposure
    EXPECT_EQ(wizard->Step(), 5);
    EXPECT_EQ(wizard->Text(), QStringLiteral("Please set exposure manually, then get white balance again."));
    EXPECT_EQ(OkText(), QStringLiteral("Get white balance"));
    fakeoscura::ClearCalls();
    wizard->OnOK(); // succeeds from 5: once
    EXPECT_EQ(wizard->Step(), 3);
    EXPECT_EQ(fakeoscura::CountOf("OscuraSetAWBState"), 1);
    EXPECT_EQ(wizard->Text(), QStringLiteral("White balance succeeded."));
    EXPECT_EQ(OkText(), QStringLiteral("Finish"));
}

TEST_F(WizardTest, SuccessFromTheFirstAttemptAsksTwiceThenFinishCloses)
{
    wizard->OnOK();
    wizard->OnOK();
    fakeoscura::ClearCalls();
    wizard->OnOK();
    EXPECT_EQ(wizard->Step(), 3);
    // From step 2 a success is asked for a second time before it counts, while a failure stops
    // after one call and an attempt from step 5 asks just once.
    EXPECT_EQ(fakeoscura::CountOf("OscuraSetAWBState"), 2);

    MessageSpy spy(panel->GetSafeHwnd());
    wizard->OnOK(); // Finish
    EXPECT_EQ(spy.Count(WM_WB_WIZARD_CLOSED), 1);
    EXPECT_TRUE(wizard->isVisible()) << "the wizard never closes itself";
    // The close message is posted, so the panel acts on it only when events are processed, which
    // the wait does.
    ASSERT_TRUE(WaitUntil([&] { return wizard.isNull(); })) << "the Main Control panel destroys it";
    EXPECT_EQ(panel->Wizard(), nullptr);
}

TEST_F(WizardTest, EnterEscAndTheCloseBoxPostTheClose)
{
    MessageSpy spy(panel->GetSafeHwnd());
    QTest::keyClick(wizard, Qt::Key_Return); // Enter acts as button 1
    EXPECT_EQ(wizard->Step(), 1);
    EXPECT_EQ(spy.Count(WM_WB_WIZARD_CLOSED), 0);

    QTest::keyClick(wizard, Qt::Key_Escape); // Esc outside step 4 closes
    EXPECT_EQ(spy.Count(WM_WB_WIZARD_CLOSED), 1);
    EXPECT_TRUE(wizard->isVisible()) << "Esc never hides the window itself";

    // In step 4 Esc is Retry; the close box still closes.
    wizard->OnOK();
    fakeoscura::QueueResults("OscuraSetAWBState", {0});
    wizard->OnOK();
    ASSERT_EQ(wizard->Step(), 4);
    // Drops the close counted earlier, so the zero below speaks for this Esc alone.
    spy.Clear();
    QTest::keyClick(wizard, Qt::Key_Escape);
    EXPECT_EQ(wizard->Step(), 2);
    EXPECT_EQ(spy.Count(WM_WB_WIZARD_CLOSED), 0);
    fakeoscura::QueueResults("OscuraSetAWBState", {0});
    wizard->OnOK();
    ASSERT_EQ(wizard->Step(), 4);
    wizard->close();
    EXPECT_EQ(spy.Count(WM_WB_WIZARD_CLOSED), 1);
    EXPECT_TRUE(wizard->isVisible());

    // The old window must be gone first: while it exists, the button only shows it again at its
    // old step.
    ASSERT_TRUE(WaitUntil([&] { return wizard.isNull(); }));
    // A new opening starts again at step 0.
    panel->OnWbWizard();
    auto* again = qobject_cast<CWhiteBalanceWizardDlg*>(panel->Wizard());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Step(), 0);
}

TEST_F(WizardTest, ASecondClickOnlyShowsTheOpenWizard)
{
    // Leaving step 0 makes the difference visible: a newly made wizard would be at step 0, the old
    // one is still at step 1.
    wizard->OnOK();
    wizard->hide();
    panel->OnWbWizard();
    EXPECT_EQ(panel->Wizard(), wizard.data());
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_EQ(wizard->Step(), 1);
}

} // namespace
