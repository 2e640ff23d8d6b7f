// The measurement tools driven by the mouse at scale 2: what each makes, its value
// and label; keeping the tool, selecting, moving and deleting; hits within 4
// drawing pixels; the cursor and the repaints of the measurement window.
#include "MensoriaTestKit.h"
#include "testsupport/TestSupport.h"

#include <QCursor>
#include <QPixmap>
#include <QVariant>
#include <gtest/gtest.h>

#include <functional>

using namespace mensoriatest;

namespace {

// At 2, drawing and image coordinates differ, so a value kept in the wrong one comes out doubled
// or halved. Half image pixels also land on whole drawing pixels: 12.5 becomes 25.
constexpr double kScale = 2.0;

// The command and the item are separate fields because two commands may make the same item:
// counting and class counting both give MEASURE_ITEM_COUNT. Draw gets a mouse that already has its
// scale and must leave exactly one item behind.
struct ToolCase {
    const char* name;
    UINT command;
    UINT item;
    std::function<void(Mouse&)> draw; // in image pixels
    double value;                     // calibrated, 0.5 um a pixel
    QString label;
};

// The tool table: each tool draws one item at scale 2 with 0.5 um a pixel.
std::vector<ToolCase> ToolTable()
{
    // Lengths are multiplied by 0.5 and areas by 0.5 squared. The line spans 30 by 40, so 50
    // pixels or 25 um; the rectangle covers 10 x 20 = 200 square pixels, times 0.25 = 50 um². The
    // 3-4-5 offset of the first circle gives a radius of 5 pixels or 2.5 um, and the 6-8-10 one a
    // diameter of 10 pixels or 5 um.
    return {
        {"line", MEASURE_CMD_LINE, MEASURE_ITEM_LINE, [](Mouse& m) { m.Drag(10, 10, 40, 50); }, 25.0,
         QStringLiteral("25.00 um")},
        {"rectangle", MEASURE_CMD_RECTANGLE, MEASURE_ITEM_RECTANGLE, [](Mouse& m) { m.Drag(0, 0, 10, 20); }, 50.0,
         QStringLiteral("50.00 um²")},
        {"circle by centre and rim", MEASURE_CMD_CIRCLE_2POINT, MEASURE_ITEM_CIRCLE_2POINT,
         [](Mouse& m) { m.Drag(5, 5, 8, 9); }, 2.5, QStringLiteral("R=2.50 um")},
        {"circle by diameter", MEASURE_CMD_CIRCLE_DIAMETER, MEASURE_ITEM_CIRCLE_DIAMETER,
         [](Mouse& m) { m.Drag(0, 0, 6, 8); }, 5.0, QStringLiteral("D=5.00 um")},
        {"circle through 3 points", MEASURE_CMD_CIRCLE_3POINT, MEASURE_ITEM_CIRCLE_3POINT,
         [](Mouse& m) {
             // The corner at (0, 0) is a right angle, so the side between the other two points is
             // a diameter: 14.142 pixels, radius 7.071, or 3.54 um.
             m.Click(0, 0);
             m.Click(10, 0);
             m.Click(0, 10);
         },
         7.0710678 * 0.5, QStringLiteral("R=3.54 um")},
        {"concentric circles", MEASURE_CMD_CIRCLE_CONCENTRIC, MEASURE_ITEM_CIRCLE_CONCENTRIC,
         [](Mouse& m) {
             // The first click is the centre and each later one a rim, at 5 and 10 pixels. The
             // row's value is the outer radius, 5.0 um, while its label shows the inner one, 2.50
             // um.
             m.Click(20, 20);
             m.Click(23, 24);
             m.DoubleClickEnd(26, 28);
         },
         5.0, QStringLiteral("R=2.50 um")},
        {"polygon", MEASURE_CMD_POLYGON, MEASURE_ITEM_POLYGON,
         [](Mouse& m) {
             // The closing double-click falls on the fourth corner again and must not spoil the
             // shape: 10 x 10 = 100 square pixels, times 0.25 = 25 um².
             m.Click(0, 0);
             m.Click(10, 0);
             m.Click(10, 10);
             m.DoubleClickEnd(0, 10);
         },
         25.0, QStringLiteral("25.00 um²")},
        {"polyline", MEASURE_CMD_POLYLINE, MEASURE_ITEM_POLYLINE,
         [](Mouse& m) {
             // The segments are 5 and 6 pixels long, together 11 pixels or 5.5 um.
             m.Click(0, 0);
             m.Click(3, 4);
             m.DoubleClickEnd(3, 10);
         },
         5.5, QStringLiteral("5.50 um")},
        {"angle", MEASURE_CMD_ANGLE, MEASURE_ITEM_ANGLE,
         [](Mouse& m) {
             // The second click is the vertex; with the first click as vertex the angle would be
             // 45 degrees. Calibration does not enter into an angle.
             m.Click(10, 0);
             m.Click(0, 0);
             m.Click(0, 10);
         },
         90.0, QStringLiteral("90.00°")},
        {"arc", MEASURE_CMD_ARC, MEASURE_ITEM_ARC,
         [](Mouse& m) {
             // The three points lie on a circle of radius 10 around (0, 0), and the middle click
             // selects the half that passes through (0, 10). Its length is 10 times pi, 31.416
             // pixels, or 15.71 um. The last point has a negative x, which the tool has to accept.
             m.Click(10, 0);
             m.Click(0, 10);
             m.Click(-10, 0);
         },
         31.4159265 * 0.5, QStringLiteral("15.71 um")},
        {"parallel", MEASURE_CMD_PARALLEL, MEASURE_ITEM_PARALLEL,
         [](Mouse& m) {
             // The drag sets the base line and the click the second line, 6 pixels away, which is
             // 3 um.
             m.Drag(0, 0, 20, 0);
             m.Click(5, 6);
         },
         3.0, QStringLiteral("3.00 um")},
        {"perpendicular", MEASURE_CMD_PERPENDICULAR, MEASURE_ITEM_PERPENDICULAR,
         [](Mouse& m) {
             // The point lies beyond the end of the base, so the distance is taken to the line
             // extended: 8 pixels or 4 um. Measured to the nearer end (20, 0) it would be about
             // 12.8 pixels.
             m.Drag(0, 0, 20, 0);
             m.Click(30, 8);
         },
         4.0, QStringLiteral("4.00 um")},
        {"count", MEASURE_CMD_COUNT, MEASURE_ITEM_COUNT,
         [](Mouse& m) {
             // DoubleClickEnd clicks and then double-clicks at the same place, yet the result must
             // be 3: the double-click ends the count without adding a mark.
             m.Click(1, 1);
             m.Click(5, 5);
             m.DoubleClickEnd(9, 9);
         },
         3.0, QStringLiteral("3")},
        {"annotate", MEASURE_CMD_ANNOTATE, MEASURE_ITEM_ANNOTATE, [](Mouse& m) { m.Drag(2, 2, 12, 12); }, 0.0,
         QStringLiteral("Cell")},
        {"class count", MEASURE_CMD_CLASS_COUNT, MEASURE_ITEM_COUNT, [](Mouse& m) { m.Click(3, 3); }, 1.0,
         QStringLiteral("Class 1")},
    };
}

TEST(MensoriaTools, EachToolMakesItsItemAtScaleTwo)
{
    // The annotation tool asks for its text through this hook, and the scripted answer is the
    // "Cell" that the table expects as its label.
    UiScope hook;
    for (const ToolCase& c : ToolTable()) {
        SCOPED_TRACE(c.name);
        // A new object for each tool keeps the row count at one and lets no calibration, tool or
        // open item carry over from the case before.
        CVexoMeasure measure(nullptr);
        ASSERT_TRUE(measure.SetCalibration(0.5, QStringLiteral("um")));
        ASSERT_EQ(measure.MenuItemEvent(c.command), 1);
        EXPECT_EQ(measure.GetCurSelItem(), c.item);
        Mouse mouse(measure, kScale);
        c.draw(mouse);
        const std::vector<MeasureRow> rows = measure.GetMeasureRows();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].item, c.item);
        EXPECT_NEAR(rows[0].value, c.value, 1e-4);
        EXPECT_EQ(rows[0].label, c.label);
        EXPECT_EQ(measure.GetCurSelItem(), c.item) << "the tool stays while items are kept";
    }
}

TEST(MensoriaTools, ItemsAreKeptInImagePixels)
{
    CVexoMeasure measure(nullptr);
    measure.MenuItemEvent(MEASURE_CMD_LINE);
    Mouse mouse(measure, kScale);
    // The tool receives (20, 20) to (80, 100) in drawing pixels and has to divide by the scale
    // before it stores the points.
    mouse.Drag(10, 10, 40, 50);
    const auto rows = measure.GetMeasureRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].points, (std::vector<QPointF>{{10, 10}, {40, 50}}));
    EXPECT_DOUBLE_EQ(rows[0].value, 50.0);
    EXPECT_EQ(rows[0].label, QStringLiteral("50.00 px")) << "uncalibrated: 1.0 px a pixel";
}

// One object goes through all the attempts, and the circle in the middle is the only one that
// succeeds, so the final count of 1 covers every rejected shape after it.
TEST(MensoriaTools, UnfinishedAndDegenerateShapesMakeNothing)
{
    UiScope hook;
    CVexoMeasure measure(nullptr);
    Mouse mouse(measure, kScale);
    measure.MenuItemEvent(MEASURE_CMD_LINE);
    mouse.Click(10, 10); // no drag
    measure.MenuItemEvent(MEASURE_CMD_CIRCLE_3POINT);
    mouse.Click(0, 0);
    mouse.Click(10, 0);
    // Three points on one line have no circle through them. The tool drops only this third point
    // and keeps the first two, which is why a single further click completes the circle.
    mouse.Click(20, 0); // on the line through the first two: ignored
    EXPECT_TRUE(measure.GetMeasureRows().empty());
    mouse.Click(0, 10); // a third point that makes a circle
    ASSERT_EQ(measure.GetMeasureRows().size(), 1u);
    measure.MenuItemEvent(MEASURE_CMD_POLYGON);
    mouse.Click(0, 0);
    mouse.DoubleClickEnd(10, 0); // two corners are no polygon
    measure.MenuItemEvent(MEASURE_CMD_PERPENDICULAR);
    mouse.Drag(0, 0, 20, 0);
    measure.MenuItemEvent(MEASURE_CMD_SELECT); // the line alone is dropped
    hook.ui->annotationOk = false;
    measure.MenuItemEvent(MEASURE_CMD_ANNOTATE);
    mouse.Drag(0, 0, 5, 5); // text dialog cancelled
    EXPECT_EQ(measure.GetMeasureRows().size(), 1u);
}

TEST(MensoriaTools, SwitchingToolsKeepsACompleteOpenItem)
{
    CVexoMeasure measure(nullptr);
    Mouse mouse(measure, kScale);
    measure.MenuItemEvent(MEASURE_CMD_POLYLINE);
    mouse.Click(0, 0);
    mouse.Click(3, 4);
    // Leaves the provisional end at (9, 9) when the tool is switched. Taken as a vertex it would
    // give three points and a length above 5.
    mouse.Move(9, 9); // the rubber band is not a vertex
    measure.MenuItemEvent(MEASURE_CMD_SELECT);
    const auto rows = measure.GetMeasureRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].points.size(), 2u);
    EXPECT_DOUBLE_EQ(rows[0].value, 5.0);
}

TEST(MensoriaTools, KeepItemOffReturnsToSelectAfterAnItem)
{
    CVexoMeasure measure(nullptr);
    Mouse mouse(measure, kScale);
    measure.SetKeepItem(0);
    measure.MenuItemEvent(MEASURE_CMD_LINE);
    mouse.Drag(10, 10, 40, 50);
    EXPECT_EQ(measure.GetCurSelItem(), MEASURE_ITEM_SELECT);
    // Counting marks are not finished items: counting goes on until the double-click.
    measure.MenuItemEvent(MEASURE_CMD_CLASS_COUNT);
    // With keeping off, a finished item returns to the select tool, so staying in the count tool
    // after two marks shows that a mark does not count as one.
    mouse.Click(1, 1);
    mouse.Click(5, 5);
    EXPECT_EQ(measure.GetCurSelItem(), MEASURE_ITEM_COUNT);
    measure.SetKeepItem(1);
    measure.MenuItemEvent(MEASURE_CMD_RECTANGLE);
    mouse.Drag(0, 0, 5, 5);
    EXPECT_EQ(measure.GetCurSelItem(), MEASURE_ITEM_RECTANGLE);
}

TEST(MensoriaTools, SelectMovesAnItemOrAVertex)
{
    CVexoMeasure measure(nullptr);
    Mouse mouse(measure, kScale);
    measure.MenuItemEvent(MEASURE_CMD_LINE);
    mouse.Drag(10, 10, 40, 50);
    measure.MenuItemEvent(MEASURE_CMD_SELECT);

    // The line's middle is (25, 30). Drag stops halfway at (30, 30) before it reaches (35, 30), so
    // the shift over both moves has to add up to 10 and not more.
    mouse.Drag(25, 30, 35, 30); // grabbed in the middle: the whole line moves
    auto rows = measure.GetMeasureRows();
    EXPECT_EQ(rows[0].points, (std::vector<QPointF>{{20, 10}, {50, 50}}));
    EXPECT_DOUBLE_EQ(rows[0].value, 50.0);

    // The end is at (50, 50) only because of the move before. A vertex within reach wins over the
    // whole line, and the other end stays at (20, 10).
    mouse.Drag(50, 50, 50, 60); // grabbed at an end: that end moves
    rows = measure.GetMeasureRows();
    EXPECT_EQ(rows[0].points, (std::vector<QPointF>{{20, 10}, {50, 60}}));
    EXPECT_NEAR(rows[0].value, std::hypot(30.0, 50.0), 1e-9);

    mouse.Drag(100, 100, 110, 110); // nothing there: nothing moves
    EXPECT_EQ(measure.GetMeasureRows()[0].points, rows[0].points);
}

TEST(MensoriaTools, DeleteRemovesTheItemWithinFourDrawingPixels)
{
    CVexoMeasure measure(nullptr);
    Mouse mouse(measure, kScale);
    measure.MenuItemEvent(MEASURE_CMD_LINE);
    mouse.Drag(0, 10, 40, 10);
    mouse.Drag(0, 30, 40, 30);
    measure.MenuItemEvent(MEASURE_CMD_DELETE);
    EXPECT_EQ(measure.GetCurSelItem(), MEASURE_ITEM_DELETE);
    // 4 drawing pixels are 2 image pixels at scale 2.
    EXPECT_EQ(measure.HitTest(mouse.At(20, 12.5)), -1);
    // The limit is inclusive: y 12 is exactly 4 drawing pixels from the line at 10, while 12.5 is
    // 5 away and misses. The result is the item's index, or -1 when nothing is hit.
    EXPECT_EQ(measure.HitTest(mouse.At(20, 12)), 0);
    mouse.Click(20, 12.5);
    EXPECT_EQ(measure.GetMeasureRows().size(), 2u);
    // 1.5 image pixels off the line are 3 drawing pixels, within reach, so the first line goes and
    // the one at y 30 remains.
    mouse.Click(20, 11.5);
    const auto rows = measure.GetMeasureRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].points[0], QPointF(0, 30));
}

TEST(MensoriaTools, HiddenLayersAreNotHit)
{
    CVexoMeasure measure(nullptr);
    Mouse mouse(measure, kScale);
    measure.NewLayer(QStringLiteral("Background"));
    measure.NewLayer(QStringLiteral("Layer01"));
    measure.MenuItemEvent(MEASURE_CMD_LINE);
    mouse.Drag(0, 10, 40, 10);
    int layer = -1;
    EXPECT_EQ(measure.HitTest(mouse.At(20, 10), &layer), 0);
    EXPECT_EQ(layer, 1);
    measure.SetLayerVisible(1, 0);
    EXPECT_EQ(measure.HitTest(mouse.At(20, 10)), -1);
    measure.MenuItemEvent(MEASURE_CMD_DELETE);
    // The delete tool has to respect visibility as well: the click lies right on the line, but its
    // layer is hidden. The row count can still see it, as rows include hidden layers.
    mouse.Click(20, 10);
    EXPECT_EQ(measure.GetMeasureRows().size(), 1u);
}

TEST(MensoriaTools, UnknownCommandsAreRefused)
{
    CVexoMeasure measure(nullptr);
    measure.MenuItemEvent(MEASURE_CMD_LINE);
    // A refused code must return 0 and also leave the line tool active, so each code is checked
    // for both.
    for (UINT code : {11u, 12u, 14u, 16u, 17u, 26u, 1000u}) {
        EXPECT_EQ(measure.MenuItemEvent(code), 0) << code;
        EXPECT_EQ(measure.GetCurSelItem(), MEASURE_ITEM_LINE) << code;
    }
}

TEST(MensoriaTools, DeleteAllKeepsTheLayers)
{
    CVexoMeasure measure(nullptr);
    Mouse mouse(measure, kScale);
    measure.MenuItemEvent(MEASURE_CMD_LINE);
    mouse.Drag(0, 10, 40, 10); // with no layer the item makes "Background"
    measure.NewLayer(QStringLiteral("Layer01"));
    mouse.Drag(0, 20, 40, 20);
    std::vector<QString> names;
    measure.GetLayersName(names);
    EXPECT_EQ(names, (std::vector<QString>{QStringLiteral("Background"), QStringLiteral("Layer01")}));
    measure.DeleteAllUnit();
    EXPECT_TRUE(measure.GetMeasureRows().empty());
    EXPECT_EQ(measure.GetLayersNum(), 2);
    EXPECT_EQ(measure.GetCurrentLayerIndex(), 1);
}

TEST(MensoriaTools, MeasureWindowIsRepaintedWhileDrawing)
{
    ProbeWindow window;
    CVexoMeasure measure(window.GetSafeHwnd());
    Mouse mouse(measure, kScale);
    mouse.Move(5, 5); // select tool, nothing grabbed
    // This count also covers the SetScale call in Mouse's constructor, so neither that nor an idle
    // move may ask for a repaint.
    EXPECT_EQ(window.updates, 0);
    measure.MenuItemEvent(MEASURE_CMD_LINE);
    mouse.Down(10, 10);
    // Taken after the press, so that repaints caused by choosing the tool or pressing the button
    // do not matter. From here each move must cause exactly one.
    const int before = window.updates;
    mouse.Move(20, 20);
    mouse.Move(30, 30);
    EXPECT_EQ(window.updates, before + 2);
    mouse.Up(30, 30);
    EXPECT_GT(window.updates, before + 2);

    ProbeWindow other;
    // The line tool stays active across the change of window, and only the new window may hear of
    // the next line.
    measure.SetMeasureWnd(other.GetSafeHwnd(), MEASURE_TARGET_OVERLAY);
    EXPECT_EQ(measure.m_targetKind, MEASURE_TARGET_OVERLAY);
    const int first = window.updates;
    mouse.Drag(0, 0, 5, 5);
    EXPECT_EQ(window.updates, first);
    EXPECT_GT(other.updates, 0);

    // The object lives on the stack and is used again below, so the release must only detach the
    // window and not destroy the object.
    measure.ReleaseSingleton();
    const int released = other.updates;
    mouse.Drag(0, 0, 5, 5);
    EXPECT_EQ(other.updates, released) << "nothing is repainted after the release";
}

TEST(MensoriaTools, EachToolShowsItsCursorOnTheMeasureWindow)
{
    ProbeWindow window;
    CVexoMeasure measure(window.GetSafeHwnd());
    EXPECT_EQ(measure.ToolCursor(MEASURE_CMD_LINE).shape(), Qt::ArrowCursor) << "before the cursors are made";
    measure.CreateCursor();
    // Events are pumped before the property is read, so that a cursor change posted by the tool
    // switch has arrived.
    auto shown = [&] {
        testsupport::PumpEvents(0);
        return window.property("cursor").value<QCursor>();
    };
    EXPECT_EQ(shown().shape(), Qt::ArrowCursor) << "select";

    const UINT tools[] = {MEASURE_CMD_LINE,         MEASURE_CMD_RECTANGLE,       MEASURE_CMD_CIRCLE_2POINT,
                          MEASURE_CMD_CIRCLE_3POINT, MEASURE_CMD_POLYGON,         MEASURE_CMD_ANGLE,
                          MEASURE_CMD_COUNT,        MEASURE_CMD_ANNOTATE,        MEASURE_CMD_DELETE,
                          MEASURE_CMD_ARC,          MEASURE_CMD_PARALLEL,        MEASURE_CMD_CIRCLE_DIAMETER,
                          MEASURE_CMD_CIRCLE_CONCENTRIC, MEASURE_CMD_PERPENDICULAR, MEASURE_CMD_POLYLINE,
                          MEASURE_CMD_CLASS_COUNT};
    std::vector<QImage> pictures;
    for (UINT tool : tools) {
        measure.MenuItemEvent(tool);
        const QCursor cursor = shown();
        EXPECT_EQ(cursor.shape(), Qt::BitmapCursor) << tool;
        EXPECT_EQ(cursor.hotSpot(), measure.ToolCursor(tool).hotSpot()) << tool;
        const QImage picture = cursor.pixmap().toImage();
        EXPECT_EQ(picture, measure.ToolCursor(tool).pixmap().toImage()) << tool;
        // Each picture is compared with all earlier ones, so every pair of the 16 tools is checked
        // once. Select is left out of the list because it shows the plain arrow, which has no
        // bitmap.
        for (const QImage& seen : pictures) EXPECT_NE(picture, seen) << "tool " << tool << " looks like another";
        pictures.push_back(picture);
    }
}

} // namespace
