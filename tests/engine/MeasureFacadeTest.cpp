// The engine's measurement facade over a measurement object that logs its calls:
// the commands each operation sends, the tool and item it keeps, what happens
// without a picture or without an object, refusals, and burning only what shows.
#include "EngineFakes.h"
#include "engine/ImageEngine.h"
#include "testsupport/ScriptedMeasure.h"
#include "testsupport/TestSupport.h"

#include <QImage>
#include <gtest/gtest.h>

#include <functional>

namespace {

using enginetest::EnginePtr;

// The shared scripted object, set up as these tests expect it: two layers with the
// second current, one counter class and a load that fails.
class LoggingMeasure : public ScriptedMeasure {
public:
    // The current class starts at 3, so a test that later reads 4 knows the value came from its
    // own SetCounterClass(4). The zero loadResult is what lets LoadLayers be checked for passing a
    // refusal on.
    LoggingMeasure()
    {
        SetLayers({QStringLiteral("Background"), QStringLiteral("Layer01")}, 1);
        counterNames = {QStringLiteral("a")};
        counts = {4};
        fractions = {1.0f};
        currentClass = 3;
        loadResult = 0;
    }
};

// Puts a factory that makes LoggingMeasure objects in place for its own lifetime and puts the
// former one back at the end. The installed lambda captures this, so the scope object must stay at
// one address and outlive every engine that may still ask for a measurement object.
class FactoryScope {
public:
    FactoryScope()
    {
        // SetMeasureFactory hands back the factory it replaces, which is kept for the destructor.
        m_previous = SetMeasureFactory([this](HWND view) {
            ++made;
            views.push_back(view);
            auto m = std::make_unique<LoggingMeasure>();
            // The raw pointer has to be taken before the move, because m is empty afterwards.
            // Ownership goes to the caller of the factory.
            last = m.get();
            return std::unique_ptr<IVexoMeasure>(std::move(m));
        });
    }
    // Restoring the former factory keeps later tests in the same process from calling a lambda
    // whose captured scope is gone.
    ~FactoryScope() { SetMeasureFactory(std::move(m_previous)); }
    // Not owned: null until the factory first runs, then the newest object made. It dangles once
    // the engine that holds the object is destroyed.
    LoggingMeasure* last = nullptr;
    // Counts factory calls, so a test can prove that a second object was not made, or that none
    // was.
    int made = 0;
    std::vector<HWND> views;

private:
    MeasureFactory m_previous;
};

// Makes a recognisable handle value from a number. No window stands behind it, so it serves only
// to be passed in and compared.
HWND FakeHandle(std::uintptr_t v)
{
    return reinterpret_cast<HWND>(v);
}

// With a picture, a 40 x 30 image is written to the temporary folder and opened through the
// engine, so the facade sees a real open file. The grey variant is stored with 8 bits a pixel,
// which lets the saving test tell from the file format whether anything was drawn on it.
EnginePtr NewEngine(bool withPicture, bool grey = false)
{
    EnginePtr engine(CImageEngine::Create());
    if (withPicture) {
        const QString path = testsupport::TempRoot() + QStringLiteral("/picture.png");
        QImage image(40, 30, grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
        image.fill(QColor(90, 90, 90));
        // EXPECT rather than ASSERT: the fatal form returns without a value and does not compile
        // in a function that returns one.
        EXPECT_TRUE(image.save(path));
        EXPECT_TRUE(engine->OpenImage(path, TRUE));
    }
    return engine;
}

// Pairs a tool method with the command it must send. The same code is also the value
// GetMeasureTool must report after the call succeeds.
struct ToolOp {
    const char* name;
    int (CImageEngine::*op)();
    UINT code;
};

// The tools that change the kept tool and item when accepted. Calibration and the measurement list
// are absent because they send a command but leave both alone; they have their own test.
const ToolOp kRecordingTools[] = {
    {"Select", &CImageEngine::UseSelectTool, MEASURE_CMD_SELECT},
    {"Line", &CImageEngine::UseLineTool, MEASURE_CMD_LINE},
    {"Parallel", &CImageEngine::UseParallelTool, MEASURE_CMD_PARALLEL},
    {"Perpendicular", &CImageEngine::UsePerpendicularTool, MEASURE_CMD_PERPENDICULAR},
    {"Polyline", &CImageEngine::UsePolylineTool, MEASURE_CMD_POLYLINE},
    {"Rectangle", &CImageEngine::UseRectangleTool, MEASURE_CMD_RECTANGLE},
    {"2Point Circle", &CImageEngine::UseCircle2PointTool, MEASURE_CMD_CIRCLE_2POINT},
    {"3Point Circle", &CImageEngine::UseCircle3PointTool, MEASURE_CMD_CIRCLE_3POINT},
    {"Diameter Circle", &CImageEngine::UseCircleDiameterTool, MEASURE_CMD_CIRCLE_DIAMETER},
    {"Concentric Circle", &CImageEngine::UseCircleConcentricTool, MEASURE_CMD_CIRCLE_CONCENTRIC},
    {"Polygon", &CImageEngine::UsePolygonTool, MEASURE_CMD_POLYGON},
    {"Angle", &CImageEngine::UseAngleTool, MEASURE_CMD_ANGLE},
    {"Count", &CImageEngine::UseCountTool, MEASURE_CMD_COUNT},
    {"Arc", &CImageEngine::UseArcTool, MEASURE_CMD_ARC},
    {"Annotate", &CImageEngine::UseAnnotateTool, MEASURE_CMD_ANNOTATE},
    {"Delete", &CImageEngine::UseDeleteTool, MEASURE_CMD_DELETE},
    {"Decimal", &CImageEngine::UseDecimalTool, MEASURE_CMD_DECIMAL},
    {"Class count", &CImageEngine::UseClassCountTool, MEASURE_CMD_CLASS_COUNT},
};

// The factory in place for each test, and the engine under test.
class MeasureFacade : public ::testing::Test {
protected:
    // A new engine with its measurement object made for the main view.
    LoggingMeasure& MeasureOn(bool withPicture, bool grey = false)
    {
        // The order matters: CreateMeasure runs the factory, and that is what sets factory.last
        // for the return. The reference stays valid while this engine lives, so a second call to
        // MeasureOn ends the object the first one returned.
        engine = NewEngine(withPicture, grey);
        engine->CreateMeasure(FakeHandle(0x5000));
        return *factory.last;
    }

    // Declared before engine and therefore destroyed after it: the engine lets go of its
    // measurement object while the factory scope still exists.
    FactoryScope factory;
    EnginePtr engine;
};

// Goes through the whole tool table on one engine, so each tool must replace what the one before
// it left behind.
TEST_F(MeasureFacade, EachToolSendsItsCodeAndKeepsToolAndItem)
{
    LoggingMeasure& m = MeasureOn(true);
    EXPECT_EQ(m.log, (std::vector<QString>{QStringLiteral("CreateCursor")}));
    EXPECT_EQ(m.m_targetKind, MEASURE_TARGET_VIEW);
    // Before a tool has been chosen the kept tool is 10 and the item 0; other tests rely on the
    // same start values to show that nothing was kept.
    EXPECT_EQ(engine->GetMeasureTool(), 10);
    EXPECT_EQ(engine->GetMeasureItem(), 0);
    UINT item = 100;
    for (const ToolOp& t : kRecordingTools) {
        SCOPED_TRACE(t.name);
        m.log.clear();
        // The item number rises with each tool, 101 for the first and 118 for the last of the 18,
        // so an item left over from the previous tool would be noticed.
        m.item = ++item;
        EXPECT_EQ(((*engine).*t.op)(), 1);
        // The command goes first and the item is asked for afterwards, since the selection belongs
        // to the tool just set.
        EXPECT_EQ(m.log, (std::vector<QString>{QStringLiteral("MenuItemEvent %1").arg(t.code),
                                               QStringLiteral("GetCurSelItem")}));
        EXPECT_EQ(engine->GetMeasureTool(), static_cast<int>(t.code));
        EXPECT_EQ(engine->GetMeasureItem(), static_cast<int>(item));
    }
}

// A tool the object refuses must leave the previous choice whole. Line is accepted first with item
// 1, and from then on the object refuses and would report item 9.
TEST_F(MeasureFacade, RefusedToolChangesNothing)
{
    LoggingMeasure& m = MeasureOn(true);
    m.item = 1;
    ASSERT_EQ(engine->UseLineTool(), 1);
    m.menuResult = 0;
    m.item = 9;
    for (const ToolOp& t : kRecordingTools) {
        SCOPED_TRACE(t.name);
        m.log.clear();
        EXPECT_EQ(((*engine).*t.op)(), 0);
        // No GetCurSelItem follows a refused command, which is why the item stays 1 and never
        // becomes 9.
        EXPECT_EQ(m.log, std::vector<QString>{QStringLiteral("MenuItemEvent %1").arg(t.code)});
        EXPECT_EQ(engine->GetMeasureTool(), static_cast<int>(MEASURE_CMD_LINE));
        EXPECT_EQ(engine->GetMeasureItem(), 1);
    }
}

// The object exists here but no picture is open, which separates this case from an engine without
// an object. Operations that depend on a picture must return zero or do nothing before they reach
// the object.
TEST_F(MeasureFacade, WithoutAPictureNothingReachesTheLibrary)
{
    LoggingMeasure& m = MeasureOn(false); // no picture is needed for this
    // Drops the CreateCursor entry from the creation, so that an empty log later means no call at
    // all.
    m.log.clear();
    for (const ToolOp& t : kRecordingTools) EXPECT_EQ(((*engine).*t.op)(), 0) << t.name;
    EXPECT_EQ(engine->UseCalibrateTool(), 0);
    EXPECT_EQ(engine->UseCalibrateTableTool(), 0);
    EXPECT_EQ(engine->ShowMeasurementList(), 0);
    EXPECT_EQ(engine->GetSelectedMeasureItem(), 0);
    EXPECT_EQ(engine->GetPixelLength(), 0.0f);
    EXPECT_EQ(engine->SetKeepItem(1), 0);
    engine->ShowScaleLine(1);
    engine->SetCounterWindow(FakeHandle(0x6000));
    engine->ClearCounters();
    EXPECT_EQ(engine->SetCounterClass(2), 0);
    engine->SetCounterNames({QStringLiteral("a")});
    EXPECT_EQ(engine->ExportCounters(QStringLiteral("/tmp/x.csv")), 0);
    std::vector<QString> names;
    std::vector<int> counts;
    std::vector<float> fractions;
    // A marker value: it must still be 7 after GetCounterInfo, which shows that the output is left
    // untouched rather than set to zero.
    BYTE current = 7;
    engine->GetCounterInfo(names, counts, fractions, &current);
    EXPECT_TRUE(m.log.empty());
    EXPECT_TRUE(counts.empty());
    EXPECT_EQ(current, 7);
    EXPECT_EQ(engine->GetMeasureTool(), 10);
    EXPECT_EQ(engine->GetMeasureItem(), 0);
    // The flags are kept only when the call goes through: ShowScaleLine(1) and SetKeepItem(1)
    // above had no picture, so both still read 0.
    EXPECT_EQ(engine->GetScaleLineFlag(), 0);
    EXPECT_EQ(engine->GetKeepItemFlag(), 0);

    // Layers and clearing need only the object.
    EXPECT_EQ(engine->GetLayerCount(), 2);
    EXPECT_EQ(engine->NewLayer(QStringLiteral("Layer02")), 1);
    // Clearing measurements empties the counters as well, the units first. This gets through
    // without a picture, although ClearCounters on its own was held back above.
    engine->ClearMeasurements();
    EXPECT_EQ(m.log, (std::vector<QString>{QStringLiteral("GetLayersNum"), QStringLiteral("NewLayer Layer02"),
                                           QStringLiteral("DeleteAllUnit"), QStringLiteral("ClearAllCompteurs")}));
}

TEST_F(MeasureFacade, CalibrationAndListReturnTheLibrarysResultAndKeepTheTool)
{
    LoggingMeasure& m = MeasureOn(true);
    m.log.clear();
    // The result is switched between 1 and 0 from call to call, so a method returning a fixed
    // value would fail.
    m.menuResult = 1;
    EXPECT_EQ(engine->UseCalibrateTool(), 1);
    m.menuResult = 0;
    EXPECT_EQ(engine->UseCalibrateTableTool(), 0);
    m.menuResult = 1;
    EXPECT_EQ(engine->ShowMeasurementList(), 1);
    // One command for each call and no GetCurSelItem: the item is not asked for after these
    // commands, unlike after a tool.
    EXPECT_EQ(m.log, (std::vector<QString>{QStringLiteral("MenuItemEvent 0"), QStringLiteral("MenuItemEvent 1"),
                                           QStringLiteral("MenuItemEvent 13")}));
    EXPECT_EQ(engine->GetMeasureTool(), 10) << "calibrating is no tool";
    EXPECT_EQ(engine->GetMeasureItem(), 0);
}

// Checks which getters ask the object and which answer from a kept value. The log at the end tells
// them apart.
TEST_F(MeasureFacade, FlagsItemAndPixelLength)
{
    LoggingMeasure& m = MeasureOn(true);
    m.log.clear();
    m.item = MEASURE_ITEM_ARC;
    EXPECT_EQ(engine->GetSelectedMeasureItem(), static_cast<int>(MEASURE_ITEM_ARC));
    // GetMeasureItem returns the item that GetSelectedMeasureItem has just stored. The log holds a
    // single GetCurSelItem, so this second read did not reach the object.
    EXPECT_EQ(engine->GetMeasureItem(), static_cast<int>(MEASURE_ITEM_ARC));
    engine->ShowScaleLine(1);
    // The 1 says the call went through, it is not the flag: the flag set here is 0 and is read
    // back below.
    EXPECT_EQ(engine->SetKeepItem(0), 1);
    EXPECT_FLOAT_EQ(engine->GetPixelLength(), 0.5f);
    EXPECT_EQ(engine->GetScaleLineFlag(), 1);
    EXPECT_EQ(engine->GetKeepItemFlag(), 0);
    EXPECT_EQ(m.log, (std::vector<QString>{QStringLiteral("GetCurSelItem"), QStringLiteral("ScaleLine 1"),
                                           QStringLiteral("SetKeepItem 0"), QStringLiteral("GetperPixelLength")}));
}

// Sends counter and layer operations through an open picture and checks both the answers and the
// exact order of calls on the object.
TEST_F(MeasureFacade, CountersAndLayersAreForwarded)
{
    LoggingMeasure& m = MeasureOn(true);
    m.log.clear();
    engine->SetCounterWindow(FakeHandle(0x6000));
    EXPECT_EQ(engine->SetCounterClass(4), 1);
    // Class 5 does reach the object, as the log shows, and the 0 is the object's refusal. Class 4
    // therefore stays current.
    EXPECT_EQ(engine->SetCounterClass(5), 0);
    // 260 cut down to a byte is 260 - 256 = 4, a class accepted just above. The range has to be
    // checked on the full int, and the log has no entry for this call.
    EXPECT_EQ(engine->SetCounterClass(260), 0) << "no wrap round into a valid class";
    // The 5 in the log entry for this call is the number of names passed.
    engine->SetCounterNames(std::vector<QString>(5, QStringLiteral("n")));
    EXPECT_EQ(engine->ExportCounters(QStringLiteral("Result.csv")), 1);
    std::vector<QString> names;
    std::vector<int> counts;
    std::vector<float> fractions;
    BYTE current = 0;
    engine->GetCounterInfo(names, counts, fractions, &current);
    EXPECT_EQ(counts, std::vector<int>{4});
    EXPECT_EQ(current, 4) << "the class set before";
    engine->ClearCounters();
    // The call is logged and still gives 0, so the object's answer is returned as it is and not
    // turned into a success.
    EXPECT_EQ(engine->DeleteLayer(0), 0);
    EXPECT_EQ(engine->RenameLayer(1, QStringLiteral("Kerne")), 1);
    engine->SetCurrentLayer(1);
    engine->SetLayerVisible(1, 0);
    engine->GetLayerNames(names);
    EXPECT_EQ(names.size(), 2u);
    EXPECT_EQ(engine->GetCurrentLayerIndex(), 1);
    EXPECT_EQ(engine->IsLayerVisible(1), 0) << "the visibility set before";
    EXPECT_EQ(engine->SaveLayers(QStringLiteral("layers.txt")), 1);
    EXPECT_EQ(engine->LoadLayers(QStringLiteral("bad.txt")), 0) << "the library's refusal comes through";
    // Seventeen engine calls leave sixteen entries, in call order. The one without an entry is
    // SetCounterClass(260).
    EXPECT_EQ(m.log, (std::vector<QString>{
                         QStringLiteral("SetCompteursWnd"), QStringLiteral("SetCompteursColor 4"),
                         QStringLiteral("SetCompteursColor 5"), QStringLiteral("SetCompteursName 5"),
                         QStringLiteral("Export Result.csv"), QStringLiteral("GetCompteursInfo"),
                         QStringLiteral("ClearAllCompteurs"), QStringLiteral("DeleteLayer 0"),
                         QStringLiteral("RenameLayer 1 Kerne"), QStringLiteral("SetCurrentLayer 1"),
                         QStringLiteral("SetLayerVisible 1 0"), QStringLiteral("GetLayersName"),
                         QStringLiteral("GetCurrentLayerIndex"), QStringLiteral("IsLayerVisible 1"),
                         QStringLiteral("Save layers.txt"), QStringLiteral("Load bad.txt")}));
}

// Calling CreateMeasure again must not replace the object, since that would lose its measurements.
// The factory runs once and sees only the first handle, while the engine takes over the new view.
TEST_F(MeasureFacade, ASecondCreateKeepsTheObjectAndMovesToTheNewView)
{
    MeasureOn(false);
    engine->CreateMeasure(FakeHandle(0x7000));
    EXPECT_EQ(factory.made, 1);
    EXPECT_EQ(factory.views, std::vector<HWND>{FakeHandle(0x5000)});
    // The first view's handle may be gone: the view measured on is the newest.
    EXPECT_EQ(engine->GetMainView(), FakeHandle(0x7000));
}

// A picture is open, so the zeros can come only from the missing object.
TEST_F(MeasureFacade, AnEngineWithoutObjectAnswersZero)
{
    EnginePtr pane = NewEngine(true); // an image pane's engine never makes one
    for (const ToolOp& t : kRecordingTools) EXPECT_EQ(((*pane).*t.op)(), 0) << t.name;
    EXPECT_EQ(pane->UseCalibrateTool(), 0);
    EXPECT_EQ(pane->GetSelectedMeasureItem(), 0);
    EXPECT_EQ(pane->GetLayerCount(), 0);
    EXPECT_EQ(pane->NewLayer(QStringLiteral("x")), 0);
    EXPECT_EQ(pane->SaveLayers(QStringLiteral("x")), 0);
    EXPECT_EQ(pane->LoadLayers(QStringLiteral("x")), 0);
    EXPECT_EQ(pane->GetPixelLength(), 0.0f);
    pane->ClearMeasurements();
    // None of the calls above makes the object on demand; CreateMeasure has to be called for it.
    EXPECT_EQ(factory.made, 0);
}

// A save burns the measurements only when something of them shows, and then at 1:1
// without touching the view's scale.
TEST_F(MeasureFacade, SavingBurnsOnlyVisibleMeasurements)
{
    // A grey picture, because its file format gives away whether the picture was converted for
    // drawing.
    LoggingMeasure& m = MeasureOn(true, true);
    m.log.clear();
    const QString plain = testsupport::TempRoot() + QStringLiteral("/plain.png");
    ASSERT_TRUE(engine->SaveWithOverlays(plain));
    EXPECT_EQ(QImage(plain).format(), QImage::Format_Grayscale8);
    // Nothing shows yet, so no draw call was sent and the file above kept its 8-bit grey format.
    EXPECT_TRUE(m.log.empty());

    m.visibleItems = TRUE;
    const QString burned = testsupport::TempRoot() + QStringLiteral("/burned.png");
    ASSERT_TRUE(engine->SaveWithOverlays(burned));
    // Drawing in colour needs more than a grey channel, so the burned file must have another
    // format than the source.
    EXPECT_NE(QImage(burned).format(), QImage::Format_Grayscale8);
    // Exactly one draw call, with offset 0,0 and scale 1.
    EXPECT_EQ(m.log, std::vector<QString>{QStringLiteral("DrawAllUnit 0,0 at 1")});
}

} // namespace
