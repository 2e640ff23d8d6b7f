// The caption bar over the scripted library: its button layout, the camera choice
// and the refresh order, the window commands (move, maximise, minimise), the Help
// menu's document, updater and About box, and the measurement palette's place.
#include "CaptionBar.h"
#include "LivePreviewWnd.h"
#include "LiveToolBar.h"
#include "ManageView.h"
#include "NullCaptureSave.h"
#include "ShellFixture.h"
#include "XdgOpenStub.h"
#include "ZoomLabel.h"

#include "app/CapturePageHost.h"
#include "app/ShellMessages.h"

#include "platform/Paths.h"
#include "skin/SkinButton.h"
#include "skin/SkinComboBox.h"
#include "skin/SkinMenu.h"
#include "skin/SkinMessages.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTest>
#include <QScopeGuard>
#include <QTimer>

namespace {

using CaptionBarTest = ShellTest;
using testsupport::Ui;

// Close is 20 pixels square and ends at the right edge; the other two are 14 pixels square and
// start 40 and 60 pixels before it. The top is (height - 20) / 2 + 3, so a height of 24 gives 2 +
// 3 = 5 and a height of 20 gives 3.
TEST(CaptionButtonLayoutTest, CloseAtTheRightEdgeAndTheOthersTwentyPixelsApart)
{
    struct Row {
        int width, height;
        QRect close, maximize, minimize;
    } rows[] = {
        {600, 24, {580, 5, 20, 20}, {560, 5, 14, 14}, {540, 5, 14, 14}},
        // (11 - 20) / 2 truncates toward zero: -4 + 3.
        {600, 11, {580, -1, 20, 20}, {560, -1, 14, 14}, {540, -1, 14, 14}},
        {434, 20, {414, 3, 20, 20}, {394, 3, 14, 14}, {374, 3, 14, 14}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.height);
        const CaptionButtonLayout l = ComputeCaptionButtons(r.width, r.height);
        EXPECT_EQ(l.close, r.close);
        EXPECT_EQ(l.maximize, r.maximize);
        EXPECT_EQ(l.minimize, r.minimize);
    }
}

TEST_F(CaptionBarTest, TheBarLaysItsButtonsOutAndShowsTheEmblemWithoutATitle)
{
    CMainFrame& f = MakeFrame(1000, 700);
    CCaptionBar* bar = f.CaptionBar();
    // The expected places are computed from the bar's real size, so this test checks that the bar
    // applies the layout, while the numbers themselves are checked in the test above.
    const CaptionButtonLayout l = ComputeCaptionButtons(bar->width(), bar->height());
    EXPECT_EQ(bar->Button(CCaptionBar::IDC_CLOSE)->geometry(), l.close);
    EXPECT_EQ(bar->Button(CCaptionBar::IDC_MAXIMIZE)->geometry(), l.maximize);
    EXPECT_EQ(bar->Button(CCaptionBar::IDC_MINIMIZE)->geometry(), l.minimize);
    // QRect::right() is left + width - 1, so width() - 1 means that the button touches the edge of
    // the bar.
    EXPECT_EQ(bar->Button(CCaptionBar::IDC_CLOSE)->geometry().right(), bar->width() - 1);
    auto* emblem = bar->findChild<QLabel*>("emblem");
    ASSERT_NE(emblem, nullptr);
    EXPECT_FALSE(emblem->pixmap().isNull());
    for (QLabel* label : bar->findChildren<QLabel*>()) EXPECT_NE(label->text(), AppTitle());
    // Fatal on purpose, because the three items are then read by index.
    ASSERT_EQ(bar->HelpMenu()->ItemCount(), 3);
    const QList<QAction*> items = bar->HelpMenu()->actions();
    EXPECT_EQ(CSkinMenu::CommandId(items[0]), CCaptionBar::ID_HELP_DOCUMENT);
    EXPECT_EQ(CSkinMenu::CommandId(items[1]), CCaptionBar::ID_FILE_UPDATE);
    EXPECT_EQ(CSkinMenu::CommandId(items[2]), CCaptionBar::ID_APP_ABOUT);
    EXPECT_EQ(QString::fromUtf16(bar->HelpMenu()->ItemRecord(items[2])->text), QStringLiteral("About Lumiqo"));
}

// --- Camera choice ------------------------------------------------------------------------

struct OrderedControl : ICameraControlRole {
    explicit OrderedControl(QStringList& log) : order(log) {}
    void TogglePreview() override {}
    void UpdateControlStates() override { order << "UpdateControlStates"; }
    void FillResolutionLists() override { order << "FillResolutionLists"; }
    void UpdateWhiteBalanceState() override {}
    void ToggleHorizontalFlip() override {}
    void ToggleVerticalFlip() override {}
    void CropFromToolBar() override {}
    void RestoreFromToolBar() override {}
    BOOL IsCropped() const override { return FALSE; }
    // A reference, so the list must be declared before the recorder and outlive it.
    QStringList& order;
};

// NullCaptureSave supplies the rest of the interface; just the button refresh is recorded here.
struct OrderedFileSave : NullCaptureSave {
    explicit OrderedFileSave(QStringList& log) : order(log) {}
    void UpdateButtonStates() override { order << "FileSave.UpdateButtonStates"; }
    QStringList& order;
};

struct OrderedPreviewControl : IPreviewControlRole {
    explicit OrderedPreviewControl(QStringList& log) : order(log) {}
    // The entry carries a prefix because the main control has a method of the same name, and the
    // two must be told apart in the list.
    void UpdateControlStates() override { order << "PreviewControl.UpdateControlStates"; }
    void SetPlayCaption(const QString&) override {}
    void ShowCounterLabel(BOOL) override {}
    void SetCounterText(const QString&) override {}
    void ShowFrameRateLabels(BOOL) override {}
    void EnableCaptureButton(BOOL) override {}
    QStringList& order;
};

TEST_F(CaptionBarTest, ACameraChoiceOpensItWhileStoppedAndRefreshesThePanelsInOrder)
{
    QStringList order;
    OrderedControl control(order);
    OrderedFileSave fileSave(order);
    OrderedPreviewControl previewControl(order);
    QWidget fileSaveWindow, previewWindow;
    // The hook has to be registered before MakeFrame, as it puts the recorders into the frame
    // while the shell is being created. Registered later, the panels would not be in place for
    // this frame.
    AddShellCreationHook([&](IShellFrame& f) {
        f.Links().mainControl = &control;
        CapturePanels& panels = f.CapturePageHost()->Panels();
        panels.mainControl = {&fileSaveWindow, nullptr, &control};
        panels.fileSave = {&fileSaveWindow, nullptr, &fileSave};
        panels.previewControl = {&previewWindow, nullptr, &previewControl};
    });
    fakeoscura::SetCameraCount(2);
    fakeoscura::SetCameraNames({"A", "B"}, 1);
    // The opening of the camera goes into the same list as the panel refreshes, which proves that
    // it comes before them.
    fakeoscura::SetHook([&](const std::string& name) {
        if (name == "OscuChoiceCamera") order << "OscuChoiceCamera";
    });
    CMainFrame& f = MakeFrame();
    CCaptionBar* bar = f.CaptionBar();
    // The second of the two names is selected, which is why the library is later expected to be
    // called with the argument 1.
    ASSERT_EQ(bar->CameraCombo()->GetCurSel(), 1);

    // While the preview runs the choice is ignored (the combo is disabled then too).
    fakeoscura::MgrParameter().runState = RUN_STATE_PLAYING;
    fakeoscura::MgrParameter().cameraType = CAMERA_TYPE_SENSILO;
    // The bar does not notice the changed run state by itself here; this call makes it read the
    // state and enable or disable the combo.
    bar->UpdateCameraState();
    EXPECT_FALSE(bar->CameraCombo()->isEnabled());
    // Drops whatever the creation of the frame and the state update have recorded, so that what
    // follows belongs to the choice alone.
    order.clear();
    // The message is sent straight to the bar, past the disabled combo, so the bar's own check of
    // the run state is what gets tested.
    EXPECT_EQ(SendMessage(bar->GetSafeHwnd(), WM_SKINCOMBO_SELCHANGE, CCaptionBar::IDC_CAMERA_COMBO, 0), 0);
    EXPECT_TRUE(order.isEmpty());
    EXPECT_EQ(fakeoscura::CountOf("OscuChoiceCamera"), 0);

    // Stopped: the chosen camera is opened, then the panels refresh in order.
    fakeoscura::MgrParameter().runState = RUN_STATE_STOPPED;
    bar->UpdateCameraState();
    EXPECT_TRUE(bar->CameraCombo()->isEnabled());
    // Disabled by hand, so that finding it enabled afterwards can only come from the refresh after
    // the choice.
    f.GetLiveToolBarWnd()->Button(CLiveToolBar::IDC_ZOOM_IN)->setEnabled(false);
    SendMessage(bar->GetSafeHwnd(), WM_SKINCOMBO_SELCHANGE, CCaptionBar::IDC_CAMERA_COMBO, 0);
    EXPECT_EQ(order, (QStringList{"OscuChoiceCamera", "UpdateControlStates", "FillResolutionLists",
                                  "FileSave.UpdateButtonStates", "PreviewControl.UpdateControlStates"}));
    const int choice = fakeoscura::IndexOf("OscuChoiceCamera");
    // Stops the test if the call was not recorded, since the index is used on the next line.
    ASSERT_GE(choice, 0);
    EXPECT_EQ(fakeoscura::Calls()[choice].args, QStringList{"1"});
    EXPECT_TRUE(f.GetLiveToolBarWnd()->Button(CLiveToolBar::IDC_ZOOM_IN)->isEnabled()) << "the tool bar follows";

    // Another control's selection change is not a camera choice.
    order.clear();
    SendMessage(bar->GetSafeHwnd(), WM_SKINCOMBO_SELCHANGE, 1027, 0);
    EXPECT_TRUE(order.isEmpty());
}

// --- Window commands ------------------------------------------------------------------

TEST_F(CaptionBarTest, ADragMovesTheRestoredWindowAndNotTheMaximisedOne)
{
    CMainFrame& f = MakeFrame(900, 600);
    f.showNormal();
    f.move(50, 40);
    testsupport::PumpEvents(10);
    CCaptionBar* bar = f.CaptionBar();
    ASSERT_FALSE(bar->IsMaximized());
    // Read back after the events have run instead of assuming (50, 40), because the window system
    // may place the window elsewhere.
    const QPoint start = f.pos();
    testsupport::MessageSpy spy(f.GetSafeHwnd());
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(300, 8));
    // Moves the pointer by (40, 20) from the press point. The bar travels along with the frame, so
    // at the release the same screen point is again (300, 8) in the bar's coordinates.
    QTest::mouseMove(bar, QPoint(340, 28));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(300, 8)); // the bar moved with the mouse
    EXPECT_EQ(f.pos(), start + QPoint(40, 20));
    EXPECT_GE(spy.Count(WM_SIZE), 2) << "every move and the release lay the frame out again";

    f.showMaximized();
    testsupport::PumpEvents(10);
    ASSERT_TRUE(bar->IsMaximized());
    const QPoint maximised = f.pos();
    // Forgets the messages of the first drag and of maximising, so the count below belongs to the
    // second drag.
    spy.Clear();
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(300, 8));
    QTest::mouseMove(bar, QPoint(360, 30));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(360, 30));
    EXPECT_EQ(f.pos(), maximised) << "a maximised window does not move";
    EXPECT_GE(spy.Count(WM_SIZE), 1) << "but the frame is laid out again";
}

TEST_F(CaptionBarTest, MaximiseRestoreFollowsTheWindowAndDoesNothingInFullScreen)
{
    CMainFrame& f = MakeFrame(900, 600);
    f.showNormal();
    testsupport::PumpEvents(10);
    CCaptionBar* bar = f.CaptionBar();
    CSkinButton* button = bar->Button(CCaptionBar::IDC_MAXIMIZE);
    testsupport::MessageSpy frameSpy(f.GetSafeHwnd());
    // The page is reached through its widget, while the window handle belongs to the
    // MessageReceiver side of the same object, hence the cast.
    testsupport::MessageSpy pageSpy(dynamic_cast<MessageReceiver*>(f.GetManageView()->CapturePage())->GetSafeHwnd());

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(f.isMaximized());
    EXPECT_TRUE(bar->IsMaximized());
    EXPECT_EQ(pageSpy.Count(WM_PANEL_TOGGLED), 1) << "the pages lay their sections out again";
    EXPECT_EQ(frameSpy.Count(WM_SIZE), 1);

    // Double-clicks the bar itself at a point away from the buttons; the window is maximised at
    // this moment, so the command has to restore it.
    QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(300, 8));
    EXPECT_FALSE(f.isMaximized()) << "a double-click on the bar restores";

    // The window manager maximises by other means: the bar follows the real state,
    // so its next command restores instead of maximising again.
    f.showMaximized();
    // Lets the state change reach the bar before it is asked.
    testsupport::PumpEvents(10);
    EXPECT_TRUE(bar->IsMaximized());
    bar->OnMaximizeRestore();
    EXPECT_FALSE(f.isMaximized());

    // The window is in the restored state here, so a command that got through would be seen as a
    // change to maximised.
    f.SetFullScreen(TRUE);
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(300, 8));
    EXPECT_FALSE(f.isMaximized()) << "nothing in full-screen mode";
    f.SetFullScreen(FALSE);
}

// Maximising must fit the image to the new pane size and then write the resulting scale to the
// tool bar.
TEST_F(CaptionBarTest, MaximisingWithACameraRefitsTheLiveWindowsAndShowsTheZoom)
{
    // The camera state is set before the frame is built, so the shell comes up with a running CMOS
    // camera and a 2592 x 1944 image.
    fakeoscura::MgrParameter().sensorKind = SENSOR_KIND_CMOS;
    fakeoscura::MgrParameter().runState = RUN_STATE_PLAYING;
    fakeoscura::MgrParameter().cameraType = CAMERA_TYPE_SENSILO;
    fakeoscura::SetImageSize(2592, 1944);
    CMainFrame& f = MakeFrame(900, 600);
    f.showNormal();
    // Plants a scale that fitting cannot produce for this image, so a label that agrees with the
    // drawing must have been rewritten.
    f.GetLiveToolBarWnd()->SetZoomText(3.0f);
    f.CaptionBar()->OnMaximizeRestore();
    testsupport::PumpEvents(20);
    const float zoom = f.GetLivePreviewWnd()->GetZoom();
    EXPECT_LT(zoom, 1.0f) << "fitted to the window";
    const float shown = ZoomOfLabel(f.GetLiveToolBarWnd()->ZoomText());
    // Compares the drawn width with the scale read back from the text: a label of 0.25 would need
    // a surface about 648 pixels wide. The tolerance of 4 pixels leaves room for rounding.
    EXPECT_NEAR(f.GetLivePreviewWnd()->DrawSurface()->width(), 2592 * shown, 4) << "the label reads the drawn scale";
}

TEST_F(CaptionBarTest, MinimiseAndClose)
{
    CMainFrame& f = MakeFrame();
    QTest::mouseClick(f.CaptionBar()->Button(CCaptionBar::IDC_MINIMIZE), Qt::LeftButton);
    EXPECT_TRUE(f.isMinimized());
    // Brings the window back from its minimised state before the close button is clicked.
    f.showNormal();
    QTest::mouseClick(f.CaptionBar()->Button(CCaptionBar::IDC_CLOSE), Qt::LeftButton);
    // Closing need not be complete when the click returns, so the end of it is polled for.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return f.IsCloseFinished(); }));
}

// --- Help menu --------------------------------------------------------------------------

// Help hands the manual beside the program to the desktop's opener (xdg-open) and,
// when it cannot be shown, says which file and what is missing.
TEST_F(CaptionBarTest, HelpOpensTheManualBesideTheProgramAndSaysWhyItCouldNot)
{
    CMainFrame& f = MakeFrame();
    CCaptionBar* bar = f.CaptionBar();
    // The build puts the manual into the program folder, where the tests live too.
    const QString pdf = GetAppPath() + QStringLiteral("Lumiqo.pdf");
    ASSERT_TRUE(QFileInfo(pdf).isFile()) << pdf.toStdString();
    // The common start of the failure messages: a fixed sentence and the full path, followed in
    // each case by the reason.
    const QString failed = "Open the file of help failed!\n" + pdf + "\n";

    struct Case {
        const char* what;
        int opener; // xdg-open's exit code, or no xdg-open
        QString message;
    };
    const Case cases[] = {
        {"opened", 0, {}},
        {"no xdg-open (xdg-utils not installed)", XdgOpenStub::kMissing,
         failed + "No program to open files with is installed (xdg-open, from the package xdg-utils)."},
        {"no program for PDF files", 3, failed + "No program for PDF files is installed."},
        {"the opener failed (4)", 4, failed + "No program could open this PDF file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Messages recorded for one case would otherwise be taken for those of the next.
        Ui().Clear();
        XdgOpenStub opener(c.opener);
        bar->OnHelp();
        // Without an opener there is nothing that could record a path, so the handover is checked
        // in the other cases.
        if (c.opener != XdgOpenStub::kMissing) {
            ASSERT_TRUE(testsupport::WaitUntil([&] { return !opener.Opened().isEmpty(); }));
            EXPECT_EQ(opener.Opened(), pdf);
        }
        if (c.message.isEmpty()) {
            // Silence cannot be waited for, so a fixed time is given in which a wrong message
            // could appear. An expected message is polled for instead, because the opener's exit
            // code arrives later than OnHelp returns.
            testsupport::PumpEvents(300);
            EXPECT_TRUE(Ui().MessageTexts().isEmpty()) << Ui().MessageTexts().join(u'|').toStdString();
        } else {
            ASSERT_TRUE(testsupport::WaitUntil([&] { return !Ui().MessageTexts().isEmpty(); }));
            EXPECT_EQ(Ui().MessageTexts(), QStringList{c.message});
        }
    }

    // The manual gone from the program folder: never handed on, the user is told.
    Ui().Clear();
    // This opener would succeed, so the message below can only come from the missing file.
    XdgOpenStub opener(0);
    {
        // The process id keeps test programs running at the same time from using the same name for
        // the manual they move aside.
        const QString aside = pdf + QStringLiteral(".aside-%1").arg(QCoreApplication::applicationPid());
        ASSERT_TRUE(QFile::rename(pdf, aside));
        // Puts the manual back when the block ends, however it is left. Other tests use the same
        // file in the program folder, and the last check confirms its return.
        const auto restore = qScopeGuard([&] { QFile::rename(aside, pdf); });
        bar->OnHelp();
        testsupport::PumpEvents(300);
    }
    EXPECT_EQ(Ui().MessageTexts(), QStringList{failed + "The file does not exist."});
    EXPECT_TRUE(opener.Opened().isEmpty()) << "a missing document is never handed on";
    EXPECT_TRUE(QFileInfo(pdf).isFile());
}

TEST_F(CaptionBarTest, UpdateStartsTheUpdaterWithThisProgramsPathAndReportsAFailure)
{
    CMainFrame& f = MakeFrame();
    f.CaptionBar()->OnUpdate();
    const auto started = Ui().CallsOf("StartProgram");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].text, GetAppPath() + QStringLiteral("LumqUpdate"));
    // The updater is told the full path of the running program as its one argument.
    EXPECT_EQ(started[0].arguments, QStringList{QCoreApplication::applicationFilePath()});
    EXPECT_TRUE(Ui().MessageTexts().isEmpty());

    // From here on, starting a program is reported as failed. No message had been recorded before,
    // so the single one expected belongs to this second call.
    Ui().SetShellResult(false);
    f.CaptionBar()->OnUpdate();
    EXPECT_EQ(Ui().MessageTexts(), QStringList{"Open the program of update failed!"});
}

TEST_F(CaptionBarTest, TheHelpMenusItemsRunHelpUpdateAndTheApplicationsAbout)
{
    CMainFrame& f = MakeFrame();
    QList<UINT> appCommands;
    // Takes the place of the application's command handling, so that a forwarded id is recorded
    // and no About box opens.
    f.SetAppCommandHandler([&](UINT id) -> BOOL {
        appCommands << id;
        return TRUE;
    });
    CSkinMenu* menu = f.CaptionBar()->HelpMenu();
    const auto choose = [&](int index) {
        // The timer is armed before the click, because the click may not return until the menu has
        // closed. After 50 ms the item is made active and Return triggers it. With the menu as
        // context object, the timer is dropped if the menu goes away.
        QTimer::singleShot(50, menu, [menu, index] {
            menu->setActiveAction(menu->actions()[index]);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QTest::mouseClick(f.CaptionBar()->Button(CCaptionBar::IDC_HELP), Qt::LeftButton);
    };
    // Index 2 is About, 1 is the updater and 0 is the manual, the order checked in the layout
    // test.
    choose(2);
    EXPECT_EQ(appCommands, QList<UINT>{CCaptionBar::ID_APP_ABOUT}) << "About goes on to the application";
    choose(1);
    EXPECT_EQ(Ui().CallsOf("StartProgram").size(), 1u);
    // Must exist before the item is chosen, or the desktop's real opener would be started.
    XdgOpenStub opener(0);
    choose(0);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !opener.Opened().isEmpty(); }));
    EXPECT_EQ(opener.Opened(), GetAppPath() + QStringLiteral("Lumiqo.pdf"));
    // Still the one entry from About: the bar handles Help and Update itself and does not pass
    // them on.
    EXPECT_EQ(appCommands.size(), 1);
}

TEST_F(CaptionBarTest, MeasureShowsThePaletteBesideThePaneAndBelowTheBarThenHidesIt)
{
    CMainFrame& f = MakeFrame(1000, 700);
    QWidget* palette = f.MeasurePalette();
    // Gives the palette a known size, so that a later change of size by the showing code would be
    // noticed.
    palette->resize(120, 200);
    ASSERT_FALSE(palette->isVisible());
    QTest::mouseClick(f.CaptionBar()->Button(CCaptionBar::IDC_MEASURE), Qt::LeftButton);
    ASSERT_TRUE(palette->isVisible());
    QWidget* pane = f.GetManageView();
    // The palette goes 6 pixels right of the pane and 8 below the bar. Screen coordinates are used
    // because the three widgets have different origins: a pane ending at x = 250 and a bar ending
    // at y = 24 would give (256, 32).
    const QPoint expected(pane->mapToGlobal(QPoint(pane->width(), 0)).x() + 6,
                          f.CaptionBar()->mapToGlobal(QPoint(0, f.CaptionBar()->height())).y() + 8);
    EXPECT_EQ(palette->mapToGlobal(QPoint(0, 0)), expected);
    EXPECT_EQ(palette->size(), QSize(120, 200)) << "its own size";
    // The same button works as a switch: with the palette visible, a second click hides it.
    QTest::mouseClick(f.CaptionBar()->Button(CCaptionBar::IDC_MEASURE), Qt::LeftButton);
    EXPECT_FALSE(palette->isVisible());
}

} // namespace
