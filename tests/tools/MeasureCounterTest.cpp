// The cell counter section of the Image page: which controls work when, Start and
// the class buttons, the figures it shows from what the library reports, Clear all,
// the end of counting posted by the library, and the export with its file dialog.
#include "MeasureToolsFixture.h"

#include "CellCounterPanel.h"

#include "skin/SkinButton.h"
#include "skin/SkinEdit.h"

#include "platform/Paths.h"
#include "platform/WindowRegistry.h"

#include <QLabel>

namespace {

// The tests press the real counter section's buttons and compare its labels, boxes and enabled
// states with what a scripted measuring object reports and logs. Values go in through fields of
// measure, such as counts and currentClass, and reach the labels by a refresh or a posted message;
// calls come back in measure->log. Counter() has to be the first access to the frame in a test,
// because it puts the recording layer window in place only when it makes the frame itself.
// Counting is a state of the panel, and ExpectCounting checks the controls against it.
class MeasureCounterTest : public MeasureToolsTest {
protected:
    CCellCounterPanel& Counter()
    {
        if (!frame) {
            MakeFrame();
            // The panel table now points at the fixture's own object, so requests for a drawing
            // layer are recorded in layers.calls and no real layer window takes part.
            ImagePage()->Panels().layerWindow = &layers;
        }
        auto* c = dynamic_cast<CCellCounterPanel*>(ImagePage()->Panels().cellCounter);
        // A fatal check returns without a value, which a function returning a reference cannot do,
        // so this one is EXPECT.
        EXPECT_NE(c, nullptr);
        return *c;
    }
    void Click(int id) { QTest::mouseClick(Counter().Button(id), Qt::LeftButton); }
    QString Text(int id) { return Counter().Label(id)->text(); }
    std::vector<int> CheckedClasses()
    {
        // The result holds every checked class, so comparing it with {2} also shows that the other
        // four are unchecked.
        std::vector<int> out;
        for (int k = 0; k < CCellCounterPanel::kClasses; ++k)
            if (Counter().Button(CCellCounterPanel::IDC_CLASS_FIRST + k)->GetCheck()) out.push_back(k);
        return out;
    }
    // Every control but Start enabled (counting) or disabled (not counting).
    void ExpectCounting(bool counting)
    {
        CCellCounterPanel& c = Counter();
        // Start is the one control that runs against the others: it is enabled exactly while
        // nothing is being counted.
        EXPECT_EQ(c.Button(CCellCounterPanel::IDC_START)->isEnabled(), !counting);
        for (int id : {int(CCellCounterPanel::IDC_EXPORT), int(CCellCounterPanel::IDC_CLEAR_ALL)})
            EXPECT_EQ(c.Button(id)->isEnabled(), counting) << id;
        for (int k = 0; k < CCellCounterPanel::kClasses; ++k) {
            EXPECT_EQ(c.Button(CCellCounterPanel::IDC_CLASS_FIRST + k)->isEnabled(), counting) << k;
            EXPECT_EQ(c.NameField(k)->isEnabled(), counting) << k;
        }
        // The loop relies on the label ids forming one unbroken run from the first caption to the
        // total share; an id put between them without a label would break it.
        for (int id = CCellCounterPanel::IDC_TOTAL_LABEL; id <= CCellCounterPanel::IDC_SHARE_TOTAL; ++id)
            EXPECT_EQ(c.Label(id)->isEnabled(), counting) << id;
    }
    FakeLayerRole layers;
};

TEST_F(MeasureCounterTest, StartCountsWithTheClassToolAndClearAllStops)
{
    CCellCounterPanel& c = Counter();
    ExpectCounting(false);
    ASSERT_TRUE(OpenPicture());
    // Both logs are emptied after the picture opens, so the checks below see only what Start
    // caused.
    measure->log.clear();
    layers.calls.clear();
    Click(CCellCounterPanel::IDC_START);
    ExpectCounting(true);
    EXPECT_EQ(ViewMode(), VIEW_MODE_MEASURE);
    EXPECT_TRUE(measure->Logged(QStringLiteral("MenuItemEvent %1").arg(MEASURE_CMD_CLASS_COUNT)));
    // The library gets the section's window handle, which is where its WM_COUNTER_UPDATE messages
    // have to arrive.
    EXPECT_EQ(measure->counterWindow, c.GetSafeHwnd());
    EXPECT_EQ(layers.calls, QStringList{QStringLiteral("EnsureDrawingLayer")});

    measure->log.clear();
    Click(CCellCounterPanel::IDC_CLEAR_ALL);
    ExpectCounting(false);
    EXPECT_TRUE(measure->Logged(QStringLiteral("ClearAllCompteurs")));
}

TEST_F(MeasureCounterTest, WithoutAPictureStartCountsWithTheSelectTool)
{
    // This makes the frame and its panels but opens no picture.
    Counter();
    Click(CCellCounterPanel::IDC_START);
    ExpectCounting(true);
    EXPECT_TRUE(measure->log.empty()) << "nothing reaches the library without a picture";
    // The drawing layer is asked for even without a picture, exactly once, and the section enters
    // counting although no tool command went out.
    EXPECT_EQ(layers.calls, QStringList{QStringLiteral("EnsureDrawingLayer")});
    EXPECT_EQ(Text(CCellCounterPanel::IDC_COUNT_TOTAL), QStringLiteral("0"));
}

TEST_F(MeasureCounterTest, TheLibrarysEndOfCountingIsPosted)
{
    CCellCounterPanel& c = Counter();
    ASSERT_TRUE(OpenPicture());
    Click(CCellCounterPanel::IDC_START);
    measure->counts = {2, 0, 0, 0, 0};
    measure->fractions = {1.0f, 0, 0, 0, 0};
    // The first parameter tells whether counting goes on: 1 refreshes the figures and keeps the
    // state, 0 ends it. Posting only queues the message, so the events must be pumped before
    // anything can be checked.
    PostMessage(c.GetSafeHwnd(), WM_COUNTER_UPDATE, 1, 0);
    testsupport::PumpEvents();
    EXPECT_TRUE(c.IsCounting());
    EXPECT_EQ(Text(CCellCounterPanel::IDC_COUNT_FIRST), QStringLiteral("2"));
    EXPECT_EQ(measure->namesSent.size(), 5u);
    PostMessage(c.GetSafeHwnd(), WM_COUNTER_UPDATE, 0, 0);
    testsupport::PumpEvents();
    EXPECT_FALSE(c.IsCounting());
    ExpectCounting(false);
}

TEST_F(MeasureCounterTest, FiguresFollowWhatTheLibraryReports)
{
    // A share is the reported fraction times 100 with one decimal, so 0.75 shows as 75.0%. The
    // total count is the sum of the counts, 3 + 1 = 4. The total share is not the sum of the
    // fractions: the short case reports only 0.5 and still shows 100.0%, while a total of 0 shows
    // 0.0%.
    struct Case {
        const char* what;
        std::vector<int> counts;
        std::vector<float> fractions;
        QStringList countTexts; // rows 0-4, then the total
        QStringList shareTexts;
    };
    const Case cases[] = {
        {"two classes", {3, 1, 0, 0, 0}, {0.75f, 0.25f, 0, 0, 0},
         {"3", "1", "0", "0", "0", "4"}, {"75.0%", "25.0%", "0.0%", "0.0%", "0.0%", "100.0%"}},
        {"one mark", {0, 0, 0, 1, 0}, {0, 0, 0, 1.0f, 0},
         {"0", "0", "0", "1", "0", "1"}, {"0.0%", "0.0%", "0.0%", "100.0%", "0.0%", "100.0%"}},
        {"none", {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
         {"0", "0", "0", "0", "0", "0"}, {"0.0%", "0.0%", "0.0%", "0.0%", "0.0%", "0.0%"}},
        // A short answer: only the rows reported change (the rest keep "9").
        {"short", {2, 1}, {0.5f}, {"2", "1", "9", "9", "9", "3"}, {"50.0%", "9", "9", "9", "9", "100.0%"}},
    };
    CCellCounterPanel& c = Counter();
    ASSERT_TRUE(OpenPicture());
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        // The loop runs one past the classes because the total's label ids follow directly after
        // the fifth class row. The "9" put in beforehand reveals which labels the refresh left
        // alone.
        for (int row = 0; row <= CCellCounterPanel::kClasses; ++row) {
            c.Label(CCellCounterPanel::IDC_COUNT_FIRST + row)->setText(QStringLiteral("9"));
            c.Label(CCellCounterPanel::IDC_SHARE_FIRST + row)->setText(QStringLiteral("9"));
        }
        measure->counts = t.counts;
        measure->fractions = t.fractions;
        // Two names for five fields are enough here; the second one must arrive in field 1.
        measure->counterNames = {QStringLiteral("Kern"), QStringLiteral("Zelle")};
        c.RefreshCounts();
        QStringList counts, shares;
        for (int row = 0; row <= CCellCounterPanel::kClasses; ++row) {
            counts << Text(CCellCounterPanel::IDC_COUNT_FIRST + row);
            shares << Text(CCellCounterPanel::IDC_SHARE_FIRST + row);
        }
        EXPECT_EQ(counts, t.countTexts);
        EXPECT_EQ(shares, t.shareTexts);
        EXPECT_EQ(c.NameField(1)->text(), QStringLiteral("Zelle"));
    }
}

TEST_F(MeasureCounterTest, ClassButtonsShowTheLibrarysClass)
{
    CCellCounterPanel& c = Counter();
    ASSERT_TRUE(OpenPicture());
    // Classes 0 to 4 select their own button. Values past the last class, here 5 and 7, fall back
    // to button 0, so exactly one button is always checked.
    for (const auto& [current, shown] : std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {4, 4}, {5, 0}, {7, 0}}) {
        measure->currentClass = static_cast<BYTE>(current);
        c.SyncClassButtons();
        EXPECT_EQ(CheckedClasses(), std::vector<int>{shown}) << current;
    }
}

TEST_F(MeasureCounterTest, AClassButtonWhileMeasuringKeepsTheTool)
{
    Counter();
    ASSERT_TRUE(OpenPicture());
    Click(CCellCounterPanel::IDC_START);
    ASSERT_EQ(ViewMode(), VIEW_MODE_MEASURE);
    // Start has already selected the tool and asked for the drawing layer, so both logs are
    // emptied to show that the class button does neither again.
    measure->log.clear();
    layers.calls.clear();
    Click(CCellCounterPanel::IDC_CLASS_FIRST + 2);
    EXPECT_FALSE(measure->Logged(QStringLiteral("MenuItemEvent %1").arg(MEASURE_CMD_CLASS_COUNT)));
    EXPECT_TRUE(measure->Logged(QStringLiteral("SetCompteursColor 2")));
    EXPECT_EQ(CheckedClasses(), std::vector<int>{2});
    EXPECT_TRUE(layers.calls.isEmpty());

    // Outside measuring the class button starts the class-count tool first.
    doc->m_nViewMode = VIEW_MODE_PAN;
    measure->log.clear();
    // Only the view mode was changed, so counting goes on and the class button still answers.
    // layers.calls was found empty above, so the single entry expected below must come from this
    // click.
    Click(CCellCounterPanel::IDC_CLASS_FIRST + 3);
    EXPECT_EQ(ViewMode(), VIEW_MODE_MEASURE);
    EXPECT_TRUE(measure->Logged(QStringLiteral("MenuItemEvent %1").arg(MEASURE_CMD_CLASS_COUNT)));
    EXPECT_TRUE(measure->Logged(QStringLiteral("SetCompteursColor 3")));
    EXPECT_EQ(layers.calls, QStringList{QStringLiteral("EnsureDrawingLayer")});
}

TEST_F(MeasureCounterTest, ExportSendsTheNamesAndWritesOnlyWhenConfirmed)
{
    CCellCounterPanel& c = Counter();
    ASSERT_TRUE(OpenPicture());
    Click(CCellCounterPanel::IDC_START);
    for (int k = 0; k < CCellCounterPanel::kClasses; ++k) c.NameField(k)->setText(QStringLiteral("class %1").arg(k));

    // Cancelled: the names still go to the library, nothing is written.
    measure->log.clear();
    // No file name is queued, so the dialog returns as cancelled.
    Click(CCellCounterPanel::IDC_EXPORT);
    const auto dialogs = ui->CallsOf(QStringLiteral("GetSaveFileName"));
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(measure->namesSent.size(), 5u);
    EXPECT_EQ(measure->namesSent[4], QStringLiteral("class 4"));
    EXPECT_FALSE(measure->LoggedStartingWith(QStringLiteral("Export")));

    // Confirmed: a bare name lands in the Pictures folder with the CSV extension.
    ui->QueueFileName(QStringLiteral("counts"));
    measure->log.clear();
    Click(CCellCounterPanel::IDC_EXPORT);
    // The capture folder already ends in a separator: "counts" becomes that folder, then counts,
    // then .csv, joined without adding one.
    EXPECT_TRUE(measure->Logged(QStringLiteral("Export ") + GetDefaultCaptureFolder() + QStringLiteral("counts.csv")));
    EXPECT_TRUE(ui->CallsOf(QStringLiteral("MessageBox")).empty());

    // An existing file, whatever the dialog checked: one question, and No writes
    // nothing.
    {
        // Only the file's existence matters, so it stays empty. The inner scope closes it before
        // the export is tried.
        QFile existing(GetDefaultCaptureFolder() + QStringLiteral("counts.csv"));
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    }
    // Both answers lead to the same path once the extension is added. The bare "counts" shows that
    // the check for an existing file is made on the completed path, since no file named plain
    // "counts" was created.
    for (const QString& returned : {QStringLiteral("counts"), GetDefaultCaptureFolder() + QStringLiteral("counts.csv")}) {
        SCOPED_TRACE(returned.toStdString());
        // Clearing the recorder first makes the message comparison exact: one question for this
        // round and none left over from the last.
        ui->Clear();
        ui->QueueFileName(returned);
        ui->QueueMessageBoxAnswer(IDNO);
        measure->log.clear();
        Click(CCellCounterPanel::IDC_EXPORT);
        EXPECT_EQ(ui->MessageTexts(), QStringList{QStringLiteral("counts.csv already exists.\nDo you want to replace it?")});
        EXPECT_FALSE(measure->LoggedStartingWith(QStringLiteral("Export")));
    }
    ui->Clear();

    // A failed write is reported.
    measure->exportResult = 0;
    // No file of this name was made in the temporary folder, so no question about replacing comes
    // up and the single message box must be the failure report.
    ui->QueueFileName(testsupport::TempRoot() + QStringLiteral("/Result.csv"));
    Click(CCellCounterPanel::IDC_EXPORT);
    const auto boxes = ui->CallsOf(QStringLiteral("MessageBox"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("Result.csv")));
}

} // namespace
