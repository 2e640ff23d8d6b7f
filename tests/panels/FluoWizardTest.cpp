// The fluorescence wizard over the real camera library with a simulated model 25:
// it takes the live video over while open, runs a guide step and hands the video
// back on every way of closing; and its step report.
#include "FluoWizardDlg.h"
#include "LiveRoadFixture.h"

#include "skin/SkinButton.h"
#include "skin/SkinMessages.h"
#include "skin/SkinSlider.h"

#include <QTest>
#include <cstdlib>

using namespace testsupport;

namespace {

TEST(FluoGuideReport, ExposureInSecondsAndGainInDecibels)
{
    struct Case {
        std::int64_t exposureUs;
        int gain;
        const char* text;
    };
    const Case cases[] = {
        {250000, 0, "\r\n\r\nFluorescence Wizard\r\nExposure:0.25S\r\nGain:6.000dB"},
        {1500000, 100, "\r\n\r\nFluorescence Wizard\r\nExposure:1.50S\r\nGain:9.510dB"},
        {33000, 1, "\r\n\r\nFluorescence Wizard\r\nExposure:0.03S\r\nGain:6.035dB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FluoGuideReport(QStringLiteral("Fluorescence Wizard"), c.exposureUs, c.gain), QString::fromLatin1(c.text));
}

class FluoWizardTest : public LiveRoadTest {
protected:
    void SetUp() override
    {
        ::setenv("LUMIQO_SIM_CAMERAS", "sensilo:25", 1);
        sdksim::ResetAll();
        ::unsetenv("LUMIQO_SIM_CAMERAS");
        OscuReflashCamera();
        LiveRoadTest::SetUp();
        MakeFrame();
        ASSERT_NE(Panel(), nullptr);
        Panel()->OnPlay();
        ASSERT_TRUE(Playing());
        ASSERT_TRUE(WaitUntil([&] { return PreviewSurface()->PresentedCount() >= 2; }, 10000));
    }
    CLiveDrawSurface* PreviewSurface() const { return Preview()->DrawSurface(); }
    static CLiveDrawSurface* VideoOf(const CFluoWizardDlg& wizard)
    {
        return qobject_cast<CLiveDrawSurface*>(wizard.VideoArea());
    }
    // Frames reach `to` and no longer reach `from`.
    static void ExpectVideoMoved(CLiveDrawSurface* from, CLiveDrawSurface* to)
    {
        const long start = to->PresentedCount();
        ASSERT_TRUE(WaitUntil([&] { return to->PresentedCount() >= start + 3; }, 10000));
        const long stopped = from->PresentedCount();
        const long reached = to->PresentedCount();
        ASSERT_TRUE(WaitUntil([&] { return to->PresentedCount() >= reached + 3; }, 10000));
        EXPECT_EQ(from->PresentedCount(), stopped);
    }
};

TEST_F(FluoWizardTest, VideoGoesToTheWizardUntilFinishAndTheStepReportsExposureAndGain)
{
    CFluoWizardDlg wizard(frame.get(), frame->CapturePageHost());
    wizard.show();
    CLiveDrawSurface* video = VideoOf(wizard);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(wizard.GetDlgItem(CFluoWizardDlg::IDC_VIDEO), video);
    ExpectVideoMoved(PreviewSurface(), video);
    EXPECT_EQ(video->CurrentFrame().size(), video->size()) << "the library draws at the video area's size";
    EXPECT_TRUE(wizard.Button(CFluoWizardDlg::IDC_SPEED_UP)->isEnabled()) << "model 25 can speed up";
    EXPECT_TRUE(wizard.Button(CFluoWizardDlg::IDC_IMAGING)->isEnabled());
    EXPECT_FALSE(wizard.Button(CFluoWizardDlg::IDC_OPTIMIZE)->isEnabled());

    // Imaging: the library's grab thread reports the end of the step.
    QTest::mouseClick(wizard.Button(CFluoWizardDlg::IDC_IMAGING), Qt::LeftButton, {},
                      wizard.Button(CFluoWizardDlg::IDC_IMAGING)->rect().center());
    EXPECT_EQ(wizard.GuideStep(), 1);
    ASSERT_TRUE(WaitUntil([&] { return wizard.InfoText().contains(QStringLiteral("Exposure:")); }, 15000));
    CameraParameter param;
    OscuraGetCurParameter(&param);
    EXPECT_EQ(wizard.InfoText(), FluoGuideReport(QStringLiteral("Fluorescence Wizard"), param.exposureTime, param.analogGain));
    EXPECT_TRUE(wizard.Button(CFluoWizardDlg::IDC_OPTIMIZE)->isEnabled());

    QTest::mouseClick(wizard.Button(CFluoWizardDlg::IDC_FINISH), Qt::LeftButton, {},
                      wizard.Button(CFluoWizardDlg::IDC_FINISH)->rect().center());
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    ExpectVideoMoved(video, PreviewSurface());
}

TEST_F(FluoWizardTest, EscapeHandsTheVideoBackToo)
{
    auto wizard = std::make_unique<CFluoWizardDlg>(frame.get(), frame->CapturePageHost());
    wizard->show();
    CLiveDrawSurface* video = VideoOf(*wizard);
    ExpectVideoMoved(PreviewSurface(), video);

    // The dye slider sends at once.
    CameraMgrParameter mgr;
    OscuraGetMgrParameter(&mgr);
    const int hue = mgr.dye.dyeColorIndex == 0 ? 1 : 0;
    wizard->DyeSlider()->SetPos(hue);
    SendMessage(wizard->GetSafeHwnd(), WM_SKINSLIDER_MOVED, CFluoWizardDlg::IDC_DYE_SLIDER, hue);
    OscuraGetMgrParameter(&mgr);
    EXPECT_EQ(mgr.dye.dyeColorIndex, hue);
    EXPECT_EQ(wizard->CurrentColorText(),
              QString::asprintf("RGB(%03d,%03d,%03d)", mgr.dye.dyeRChannel, mgr.dye.dyeGChannel, mgr.dye.dyeBChannel));

    QTest::keyClick(wizard.get(), Qt::Key_Escape);
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_EQ(wizard->result(), QDialog::Rejected);
    ExpectVideoMoved(video, PreviewSurface());
    wizard.reset();
    const long now = PreviewSurface()->PresentedCount();
    EXPECT_TRUE(WaitUntil([&] { return PreviewSurface()->PresentedCount() >= now + 3; }, 10000));
}

} // namespace
