// Measurement layers: the layer operations, the layer file's round trip with
// names and texts that need escaping, and damaged files that must change nothing.
#include "MensoriaTestKit.h"
#include "testsupport/FileSizeLimit.h"
#include "testsupport/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace mensoriatest;

namespace {

// Returns the layer names in index order. The vector starts with an entry that is no layer, so a
// GetLayersName that appended instead of replacing would fail each comparison made through this
// helper: two layers would read as three names.
std::vector<QString> Names(CVexoMeasure& measure)
{
    std::vector<QString> names{QStringLiteral("stale")};
    measure.GetLayersName(names);
    return names;
}

// Only joins the path and creates nothing, neither the file nor a folder named inside it. The test
// of failed saves relies on that when it passes a path through folders that do not exist.
QString TempFile(const QString& name)
{
    return testsupport::TempRoot() + u'/' + name;
}

// Opening with WriteOnly empties an existing file, so one path can serve many cases in turn. The
// file is closed when the function returns, so a reader opened afterwards sees all the bytes.
bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened gives an empty array, the same result as an empty file.
QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs one object through a chain of steps, each starting from the state the last one left, so
// moving or adding a step changes the indexes expected below it.
TEST(MensoriaLayers, LayerOperations)
{
    CVexoMeasure m(nullptr);
    EXPECT_EQ(m.GetLayersNum(), 0);
    EXPECT_EQ(m.GetCurrentLayerIndex(), 0);
    EXPECT_TRUE(Names(m).empty()) << "the names replace what the vector held";

    EXPECT_EQ(m.NewLayer(QStringLiteral("Background")), 1);
    EXPECT_EQ(m.NewLayer(QStringLiteral("Layer01")), 1);
    EXPECT_EQ(m.NewLayer(QString()), 0) << "a layer needs a name";
    EXPECT_EQ(m.GetLayersNum(), 2);
    EXPECT_EQ(m.GetCurrentLayerIndex(), 1) << "a new layer is current";
    EXPECT_EQ(m.IsLayerVisible(1), 1) << "and visible";

    struct Refusal {
        const char* what;
        std::function<int()> call;
    };
    // With two layers the valid indexes are 0 and 1, so 2 is the first one past the end. The
    // lambdas hold m by reference and run only in the loop below; as none may change anything,
    // their order does not matter.
    const Refusal refusals[] = {
        {"delete the background", [&] { return m.DeleteLayer(0); }},
        {"delete beyond the last", [&] { return m.DeleteLayer(2); }},
        {"delete a negative index", [&] { return m.DeleteLayer(-1); }},
        {"rename the background", [&] { return m.RenameLayer(0, QStringLiteral("Other")); }},
        {"rename to nothing", [&] { return m.RenameLayer(1, QString()); }},
        {"rename beyond the last", [&] { return m.RenameLayer(5, QStringLiteral("x")); }},
        {"visibility beyond the last", [&] { return m.IsLayerVisible(7); }},
    };
    for (const Refusal& r : refusals) EXPECT_EQ(r.call(), 0) << r.what;
    EXPECT_EQ(Names(m), (std::vector<QString>{QStringLiteral("Background"), QStringLiteral("Layer01")}));

    EXPECT_EQ(m.RenameLayer(1, QStringLiteral("Zellkerne")), 1);
    m.SetCurrentLayer(9); // ignored
    EXPECT_EQ(m.GetCurrentLayerIndex(), 1);
    m.SetLayerVisible(1, 0);
    EXPECT_EQ(m.IsLayerVisible(1), 0);
    // Layer 1 is hidden but still current here. Leaving it for layer 0 makes the next call a real
    // change of layer, and that change has to make it visible again.
    m.SetCurrentLayer(0);
    m.SetCurrentLayer(1);
    EXPECT_EQ(m.IsLayerVisible(1), 1) << "the current layer is shown";

    EXPECT_EQ(m.NewLayer(QStringLiteral("Layer02")), 1);
    // The layer just made took over as current at index 2, so layer 1 is picked again to have the
    // current layer be the deleted one. Afterwards Layer02 moves down from index 2 to 1, while the
    // current index falls to 0.
    m.SetCurrentLayer(1);
    EXPECT_EQ(m.DeleteLayer(1), 1);
    EXPECT_EQ(m.GetCurrentLayerIndex(), 0) << "deleting the current layer makes the one below current";
    EXPECT_EQ(Names(m), (std::vector<QString>{QStringLiteral("Background"), QStringLiteral("Layer02")}));
}

TEST(MensoriaLayers, ItemsGoToTheCurrentLayer)
{
    CVexoMeasure m(nullptr);
    Mouse mouse(m, 1.0);
    m.MenuItemEvent(MEASURE_CMD_LINE);
    mouse.Drag(0, 0, 10, 0);
    EXPECT_EQ(Names(m), std::vector<QString>{QStringLiteral("Background")}) << "an item with no layer makes one";
    m.NewLayer(QStringLiteral("Layer01"));
    mouse.Drag(0, 5, 10, 5);
    m.SetCurrentLayer(0);
    mouse.Drag(0, 9, 10, 9);
    // The lines were drawn on layers 0, 1 and 0 in that order, but the rows come grouped by layer:
    // 0, 0, 1. An item's row number is therefore not its drawing order.
    const auto rows = m.GetMeasureRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].layer, 0);
    EXPECT_EQ(rows[1].layer, 0);
    EXPECT_EQ(rows[2].layer, 1);
    EXPECT_EQ(rows[2].layerName, QStringLiteral("Layer01"));
}

// Every kind of item, layer names and an annotation that need escaping, a hidden
// layer and a current layer other than the last: all come back as they were.
TEST(MensoriaLayers, SaveAndLoadRoundTrip)
{
    UiScope hook;
    // A quote, a line break and a backslash each have a meaning in the quoted, line-based layer
    // file, and the µ is outside ASCII. Without escaping, this text would end its string or its
    // line early.
    hook.ui->annotation = QStringLiteral("a \"quoted\" µm\nline \\ end");
    CVexoMeasure m(nullptr);
    Mouse mouse(m, 2.0);
    m.NewLayer(QStringLiteral("Hintergrund"));
    m.NewLayer(QStringLiteral("Zellkerne äöü \"x\""));
    m.MenuItemEvent(MEASURE_CMD_LINE);
    // Mouse rounds to whole drawing pixels. At scale 2 the x of 10.5 becomes 21 and maps back to
    // 10.5, so the file has to carry a fraction; at scale 1 it would have been rounded to 11.
    mouse.Drag(10.5, 10, 40, 50);
    m.MenuItemEvent(MEASURE_CMD_POLYGON);
    mouse.Click(0, 0);
    mouse.Click(10, 0);
    mouse.DoubleClickEnd(10, 10);
    m.MenuItemEvent(MEASURE_CMD_ANNOTATE);
    mouse.Drag(3, 3, 13, 8);
    // A new layer becomes current, so the class mark and the arc go to index 2, the layer that is
    // hidden below.
    m.NewLayer(QStringLiteral("层 2"));
    m.MenuItemEvent(MEASURE_CMD_CLASS_COUNT);
    m.SetCompteursColor(3);
    mouse.Click(7, 7);
    m.MenuItemEvent(MEASURE_CMD_ARC);
    mouse.Click(10, 0);
    mouse.Click(0, 10);
    mouse.Click(-10, 0);
    // Hiding comes after the last item is drawn, and layer 2 must not be selected again
    // afterwards, because selecting a layer shows it.
    m.SetLayerVisible(2, 0);
    m.SetCurrentLayer(1);
    const auto before = m.GetMeasureRows();
    // The line, polygon and annotation lie on layer 1, the class mark and arc on layer 2. Rows are
    // listed for hidden layers too, otherwise only three would be left.
    ASSERT_EQ(before.size(), 5u);

    const QString path = TempFile(QStringLiteral("Schichten ä.txt"));
    ASSERT_EQ(m.SaveLayersAndMsrs(path), 1);
    // Looks the name up in the folder itself. A save and a load that garbled the name in the same
    // way would still find each other's file.
    EXPECT_TRUE(QDir(testsupport::TempRoot()).entryList(QDir::Files).contains(QStringLiteral("Schichten ä.txt")));

    CVexoMeasure loaded(nullptr);
    ASSERT_EQ(loaded.LoadLayersAndMsrs(path), 1);
    EXPECT_EQ(Names(loaded), Names(m));
    EXPECT_EQ(loaded.GetCurrentLayerIndex(), 1);
    EXPECT_EQ(loaded.IsLayerVisible(2), 0);
    EXPECT_EQ(loaded.IsLayerVisible(1), 1);
    const auto after = loaded.GetMeasureRows();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(before[i].kind.toStdString());
        EXPECT_EQ(after[i].layer, before[i].layer);
        EXPECT_EQ(after[i].item, before[i].item);
        EXPECT_EQ(after[i].points, before[i].points);
        EXPECT_EQ(after[i].label, before[i].label);
    }
    std::vector<QString> names;
    std::vector<int> counts;
    std::vector<float> fractions;
    loaded.GetCompteursInfo(names, counts, fractions, nullptr);
    // The counts are indexed by class from 0, so the one mark made with SetCompteursColor(3)
    // appears in the fourth of five places.
    EXPECT_EQ(counts, (std::vector<int>{0, 0, 0, 1, 0})) << "counting marks come back with their class";
}

// The object under test holds two layers, one line and current index 1, while the files describe
// at most one accepted layer. A load that applied even part of a damaged file would show in the
// names, the index or the row count.
TEST(MensoriaLayers, DamagedFilesChangeNoLayer)
{
    CVexoMeasure m(nullptr);
    m.NewLayer(QStringLiteral("Background"));
    m.NewLayer(QStringLiteral("Mine"));
    m.MenuItemEvent(MEASURE_CMD_LINE);
    Mouse(m, 1.0).Drag(0, 0, 10, 0);

    // In an item line the number after the quoted text is the point count, followed by x and y for
    // each point: 2 0 0 5 5 is a line from (0, 0) to (5, 5).
    const QByteArray good = "MensoriaLayers 1\ncurrent 0\nlayer 1 \"L\"\nitem line 0 \"\" 2 0 0 5 5\nend\n";
    // A separate object takes the good file, because loading it into m would replace the layers
    // that the cases compare against.
    CVexoMeasure probe(nullptr);
    ASSERT_EQ(probe.LoadLayersAndMsrs([&] {
                  const QString p = TempFile(QStringLiteral("good.txt"));
                  WriteBytes(p, good);
                  return p;
              }()),
              1)
        << "the well-formed file the cases below spoil";

    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // The binary case states its length of 16, since an array made from the plain literal would
    // stop at the first zero byte. 1e999 is too large for a double, and the huge point count
    // announces two billion points but gives one.
    const Case cases[] = {
        {"empty", ""},
        {"binary", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        {"another header", "Layers 1\nend\n"},
        {"a later version", "MensoriaLayers 2\nend\n"},
        {"cut before its end", "MensoriaLayers 1\ncurrent 0\nlayer 1 \"L\"\nitem line 0 \"\" 2 0 0 5 5\n"},
        {"text after the end", good + "layer 1 \"M\"\n"},
        {"an unknown kind", "MensoriaLayers 1\nlayer 1 \"L\"\nitem spiral 0 \"\" 2 0 0 5 5\nend\n"},
        {"too few numbers", "MensoriaLayers 1\nlayer 1 \"L\"\nitem line 0 \"\" 2 0 0 5\nend\n"},
        {"a line of three points", "MensoriaLayers 1\nlayer 1 \"L\"\nitem line 0 \"\" 3 0 0 5 5 6 6\nend\n"},
        {"no number", "MensoriaLayers 1\nlayer 1 \"L\"\nitem line 0 \"\" 2 0 zero 5 5\nend\n"},
        {"infinite", "MensoriaLayers 1\nlayer 1 \"L\"\nitem line 0 \"\" 2 0 0 1e999 5\nend\n"},
        {"not a number", "MensoriaLayers 1\nlayer 1 \"L\"\nitem line 0 \"\" 2 0 nan 5 5\nend\n"},
        {"a huge point count", "MensoriaLayers 1\nlayer 1 \"L\"\nitem count 0 \"\" 2000000000 0 0\nend\n"},
        {"an item before any layer", "MensoriaLayers 1\nitem line 0 \"\" 2 0 0 5 5\nend\n"},
        {"a class beyond the five", "MensoriaLayers 1\nlayer 1 \"L\"\nitem classmark 7 \"\" 1 3 3\nend\n"},
        {"current beyond the layers", "MensoriaLayers 1\ncurrent 3\nlayer 1 \"L\"\nend\n"},
        {"an unclosed quote", "MensoriaLayers 1\nlayer 1 \"L\nend\n"},
        {"an unknown escape", "MensoriaLayers 1\nlayer 1 \"L\\q\"\nend\n"},
        {"an unquoted name", "MensoriaLayers 1\nlayer 1 L\nend\n"},
        {"visibility 2", "MensoriaLayers 1\nlayer 2 \"L\"\nend\n"},
        {"invalid UTF-8", "MensoriaLayers 1\nlayer 1 \"\xff\xfe\"\nend\n"},
        {"an unknown line", "MensoriaLayers 1\nlayer 1 \"L\"\nformat c:\nend\n"},
    };
    const auto before = m.GetMeasureRows();
    // The object is not reset between cases, so the first case that alters it fails, and those
    // after it may fail as well.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = TempFile(QStringLiteral("bad.txt"));
        ASSERT_TRUE(WriteBytes(path, c.bytes) || c.bytes.isEmpty());
        EXPECT_EQ(m.LoadLayersAndMsrs(path), 0);
        EXPECT_EQ(Names(m), (std::vector<QString>{QStringLiteral("Background"), QStringLiteral("Mine")}));
        EXPECT_EQ(m.GetCurrentLayerIndex(), 1);
        EXPECT_EQ(m.GetMeasureRows().size(), before.size());
    }
    EXPECT_EQ(m.LoadLayersAndMsrs(TempFile(QStringLiteral("missing.txt"))), 0);
    EXPECT_EQ(m.LoadLayersAndMsrs(testsupport::TempRoot()), 0) << "a folder";
    EXPECT_EQ(m.LoadLayersAndMsrs(QString()), 0);
    EXPECT_EQ(m.GetLayersNum(), 2);
}

TEST(MensoriaLayers, AFailedSaveLeavesTheOldFile)
{
    CVexoMeasure m(nullptr);
    m.NewLayer(QStringLiteral("Background"));
    EXPECT_EQ(m.SaveLayersAndMsrs(TempFile(QStringLiteral("no/such/folder/layers.txt"))), 0);
    EXPECT_EQ(m.SaveLayersAndMsrs(QString()), 0);
    const QString path = TempFile(QStringLiteral("layers.txt"));
    ASSERT_EQ(m.SaveLayersAndMsrs(path), 1);
    const QByteArray first = ReadBytes(path);
    m.NewLayer(QStringLiteral("Layer01"));
    ASSERT_EQ(m.SaveLayersAndMsrs(path), 1);
    EXPECT_NE(ReadBytes(path), first) << "replaced when complete";
    // The listing must match exactly, so this test needs a TempRoot that holds no other files when
    // it starts.
    EXPECT_EQ(QDir(testsupport::TempRoot()).entryList(QDir::Files), QStringList{QStringLiteral("layers.txt")})
        << "no half-written file is left beside it";
}

// A layer file the full disk cuts short is not reported saved, and the one before
// stays whole.
TEST(MensoriaLayers, ASaveTheFullDiskCutsShortIsAFailure)
{
    CVexoMeasure m(nullptr);
    m.NewLayer(QStringLiteral("Background"));
    const QString path = TempFile(QStringLiteral("layers.txt"));
    ASSERT_EQ(m.SaveLayersAndMsrs(path), 1);
    const QByteArray before = ReadBytes(path);
    // The name alone is over 60 characters, while the limit below leaves only 8 bytes beyond the
    // old file's size, so the new content cannot fit.
    m.NewLayer(QStringLiteral("A layer with a name long enough to pass the size the disk allows"));
    {
        testsupport::FileSizeLimit full(static_cast<rlim_t>(before.size()) + 8);
        EXPECT_EQ(m.SaveLayersAndMsrs(path), 0);
    }
    // Read after the block, when the limit object is gone. The old bytes can only survive if the
    // save does not write over the file before the new content is complete.
    EXPECT_EQ(ReadBytes(path), before);
}

} // namespace
