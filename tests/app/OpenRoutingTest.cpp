/*
 * Checks where OnOpenDocument sends a picture: to the engine, the combine panel, the print dialog
 * or nowhere, depending on who asks, the current tab, an active combine, an open print dialog and
 * unsaved edits. MessageSpy objects take the place of the panel and the dialog, and the fake
 * engine records what is opened. One frame serves the whole table, so each row sets the shared
 * state afresh before its open. The smaller tests after it cover saving, an empty path and an open
 * without notification.
 */
#include "ManageView.h"
#include "skin/SkinFrameControls.h"
#include "ShellFixture.h"
#include "app/ShellMessages.h"

namespace {

using OpenRoutingTest = ShellTest;

// Engine is the one route whose open returns TRUE. Combine and CombineIgnored both return FALSE
// and differ in whether the panel gets any message.
enum class Route { Engine, Combine, CombineIgnored, Print };

// Combining and the print dialog divert thumbnail picks only; a program open reaches the engine
// under the same conditions. Print is settled before the question about edits, so an edited
// picture with the dialog open brings up no box.
TEST_F(OpenRoutingTest, WhereAnOpenGoes)
{
    struct Row {
        const char* what;
        OpenSource source;
        bool combineActive;
        int tab;
        bool printOpen;
        bool edited;
        int answer;       // to "This picture is edited..." (0: not asked)
        // Matters only where the answer is IDOK. Even when Save As writes nothing, the open goes
        // ahead.
        bool saveAsWrites;
        Route route;
        BOOL result;
    } rows[] = {
        {"plain pick", OpenSource::ThumbnailPick, false, TAB_BROWSE, false, false, 0, true, Route::Engine, TRUE},
        {"pick while combining", OpenSource::ThumbnailPick, true, TAB_IMAGE, false, false, 0, true, Route::Combine, FALSE},
        {"pick while combining on Capture", OpenSource::ThumbnailPick, true, TAB_CAPTURE, false, false, 0, true, Route::CombineIgnored, FALSE},
        {"pick with the print dialog open", OpenSource::ThumbnailPick, false, TAB_BROWSE, true, false, 0, true, Route::Print, FALSE},
        {"pick with print open over edits asks nothing", OpenSource::ThumbnailPick, false, TAB_BROWSE, true, true, 0, true, Route::Print, FALSE},
        {"program open while combining", OpenSource::Program, true, TAB_IMAGE, false, false, 0, true, Route::Engine, TRUE},
        {"program open with the print dialog open", OpenSource::Program, false, TAB_BROWSE, true, false, 0, true, Route::Engine, TRUE},
        {"edited, OK saves", OpenSource::ThumbnailPick, false, TAB_BROWSE, false, true, IDOK, true, Route::Engine, TRUE},
        {"edited, OK, Save As cancelled", OpenSource::ThumbnailPick, false, TAB_BROWSE, false, true, IDOK, false, Route::Engine, TRUE},
        {"edited, Cancel drops the edits", OpenSource::ThumbnailPick, false, TAB_BROWSE, false, true, IDCANCEL, true, Route::Engine, TRUE},
        {"edited program open, Cancel", OpenSource::Program, false, TAB_BROWSE, false, true, IDCANCEL, true, Route::Engine, TRUE},
    };
    testsupport::MessageSpy combine;
    testsupport::MessageSpy print;
    // The document's side alone: the tool bar's Save As is a fake over the fake engine.
    FakeImageToolBar toolBar(*engine);
    AddShellCreationHook([&](IShellFrame& f) {
        f.Links().combinePanelWnd = combine.GetSafeHwnd();
        f.Links().imageToolBar = &toolBar;
    });
    CMainFrame& f = MakeFrame();
    QObject printDialog;

    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        f.GetManageView()->TabCtrl()->SetCurSel(r.tab);
        // The spy's handle is passed even when no dialog is open, so a message sent by mistake is
        // still counted. A bare QObject is enough to mark the dialog as open.
        f.SetPrintDialog(r.printOpen ? &printDialog : nullptr, print.GetSafeHwnd());
        engine->combineActive = r.combineActive;
        engine->saved = !r.edited;
        engine->saveAsResult = r.saveAsWrites;
        engine->opened.clear();
        // Cleared after the tab is set, so calls caused by that change don't count against the
        // row.
        engine->calls.clear();
        testsupport::Ui().Clear();
        if (r.answer) testsupport::Ui().QueueMessageBoxAnswer(r.answer);
        combine.Clear();
        print.Clear();
        // An index other than zero, so the spies can tell that wParam carries it: both the combine
        // and the print message must arrive with 7.
        doc->m_nFileIndex = 7;
        // Starts away from VIEW_MODE_PAN, so a reset by the engine route and an untouched view on
        // the print route can be told apart.
        doc->m_nViewMode = VIEW_MODE_MEASURE;

        const BOOL result = doc->OnOpenDocument("/pics/next.png", r.source);
        // Runs pending events before the spies are read, so messages that were queued rather than
        // delivered at once are counted too.
        testsupport::PumpEvents(5);
        EXPECT_EQ(result, r.result);

        const QStringList asked = testsupport::Ui().MessageTexts();
        EXPECT_EQ(asked.size(), r.answer ? 1 : 0);
        if (r.answer) {
            EXPECT_EQ(asked[0], "This picture is edited. Do you want to save?");
            // The low four bits of a message box type hold its buttons and the icon sits above
            // them: 0x21, OK and Cancel with a question mark, leaves 1.
            EXPECT_EQ(testsupport::Ui().CallsOf("MessageBox")[0].type & 0x0F, MB_OKCANCEL);
        }

        switch (r.route) {
        case Route::Engine:
            EXPECT_EQ(engine->opened, QStringList{"/pics/next.png"});
            EXPECT_EQ(doc->m_nViewMode, VIEW_MODE_PAN);
            EXPECT_TRUE(engine->calls.contains("ZoomActualSize"));
            EXPECT_EQ(combine.Count(WM_COMBINE_SELECT_IMAGE), 1) << "the combine panel hears of every notified open";
            // Together with the select message this message marks the combine route; an ordinary
            // open sends the select message alone.
            EXPECT_EQ(combine.Count(WM_COMBINE_OPEN_IMAGE), 0);
            EXPECT_EQ(print.Count(WM_PRINT_ADD_IMAGE), 0);
            EXPECT_EQ(f.m_strOpenedPath, "/pics/next.png");
            EXPECT_TRUE(engine->saved) << "asked once per edit, whatever the answer";
            break;
        case Route::Combine:
            EXPECT_TRUE(engine->opened.isEmpty());
            // ASSERT, because the next line reads the first message. A failure here ends the whole
            // test, not just this row.
            ASSERT_EQ(combine.Count(WM_COMBINE_SELECT_IMAGE), 1);
            EXPECT_EQ(combine.MessagesOf(WM_COMBINE_SELECT_IMAGE)[0].wParam, 7u);
            EXPECT_EQ(combine.Count(WM_COMBINE_OPEN_IMAGE), 1);
            break;
        case Route::CombineIgnored:
            EXPECT_TRUE(engine->opened.isEmpty());
            EXPECT_TRUE(combine.Messages().empty());
            EXPECT_TRUE(engine->calls.isEmpty()) << "nothing at all happens";
            break;
        case Route::Print:
            EXPECT_TRUE(engine->opened.isEmpty());
            ASSERT_EQ(print.Count(WM_PRINT_ADD_IMAGE), 1);
            EXPECT_EQ(print.MessagesOf(WM_PRINT_ADD_IMAGE)[0].wParam, 7u);
            EXPECT_EQ(doc->m_nViewMode, VIEW_MODE_MEASURE) << "the view is left as it is";
            EXPECT_EQ(engine->saved, !r.edited) << "the edits stay pending";
            break;
        }
        // Every row opens the same path, so a leftover from this one would let the next pass
        // without storing anything.
        f.m_strOpenedPath.clear();
    }
}

TEST_F(OpenRoutingTest, SaveGoesThroughTheImageToolBarsSaveAsAndAsksOncePerEdit)
{
    FakeImageToolBar* toolBar = nullptr;
    AddShellCreationHook([&](IShellFrame& f) {
        // Static, so the bar outlives the hook that links it. Its count would carry over as well,
        // hence the reset to zero.
        static FakeImageToolBar bar(*engine);
        bar.saves = 0;
        toolBar = &bar;
        f.Links().imageToolBar = &bar;
    });
    MakeFrame();
    engine->saved = FALSE;
    // One answer for two opens. The message list is not cleared in between, so the final count of
    // 1 is the first open's question.
    testsupport::Ui().QueueMessageBoxAnswer(IDOK);
    EXPECT_TRUE(doc->OnOpenDocument("/pics/second.png", OpenSource::ThumbnailPick));
    EXPECT_EQ(toolBar->saves, 1);
    EXPECT_EQ(engine->opened, QStringList{"/pics/second.png"});

    // The second picture was not edited: opening a third asks nothing.
    EXPECT_TRUE(doc->OnOpenDocument("/pics/third.png", OpenSource::ThumbnailPick));
    EXPECT_EQ(testsupport::Ui().MessageTexts().size(), 1);
}

// The mode and zoom start away from their defaults, so the return to VIEW_MODE_PAN and 1.0 shows
// that the view was reset.
TEST_F(OpenRoutingTest, AnOpenWithoutPathLeavesNoPictureAndResetsTheView)
{
    MakeFrame();
    doc->m_nViewMode = VIEW_MODE_CROP;
    engine->zoom = 3.0f;
    EXPECT_FALSE(doc->OnOpenDocument(QString()));
    EXPECT_FALSE(engine->HasImage());
    EXPECT_EQ(doc->m_nViewMode, VIEW_MODE_PAN);
    EXPECT_EQ(engine->zoom, 1.0f);
    EXPECT_TRUE(frame->m_strOpenedPath.isEmpty());
}

TEST_F(OpenRoutingTest, CanvasOpenedWithoutNotificationIsNotRemembered)
{
    MakeFrame();
    frame->m_strOpenedPath = "/pics/user.png";
    // Switching to Capture does the same around its canvas. The open still succeeds and returns
    // TRUE; only the remembered path stays as it was.
    engine->notifyOnOpen = FALSE;
    EXPECT_TRUE(doc->OnOpenDocument("/data/_Dynmeasure_.jpg"));
    EXPECT_EQ(frame->m_strOpenedPath, "/pics/user.png");
}

} // namespace
