/*
 * Computes every rectangle from the input alone and touches no window. The splitter sizes come
 * first and hold in all modes; full screen then returns early, and otherwise the overlay places
 * follow from the image area and the tool column.
 */
#include "FrameLayout.h"

#include <algorithm>

namespace {

RECT At(int x, int y, int w, int h)
{
    return RECT{x, y, x + w, y + h};
}

} // namespace

RECT FullScreenRect(const RECT& frameWindow)
{
    return frameWindow;
}

int LeadingExtent(int inner, int gap, int trailing)
{
    // With an inner extent of 1000, a gap of 4 and a trailing pane of 164 the first pane gets 832;
    // an inner extent of 100 gives 0.
    return std::max(0, inner - gap - trailing);
}

FrameLayout ComputeFrameLayout(const FrameLayoutInput& in)
{
    FrameLayout out;
    RECT r = in.frameWindow;
    r.left += in.sizingFrame;
    r.top += in.sizingFrame;
    r.right -= in.sizingFrame;
    r.bottom -= in.sizingFrame;
    const int W = r.Width();
    const int H = r.Height();
    const int R = r.right;
    const int B = r.bottom;

    out.outerCol0 = kControlPaneWidth;
    out.outerCol1 = std::max(0, W - kControlPaneWidth);
    out.topRightCol1 = kImageToolColumnWidth;
    const int S = in.stripExpanded ? H : kThumbnailStripHeight;
    out.rightRow1 = S;

    // The splitter's client position becomes a screen position by adding the corner inside the
    // sizing frame.
    const int X0 = r.left + in.rightSplitterPos.x;
    const int Y0 = r.top + in.rightSplitterPos.y;

    if (in.fullScreen) {
        out.fullScreen = true;
        out.livePreview = FullScreenRect(in.frameWindow);
        out.liveOverlay = out.livePreview;
        return out;
    }

    out.leftBar = At(X0 - 1, Y0, 3, B - Y0);
    // Relative to the bar itself: a bar 800 high with S at 164 gives 666 to 784.
    out.leftBarInner = RECT{0, (B - Y0) - S + 30, 3, (B - Y0) - 16};
    out.stripBar = At(X0 - 1, in.imageArea.bottom, R - X0, 6);

    // The live area is the image view's pane; the live tool bar lies 1 pixel inside
    // each side of the tool-bar column.
    const RECT& area = in.imageArea;
    const int AW = std::max(0, area.Width());
    const int AH = std::max(0, area.Height());
    if (!in.comparisonMode) {
        out.comparisonPane = area;
        out.comparisonPaneMoved = true;
        out.livePreview = area;
        out.liveOverlay = area;
        out.multiImage = area;
        out.multiImageMoved = true;
    } else {
        // Both halves get the same width: 801 gives 400 each. multiImageMoved stays false here.
        const int half = AW / 2;
        out.livePreview = At(area.left, area.top, half, AH);
        out.liveOverlay = out.livePreview;
        out.comparisonPane = At(area.left + half, area.top, half, AH);
        out.comparisonPaneMoved = true;
    }
    out.liveToolBar = At(in.toolColumn.left + 1, area.top, std::max(0, in.toolColumn.Width() - 2), AH);
    // Half the area's width, centred, along its bottom edge: an area 800 wide gives a meter of 400
    // that starts 200 in.
    const int F = AW / 2;
    out.focusMeter = At(area.left + (AW - F) / 2, area.top + AH - 20, F, 20);
    return out;
}
