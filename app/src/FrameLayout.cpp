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
    out.topRightCol0 = std::max(0, (W - kControlPaneWidth) - kImageToolColumnWidth);
    out.topRightCol1 = kImageToolColumnWidth;
    const int S = in.stripExpanded ? H : kThumbnailStripHeight;
    const int T = std::max(0, H - S);
    out.rightRow0 = T;
    out.rightRow1 = S;

    const int X0 = r.left + in.rightSplitterPos.x;
    const int Y0 = r.top + in.rightSplitterPos.y;

    if (in.fullScreen) {
        out.fullScreen = true;
        out.livePreview = FullScreenRect(in.frameWindow);
        out.liveOverlay = out.livePreview;
        return out;
    }

    out.leftBar = At(X0 - 1, Y0, 3, B - Y0);
    out.leftBarInner = RECT{0, (B - Y0) - S + 30, 3, (B - Y0) - 16};
    out.stripBar = At(X0 - 1, Y0 + T, R - X0, 6);

    if (!in.comparisonMode) {
        const RECT area = At(X0, Y0, R - X0 - 39, T);
        out.comparisonPane = area;
        out.comparisonPaneMoved = true;
        out.livePreview = area;
        out.liveOverlay = area;
        out.multiImage = area;
        out.multiImageMoved = true;
    } else {
        const int half = (R - X0 - 38) / 2;
        out.livePreview = At(X0, Y0, half, T);
        out.liveOverlay = out.livePreview;
        out.comparisonPane = At(X0 + half, Y0, half, T);
        out.comparisonPaneMoved = true;
    }
    out.liveToolBar = At(R - 39, Y0, 38, T);
    const int F = (R - 40 - X0) / 2;
    out.focusMeter = At(X0 + (R - F - X0) / 2, Y0 + T - 20, F, 20);
    return out;
}
