// Measurement items and their geometry: what each kind keeps (points in image
// pixels), how it is measured, labelled, hit and edited. No drawing here.
#pragma once

#include "platform/WinCompat.h"

#include <QPointF>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace mensoria {

enum class ItemKind {
    Line,          // two ends
    Rectangle,     // two corners
    Circle2Point,  // centre, a rim point
    Circle3Point,  // three rim points
    CircleDiameter,// two ends of a diameter
    Concentric,    // centre, then one rim point per ring
    Polygon,       // three or more vertices, closed
    Polyline,      // two or more vertices
    Angle,         // arm end, vertex, arm end
    Arc,           // start, a point on the arc, end
    Parallel,      // base line (two points), a point the parallel passes through
    Perpendicular, // base line (two points), the point the perpendicular starts from
    Count,         // one or more points
    Annotate,      // anchor, text position
    ClassMark,     // one point of a counting class
};

// How the mouse builds an item of a kind.
enum class InputStyle {
    Drag,          // press, drag, release
    Clicks,        // a fixed number of clicks
    OpenClicks,    // clicks until a double-click
    LineThenClick, // a dragged line, then a click
    Instant,       // one click makes it
};

// What the value of an item is.
enum class Dimension { Length, Area, Angle, Number, Text };

struct KindInfo {
    ItemKind kind;
    const char* token;   // name in the layer file
    const char* name;    // the tool's name
    UINT command;        // MEASURE_CMD_*
    UINT item;           // MEASURE_ITEM_*
    InputStyle style;
    int minPoints;
    int maxPoints;       // -1: any number
    Dimension dimension;
};

const KindInfo& Info(ItemKind kind);
const std::vector<KindInfo>& AllKinds();
std::optional<ItemKind> KindOfCommand(UINT command);
std::optional<ItemKind> KindOfToken(const QString& token);

struct Circle {
    QPointF centre;
    double radius = 0.0;
};
// The circle through three points; none when they lie on one line.
std::optional<Circle> CircleThrough(QPointF a, QPointF b, QPointF c);
// The arc from a through b to c: its circle, start angle and signed sweep (radians,
// y down). None when the points lie on one line.
struct ArcShape {
    Circle circle;
    double start = 0.0;
    double sweep = 0.0;
};
std::optional<ArcShape> ArcThrough(QPointF a, QPointF b, QPointF c);
// Foot of the perpendicular from p on the line through a and b.
QPointF Foot(QPointF a, QPointF b, QPointF p);
double Distance(QPointF a, QPointF b);
double SegmentDistance(QPointF p, QPointF a, QPointF b);

struct MeasureItem {
    ItemKind kind = ItemKind::Line;
    std::vector<QPointF> points;
    QString text;   // annotation text
    int classIndex = 0;

    // Labels prepared for drawing; valid while labelStamp equals the object's label
    // generation (0: stale).
    mutable std::vector<QString> labelCache;
    mutable std::vector<QPointF> labelAnchors;
    mutable std::uint64_t labelStamp = 0;

    void Touch() { labelStamp = 0; }
};

MeasureItem NewItem(ItemKind kind, std::vector<QPointF> points, int classIndex = 0);

// The item's shape is sound (enough points, not degenerate).
bool IsComplete(const MeasureItem& item);
// The value in image pixels (pixel squared for areas, degrees, a count).
double RawValue(const MeasureItem& item);

// Formatting of values: the calibration and the decimals.
struct LabelFormat {
    double perPixel = 1.0;
    QString unit;
    int decimals = 2;
};
double CalibratedValue(const MeasureItem& item, const LabelFormat& format);
QString UnitText(const MeasureItem& item, const LabelFormat& format);

// A label of an item: its text and where it sits (image pixels).
struct Label {
    QString text;
    QPointF anchor;
};
// Counting marks have none.
std::vector<Label> Labels(const MeasureItem& item, const LabelFormat& format);

// Distance from p to the drawn outline of the item (image pixels).
double OutlineDistance(const MeasureItem& item, QPointF p);
// Index of the point of the item within tolerance of p, nearest first; -1 none.
int NearestVertex(const MeasureItem& item, QPointF p, double tolerance);

} // namespace mensoria
