// Drawing of the measurement items, labels and scale bar.
#include "MeasureDraw.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace mensoria {

namespace {

// Draws measurement items, their value labels and the scale bar with the painter of a DrawContext.
// Item points stay in image pixels and go through Map, while ticks, crosses, handles and label
// gaps are added after mapping and so keep their size at every zoom. DrawItem serves finished
// items and keeps their label texts inside the item; DrawPending computes them anew on each call.
// Because that cache is written through a const item, two threads must not draw the same item at
// once. Unselected items take the pen the caller has set.
constexpr double kTick = 5.0;        // half length of a line's end ticks, drawing pixels
constexpr double kCross = 4.0;       // half size of a point cross
constexpr double kMarkRadius = 4.0;  // counting mark
constexpr double kHandle = 2.0;      // half size of a selected item's vertex handle
constexpr double kLabelGap = 4.0;    // label offset from its anchor
constexpr double kScaleBarTarget = 120.0; // wanted scale bar length, drawing pixels
constexpr int kScaleBarMargin = 20;

// With scale 2 and origin (5, 5), image point (10, 20) lands at (25, 45). Lengths such as radii do
// not pass through here and must be multiplied by the scale separately.
QPointF Map(const DrawContext& c, QPointF p)
{
    return c.origin + p * c.scale;
}

void Cross(QPainter& painter, QPointF at)
{
    painter.drawLine(at - QPointF(kCross, 0), at + QPointF(kCross, 0));
    painter.drawLine(at - QPointF(0, kCross), at + QPointF(0, kCross));
}

void Circle(QPainter& painter, QPointF centre, double radius)
{
    painter.drawEllipse(centre, radius, radius);
}

// Changes only the line style, so the dashes keep the current colour, and puts the old pen back
// for the strokes that follow.
void Dashed(QPainter& painter, QPointF a, QPointF b)
{
    QPen pen = painter.pen();
    const QPen solid = pen;
    pen.setStyle(Qt::DashLine);
    painter.setPen(pen);
    painter.drawLine(a, b);
    painter.setPen(solid);
}

// A lone point is shown as a cross, since a polyline needs two points to be seen.
void Polyline(const DrawContext& c, const std::vector<QPointF>& pts, bool closed)
{
    QPolygonF poly;
    poly.reserve(static_cast<int>(pts.size()));
    for (const QPointF& p : pts) poly << Map(c, p);
    if (closed) c.painter->drawPolygon(poly);
    else if (poly.size() == 1) Cross(*c.painter, poly[0]);
    else c.painter->drawPolyline(poly);
}

void DrawArc(const DrawContext& c, const ArcShape& arc)
{
    const double length = arc.circle.radius * c.scale * std::abs(arc.sweep);
    // Aims at chords of about 4 drawing pixels: radius 100 at scale 1 over half a turn is 314
    // pixels long and gets 78 steps. The limits keep tiny arcs round and huge ones affordable.
    const int steps = std::clamp(static_cast<int>(length / 4.0), 8, 256);
    QPolygonF poly;
    poly.reserve(steps + 1);
    // Runs to steps inclusive so that the curve reaches its end point. The sign of the sweep sets
    // the direction.
    for (int i = 0; i <= steps; ++i) {
        const double a = arc.start + arc.sweep * i / steps;
        poly << Map(c, arc.circle.centre + QPointF(std::cos(a), std::sin(a)) * arc.circle.radius);
    }
    c.painter->drawPolyline(poly);
}

void Shape(const DrawContext& c, const MeasureItem& item)
{
    QPainter& painter = *c.painter;
    const auto& p = item.points;
    if (p.empty()) return;
    // The cases below index the second and third point and dereference the fitted circle or arc
    // without a test of their own, so they depend on this early exit. Count and Annotate pass
    // because they can be drawn from one point.
    if (!IsComplete(item) && item.kind != ItemKind::Count && item.kind != ItemKind::Annotate) {
        Polyline(c, p, false);
        return;
    }
    switch (item.kind) {
    case ItemKind::Line: {
        const QPointF a = Map(c, p[0]);
        const QPointF b = Map(c, p[1]);
        const QPointF d = b - a;
        const double len = std::hypot(d.x(), d.y());
        painter.drawLine(a, b);
        // Two equal points have no direction, and dividing by their distance would give NaN. For a
        // line running (30, 40) the tick offset is (-4, 3), at right angles to it and 5 long.
        if (len > 0) {
            const QPointF n(-d.y() / len * kTick, d.x() / len * kTick);
            painter.drawLine(a - n, a + n);
            painter.drawLine(b - n, b + n);
        }
        break;
    }
    // The corners may have been set in any order; normalizing avoids a negative width or height.
    case ItemKind::Rectangle: painter.drawRect(QRectF(Map(c, p[0]), Map(c, p[1])).normalized()); break;
    case ItemKind::Circle2Point:
        Circle(painter, Map(c, p[0]), Distance(p[0], p[1]) * c.scale);
        Cross(painter, Map(c, p[0]));
        break;
    case ItemKind::CircleDiameter:
        Circle(painter, Map(c, (p[0] + p[1]) / 2), Distance(p[0], p[1]) / 2 * c.scale);
        painter.drawLine(Map(c, p[0]), Map(c, p[1]));
        break;
    case ItemKind::Circle3Point: {
        const auto circle = CircleThrough(p[0], p[1], p[2]);
        Circle(painter, Map(c, circle->centre), circle->radius * c.scale);
        break;
    }
    case ItemKind::Concentric:
        // Point 0 is the shared centre, and each later point sets the radius of one ring.
        for (std::size_t i = 1; i < p.size(); ++i) Circle(painter, Map(c, p[0]), Distance(p[0], p[i]) * c.scale);
        Cross(painter, Map(c, p[0]));
        break;
    case ItemKind::Polygon: Polyline(c, p, true); break;
    case ItemKind::Polyline:
    case ItemKind::Angle: Polyline(c, p, false); break;
    case ItemKind::Arc: DrawArc(c, *ArcThrough(p[0], p[1], p[2])); break;
    case ItemKind::Parallel: {
        const QPointF foot = Foot(p[0], p[1], p[2]);
        // The offset from the base line to the third point; adding it to both base ends gives a
        // parallel of equal length. For a base from (0, 0) to (10, 0) and third point (4, 3) it is
        // (0, 3).
        const QPointF shift = p[2] - foot;
        painter.drawLine(Map(c, p[0]), Map(c, p[1]));
        painter.drawLine(Map(c, p[0] + shift), Map(c, p[1] + shift));
        Dashed(painter, Map(c, foot), Map(c, p[2]));
        break;
    }
    case ItemKind::Perpendicular: {
        const QPointF foot = Foot(p[0], p[1], p[2]);
        painter.drawLine(Map(c, p[0]), Map(c, p[1]));
        // The base line's extension up to a foot that lies beyond its ends.
        const QPointF nearEnd = Distance(foot, p[0]) < Distance(foot, p[1]) ? p[0] : p[1];
        if (SegmentDistance(foot, p[0], p[1]) > 0.0) Dashed(painter, Map(c, nearEnd), Map(c, foot));
        painter.drawLine(Map(c, p[2]), Map(c, foot));
        break;
    }
    case ItemKind::Count:
        for (const QPointF& q : p) Cross(painter, Map(c, q));
        break;
    case ItemKind::Annotate:
        // The leader line is drawn only when a second, different point exists; the small dot marks
        // the first point either way.
        if (p.size() >= 2 && p[0] != p[1]) painter.drawLine(Map(c, p[0]), Map(c, p[1]));
        painter.drawEllipse(Map(c, p[0]), 1.5, 1.5);
        break;
    case ItemKind::ClassMark: {
        // The mark brings its own outline and fill, so both are put back afterwards, or later
        // items would be filled with the class colour.
        const QPen pen = painter.pen();
        const QBrush brush = painter.brush();
        painter.setPen(QPen(Qt::black, 0));
        painter.setBrush(ClassColor(item.classIndex));
        Circle(painter, Map(c, p[0]), kMarkRadius);
        painter.setBrush(brush);
        painter.setPen(pen);
        break;
    }
    }
}

void Handles(const DrawContext& c, const MeasureItem& item)
{
    for (const QPointF& p : item.points) {
        const QPointF at = Map(c, p);
        // The extra 1 makes a square of 5 pixels around the vertex. Its colour comes from the pen,
        // so the selection pen must still be set.
        c.painter->fillRect(QRectF(at.x() - kHandle, at.y() - kHandle, 2 * kHandle + 1, 2 * kHandle + 1),
                            c.painter->pen().color());
    }
}

// Labels sit above and to the right of their anchor.
QPointF LabelBaseline(const DrawContext& c, QPointF anchor)
{
    // y grows downwards, so the negative offset lifts the text. Adding the descent keeps letters
    // such as g clear of the gap.
    return Map(c, anchor) + QPointF(kLabelGap, -kLabelGap - c.labelDescent);
}

void CachedLabels(const DrawContext& c, const MeasureItem& item)
{
    if (item.kind == ItemKind::ClassMark) return;
    // Texts are rebuilt only when the stamps differ, so a change to the item's points, the unit or
    // the decimals must also change one of the stamps. Anchors are mapped at each draw, so zooming
    // needs no rebuild.
    if (item.labelStamp != c.labelGeneration) {
        item.labelCache.clear();
        item.labelAnchors.clear();
        for (Label& l : Labels(item, c.format)) {
            item.labelCache.push_back(std::move(l.text));
            item.labelAnchors.push_back(l.anchor);
        }
        item.labelStamp = c.labelGeneration;
    }
    for (std::size_t i = 0; i < item.labelCache.size(); ++i)
        c.painter->drawText(LabelBaseline(c, item.labelAnchors[i]), item.labelCache[i]);
}

} // namespace

QColor ItemColor()
{
    return QColor(255, 0, 0);
}

QColor SelectedColor()
{
    return QColor(0, 160, 255);
}

QColor ClassColor(int classIndex)
{
    static const QColor colors[] = {QColor(255, 0, 0), QColor(0, 200, 0), QColor(0, 80, 255), QColor(255, 200, 0),
                                    QColor(255, 0, 255)};
    // Out-of-range classes take the nearest colour: -1 the first, 9 the fifth.
    return colors[std::clamp(classIndex, 0, 4)];
}

QFont LabelFont()
{
    QFont font(QStringLiteral("Arial"));
    // A size in pixels does not vary with the resolution of the paint device, unlike one in
    // points.
    font.setPixelSize(13);
    return font;
}

// Handles and labels are drawn after the shape so that they stay on top of it. The caller's pen is
// restored after a selected item, so the next one is not drawn as selected.
void DrawItem(const DrawContext& context, const MeasureItem& item, bool selected)
{
    if (selected) {
        const QPen pen = context.painter->pen();
        context.painter->setPen(QPen(SelectedColor(), 0));
        Shape(context, item);
        Handles(context, item);
        CachedLabels(context, item);
        context.painter->setPen(pen);
        return;
    }
    Shape(context, item);
    CachedLabels(context, item);
}

void DrawPending(const DrawContext& context, const MeasureItem& item)
{
    Shape(context, item);
    if (!IsComplete(item) || item.kind == ItemKind::ClassMark) return;
    // Bypasses the label cache, so an item whose points change between calls needs no new stamp.
    for (const Label& l : Labels(item, context.format)) context.painter->drawText(LabelBaseline(context, l.anchor), l.text);
}

// Finds the largest 1, 2 or 5 times a power of ten that does not exceed the value: for 37 the
// decade is 10, 50 is too long, and 20 is returned.
double RoundLengthBelow(double value)
{
    // The negated comparison also catches NaN; 0 tells the caller that there is no usable length.
    if (!(value > 0.0) || !std::isfinite(value)) return 0.0;
    const double decade = std::pow(10.0, std::floor(std::log10(value)));
    // The steps are tried from the largest down. The small tolerance lets a value that rounding
    // left just under 5 still count as 5.
    for (double step : {5.0, 2.0, 1.0})
        if (step * decade <= value * (1 + 1e-12)) return step * decade;
    // Reached only when rounding in the logarithm put the decade itself just above the value.
    return decade;
}

void DrawScaleBar(const DrawContext& c)
{
    if (!(c.scale > 0.0) || !(c.format.perPixel > 0.0)) return;
    QPainter& painter = *c.painter;
    // At scale 2 with 0.5 units per pixel, 120 drawing pixels span 30 units. That is rounded down
    // to 20, and the bar becomes 20 / 0.5 * 2 = 80 pixels long.
    const double length = RoundLengthBelow(kScaleBarTarget / c.scale * c.format.perPixel);
    if (!(length > 0.0)) return;
    const double barPixels = length / c.format.perPixel * c.scale;
    const QRect window = painter.window();
    const QPointF left(window.left() + kScaleBarMargin, window.bottom() - kScaleBarMargin);
    const QPointF right = left + QPointF(barPixels, 0);
    // Filled as a rectangle so that the bar's thickness does not depend on the pen width.
    painter.fillRect(QRectF(left.x(), left.y() - 1, barPixels + 1, 3), painter.pen().color());
    painter.drawLine(left - QPointF(0, kTick), left + QPointF(0, kTick));
    painter.drawLine(right - QPointF(0, kTick), right + QPointF(0, kTick));
    const QString text = QString::number(length, 'g', 6) + QLatin1Char(' ') + c.format.unit;
    const QFontMetricsF metrics(painter.font());
    // Centres the text on the bar; text wider than the bar sticks out equally on both sides.
    const double x = left.x() + (barPixels - metrics.horizontalAdvance(text)) / 2;
    painter.drawText(QPointF(x, left.y() - kTick - metrics.descent() - 2), text);
}

} // namespace mensoria
