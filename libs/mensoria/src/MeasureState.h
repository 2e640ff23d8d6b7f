// The state of one measurement object, guarded by the object's lock, and what a
// locked step leaves to do after the lock is released (repaint, cursor, count
// notifications). The mouse tools work on it here.
#pragma once

#include "Calibration.h"
#include "LayerFile.h"
#include "MeasureItem.h"
#include "ToolCursors.h"
#include "platform/MeasureLibrary.h"

#include <QCursor>
#include <QPointF>
#include <optional>
#include <vector>

namespace mensoria {

// Hits are judged within this many drawing pixels.
constexpr double kHitPixels = 4.0;
// A drag shorter than this many drawing pixels is a click.
constexpr double kMinDragPixels = 2.0;

enum class DragMode { None, Item, Vertex };

struct MeasureEffects {
    bool repaint = false;
    bool cursor = false;
    QCursor cursorShape;
    std::vector<WPARAM> counterPosts;
    HWND window = nullptr;
    HWND counterWindow = nullptr;
};

struct MeasureState {
    HWND window = nullptr;
    HWND counterWindow = nullptr;
    bool released = false; // after ReleaseSingleton: no windows, no cursors
    float scale = 1.0f;
    UINT tool = MEASURE_CMD_SELECT;
    int keep = 1;
    bool scaleLine = false;

    // The item being drawn and, for a line-then-click tool, whether its line is done.
    std::optional<MeasureItem> pending;
    bool pendingLineDone = false;
    bool pressed = false; // the button went down on this tool and is not up yet

    // The count the count tool adds its points to: a finished item of the layers from
    // its first point on, so it is listed, saved and burnt in like any other item.
    // Closed by a double-click, a tool switch and every change of the layers.
    int openCountLayer = -1;
    int openCountIndex = -1;

    int selLayer = -1;
    int selIndex = -1;
    DragMode drag = DragMode::None;
    int dragVertex = -1;
    QPointF dragLast;

    LayerSet set;
    int counterClass = 0;
    std::vector<QString> counterNames;

    CalibrationStore calibration;
    std::uint64_t labelGeneration = 1;
    ToolCursors cursors;

    MeasureState();

    LabelFormat Format() const;
    // Every cached label is rebuilt at the next drawing.
    void RefreshLabels() { ++labelGeneration; }
    MeasureItem* Selected();
    // Also closes the open count: the layers are about to change.
    void ClearSelection();
    // The open count, or null when it is closed or no longer where it was.
    MeasureItem* OpenCount();
    void CloseCount() { openCountLayer = openCountIndex = -1; }
    // The current layer, made ("Background") when there is none.
    MeasureLayer& DrawingLayer();
    // Image pixels of a mouse point.
    QPointF ToImage(POINT point) const;
    double Tolerance() const { return kHitPixels / scale; }
    // Topmost item of a visible layer within tolerance of p.
    bool HitTest(QPointF p, int& layer, int& index) const;
    std::vector<int> CountsPerClass() const;

    // Effects bound to the current windows.
    MeasureEffects Effects() const;
    void Repaint(MeasureEffects& fx) const { fx.repaint = true; }
    void ShowToolCursor(MeasureEffects& fx) const;
    void NotifyCount(MeasureEffects& fx, WPARAM w) const { fx.counterPosts.push_back(w); }

    // Switches the tool, keeping an unfinished item that is complete enough.
    void SwitchTool(UINT command, MeasureEffects& fx);
    // Keeps the unfinished item when complete enough, else drops it.
    void FinishPending(MeasureEffects& fx);
    // Adds a finished item to the drawing layer; the select tool comes back unless
    // items are kept.
    void Commit(MeasureItem item, MeasureEffects& fx);

    // A click on the point clicked last (before the one following the mouse).
    bool RepeatsLastPoint(const MeasureItem& item, QPointF p) const;

    // Mouse steps. Up answers an annotation waiting for its text.
    void Down(QPointF p, MeasureEffects& fx);
    void Move(QPointF p, MeasureEffects& fx);
    std::optional<MeasureItem> Up(QPointF p, MeasureEffects& fx);
    void DoubleClick(QPointF p, MeasureEffects& fx);
};

} // namespace mensoria
