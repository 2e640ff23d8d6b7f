// The recording and series dialogs (over an injected compressor list) and the
// capture progress panel's estimates and timers.
#include "CaptureFixture.h"

#include "skin/DurationEdit.h"

#include "platform/SkinResources.h"

using namespace testsupport;

namespace {

// Checks how the recording and series dialogs turn a stored capture configuration into controls
// and back, and how the progress panel paces its bar. Dialog tests write the fake library's
// parameter block first, build the dialog, which reads it, then drive controls and handlers
// directly. What OK hands over is read from the fake's list of stored configurations, while Escape
// must leave the call count at zero. The estimates are plain functions tested from a table. The
// panel test instead sends window messages and calls the timer handler itself, so its result
// doesn't depend on real time.
constexpr std::uint32_t Fourcc(const char (&s)[5])
{
    // The first character lands in the lowest byte, so "MP42" becomes 0x3234504D. Each character
    // goes through uint8_t first, since a negative char would otherwise spread sign bits over the
    // higher bytes. The parameter's length of five is four characters plus the terminator, which
    // is why "DIB " needs its trailing blank.
    return std::uint32_t(std::uint8_t(s[0])) | std::uint32_t(std::uint8_t(s[1])) << 8 |
           std::uint32_t(std::uint8_t(s[2])) << 16 | std::uint32_t(std::uint8_t(s[3])) << 24;
}

class CaptureDialogsTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        fakeoscura::MgrParameter().cameraType = CAMERA_TYPE_SENSILO;
    }
    // The returned source holds its own copy of the list, so it stays valid after the braced
    // argument at the call is gone.
    static VideoCodecSource Codecs(QList<VideoCodecEntry> list)
    {
        return [list] { return list; };
    }
    // A reference into the fake's shared block, not a copy: a write takes effect at once, but must
    // come before the dialog is built to be seen in its initial state.
    CaptureConfig& Stored() { return fakeoscura::MgrParameter().capture; }
};

TEST_F(CaptureDialogsTest, CompressorListIsTheSourceWithoutRepeatsThenNoCompressor)
{
    // Four entries shrink to three rows: "Uncompressed" is left out because the closing "No
    // Compressor" row stands for its code, and the two entries named "Same" share one row.
    CVideoConfigDlg dlg(Codecs({{QStringLiteral("MPEG-4 V2"), Fourcc("MP42")},
                                {QStringLiteral("Uncompressed"), Fourcc("DIB ")},
                                {QStringLiteral("Same"), Fourcc("XVID")},
                                {QStringLiteral("Same"), Fourcc("HFYU")}}));
    CSkinComboBox* list = dlg.CodecCombo();
    ASSERT_EQ(list->GetCount(), 3);
    EXPECT_EQ(list->itemText(0), QStringLiteral("MPEG-4 V2"));
    EXPECT_EQ(list->itemText(1), QStringLiteral("Same"));
    EXPECT_EQ(list->itemText(2), QStringLiteral("No Compressor"));
    EXPECT_EQ(list->GetCurSel(), 2) << "compressor 0, the first-start value, records uncompressed";
    EXPECT_FALSE(dlg.Button(CVideoConfigDlg::IDC_CODEC_CONFIG)->isEnabled()) << "no encoder dialog here";

    list->SetCurSel(1);
    // The handler is called by hand after the selection is set in code, so the test doesn't rely
    // on SetCurSel to notify the dialog.
    dlg.OnSkinComboSelChange(CVideoConfigDlg::IDC_CODEC, 0);
    EXPECT_EQ(dlg.GetSelectedFourcc(), Fourcc("HFYU")) << "the later of two equal descriptions";
    list->SetCurSel(2);
    dlg.OnSkinComboSelChange(CVideoConfigDlg::IDC_CODEC, 0);
    EXPECT_EQ(dlg.GetSelectedFourcc(), Fourcc("DIB "));
}

TEST_F(CaptureDialogsTest, StoredChoicesAreShownClampedAndTheListShowsTheStoredCompressor)
{
    // The first four fields are stored before the dialog opens; the last two are the expected row
    // and stop value. With two compressors offered, rows 0 and 1 are A and B and row 2 is "No
    // Compressor".
    struct Case {
        int compressId;
        std::uint32_t compress;
        int aviFrame, timeRecord;
        int selected, shown;
    };
    // The stored code decides the row, not the stored index: index 0 with XVID still selects row
    // 1, and index 200 does no harm. The stop value is held between 1 and a maximum that depends
    // on the unit, so 0 shows as 1, and 20000 shows as 7200 in seconds or 10000 otherwise. Read as
    // unsigned, -5 is 4294967291, hence the upper limit and not 1.
    const Case cases[] = {
        {1, Fourcc("XVID"), 0, 0, 1, 1},
        {2, Fourcc("DIB "), 20000, 1, 2, 7200},
        {200, 0, 20000, 0, 2, 10000},
        {0, Fourcc("MP42"), -5, 0, 0, 10000}, // a negative limit read as unsigned
        {0, 0, 10, 0, 2, 10},                 // the first start records uncompressed
        {0, Fourcc("XVID"), 10, 0, 1, 10},    // an index from a longer list
        {1, Fourcc("WMV3"), 10, 0, 2, 10},    // not offered: recorded uncompressed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.compressId << " " << std::hex << c.compress);
        Stored().compressId = std::uint8_t(c.compressId);
        Stored().compress = c.compress;
        Stored().aviFrame = c.aviFrame;
        Stored().isTimeRecord = c.timeRecord;
        // Built anew for each row, after the stored values are set, so that every case goes
        // through the dialog's initial loading.
        CVideoConfigDlg dlg(Codecs({{QStringLiteral("A"), Fourcc("MP42")}, {QStringLiteral("B"), Fourcc("XVID")}}));
        EXPECT_EQ(dlg.CodecCombo()->GetCurSel(), c.selected);
        EXPECT_EQ(dlg.StopEdit()->text(), QString::number(c.shown));
        EXPECT_EQ(dlg.UnitCombo()->GetCurSel(), c.timeRecord);
    }
}

TEST_F(CaptureDialogsTest, SecondsLimitTheStopValueAtOnceAndManualDisablesIt)
{
    // 9000 is chosen to lie between the two maxima: valid under 10000, too large under 7200. Only
    // such a value shows that changing the unit also pulls the text down.
    Stored().aviFrame = 9000;
    CVideoConfigDlg dlg(Codecs({}));
    EXPECT_EQ(dlg.StopEdit()->GetRangeMax(), 10000);
    dlg.UnitCombo()->SetCurSel(1);
    dlg.OnSkinComboSelChange(CVideoConfigDlg::IDC_UNIT, 0);
    EXPECT_EQ(dlg.StopEdit()->GetRangeMax(), 7200);
    EXPECT_EQ(dlg.StopEdit()->text(), QStringLiteral("7200"));
    EXPECT_EQ(dlg.Config().isTimeRecord, 1);
    dlg.OnManual();
    EXPECT_FALSE(dlg.StopEdit()->isEnabled());
    EXPECT_FALSE(dlg.UnitCombo()->isEnabled());
    dlg.OnAuto();
    EXPECT_TRUE(dlg.StopEdit()->isEnabled());
}

TEST_F(CaptureDialogsTest, VideoOkStoresTheChoiceAndEscapeStoresNothing)
{
    Stored().interval = 2500;
    Stored().fps = 40;
    Stored().compress = Fourcc("XVID");
    {
        CVideoConfigDlg dlg(Codecs({{QStringLiteral("A"), Fourcc("XVID")}}));
        dlg.show();
        // Escape goes through a real key event, so the dialog has to be shown first. The inner
        // block destroys this dialog before the second one is built.
        QTest::keyClick(&dlg, Qt::Key_Escape);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(fakeoscura::CountOf("OscuraSetCameraCaptureConfig"), 0);
    }
    CVideoConfigDlg dlg(Codecs({{QStringLiteral("A"), Fourcc("XVID")}}));
    dlg.StopEdit()->setText(QStringLiteral("250"));
    dlg.OnOK();
    ASSERT_EQ(fakeoscura::StoredCaptureConfigs().size(), 1u);
    // The stored configuration is complete, not just the edited stop value. Interval and fps were
    // set before the dialog opened and must come out unchanged, or saving here would lose settings
    // made elsewhere.
    const CaptureConfig cfg = fakeoscura::StoredCaptureConfigs().back();
    EXPECT_EQ(cfg.compressId, 0);
    EXPECT_EQ(cfg.compress, Fourcc("XVID"));
    EXPECT_EQ(cfg.aviFrame, 250);
    EXPECT_EQ(cfg.interval, 2500) << "whole milliseconds stay";
    EXPECT_EQ(cfg.fps, 40);
}

TEST_F(CaptureDialogsTest, SeriesOkWritesTheIntervalTwiceAndKeepsTypedValuesAcrossUseRecording)
{
    Stored().space = 2000;
    Stored().count = 4;
    Stored().fps = 10;
    Stored().isMode = 0;
    Stored().aviFrame = 77;
    CContinuousShotDlg dlg;
    EXPECT_FALSE(dlg.SpeedEdit()->isEnabled()) << "play speed only for a recording";
    // These values are entered before the check is toggled, on purpose: switching the recording
    // option on and off must not reload the fields from the stored 2000, 4 and 10.
    dlg.IntervalEntry()->SetValue(3500);
    dlg.FrameCountEdit()->setText(QStringLiteral("12"));
    dlg.SpeedEdit()->setText(QStringLiteral("30"));
    dlg.UseRecordingCheck()->SetCheck(1);
    dlg.OnUseRecording();
    EXPECT_EQ(dlg.IntervalEntry()->GetValue(), 3500u);
    EXPECT_EQ(dlg.FrameCountEdit()->text(), QStringLiteral("12"));
    EXPECT_TRUE(dlg.SpeedEdit()->isEnabled());
    dlg.UseRecordingCheck()->SetCheck(0);
    dlg.OnUseRecording();
    dlg.OnOK();
    ASSERT_EQ(fakeoscura::StoredCaptureConfigs().size(), 1u);
    const CaptureConfig cfg = fakeoscura::StoredCaptureConfigs().back();
    // One entry feeds two fields, space and interval, and both must carry the same 3500 ms.
    EXPECT_EQ(cfg.space, 3500u);
    EXPECT_EQ(cfg.interval, 3500);
    EXPECT_EQ(cfg.count, 12u);
    EXPECT_EQ(cfg.aviFrame, 77) << "the recording stop is Rec Config's";
    EXPECT_EQ(cfg.isMode, 0);
    EXPECT_EQ(cfg.fps, 30) << "written even while disabled";
}

TEST_F(CaptureDialogsTest, SeriesIntervalLimitsAndEscape)
{
    {
        CContinuousShotDlg dlg;
        dlg.FrameCountEdit()->setText(QStringLiteral("99"));
        dlg.show();
        QTest::keyClick(&dlg, Qt::Key_Escape);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(fakeoscura::CountOf("OscuraSetCameraCaptureConfig"), 0);
    }
    CContinuousShotDlg dlg;
    // 5000000 ms is about 83 minutes, above the limit, so 3600000 is what has to be stored.
    dlg.IntervalEntry()->SetValue(5000000);
    dlg.OnOK();
    ASSERT_EQ(fakeoscura::StoredCaptureConfigs().size(), 1u);
    EXPECT_EQ(fakeoscura::StoredCaptureConfigs().back().space, 3600000u) << "one hour at most";
}

TEST_F(CaptureDialogsTest, SeriesIntervalShowsItsTickWhileTheUserTypes)
{
    CContinuousShotDlg dlg;
    dlg.show();
    dlg.activateWindow();
    // Typing is tested with real mouse and key events, so the window must be active before they
    // are sent.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    CDurationEdit* entry = dlg.IntervalEntry();
    CNumberEdit* seconds = entry->Field(1);
    QTest::mouseClick(seconds, Qt::LeftButton);
    QTest::keyClick(seconds, Qt::Key_5);
    CRepeatButton* tick = entry->TickButton(1);
    ASSERT_TRUE(tick->isVisible());
    // The tick takes over from the up button of the same field while a typed value is pending.
    EXPECT_FALSE(entry->UpButton(1)->isVisible());

    // The tick's own art is drawn, not the plain face of a button without bitmaps.
    const QImage art = LoadSkinBitmap(320);
    ASSERT_FALSE(art.isNull());
    const QImage shown = Grab(&dlg);
    // The tick's geometry is relative to the entry, so the entry's own position is added to reach
    // the coordinates of the grabbed dialog.
    const QPoint centre = tick->geometry().translated(entry->pos()).center();
    // Half of the smaller extent keeps the sample inside both button and bitmap: a 16 pixel wide
    // button with 48 pixel wide art samples column 8, not 24.
    const QPoint artCentre(std::min(tick->width(), art.width()) / 2, std::min(tick->height(), art.height()) / 2);
    EXPECT_LE(ColorDistance(PixelAt(shown, centre.x(), centre.y()), art.pixelColor(artCentre)), 2);
    // Without this second check, art that happened to match the plain grey face would let the
    // first one pass for a button drawn without its bitmap.
    EXPECT_GT(ColorDistance(PixelAt(shown, centre.x(), centre.y()), QColor(240, 240, 240)), 2);
}

// --- progress panel -----------------------------------------------------------------

TEST(CaptureProgressEstimate, StartTable)
{
    // Exposure is in microseconds, so 1000000 is one second. Model and flat field are passed to
    // the estimate as arguments; the other settings travel in the parameter block.
    struct Case {
        const char* what;
        std::int64_t exposureUs;
        int sdk, type, model, resPreview, resCapture, gain, fluo, flat;
        CaptureProgressEstimate expected;
    };
    const Case cases[] = {
        {"sdk, short exposure counts as 200 ms", 50000, 1, CAMERA_TYPE_SENSILO, 1, 0, 0, 0, 0, 0, {7, 7, true}},
        {"sdk, denoise averages seven", 100000, 1, CAMERA_TYPE_SENSILO, 1, 0, 0, 1, 2, 0, {54, 54, true}},
        {"model 24, capture above preview", 1000000, 1, CAMERA_TYPE_SENSILO, CAMERA_MODEL_24, 0, 1, 0, 0, 0,
         {70, 70, true}},
        {"model 24, capture below preview", 1000000, 1, CAMERA_TYPE_SENSILO, CAMERA_MODEL_24, 1, 0, 0, 0, 0,
         {85, 85, true}},
        {"driver, gain transfer", 1000000, 0, CAMERA_TYPE_DRIVER_5, 1, 0, 0, 1, 0, 0, {80, 100, false}},
        {"driver 9 with flat field", 1000000, 0, CAMERA_TYPE_DRIVER_9, 1, 0, 1, 0, 0, 1, {80, 100, false}},
        {"driver, resolution change", 1000000, 0, CAMERA_TYPE_DRIVER_5, 1, 0, 1, 0, 0, 0, {35, 100, false}},
        {"driver 9, same resolution", 1000000, 0, CAMERA_TYPE_DRIVER_9, 1, 0, 0, 0, 0, 0, {40, 40, true}},
        {"driver 12, resolution change", 1000000, 0, CAMERA_TYPE_DRIVER_12, 1, 0, 1, 0, 0, 0, {15, 15, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh block per row keeps one case's settings from leaking into the next.
        CameraMgrParameter mgr;
        mgr.isSdkDevice = c.sdk;
        mgr.cameraType = c.type;
        mgr.resPreview = std::uint8_t(c.resPreview);
        mgr.resCapture = std::uint8_t(c.resCapture);
        mgr.capture.allowGainTransfer = c.gain;
        mgr.capture.fluorescenceType = std::uint8_t(c.fluo);
        EXPECT_EQ(EstimateCaptureStart(c.exposureUs, mgr, c.model, c.flat), c.expected);
    }
    CameraMgrParameter driver9;
    driver9.cameraType = CAMERA_TYPE_DRIVER_9;
    driver9.resCapture = 1;
    EXPECT_EQ(EstimateNextPicture(1000000, driver9, 1), (CaptureProgressEstimate{80, 100, false}));
    driver9.capture.allowGainTransfer = 1; // not looked at between pictures
    driver9.resCapture = 0;
    // The flat field argument is still 1 here, yet the result drops from {80, 100, false} to {40,
    // 40, true}: with the resolutions equal again, flat field alone doesn't bring the longer
    // estimate.
    EXPECT_EQ(EstimateNextPicture(1000000, driver9, 1), (CaptureProgressEstimate{40, 40, true}));
}

class CaptureProgressTest : public ShellTest {};

TEST_F(CaptureProgressTest, TimersCountThePictureThenTheInterval)
{
    auto& mgr = fakeoscura::MgrParameter();
    mgr.cameraType = CAMERA_TYPE_SENSILO;
    mgr.isSdkDevice = 1; // exposure 33 ms: 7 steps of 7 ms
    CCaptureProgressPanel panel;
    SendMessage(panel.GetSafeHwnd(), WM_CAPTURE_BAR_START, 0, 0);
    EXPECT_EQ(panel.Text(), QStringLiteral("0%"));
    EXPECT_EQ(panel.TimerInterval(CCaptureProgressPanel::TIMER_PICTURE), 7);
    // Each tick moves 2 of the 7 steps, and the percentage is cut, not rounded: 2/7 gives 28, 4/7
    // gives 57, 6/7 gives 85. The fourth tick would pass the end and is held at 100.
    const char* shown[] = {"28%", "57%", "85%", "100%", "100%"};
    for (const char* text : shown) {
        panel.OnTimer(CCaptureProgressPanel::TIMER_PICTURE);
        EXPECT_EQ(panel.Text(), QString::fromLatin1(text));
    }
    EXPECT_EQ(panel.Bar()->GetPos(), 100);
    EXPECT_TRUE(panel.IsTimerActive(CCaptureProgressPanel::TIMER_PICTURE)) << "runs on at 100% until killed";

    SendMessage(panel.GetSafeHwnd(), WM_CAPTURE_BAR_SET, 0, 0); // no series: only stops
    EXPECT_FALSE(panel.IsTimerActive(CCaptureProgressPanel::TIMER_PICTURE));
    EXPECT_FALSE(panel.IsTimerActive(CCaptureProgressPanel::TIMER_INTERVAL));

    mgr.capture.isLapse = 1;
    mgr.capture.space = 2000;
    SendMessage(panel.GetSafeHwnd(), WM_CAPTURE_BAR_SET, 0, 0);
    EXPECT_EQ(panel.Text(), QStringLiteral("Interval"));
    // The 2000 ms interval is divided into 100 parts of 20 ms.
    EXPECT_EQ(panel.TimerInterval(CCaptureProgressPanel::TIMER_INTERVAL), 20);
    // Each tick adds 2, so 49 ticks reach 98 and the fiftieth completes the bar, stops this timer
    // and starts the next picture's.
    for (int i = 0; i < 49; ++i) panel.OnTimer(CCaptureProgressPanel::TIMER_INTERVAL);
    EXPECT_EQ(panel.Bar()->GetPos(), 98);
    EXPECT_TRUE(panel.IsTimerActive(CCaptureProgressPanel::TIMER_INTERVAL));
    panel.OnTimer(CCaptureProgressPanel::TIMER_INTERVAL);
    EXPECT_FALSE(panel.IsTimerActive(CCaptureProgressPanel::TIMER_INTERVAL));
    EXPECT_EQ(panel.TimerInterval(CCaptureProgressPanel::TIMER_PICTURE), 7) << "the next picture is estimated";
    EXPECT_EQ(panel.Text(), QStringLiteral("0%"));
    EXPECT_EQ(panel.ProgressStep(), 0);

    SendMessage(panel.GetSafeHwnd(), WM_CAPTURE_BAR_STOP, 0, 0);
    EXPECT_FALSE(panel.IsTimerActive(CCaptureProgressPanel::TIMER_PICTURE));
    EXPECT_FALSE(panel.IsTimerActive(CCaptureProgressPanel::TIMER_INTERVAL));
}

} // namespace
