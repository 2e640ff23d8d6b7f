// Geometry of the measurement items: values, labels, outline distances.
#include "MeasureItem.h"

#include "platform/MeasureLibrary.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mensoria {

namespace {

// One row per kind, in the order of the ItemKind enumerators, because Info indexes the table by
// the enumerator's value. A row out of place would give a kind the command, point limits and
// dimension of another. The two numbers are the fewest and most points IsComplete accepts.
const std::vector<KindInfo> kKinds = {
    {ItemKind::Line, "line", "Line", MEASURE_CMD_LINE, MEASURE_ITEM_LINE, InputStyle::Drag, 2, 2, Dimension::Length},
    {ItemKind::Rectangle, "rectangle", "Rectangle", MEASURE_CMD_RECTANGLE, MEASURE_ITEM_RECTANGLE, InputStyle::Drag, 2, 2,
     Dimension::Area},
    {ItemKind::Circle2Point, "circle2point", "2Point Circle", MEASURE_CMD_CIRCLE_2POINT, MEASURE_ITEM_CIRCLE_2POINT,
     InputStyle::Drag, 2, 2, Dimension::Length},
    {ItemKind::Circle3Point, "circle3point", "3Point Circle", MEASURE_CMD_CIRCLE_3POINT, MEASURE_ITEM_CIRCLE_3POINT,
     InputStyle::Clicks, 3, 3, Dimension::Length},
    {ItemKind::CircleDiameter, "circlediameter", "Diameter Circle", MEASURE_CMD_CIRCLE_DIAMETER,
     MEASURE_ITEM_CIRCLE_DIAMETER, InputStyle::Drag, 2, 2, Dimension::Length},
    {ItemKind::Concentric, "concentric", "Concentric Circle", MEASURE_CMD_CIRCLE_CONCENTRIC,
     MEASURE_ITEM_CIRCLE_CONCENTRIC, InputStyle::OpenClicks, 2, -1, Dimension::Length},
    {ItemKind::Polygon, "polygon", "Polygon", MEASURE_CMD_POLYGON, MEASURE_ITEM_POLYGON, InputStyle::OpenClicks, 3, -1,
     Dimension::Area},
    {ItemKind::Polyline, "polyline", "Polyline", MEASURE_CMD_POLYLINE, MEASURE_ITEM_POLYLINE, InputStyle::OpenClicks, 2,
     -1, Dimension::Length},
    {ItemKind::Angle, "angle", "Angle", MEASURE_CMD_ANGLE, MEASURE_ITEM_ANGLE, InputStyle::Clicks, 3, 3,
     Dimension::Angle},
    {ItemKind::Arc, "arc", "Arc", MEASURE_CMD_ARC, MEASURE_ITEM_ARC, InputStyle::Clicks, 3, 3, Dimension::Length},
    {ItemKind::Parallel, "parallel", "Parallel", MEASURE_CMD_PARALLEL, MEASURE_ITEM_PARALLEL, InputStyle::LineThenClick,
     3, 3, Dimension::Length},
    {ItemKind::Perpendicular, "perpendicular", "Perpendicular", MEASURE_CMD_PERPENDICULAR, MEASURE_ITEM_PERPENDICULAR,
     InputStyle::LineThenClick, 3, 3, Dimension::Length},
    {ItemKind::Count, "count", "Count", MEASURE_CMD_COUNT, MEASURE_ITEM_COUNT, InputStyle::OpenClicks, 1, -1,
     Dimension::Number},
    {ItemKind::Annotate, "annotate", "Annotate", MEASURE_CMD_ANNOTATE, MEASURE_ITEM_ANNOTATE, InputStyle::Drag, 2, 2,
     Dimension::Text},
    // Class counting has no item code of its own: it reads back as counting.
    {ItemKind::ClassMark, "classmark", "Class Count", MEASURE_CMD_CLASS_COUNT, MEASURE_ITEM_COUNT, InputStyle::Instant,
     1, 1, Dimension::Number},
};

constexpr double kPi = std::numbers::pi;

// Twice the signed area of the triangle spanned by a and b. The sign tells the turn from a to b:
// (1,0) and (0,1) give 1, swapped they give -1.
double Cross(QPointF a, QPointF b)
{
    return a.x() * b.y() - a.y() * b.x();
}

// Smallest distance from p to the edges. Without points it is infinite, so no hit tolerance can
// reach it; a single point counts as itself. A closed outline adds the edge from the last point
// back to the first.
double PolylineDistance(const std::vector<QPointF>& pts, QPointF p, bool closed)
{
    if (pts.empty()) return INFINITY;
    if (pts.size() == 1) return Distance(pts[0], p);
    double best = INFINITY;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) best = std::min(best, SegmentDistance(p, pts[i], pts[i + 1]));
    if (closed) best = std::min(best, SegmentDistance(p, pts.back(), pts.front()));
    return best;
}

double PolylineLength(const std::vector<QPointF>& pts)
{
    double sum = 0.0;
    // Comparing i + 1 with the size keeps an empty list from wrapping the unsigned size() - 1, so
    // zero or one point give 0.
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) sum += Distance(pts[i], pts[i + 1]);
    return sum;
}

// Shoelace sum over the edges, the modulo closing the last one. The corners (0,0), (4,0), (4,3),
// (0,3) add 0 + 12 + 12 + 0 = 24, so the area is 12. The absolute value makes the drawing
// direction irrelevant. Where the outline crosses itself, parts turning opposite ways subtract
// from each other.
double PolygonArea(const std::vector<QPointF>& pts)
{
    double twice = 0.0;
    for (std::size_t i = 0; i < pts.size(); ++i) twice += Cross(pts[i], pts[(i + 1) % pts.size()]);
    return std::abs(twice) * 0.5;
}

// Distance from p to the base line of a parallel or perpendicular item.
double LineDistance(QPointF a, QPointF b, QPointF p)
{
    // QPointF compares with a tiny tolerance, so ends that all but coincide also count as one
    // point here, where the line would have no dependable direction.
    if (a == b) return Distance(a, p);
    return Distance(Foot(a, b, p), p);
}

// Measured to the rim, not the disc: with radius 5, a point 3 from the centre is 2 away, and the
// centre itself is 5 away.
double CircleDistance(const Circle& c, QPointF p)
{
    return std::abs(Distance(c.centre, p) - c.radius);
}

// The point at distance r up and to the right of the centre, at 45 degrees; y grows downwards,
// hence the minus. For r = 10 the offset is about (7.07, -7.07).
QPointF Diagonal(const Circle& c, double r)
{
    return c.centre + QPointF(r * std::numbers::sqrt2 / 2, -r * std::numbers::sqrt2 / 2);
}

QString Number(double value, int decimals)
{
    // Fixed notation, so large values never turn to an exponent and trailing zeros stay: 2.5 with
    // 2 decimals reads 2.50.
    return QString::number(value, 'f', decimals);
}

} // namespace

const std::vector<KindInfo>& AllKinds()
{
    return kKinds;
}

const KindInfo& Info(ItemKind kind)
{
    // No range check: kind must be one of the enumerators.
    return kKinds[static_cast<std::size_t>(kind)];
}

std::optional<ItemKind> KindOfCommand(UINT command)
{
    // A command without a row gives none, by which the mouse code tells drawing tools from the
    // others.
    for (const KindInfo& k : kKinds)
        if (k.command == command) return k.kind;
    return std::nullopt;
}

std::optional<ItemKind> KindOfToken(const QString& token)
{
    // The match is exact, including case; an unknown token gives none and the caller has to deal
    // with it.
    for (const KindInfo& k : kKinds)
        if (token == QLatin1String(k.token)) return k.kind;
    return std::nullopt;
}

double Distance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// Projects p on the direction of a to b. t is not limited to 0..1, so the foot may lie beyond the
// ends: a = (0,0), b = (10,0), p = (14,3) give t = 1.4 and the foot (14,0).
QPointF Foot(QPointF a, QPointF b, QPointF p)
{
    const QPointF d = b - a;
    const double len2 = QPointF::dotProduct(d, d);
    // Coinciding ends have no direction, and the division below would be by zero.
    if (len2 <= 0.0) return a;
    const double t = QPointF::dotProduct(p - a, d) / len2;
    return a + d * t;
}

double SegmentDistance(QPointF p, QPointF a, QPointF b)
{
    const QPointF d = b - a;
    const double len2 = QPointF::dotProduct(d, d);
    if (len2 <= 0.0) return Distance(p, a);
    // Same projection as in Foot, but t is held within the segment. For (0,0) to (10,0) and p =
    // (14,3), t becomes 1, the nearest point is (10,0) and the distance 5.
    const double t = std::clamp(QPointF::dotProduct(p - a, d) / len2, 0.0, 1.0);
    return Distance(p, a + d * t);
}

// Solves for the centre equally far from the three points. For (0,0), (2,0), (0,2): d = 8, the
// squared lengths are 0, 4 and 4, the centre is (1,1) and the radius the root of 2.
std::optional<Circle> CircleThrough(QPointF a, QPointF b, QPointF c)
{
    const double d = 2.0 * (a.x() * (b.y() - c.y()) + b.x() * (c.y() - a.y()) + c.x() * (a.y() - b.y()));
    // Relative to the spread of the points, so large coordinates are judged alike.
    const double spread = std::max({Distance(a, b), Distance(b, c), Distance(a, c)});
    // d is four times the signed area of the triangle, so it grows with the square of the spread
    // and so must the limit: a spread of 100 sets it at 1e-5. Coinciding points have spread 0 and
    // leave here too, before the divisions by d.
    if (!(spread > 0.0) || std::abs(d) <= 1e-9 * spread * spread) return std::nullopt;
    const double a2 = QPointF::dotProduct(a, a);
    const double b2 = QPointF::dotProduct(b, b);
    const double c2 = QPointF::dotProduct(c, c);
    const QPointF centre((a2 * (b.y() - c.y()) + b2 * (c.y() - a.y()) + c2 * (a.y() - b.y())) / d,
                         (a2 * (c.x() - b.x()) + b2 * (a.x() - c.x()) + c2 * (b.x() - a.x())) / d);
    return Circle{centre, Distance(centre, a)};
}

std::optional<ArcShape> ArcThrough(QPointF a, QPointF b, QPointF c)
{
    const auto circle = CircleThrough(a, b, c);
    if (!circle) return std::nullopt;
    // With y down, growing angles run clockwise on screen.
    auto angle = [&](QPointF p) { return std::atan2(p.y() - circle->centre.y(), p.x() - circle->centre.x()); };
    // Brings an angle into one positive turn; fmod keeps the sign of its argument, so negative
    // results need a turn added.
    auto norm = [](double v) {
        v = std::fmod(v, 2 * kPi);
        return v < 0 ? v + 2 * kPi : v;
    };
    const double start = angle(a);
    // Both angles are counted from a in the positive direction, which makes them comparable. With
    // c at 180 degrees, b at 90 gives a sweep of +180; b at 270 lies past c, so the sweep becomes
    // 180 - 360 = -180.
    const double toEnd = norm(angle(c) - start);
    const double toMid = norm(angle(b) - start);
    // The way round from a to c that passes b.
    const double sweep = toMid <= toEnd ? toEnd : toEnd - 2 * kPi;
    return ArcShape{*circle, start, sweep};
}

// Takes the points unchecked; IsComplete judges them later. The label stamp starts at 0, so the
// labels count as stale.
MeasureItem NewItem(ItemKind kind, std::vector<QPointF> points, int classIndex)
{
    MeasureItem item;
    item.kind = kind;
    item.points = std::move(points);
    item.classIndex = classIndex;
    return item;
}

// Checks the number of points first, because the cases below index p without looking at its size
// again.
bool IsComplete(const MeasureItem& item)
{
    const KindInfo& info = Info(item.kind);
    const auto& p = item.points;
    const int n = static_cast<int>(p.size());
    if (n < info.minPoints || (info.maxPoints >= 0 && n > info.maxPoints)) return false;
    // A NaN coordinate compares unequal to everything and would pass the tests for distinct points
    // below.
    for (const QPointF& q : p)
        if (!std::isfinite(q.x()) || !std::isfinite(q.y())) return false;
    switch (item.kind) {
    case ItemKind::Line:
    case ItemKind::Circle2Point:
    case ItemKind::CircleDiameter: return p[0] != p[1];
    // Both sides need an extent, or the area would be 0.
    case ItemKind::Rectangle: return p[0].x() != p[1].x() && p[0].y() != p[1].y();
    case ItemKind::Circle3Point:
    case ItemKind::Arc: return CircleThrough(p[0], p[1], p[2]).has_value();
    case ItemKind::Angle: return p[0] != p[1] && p[2] != p[1];
    case ItemKind::Parallel:
    // Only the base line must have a length. The third point may lie on it, which gives the value
    // 0.
    case ItemKind::Perpendicular: return p[0] != p[1];
    case ItemKind::Concentric:
        return std::all_of(p.begin() + 1, p.end(), [&](QPointF q) { return q != p[0]; });
    // Three or more points on one line enclose nothing and are refused.
    case ItemKind::Polygon: return PolygonArea(p) > 0.0;
    // Repeated points are fine as long as some edge has a length.
    case ItemKind::Polyline: return PolylineLength(p) > 0.0;
    case ItemKind::Count:
    case ItemKind::Annotate: return true;
    // The class index has to fit the table of counters.
    case ItemKind::ClassMark: return item.classIndex >= 0 && item.classIndex < MEASURE_COUNTER_CLASSES;
    }
    return false;
}

// Also accepts items that are still short of points: the cases that need a fixed number give 0
// instead of reading past the end.
double RawValue(const MeasureItem& item)
{
    const auto& p = item.points;
    const std::size_t n = p.size();
    switch (item.kind) {
    case ItemKind::Line:
    case ItemKind::Circle2Point:
    case ItemKind::CircleDiameter: return n >= 2 ? Distance(p[0], p[1]) : 0.0;
    case ItemKind::Rectangle: return n >= 2 ? std::abs((p[1].x() - p[0].x()) * (p[1].y() - p[0].y())) : 0.0;
    case ItemKind::Circle3Point: {
        if (n < 3) return 0.0;
        const auto c = CircleThrough(p[0], p[1], p[2]);
        return c ? c->radius : 0.0;
    }
    case ItemKind::Concentric: {
        // The item's value is the radius of the outermost ring: a centre (0,0) with rim points
        // (3,0) and (0,5) gives 5. Labels works out each ring's own radius.
        double outer = 0.0;
        for (std::size_t i = 1; i < n; ++i) outer = std::max(outer, Distance(p[0], p[i]));
        return outer;
    }
    case ItemKind::Polygon: return PolygonArea(p);
    case ItemKind::Polyline: return PolylineLength(p);
    case ItemKind::Angle: {
        if (n < 3) return 0.0;
        const QPointF u = p[0] - p[1];
        const QPointF v = p[2] - p[1];
        // atan2 of cross and dot product stays accurate near 0 and 180 degrees, and needs neither
        // unit vectors nor a division by their lengths. The absolute value drops the turning
        // direction, so the result lies in 0..180: arms (1,0) and (0,1) give 90.
        return std::abs(std::atan2(Cross(u, v), QPointF::dotProduct(u, v))) * 180.0 / kPi;
    }
    case ItemKind::Arc: {
        if (n < 3) return 0.0;
        const auto arc = ArcThrough(p[0], p[1], p[2]);
        // Radius times sweep in radians: radius 10 and a quarter turn give about 15.71. Points on
        // one line have no circle, so the straight distance between the ends stands in.
        return arc ? arc->circle.radius * std::abs(arc->sweep) : Distance(p[0], p[2]);
    }
    case ItemKind::Parallel:
    case ItemKind::Perpendicular: return n >= 3 ? LineDistance(p[0], p[1], p[2]) : 0.0;
    case ItemKind::Count: return static_cast<double>(n);
    case ItemKind::Annotate: return 0.0;
    case ItemKind::ClassMark: return 1.0;
    }
    return 0.0;
}

double CalibratedValue(const MeasureItem& item, const LabelFormat& format)
{
    const double raw = RawValue(item);
    switch (Info(item.kind).dimension) {
    case Dimension::Length: return raw * format.perPixel;
    // An area has two lengths in it, so the factor applies twice: 200 square pixels at 0.5 per
    // pixel are 50. Angles and counts are not scaled.
    case Dimension::Area: return raw * format.perPixel * format.perPixel;
    default: return raw;
    }
}

QString UnitText(const MeasureItem& item, const LabelFormat& format)
{
    switch (Info(item.kind).dimension) {
    case Dimension::Length: return format.unit;
    case Dimension::Area: return format.unit + QChar(0x00B2);
    case Dimension::Angle: return QString(QChar(0x00B0));
    default: return QString();
    }
}

std::vector<Label> Labels(const MeasureItem& item, const LabelFormat& format)
{
    const auto& p = item.points;
    const std::size_t n = p.size();
    std::vector<Label> labels;
    // The cases below take p.back() and divide by n, so an empty item has to leave first.
    if (n == 0) return labels;
    const QString value = Number(CalibratedValue(item, format), format.decimals);
    const QString unit = UnitText(item, format);
    const QString measured = value + QLatin1Char(' ') + unit;
    const QString radius = QStringLiteral("R=");
    switch (item.kind) {
    case ItemKind::Line:
        if (n >= 2) labels.push_back({measured, (p[0] + p[1]) / 2});
        break;
    case ItemKind::Rectangle:
        // The smaller x and y give the top-left corner whichever way the rectangle was dragged.
        if (n >= 2) labels.push_back({measured, QPointF(std::min(p[0].x(), p[1].x()), std::min(p[0].y(), p[1].y()))});
        break;
    case ItemKind::Circle2Point:
        if (n >= 2) labels.push_back({radius + measured, p[1]});
        break;
    case ItemKind::CircleDiameter:
        if (n >= 2) labels.push_back({QStringLiteral("D=") + measured, p[1]});
        break;
    case ItemKind::Circle3Point:
        if (n >= 3)
            if (const auto c = CircleThrough(p[0], p[1], p[2])) labels.push_back({radius + measured, Diagonal(*c, c->radius)});
        break;
    case ItemKind::Concentric:
        for (std::size_t i = 1; i < n; ++i) {
            // Each ring is labelled with its own radius; measured holds that of the outermost ring
            // only.
            const double r = Distance(p[0], p[i]);
            labels.push_back({radius + Number(r * format.perPixel, format.decimals) + QLatin1Char(' ') + format.unit,
                              Diagonal(Circle{p[0], r}, r)});
        }
        break;
    case ItemKind::Polygon: {
        // The label sits at the mean of the vertices. This is not the centre of the area, and in a
        // concave polygon it can fall outside.
        QPointF sum;
        for (const QPointF& q : p) sum += q;
        labels.push_back({measured, sum / static_cast<double>(n)});
        break;
    }
    case ItemKind::Polyline: labels.push_back({measured, p.back()}); break;
    case ItemKind::Angle:
        // The degree sign follows the number without the space that lengths and areas get.
        if (n >= 3) labels.push_back({value + unit, p[1]});
        break;
    case ItemKind::Arc:
        if (n >= 3) labels.push_back({measured, p[1]});
        break;
    case ItemKind::Parallel:
    case ItemKind::Perpendicular:
        // Halfway between the third point and its foot on the base line, the stretch whose length
        // is the value.
        if (n >= 3) labels.push_back({measured, (p[2] + Foot(p[0], p[1], p[2])) / 2});
        break;
    // A plain whole number: value would carry the decimals of the format.
    case ItemKind::Count: labels.push_back({QString::number(n), p.back()}); break;
    case ItemKind::Annotate: labels.push_back({item.text, p.back()}); break;
    case ItemKind::ClassMark: break;
    }
    return labels;
}

// Works on unfinished items as well: where the shape cannot be built yet, the distance is taken to
// the points there are and the lines between them.
double OutlineDistance(const MeasureItem& item, QPointF q)
{
    const auto& p = item.points;
    const std::size_t n = p.size();
    if (n == 0) return INFINITY;
    switch (item.kind) {
    case ItemKind::Line: return PolylineDistance(p, q, false);
    case ItemKind::Rectangle: {
        if (n < 2) return PolylineDistance(p, q, false);
        // The corners go round the rectangle, so neighbours in the list share a side; p[0] and
        // p[1] are opposite corners.
        const std::vector<QPointF> corners = {p[0], QPointF(p[1].x(), p[0].y()), p[1], QPointF(p[0].x(), p[1].y())};
        return PolylineDistance(corners, q, true);
    }
    case ItemKind::Circle2Point:
        if (n < 2) return Distance(p[0], q);
        // The centre counts as part of the outline, so the circle can be picked there too.
        return std::min(CircleDistance(Circle{p[0], Distance(p[0], p[1])}, q), Distance(p[0], q));
    case ItemKind::CircleDiameter:
        if (n < 2) return Distance(p[0], q);
        return std::min(CircleDistance(Circle{(p[0] + p[1]) / 2, Distance(p[0], p[1]) / 2}, q),
                        SegmentDistance(q, p[0], p[1]));
    case ItemKind::Circle3Point:
        if (n >= 3)
            if (const auto c = CircleThrough(p[0], p[1], p[2])) return CircleDistance(*c, q);
        return PolylineDistance(p, q, false);
    case ItemKind::Concentric: {
        double best = Distance(p[0], q);
        for (std::size_t i = 1; i < n; ++i) best = std::min(best, CircleDistance(Circle{p[0], Distance(p[0], p[i])}, q));
        return best;
    }
    case ItemKind::Polygon: return PolylineDistance(p, q, true);
    case ItemKind::Polyline:
    case ItemKind::Angle: return PolylineDistance(p, q, false);
    case ItemKind::Arc: {
        if (n < 3) return PolylineDistance(p, q, false);
        const auto arc = ArcThrough(p[0], p[1], p[2]);
        if (!arc) return SegmentDistance(q, p[0], p[2]);
        // Angle of q counted from the start of the arc.
        double a = std::atan2(q.y() - arc->circle.centre.y(), q.x() - arc->circle.centre.x()) - arc->start;
        // Counted in the direction of the sweep, hence the mirroring for a negative one. With a
        // sweep of -90 degrees, a point at -30 from the start becomes 30 and lies within the arc;
        // one at +30 becomes 330 and lies outside, so its nearest point is one of the ends.
        a = std::fmod(arc->sweep >= 0 ? a : -a, 2 * kPi);
        if (a < 0) a += 2 * kPi;
        if (a <= std::abs(arc->sweep)) return CircleDistance(arc->circle, q);
        return std::min(Distance(p[0], q), Distance(p[2], q));
    }
    case ItemKind::Parallel: {
        if (n < 3) return PolylineDistance(p, q, false);
        // The offset from the base line to the third point; adding it to both ends gives the
        // parallel, with the same length as the base.
        const QPointF shift = p[2] - Foot(p[0], p[1], p[2]);
        return std::min(SegmentDistance(q, p[0], p[1]), SegmentDistance(q, p[0] + shift, p[1] + shift));
    }
    case ItemKind::Perpendicular:
        if (n < 3) return PolylineDistance(p, q, false);
        // The foot is not limited to the base line, so this second segment may end beyond it.
        return std::min(SegmentDistance(q, p[0], p[1]), SegmentDistance(q, p[2], Foot(p[0], p[1], p[2])));
    case ItemKind::Count:
    case ItemKind::ClassMark: {
        double best = INFINITY;
        for (const QPointF& v : p) best = std::min(best, Distance(v, q));
        return best;
    }
    case ItemKind::Annotate: return PolylineDistance(p, q, false);
    }
    return INFINITY;
}

int NearestVertex(const MeasureItem& item, QPointF p, double tolerance)
{
    int best = -1;
    // Starting at the tolerance makes it the limit and the first best at once. A point exactly at
    // the tolerance still counts, and of points equally near the last one wins.
    double bestDistance = tolerance;
    for (std::size_t i = 0; i < item.points.size(); ++i) {
        const double d = Distance(item.points[i], p);
        if (d <= bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

} // namespace mensoria
