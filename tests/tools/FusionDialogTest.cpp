// The image fusion dialog over a temporary picture folder: which modes may fuse, the
// order of the chosen pictures, refusals, result names, publishing, stopping a run,
// and the repairs of its failure paths.
#include "FusionFixture.h"

#include "engine/ImageEngine.h"

#include "platform/NativeNames.h"
#include "platform/StringTable.h"

#include "testsupport/CraftedPictures.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QFileInfo>
#include <QScopeGuard>
#include <QKeyEvent>
#include <QCoreApplication>

#include <atomic>
#include <cstdio>
#include <thread>

using namespace testsupport;

namespace {

// The full log a successful run leaves on the frame, in order. Tests compare it with the whole of
// frame.log.calls, so a missing, extra or reordered call fails. Clear the log before a second run,
// since calls pile up.
QStringList PublishCalls(const QString& path)
{
    return {QStringLiteral("ShowProgressBar 1"), QStringLiteral("AddFile %1 1").arg(path), QStringLiteral("RefreshList"),
            QStringLiteral("OpenDocument %1").arg(path), QStringLiteral("UpdateCurrentPicture 0")};
}

// Gives null when the control is missing or is not a button. Callers use the result without a
// check, so pass only the id of a button the dialog has.
QAbstractButton* ButtonOf(CImageFusionDlg& dlg, int id)
{
    return qobject_cast<QAbstractButton*>(GetDlgItem(&dlg, id));
}

// A stand-in for the stitching library: reports a fraction, optionally waits until it
// is released or cancelled, then writes the first tile as the result.
struct FakeStitch {
    // The flags are atomic because the test thread and the worker use them at the same time. Set
    // hold before OnFusion(); set later, the worker may already have passed the wait.
    std::atomic<bool> hold{false};
    std::atomic<bool> release{false};
    std::atomic<bool> reachedHold{false};
    std::atomic<bool> sawCancel{false};
    std::atomic<int> result{MO_OK};
    QStringList paths; // written by the worker, read after it ended
    // Like paths, a plain string without a lock: read it once the dialog is no longer busy.
    QString output;

    // The returned function keeps a pointer to this object, so the fake must outlive the run.
    // Tests declare it before the dialog, which is therefore destroyed first.
    StitchFunction Function()
    {
        return [this](int, int count, const char* const* list, const char* out, MoStitchControl* control) {
            // The list is rebuilt on each call, so after a second run it holds that run's tiles
            // alone. A test that expects no call at all must clear it itself.
            paths.clear();
            for (int i = 0; i < count; ++i) paths << QFile::decodeName(list[i]);
            output = QFile::decodeName(out);
            // Set before reachedHold, so a test that has seen the flag can count on the fraction
            // being there: 0.4 shows as 40 in the progress bar.
            control->progress = 0.4;
            reachedHold = true;
            while (hold && !release && !control->cancel) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            // Checked after the wait and also when hold is off. Cancel wins over the result code,
            // and the return comes before anything is written, so a cancelled run leaves no output
            // file.
            if (control->cancel) {
                sawCancel = true;
                return MO_ERR_CANCELLED;
            }
            // load() yields a plain int. Returning the atomic itself would give the lambda two
            // different return types, which does not compile.
            if (result != MO_OK) return result.load();
            // Only the first tile is read, so the output proves that a result was written under
            // the right name and says nothing about stitching.
            const cv::Mat tile = cv::imread(list[0]);
            return cv::imwrite(out, tile) ? MO_OK : MO_ERR_NOT_WRITTEN;
        };
    }
};

// Each mode's state text after a run that failed and after one that succeeded.
struct ModeOutcome {
    int mode;
    const char* failed;
    const char* done;
};
// The texts are compared with StateText() letter for letter, so they must match the dialog's
// spelling exactly.
const ModeOutcome kModeOutcomes[] = {
    {FUSION_MODE_EDOF, "Fuison images failed!", "Fuison images succeed!"},
    {FUSION_MODE_STITCH, "Stitch image failure!", "Stitch image success!"},
    {FUSION_MODE_HDR, "Combine the images failed!", "Combine the images succeed!"},
};

} // namespace

class FusionDialogTest : public FusionTest {
protected:
    // Four sharp pictures of one size, a.png .. d.png.
    void WriteFour(int width = 32, int height = 24)
    {
        // The first letter of the name is passed on as a number, so each of the four pictures is
        // made from a different value while the size stays the same.
        for (const char* name : {"a.png", "b.png", "c.png", "d.png"})
            WritePicture(Path(QLatin1String(name)), TexturedPicture(width, height, name[0], 0));
    }
    // A focus stack of one scene: slice k is sharp in its own band of rows.
    void WriteStack(int count, int width, int height)
    {
        const cv::Mat sharp = TexturedPicture(width, height, 7, 0);
        cv::Mat blurred;
        // With a zero kernel size OpenCV works the kernel out from the sigma of 3.0.
        cv::GaussianBlur(sharp, blurred, cv::Size(0, 0), 3.0);
        for (int k = 0; k < count; ++k) {
            // A plain cv::Mat copy shares its pixels. Without clone() each sharp band would also
            // land in blurred, and later slices would be sharp in the earlier bands too.
            cv::Mat slice = blurred.clone();
            // The bottom of slice k is the same expression as the top of slice k + 1, so the bands
            // meet without gap or overlap and the last one ends at height. Three slices of 72 rows
            // give 0-24, 24-48 and 48-72.
            const int top = k * height / count, bottom = (k + 1) * height / count;
            // rowRange() is a view into slice. It already has the size and type of the source, so
            // copyTo() writes into the slice itself and does not allocate a new picture.
            sharp.rowRange(top, bottom).copyTo(slice.rowRange(top, bottom));
            WritePicture(Path(QStringLiteral("s%1.png").arg(k)), slice);
        }
    }
    // Must follow the naming in WriteStack(), since tests choose the written files by these names.
    QStringList StackNames(int count)
    {
        QStringList names;
        for (int k = 0; k < count; ++k) names << QStringLiteral("s%1.png").arg(k);
        return names;
    }
};

TEST_F(FusionDialogTest, FusionIsEnabledByModeAndNumberOfChosenPictures)
{
    WriteFour();
    struct Row {
        int mode;
        bool enabled[4]; // 1 .. 4 chosen
    };
    // EDoF and stitching need at least two pictures, HDR exactly three. Column n - 1 is the answer
    // for n chosen, so HDR is true at index 2 alone.
    const Row rows[] = {
        {FUSION_MODE_EDOF, {false, true, true, true}},
        {FUSION_MODE_STITCH, {false, true, true, true}},
        {FUSION_MODE_HDR, {false, false, true, false}},
    };
    const QStringList all = {"a.png", "b.png", "c.png", "d.png"};
    for (const Row& row : rows) {
        for (int n = 1; n <= 4; ++n) {
            // A new dialog for each count starts with an empty chosen list, so n is the exact
            // number chosen and nothing carries over from the round before.
            auto dlg = MakeDialog(row.mode);
            Choose(*dlg, all.mid(0, n));
            SCOPED_TRACE(QStringLiteral("mode %1, %2 chosen").arg(row.mode).arg(n).toStdString());
            ASSERT_EQ(dlg->ChosenNames().size(), n);
            EXPECT_EQ(FusionEnabled(*dlg), row.enabled[n - 1]);
            // These buttons do not depend on the number chosen. They are disabled only while a run
            // is going, and none is started here.
            for (int id : {CImageFusionDlg::IDC_ADD, CImageFusionDlg::IDC_ADD_ALL, CImageFusionDlg::IDC_DELETE,
                           CImageFusionDlg::IDC_DELETE_ALL, CImageFusionDlg::IDC_BROWSE, CImageFusionDlg::IDC_CANCEL})
                EXPECT_TRUE(GetDlgItem(dlg.get(), id)->isEnabled()) << id;
            // Of the three modes, HDR is the one whose state text is checked against the count:
            // the waiting text at three, the hint at one, two and four.
            if (row.mode == FUSION_MODE_HDR) {
                EXPECT_EQ(dlg->StateText(), n == 3 ? QStringLiteral("Waiting......") : QStringLiteral("Only use 3 images!"));
            }
            const QString title = row.mode == FUSION_MODE_EDOF     ? QStringLiteral("Extend DoF")
                                  : row.mode == FUSION_MODE_STITCH ? QStringLiteral("Stitching")
                                                                   : QStringLiteral("HDR");
            EXPECT_EQ(dlg->windowTitle(), title);
            EXPECT_EQ(ButtonOf(*dlg, CImageFusionDlg::IDC_FUSION)->text(), title);
        }
    }
}

TEST_F(FusionDialogTest, AddedNamesGoAboveEarlierOnesAndStitchInThatOrder)
{
    WriteFour();
    FakeStitch fake;
    runner->SetStitchFunction(fake.Function());
    auto dlg = MakeDialog(FUSION_MODE_STITCH);
    EXPECT_EQ(dlg->SourceNames(), QStringList({"a.png", "b.png", "c.png", "d.png"}));
    Choose(*dlg, {"a.png", "b.png"});
    Choose(*dlg, {"c.png", "d.png"});
    // Each batch goes to the top as a block and keeps its own order: a, b is first, then c, d
    // lands above it, giving c, d, a, b.
    EXPECT_EQ(dlg->ChosenNames(), QStringList({"c.png", "d.png", "a.png", "b.png"}));
    EXPECT_TRUE(dlg->SourceNames().isEmpty());

    // Names moved back stay at the top of the source list.
    WritePicture(Path("e.png"), TexturedPicture(32, 24, 'e', 0));
    SelectNames(ListOf(*dlg, CImageFusionDlg::IDC_CHOSEN_LIST), {"d.png"});
    dlg->OnDelete();
    // e.png was written after the dialog had filled its list and does not show up here: moving
    // names back does not read the folder again.
    EXPECT_EQ(dlg->SourceNames(), QStringList({"d.png"}));
    // d.png comes back on top of c, a, b, so the run must receive d, c, a, b. This shows that the
    // order follows the list and not the file names.
    Choose(*dlg, {"d.png"});

    dlg->OnFusion();
    EXPECT_TRUE(dlg->IsBusy());
    ASSERT_TRUE(WaitUntil([&] { return !dlg->IsBusy(); }));
    // The digits are a constant in the expected names, so these tests rely on the dialog seeing a
    // fixed time. That is also what makes the second run collide with the first name.
    const QString output = Path("stitch_1217094530.png");
    EXPECT_EQ(fake.paths, QStringList({Path("d.png"), Path("c.png"), Path("a.png"), Path("b.png")}));
    EXPECT_EQ(fake.output, output);
    EXPECT_TRUE(QFileInfo::exists(output));
    EXPECT_EQ(dlg->StateText(), QStringLiteral("Stitch image success!"));
    EXPECT_EQ(dlg->ProgressValue(), 100);
    EXPECT_EQ(frame.log.calls, PublishCalls(output));

    // A second result of the same second gets "_1"; the first stays.
    frame.log.calls.clear();
    // Nothing is chosen again: the chosen list survives a successful run, so the same pictures can
    // be fused twice.
    dlg->OnFusion();
    ASSERT_TRUE(WaitUntil([&] { return !dlg->IsBusy(); }));
    EXPECT_EQ(fake.output, Path("stitch_1217094530_1.png"));
    EXPECT_EQ(frame.log.calls, PublishCalls(Path("stitch_1217094530_1.png")));
}

TEST_F(FusionDialogTest, StitchFailureCodesPublishNothing)
{
    WriteFour();
    FakeStitch fake;
    runner->SetStitchFunction(fake.Function());
    // The log is not cleared between the codes, so the two checks after the loop cover all three
    // failures together.
    for (int code : {MO_ERR_NOT_REGISTERED, MO_ERR_UNREADABLE, MO_ERR_NOT_WRITTEN}) {
        fake.result = code;
        auto dlg = MakeDialog(FUSION_MODE_STITCH);
        Choose(*dlg, {"a.png", "b.png"});
        dlg->OnFusion();
        ASSERT_TRUE(WaitUntil([&] { return !dlg->IsBusy(); }));
        EXPECT_EQ(dlg->StateText(), QStringLiteral("Stitch image failure!")) << code;
        // A failed run must give the button back, so that the user can try again with the same
        // pictures.
        EXPECT_TRUE(FusionEnabled(*dlg));
    }
    EXPECT_TRUE(frame.log.calls.isEmpty());
    EXPECT_TRUE(FilesStartingWith("stitch_").isEmpty());
}

TEST_F(FusionDialogTest, UnloadableAndMismatchedPicturesAreRefusedAndStayInTheSourceList)
{
    WritePicture(Path("a.png"), TexturedPicture(32, 24, 1, 0));
    // Wrong in width only, while small.png is wrong in height only, so each dimension is shown to
    // be compared.
    WritePicture(Path("big.png"), TexturedPicture(40, 24, 2, 0));
    WritePicture(Path("small.png"), TexturedPicture(32, 20, 3, 0));
    for (const char* name : {"clip.avi", "dump.raw", "notes.txt"}) {
        // The file object goes out of scope at the end of each round, which flushes and closes it
        // before the dialog reads the folder.
        QFile f(Path(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture at all");
    }
    auto dlg = MakeDialog(FUSION_MODE_EDOF);
    // AVI and RAW have an image type and are listed; a text file is not.
    EXPECT_EQ(dlg->SourceNames(), QStringList({"a.png", "big.png", "clip.avi", "dump.raw", "small.png"}));
    Choose(*dlg, {"a.png"});
    // Drops earlier messages, so the list below holds just those of the next Choose().
    testsupport::Ui().Clear();
    Choose(*dlg, {"big.png", "clip.avi", "dump.raw", "small.png"});
    const QString damaged = QStringLiteral("\nThe file is damaged or not in the expected format.");
    // The messages come in the reverse of the list order, because the selection is worked through
    // from the bottom up. One refusal does not stop the rest: each of the four names gets its own
    // message.
    EXPECT_EQ(testsupport::Ui().MessageTexts(),
              QStringList({"small.png can't be added.", "Read image dump.raw failed." + damaged,
                           "Read image clip.avi failed." + damaged, "big.png can't be added."}));
    for (const auto& call : testsupport::Ui().CallsOf("MessageBox")) EXPECT_EQ(call.caption, QStringLiteral("Lumiqo"));
    EXPECT_EQ(dlg->ChosenNames(), QStringList({"a.png"}));
    EXPECT_EQ(dlg->SourceNames(), QStringList({"big.png", "clip.avi", "dump.raw", "small.png"}));

    // The first picture of an empty chosen list sets the size.
    dlg->OnDeleteAll();
    // big.png was refused while the 32 x 24 a.png was chosen. With the list empty there is no size
    // to match, so its 40 x 24 is accepted.
    Choose(*dlg, {"big.png"});
    EXPECT_EQ(dlg->ChosenNames(), QStringList({"big.png"}));
}

TEST_F(FusionDialogTest, ExtendedDepthOfFieldSavesListsPublishesAndNamesWithoutReplacing)
{
    WriteStack(3, 96, 72);
    auto dlg = MakeDialog(FUSION_MODE_EDOF);
    Choose(*dlg, StackNames(3));
    // The spy must be in place before the run starts, or early progress messages would be missed
    // and the count below would be too low.
    MessageSpy spy(dlg->GetSafeHwnd());
    dlg->OnFusion();
    EXPECT_TRUE(dlg->IsBusy());
    // Checked before WaitUntil(), while the dialog still counts as busy. The controls that could
    // change the lists or the folder, or start a second run, must be off until the run has ended.
    EXPECT_FALSE(FusionEnabled(*dlg));
    EXPECT_FALSE(ButtonOf(*dlg, CImageFusionDlg::IDC_ADD)->isEnabled());
    EXPECT_FALSE(ButtonOf(*dlg, CImageFusionDlg::IDC_BROWSE)->isEnabled());
    ASSERT_TRUE(WaitUntil([&] { return !dlg->IsBusy(); }));

    const QString output = Path("EDoF_P1217094530.png");
    EXPECT_EQ(dlg->StateText(), QStringLiteral("Fuison images succeed!"));
    EXPECT_EQ(dlg->ResultPath(), output);
    const cv::Mat result = cv::imread(QFile::encodeName(output).toStdString());
    ASSERT_FALSE(result.empty());
    EXPECT_EQ(result.cols, 96);
    EXPECT_EQ(result.rows, 72);
    EXPECT_EQ(spy.Count(WM_FUSION_PROGRESS), 3); // two images merged into the first, then saved
    EXPECT_EQ(dlg->ProgressValue(), 100);
    // The result lies in the browsed folder, so it is offered as a source picture at once, without
    // the folder being browsed again.
    EXPECT_TRUE(dlg->SourceNames().contains("EDoF_P1217094530.png"));
    EXPECT_EQ(frame.log.calls, PublishCalls(output));
    EXPECT_EQ(FilesStartingWith("EDoF_"), QStringList({"EDoF_P1217094530.png"}));

    frame.log.calls.clear();
    // Remembered to show that the second run took the "_1" name and left the first file as it was.
    const qint64 firstSize = QFileInfo(output).size();
    dlg->OnFusion();
    ASSERT_TRUE(WaitUntil([&] { return !dlg->IsBusy(); }));
    EXPECT_EQ(dlg->ResultPath(), Path("EDoF_P1217094530_1.png"));
    EXPECT_EQ(frame.log.calls, PublishCalls(Path("EDoF_P1217094530_1.png")));
    EXPECT_EQ(QFileInfo(output).size(), firstSize);
}

TEST_F(FusionDialogTest, ExtendedDepthOfFieldFailsCleanlyWhenAChosenFileChangedOrTheSaveFails)
{
    struct Case {
        const char* what;
        // Gets the fixture as an argument because the table's lambdas capture nothing, yet need
        // its Path().
        std::function<void(FusionDialogTest&)> spoil;
    };
    const Case cases[] = {
        {"chosen file gone", [](FusionDialogTest& t) { QFile::remove(t.Path("s1.png")); }},
        {"chosen file resized", [](FusionDialogTest& t) { WritePicture(t.Path("s1.png"), TexturedPicture(50, 40, 9, 0)); }},
        // The hidden file the result is written through cannot be made.
        {"save fails", [](FusionDialogTest& t) { QDir().mkpath(t.Path(".EDoF_P1217094530.part.png")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case leaves the folder damaged, the last one with a folder in place of a file.
        // Starting from an empty folder keeps one case from causing the failure of the next.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        frame.log.calls.clear();
        WriteStack(3, 48, 36);
        auto dlg = MakeDialog(FUSION_MODE_EDOF);
        Choose(*dlg, StackNames(3));
        // Taken after choosing, so the comparison below shows that the failed run added no name to
        // the source list and took none away.
        const QStringList sourceBefore = dlg->SourceNames();
        // Spoiled after the pictures were accepted, so the checks made when choosing have passed
        // and the failure must be found by the run itself.
        c.spoil(*this);
        dlg->OnFusion();
        ASSERT_TRUE(WaitUntil([&] { return !dlg->IsBusy(); }));
        EXPECT_EQ(dlg->StateText(), QStringLiteral("Fuison images failed!"));
        EXPECT_TRUE(frame.log.calls.isEmpty());
        EXPECT_EQ(dlg->SourceNames(), sourceBefore);
        QStringList written = FilesStartingWith("EDoF_");
        written.removeAll(QStringLiteral(".EDoF_P1217094530.part.png")); // the blocking folder itself
        EXPECT_TRUE(written.isEmpty()) << written.join(' ').toStdString();
        EXPECT_TRUE(FusionEnabled(*dlg));
    }
}

TEST_F(FusionDialogTest, CancelAndEscStopAnExtendedDepthOfFieldRunAndWriteNothing)
{
    // The run has to be still going when Cancel or Esc arrives, so these slices are more and
    // larger than in the other tests. Shrinking them could let the run finish first.
    WriteStack(8, 480, 360);
    for (const bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape ? "Esc" : "Cancel");
        auto dlg = MakeDialog(FUSION_MODE_EDOF);
        Choose(*dlg, StackNames(8));
        // The dialog has to be shown, or the later check that it is still visible would prove
        // nothing.
        dlg->show();
        dlg->OnFusion();
        ASSERT_TRUE(dlg->IsBusy());
        QAbstractButton* cancel = ButtonOf(*dlg, CImageFusionDlg::IDC_CANCEL);
        ASSERT_TRUE(cancel->isEnabled());
        if (byEscape) {
            // sendEvent() delivers at once and does not take ownership, so the event may live on
            // the stack. postEvent() would need one made with new.
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(dlg.get(), &esc);
        } else {
            cancel->click();
        }
        EXPECT_EQ(dlg->StateText(), QStringLiteral("Stopping......"));
        // Off from the request until the worker has ended, so a stop is asked for once. It is on
        // again further down, after the wait.
        EXPECT_FALSE(cancel->isEnabled());
        ASSERT_TRUE(WaitUntil([&] { return !dlg->IsBusy(); }));
        EXPECT_EQ(dlg->StateText(), QStringLiteral("Fusion cancelled, nothing was written."));
        EXPECT_TRUE(dlg->isVisible()); // stopping a run does not close the dialog
        EXPECT_TRUE(cancel->isEnabled());
        EXPECT_TRUE(FusionEnabled(*dlg));
        EXPECT_TRUE(FilesStartingWith("EDoF_").isEmpty());
        EXPECT_TRUE(frame.log.calls.isEmpty());
        dlg->hide();
    }
}

TEST_F(FusionDialogTest, StitchingShowsTheLibrarysFractionAndTheCloseBoxStopsThenCloses)
{
    WriteFour();
    FakeStitch fake;
    // Release is never set in this test, so the cancel flag is the one way out of the fake's wait.
    // If the close box failed to pass it on, the wait for the dialog to close would fail.
    fake.hold = true;
    runner->SetStitchFunction(fake.Function());
    auto dlg = MakeDialog(FUSION_MODE_STITCH);
    Choose(*dlg, {"a.png", "b.png", "c.png"});
    dlg->show();
    dlg->OnFusion();
    EXPECT_EQ(dlg->TimerInterval(CImageFusionDlg::TIMER_STITCH_PROGRESS), 500);
    EXPECT_EQ(dlg->ProgressValue(), 0);
    ASSERT_TRUE(WaitUntil([&] { return fake.reachedHold.load(); }));
    // Calls the handler directly and does not wait for the 500 ms timer. The fake's 0.4 becomes 40
    // of 100.
    dlg->OnTimer(CImageFusionDlg::TIMER_STITCH_PROGRESS);
    EXPECT_EQ(dlg->ProgressValue(), 40);

    // The close box while busy: the run stops, and the dialog closes when it ended.
    EXPECT_FALSE(dlg->close());
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->StateText(), QStringLiteral("Stopping......"));
    ASSERT_TRUE(WaitUntil([&] { return !dlg->isVisible(); }));
    // Shows that the request reached the stitch function through its control block, and that the
    // dialog did not merely hide.
    EXPECT_TRUE(fake.sawCancel);
    EXPECT_FALSE(dlg->IsBusy());
    EXPECT_FALSE(dlg->IsTimerActive(CImageFusionDlg::TIMER_STITCH_PROGRESS));
    EXPECT_EQ(dlg->StateText(), QStringLiteral("Fusion cancelled, nothing was written."));
    EXPECT_TRUE(FilesStartingWith("stitch_").isEmpty());
    EXPECT_TRUE(frame.log.calls.isEmpty());
}

TEST_F(FusionDialogTest, AStitchThatCannotStartEndsTheRun)
{
    WriteFour();
    FakeStitch fake;
    fake.hold = true;
    runner->SetStitchFunction(fake.Function());
    // The panel's one worker is still busy with another dialog's run.
    auto first = MakeDialog(FUSION_MODE_STITCH);
    Choose(*first, {"a.png", "b.png"});
    first->OnFusion();
    // Makes sure the first run really occupies the worker. Without this wait the second dialog
    // could ask before the worker has begun.
    ASSERT_TRUE(WaitUntil([&] { return fake.reachedHold.load(); }));
    auto second = MakeDialog(FUSION_MODE_STITCH);
    Choose(*second, {"c.png", "d.png"});
    second->OnFusion();
    // No wait here: the refusal must be known when OnFusion() returns. A dialog left busy would
    // wait for an end that never comes.
    EXPECT_FALSE(second->IsBusy());
    EXPECT_EQ(second->StateText(), QStringLiteral("Stitch image failure!"));
    EXPECT_TRUE(FusionEnabled(*second));
    EXPECT_TRUE(ButtonOf(*second, CImageFusionDlg::IDC_ADD)->isEnabled());
    // Lets the held run finish. The second dialog's refusal must not have disturbed it, so it
    // still ends in success.
    fake.release = true;
    ASSERT_TRUE(WaitUntil([&] { return !first->IsBusy(); }));
    EXPECT_EQ(first->StateText(), QStringLiteral("Stitch image success!"));
}

TEST_F(FusionDialogTest, HdrMergesThreePicturesKeepsItsResultTextAndNamesWithoutReplacing)
{
    WriteFour();
    auto dlg = MakeDialog(FUSION_MODE_HDR);
    Choose(*dlg, {"a.png", "b.png", "c.png"});
    dlg->OnFusion();
    // Unlike the other two modes, HDR merges inside OnFusion(), so the result is checked without
    // waiting.
    EXPECT_FALSE(dlg->IsBusy());
    const QString output = Path("hdr_1217094530.png");
    EXPECT_TRUE(QFileInfo::exists(output));
    EXPECT_EQ(frame.log.calls, PublishCalls(output));
    // The outcome stays after the controls are refreshed ...
    EXPECT_EQ(dlg->StateText(), QStringLiteral("Combine the images succeed!"));
    dlg->UpdateFusionControls();
    EXPECT_EQ(dlg->StateText(), QStringLiteral("Combine the images succeed!"));
    EXPECT_TRUE(FusionEnabled(*dlg));

    frame.log.calls.clear();
    dlg->OnFusion();
    EXPECT_EQ(frame.log.calls, PublishCalls(Path("hdr_1217094530_1.png")));

    // ... until the chosen list changes.
    SelectNames(ListOf(*dlg, CImageFusionDlg::IDC_CHOSEN_LIST), {"a.png"});
    // Two pictures are left, so the kept outcome gives way to the hint about the number.
    dlg->OnDelete();
    EXPECT_EQ(dlg->StateText(), QStringLiteral("Only use 3 images!"));

    // A chosen picture gone by the time of the merge.
    Choose(*dlg, {"d.png"});
    // Removed after it was chosen. The count is back at three, so the merge is allowed to start
    // and fails on reading the file.
    QFile::remove(Path("d.png"));
    frame.log.calls.clear();
    dlg->OnFusion();
    EXPECT_EQ(dlg->StateText(), QStringLiteral("Combine the images failed!"));
    EXPECT_TRUE(frame.log.calls.isEmpty());
}

TEST_F(FusionDialogTest, FolderCaseIsKeptAndSelectionsHaveNoSizeLimit)
{
    folder = testsupport::TempRoot() + QStringLiteral("/Mixed Case/Stack");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The dialog takes its starting folder from this setting, so it has to be set before
    // MakeDialog().
    fakeoscura::MgrParameter().capture.path = folder;
    const cv::Mat tiny = TexturedPicture(4, 4, 1, 0);
    for (int i = 0; i < 105; ++i) WritePicture(Path(QStringLiteral("Tile_%1.PNG").arg(i, 3, 10, QLatin1Char('0'))), tiny);
    auto dlg = MakeDialog(FUSION_MODE_STITCH);
    EXPECT_EQ(dlg->Folder(), folder);
    // An ASSERT, since the counts below would mean nothing if the folder had not been listed in
    // full. The numbers are padded to three digits, Tile_000 to Tile_104, so name order equals
    // number order.
    ASSERT_EQ(dlg->FolderFiles().size(), 105);
    EXPECT_TRUE(dlg->FolderFiles().contains(Path("Tile_000.PNG")));
    ListOf(*dlg, CImageFusionDlg::IDC_SOURCE_LIST)->selectAll();
    dlg->OnAdd();
    EXPECT_EQ(dlg->ChosenNames().size(), 105);
    EXPECT_EQ(dlg->ChosenNames().first(), QStringLiteral("Tile_000.PNG"));
    ListOf(*dlg, CImageFusionDlg::IDC_CHOSEN_LIST)->selectAll();
    dlg->OnDelete();
    EXPECT_EQ(dlg->SourceNames().size(), 105);
    EXPECT_TRUE(dlg->ChosenNames().isEmpty());
}

TEST_F(FusionDialogTest, BrowseRefillsFromTheNewFolderAndCancelledBrowseChangesNothing)
{
    WriteFour();
    const QString other = testsupport::TempRoot() + QStringLiteral("/Other");
    ASSERT_TRUE(QDir().mkpath(other));
    WritePicture(other + "/x.png", TexturedPicture(20, 10, 5, 0));
    // Written after x.png but expected first: the list is in name order, not in order of creation.
    WritePicture(other + "/w.png", TexturedPicture(20, 10, 6, 0));
    auto dlg = MakeDialog(FUSION_MODE_EDOF);
    ASSERT_TRUE(dlg->PreviewEngine()->HasImage()); // a.png previewed
    Choose(*dlg, {"a.png", "b.png"});

    // No folder has been queued, which stands for the user cancelling the browser. Both the folder
    // and the chosen list must stay.
    dlg->OnBrowse(); // nothing chosen in the browser
    EXPECT_EQ(dlg->Folder(), folder);
    EXPECT_EQ(dlg->ChosenNames(), QStringList({"a.png", "b.png"}));
    const auto browse = testsupport::Ui().CallsOf("GetExistingDirectory");
    ASSERT_EQ(browse.size(), 1u);
    EXPECT_EQ(browse[0].text, QStringLiteral("Select a directory"));

    testsupport::Ui().QueueFolder(other);
    dlg->OnBrowse();
    EXPECT_EQ(dlg->Folder(), other);
    EXPECT_TRUE(dlg->ChosenNames().isEmpty());
    EXPECT_EQ(dlg->SourceNames(), QStringList({"w.png", "x.png"}));
    int width = 0, height = 0;
    // 20 x 10 differs from the 32 x 24 of the first folder, so the size tells that the preview
    // moved on to the new folder.
    dlg->PreviewEngine()->GetImageSize(width, height);
    EXPECT_EQ(width, 20); // w.png
    EXPECT_EQ(height, 10);
}

TEST_F(FusionDialogTest, PreviewShowsTheSelectedSourcePictureOnGrey)
{
    // A red picture and a blue one, both wide: fitted, they leave grey above and below.
    WritePicture(Path("blue.png"), cv::Mat(20, 80, CV_8UC3, cv::Scalar(255, 0, 0)));
    // OpenCV stores blue, green, red, so the last value of the scalar is the red one.
    WritePicture(Path("red.png"), cv::Mat(20, 80, CV_8UC3, cv::Scalar(0, 0, 255)));
    auto dlg = MakeDialog(FUSION_MODE_EDOF);
    dlg->show();
    QWidget* preview = GetDlgItem(dlg.get(), CImageFusionDlg::IDC_PREVIEW);
    ASSERT_NE(preview, nullptr);
    // Three pixels in from each side, which keeps the samples off the edge of the preview.
    const QRect inside = preview->rect().adjusted(3, 3, -3, -3);
    const QPoint centre = inside.center();
    QImage shot = Grab(preview);
    EXPECT_LE(ColorDistance(PixelAt(shot, centre.x(), centre.y()), QColor(0, 0, 255)), 2); // blue.png, item 0
    EXPECT_LE(ColorDistance(PixelAt(shot, centre.x(), inside.top()), QColor(189, 189, 189)), 2);

    // Picking another source entry previews it.
    auto* source = ListOf(*dlg, CImageFusionDlg::IDC_SOURCE_LIST);
    // red.png is row 1 because the list is in name order. Changing the row is all that is done
    // here; the preview has to follow by itself.
    source->setCurrentRow(1);
    shot = Grab(preview);
    EXPECT_LE(ColorDistance(PixelAt(shot, centre.x(), centre.y()), QColor(255, 0, 0)), 2);
}

TEST_F(FusionDialogTest, EnterPressesFusionOnlyWhenItIsEnabled)
{
    WriteFour();
    FakeStitch fake;
    runner->SetStitchFunction(fake.Function());
    auto dlg = MakeDialog(FUSION_MODE_STITCH);
    dlg->show();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    Choose(*dlg, {"a.png"});
    QCoreApplication::sendEvent(dlg.get(), &enter);
    // With one picture the button is disabled, so Enter must neither start a run nor close the
    // dialog.
    EXPECT_FALSE(dlg->IsBusy());
    EXPECT_TRUE(dlg->isVisible());
    Choose(*dlg, {"b.png"});
    QCoreApplication::sendEvent(dlg.get(), &enter);
    EXPECT_TRUE(dlg->IsBusy());
    ASSERT_TRUE(WaitUntil([&] { return !dlg->IsBusy(); }));
    EXPECT_EQ(dlg->StateText(), QStringLiteral("Stitch image success!"));
    EXPECT_TRUE(dlg->isVisible());
}

TEST_F(FusionDialogTest, TheStitchingLibraryRebuildsOverlappingTilesThroughTheDialog)
{
    const cv::Mat scene = TexturedPicture(400, 300, 11, 1.0);
    const QStringList names = {"t00.png", "t01.png", "t10.png", "t11.png"};
    int i = 0;
    // The tiles are 240 x 180 and start at x 0 or 160 and y 0 or 120. They share 80 columns and 60
    // rows, and together span exactly 400 x 300. The outer loop runs over y, which gives the order
    // t00, t01, t10, t11.
    for (int y : {0, 120})
        for (int x : {0, 160}) WritePicture(Path(names.at(i++)), scene(cv::Rect(x, y, 240, 180)).clone());
    auto dlg = MakeDialog(FUSION_MODE_STITCH);
    Choose(*dlg, names);
    dlg->OnFusion();
    ASSERT_TRUE(WaitUntil([&] { return !dlg->IsBusy(); }));
    EXPECT_EQ(dlg->StateText(), QStringLiteral("Stitch image success!"));
    const cv::Mat mosaic = cv::imread(QFile::encodeName(Path("stitch_1217094530.png")).toStdString());
    ASSERT_FALSE(mosaic.empty());
    // Matching may shift tiles by a few pixels, so the size is allowed to be off by 2 percent: 8
    // of 400 columns and 6 of 300 rows.
    EXPECT_NEAR(mosaic.cols, 400, 8);
    EXPECT_NEAR(mosaic.rows, 300, 6);
    EXPECT_EQ(frame.log.calls, PublishCalls(Path("stitch_1217094530.png")));
}

// Small files whose content claims a picture past the open budget, under a foreign
// extension (OpenCV picks its decoder by the content): refused from their header,
// never decoded, both when chosen and when swapped in for a chosen picture before
// the run; the message names the file and the cause.
TEST_F(FusionDialogTest, HugePicturesAreRefusedFromTheirHeaderWhenChosenAndAtTheRun)
{
    struct Kind {
        const char* name;
        QByteArray bytes;
        const char* size;
    };
    const Kind kinds[] = {
        // 40 bytes; libwebp would decode it at 1.7 GB.
        {"black.png", crafted::WebpOfZeros(16383, 16383), "16383 x 16383"},
        // A JPEG header behind a stray fill byte; libjpeg would make 1.7 GB of grey.
        {"grey.bmp", crafted::JpegOfZeros(24000, 24000, 3, false, true, true), "24000 x 24000"},
    };
    const QString refused = QStringLiteral("Read image %1 failed.\nThe picture is too large to open (%2 pixels).");
    constexpr qint64 kRefusedGrowthKiB = 64 * 1024; // a refusal reads a header only
    FakeStitch fake;
    runner->SetStitchFunction(fake.Function());
    for (const Kind& kind : kinds) {
        for (const ModeOutcome& mode : kModeOutcomes) {
            SCOPED_TRACE(QStringLiteral("%1, mode %2").arg(kind.name).arg(mode.mode).toStdString());
            // The round before replaced b.png with a crafted file, so the folder is rebuilt each
            // time.
            QDir(folder).removeRecursively();
            QDir().mkpath(folder);
            fake.paths.clear();
            frame.log.calls.clear();
            WriteFour();
            ASSERT_TRUE(crafted::WriteFile(Path(kind.name), kind.bytes));
            auto dlg = MakeDialog(mode.mode);
            dlg->show();
            // A peak never falls by itself. Reset after the dialog is up, it leaves out the memory
            // used by earlier rounds and by the setup.
            ASSERT_TRUE(crafted::ResetPeakResident());
            const qint64 peakBefore = crafted::PeakResidentKiB();

            testsupport::Ui().Clear();
            Choose(*dlg, {"a.png", kind.name});
            EXPECT_EQ(testsupport::Ui().MessageTexts(), QStringList({refused.arg(kind.name, kind.size)}));
            EXPECT_EQ(dlg->ChosenNames(), QStringList({"a.png"}));
            EXPECT_TRUE(dlg->SourceNames().contains(kind.name));

            // The first picture of the run replaced by such a file after it was chosen.
            Choose(*dlg, {"b.png", "c.png"});
            // b.png must be on top, as it is the first picture the run opens. Three are chosen so
            // that HDR may run as well.
            ASSERT_EQ(dlg->ChosenNames(), QStringList({"b.png", "c.png", "a.png"}));
            // Swapped after b.png passed the check made when choosing, so the run has to look at
            // the header again.
            ASSERT_TRUE(crafted::WriteFile(Path("b.png"), kind.bytes));
            testsupport::Ui().Clear();
            dlg->OnFusion();
            ASSERT_TRUE(WaitUntil([&] { return !dlg->IsBusy(); }));
            EXPECT_EQ(dlg->StateText(), QString::fromUtf8(mode.failed));
            EXPECT_EQ(testsupport::Ui().MessageTexts(), QStringList({refused.arg("b.png", kind.size)}));
            EXPECT_LT(crafted::PeakResidentKiB() - peakBefore, kRefusedGrowthKiB);
            // Matters in stitch mode: the tiles must be checked before the library gets them,
            // since it would open the files itself.
            EXPECT_TRUE(fake.paths.isEmpty()) << "the stitching library was handed the tiles";
            EXPECT_TRUE(frame.log.calls.isEmpty());
            dlg->hide();
        }
    }
}

// A picture whose name is not UTF-8 is listed under a name that reaches it again,
// and is chosen and fused in every mode.
TEST_F(FusionDialogTest, APictureWhoseNameIsNotUtf8IsListedChosenAndFused)
{
    WriteStack(3, 48, 36);
    // The bytes ff and fe never occur in valid UTF-8. The hyphen also ends the second escape; a
    // hex digit there would be read as part of it.
    const QByteArray odd = QFile::encodeName(folder) + "/\xff\xfe-slice.png";
    ASSERT_EQ(std::rename(QFile::encodeName(Path("s1.png")).constData(), odd.constData()), 0);
    // Qt cannot reach the name to clear the temporary folder.
    const auto removeOdd = qScopeGuard([&odd] { std::remove(odd.constData()); });
    FakeStitch fake;
    runner->SetStitchFunction(fake.Function());
    for (const ModeOutcome& mode : kModeOutcomes) {
        SCOPED_TRACE(mode.mode);
        auto dlg = MakeDialog(mode.mode);
        dlg->show();
        const QStringList source = dlg->SourceNames();
        // Looks for the names and does not compare the whole list, because results of the modes
        // already run lie in the same folder and are listed too.
        ASSERT_TRUE(source.contains("s0.png") && source.contains("s2.png")) << source.join(' ').toStdString();
        QString oddName;
        // The listed name is not spelled out in the test. It is found by turning each one back
        // into native bytes, which is the very property the dialog depends on to open the file.
        for (const QString& name : source)
            if (NativeFileName(Path(name)) == odd) oddName = name;
        ASSERT_FALSE(oddName.isEmpty()) << source.join(' ').toStdString();

        testsupport::Ui().Clear();
        Choose(*dlg, {"s0.png", oddName, "s2.png"});
        EXPECT_TRUE(testsupport::Ui().MessageTexts().isEmpty()) << testsupport::Ui().MessageTexts().join(' ').toStdString();
        ASSERT_EQ(dlg->ChosenNames().size(), 3);
        dlg->OnFusion();
        ASSERT_TRUE(WaitUntil([&] { return !dlg->IsBusy(); }));
        EXPECT_EQ(dlg->StateText(), QString::fromUtf8(mode.done));
        EXPECT_TRUE(testsupport::Ui().MessageTexts().isEmpty()) << testsupport::Ui().MessageTexts().join(' ').toStdString();
        dlg->hide();
    }
}
