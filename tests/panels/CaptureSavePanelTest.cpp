// The File Save panel over the scripted library: what a capture start hands the
// library, the series feeder, the hot keys, refusals and the checks of the target.
#include "CaptureFixture.h"
#include "testsupport/ModalDialogs.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QTimer>

#include <functional>

using namespace testsupport;

namespace {

// Drives the panel through its controls and handlers, then reads the outcome from the configs and
// call counts recorded by the fake library, from the recording list and from the widgets' states.
// A test sets up the shared fake parameters, calls Build, and sets the controls before it starts
// anything. The fake library sends nothing on its own, so the test plays its part by writing the
// capturing flag and calling Saved. Work that is posted or done by the feeder shows up after
// PumpEvents or WaitUntil, so checks of it have to follow one of these.
TEST_F(CaptureTest, StartHandsTheLibraryTheChosenFormatSeriesAndCombination)
{
    // The fields up to sameRes are the input of a case, the rest is what it must produce. total is
    // the right side of the "0 / n" counter, combined is the flag handed to the library, and
    // feeder says whether a feeder has to be running after the start.
    struct Case {
        const char* what;
        int formatIndex;
        bool continuous, saveDialog;
        int count;
        bool combine, sameRes;
        int type, total, combined;
        bool feeder;
    };
    // A feeder is expected just where a continuous series of more than one picture goes to the
    // configured folder: four TIFFs give total 4 and a feeder, a RAW series of one gives neither.
    // Through the save dialog the count of 4 is ignored and the total is 1. Combining reaches the
    // library if it is ticked and the resolutions agree.
    const Case cases[] = {
        {"single bmp", 0, false, false, 5, false, true, CAPTURE_FILE_BMP, 1, 0, false},
        {"single jpeg", 1, false, false, 5, true, true, CAPTURE_FILE_JPEG, 1, 1, false},
        {"tiff series", 2, true, false, 4, false, true, CAPTURE_FILE_TIFF, 4, 0, true},
        {"raw series of one", 3, true, false, 1, false, true, CAPTURE_FILE_RAW, 1, 0, false},
        {"series through the save dialog", 1, true, true, 4, false, true, CAPTURE_FILE_JPEG, 1, 0, false},
        {"no selection is bmp", -1, false, false, 1, false, true, CAPTURE_FILE_BMP, 1, 0, false},
        {"combine needs equal resolutions", 1, false, false, 1, true, false, CAPTURE_FILE_JPEG, 1, 0, false},
    };
    Build();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The series case leaves a feeder waiting for paths that never come. It has to end here,
        // or the next case would find it still running.
        panel->StopFeeder();
        fakeoscura::MgrParameter().resCapture = c.sameRes ? 0 : 1;
        SetSeries(c.count);
        Check(c.saveDialog ? CCaptureSavePanel::IDC_USE_DIALOG : CCaptureSavePanel::IDC_USE_CONFIG, true);
        Check(CCaptureSavePanel::IDC_CONTINUOUS, c.continuous);
        Check(CCaptureSavePanel::IDC_COMBINE, c.combine);
        // The selection is set in code, so the change handler is called by hand to let the panel
        // take the new format over.
        panel->FormatCombo()->SetCurSel(c.formatIndex);
        panel->OnFormatChange();
        // Configs pile up over the cases, so each case looks for exactly one more than before and
        // then reads the last.
        const size_t before = fakeoscura::CaptureConfigs().size();

        panel->StartCapture();
        ASSERT_EQ(fakeoscura::CaptureConfigs().size(), before + 1);
        const CaptureConfig cfg = fakeoscura::CaptureConfigs().back();
        EXPECT_EQ(cfg.captureType, c.type);
        EXPECT_EQ(cfg.pictureType, c.type);
        EXPECT_EQ(cfg.isLapse, c.continuous ? 1 : 0);
        EXPECT_EQ(cfg.combineMeasurement, c.combined);
        EXPECT_EQ(cfg.allowGainTransfer, 1);
        EXPECT_EQ(cfg.notifyWnd, page->GetSafeHwnd());
        EXPECT_EQ(preview->CounterLabel()->text(), QStringLiteral("0 / %1").arg(c.total));
        EXPECT_TRUE(preview->CounterLabel()->isVisibleTo(preview));
        EXPECT_FALSE(preview->CaptureButton()->isEnabled()) << "Capture waits for the end";
        EXPECT_TRUE(progress->isVisibleTo(page));
        // IsFeederRunning is compared with 0 first, so that two bools are compared whatever
        // nonzero value it returns.
        EXPECT_EQ(panel->IsFeederRunning() != 0, c.feeder);
        if (c.feeder) {
            EXPECT_EQ(panel->FeederExpected(), c.total);
        }
        // Returns to the configured folder, since the next case calls SetSeries before it makes
        // its own choice between folder and dialog.
        Check(CCaptureSavePanel::IDC_USE_CONFIG, true);
    }
}

TEST_F(CaptureTest, FormatListOffersRawOnlyWhereTheModelWritesIt)
{
    // The model is set before Build, and the whole frame is built anew for each one, because the
    // list of formats is checked as it stands right after building.
    for (int model : {CAMERA_MODEL_28, CAMERA_MODEL_29, CAMERA_MODEL_32, CAMERA_MODEL_24}) {
        SCOPED_TRACE(model);
        fakeoscura::Info().modelId = model;
        // A stored RAW makes both outcomes visible: with four entries it selects index 3, with
        // three entries there is nothing to select and the index is -1 rather than some other
        // format.
        fakeoscura::MgrParameter().capture.pictureType = CAPTURE_FILE_RAW;
        Build();
        const bool raw = model == CAMERA_MODEL_24;
        EXPECT_EQ(panel->FormatCombo()->GetCount(), raw ? 4 : 3);
        EXPECT_EQ(panel->FormatCombo()->GetCurSel(), raw ? 3 : -1) << "a stored RAW without .raw selects nothing";
        panel->StopFeeder();
        frame.reset();
        // The panel went away with the frame, so the pointer is cleared before the next Build sets
        // it again.
        panel = nullptr;
    }
}

// Follows fifty pictures from the library's message through the feeder to the list, and checks
// that the end of the series puts the controls back.
TEST_F(CaptureTest, SeriesFeederListsEachPathOnceInOrderOnTheGuiThread)
{
    constexpr int kCount = 50;
    Build();
    SetSeries(kCount);
    Check(CCaptureSavePanel::IDC_CONTINUOUS, true);
    fakeoscura::SetSaveImageFileNames(Names(kCount));
    // The spy has to be in place before the start, or early progress messages would be missed.
    MessageSpy feed(panel->GetSafeHwnd());
    panel->StartCapture();
    ASSERT_TRUE(panel->IsFeederRunning());
    fakeoscura::MgrParameter().capturing = 1;

    // Just the last picture, i = 49, carries CAPTURE_SAVED_LAST. All messages are sent without
    // waiting for the list, so the feeder has to cope with a backlog.
    for (int i = 0; i < kCount; ++i) Saved(i, i + 1 == kCount ? CAPTURE_SAVED_LAST : CAPTURE_SAVED_MORE);
    fakeoscura::MgrParameter().capturing = 0;
    // Both conditions are needed: the list may be full before the panel has handled the end of the
    // series and hidden the progress.
    ASSERT_TRUE(WaitUntil([&] { return list.Added().size() == kCount && !progress->isVisibleTo(page); }));
    PumpEvents();

    EXPECT_EQ(list.Added(), Names(kCount));
    EXPECT_TRUE(list.onGuiThread) << "the list is touched on the GUI thread only";
    EXPECT_EQ(list.progressShown, kCount);
    std::vector<WPARAM> counts;
    // The end of the feed travels in the same message and is told apart by its lParam, so it is
    // left out. What remains must count 1, 2, up to 50 without a gap or a repeat.
    for (const auto& m : feed.MessagesOf(WM_FEED_PROGRESS))
        if (!CListFeeder::IsEnd(m.lParam)) counts.push_back(m.wParam);
    ASSERT_EQ(counts.size(), size_t(kCount));
    for (int i = 0; i < kCount; ++i) EXPECT_EQ(counts[size_t(i)], WPARAM(i + 1));
    EXPECT_EQ(bar.calls.count(QStringLiteral("RefreshList")), kCount);
    EXPECT_FALSE(panel->IsFeederRunning());
    EXPECT_TRUE(preview->CaptureButton()->isEnabled()) << "Capture is back while live";
    EXPECT_FALSE(preview->CounterLabel()->isVisibleTo(preview));
    EXPECT_TRUE(panel->Button(CCaptureSavePanel::IDC_VIDEO)->isEnabled());
}

// The feeder expects five paths but gets three, so it must end on the message that closes the
// series and not wait for the count to be reached.
TEST_F(CaptureTest, SeriesEndingShortClosesAndGivesCaptureBack)
{
    Build();
    SetSeries(5);
    Check(CCaptureSavePanel::IDC_CONTINUOUS, true);
    fakeoscura::SetSaveImageFileNames(Names(3));
    panel->StartCapture();
    ASSERT_TRUE(panel->IsFeederRunning());
    Saved(0, CAPTURE_SAVED_MORE);
    Saved(1, CAPTURE_SAVED_MORE);
    Saved(2, CAPTURE_SAVED_LAST); // the library stopped after three
    ASSERT_TRUE(WaitUntil([&] { return !panel->IsFeederRunning() && !progress->isVisibleTo(page); }));
    PumpEvents();
    EXPECT_EQ(list.Added(), Names(3));
    EXPECT_TRUE(preview->CaptureButton()->isEnabled());

    // A refusal in the middle of a series ends it the same way.
    fakeoscura::SetSaveImageFileNames(Names(2));
    // A second start on the same panel also shows that the short series left nothing behind that
    // blocks a new one.
    panel->StartCapture();
    ASSERT_TRUE(panel->IsFeederRunning());
    Saved(0, CAPTURE_SAVED_MORE);
    Saved(1, CAPTURE_SAVED_REFUSED);
    ASSERT_TRUE(WaitUntil([&] { return !panel->IsFeederRunning() && preview->CaptureButton()->isEnabled(); }));
    PumpEvents();
    // The list was not cleared in between: three names from the first series and one from the
    // second make 4. Listing the refused name would make 5.
    EXPECT_EQ(list.Added().size(), 4) << "the refusal's own name is not listed";
}

// The stop flag ends the waiting, not the delivery: paths queued before it still have to reach the
// list, in their order.
TEST_F(CaptureTest, StopFlagEndsTheFeederWithoutLosingWhatWasQueued)
{
    Build();
    SetSeries(10);
    Check(CCaptureSavePanel::IDC_CONTINUOUS, true);
    panel->StartCapture();
    ASSERT_TRUE(panel->IsFeederRunning());
    panel->QueueSavedPath(QStringLiteral("/shots/a.jpg"));
    panel->QueueSavedPath(QStringLiteral("/shots/b.jpg"));
    // Set directly after the two paths are queued, so the feeder may see the flag while the queue
    // still holds them.
    panel->SetFeederStop();
    ASSERT_TRUE(WaitUntil([&] { return !panel->IsFeederRunning() && list.Added().size() == 2; }));
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(list.Added(), (QStringList{QStringLiteral("/shots/a.jpg"), QStringLiteral("/shots/b.jpg")}));

    // A path arriving after the end is still listed.
    panel->QueueSavedPath(QStringLiteral("/shots/c.jpg"));
    ASSERT_TRUE(WaitUntil([&] { return list.Added().size() == 3; }));
}

TEST_F(CaptureTest, ClosingTheFrameWhileTheFeederWaitsEndsIt)
{
    Build();
    SetSeries(10);
    Check(CCaptureSavePanel::IDC_CONTINUOUS, true);
    panel->StartCapture();
    ASSERT_TRUE(panel->IsFeederRunning());
    // A QPointer becomes null when its object is destroyed, so it can be asked about the panel
    // after the frame is gone, which the plain pointer cannot.
    QPointer<QWidget> watched = panel;
    // Eight or more paths are not needed here: none of the ten has arrived, so the feeder is still
    // waiting when the frame closes, and the panel must be destroyed all the same.
    frame->close();
    frame.reset();
    panel = nullptr;
    EXPECT_TRUE(watched.isNull());
}

// Walks through idle, still capture and recording by setting the capturing flag by hand, and
// counts what each hot key makes the panel ask of the library.
TEST_F(CaptureTest, HotKeysStartAndStopOnlyWhatIsNotRunning)
{
    Build();
    auto& mgr = fakeoscura::MgrParameter();
    const auto captures = [] { return fakeoscura::CountOf("OscuraCapture"); };

    frame->OnHotKey(HOTKEY_CAPTURE);
    // Lets whatever the hot key posted be handled before the calls are counted. Without it a count
    // of unchanged calls would prove nothing.
    PumpEvents();
    EXPECT_EQ(captures(), 1);
    mgr.capturing = 1; // that capture runs
    frame->OnHotKey(HOTKEY_CAPTURE);
    frame->OnHotKey(HOTKEY_RECORD_START);
    PumpEvents();
    EXPECT_EQ(captures(), 1) << "a request during a capture does not restart it";
    frame->OnHotKey(HOTKEY_RECORD_STOP);
    PumpEvents();
    EXPECT_EQ(fakeoscura::CountOf("OscuraStopRecording"), 0) << "F11 leaves a still capture alone";

    mgr.capturing = 0;
    frame->OnHotKey(HOTKEY_RECORD_START);
    PumpEvents();
    // One still capture and one recording; the two keys pressed while the still capture ran added
    // nothing.
    ASSERT_EQ(captures(), 2);
    EXPECT_EQ(fakeoscura::CaptureConfigs().back().captureType, CAPTURE_FILE_AVI);
    EXPECT_EQ(panel->Button(CCaptureSavePanel::IDC_VIDEO)->text(), QStringLiteral("   Stop"));
    mgr.capturing = 1; // recording
    // Writing the flag sends no notice, so the panel is told to work out its buttons again.
    panel->UpdateButtonStates();
    EXPECT_TRUE(panel->Button(CCaptureSavePanel::IDC_VIDEO)->isEnabled()) << "Video stops the recording";
    frame->OnHotKey(HOTKEY_RECORD_STOP);
    PumpEvents();
    EXPECT_EQ(fakeoscura::CountOf("OscuraStopRecording"), 1);
    // The capturing flag is still set by the test, so the Video button's handler takes this as a
    // running recording and asks for a stop again instead of starting one.
    panel->OnVideo();
    EXPECT_EQ(fakeoscura::CountOf("OscuraStopRecording"), 2);
}

TEST_F(CaptureTest, TimeLapseSeriesIsRecordedAsAVideo)
{
    Build();
    // The runner replaces the modal loop: it ticks the recording choice, calls the handler for it
    // and accepts, all without showing the dialog.
    panel->SetContinuousShotRunner([](CContinuousShotDlg& dlg) {
        dlg.UseRecordingCheck()->SetCheck(1);
        dlg.OnUseRecording();
        dlg.OnOK();
        return IDOK;
    });
    panel->OnContinuousConfig();
    Check(CCaptureSavePanel::IDC_CONTINUOUS, true);
    panel->StartCapture();
    // The start of the video is posted and not made inside StartCapture, so the library has seen
    // no call yet. It comes once events are pumped.
    EXPECT_EQ(fakeoscura::CountOf("OscuraCapture"), 0);
    PumpEvents();
    ASSERT_EQ(fakeoscura::CountOf("OscuraCapture"), 1);
    EXPECT_EQ(fakeoscura::CaptureConfigs().back().captureType, CAPTURE_FILE_AVI);
    EXPECT_EQ(fakeoscura::CaptureConfigs().back().isMode, 1);
}

// The return value alone has to undo the disabled buttons and the progress, since no message will
// arrive to do it.
TEST_F(CaptureTest, AStartTheLibraryDidNotTakeGivesTheButtonsBack)
{
    Build();
    fakeoscura::SetResult("OscuraCapture", OSCU_ERROR); // no REFUSED message either
    panel->StartCapture();
    EXPECT_TRUE(preview->CaptureButton()->isEnabled());
    EXPECT_TRUE(panel->Button(CCaptureSavePanel::IDC_VIDEO)->isEnabled());
    EXPECT_FALSE(progress->isVisibleTo(page));

    panel->OnVideo();
    // The fake counts failed calls too: one for the picture, one for the video.
    EXPECT_EQ(fakeoscura::CountOf("OscuraCapture"), 2);
    EXPECT_EQ(panel->Button(CCaptureSavePanel::IDC_VIDEO)->text(), QStringLiteral("Video"));
    EXPECT_TRUE(panel->Button(CCaptureSavePanel::IDC_VIDEO)->isEnabled());
    EXPECT_TRUE(preview->CaptureButton()->isEnabled());
}

TEST_F(CaptureTest, UnsafeNamesAndUnusableFoldersStartNothing)
{
    Build();
    const QString readOnly = TempRoot() + QStringLiteral("/ro/");
    QDir().mkpath(readOnly);
    // Readable and searchable but not writable, so the folder exists and still cannot take a
    // picture.
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    struct Case {
        QString name, path;
        qint64 room;
        bool video;
        bool starts;
    };
    // 640 * 480 * 3 / 4 is 230400 bytes. The cases below use this and one byte less.
    const qint64 picture = 640 * 480 * 3 / 4; // the JPEG of the fixture's colour camera
    // The rows copy freeBytes as it is now, so changing it in the loop does not alter later rows.
    // Just the exact names "." and ".." are refused, while "..shot" starts. Root may write despite
    // the permissions, hence the geteuid test. A room equal to the need is enough: 230399 bytes
    // are refused and 230400 start.
    const Case cases[] = {
        {QStringLiteral("a/b"), folder, freeBytes, false, false},
        {QStringLiteral(".."), folder, freeBytes, false, false},
        {QStringLiteral("."), folder, freeBytes, false, false},
        {QString(), folder, freeBytes, false, false},
        {QStringLiteral("x") + QChar(0) + QStringLiteral("y"), folder, freeBytes, false, false},
        {QStringLiteral("shot"), TempRoot() + QStringLiteral("/missing/"), freeBytes, false, false},
        {QStringLiteral("shot"), QString(), freeBytes, false, false},
        {QStringLiteral("shot"), readOnly, freeBytes, false, geteuid() == 0},
        {QStringLiteral("shot"), folder, picture - 1, false, false},
        {QStringLiteral("shot"), folder, picture, false, true},
        {QStringLiteral("..shot"), folder, picture, false, true},
        {QStringLiteral("shot"), folder, CCaptureSavePanel::kRecordingRoom - 1, true, false},
        {QStringLiteral("shot"), folder, CCaptureSavePanel::kRecordingRoom, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.name + QStringLiteral(" in ") + c.path + QStringLiteral(" room %1").arg(c.room)).toStdString());
        // A case that started leaves the panel as during a capture, so the flag and the button are
        // put back before the next one.
        fakeoscura::MgrParameter().capturing = 0;
        preview->EnableCaptureButton(TRUE); // as after the previous capture's end
        testsupport::Ui().Clear();
        freeBytes = c.room;
        panel->FileNameEdit()->setText(c.name);
        panel->PathEdit()->setText(c.path);
        const int before = fakeoscura::CountOf("OscuraCapture");
        if (c.video) panel->StartVideo();
        else panel->StartCapture();
        EXPECT_EQ(fakeoscura::CountOf("OscuraCapture") - before, c.starts ? 1 : 0);
        // A refusal must tell the user once and a start must stay silent, so the number of
        // messages is the opposite of the number of captures.
        EXPECT_EQ(testsupport::Ui().MessageTexts().size(), c.starts ? 0 : 1);
        EXPECT_TRUE(preview->CaptureButton()->isEnabled() || c.starts) << "nothing was disabled";
        panel->StopFeeder();
    }
    // Time-stamped names take no typed name; the save dialog picks its own file.
    testsupport::Ui().Clear();
    // About a tebibyte, so that lack of room cannot be the reason for a message. The cast comes
    // first because shifting a 32-bit int by 40 is undefined.
    freeBytes = qint64(1) << 40;
    panel->FileNameEdit()->setText(QStringLiteral("a/b"));
    panel->PathEdit()->setText(folder);
    Check(CCaptureSavePanel::IDC_TIMESTAMP, true);
    panel->StartCapture();
    EXPECT_TRUE(testsupport::Ui().MessageTexts().isEmpty());
    // Gives back the write permission, so that the folder does not get in the way of clearing the
    // temporary root.
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The room asked for before a picture is what its format writes at the camera's
// depth: a 16-bit TIFF is refused where it would not fit, RAW and JPEG start where
// they fit although a 24-bit picture would not.
TEST_F(CaptureTest, TheRoomAskedForFollowsTheFormatAndDepth)
{
    struct Case {
        const char* name;
        int formatIndex; // .bmp .jpg .tif .raw
        bool sdk, colour, wide;
        qint64 bytes; // 640 x 480
    };
    // BMP needs 922678 bytes with or without 16-bit data, as it is written with 3 bytes per pixel
    // either way. The 16-bit colour TIFF takes 6 bytes per pixel, 1847296 in all, and the grey
    // 8-bit one 311296. RAW takes 2 bytes per pixel from the 16-bit SDK camera, 614400, but 3 from
    // the driver camera, 921600.
    const Case cases[] = {
        {"BMP colour", 0, true, true, false, 54 + 1024 + 640 * 3 * 480},
        {"BMP of 16-bit data", 0, true, true, true, 54 + 1024 + 640 * 3 * 480},
        {"JPEG colour", 1, true, true, false, 640 * 480 * 3 / 4},
        {"JPEG grey", 1, true, false, false, 640 * 480 / 4},
        {"TIFF colour 16-bit", 2, true, true, true, 640 * 480 * 6 + 4096},
        {"TIFF grey 8-bit", 2, true, false, false, 640 * 480 + 4096},
        {"RAW of an SDK camera 16-bit", 3, true, true, true, 640 * 480 * 2},
        {"RAW of a driver camera", 3, false, true, false, 640 * 480 * 3},
    };
    Build();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These are changed after Build, so the panel must read the camera's kind, colour and
        // depth when a capture starts and not keep what it saw at first.
        fakeoscura::MgrParameter().isSdkDevice = c.sdk ? 1 : 0;
        fakeoscura::Info().isColor = c.colour ? 1 : 0;
        fakeoscura::Parameter().dataWide = c.wide ? 1 : 0;
        panel->FormatCombo()->SetCurSel(c.formatIndex);
        panel->OnFormatChange();
        // One byte short must be refused and the exact size must start, which pins the estimate to
        // the byte: a wrong estimate fails one of the two.
        for (const qint64 room : {c.bytes - 1, c.bytes}) {
            fakeoscura::MgrParameter().capturing = 0;
            preview->EnableCaptureButton(TRUE);
            testsupport::Ui().Clear();
            freeBytes = room;
            const int before = fakeoscura::CountOf("OscuraCapture");
            panel->StartCapture();
            const bool fits = room == c.bytes;
            EXPECT_EQ(fakeoscura::CountOf("OscuraCapture") - before, fits ? 1 : 0) << room;
            EXPECT_EQ(testsupport::Ui().MessageTexts().size(), fits ? 0u : 1u) << room;
            panel->StopFeeder();
        }
    }
}

TEST_F(CaptureTest, BrowseKeepsOneTrailingSeparator)
{
    EXPECT_EQ(CCaptureSavePanel::FolderWithSeparator(QStringLiteral("/a")), QStringLiteral("/a/"));
    // The root is already its own separator, so nothing is added and "//" never results.
    EXPECT_EQ(CCaptureSavePanel::FolderWithSeparator(QStringLiteral("/")), QStringLiteral("/"));
    EXPECT_EQ(CCaptureSavePanel::FolderWithSeparator(QStringLiteral("/a/")), QStringLiteral("/a/"));
    Build();
    // One answer is queued for two calls of OnBrowse; the second finds none and counts as
    // cancelled.
    testsupport::Ui().QueueFolder(QStringLiteral("/data/pictures"));
    panel->OnBrowse();
    const auto calls = testsupport::Ui().CallsOf(QStringLiteral("GetExistingDirectory"));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, QStringLiteral("Select a directory"));
    EXPECT_EQ(panel->PathEdit()->text(), QStringLiteral("/data/pictures/"));
    // The field and the config must change together, as the path is read from both.
    EXPECT_EQ(panel->Config().path, QStringLiteral("/data/pictures/"));
    panel->OnBrowse(); // cancelled
    EXPECT_EQ(panel->PathEdit()->text(), QStringLiteral("/data/pictures/"));
}

TEST_F(CaptureTest, TypedNamesSurviveRadioClicksAndDialogs)
{
    Build();
    panel->FileNameEdit()->setText(QStringLiteral("typed"));
    panel->PathEdit()->setText(folder + QStringLiteral("sub/"));
    Check(CCaptureSavePanel::IDC_USE_DIALOG, true);
    EXPECT_EQ(panel->FileNameEdit()->text(), QStringLiteral("typed"));
    // The save dialog picks the format and the place itself and takes one picture, so these
    // controls are greyed out, but their content has to stay for the way back.
    EXPECT_FALSE(panel->FormatCombo()->isEnabled());
    EXPECT_FALSE(panel->PathEdit()->isEnabled());
    EXPECT_FALSE(panel->Button(CCaptureSavePanel::IDC_CONTINUOUS)->isEnabled());
    Check(CCaptureSavePanel::IDC_USE_CONFIG, true);
    EXPECT_EQ(panel->PathEdit()->text(), folder + QStringLiteral("sub/"));

    // A different name from the first, so that a refill from an older value would show.
    panel->FileNameEdit()->setText(QStringLiteral("again"));
    SetSeries(3);
    EXPECT_EQ(panel->FileNameEdit()->text(), QStringLiteral("again"));
    panel->SetVideoConfigRunner([](CVideoConfigDlg& dlg) {
        dlg.OnOK();
        return IDOK;
    });
    panel->OnRecConfig();
    EXPECT_EQ(panel->FileNameEdit()->text(), QStringLiteral("again"));
}

TEST_F(CaptureTest, DenoiseShowsTheAveragingChoiceAndFollowsTheCameraOfNow)
{
    fakeoscura::MgrParameter().capture.allowGainTransfer = 1; // every capture sets it
    fakeoscura::MgrParameter().capture.fluorescenceType = FLUO_CAPTURE_NONE;
    Build();
    // The box follows fluorescenceType alone. If it looked at allowGainTransfer it would come up
    // ticked after the first capture.
    EXPECT_EQ(panel->Button(CCaptureSavePanel::IDC_DENOISE)->GetCheck(), 0);
    Check(CCaptureSavePanel::IDC_DENOISE, true);
    EXPECT_EQ(panel->Config().fluorescenceType, FLUO_CAPTURE_AVERAGE);
    // Writes the config back into the controls, which proves that the averaging choice survives
    // the round trip.
    panel->ConfigToControls();
    EXPECT_EQ(panel->Button(CCaptureSavePanel::IDC_DENOISE)->GetCheck(), 1);

    fakeoscura::MgrParameter().cameraType = CAMERA_TYPE_NONE; // the camera went away
    // Another control's handler is used to refresh the states. The denoise box must follow the
    // camera type of this moment, not the one found by Build.
    panel->OnTimeStampCheck();
    EXPECT_FALSE(panel->Button(CCaptureSavePanel::IDC_DENOISE)->isEnabled());
}

// The dialog shows the stop and the codec but not the series timing, so fps, isMode and interval
// must come out of its OK as they went in.
TEST_F(CaptureTest, RecConfigTakesTheStopAndCodecAndKeepsTheSeriesTiming)
{
    auto& stored = fakeoscura::MgrParameter().capture;
    stored.fps = 12;
    stored.isMode = 1;
    stored.interval = 500;
    stored.compressId = 255; // beyond the list: "No Compressor"
    Build();
    panel->SetVideoConfigRunner([](CVideoConfigDlg& dlg) {
        // Unit 1 makes the stop a time, so 90 is stored in aviFrame with isTimeRecord set to 1.
        dlg.UnitCombo()->SetCurSel(1);
        dlg.OnSkinComboSelChange(CVideoConfigDlg::IDC_UNIT, 0);
        dlg.StopEdit()->setText(QStringLiteral("90"));
        dlg.OnOK();
        return IDOK;
    });
    panel->OnRecConfig();
    const CaptureConfig written = fakeoscura::StoredCaptureConfigs().back();
    EXPECT_EQ(written.interval, 500);
    EXPECT_EQ(written.fps, 12);
    EXPECT_EQ(written.isMode, 1);
    EXPECT_EQ(panel->Config().aviFrame, 90);
    EXPECT_EQ(panel->Config().isTimeRecord, 1);
    EXPECT_EQ(panel->Config().compress, 0x20424944u) << "DIB ";
    EXPECT_EQ(panel->Config().interval, 500);
}

// Runs act on the next modal dialog of type Dialog once it shows, then presses its OK.
template <class Dialog>
void ActThenOk(std::function<void(Dialog&)> act)
{
    // Has to be armed before the call that opens the dialog, since that call does not return until
    // the dialog closes. act is captured by value because the lambda runs after this function has
    // returned.
    testsupport::WhenModalShows<Dialog>([act](Dialog& dialog) {
        act(dialog);
        // The template keyword is required because the type of dialog depends on the parameter.
        // The button is found by its text and clicked, so OK takes the same way as a user's click.
        for (auto* b : dialog.template findChildren<CSkinButton*>())
            if (b->text() == QStringLiteral("OK")) QTest::mouseClick(b, Qt::LeftButton);
    });
}

// The user's choices on the panel survive the OK of the series and recording
// dialogs, and the series dialog changes only what it shows: a time-lapse series
// records its own count of frames while Rec Config keeps its stop.
TEST_F(CaptureTest, ChoicesSurviveTheOkOfTheSeriesAndRecordingDialogs)
{
    auto& stored = fakeoscura::MgrParameter().capture;
    stored.combineMeasurement = 1;
    stored.aviFrame = 90;
    stored.isTimeRecord = 0;
    stored.isManual = 0;
    stored.count = 3;
    Build();
    ASSERT_EQ(panel->Button(CCaptureSavePanel::IDC_COMBINE)->GetCheck(), 1);
    // Now the box says 0 while the stored config began with 1. A dialog that reloads the panel
    // from stored values would tick it again.
    QTest::mouseClick(panel->Button(CCaptureSavePanel::IDC_COMBINE), Qt::LeftButton);
    ASSERT_EQ(panel->Button(CCaptureSavePanel::IDC_COMBINE)->GetCheck(), 0);
    Check(CCaptureSavePanel::IDC_CONTINUOUS, true);

    ActThenOk<CContinuousShotDlg>([](CContinuousShotDlg& dlg) { dlg.FrameCountEdit()->setText(QStringLiteral("5")); });
    panel->OnContinuousConfig();
    EXPECT_EQ(panel->Button(CCaptureSavePanel::IDC_COMBINE)->GetCheck(), 0) << "after the series dialog's OK";
    EXPECT_EQ(panel->Config().count, 5u);
    // The series count went from 3 to 5, and the recording's stop must not follow it.
    EXPECT_EQ(panel->Config().aviFrame, 90) << "Rec Config's stop";
    ASSERT_FALSE(fakeoscura::StoredCaptureConfigs().empty());
    EXPECT_EQ(fakeoscura::StoredCaptureConfigs().back().aviFrame, 90) << "stored by the series dialog";

    ActThenOk<CVideoConfigDlg>([](CVideoConfigDlg& dlg) {
        EXPECT_EQ(dlg.StopEdit()->text(), QStringLiteral("90")) << "Rec Config shows its own stop";
    });
    panel->OnRecConfig();
    EXPECT_EQ(panel->Button(CCaptureSavePanel::IDC_COMBINE)->GetCheck(), 0) << "after the recording dialog's OK";

    panel->StartCapture();
    ASSERT_EQ(fakeoscura::CountOf("OscuraCapture"), 1);
    EXPECT_EQ(fakeoscura::CaptureConfigs().back().combineMeasurement, 0) << "nothing burnt into the series";
    EXPECT_EQ(fakeoscura::CaptureConfigs().back().count, 5u);
    panel->StopFeeder();
    fakeoscura::MgrParameter().capturing = 0;

    // The same series as a time-lapse video: its count of frames, Rec Config's stop kept.
    ActThenOk<CContinuousShotDlg>([](CContinuousShotDlg& dlg) {
        QTest::mouseClick(dlg.UseRecordingCheck(), Qt::LeftButton);
    });
    panel->OnContinuousConfig();
    panel->StartCapture();
    PumpEvents();
    ASSERT_EQ(fakeoscura::CountOf("OscuraCapture"), 2);
    const CaptureConfig video = fakeoscura::CaptureConfigs().back();
    EXPECT_EQ(video.captureType, CAPTURE_FILE_AVI);
    // The start puts the series count of 5 into the copy handed to the library, while the panel's
    // own config keeps 90 for ordinary recordings.
    EXPECT_EQ(video.aviFrame, 5) << "one frame per picture of the series";
    EXPECT_EQ(video.isTimeRecord, 0);
    EXPECT_EQ(panel->Config().aviFrame, 90);
}

} // namespace
