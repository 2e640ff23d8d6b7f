// Every panel, page, bar and dialog of the program, as the user opens them with the
// default simulated camera: each label, check box, radio button and button shows
// its whole text in the system's Liberation Sans, each duration field its largest
// number, and nothing reaches outside its window; the Main Control panel's
// "Default Setting" face covers its whole button.
#include "AboutBoxDlg.h"
#include "CameraControlPanel.h"
#include "ContinuousShotDlg.h"
#include "FluoCombinePanel.h"
#include "FluoModePanel.h"
#include "FluoWizardDlg.h"
#include "ImageFusionDlg.h"
#include "LayerNameDlg.h"
#include "LevelsDlg.h"
#include "LiveRoadFixture.h"
#include "PrintLayoutDlg.h"
#include "RulerPropertiesDlg.h"
#include "VideoConfigDlg.h"
#include "WhiteBalanceWizardDlg.h"
#include "tools/ToolsInstall.h"

#include "app/ShellEngine.h"

#include "engine/ImageEngine.h"
#include "skin/SkinButton.h"

#include "platform/SkinResources.h"
#include "testsupport/TextFit.h"

#include <QApplication>
#include <QFontInfo>

using namespace testsupport;

namespace {

class ControlTextsTest : public LiveRoadTest {
protected:
    void SetUp() override
    {
        LiveRoadTest::SetUp();
        InstallLumiqoTools();
        MakeFrame(1366, 768);
    }
    // The dye lists hold catalogue names wider than their panels; every other
    // combo shows its items whole.
    static bool IsDyeList(const CSkinComboBox* combo)
    {
        const QWidget* parent = combo->parentWidget();
        if (const auto* mode = qobject_cast<const CFluoModePanel*>(parent)) return mode->DyeList() == combo;
        if (const auto* combine = qobject_cast<const CFluoCombinePanel*>(parent)) return combine->DyeList() == combo;
        return false;
    }
    static void ExpectAllFit(const QWidget* root, const char* what)
    {
        const QStringList faults = ClippedTextControls(root, &IsDyeList);
        EXPECT_TRUE(faults.isEmpty()) << what << ":\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
    }
};

TEST_F(ControlTextsTest, TheTemplatesFontIsTheSystemsLiberationSans)
{
    const QFont font = frame->Links().mainControl ? dynamic_cast<QWidget*>(frame->Links().mainControl)->font() : QFont();
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Liberation Sans")) << "fonts-liberation is installed";
}

TEST_F(ControlTextsTest, EveryWindowOfTheFrameShowsItsWholeTexts)
{
    // The frame with its pages, panels, bars and the floating tool windows.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top != frame.get() && top->parentWidget() == nullptr && top->objectName().isEmpty()) continue;
        ExpectAllFit(top, qPrintable(top->objectName()));
    }
}

TEST_F(ControlTextsTest, EveryDialogShowsItsWholeTexts)
{
    {
        CAboutBoxDlg about(frame.get());
        ExpectAllFit(&about, "About box");
    }
    {
        CContinuousShotDlg series(frame.get());
        ExpectAllFit(&series, "series");
    }
    {
        CVideoConfigDlg video({}, frame.get());
        ExpectAllFit(&video, "recording");
    }
    {
        CWhiteBalanceWizardDlg wb(frame->GetSafeHwnd(), frame->CapturePageHost(), frame.get());
        ExpectAllFit(&wb, "white balance wizard");
    }
    {
        CFluoWizardDlg wizard(frame.get(), frame->CapturePageHost());
        ExpectAllFit(&wizard, "fluorescence wizard");
    }
    {
        CLevelsDlg levels(frame.get());
        ExpectAllFit(&levels, "levels");
    }
    {
        CLayerNameDlg name(frame.get());
        ExpectAllFit(&name, "layer name");
    }
    {
        CRulerPropertiesDlg ruler(frame.get(), frame.get());
        ExpectAllFit(&ruler, "ruler properties");
    }
    {
        CPrintLayoutDlg print(frame.get(), *CImageEngine::GetInstance(), frame.get());
        ExpectAllFit(&print, "print layout");
    }
    {
        auto runner = std::make_shared<CFusionRunner>();
        CImageFusionDlg fusion(frame.get(), runner, [] { return QDateTime::currentDateTime(); }, frame.get());
        fusion.OnInitDialog();
        ExpectAllFit(&fusion, "fusion");
        runner->StopAndJoin();
    }
}

TEST_F(ControlTextsTest, DefaultSettingFaceCoversTheWholeButton)
{
    auto* panel = dynamic_cast<CCameraControlPanel*>(frame->Links().mainControl);
    ASSERT_NE(panel, nullptr);
    auto* button = qobject_cast<CSkinButton*>(panel->GetDlgItem(CCameraControlPanel::IDC_DEFAULT));
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(button->text(), QStringLiteral("Default Setting"));
    const QImage art = LoadSkinBitmap(677);
    ASSERT_FALSE(art.isNull());
    ASSERT_GT(button->width(), art.width()) << "the template makes the button wider than its art";

    // Over the whole button, right edge included, the face shows instead of the
    // panel's background (text aside: rows near the top and bottom are probed).
    const QRect place = button->geometry();
    const QImage shown = panel->grab(place).toImage();
    button->hide();
    const QImage bare = panel->grab(place).toImage();
    button->show();
    ASSERT_EQ(shown.size(), bare.size());
    for (int x : {2, art.width() / 2, art.width() + 2, place.width() * 3 / 4, place.width() - 3}) {
        for (int y : {3, place.height() - 4}) {
            EXPECT_GT(ColorDistance(PixelAt(shown, x, y), PixelAt(bare, x, y)), 8)
                << "the panel shows through at " << x << "," << y << " of " << place.width() << "x" << place.height();
        }
    }
}

} // namespace
