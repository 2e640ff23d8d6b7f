// The measurement object's state and its mouse tools:
//  - drag tools (line, rectangle, circle by centre or diameter, annotation): press,
//    drag, release;
//  - click tools (3-point circle, angle, arc): three clicks; a click that would make
//    no shape (three points on a line) is ignored;
//  - open tools (polygon, polyline, concentric circles, count): clicks until a
//    double-click;
//  - parallel and perpendicular: a dragged line, then a click;
//  - class count: each click a mark of the current class; a double-click ends
//    counting;
//  - select moves an item or one of its points; delete removes the item clicked.
#include "MeasureState.h"

#include <algorithm>

namespace mensoria {

MeasureState::MeasureState()
{
    // One name per class, in index order; the names count from 1 while the class indexes start at
    // 0.
    for (int i = 0; i < MEASURE_COUNTER_CLASSES; ++i) counterNames.push_back(QStringLiteral("Class %1").arg(i + 1));
}

LabelFormat MeasureState::Format() const
{
    // A copy of the calibration as it is now; later changes to the calibration do not reach it.
    return LabelFormat{calibration.perPixel, calibration.unit, calibration.decimals};
}

// The selection is kept as indexes, which outlive a reallocation of the item list. The pointer
// returned does not, so fetch it again after items are added or removed. Indexes out of range give
// null.
MeasureItem* MeasureState::Selected()
{
    if (selLayer < 0 || selLayer >= static_cast<int>(set.layers.size())) return nullptr;
    auto& items = set.layers[selLayer].items;
    if (selIndex < 0 || selIndex >= static_cast<int>(items.size())) return nullptr;
    return &items[selIndex];
}

MeasureItem* MeasureState::OpenCount()
{
    if (openCountLayer < 0 || openCountLayer >= static_cast<int>(set.layers.size())) return nullptr;
    auto& items = set.layers[openCountLayer].items;
    if (openCountIndex < 0 || openCountIndex >= static_cast<int>(items.size())) return nullptr;
    MeasureItem& item = items[openCountIndex];
    // The kind is checked as well, since after a change to the list the index could lead to some
    // other item, which must not get counting points.
    return item.kind == ItemKind::Count ? &item : nullptr;
}

void MeasureState::ClearSelection()
{
    // The open count is remembered by index too, so it is given up along with the selection.
    CloseCount();
    selLayer = -1;
    selIndex = -1;
    drag = DragMode::None;
    dragVertex = -1;
}

MeasureLayer& MeasureState::DrawingLayer()
{
    // Drawing needs a layer to go to, so the first item creates one. It also keeps the clamp below
    // valid, whose upper bound would be -1 for an empty list.
    if (set.layers.empty()) {
        set.layers.push_back(MeasureLayer{QStringLiteral("Background"), true, {}});
        set.current = 0;
    }
    set.current = std::clamp(set.current, 0, static_cast<int>(set.layers.size()) - 1);
    return set.layers[set.current];
}

QPointF MeasureState::ToImage(POINT point) const
{
    // The mouse position is in whole pixels; dividing as double keeps the fraction: 7 at scale 2
    // is 3.5.
    return QPointF(point.x / static_cast<double>(scale), point.y / static_cast<double>(scale));
}

bool MeasureState::HitTest(QPointF p, int& layer, int& index) const
{
    const double tolerance = Tolerance();
    // Goes from the last layer and item to the first, and takes the first outline within
    // tolerance, not the nearest. Hidden layers cannot be hit. On a miss layer and index keep the
    // caller's values.
    for (int l = static_cast<int>(set.layers.size()) - 1; l >= 0; --l) {
        const MeasureLayer& ml = set.layers[l];
        if (!ml.visible) continue;
        for (int i = static_cast<int>(ml.items.size()) - 1; i >= 0; --i) {
            if (OutlineDistance(ml.items[i], p) <= tolerance) {
                layer = l;
                index = i;
                return true;
            }
        }
    }
    return false;
}

std::vector<int> MeasureState::CountsPerClass() const
{
    // Classes without marks stay at 0. Hidden layers are counted too, and marks whose class index
    // is out of range are left out, as they would write past the table.
    std::vector<int> counts(MEASURE_COUNTER_CLASSES, 0);
    for (const MeasureLayer& layer : set.layers)
        for (const MeasureItem& item : layer.items)
            if (item.kind == ItemKind::ClassMark && item.classIndex >= 0 && item.classIndex < MEASURE_COUNTER_CLASSES)
                ++counts[item.classIndex];
    return counts;
}

MeasureEffects MeasureState::Effects() const
{
    MeasureEffects fx;
    // After the release the window handles are left at their defaults.
    if (!released) {
        fx.window = window;
        fx.counterWindow = counterWindow;
    }
    return fx;
}

void MeasureState::ShowToolCursor(MeasureEffects& fx) const
{
    // Without built cursors fx stays as it is and asks for no cursor change.
    if (!cursors.IsBuilt()) return;
    fx.cursor = true;
    fx.cursorShape = cursors.For(tool);
}

// Ends whatever the old tool had under way before the new one takes over: an open count is closed,
// and a pending polygon, polyline or set of rings is kept if it is complete.
void MeasureState::SwitchTool(UINT command, MeasureEffects& fx)
{
    CloseCount();
    FinishPending(fx);
    tool = command;
    pressed = false;
    drag = DragMode::None;
    ShowToolCursor(fx);
    Repaint(fx);
}

void MeasureState::FinishPending(MeasureEffects& fx)
{
    if (!pending) return;
    MeasureItem item = std::move(*pending);
    pending.reset();
    pendingLineDone = false;
    Repaint(fx);
    const KindInfo& info = Info(item.kind);
    // Shapes with a fixed number of points are committed as soon as they are complete, so one that
    // is still pending is dropped.
    if (info.style != InputStyle::OpenClicks) return; // a shape still short of its points
    // After three clicks a polygon holds four points, the last only tracking the mouse; without it
    // the three clicked ones remain.
    if (item.kind != ItemKind::Count && !item.points.empty()) item.points.pop_back(); // the point following the mouse
    if (!IsComplete(item)) return;
    // Added directly and not through Commit, which may call SwitchTool and so come back here.
    DrawingLayer().items.push_back(std::move(item));
}

void MeasureState::Commit(MeasureItem item, MeasureEffects& fx)
{
    // Read before the item is moved away below.
    const bool counting = item.kind == ItemKind::ClassMark;
    item.Touch();
    DrawingLayer().items.push_back(std::move(item));
    Repaint(fx);
    // Class marks come in series, so the tool stays for them; other items hand over to select
    // unless keep is set.
    if (!counting && !keep) SwitchTool(MEASURE_CMD_SELECT, fx);
}

bool MeasureState::RepeatsLastPoint(const MeasureItem& item, QPointF p) const
{
    const auto& pts = item.points;
    // The last point is the one following the mouse, so p is compared with the one before it.
    // Multiplying by scale turns the distance into drawing pixels, the unit of the limit.
    return pts.size() >= 2 && Distance(pts[pts.size() - 2], p) * scale < kMinDragPixels;
}

void MeasureState::Down(QPointF p, MeasureEffects& fx)
{
    if (tool == MEASURE_CMD_SELECT) {
        const double tolerance = Tolerance();
        pressed = true;
        dragLast = p;
        // Points of the selected item come first, so they can be grabbed even where another item
        // would win the hit test.
        if (MeasureItem* s = Selected()) {
            const int v = NearestVertex(*s, p, tolerance);
            if (v >= 0) {
                drag = DragMode::Vertex;
                dragVertex = v;
                Repaint(fx);
                return;
            }
        }
        int layer = -1;
        int index = -1;
        if (HitTest(p, layer, index)) {
            selLayer = layer;
            selIndex = index;
            // A press near a point of the newly hit item drags that point at once; elsewhere on
            // the outline it drags the whole item.
            dragVertex = NearestVertex(set.layers[layer].items[index], p, tolerance);
            drag = dragVertex >= 0 ? DragMode::Vertex : DragMode::Item;
        } else {
            ClearSelection();
        }
        Repaint(fx);
        return;
    }
    if (tool == MEASURE_CMD_DELETE) {
        int layer = -1;
        int index = -1;
        if (!HitTest(p, layer, index)) return;
        auto& items = set.layers[layer].items;
        // Has to be read before the erase, after which the index leads to another item or past the
        // end.
        const bool mark = items[index].kind == ItemKind::ClassMark;
        items.erase(items.begin() + index);
        // The items behind the erased one move up by one, so a selection in this layer could now
        // mean a different item.
        if (selLayer == layer) ClearSelection();
        if (mark) NotifyCount(fx, 1);
        Repaint(fx);
        return;
    }
    const auto kind = KindOfCommand(tool);
    if (!kind) return;
    const KindInfo& info = Info(*kind);
    switch (info.style) {
    case InputStyle::Drag:
        // The first point stays where the mouse went down; the second follows it.
        pending = NewItem(*kind, {p, p});
        pressed = true;
        break;
    case InputStyle::Clicks:
        if (!pending) {
            // One point is fixed and one follows the mouse. With three points needed, the second
            // click fixes the second and adds a third, and the third click completes the shape.
            pending = NewItem(*kind, {p, p});
            break;
        }
        pending->points.back() = p;
        if (RepeatsLastPoint(*pending, p)) break;
        if (static_cast<int>(pending->points.size()) < info.maxPoints) {
            pending->points.push_back(p);
        } else if (IsComplete(*pending)) {
            // Taken out and reset before Commit, which may switch tools and would otherwise meet a
            // pending item again.
            MeasureItem item = std::move(*pending);
            pending.reset();
            Commit(std::move(item), fx);
        }
        break;
    case InputStyle::OpenClicks:
        if (*kind == ItemKind::Count) {
            // A count lives in its layer from the first click on and is never pending; further
            // clicks append to it.
            if (MeasureItem* open = OpenCount()) {
                open->points.push_back(p);
                // The label shows the number of points, so it has to be rebuilt.
                open->Touch();
            } else {
                MeasureItem item = NewItem(*kind, {p});
                item.Touch();
                MeasureLayer& layer = DrawingLayer();
                layer.items.push_back(std::move(item));
                // Read only after DrawingLayer, which may create a layer or correct the current
                // index.
                openCountLayer = set.current;
                openCountIndex = static_cast<int>(layer.items.size()) - 1;
            }
        } else if (!pending) {
            pending = NewItem(*kind, {p, p});
        } else {
            pending->points.back() = p;
            // A click on the spot of the previous one adds no vertex; the last point just goes on
            // following the mouse.
            if (!RepeatsLastPoint(*pending, p)) pending->points.push_back(p);
        }
        break;
    case InputStyle::LineThenClick:
        if (!pending) {
            pending = NewItem(*kind, {p, p});
            pendingLineDone = false;
            pressed = true;
        } else if (pendingLineDone) {
            pending->points.back() = p;
            // If the shape is not sound the item stays pending and a later click can finish it.
            if (IsComplete(*pending)) {
                MeasureItem item = std::move(*pending);
                pending.reset();
                pendingLineDone = false;
                Commit(std::move(item), fx);
            }
        }
        break;
    case InputStyle::Instant: {
        Commit(NewItem(ItemKind::ClassMark, {p}, counterClass), fx);
        NotifyCount(fx, 1);
        break;
    }
    }
    Repaint(fx);
}

void MeasureState::Move(QPointF p, MeasureEffects& fx)
{
    if (tool == MEASURE_CMD_SELECT) {
        if (!pressed || drag == DragMode::None) return;
        MeasureItem* item = Selected();
        if (!item) return;
        // The step since the last event, not since the press: the points were already moved by the
        // earlier steps.
        const QPointF delta = p - dragLast;
        dragLast = p;
        if (drag == DragMode::Vertex && dragVertex >= 0 && dragVertex < static_cast<int>(item->points.size())) {
            item->points[dragVertex] += delta;
        } else {
            for (QPointF& q : item->points) q += delta;
        }
        item->Touch();
        Repaint(fx);
        return;
    }
    if (!pending) return;
    switch (Info(pending->kind).style) {
    case InputStyle::Drag:
        if (!pressed) return;
        pending->points[1] = p;
        break;
    case InputStyle::Clicks: pending->points.back() = p; break;
    case InputStyle::OpenClicks:
        if (pending->kind == ItemKind::Count) return;
        pending->points.back() = p;
        break;
    case InputStyle::LineThenClick:
        // Once the base line is done the third point follows the mouse; before that its second end
        // does, while the button is down.
        if (pendingLineDone) pending->points.back() = p;
        else if (pressed) pending->points[1] = p;
        else return;
        break;
    case InputStyle::Instant: return;
    }
    Repaint(fx);
}

std::optional<MeasureItem> MeasureState::Up(QPointF p, MeasureEffects& fx)
{
    // Remembered before the reset, so that a release without a press of this tool does nothing
    // below.
    const bool wasPressed = pressed;
    pressed = false;
    if (tool == MEASURE_CMD_SELECT) {
        drag = DragMode::None;
        return std::nullopt;
    }
    if (!pending || !wasPressed) return std::nullopt;
    const KindInfo& info = Info(pending->kind);
    // Measured in drawing pixels, so the same hand movement counts as a drag at every zoom.
    const bool dragged = Distance(pending->points[0], p) * scale >= kMinDragPixels;
    if (info.style == InputStyle::Drag) {
        MeasureItem item = std::move(*pending);
        pending.reset();
        Repaint(fx);
        // Too short a drag collapses to the first point. An annotation is then returned to the
        // caller instead of being committed, and no layer is changed; other kinds need a real drag
        // to be kept.
        item.points[1] = dragged ? p : item.points[0];
        // A click places an annotation's text at the point itself.
        if (item.kind == ItemKind::Annotate) return item;
        if (dragged && IsComplete(item)) Commit(std::move(item), fx);
        return std::nullopt;
    }
    if (info.style == InputStyle::LineThenClick && !pendingLineDone) {
        if (dragged) {
            pending->points[1] = p;
            // The base line is fixed now, and a third point starts to follow the mouse until the
            // next click places it.
            pending->points.push_back(p);
            pendingLineDone = true;
        } else {
            // A click without a drag gives no base line, so the item is dropped and the next press
            // starts afresh.
            pending.reset();
        }
        Repaint(fx);
    }
    return std::nullopt;
}

void MeasureState::DoubleClick(QPointF p, MeasureEffects& fx)
{
    const auto kind = KindOfCommand(tool);
    if (kind && *kind == ItemKind::ClassMark) {
        // The first click of the double-click placed its mark already.
        NotifyCount(fx, 0);
        SwitchTool(MEASURE_CMD_SELECT, fx);
        return;
    }
    if (!kind || Info(*kind).style != InputStyle::OpenClicks) {
        // A quick second click of any other tool is a click.
        Down(p, fx);
        return;
    }
    if (*kind == ItemKind::Count) {
        // The first click of the double-click placed the last point: counting ends.
        const bool counted = OpenCount() != nullptr;
        CloseCount();
        Repaint(fx);
        // With keep set the tool stays, and as the count is closed the next click starts a new
        // item.
        if (counted && !keep) SwitchTool(MEASURE_CMD_SELECT, fx);
        return;
    }
    if (!pending) return;
    MeasureItem item = std::move(*pending);
    pending.reset();
    // The first click of the double-click has fixed the final vertex and added a point after it
    // for the mouse. A polygon clicked at A, B and C holds A, B, C and that extra point; it goes,
    // and three remain.
    if (item.kind != ItemKind::Count) item.points.pop_back();
    Repaint(fx);
    // Too few points or no extent: the item is dropped and the tool stays active.
    if (IsComplete(item)) Commit(std::move(item), fx);
}

} // namespace mensoria
