// The Capture page's sections, scrolling, Check Update and capture messages, and the
// live preview's notifications, in a frame over the real library.
#include "LiveRoadFixture.h"

#include "FocusMeterBar.h"
#include "app/LiveMessages.h"
#include "app/ShellMessages.h"

#include "skin/CollapsiblePanelDlg.h"
#include "skin/SkinFrameControls.h"

#include "platform/StringTable.h"

#include <QCoreApplication>
#include <QTest>

using namespace testsupport;

namespace {

// Stands in for the File Save panel and logs calls in order as text, so a test can check both what
// was called and with which value. BOOL arguments become digits: SetVideoButtonIdle(FALSE) is
// logged as "VideoIdle 0". IsFeederRunning logs nothing and answers with `feeder`, which a test
// sets before it drives the page.
struct FakeFileSave : ICaptureSaveRole {
    void UpdateButtonStates() override { calls << "UpdateButtonStates"; }
    void SetPlayCaption(const QString& c) override { calls << "Caption " + c; }
    void StartCapture() override { calls << "StartCapture"; }
    BOOL IsFeederRunning() const override { return feeder; }
    void QueueSavedPath(const QString& p) override { calls << "Queue " + p; }
    void SetFeederStop() override { calls << "FeederStop"; }
    void EndSeries() override { calls << "EndSeries"; }
    void SetVideoButtonIdle(BOOL enable) override { calls << QStringLiteral("VideoIdle %1").arg(enable); }
    void ShowCounterLabel(BOOL show) override { calls << QStringLiteral("Counter %1").arg(show); }
    void SetCounterText(const QString& t) override { calls << "Text " + t; }
    void SetPictureCounter(int n) override { calls << QStringLiteral("Pictures %1").arg(n); }
    BOOL feeder = FALSE;
    QStringList calls;
};

// Uses the same "Text " and "Caption " prefixes as FakeFileSave, so one filter and one expected
// list can serve both logs.
struct FakePreviewControl : IPreviewControlRole {
    void UpdateControlStates() override { calls << "UpdateControlStates"; }
    void SetPlayCaption(const QString& c) override { calls << "Caption " + c; }
    void ShowCounterLabel(BOOL show) override { calls << QStringLiteral("Counter %1").arg(show); }
    void SetCounterText(const QString& t) override { calls << "Text " + t; }
    void ShowFrameRateLabels(BOOL show) override { calls << QStringLiteral("Rate %1").arg(show); }
    void EnableCaptureButton(BOOL enable) override { calls << QStringLiteral("Capture %1").arg(enable); }
    QStringList calls;
};

// Acts as an empty list: the count is 0 and the getters hand back nothing. Only AddFile,
// ShowProgressBar, RemoveFile and SetFolder are logged, so an empty `calls` says nothing about
// renaming, refreshing or paging.
struct FakeThumbList : IThumbnailListRole {
    void AddFile(const QString& path, BOOL front) override { calls << QStringLiteral("AddFile %1 %2").arg(path).arg(front); }
    void ShowProgressBar(BOOL show) override { calls << QStringLiteral("Progress %1").arg(show); }
    BOOL RemoveFile(const QString& path, BOOL) override { calls << "RemoveFile " + path; return TRUE; }
    BOOL RenameFile(const QString&, const QString&) override { return TRUE; }
    void GetFileList(QStringList& out) const override { out.clear(); }
    QString GetPathAt(int) const override { return QString(); }
    int GetCount() const override { return 0; }
    void GetFolder(QString& out) const override { out.clear(); }
    void SetPageStart(int) override {}
    void Refresh() override {}
    void SetFolder(const QString& folder, BOOL) override { calls << "SetFolder " + folder; }
    QStringList calls;
};

class CapturePageTest : public LiveRoadTest {
protected:
    // Swaps the page's neighbours for fakes. Call it after MakeFrame, since it reaches through
    // both the page and the frame.
    void AttachFakes()
    {
        // Must stay a reference: the assignments below have to change the page's own record, not a
        // copy.
        CapturePanels& p = Page()->Panels();
        fileSaveWnd = std::make_unique<QWidget>();
        previewWnd = std::make_unique<QWidget>();
        progressWnd = std::make_unique<QWidget>();
        // The three parts split what the page sends out: direct calls land in `fileSave`, while
        // messages to the handle are counted by the spy. The plain widget takes the place of the
        // panel's window.
        p.fileSave = {fileSaveWnd.get(), fileSaveSpy.GetSafeHwnd(), &fileSave};
        p.previewControl = {previewWnd.get(), previewSpy.GetSafeHwnd(), &previewControl};
        // Only the handle is replaced here; the rest of the exposure entry stays as the frame set
        // it up.
        p.exposure.hwnd = exposureSpy.GetSafeHwnd();
        p.captureProgress = progressWnd.get();
        // Window and handle belong to different objects, so visibility is checked on progressWnd
        // and messages on progressSpy.
        p.captureProgressWnd = progressSpy.GetSafeHwnd();
        frame->Links().thumbnailList = &thumbs;
    }

    FakeFileSave fileSave;
    FakePreviewControl previewControl;
    FakeThumbList thumbs;
    MessageSpy fileSaveSpy, previewSpy, exposureSpy, progressSpy;
    // The fixture owns these widgets and the page gets raw pointers to them. They are null in a
    // test that does not call AttachFakes.
    std::unique_ptr<QWidget> fileSaveWnd, previewWnd, progressWnd;
};

TEST_F(CapturePageTest, SixSectionsWithOnlyMainControlOpen)
{
    MakeFrame();
    CCapturePage* page = Page();
    ASSERT_NE(page, nullptr);
    const char* captions[] = {"Main Control", "File Save", "Exposure Control", "Color Control", "Fluorescence Mode",
                              "Parameter"};
    for (int id = 0; id < CCapturePage::SECTION_COUNT; ++id) {
        CCollapsiblePanelDlg* s = page->Section(id);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->IsExpanded(), id == 0 ? 1 : 0) << id;
        auto* caption = qobject_cast<QLabel*>(GetDlgItem(s, CCollapsiblePanelDlg::IDC_CAPTION));
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->text(), QString::fromLatin1(captions[id]));
        if (id > 0) {
            // Each section starts 5 pixels below the one before: one at y 40 with height 24 puts
            // the next at 69. The first section has no predecessor and is left out.
            EXPECT_EQ(s->y(), page->Section(id - 1)->y() + page->Section(id - 1)->height() + 5) << id;
        }
    }
    CCollapsiblePanelDlg* main = page->Section(0);
    EXPECT_EQ(Panel()->parentWidget(), main);
    // An open section is its header plus the panel plus 2 pixels, so a change in the panel's
    // height must reach the section too.
    EXPECT_EQ(main->height(), main->GetHeaderHeight() + Panel()->height() + 2);
    EXPECT_TRUE(Panel()->isVisible());
}

TEST_F(CapturePageTest, LogoPinsToTheBottomOfATallPageAndFollowsTheSectionsOfAShortOne)
{
    MakeFrame();
    CCapturePage* page = Page();
    page->resize(220, 1200);
    // QRect::bottom() is the last row inside the rectangle, so 1 is added to get the edge. At
    // height 1200 that edge lies at 1170, and the button below it starts at 1178.
    EXPECT_EQ(page->Logo()->geometry().bottom() + 1, 1200 - 30);
    EXPECT_FALSE(page->IsScrollNeeded());
    EXPECT_EQ(page->CheckUpdateButton()->y(), page->Logo()->geometry().bottom() + 1 + 8);
    EXPECT_EQ(page->MakerName()->geometry(),
              QRect(page->Logo()->geometry().right() + 1 + 8, page->Logo()->y() + 11, 150, 20));

    // At 200 pixels the sections no longer fit, so the logo's place comes from the last section
    // instead of from the page's height.
    page->resize(220, 200);
    const CCollapsiblePanelDlg* last = page->Section(5);
    EXPECT_EQ(page->Logo()->y(), last->y() + last->height() + 30);
    EXPECT_TRUE(page->IsScrollNeeded());
    const CCapturePage::ScrollInfo s = page->GetScrollInfo();
    // Read while the page is still unscrolled, because the logo's geometry shifts with the scroll
    // offset.
    const int content = page->Logo()->geometry().bottom() + 1 + page->CheckUpdateButton()->height() + 10;
    // The range counts steps of 10 pixels and `max` is the last step, not the number of steps.
    // Content of 655 pixels gives 65 steps and a max of 64; a 200 pixel page covers 20 of them.
    EXPECT_EQ(s.max, content / 10 - 1);
    EXPECT_EQ(s.page, 20);

    // Scrolling moves the content in steps of 10 pixels.
    const int logoTop = page->Logo()->y();
    page->OnVScroll(SB_LINEDOWN, 0);
    EXPECT_EQ(page->Logo()->y(), logoTop - 10);
    EXPECT_EQ(page->ScrollOffset(), 10);
    page->OnVScroll(SB_LINEUP, 0);
    // The second step up arrives at position 0 and must change nothing.
    page->OnVScroll(SB_LINEUP, 0);
    EXPECT_EQ(page->Logo()->y(), logoTop) << "no scrolling above the top";
    page->OnVScroll(SB_BOTTOM, 0);
    // The last position is where the final step is just in view: with max 64 and page 20 it is 64
    // - 20 + 1 = 45.
    EXPECT_EQ(page->GetScrollInfo().pos, s.max - s.page + 1);
    page->OnVScroll(SB_PAGEDOWN, 0);
    EXPECT_EQ(page->GetScrollInfo().pos, s.max - s.page + 1) << "page down stops at the last position";
    page->OnVScroll(SB_PAGEUP, 0);
    // A page step is 5 positions, not the 20 a page shows, so 45 goes to 40. The lower bound of 0
    // covers content that overhangs by fewer than 5 steps.
    EXPECT_EQ(page->GetScrollInfo().pos, std::max(0, s.max - s.page + 1 - 5));
    page->OnVScroll(SB_TOP, 0);
    EXPECT_EQ(page->Logo()->y(), logoTop);
}

TEST_F(CapturePageTest, UnfoldingNearTheBottomKeepsTheScrollPositionWhenContentGrew)
{
    MakeFrame();
    CCapturePage* page = Page();
    page->resize(220, 200);
    page->OnVScroll(SB_BOTTOM, 0);
    const int pos = page->GetScrollInfo().pos;
    // Without a real scroll distance the comparisons below would hold for a page that always sits
    // at 0.
    ASSERT_GT(pos, 0);
    page->Section(0)->SetExpanded(FALSE); // content shrinks: the position stays as far as it reaches
    const CCapturePage::ScrollInfo folded = page->GetScrollInfo();
    // Folding may only pull the position back to the new end. From position 45, a folded max of 44
    // with page 20 leaves 25; if the end were still beyond 45, the position would stay at 45.
    EXPECT_EQ(folded.pos, std::min(pos, folded.max - folded.page + 1));
    EXPECT_GT(folded.pos, 0) << "not back to the top";
    // Goes to the end of the shorter content, so that the growth below starts from a last position
    // and would reveal a jump to the new end.
    page->OnVScroll(SB_BOTTOM, 0);
    const int shrunk = page->GetScrollInfo().pos;
    page->Section(0)->SetExpanded(TRUE); // content grows: the position stays
    EXPECT_EQ(page->GetScrollInfo().pos, shrunk);
    EXPECT_EQ(page->ScrollOffset(), shrunk * 10);
}

TEST_F(CapturePageTest, CheckUpdateStartsTheUpdaterWithThisProgramsPath)
{
    MakeFrame();
    // Drops whatever building the frame recorded, so the count below belongs to the button alone.
    testsupport::Ui().Clear();
    Page()->OnCheckUpdate();
    const auto calls = testsupport::Ui().CallsOf(QStringLiteral("StartProgram"));
    // Has to be an ASSERT, as the next lines index the first call.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].text.endsWith(QStringLiteral("/LumqUpdate")));
    EXPECT_EQ(calls[0].arguments, QStringList{QCoreApplication::applicationFilePath()});
    EXPECT_TRUE(testsupport::Ui().MessageTexts().isEmpty());

    // Makes the start of the program fail, the one case in which the page shows a message. The
    // exact comparison below also proves that the successful start before it added none.
    testsupport::Ui().SetShellResult(false);
    Page()->OnCheckUpdate();
    EXPECT_EQ(testsupport::Ui().MessageTexts(), QStringList{QStringLiteral("Open the program of update failed!")});
}

TEST_F(CapturePageTest, AClickOnTheLogoOpensTheMakersPage)
{
    MakeFrame();
    testsupport::Ui().Clear();
    // The click is sent to the page in the page's coordinates, not to the logo widget, so the page
    // itself has to tell whether the point hits the logo.
    QTest::mouseClick(Page(), Qt::LeftButton, {}, Page()->Logo()->geometry().center());
    const auto opened = testsupport::Ui().CallsOf(QStringLiteral("OpenDocument"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].text, LumiqoString(61576));
    QTest::mouseClick(Page(), Qt::LeftButton, {}, QPoint(2, Page()->height() - 2));
    // The log is not cleared between the clicks, so a count still at 1 means the second click
    // added nothing.
    EXPECT_EQ(testsupport::Ui().CallsOf(QStringLiteral("OpenDocument")).size(), 1u) << "elsewhere nothing opens";
}

TEST_F(CapturePageTest, RateAndLevelsPassOnAtMostOncePerSecondTriggersEveryTime)
{
    MakeFrame();
    AttachFakes();
    DWORD now = 5000;
    CLivePreviewWnd* preview = Preview();
    // The clock is captured by reference, so raising `now` moves the preview's time without
    // waiting.
    preview->SetTickSource([&now] { return now; });

    now += 1000;
    preview->OnCameraNotify(CAMERA_STATUS_FRAME, 25000);
    now += 1; // 1001 ms after the last post
    preview->OnCameraNotify(CAMERA_STATUS_TRIGGER, 26000);
    // Still at tick 6001, 0 ms after the first trigger's post, so its rate of 27000 is held back
    // while its capture request goes out. That is why one rate, 26000, stands against two
    // requests.
    preview->OnCameraNotify(CAMERA_STATUS_TRIGGER, 27000);
    // The notifications are posted, so the spies see them only after the event loop has run.
    PumpEvents(20);
    const auto rates = previewSpy.MessagesOf(WM_FRAME_RATE);
    ASSERT_EQ(rates.size(), 1u) << "exactly 1000 ms passes nothing on, 1001 ms does";
    EXPECT_EQ(rates[0].wParam, 1u);
    EXPECT_EQ(rates[0].lParam, 26000);
    EXPECT_EQ(exposureSpy.Count(WM_LEVELS_REFRESH), 1);
    EXPECT_EQ(fileSaveSpy.Count(WM_CAPTURE_REQUEST), 2) << "every trigger asks for a capture";
}

TEST_F(CapturePageTest, FocusValueMovesTheMeter)
{
    MakeFrame();
    CFocusMeterBar* meter = frame->GetFocusMeterBar();
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(meter->Meter()->GetPos(), 100);
    SendMessage(Preview()->GetSafeHwnd(), WM_CAMERA_FOCUS_VALUE, 10000, 0);
    // The meter already stands at 100, so this shows that 10000 leaves it there; the move comes
    // with the next value.
    EXPECT_EQ(meter->Meter()->GetPos(), 100);
    SendMessage(Preview()->GetSafeHwnd(), WM_CAMERA_FOCUS_VALUE, 2, 0);
    EXPECT_EQ(meter->Meter()->GetPos(), 1);
    // The peak holds the highest position seen, so it stays at 100 after the bar has dropped to 1.
    EXPECT_EQ(meter->Meter()->GetPeak(), 100);
}

TEST_F(CapturePageTest, ASavedPictureWithoutANameIsNeverListedButTheCaptureCloses)
{
    MakeFrame();
    AttachFakes();
    // The library has no saved file at index 7: the name stays empty.
    SendMessage(Page()->GetSafeHwnd(), WM_CAPTURE_SAVED, 7, CAPTURE_SAVED_LAST);
    PumpEvents(10);
    EXPECT_TRUE(thumbs.calls.isEmpty());
    EXPECT_EQ(progressSpy.Count(WM_CAPTURE_BAR_SET), 0);
    EXPECT_EQ(progressSpy.Count(WM_CAPTURE_BAR_STOP), 1);
    EXPECT_FALSE(progressWnd->isVisible());
    EXPECT_TRUE(previewControl.calls.contains(QStringLiteral("Rate 1")));
    EXPECT_TRUE(previewControl.calls.contains(QStringLiteral("Capture 0"))) << "not live: Capture stays disabled";
    EXPECT_TRUE(fileSave.calls.contains(QStringLiteral("VideoIdle 0")));

    // A refused capture restores the same way and lists nothing.
    fileSave.calls.clear();
    // The log was cleared first because the earlier "VideoIdle 0" would satisfy the check by
    // itself. `thumbs.calls` is kept, so its check covers both messages.
    SendMessage(Page()->GetSafeHwnd(), WM_CAPTURE_SAVED, 0, CAPTURE_SAVED_REFUSED);
    EXPECT_TRUE(thumbs.calls.isEmpty());
    EXPECT_TRUE(fileSave.calls.contains(QStringLiteral("VideoIdle 0")));
}

// The capture's progress as the counters show it, for each kind of capture: the
// picture counter always, the text in both counter labels unless the File Save
// panel's series feeder runs a timed series (it shows the progress itself).
TEST_F(CapturePageTest, ProgressTextGoesToBothCountersUnlessTheFeederShowsIt)
{
    // Progress counts from 0. Pictures and counted frames show progress + 1 over the total: 3 of
    // 12 reads "4 / 12", and 9 of 25 frames reads "10 / 25". For a recording that is timed or
    // stopped by hand the progress is in seconds and shown as it is, "7S", while the picture
    // counter still adds one.
    struct Case {
        const char* what;
        int type;
        int count, aviFrame;
        int isLapse, isTimeRecord, isManual;
        // Silences the text only together with isLapse; the untimed row with the feeder running
        // still expects "4 / 12".
        BOOL feeder;
        WPARAM progress;
        const char* text; // nullptr: the counter labels are left alone
        // The complete log entry with its prefix, unlike `text`, which gets "Text " added in the
        // loop.
        const char* pictures;
    } const cases[] = {
        {"a still", CAPTURE_FILE_TIFF, 1, 10, 0, 0, 0, FALSE, 0, "1 / 1", "Pictures 1"},
        {"a series, the fourth of twelve", CAPTURE_FILE_JPEG, 12, 10, 0, 0, 0, FALSE, 3, "4 / 12", "Pictures 4"},
        {"a timed series, the feeder running", CAPTURE_FILE_JPEG, 12, 10, 1, 0, 0, TRUE, 3, nullptr, "Pictures 4"},
        {"a timed series, no feeder", CAPTURE_FILE_JPEG, 12, 10, 1, 0, 0, FALSE, 3, "4 / 12", "Pictures 4"},
        {"an untimed series, the feeder running", CAPTURE_FILE_BMP, 12, 10, 0, 0, 0, TRUE, 3, "4 / 12", "Pictures 4"},
        {"a recording of 25 frames", CAPTURE_FILE_AVI, 1, 25, 0, 0, 0, FALSE, 9, "10 / 25", "Pictures 10"},
        {"a timed recording, 7 s in", CAPTURE_FILE_AVI, 1, 25, 0, 1, 0, FALSE, 7, "7S", "Pictures 8"},
        {"a recording stopped by hand, 0 s in", CAPTURE_FILE_AVI, 1, 25, 0, 0, 1, FALSE, 0, "0S", "Pictures 1"},
    };
    MakeFrame();
    AttachFakes();
    CameraMgrParameter mgr;
    ASSERT_EQ(OscuraGetMgrParameter(&mgr), OSCU_OK);
    const CaptureConfig kept = mgr.capture;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting each row from the kept settings stops one row's flags from leaking into the
        // next.
        CaptureConfig config = kept;
        config.captureType = std::uint8_t(c.type);
        config.count = std::uint32_t(c.count);
        config.aviFrame = c.aviFrame;
        config.isLapse = c.isLapse;
        config.isTimeRecord = c.isTimeRecord;
        config.isManual = c.isManual;
        // The progress call carries only a number, so type, count and flags have to be in the
        // library before it.
        ASSERT_EQ(OscuraSetCapParameter(&config), OSCU_OK);
        fileSave.feeder = c.feeder;
        fileSave.calls.clear();
        previewControl.calls.clear();
        Page()->OnCaptureProgress(c.progress, 0);
        // A null text becomes an empty list, so the comparisons then demand that no text was set
        // at all. Comparing whole lists also catches a text that is set twice.
        const QStringList shown = c.text ? QStringList{QStringLiteral("Text ") + QLatin1String(c.text)} : QStringList{};
        EXPECT_EQ(previewControl.calls.filter(QStringLiteral("Text ")), shown) << "the preview control panel's counter";
        EXPECT_EQ(fileSave.calls.filter(QStringLiteral("Text ")), shown) << "the File Save panel's counter";
        EXPECT_EQ(fileSave.calls.filter(QStringLiteral("Pictures ")), QStringList{QLatin1String(c.pictures)});
    }
    // The settings live in the library rather than in the frame, so they are put back for whatever
    // uses it next.
    ASSERT_EQ(OscuraSetCapParameter(&kept), OSCU_OK);
}

TEST_F(CapturePageTest, TheEndOfACaptureEndsARunningSeriesInsteadOfClosingIt)
{
    MakeFrame();
    AttachFakes();
    for (int kind : {CAPTURE_SAVED_LAST, CAPTURE_SAVED_REFUSED}) {
        SCOPED_TRACE(kind);
        fileSave.calls.clear();
        // The pass without a feeder ends with a stop message, which would otherwise be counted in
        // the next round.
        progressSpy.Clear();
        fileSave.feeder = TRUE;
        Page()->OnCaptureSaved(0, kind);
        EXPECT_TRUE(fileSave.calls.contains(QStringLiteral("EndSeries")));
        EXPECT_EQ(progressSpy.Count(WM_CAPTURE_BAR_STOP), 0) << "the feeder closes the series";

        fileSave.calls.clear();
        fileSave.feeder = FALSE;
        Page()->OnCaptureSaved(0, kind);
        EXPECT_FALSE(fileSave.calls.contains(QStringLiteral("EndSeries")));
        // The stop message may arrive later than the call returns, so this waits for it instead of
        // counting at once.
        EXPECT_TRUE(progressSpy.WaitFor(WM_CAPTURE_BAR_STOP));
    }
}

} // namespace
