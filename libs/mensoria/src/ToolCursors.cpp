// Drawing of the tool cursors.
#include "ToolCursors.h"

#include "MeasureDraw.h"
#include "MeasureItem.h"
#include "platform/MeasureLibrary.h"
#include "platform/WindowRegistry.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>

namespace mensoria {

namespace {

// Paints a small pixmap for each tool command and keeps the resulting cursors in a map. Build
// fills the map once, with Make drawing the cross-hair and Glyph the picture beside it. For looks
// a command up and falls back to the arrow, and Release empties the map, after which Build can run
// again. Nothing here locks, so the owner has to serialise the calls.
constexpr int kSize = 32;
constexpr int kHot = 8; // the cross-hair's centre

// Draws into a white box whose corner (16, 16) is just past the cross-hair, which spans 0 to 16.
// The box centre c is (23.5, 23.5). A command without a case gets the empty box.
void Glyph(QPainter& p, UINT command)
{
    const QRectF box(16, 16, 15, 15);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawRect(box);
    p.setBrush(Qt::NoBrush);
    const QPointF c = box.center();
    switch (command) {
    case MEASURE_CMD_LINE: p.drawLine(QPointF(18, 29), QPointF(29, 18)); break;
    case MEASURE_CMD_RECTANGLE: p.drawRect(QRectF(18, 20, 11, 8)); break;
    case MEASURE_CMD_CIRCLE_2POINT:
        p.drawEllipse(c, 5, 5);
        p.drawPoint(c);
        break;
    // The three 2-pixel squares sit on the circle of radius 5 at its left, right and top; the left
    // one is centred on (18.5, 23.5).
    case MEASURE_CMD_CIRCLE_3POINT:
        p.drawEllipse(c, 5, 5);
        p.drawRect(QRectF(c.x() - 6, c.y() - 1, 2, 2));
        p.drawRect(QRectF(c.x() + 4, c.y() - 1, 2, 2));
        p.drawRect(QRectF(c.x() - 1, c.y() - 6, 2, 2));
        break;
    case MEASURE_CMD_CIRCLE_DIAMETER:
        p.drawEllipse(c, 5, 5);
        p.drawLine(c - QPointF(5, 0), c + QPointF(5, 0));
        break;
    case MEASURE_CMD_CIRCLE_CONCENTRIC:
        p.drawEllipse(c, 2.5, 2.5);
        p.drawEllipse(c, 5.5, 5.5);
        break;
    case MEASURE_CMD_POLYGON: {
        const QPointF pts[] = {{19, 27}, {18, 21}, {24, 18}, {29, 22}, {27, 28}};
        p.drawPolygon(pts, 5);
        break;
    }
    case MEASURE_CMD_POLYLINE: {
        const QPointF pts[] = {{18, 28}, {21, 20}, {25, 26}, {29, 18}};
        p.drawPolyline(pts, 4);
        break;
    }
    case MEASURE_CMD_ANGLE: {
        const QPointF pts[] = {{29, 28}, {18, 28}, {26, 18}};
        p.drawPolyline(pts, 3);
        break;
    }
    // Qt counts arc angles in sixteenths of a degree, so 180 * 16 is the upper half of the
    // ellipse.
    case MEASURE_CMD_ARC: p.drawArc(QRectF(18, 19, 11, 14), 0, 180 * 16); break;
    case MEASURE_CMD_PARALLEL:
        p.drawLine(QPointF(18, 21), QPointF(29, 21));
        p.drawLine(QPointF(18, 27), QPointF(29, 27));
        break;
    case MEASURE_CMD_PERPENDICULAR:
        p.drawLine(QPointF(18, 28), QPointF(29, 28));
        p.drawLine(QPointF(23.5, 28), QPointF(23.5, 18));
        break;
    case MEASURE_CMD_COUNT:
        p.drawLine(QPointF(19, 21), QPointF(23, 21));
        p.drawLine(QPointF(21, 19), QPointF(21, 23));
        p.drawLine(QPointF(24, 26), QPointF(28, 26));
        p.drawLine(QPointF(26, 24), QPointF(26, 28));
        break;
    case MEASURE_CMD_ANNOTATE: {
        const QPointF pts[] = {{19, 29}, {23.5, 18}, {28, 29}};
        p.drawPolyline(pts, 3);
        p.drawLine(QPointF(21, 25), QPointF(26, 25));
        break;
    }
    case MEASURE_CMD_CLASS_COUNT:
        p.setBrush(ClassColor(0));
        p.drawEllipse(c, 4, 4);
        break;
    case MEASURE_CMD_DELETE:
        p.drawLine(QPointF(19, 19), QPointF(28, 28));
        p.drawLine(QPointF(28, 19), QPointF(19, 28));
        break;
    default: break;
    }
}

QCursor Make(UINT command)
{
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    // A white halo keeps the cross-hair visible on dark and light pictures alike.
    p.setPen(QPen(Qt::white, 3));
    p.drawLine(kHot, 0, kHot, 2 * kHot);
    p.drawLine(0, kHot, 2 * kHot, kHot);
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(kHot, 0, kHot, 2 * kHot);
    p.drawLine(0, kHot, 2 * kHot, kHot);
    Glyph(p, command);
    // Painting must end before the pixmap is handed to the cursor.
    p.end();
    return QCursor(pixmap, kHot, kHot);
}

} // namespace

void ToolCursors::Build()
{
    // Pixmaps need a running GUI application and its thread. When either is missing the map stays
    // empty, so a later call can still build it.
    if (IsBuilt() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || !IsGuiThread()) return;
    for (const KindInfo& k : AllKinds()) m_cursors[k.command] = Make(k.command);
    m_cursors[MEASURE_CMD_DELETE] = Make(MEASURE_CMD_DELETE);
    m_cursors[MEASURE_CMD_SELECT] = QCursor(Qt::ArrowCursor);
}

void ToolCursors::Release()
{
    m_cursors.clear();
}

QCursor ToolCursors::For(UINT command) const
{
    // A lookup with find adds no entry; an added one would make IsBuilt() true and block Build().
    const auto it = m_cursors.find(command);
    return it == m_cursors.end() ? QCursor(Qt::ArrowCursor) : it->second;
}

} // namespace mensoria
