// The layer window over the scripted measuring object: New with its name proposals
// and messages, Delete and Rename, the cell boxes, the drawing layer the tools make
// sure of, Save and Load with their failures, the fixed header, the Layer button of
// the palette, and the name dialog's keys.
#include "MeasureToolsFixture.h"

#include "LayerManagerDlg.h"
#include "LayerNameDlg.h"
#include "MeasurePalette.h"

#include "skin/ButtonListCtrl.h"
#include "skin/SkinButton.h"
#include "skin/SkinEdit.h"

#include "platform/Paths.h"
#include "platform/WidgetUiServices.h"

#include "testsupport/DialogUser.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>

namespace {

// The real layer window runs against the scripted measuring object, which holds the library's
// layers; Rows and Boxes read the window's list, measure->layers and currentLayer the other side.
// Layers() makes the frame on first use and replaces the name dialog by a runner that notes each
// proposal and hands out the queued answers. A test that changes the layers directly in measure
// has to refresh the window before the rows follow. Message boxes and file choices go through ui,
// except where one test installs the real dialogs, and the last test runs the real name dialog on
// its own.
class MeasureLayersTest : public MeasureToolsTest {
protected:
    CLayerManagerDlg& Layers()
    {
        if (!frame) MakeFrame();
        auto* d = qobject_cast<CLayerManagerDlg*>(ImagePage()->LayerWindow());
        EXPECT_NE(d, nullptr);
        // The flag makes sure the runner is installed once, however often a test calls Layers().
        if (d && !scripted) {
            scripted = true;
            // The name goes in as the proposal and comes out as the typed text. Each run uses up
            // one answer; with none left it reports Cancel and leaves the name alone. The casts
            // give both returns the same type, which the lambda's deduced return type needs.
            d->SetNameDialogRunner([this](QString& name) {
                proposals << name;
                if (answers.isEmpty()) return int(IDCANCEL);
                name = answers.takeFirst();
                return int(IDOK);
            });
        }
        return *d;
    }
    void Click(int id) { QTest::mouseClick(Layers().Button(id), Qt::LeftButton); }
    QStringList Rows()
    {
        QStringList out;
        for (int r = 0; r < Layers().List()->GetItemCount(); ++r) out << Layers().List()->GetItemText(r, 0);
        return out;
    }
    // Per row: "c" when Cur is checked, "v" when Visible is.
    QStringList Boxes()
    {
        QStringList out;
        CButtonListCtrl* list = Layers().List();
        // A visible current layer reads "cv" and a visible other one "v", so one comparison covers
        // both boxes of the whole list.
        for (int r = 0; r < list->GetItemCount(); ++r)
            out << QString(list->CurrentButton(r)->GetCheck() ? "c" : "") + (list->VisibleButton(r)->GetCheck() ? "v" : "");
        return out;
    }
    void SelectRow(int row)
    {
        // The old selection is dropped first, so the buttons act on exactly this row.
        Layers().List()->clearSelection();
        Layers().List()->topLevelItem(row)->setSelected(true);
    }
    QStringList Messages() { return ui->MessageTexts(); }

    bool scripted = false;
    QStringList answers; // names typed into the name dialog, one per run; none: Cancel
    QStringList proposals;
};

TEST_F(MeasureLayersTest, NewProposesNumberedNamesAndRefusesAnEmptyOne)
{
    // The call is made for its effect: it creates the window and installs the name runner before
    // the first click.
    Layers();
    ASSERT_TRUE(OpenPicture());
    Click(CLayerManagerDlg::IDC_NEW);
    EXPECT_EQ(Rows(), QStringList{QStringLiteral("Background")});
    EXPECT_TRUE(proposals.isEmpty()) << "the background is made without asking";

    answers = {QStringLiteral("Kerne")};
    Click(CLayerManagerDlg::IDC_NEW);
    answers = {QStringLiteral("Layer02")};
    Click(CLayerManagerDlg::IDC_NEW);
    // The second proposal is Layer02 although the first layer was named Kerne and no Layer01
    // exists, so the number does not come from searching for the first free name.
    EXPECT_EQ(proposals, (QStringList{QStringLiteral("Layer01"), QStringLiteral("Layer02")}));
    EXPECT_EQ(Rows(), (QStringList{QStringLiteral("Background"), QStringLiteral("Kerne"), QStringLiteral("Layer02")}));
    // The newest layer is the current one, and it takes that mark from the layer before it.
    EXPECT_EQ(Boxes(), (QStringList{QStringLiteral("v"), QStringLiteral("v"), QStringLiteral("cv")}));

    answers = {QString()};
    // The first click confirms an empty name and brings the message. The second finds no answer
    // left and is cancelled silently, so only one message is expected for the two.
    Click(CLayerManagerDlg::IDC_NEW);
    Click(CLayerManagerDlg::IDC_NEW); // cancelled
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("Please enter the layer name!")});
    // From here the library refuses new layers. The name itself is valid, so the missing row can
    // only be due to the refusal.
    measure->newLayerResult = 0;
    answers = {QStringLiteral("refused")};
    Click(CLayerManagerDlg::IDC_NEW);
    EXPECT_EQ(Rows().size(), 3) << "a layer the library refused gets no row";
    EXPECT_EQ(measure->layers.size(), 3u);
}

TEST_F(MeasureLayersTest, WithoutAPictureOnlyTheBackgroundIsMade)
{
    Layers();
    Click(CLayerManagerDlg::IDC_NEW);
    // A name is ready this time, yet no second row appears: without a picture New stops after the
    // background.
    answers = {QStringLiteral("Layer01")};
    Click(CLayerManagerDlg::IDC_NEW);
    EXPECT_EQ(Rows(), QStringList{QStringLiteral("Background")});
}

TEST_F(MeasureLayersTest, DeleteAndRenameGuardTheBackground)
{
    Layers();
    ASSERT_TRUE(OpenPicture());
    // The last argument is the index of the current layer, so Layer02 gets the Cur box once the
    // window is refreshed.
    measure->SetLayers({QStringLiteral("Background"), QStringLiteral("Layer01"), QStringLiteral("Layer02")}, 2);
    Layers().RefreshLayerList();
    ASSERT_EQ(Boxes(), (QStringList{QStringLiteral("v"), QStringLiteral("v"), QStringLiteral("cv")}));

    measure->log.clear();
    // With no row selected both buttons do nothing: no message and no name dialog.
    Layers().List()->clearSelection();
    Click(CLayerManagerDlg::IDC_DELETE);
    Click(CLayerManagerDlg::IDC_RENAME);
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_TRUE(proposals.isEmpty());

    SelectRow(0);
    Click(CLayerManagerDlg::IDC_DELETE);
    Click(CLayerManagerDlg::IDC_RENAME);
    EXPECT_EQ(Messages(), (QStringList{QStringLiteral("Background layer can not be deleted."),
                                       QStringLiteral("Background can't be renamed!")}));
    // The two background messages are dropped, so the next comparison sees only what the rename
    // says.
    ui->Clear();

    SelectRow(1);
    answers = {QString()};
    Click(CLayerManagerDlg::IDC_RENAME);
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("Please enter the layer name!")});
    // A rename proposes the layer's present name. The single entry also shows that the attempt on
    // the background was refused before the name dialog opened.
    EXPECT_EQ(proposals, QStringList{QStringLiteral("Layer01")});
    answers = {QStringLiteral("Zellen")};
    Click(CLayerManagerDlg::IDC_RENAME);
    EXPECT_EQ(measure->layers[1], QStringLiteral("Zellen"));

    // The row is selected again, so the delete does not depend on what the rename left selected.
    SelectRow(1);
    Click(CLayerManagerDlg::IDC_DELETE);
    EXPECT_EQ(Rows(), (QStringList{QStringLiteral("Background"), QStringLiteral("Layer02")}));
    EXPECT_EQ(measure->layers.size(), 2u);
}

TEST_F(MeasureLayersTest, CellBoxesChooseTheCurrentLayerAndVisibility)
{
    Layers();
    ASSERT_TRUE(OpenPicture());
    measure->SetLayers({QStringLiteral("Background"), QStringLiteral("Layer01"), QStringLiteral("Layer02")}, 1);
    Layers().RefreshLayerList();
    CButtonListCtrl* list = Layers().List();
    measure->log.clear();
    // A click would normally flip the box. For the background it must end up checked again, and no
    // SetLayerVisible may reach the library.
    QTest::mouseClick(list->VisibleButton(0), Qt::LeftButton);
    EXPECT_TRUE(list->VisibleButton(0)->GetCheck()) << "the background always shows";
    EXPECT_FALSE(measure->LoggedStartingWith(QStringLiteral("SetLayerVisible")));
    // Layer 1 is the current layer, and its Visible box holds for that reason alone; layer 2,
    // which is not current, can be hidden below.
    QTest::mouseClick(list->VisibleButton(1), Qt::LeftButton);
    EXPECT_TRUE(list->VisibleButton(1)->GetCheck()) << "the current layer stays visible";

    QTest::mouseClick(list->VisibleButton(2), Qt::LeftButton);
    EXPECT_TRUE(measure->Logged(QStringLiteral("SetLayerVisible 2 0")));
    // Layer 2 was hidden just before. Choosing it as current turns its visibility back on, which
    // is why its row ends as "cv" and not "c".
    QTest::mouseClick(list->CurrentButton(2), Qt::LeftButton);
    EXPECT_EQ(measure->currentLayer, 2);
    EXPECT_EQ(Boxes(), (QStringList{QStringLiteral("v"), QStringLiteral("v"), QStringLiteral("cv")}));
}

TEST_F(MeasureLayersTest, TheDrawingLayerIsMadeOnceAndMadeCurrent)
{
    CLayerManagerDlg& d = Layers();
    ASSERT_TRUE(OpenPicture());
    // From no layer: the background and Layer01, current.
    for (int i = 0; i < 3; ++i) d.EnsureDrawingLayer();
    EXPECT_EQ(Rows(), (QStringList{QStringLiteral("Background"), QStringLiteral("Layer01")}));
    EXPECT_EQ(Boxes(), (QStringList{QStringLiteral("v"), QStringLiteral("cv")}));
    EXPECT_EQ(measure->layers.size(), 2u);

    // Back on the background: layer 1 becomes current again.
    measure->SetCurrentLayer(0);
    // The current layer was changed behind the window's back, so it has to read the state again
    // before it can correct it.
    d.RefreshLayerList();
    d.EnsureDrawingLayer();
    EXPECT_EQ(measure->currentLayer, 1);
    EXPECT_EQ(Boxes(), (QStringList{QStringLiteral("v"), QStringLiteral("cv")}));

    // From the background alone (loaded, say).
    measure->SetLayers({QStringLiteral("Background")}, 0);
    d.RefreshLayerList();
    d.EnsureDrawingLayer();
    EXPECT_EQ(Rows(), (QStringList{QStringLiteral("Background"), QStringLiteral("Layer01")}));
}

TEST_F(MeasureLayersTest, NoRowsForLayersTheLibraryDidNotMake)
{
    CLayerManagerDlg& d = Layers();
    measure->newLayerResult = 0;
    // Repeating the request shows that refused layers do not pile up as rows; New is held to the
    // same rule.
    for (int i = 0; i < 3; ++i) d.EnsureDrawingLayer();
    Click(CLayerManagerDlg::IDC_NEW);
    EXPECT_TRUE(Rows().isEmpty());
}

TEST_F(MeasureLayersTest, SaveAndLoadReportFailuresAndKeepTheList)
{
    CLayerManagerDlg& d = Layers();
    ASSERT_TRUE(OpenPicture());
    const QString defaultPath = GetDefaultCaptureFolder() + QStringLiteral("LayerInfo.txt");
    EXPECT_EQ(d.LayerFilePath(), defaultPath);
    // A relative path is taken from the capture folder, so "sub/layers.txt" lands below it and not
    // below the working directory.
    d.PathField()->setText(QStringLiteral("sub/layers.txt"));
    EXPECT_EQ(d.LayerFilePath(), GetDefaultCaptureFolder() + QStringLiteral("sub/layers.txt"));
    d.PathField()->setText(defaultPath);

    measure->SetLayers({QStringLiteral("Background"), QStringLiteral("Layer01")}, 1);
    d.RefreshLayerList();
    Click(CLayerManagerDlg::IDC_SAVE);
    EXPECT_TRUE(measure->Logged(QStringLiteral("Save ") + defaultPath));
    EXPECT_TRUE(Messages().isEmpty());
    // The save before this one succeeded without a message, so the single message after this click
    // belongs to the failure.
    measure->saveResult = 0;
    Click(CLayerManagerDlg::IDC_SAVE);
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages()[0].startsWith(QStringLiteral("The layers could not be saved")));
    ui->Clear();

    // A failed load reports once and leaves the two rows as they were.
    measure->loadResult = 0;
    Click(CLayerManagerDlg::IDC_LOAD);
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_EQ(Rows().size(), 2);
    ui->Clear();

    // A file without layers leaves the list; one with layers replaces it.
    measure->loadResult = 1;
    // This load succeeds but brings no layers. It must differ from a failure by giving no message,
    // and from a normal load by keeping the rows.
    measure->layersInFile = {};
    measure->SetLayers({QStringLiteral("Background"), QStringLiteral("Layer01")}, 1);
    Click(CLayerManagerDlg::IDC_LOAD);
    EXPECT_EQ(Rows().size(), 2);
    measure->layersInFile = {QStringLiteral("Background"), QStringLiteral("A"), QStringLiteral("B")};
    Click(CLayerManagerDlg::IDC_LOAD);
    EXPECT_EQ(Rows(), (QStringList{QStringLiteral("Background"), QStringLiteral("A"), QStringLiteral("B")}));
    // After the load the last of the three layers is current and all three are visible.
    EXPECT_EQ(Boxes(), (QStringList{QStringLiteral("v"), QStringLiteral("v"), QStringLiteral("cv")}));
    EXPECT_TRUE(Messages().isEmpty());

    // With an empty path field neither button may call the library, so the log stays empty after
    // both clicks.
    d.PathField()->clear();
    measure->log.clear();
    Click(CLayerManagerDlg::IDC_LOAD);
    Click(CLayerManagerDlg::IDC_SAVE);
    EXPECT_TRUE(measure->log.empty()) << "no path, no file";
}

TEST_F(MeasureLayersTest, BrowseFillsThePath)
{
    CLayerManagerDlg& d = Layers();
    // One name is queued for two clicks; the second dialog counts as cancelled and must not touch
    // the path.
    ui->QueueFileName(QStringLiteral("/data/layers.txt"));
    Click(CLayerManagerDlg::IDC_BROWSE);
    EXPECT_EQ(d.LayerFilePath(), QStringLiteral("/data/layers.txt"));
    Click(CLayerManagerDlg::IDC_BROWSE); // cancelled
    EXPECT_EQ(d.LayerFilePath(), QStringLiteral("/data/layers.txt"));
}

// Browse names the layer file in the real dialog: a new name may be typed (it gets
// ".txt"), and an existing file is picked without a question about replacing it,
// typed with or without its extension (Browse writes nothing; Load reads it).
TEST_F(MeasureLayersTest, BrowseNamesANewFileAndPicksAnExistingOneWithoutAsking)
{
    CLayerManagerDlg& d = Layers();
    // The install call returns the services used until now. They are held here and put back at the
    // end, so the recording ones stay alive while the real dialogs are in use.
    std::unique_ptr<UiServices> recording = InstallUiServices(std::make_unique<WidgetUiServices>());
    const QString folder = testsupport::TempRoot() + QStringLiteral("/layers");
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        QFile kept(folder + QStringLiteral("/kept.txt"));
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
        // The content serves as a marker: if Browse truncated or rewrote the file, the comparison
        // at the end would show it.
        kept.write("earlier layers");
    }
    const QString before = QStringLiteral("/before/layers.txt");
    struct Row {
        const char* typed;
        QString path; // in the field afterwards
    } rows[] = {
        {"new-layers", folder + QStringLiteral("/new-layers.txt")},
        {"kept", folder + QStringLiteral("/kept.txt")},
        {"kept.txt", folder + QStringLiteral("/kept.txt")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.typed);
        // Another path is put in first, so a Browse that leaves the field unchanged cannot pass on
        // the result of the row before.
        d.PathField()->setText(before);
        // The scripted user must be there before the click, because the dialog blocks inside it.
        // It enters the full path, such as the folder followed by "/kept", and collects any
        // question that comes up.
        testsupport::UserAtTheDialogs user(QStringLiteral("TXT Files"), folder + QLatin1Char('/') + QLatin1String(r.typed));
        Click(CLayerManagerDlg::IDC_BROWSE);
        EXPECT_EQ(user.questions, QStringList()) << "Browse asks nothing";
        EXPECT_EQ(d.LayerFilePath(), r.path);
    }
    QFile kept(folder + QStringLiteral("/kept.txt"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("earlier layers")) << "Browse writes nothing";
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/new-layers.txt")));
    InstallUiServices(std::move(recording));
}

TEST_F(MeasureLayersTest, HeaderDividersDoNotResize)
{
    CLayerManagerDlg& d = Layers();
    // The window is shown and its events handled first, so the header has its final geometry for
    // the mouse positions below.
    d.show();
    testsupport::PumpEvents();
    QHeaderView* header = d.List()->header();
    ASSERT_EQ(header->sectionSize(0), 90);
    QWidget* area = header->viewport();
    // The left edge of section 1 is the divider. The press one pixel before it falls where a
    // resizable header would take hold, and the drag to 40 pixels beyond would then widen the 90
    // pixel column by 41.
    const int divider = header->sectionViewportPosition(1);
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(divider - 1, header->height() / 2));
    QTest::mouseMove(area, QPoint(divider + 40, header->height() / 2));
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(divider + 40, header->height() / 2));
    EXPECT_EQ(header->sectionSize(0), 90);
    EXPECT_EQ(header->sectionSize(1), 60);
    // The pointer still stands near the divider, so a split cursor would show here if the header
    // offered resizing.
    EXPECT_EQ(area->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(MeasureLayersTest, ThePalettesLayerButtonShowsTheWindowBesideIt)
{
    CLayerManagerDlg& d = Layers();
    auto* palette = qobject_cast<CMeasurePalette*>(frame->MeasurePalette());
    ASSERT_NE(palette, nullptr);
    const QRect screen = palette->screen()->availableGeometry();
    // The window is not refreshed here, so on the first pass the two rows can appear only if the
    // palette's button refreshes the list.
    measure->SetLayers({QStringLiteral("Background"), QStringLiteral("Layer01")}, 1);
    // Room on the right, and the palette at the screen's right edge (room on the left only).
    for (const QPoint at : {QPoint(300, 200), QPoint(screen.right() - palette->frameGeometry().width(), 200)}) {
        SCOPED_TRACE(at.x());
        palette->move(at);
        palette->show();
        QTest::mouseClick(palette->Button(CMeasurePalette::IDC_LAYER), Qt::LeftButton);
        testsupport::PumpEvents();
        EXPECT_TRUE(d.isVisible());
        const QRect tools = palette->frameGeometry();
        const QRect layers = d.frameGeometry();
        EXPECT_FALSE(layers.intersects(tools)) << "every tool of the palette stays visible";
        EXPECT_TRUE(screen.contains(layers)) << "wholly on the screen";
        EXPECT_EQ(layers.top(), tools.top());
        // The window may stand on either side, so the smaller of the two gaps counts. With the
        // palette's right edge at 400 and the window's left at 404 the gap is 4, and up to 8
        // pixels pass.
        EXPECT_LE(std::min(std::abs(layers.left() - tools.right()), std::abs(tools.left() - layers.right())), 8)
            << "right beside it";
        // The palette's Layer button itself can still be clicked: it is not covered.
        EXPECT_EQ(QApplication::widgetAt(palette->Button(CMeasurePalette::IDC_LAYER)->mapToGlobal(QPoint(4, 4))),
                  palette->Button(CMeasurePalette::IDC_LAYER));
        EXPECT_EQ(Rows().size(), 2) << "refreshed before it shows";
        // Closing it makes the second pass start hidden, so its visibility check says something
        // about that click.
        Click(CLayerManagerDlg::IDC_CLOSE);
        EXPECT_FALSE(d.isVisible());
    }
}

// The name dialog: the proposal selected in the focused field, Enter confirms and
// Escape cancels.
TEST_F(MeasureLayersTest, TheNameDialogsKeys)
{
    struct Case {
        Qt::Key key;
        int result;
        QString name;
    };
    for (const Case& c : {Case{Qt::Key_Return, IDOK, QStringLiteral("Zellen")}, Case{Qt::Key_Escape, IDCANCEL, QString()}}) {
        CLayerNameDlg dlg;
        dlg.SetName(QStringLiteral("Layer01"));
        bool focused = false;
        // DoModal blocks until the dialog ends, so the typing is queued beforehand and runs inside
        // the dialog's own event loop.
        QTimer::singleShot(0, &dlg, [&] {
            focused = dlg.focusWidget() == dlg.NameEdit();
            // Typing replaces the text only if the proposal is selected; otherwise the result
            // would mix Layer01 with Zellen and the confirmed name would not match.
            QTest::keyClicks(dlg.NameEdit(), QStringLiteral("Zellen"));
            QTest::keyClick(dlg.NameEdit(), c.key);
        });
        EXPECT_EQ(dlg.DoModal(), c.result);
        QString name;
        dlg.GetName(name);
        // The name is compared only after Enter; after Escape just the result code matters.
        if (c.result == IDOK) {
            EXPECT_EQ(name, c.name);
        }
        // The flag starts as false, so this also fails if the queued keys never ran.
        EXPECT_TRUE(focused);
    }
}

} // namespace
