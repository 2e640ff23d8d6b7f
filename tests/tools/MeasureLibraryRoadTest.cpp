// The measurement windows over the real measurement library: what the user ends up
// with on disk. A picture open, the first tool gives Background and Layer01, the
// layers are saved and loaded back, and five named class counts are exported as a
// CSV file a spreadsheet opens (formula-like names stay text).
#include "MeasureToolsFixture.h"

#include "CellCounterPanel.h"
#include "LayerManagerDlg.h"
#include "MeasurePalette.h"
#include "VantiroView.h"

#include "mensoria/MensoriaUi.h"
#include "mensoria/VexoMeasure.h"
#include "mensoria/WidgetMensoriaUi.h"

#include "skin/ButtonListCtrl.h"
#include "skin/SkinButton.h"
#include "skin/SkinEdit.h"
#include "skin/SkinFrameControls.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTableWidget>
#include <QTimer>

namespace {

// Clicks the palette, the layer window and the counter panel with real mouse events over a
// CVexoMeasure object, then judges the result by saved files, the library's rows or pixels grabbed
// from the screen. SetUp swaps the measure factory before the frame exists, because the engine
// asks for its measuring object when the view is made. The inherited measure pointer stays null
// here, since MakeFrame is not called, so tests reach the library through Eng().GetMeasure().
// Answers to message boxes and file dialogs have to be queued in ui before the click that opens
// them.
class MeasureLibraryRoadTest : public MeasureToolsTest {
protected:
    void SetUp() override
    {
        MeasureToolsTest::SetUp();
        // The base SetUp has just installed the factory for ScriptedMeasure, so this one must come
        // after it and before the frame is made.
        SetMeasureFactory([](HWND view) -> std::unique_ptr<IVexoMeasure> { return std::make_unique<CVexoMeasure>(view); });
        MakeFrameWithLibrary();
    }
    void MakeFrameWithLibrary()
    {
        doc = std::make_unique<CVantiroDoc>();
        // The frame takes a raw pointer to the document, so the document is made first; TearDown
        // releases them in the opposite order.
        frame = std::make_unique<CMainFrame>(doc.get());
        doc->SetFrame(frame.get());
        frame->resize(1280, 860);
        frame->show();
        testsupport::PumpEvents(20);
        // Fails when the engine still holds an object from an earlier factory, for example after a
        // scripted test in the same process. A fatal failure during SetUp keeps the test body from
        // running.
        ASSERT_NE(dynamic_cast<CVexoMeasure*>(Eng().GetMeasure()), nullptr);
    }
    CMeasurePalette* Palette() const { return qobject_cast<CMeasurePalette*>(frame->MeasurePalette()); }
    CLayerManagerDlg* Layers() const { return qobject_cast<CLayerManagerDlg*>(ImagePage()->LayerWindow()); }
    CCellCounterPanel* Counter() const { return dynamic_cast<CCellCounterPanel*>(ImagePage()->Panels().cellCounter); }
    CVantiroView* View() const { return qobject_cast<CVantiroView*>(frame->ImageView()); }
    // Clicks 8 pixels in from the tab's top-left corner, so the change goes through the tab
    // control's own mouse handling rather than a direct call.
    void ClickTab(int tab)
    {
        CSkinTabCtrl* tabs = frame->GetManageView()->TabCtrl();
        const RECT r = tabs->GetItemRect(tab);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, QPoint(r.left + 8, r.top + 8));
        testsupport::PumpEvents(20);
    }
    // A point of the picture in the view, from its top-left corner.
    QPoint OnPicture(int x, int y) const
    {
        // Only the offset is added, with no scaling: if the picture starts at (600, 400), then (6,
        // 24) becomes (606, 424). The arguments are therefore picture pixels only while the view
        // shows 100 %.
        const RECT r = Eng().CalcImageRect(View()->GetViewClientRect());
        return QPoint(r.left + x, r.top + y);
    }
    // Pixels of the item colour over the picture, as the screen shows them now.
    int MarkedPixelsOnScreen() const
    {
        // Lets pending paint events run before the grab; without this the count could describe the
        // screen before the last step.
        testsupport::PumpEvents(30);
        const QImage shot = testsupport::GrabOnScreen(View()->viewport());
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_FALSE(shot.isNull());
        return testsupport::CountPixelsNear(shot, QColor(255, 0, 0), 30,
                                            Eng().CalcImageRect(View()->GetViewClientRect()).toQRect());
    }
    // Sends a move to the midpoint before the move to the end, so the tool sees a real drag: from
    // x 6 to x 58 it passes x 32. The release repeats the end point.
    void DragOnView(QPoint from, QPoint to)
    {
        QWidget* area = View()->viewport();
        QTest::mousePress(area, Qt::LeftButton, {}, from);
        QTest::mouseMove(area, (from + to) / 2);
        QTest::mouseMove(area, to);
        QTest::mouseRelease(area, Qt::LeftButton, {}, to);
    }
    QStringList Rows() const
    {
        QStringList out;
        for (int r = 0; r < Layers()->List()->GetItemCount(); ++r) out << Layers()->List()->GetItemText(r, 0);
        return out;
    }
};

// Splits one CSV record (RFC 4180, no line breaks inside fields here).
QStringList ParseRecord(const QString& line)
{
    // A small state machine: quoted tells whether a comma ends the field or belongs to it. The
    // record "Zellen, rund",0 gives two fields, the first with its comma.
    QStringList fields;
    QString field;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar ch = line[i];
        if (quoted) {
            // The doubled quote has to be tested before the closing one, or the first of the pair
            // would end the field. """Kern""" opens, takes one quote from the next pair, then
            // Kern, one quote from the second pair, and closes.
            if (ch == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (ch == u'"') {
                quoted = false;
            } else {
                field += ch;
            }
        } else if (ch == u'"') {
            quoted = true;
        } else if (ch == u',') {
            fields << field;
            field.clear();
        } else {
            field += ch;
        }
    }
    // The last field has no comma after it and is added here. An empty line therefore gives one
    // empty field, not an empty list.
    fields << field;
    return fields;
}

TEST_F(MeasureLibraryRoadTest, MeasureSaveAndReloadLayers)
{
    ASSERT_TRUE(OpenPicture());
    // The palette asks the role stored here for a drawing layer when a tool is clicked, which is
    // how Layer01 comes to be.
    ImagePage()->Panels().layerWindow = Layers();
    Palette()->show();
    QTest::mouseClick(Palette()->Button(CMeasurePalette::IDC_LINE), Qt::LeftButton);
    EXPECT_EQ(Eng().GetMeasureItem(), static_cast<int>(MEASURE_ITEM_LINE));
    EXPECT_TRUE(Palette()->Button(CMeasurePalette::IDC_LINE)->GetCheck());
    EXPECT_EQ(Rows(), (QStringList{QStringLiteral("Background"), QStringLiteral("Layer01")}));
    // Index 0 is Background, so 1 means that new measurements go to Layer01.
    EXPECT_EQ(Eng().GetCurrentLayerIndex(), 1);

    const QString path = testsupport::TempRoot() + QStringLiteral("/layers.txt");
    Layers()->PathField()->setText(path);
    QTest::mouseClick(Layers()->Button(CLayerManagerDlg::IDC_SAVE), Qt::LeftButton);
    ASSERT_TRUE(QFile::exists(path));
    // A layer added after saving makes the load visible: the list goes from 2 rows to 3 and must
    // come back to 2.
    ASSERT_EQ(Eng().NewLayer(QStringLiteral("Extra")), 1);
    // The layer was added through the engine and not the window, so the list is refreshed by hand
    // before its rows are counted.
    Layers()->RefreshLayerList();
    ASSERT_EQ(Rows().size(), 3);
    QTest::mouseClick(Layers()->Button(CLayerManagerDlg::IDC_LOAD), Qt::LeftButton);
    EXPECT_EQ(Rows(), (QStringList{QStringLiteral("Background"), QStringLiteral("Layer01")}));
    // Nothing has been reported so far, so the single message expected further down must come from
    // the refused file.
    EXPECT_TRUE(ui->MessageTexts().isEmpty());

    // A file that is not a layer file is refused and changes nothing.
    QFile bad(testsupport::TempRoot() + QStringLiteral("/bad.txt"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not layers\n");
    // Closing writes the buffered text out before the window reads the file.
    bad.close();
    Layers()->PathField()->setText(bad.fileName());
    QTest::mouseClick(Layers()->Button(CLayerManagerDlg::IDC_LOAD), Qt::LeftButton);
    EXPECT_EQ(ui->MessageTexts().size(), 1);
    EXPECT_EQ(Rows(), (QStringList{QStringLiteral("Background"), QStringLiteral("Layer01")}));
    // Asks the engine as well as the list, since the list alone could still show old rows.
    EXPECT_EQ(Eng().GetLayerCount(), 2);
}

TEST_F(MeasureLibraryRoadTest, ExportedCountsParseBackWithNamesAsText)
{
    ASSERT_TRUE(OpenPicture());
    CCellCounterPanel* c = Counter();
    QTest::mouseClick(c->Button(CCellCounterPanel::IDC_START), Qt::LeftButton);
    ASSERT_TRUE(c->IsCounting());
    // Each name tries one thing: a leading equals sign, a comma that forces quoting, quotes that
    // must be doubled, a letter outside ASCII for the UTF-8 encoding, and a plain name that must
    // pass unchanged.
    const QStringList names = {QStringLiteral("=1+1"), QStringLiteral("Zellen, rund"), QStringLiteral("\"Kern\""),
                               QStringLiteral("Ödem"), QStringLiteral("E")};
    for (int k = 0; k < 5; ++k) c->NameField(k)->setText(names[k]);
    const QString path = testsupport::TempRoot() + QStringLiteral("/Result.csv");
    ui->QueueFileName(path);
    QTest::mouseClick(c->Button(CCellCounterPanel::IDC_EXPORT), Qt::LeftButton);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(file.readAll());
    // Accepts the file with or without a byte order mark, which would otherwise count as part of
    // the first field.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    QStringList lines = text.split(QStringLiteral("\r\n"));
    // One line before the classes, five class lines and whatever follows the fifth line break,
    // even an empty string: 1 + 5 + 1 = 7.
    ASSERT_GE(lines.size(), 7);
    for (int k = 0; k < 5; ++k) {
        const QStringList fields = ParseRecord(lines[k + 1]);
        // Checked before the fields are indexed. An unquoted "Zellen, rund" would split at its
        // comma and give 4 fields here.
        ASSERT_EQ(fields.size(), 3) << lines[k + 1].toStdString();
        // Only the name that starts like a formula gets the apostrophe; the others must come back
        // exactly as typed.
        const QString expected = k == 0 ? QStringLiteral("'=1+1") : names[k];
        EXPECT_EQ(fields[0], expected);
        EXPECT_EQ(fields[1], QStringLiteral("0"));
    }
    EXPECT_TRUE(ui->MessageTexts().isEmpty());
}

// Each change of the measurements shows on the still picture at once, with no zoom
// to force a repaint: the screen is read as it stands after each step.
TEST_F(MeasureLibraryRoadTest, MeasurementsShowOnTheStillPictureAtOnce)
{
    ClickTab(TAB_IMAGE);
    ASSERT_TRUE(OpenPicture());
    ImagePage()->Panels().layerWindow = Layers();
    Palette()->show();
    // The picture is filled with a plain green and must show no item colour yet, so later counts
    // come from the measurements alone.
    ASSERT_EQ(MarkedPixelsOnScreen(), 0);

    QTest::mouseClick(Palette()->Button(CMeasurePalette::IDC_LINE), Qt::LeftButton);
    DragOnView(OnPicture(6, 24), OnPicture(58, 24));
    // The drag spans 52 pixels; asking for 40 leaves room for blended or covered pixels. The count
    // is kept as the base for the next steps.
    const int line = MarkedPixelsOnScreen();
    EXPECT_GE(line, 40) << "the line drawn";

    QTest::mouseClick(Palette()->Button(CMeasurePalette::IDC_RECTANGLE), Qt::LeftButton);
    DragOnView(OnPicture(10, 4), OnPicture(50, 16));
    // The outline is about 2 x (40 + 12) = 104 pixels, of which 80 are asked for. Its lower edge
    // at y 16 stays clear of the line at y 24, so the two add up.
    EXPECT_GE(MarkedPixelsOnScreen(), line + 80) << "the rectangle drawn beside it";

    const QString path = testsupport::TempRoot() + QStringLiteral("/shown.txt");
    Layers()->PathField()->setText(path);
    QTest::mouseClick(Layers()->Button(CLayerManagerDlg::IDC_SAVE), Qt::LeftButton);
    ASSERT_TRUE(QFile::exists(path));

    ui->QueueMessageBoxAnswer(IDYES);
    QTest::mouseClick(Palette()->Button(CMeasurePalette::IDC_CLEAR_ALL), Qt::LeftButton);
    EXPECT_EQ(MarkedPixelsOnScreen(), 0) << "Clear all";

    QTest::mouseClick(Layers()->Button(CLayerManagerDlg::IDC_LOAD), Qt::LeftButton);
    EXPECT_GE(MarkedPixelsOnScreen(), line + 80) << "the layers loaded back";

    // Cleared once more so that the counter's mark is measured from zero and not against the
    // loaded items.
    ui->QueueMessageBoxAnswer(IDYES);
    QTest::mouseClick(Palette()->Button(CMeasurePalette::IDC_CLEAR_ALL), Qt::LeftButton);
    ASSERT_EQ(MarkedPixelsOnScreen(), 0);
    QTest::mouseClick(Counter()->Button(CCellCounterPanel::IDC_START), Qt::LeftButton);
    QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, OnPicture(32, 30));
    EXPECT_GE(MarkedPixelsOnScreen(), 8) << "the counter's mark";
}

// The scale line sits at the picture's bottom-left corner on screen, where the saved
// file has it, also when the picture is narrower than the view around it.
TEST_F(MeasureLibraryRoadTest, TheScaleLineSitsAtThePicturesCornerAsInTheFile)
{
    ClickTab(TAB_IMAGE);
    const QString path = testsupport::TempRoot() + QStringLiteral("/narrow.png");
    QImage picture(240, 160, QImage::Format_RGB888);
    picture.fill(QColor(120, 160, 90));
    ASSERT_TRUE(picture.save(path));
    // Opened directly, because OpenPicture makes a 64 x 48 picture of its own.
    ASSERT_TRUE(doc->OnOpenDocument(path));
    Palette()->show();
    QTest::mouseClick(Palette()->Button(CMeasurePalette::IDC_SCALE_LINE), Qt::LeftButton);
    ASSERT_EQ(Eng().GetScaleLineFlag(), 1);

    testsupport::PumpEvents(30);
    const QImage shot = testsupport::GrabOnScreen(View()->viewport());
    ASSERT_FALSE(shot.isNull());
    const QRect onScreen = Eng().CalcImageRect(View()->GetViewClientRect()).toQRect();
    ASSERT_LT(onScreen.width(), shot.width()) << "the picture is narrower than the view, at 100 %";
    // Equal sizes mean one screen pixel for each picture pixel, which the comparison with the file
    // at the end relies on.
    ASSERT_EQ(onScreen.size(), picture.size());
    // The item colour, where it is.
    const auto marked = [](const QImage& image, const QRect& area) {
        // Starts empty and grows to the bounding box of all pixels close to the item colour; it
        // stays empty when there are none. The bottom and right of a QRect are inclusive, hence
        // the <= in the loops.
        QRect box;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (testsupport::ColorDistance(image.pixelColor(x, y), QColor(255, 0, 0)) <= 30) box |= QRect(x, y, 1, 1);
        return box;
    };
    // The whole grab is searched, not just the picture's area, so a line drawn on the background
    // would widen the box and fail the containment check.
    const QRect whole = marked(shot, shot.rect());
    ASSERT_FALSE(whole.isEmpty()) << "the scale line is drawn";
    EXPECT_TRUE(onScreen.contains(whole)) << "nothing of it on the background beside the picture";

    const QString saved = testsupport::TempRoot() + QStringLiteral("/narrow-burned.png");
    ASSERT_TRUE(Eng().SaveWithOverlays(saved));
    const QImage file(saved);
    ASSERT_EQ(file.size(), picture.size());
    const QRect inFile = marked(file, file.rect());
    ASSERT_FALSE(inFile.isEmpty());
    // Moves the box from view to picture coordinates: with the picture at (500, 300), a box
    // starting at (510, 440) starts at (10, 140) in the file.
    EXPECT_EQ(whole.translated(-onScreen.topLeft()), inFile) << "where the file has it";
}

// The count tool's points are kept with the other measurements from the first
// click: the Measurements List shows them beside a line, and the layer file keeps
// and brings them back, whether or not counting was ended with a double-click.
TEST_F(MeasureLibraryRoadTest, CountedPointsAreKeptWithTheMeasurements)
{
    InstallMensoriaUi(std::make_shared<WidgetMensoriaUi>());
    ClickTab(TAB_IMAGE);
    ASSERT_TRUE(OpenPicture());
    ImagePage()->Panels().layerWindow = Layers();
    Palette()->show();
    QTest::mouseClick(Palette()->Button(CMeasurePalette::IDC_LINE), Qt::LeftButton);
    DragOnView(OnPicture(6, 24), OnPicture(58, 24));
    QTest::mouseClick(Palette()->Button(CMeasurePalette::IDC_COUNT), Qt::LeftButton);
    for (const QPoint p : {OnPicture(10, 10), OnPicture(30, 12), OnPicture(50, 14)})
        QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, p);

    // What the list window shows: its Type and Value columns.
    QStringList listed;
    // The list dialog is modal, so the click that opens it returns only once the dialog is closed.
    // The timer must be running before that click to read the grid and close it from inside.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, &listed] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Ticks that come before the dialog is on screen do nothing and leave the timer running
        // for another try.
        if (!dialog || !dialog->isVisible()) return;
        timer->stop();
        // The timer is deleted later because its own signal is still being handled.
        timer->deleteLater();
        if (auto* grid = dialog->findChild<QTableWidget*>(QStringLiteral("list")))
            for (int r = 0; r < grid->rowCount(); ++r)
                listed << grid->item(r, 1)->text() + u' ' + grid->item(r, 2)->text();
        // Done even when no grid is found, so the test fails on the row count instead of hanging
        // in the dialog.
        dialog->reject();
    });
    timer->start();
    QTest::mouseClick(Palette()->Button(CMeasurePalette::IDC_LIST), Qt::LeftButton);
    // One row for the line and one for the count: the three points form a single measurement with
    // the value 3.
    EXPECT_EQ(listed.size(), 2) << listed.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(listed.contains(QStringLiteral("Count 3.0000"))) << listed.join(QStringLiteral(", ")).toStdString();

    const QString path = testsupport::TempRoot() + QStringLiteral("/counted.txt");
    Layers()->PathField()->setText(path);
    QTest::mouseClick(Layers()->Button(CLayerManagerDlg::IDC_SAVE), Qt::LeftButton);
    ui->QueueMessageBoxAnswer(IDYES);
    QTest::mouseClick(Palette()->Button(CMeasurePalette::IDC_CLEAR_ALL), Qt::LeftButton);
    // With no rows left, the points found after loading can only come from the file.
    ASSERT_TRUE(dynamic_cast<CVexoMeasure*>(Eng().GetMeasure())->GetMeasureRows().empty());
    QTest::mouseClick(Layers()->Button(CLayerManagerDlg::IDC_LOAD), Qt::LeftButton);
    // -1 tells a missing count row from one that came back with no points.
    int counted = -1;
    for (const MeasureRow& row : dynamic_cast<CVexoMeasure*>(Eng().GetMeasure())->GetMeasureRows())
        if (row.item == MEASURE_ITEM_COUNT) counted = static_cast<int>(row.points.size());
    EXPECT_EQ(counted, 3) << "the counted points came back from the layer file";
    // The fixture's TearDown does not take this UI out, so the test does it.
    InstallMensoriaUi(nullptr);
}

} // namespace
