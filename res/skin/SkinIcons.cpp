/*
 * Draws named line symbols as vector shapes, so one description serves boxes of different sizes. A
 * table maps a name to a small drawing function, and the functions work in a grid 24 units wide
 * and high with y pointing down. DrawGlyph looks the name up, maps that grid onto the largest
 * centred square of the target box and runs the function between a save and a restore of the
 * painter. The functions share the helpers for pens, dots, arrow heads and recurring figures, and
 * take their colours and base line width mostly from the GlyphInk passed through. Helpers may
 * leave their own pen and brush on the painter, so a function sets the pen it needs before it goes
 * on stroking.
 */
#include "SkinIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <functional>
#include <map>

namespace {

using Glyph = std::function<void(QPainter&, const GlyphInk&)>;

// The width is in grid units, because the painter is already scaled when a glyph runs: with
// ink.stroke 2 and scale 0.5 the pen is 1 unit wide, which is 2 pixels in a 48 pixel box. Round
// caps add half the width beyond each end of a line, which matters wherever a line has to stop
// under an arrow head.
QPen Stroke(const GlyphInk& ink, qreal scale = 1.0)
{
    QPen pen(ink.ink, ink.stroke * scale);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// Strokes with whatever pen is current, so the caller sets it first. Going through QPointF keeps
// the fractions of the coordinates, which the overload taking four ints would cut off.
void Line(QPainter& p, qreal x1, qreal y1, qreal x2, qreal y2)
{
    p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

// The save and restore let a caller go on with its own pen and brush after a dot. The "decimal"
// glyph relies on this: it draws outlined ellipses before and after its point without setting the
// pen again.
void Dot(QPainter& p, const QColor& c, qreal x, qreal y, qreal r)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(x, y), r, r);
    p.restore();
}

// Solid arrow head with its tip at `tip`, pointing along `dir` (unit vector).
void ArrowHead(QPainter& p, const QColor& c, QPointF tip, QPointF dir, qreal length = 5.0, qreal half = 3.2)
{
    // n is dir turned by a quarter, so the two rear corners lie `half` to either side of the base.
    // For tip (12, 16.5), dir (0, 1), length 6 and half 4.2 the base is (12, 10.5) and the corners
    // are (7.8, 10.5) and (16.2, 10.5). A dir that is not of length 1 would stretch both length
    // and width.
    const QPointF n(-dir.y(), dir.x());
    const QPointF base = tip - dir * length;
    const QPainterPath head = PathThrough({tip, base + n * half, base - n * half}, true);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(head);
    p.restore();
}

// A circular arc with an arrow head at its end; angles in degrees, counter-clockwise
// positive as Qt's arcs (the screen's y axis points down).
void ArcArrow(QPainter& p, const GlyphInk& ink, QPointF centre, qreal r, qreal startDeg, qreal sweepDeg)
{
    const QRectF circle(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
    // The sign follows the sweep, so subtracting it shortens the arc in either direction: 270
    // becomes 240 and -270 becomes -240. A sweep of less than 30 degrees would flip its sign here
    // and run the arc backwards.
    const qreal headDeg = sweepDeg > 0 ? 30.0 : -30.0; // leave room for the head
    QPainterPath arc;
    // Moves to the start of the arc without drawing. Without it arcTo would first connect the
    // path's origin (0, 0) to the arc with a straight line.
    arc.arcMoveTo(circle, startDeg);
    arc.arcTo(circle, startDeg, sweepDeg - headDeg);
    p.setPen(Stroke(ink));
    p.setBrush(Qt::NoBrush);
    p.drawPath(arc);
    // The head sits at the full sweep, not where the shortened arc stops. The sine is subtracted
    // because angles grow counter-clockwise while y grows downwards.
    const qreal end = qDegreesToRadians(startDeg + sweepDeg);
    const QPointF tip(centre.x() + r * std::cos(end), centre.y() - r * std::sin(end));
    // Tangent in the direction of travel.
    QPointF dir = sweepDeg > 0 ? QPointF(-std::sin(end), -std::cos(end)) : QPointF(std::sin(end), std::cos(end));
    // Pushing the tip 1.5 along the tangent puts the base of the 6.5 long head 5 units behind the
    // end of the sweep. With radius 7.5 the stroke stops about 3.75 units behind it, so its end is
    // hidden under the head.
    ArrowHead(p, ink.ink, tip + dir * 1.5, dir, 6.5, 4.3);
}

// The handle starts about 7.35 units from the lens centre, just outside the radius of 6.5. The
// thick handle pen stays on the painter afterwards, so callers set a new pen before they draw
// inside the lens.
void Magnifier(QPainter& p, const GlyphInk& ink)
{
    p.setPen(Stroke(ink));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(10, 10), 6.5, 6.5);
    QPen handle = Stroke(ink, 1.6);
    p.setPen(handle);
    Line(p, 15.2, 15.2, 20.5, 20.5);
}

// The colour c is used only when filled is true; the outline takes ink in both cases. Since a
// filled triangle is stroked too, it has the same outer size as its hollow mirror image.
void Triangle(QPainter& p, const QColor& c, QPointF a, QPointF b, QPointF d, bool filled, const GlyphInk& ink)
{
    const QPainterPath t = PathThrough({a, b, d}, true);
    p.setPen(Stroke(ink));
    p.setBrush(filled ? QBrush(c) : QBrush(Qt::NoBrush));
    p.drawPath(t);
}

// closed chooses the shape of the shackle, solid chooses the fill of the body. The two are
// independent, and the table uses three of the combinations.
void Padlock(QPainter& p, const GlyphInk& ink, bool closed, bool solid)
{
    p.setPen(Stroke(ink));
    p.setBrush(Qt::NoBrush);
    QPainterPath shackle;
    // Both shackles go up the left leg and over a half circle, clockwise from 180 degrees, whose
    // start is the point just reached, so no stray connecting line appears. Closed, the right leg
    // runs down to y 11, the top edge of the body; open, it stops at y 8 and leaves a gap of 3
    // units.
    if (closed) {
        shackle.moveTo(8, 11);
        shackle.lineTo(8, 8);
        shackle.arcTo(QRectF(8, 4, 8, 8), 180, -180);
        shackle.lineTo(16, 11);
    } else {
        shackle.moveTo(8, 11);
        shackle.lineTo(8, 7);
        shackle.arcTo(QRectF(8, 3, 8, 8), 180, -180);
        shackle.lineTo(16, 8);
    }
    p.drawPath(shackle);
    p.setBrush(solid ? QBrush(ink.ink) : QBrush(Qt::NoBrush));
    p.drawRoundedRect(QRectF(5.5, 11, 13, 9.5), 2, 2);
    // On a filled body the keyhole has to be in the ground colour, because a dot in ink would
    // vanish in the fill.
    Dot(p, solid ? ink.ground : ink.ink, 12, 15.5, 1.4);
}

// The circle of the circle tools, centred in the grid.
void MeasuredCircle(QPainter& p, const GlyphInk& ink)
{
    p.setPen(Stroke(ink, 0.85));
    p.setBrush(Qt::NoBrush);
    // The radius of 8.5 is repeated in the glyphs that put points on this circle. The point (18,
    // 6), for example, is 6 right and 6 up from the centre, about 8.49 units away. Changing the
    // radius means moving those points as well.
    p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
}

// Radius or diameter line of a circle tool with its two picked points.
void PickedSpan(QPainter& p, const GlyphInk& ink, QPointF a, QPointF b)
{
    // The line goes first so that the dots cover its ends.
    p.setPen(Stroke(ink, 0.5));
    Line(p, a.x(), a.y(), b.x(), b.y());
    Dot(p, ink.accent, a.x(), a.y(), 1.8);
    Dot(p, ink.accent, b.x(), b.y(), 1.8);
}

void Picture(QPainter& p, const GlyphInk& ink, const QRectF& r)
{
    p.setPen(Stroke(ink));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r, 1.5, 1.5);
    // Turns fractions of the frame into grid points, so the hills scale with r. For the frame (3,
    // 5, 18, 14), at(0.38, 0.45) gives (9.84, 11.3). The outer feet of the hills use a fixed inset
    // of 1.5 instead, to keep clear of the frame's line.
    auto at = [&](qreal fx, qreal fy) { return QPointF(r.left() + r.width() * fx, r.top() + r.height() * fy); };
    const QPainterPath hills = PathThrough({QPointF(r.left() + 1.5, r.bottom() - 1.5), at(0.38, 0.45), at(0.58, 0.7),
                                            at(0.72, 0.55), QPointF(r.right() - 1.5, r.bottom() - 1.5)});
    p.drawPath(hills);
    Dot(p, ink.accent, r.right() - r.width() * 0.25, r.top() + r.height() * 0.28, r.height() * 0.1);
}

// The table is built on the first call and kept until the program ends, so the returned reference
// stays valid between calls. The functions capture nothing and hold no state. Names have to be
// unique: of two entries with the same key the map would keep just one, without any error.
const std::map<QString, Glyph>& Glyphs()
{
    static const std::map<QString, Glyph> glyphs = {
        // Tool bars
        {QStringLiteral("rotate-right"), [](QPainter& p, const GlyphInk& ink) {
             // Starts at the right, runs clockwise through bottom and left, and ends at the top,
             // where the tangent points right. The sweep ends at (12, 6) and the head reaches 4.3
             // above that, to y 1.7; the centre at 13.5 instead of 12 keeps it well inside the
             // grid.
             ArcArrow(p, ink, QPointF(12, 13.5), 7.5, 0, -270);
         }},
        {QStringLiteral("rotate-left"), [](QPainter& p, const GlyphInk& ink) {
             // Mirror image of "rotate-right": from the left, counter-clockwise through bottom and
             // right. 180 + 270 = 450 degrees is the top again, now with the tangent pointing
             // left.
             ArcArrow(p, ink, QPointF(12, 13.5), 7.5, 180, 270);
         }},
        {QStringLiteral("zoom-in"), [](QPainter& p, const GlyphInk& ink) {
             Magnifier(p, ink);
             // Replaces the thick handle pen that Magnifier leaves behind.
             p.setPen(Stroke(ink, 0.85));
             Line(p, 7, 10, 13, 10);
             Line(p, 10, 7, 10, 13);
         }},
        {QStringLiteral("zoom-out"), [](QPainter& p, const GlyphInk& ink) {
             Magnifier(p, ink);
             p.setPen(Stroke(ink, 0.85));
             Line(p, 7, 10, 13, 10);
         }},
        {QStringLiteral("actual-size"), [](QPainter& p, const GlyphInk& ink) {
             p.setPen(Stroke(ink, 0.8));
             p.setBrush(Qt::NoBrush);
             p.drawRoundedRect(QRectF(2.5, 4, 19, 16), 2.5, 2.5);
             p.setPen(Stroke(ink));
             // Two upright strokes with a short flag at the left form the digits of 1:1, and the
             // two dots between them are the colon.
             Line(p, 8, 8, 8, 16);
             Line(p, 6.3, 9.5, 8, 8);
             Line(p, 16.5, 8, 16.5, 16);
             Line(p, 14.8, 9.5, 16.5, 8);
             Dot(p, ink.ink, 12.2, 10, 1.2);
             Dot(p, ink.ink, 12.2, 14.2, 1.2);
         }},
        {QStringLiteral("fit"), [](QPainter& p, const GlyphInk& ink) {
             p.setPen(Stroke(ink, 0.8));
             p.setBrush(Qt::NoBrush);
             p.drawRoundedRect(QRectF(2.5, 3.5, 19, 17), 2.5, 2.5);
             p.setPen(Stroke(ink));
             const QPointF c(12, 12);
             const QPointF corners[] = {{5.5, 7}, {18.5, 7}, {5.5, 17}, {18.5, 17}};
             for (const QPointF& k : corners) {
                 // Unit vector from the corner towards the centre. No corner coincides with the
                 // centre, so len is never 0. For (5.5, 7) the difference is (6.5, 5) with length
                 // 8.2, giving dir (0.79, 0.61) and a tip at about (8.83, 9.56).
                 QPointF dir = c - k;
                 const qreal len = std::hypot(dir.x(), dir.y());
                 dir /= len;
                 const QPointF tip = k + dir * 4.2;
                 // The shaft ends 1.5 short of the tip, otherwise its round cap would show around
                 // the point of the head.
                 Line(p, k.x(), k.y(), tip.x() - dir.x() * 1.5, tip.y() - dir.y() * 1.5);
                 ArrowHead(p, ink.ink, tip, dir, 3.2, 2.2);
             }
         }},
        {QStringLiteral("move"), [](QPainter& p, const GlyphInk& ink) {
             p.setPen(Stroke(ink));
             // The shafts end at 5.5 and 18.5, while the bases of the heads lie at 7 and 17, so
             // 1.5 units of shaft run under each head and no gap can show.
             Line(p, 5.5, 12, 18.5, 12);
             Line(p, 12, 5.5, 12, 18.5);
             ArrowHead(p, ink.ink, QPointF(2.5, 12), QPointF(-1, 0), 4.5, 3.2);
             ArrowHead(p, ink.ink, QPointF(21.5, 12), QPointF(1, 0), 4.5, 3.2);
             ArrowHead(p, ink.ink, QPointF(12, 2.5), QPointF(0, -1), 4.5, 3.2);
             ArrowHead(p, ink.ink, QPointF(12, 21.5), QPointF(0, 1), 4.5, 3.2);
         }},
        {QStringLiteral("crop"), [](QPainter& p, const GlyphInk& ink) {
             p.setPen(Stroke(ink));
             // Qt closes an open path when it fills it, so without NoBrush a brush left over from
             // earlier would fill the corner of each angle.
             p.setBrush(Qt::NoBrush);
             const QPainterPath a = PathThrough({{7, 2.5}, {7, 17}, {21.5, 17}});
             const QPainterPath b = PathThrough({{2.5, 7}, {17, 7}, {17, 21.5}});
             p.drawPath(a);
             p.drawPath(b);
         }},
        {QStringLiteral("undo"), [](QPainter& p, const GlyphInk& ink) {
             p.setPen(Stroke(ink));
             p.setBrush(Qt::NoBrush);
             QPainterPath u;
             u.moveTo(18, 19.5);
             // The second control point has the same y as the end point, so the curve arrives
             // horizontally and passes into the straight shaft without a kink. The shaft ends at x
             // 8.5, half a unit inside the head, whose base is at x 9.
             u.cubicTo(21.5, 14, 19.5, 8, 12.5, 8);
             u.lineTo(8.5, 8);
             p.drawPath(u);
             ArrowHead(p, ink.ink, QPointF(3, 8), QPointF(-1, 0), 6.0, 4.0);
         }},
        {QStringLiteral("delete"), [](QPainter& p, const GlyphInk& ink) {
             p.setPen(Stroke(ink));
             p.setBrush(Qt::NoBrush);
             Line(p, 4.5, 6.5, 19.5, 6.5);
             Line(p, 9.5, 3.5, 14.5, 3.5);
             const QPainterPath can = PathThrough({{6.5, 6.5}, {7.8, 20}, {16.2, 20}, {17.5, 6.5}});
             p.drawPath(can);
             p.setPen(Stroke(ink, 0.7));
             Line(p, 10.3, 10, 10.5, 16.5);
             Line(p, 13.7, 10, 13.5, 16.5);
         }},
        {QStringLiteral("print"), [](QPainter& p, const GlyphInk& ink) {
             p.setPen(Stroke(ink));
             p.setBrush(Qt::NoBrush);
             p.drawRect(QRectF(7, 3, 10, 5.5));
             p.drawRoundedRect(QRectF(3, 8.5, 18, 8.5), 2, 2);
             // The sheet is filled with the ground colour to hide the lower edge of the printer
             // body, which runs through it at y 17. It therefore has to be drawn after the body.
             p.setBrush(ink.ground);
             p.drawRect(QRectF(7, 13.5, 10, 7.5));
             p.setPen(Stroke(ink, 0.6));
             Line(p, 9.3, 16.3, 14.7, 16.3);
             Line(p, 9.3, 18.6, 13, 18.6);
             Dot(p, ink.accent, 17.8, 11.4, 1.1);
         }},
        {QStringLiteral("open"), [](QPainter& p, const GlyphInk& ink) {
             p.setPen(Stroke(ink));
             p.setBrush(Qt::NoBrush);
             // The back starts in the front's lower left corner (3, 19) and stops at (18, 10.5) on
             // the front's upper edge. Only its visible part is drawn, so neither shape needs a
             // fill to hide the other.
             const QPainterPath back = PathThrough({{3, 19}, {3, 5}, {9, 5}, {11, 7.5}, {18, 7.5}, {18, 10.5}});
             p.drawPath(back);
             const QPainterPath front = PathThrough({{3, 19}, {6.5, 10.5}, {21.5, 10.5}, {18, 19}}, true);
             p.drawPath(front);
         }},
        {QStringLiteral("save"), [](QPainter& p, const GlyphInk& ink) {
             p.setPen(Stroke(ink));
             p.setBrush(Qt::NoBrush);
             const QPainterPath tray = PathThrough({{3.5, 14}, {3.5, 20}, {20.5, 20}, {20.5, 14}});
             p.drawPath(tray);
             Line(p, 12, 3, 12, 11);
             ArrowHead(p, ink.ink, QPointF(12, 16.5), QPointF(0, 1), 6.0, 4.2);
         }},
        {QStringLiteral("save-as"), [](QPainter& p, const GlyphInk& ink) {
             p.setPen(Stroke(ink));
             p.setBrush(Qt::NoBrush);
             const QPainterPath tray = PathThrough({{3, 14}, {3, 20}, {20.5, 20}, {20.5, 14}});
             p.drawPath(tray);
             // The arrow stands left of the middle, at x 9.5, to make room for the slanted stroke
             // on the right.
             Line(p, 9.5, 3.5, 9.5, 11);
             ArrowHead(p, ink.ink, QPointF(9.5, 16.5), QPointF(0, 1), 6.0, 4.0);
             // pen
             p.setPen(Stroke(ink, 0.85));
             Line(p, 15, 11.5, 20.5, 4.5);
             Dot(p, ink.accent, 14.6, 12.2, 1.3);
         }},
        {QStringLiteral("flip-h"), [](QPainter& p, const GlyphInk& ink) {
             // The two triangles mirror each other about x 12: matching x values add up to 24, as
             // in 9.8 + 14.2 and 2.5 + 21.5. Move a corner of one only together with its partner.
             Triangle(p, ink.ink, {9.8, 5}, {9.8, 19}, {2.5, 19}, false, ink);
             Triangle(p, ink.ink, {14.2, 5}, {14.2, 19}, {21.5, 19}, true, ink);
             QPen dash = Stroke(ink, 0.55);
             // Dash lengths count in pen widths, not grid units. The round caps add half a width
             // at both ends, so a dash of 1.5 paints 2.5 widths and the gap of 1.6 shrinks to 0.6;
             // a gap of 1 or less would close up into a solid line.
             dash.setDashPattern({1.5, 1.6});
             p.setPen(dash);
             Line(p, 12, 2, 12, 22);
         }},
        {QStringLiteral("flip-v"), [](QPainter& p, const GlyphInk& ink) {
             // The same figure turned to the horizontal axis: here matching y values add up to 24.
             Triangle(p, ink.ink, {5, 9.8}, {19, 9.8}, {19, 2.5}, false, ink);
             Triangle(p, ink.ink, {5, 14.2}, {19, 14.2}, {19, 21.5}, true, ink);
             QPen dash = Stroke(ink, 0.55);
             dash.setDashPattern({1.5, 1.6});
             p.setPen(dash);
             Line(p, 2, 12, 22, 12);
         }},
        {QStringLiteral("full-screen"), [](QPainter& p, const GlyphInk& ink) {
             p.setPen(Stroke(ink));
             p.setBrush(Qt::NoBrush);
             // a and b are the outer edges and l is the arm length. Each moveTo starts a separate
             // corner in the same path; the first runs (3, 9.5), (3, 3), (9.5, 3).
             const qreal a = 3, b = 21, l = 6.5;
             QPainterPath c;
             c.moveTo(a, a + l); c.lineTo(a, a); c.lineTo(a + l, a);
             c.moveTo(b - l, a); c.lineTo(b, a); c.lineTo(b, a + l);
             c.moveTo(b, b - l); c.lineTo(b, b); c.lineTo(b - l, b);
             c.moveTo(a + l, b); c.lineTo(a, b); c.lineTo(a, b - l);
             p.drawPath(c);
             p.setPen(Stroke(ink, 0.7));
             p.drawRect(QRectF(8.5, 8.5, 7, 7));
         }},
        {QStringLiteral("comparison"), [](QPainter& p, const GlyphInk& ink) {
             p.setPen(Qt::NoPen);
             QColor half = ink.ink;
             // A translucent tint over the left half, x 3 to 12. It is painted before the frame
             // and the divider so that both keep their full colour on top of it.
             half.setAlpha(110);
             p.setBrush(half);
             p.drawRect(QRectF(3, 5, 9, 14));
             p.setPen(Stroke(ink));
             p.setBrush(Qt::NoBrush);
             p.drawRoundedRect(QRectF(3, 5, 18, 14), 1.5, 1.5);
             Line(p, 12, 3, 12, 21);
         }},
        {QStringLiteral("background"), [](QPainter& p, const GlyphInk& ink) {
             p.setPen(Stroke(ink));
             // A fixed dark fill that does not follow ink. The disc on it is drawn in the ink
             // colour and stands out only as far as that colour is lighter than the fill.
             p.setBrush(QColor(12, 14, 18));
             p.drawRoundedRect(QRectF(3, 4.5, 18, 15), 2, 2);
             Dot(p, ink.ink, 12, 12, 3.6);
         }},
        // Capture controls
        {QStringLiteral("capture"), [](QPainter& p, const GlyphInk& ink) {
             p.setPen(Stroke(ink));
             p.setBrush(Qt::NoBrush);
             QPainterPath body;
             body.addRoundedRect(QRectF(2.5, 7.5, 19, 12.5), 2.5, 2.5);
             p.drawPath(body);
             Line(p, 8.5, 7.5, 10, 4.5);
             Line(p, 10, 4.5, 14, 4.5);
             Line(p, 14, 4.5, 15.5, 7.5);
             p.drawEllipse(QPointF(12, 13.7), 3.6, 3.6);
             Dot(p, ink.accent, 18.3, 10.4, 1.0);
         }},
        {QStringLiteral("play"), [](QPainter& p, const GlyphInk& ink) {
             const QPainterPath t = PathThrough({{7, 4.5}, {19.5, 12}, {7, 19.5}}, true);
             // Here the outline is 1.6 units whatever ink.stroke says. In the same colour as the
             // fill it only rounds the corners and enlarges the shape by 0.8 on each side; the 12
             // unit square of "stop" thus comes out 13.6 wide.
             QPen pen(ink.accent, 1.6);
             pen.setJoinStyle(Qt::RoundJoin);
             p.setPen(pen);
             p.setBrush(ink.accent);
             p.drawPath(t);
         }},
        {QStringLiteral("stop"), [](QPainter& p, const GlyphInk& ink) {
             QPen pen(ink.accent, 1.6);
             pen.setJoinStyle(Qt::RoundJoin);
             p.setPen(pen);
             p.setBrush(ink.accent);
             p.drawRoundedRect(QRectF(6, 6, 12, 12), 1.5, 1.5);
         }},
        {QStringLiteral("record"), [](QPainter& p, const GlyphInk& ink) {
             p.setPen(QPen(ink.ink, 1.6));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QPointF(12, 12), 8, 8);
             Dot(p, ink.accent, 12, 12, 4.6);
         }},
        {QStringLiteral("recording"), [](QPainter& p, const GlyphInk& ink) {
             // Painted from the largest disc to the smallest: a translucent halo, the core, then a
             // whitish highlight shifted to the upper left. Another order would cover the smaller
             // ones.
             QColor halo = ink.accent;
             halo.setAlpha(90);
             Dot(p, halo, 12, 12, 9.5);
             Dot(p, ink.accent, 12, 12, 6.5);
             Dot(p, QColor(255, 255, 255, 170), 10, 10, 1.8);
         }},
        // Measurement palette
        {QStringLiteral("scale-line"), [](QPainter& p, const GlyphInk& ink) {
             p.setPen(Stroke(ink));
             Line(p, 3, 15, 21, 15);
             p.setPen(Stroke(ink, 0.7));
             // Seven ticks, 3 units apart, from x 3 to 21. Those with i divisible by 3, at x 3, 12
             // and 21, are the long ones and reach up to y 8.5.
             for (int i = 0; i <= 6; ++i) {
                 const qreal x = 3 + i * 3;
                 Line(p, x, 15, x, i % 3 == 0 ? 8.5 : 11.5);
             }
             Dot(p, ink.accent, 12, 19.5, 1.2);
         }},
        {QStringLiteral("calibrate"), [](QPainter& p, const GlyphInk& ink) {
             p.setPen(Stroke(ink, 0.8));
             p.setBrush(Qt::NoBrush);
             p.drawRoundedRect(QRectF(2.5, 14, 19, 6.5), 1, 1);
             // Divides the ruler into six parts of about 3.17 units. Only the five inner marks are
             // drawn, since 0 and 6 would fall on the frame; the even ones, 2 and 4, are longer.
             for (int i = 1; i <= 5; ++i) {
                 const qreal x = 2.5 + i * 19.0 / 6;
                 Line(p, x, 14, x, i % 2 ? 16.5 : 18);
             }
             p.setPen(Stroke(ink));
             p.drawEllipse(QPointF(12, 6.5), 3.6, 3.6);
             p.setPen(Stroke(ink, 0.6));
             Line(p, 12, 1.5, 12, 11.5);
             Line(p, 7, 6.5, 17, 6.5);
         }},
        {QStringLiteral("calibrate-table"), [](QPainter& p, const GlyphInk& ink) {
             p.setPen(Stroke(ink, 0.8));
             p.setBrush(Qt::NoBrush);
             p.drawRoundedRect(QRectF(3, 3.5, 18, 17), 1.5, 1.5);
             Line(p, 3, 8.5, 21, 8.5);
             Line(p, 3, 12.5, 21, 12.5);
             Line(p, 3, 16.5, 21, 16.5);
             Line(p, 10, 3.5, 10, 20.5);
             // The header row is tinted last, over the grid lines, so it has to stay translucent
             // to let them show through.
             QColor head = ink.ink;
             head.setAlpha(120);
             p.setPen(Qt::NoPen);
             p.setBrush(head);
             p.drawRect(QRectF(3, 3.5, 18, 5));
         }},
        {QStringLiteral("decimal"), [](QPainter& p, const GlyphInk& ink) {
             p.setPen(Stroke(ink, 0.8));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QRectF(2.5, 7, 5, 10));
             // Dot restores the painter, so the two ellipses after it still get the outline pen
             // and no fill. Together they read as 0.00.
             Dot(p, ink.ink, 10, 16, 1.3);
             p.drawEllipse(QRectF(12.3, 7, 4.3, 10));
             p.drawEllipse(QRectF(18.2, 7, 4.3, 10));
         }},
        {QStringLiteral("list"), [](QPainter& p, const GlyphInk& ink) {
             // Rows lie at y 5, 9.7, 14.4 and 19.1, with lines ending alternately at x 20 and 16.
             for (int i = 0; i < 4; ++i) {
                 const qreal y = 5 + i * 4.7;
                 Dot(p, ink.ink, 4.5, y, 1.3);
                 p.setPen(Stroke(ink, 0.8));
                 Line(p, 8, y, i % 2 ? 16 : 20, y);
             }
         }},
        {QStringLiteral("layer"), [](QPainter& p, const GlyphInk& ink) {
             p.setPen(Stroke(ink, 0.8));
             // Draws one sheet with its top corner at y; the sheet is 9 units high. The calls
             // below go from the lowest sheet to the highest, and because each is filled, it
             // covers the part of the sheet beneath it. Reversing them would put the lowest sheet
             // on top.
             auto rhomb = [&](qreal y, bool fill) {
                 const QPainterPath r = PathThrough({{12, y}, {21, y + 4.5}, {12, y + 9}, {3, y + 4.5}}, true);
                 p.setBrush(fill ? QBrush(ink.accent) : QBrush(ink.ground));
                 p.drawPath(r);
             };
             rhomb(11, false);
             rhomb(7.5, false);
             rhomb(3.5, true);
         }},
        {QStringLiteral("clear-all"), [](QPainter& p, const GlyphInk& ink) {
             p.setPen(Stroke(ink, 0.85));
             p.setBrush(Qt::NoBrush);
             const QPainterPath eraser = PathThrough({{3.5, 15}, {12.5, 6}, {19.5, 13}, {12, 20.5}, {9, 20.5}}, true);
             p.drawPath(eraser);
             QColor tip = ink.accent;
             p.setBrush(tip);
             // The band lies exactly on the outline of the eraser: three corners are shared, (8,
             // 10.5) is the middle of the upper left edge and (15, 17.5) lies on the lower right
             // one. If the eraser's shape changes, these points have to move too.
             const QPainterPath band = PathThrough({{3.5, 15}, {8, 10.5}, {15, 17.5}, {12, 20.5}, {9, 20.5}}, true);
             p.drawPath(band);
             Line(p, 13.5, 20.5, 21, 20.5);
         }},
        {QStringLiteral("lock"), [](QPainter& p, const GlyphInk& ink) { Padlock(p, ink, true, false); }},
        {QStringLiteral("lock-open"), [](QPainter& p, const GlyphInk& ink) { Padlock(p, ink, false, false); }},
        {QStringLiteral("lock-closed"), [](QPainter& p, const GlyphInk& ink) { Padlock(p, ink, true, true); }},
        {QStringLiteral("ruler"), [](QPainter& p, const GlyphInk& ink) {
             p.setPen(Stroke(ink, 0.85));
             Line(p, 2.5, 12, 21.5, 12);
             Line(p, 12, 2.5, 12, 21.5);
             p.setPen(Stroke(ink, 0.6));
             // Ticks at distances 2.3, 4.6, 6.9 and 9.2 on both sides of the centre along both
             // axes. The count starts at 1 because the centre has its own dot; the last ticks, at
             // 2.8 and 21.2, still lie on the axes, which run from 2.5 to 21.5.
             for (int i = 1; i <= 4; ++i) {
                 const qreal d = i * 2.3;
                 Line(p, 12 - d, 10.5, 12 - d, 13.5);
                 Line(p, 12 + d, 10.5, 12 + d, 13.5);
                 Line(p, 10.5, 12 - d, 13.5, 12 - d);
                 Line(p, 10.5, 12 + d, 13.5, 12 + d);
             }
             Dot(p, ink.accent, 12, 12, 1.6);
         }},
        {QStringLiteral("select"), [](QPainter& p, const GlyphInk& ink) {
             const QPainterPath a =
                 PathThrough({{6, 2.5}, {6, 19}, {10, 15.2}, {12.8, 21.2}, {15.6, 20}, {12.8, 14}, {18, 14}}, true);
             QPen pen(ink.ink, 1.4);
             pen.setJoinStyle(Qt::RoundJoin);
             p.setPen(pen);
             // Filled with the ground colour, so the pointer appears as an outline that also
             // covers whatever is behind it.
             p.setBrush(ink.ground);
             p.drawPath(a);
         }},
        {QStringLiteral("line"), [](QPainter& p, const GlyphInk& ink) {
             p.setPen(Stroke(ink, 0.85));
             Line(p, 5, 19, 19, 5);
             // Without a pen the end squares are exactly 4 units wide. Each is centred on an end
             // of the line: the one at (3, 17) has its middle at (5, 19).
             p.setPen(Qt::NoPen);
             p.setBrush(ink.accent);
             p.drawRect(QRectF(3, 17, 4, 4));
             p.drawRect(QRectF(17, 3, 4, 4));
         }},
        {QStringLiteral("parallel"), [](QPainter& p, const GlyphInk& ink) {
             p.setPen(Stroke(ink, 0.85));
             Line(p, 3, 15, 15, 3);
             Line(p, 9, 21, 21, 9);
             p.setPen(Stroke(ink, 0.5));
             Line(p, 8.2, 10.2, 13.8, 15.8);
             // 0.7071 is 1 divided by the square root of 2, which makes the diagonal direction a
             // unit vector as ArrowHead expects. The heads point away from each other, at right
             // angles to the two lines.
             ArrowHead(p, ink.accent, QPointF(7.4, 9.4), QPointF(-0.7071, -0.7071), 2.8, 1.9);
             ArrowHead(p, ink.accent, QPointF(14.6, 16.6), QPointF(0.7071, 0.7071), 2.8, 1.9);
         }},
        {QStringLiteral("perpendicular"), [](QPainter& p, const GlyphInk& ink) {
             p.setPen(Stroke(ink, 0.85));
             Line(p, 3, 19.5, 21, 19.5);
             Line(p, 12, 19.5, 12, 3.5);
             p.setPen(Stroke(ink, 0.55));
             p.setBrush(Qt::NoBrush);
             // The square's lower left corner is the foot of the upright at (12, 19.5), which
             // makes it the sign for a right angle.
             p.drawRect(QRectF(12, 15, 4.5, 4.5));
             Dot(p, ink.accent, 12, 3.5, 1.6);
         }},
        {QStringLiteral("rectangle"), [](QPainter& p, const GlyphInk& ink) {
             p.setPen(Stroke(ink, 0.85));
             p.setBrush(Qt::NoBrush);
             p.drawRect(QRectF(4, 6, 16, 12));
             p.setPen(Qt::NoPen);
             p.setBrush(ink.accent);
             for (const QPointF& c : {QPointF(4, 6), QPointF(20, 6), QPointF(4, 18), QPointF(20, 18)})
                 p.drawRect(QRectF(c.x() - 1.6, c.y() - 1.6, 3.2, 3.2));
         }},
        {QStringLiteral("circle-2pt"), [](QPainter& p, const GlyphInk& ink) {
             MeasuredCircle(p, ink);
             PickedSpan(p, ink, QPointF(12, 12), QPointF(18, 6));
         }},
        {QStringLiteral("circle-3pt"), [](QPainter& p, const GlyphInk& ink) {
             MeasuredCircle(p, ink);
             // Places the points on the circle by angle, with the radius that MeasuredCircle uses.
             // 100 degrees gives about (10.5, 3.6), slightly left of the top.
             for (qreal a : {100.0, 215.0, 330.0}) {
                 const qreal r = qDegreesToRadians(a);
                 Dot(p, ink.accent, 12 + 8.5 * std::cos(r), 12 - 8.5 * std::sin(r), 1.8);
             }
         }},
        {QStringLiteral("circle-diameter"), [](QPainter& p, const GlyphInk& ink) {
             MeasuredCircle(p, ink);
             // The two points lie opposite each other through the centre (12, 12), so the line is
             // a diameter, about 16.97 units long against the circle's 17.
             PickedSpan(p, ink, QPointF(6, 18), QPointF(18, 6));
         }},
        {QStringLiteral("circle-concentric"), [](QPainter& p, const GlyphInk& ink) {
             p.setPen(Stroke(ink, 0.85));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QPointF(12, 12), 9, 9);
             p.drawEllipse(QPointF(12, 12), 4.8, 4.8);
             Dot(p, ink.accent, 12, 12, 1.6);
         }},
        {QStringLiteral("polyline"), [](QPainter& p, const GlyphInk& ink) {
             const QPointF pts[] = {{3.5, 18.5}, {8.5, 7}, {14, 15}, {20.5, 5}};
             p.setPen(Stroke(ink, 0.85));
             p.setBrush(Qt::NoBrush);
             // The count has to match the length of the array; it is not derived from it.
             p.drawPolyline(pts, 4);
             for (const QPointF& c : pts) Dot(p, ink.accent, c.x(), c.y(), 1.8);
         }},
        {QStringLiteral("polygon"), [](QPainter& p, const GlyphInk& ink) {
             const QPointF pts[] = {{12, 3}, {20.5, 9.5}, {17, 20}, {6.5, 20}, {3.5, 9.5}};
             p.setPen(Stroke(ink, 0.85));
             p.setBrush(Qt::NoBrush);
             p.drawPolygon(pts, 5);
             for (const QPointF& c : pts) Dot(p, ink.accent, c.x(), c.y(), 1.7);
         }},
        {QStringLiteral("arc"), [](QPainter& p, const GlyphInk& ink) {
             const QRectF circle(3.5, 6, 17, 17);
             QPainterPath a;
             // From 165 degrees clockwise over the top to 15 degrees. The rectangle gives a circle
             // around (12, 14.5) with radius 8.5, and that centre is marked by the small dot at
             // the end.
             a.arcMoveTo(circle, 165);
             a.arcTo(circle, 165, -150);
             p.setPen(Stroke(ink, 0.85));
             p.setBrush(Qt::NoBrush);
             p.drawPath(a);
             // The end points are read back from the path, so the dots stay on the ends when the
             // angles or the circle change.
             const QPointF s = a.pointAtPercent(0), e = a.pointAtPercent(1);
             Dot(p, ink.accent, s.x(), s.y(), 1.8);
             Dot(p, ink.accent, e.x(), e.y(), 1.8);
             Dot(p, ink.ink, 12, 14.5, 1.0);
         }},
        {QStringLiteral("angle"), [](QPainter& p, const GlyphInk& ink) {
             p.setPen(Stroke(ink, 0.85));
             Line(p, 4, 19.5, 21, 19.5);
             Line(p, 4, 19.5, 16, 4);
             QPainterPath a;
             // A circle of radius 8 around the vertex (4, 19.5). The sweep of 52 degrees fits the
             // slanted leg, which rises 15.5 over 12 units, about 52.3 degrees; moving that leg
             // calls for a new sweep.
             const QRectF circle(4 - 8, 19.5 - 8, 16, 16);
             a.arcMoveTo(circle, 0);
             a.arcTo(circle, 0, 52);
             p.setPen(QPen(ink.accent, 1.4));
             p.setBrush(Qt::NoBrush);
             p.drawPath(a);
         }},
        {QStringLiteral("count"), [](QPainter& p, const GlyphInk& ink) {
             Dot(p, ink.ink, 6.5, 6.5, 2.3);
             Dot(p, ink.ink, 17, 7.5, 2.3);
             Dot(p, ink.ink, 7.5, 17, 2.3);
             // The accent plus takes the fourth place in the pattern of dots, as the next item to
             // be added.
             p.setPen(QPen(ink.accent, 2.0, Qt::SolidLine, Qt::RoundCap));
             Line(p, 17, 13.5, 17, 20.5);
             Line(p, 13.5, 17, 20.5, 17);
         }},
        {QStringLiteral("annotate"), [](QPainter& p, const GlyphInk& ink) {
             QPainterPath bubble;
             bubble.addRoundedRect(QRectF(2.5, 3.5, 19, 12.5), 2.5, 2.5);
             const QPainterPath tail = PathThrough({{7, 15}, {6, 21}, {12, 15}}, true);
             p.setPen(Stroke(ink, 0.8));
             p.setBrush(ink.ground);
             // Uniting the shapes removes the edge between bubble and tail. The tail starts at y
             // 15, one unit inside the bubble, whose bottom is at y 16, so that the two overlap
             // and merge into one outline.
             p.drawPath(bubble.united(tail));
             p.setPen(Stroke(ink, 0.6));
             Line(p, 6.5, 7.8, 17.5, 7.8);
             Line(p, 6.5, 11.5, 14, 11.5);
         }},
        {QStringLiteral("remove-item"), [](QPainter& p, const GlyphInk& ink) {
             QPen dash = Stroke(ink, 0.5);
             dash.setDashPattern({2, 2});
             p.setPen(dash);
             p.setBrush(Qt::NoBrush);
             p.drawRect(QRectF(3.5, 3.5, 17, 17));
             // The cross has a fixed width of 2.4 and a solid line. The new pen also ends the dash
             // pattern, which would otherwise break up the strokes.
             p.setPen(QPen(ink.accent, 2.4, Qt::SolidLine, Qt::RoundCap));
             Line(p, 7.5, 7.5, 16.5, 16.5);
             Line(p, 16.5, 7.5, 7.5, 16.5);
         }},
        // Window chrome
        {QStringLiteral("minimize"), [](QPainter& p, const GlyphInk& ink) {
             p.setPen(Stroke(ink));
             Line(p, 6, 17, 18, 17);
         }},
        {QStringLiteral("maximize"), [](QPainter& p, const GlyphInk& ink) {
             p.setPen(Stroke(ink));
             p.setBrush(Qt::NoBrush);
             p.drawRect(QRectF(5.5, 5.5, 13, 13));
         }},
        {QStringLiteral("restore"), [](QPainter& p, const GlyphInk& ink) {
             p.setPen(Stroke(ink));
             p.setBrush(Qt::NoBrush);
             // The rear window is as large as the front one, 11 x 11, but only its visible edges
             // are drawn: the path begins on the front window's top edge and ends on its right
             // edge. No ground fill is needed to hide the rest.
             const QPainterPath back = PathThrough({{8.5, 8.5}, {8.5, 4.5}, {19.5, 4.5}, {19.5, 15.5}, {15.5, 15.5}});
             p.drawPath(back);
             p.drawRect(QRectF(4.5, 8.5, 11, 11));
         }},
        {QStringLiteral("close"), [](QPainter& p, const GlyphInk& ink) {
             p.setPen(Stroke(ink));
             Line(p, 6, 6, 18, 18);
             Line(p, 18, 6, 6, 18);
         }},
        {QStringLiteral("chevron-up"), [](QPainter& p, const GlyphInk& ink) {
             p.setPen(Stroke(ink, 1.2));
             p.setBrush(Qt::NoBrush);
             const QPointF pts[] = {{6, 15}, {12, 9}, {18, 15}};
             p.drawPolyline(pts, 3);
         }},
        {QStringLiteral("chevron-down"), [](QPainter& p, const GlyphInk& ink) {
             p.setPen(Stroke(ink, 1.2));
             p.setBrush(Qt::NoBrush);
             const QPointF pts[] = {{6, 9}, {12, 15}, {18, 9}};
             p.drawPolyline(pts, 3);
         }},
        {QStringLiteral("double-chevron-up"), [](QPainter& p, const GlyphInk& ink) {
             p.setPen(Stroke(ink));
             p.setBrush(Qt::NoBrush);
             const QPointF a[] = {{6, 12}, {12, 6}, {18, 12}};
             // The same chevron as a, moved down by 6.5 units.
             const QPointF b[] = {{6, 18.5}, {12, 12.5}, {18, 18.5}};
             p.drawPolyline(a, 3);
             p.drawPolyline(b, 3);
         }},
        {QStringLiteral("tick"), [](QPainter& p, const GlyphInk& ink) {
             p.setPen(Stroke(ink, 1.2));
             p.setBrush(Qt::NoBrush);
             const QPointF pts[] = {{5.5, 12.5}, {10, 17}, {18.5, 7.5}};
             p.drawPolyline(pts, 3);
         }},
        {QStringLiteral("picture"), [](QPainter& p, const GlyphInk& ink) { Picture(p, ink, QRectF(3, 5, 18, 14)); }},
    };
    return glyphs;
}

} // namespace

// The first point has to be a moveTo, since a new path would otherwise begin at (0, 0). With
// closed set, the last point is joined to the first and the corner there gets a line join instead
// of two caps. An empty list gives an empty path.
QPainterPath PathThrough(std::initializer_list<QPointF> points, bool closed)
{
    QPainterPath path;
    bool first = true;
    for (const QPointF& p : points) {
        if (first) path.moveTo(p);
        else path.lineTo(p);
        first = false;
    }
    if (closed) path.closeSubpath();
    return path;
}

// Returns false for a name that is not in the table and leaves the painter untouched, so the
// caller can react. The name has to match exactly, including upper and lower case.
bool DrawGlyph(QPainter& painter, const QString& name, const QRectF& box, const GlyphInk& ink)
{
    const auto& glyphs = Glyphs();
    const auto it = glyphs.find(name);
    if (it == glyphs.end()) return false;
    // The shorter side decides, so a glyph is never distorted and stays centred in an oblong box.
    // A box of 40 x 30 at (10, 20) gives side 30, an origin at (15, 20) and a scale of 1.25; the
    // grid's middle (12, 12) then lands on (30, 35), the middle of the box.
    const qreal side = std::min(box.width(), box.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Has to come before the scaling: the offset is in the box's units, and after scale it would
    // be multiplied by side / 24.
    painter.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    painter.scale(side / 24.0, side / 24.0);
    it->second(painter, ink);
    // Takes back the transform and the antialiasing along with any pen or brush the glyph has left
    // set, so the caller finds the painter as it was.
    painter.restore();
    return true;
}
