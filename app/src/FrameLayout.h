// The main frame's layout as a pure function of its sizes and display flags: the
// splitter columns and rows and the places of the windows laid over the image area.
// All rectangles are screen coordinates with exclusive right/bottom.
#pragma once

#include "platform/WinCompat.h"

struct FrameLayoutInput {
    RECT frameWindow;         // the frame's window rectangle
    int sizingFrame = 0;      // width of the sizing frame on every side
    POINT rightSplitterPos;   // right splitter's top-left in the frame's client coordinates
    bool stripExpanded = false;
    bool fullScreen = false;
    bool comparisonMode = false;
};

struct FrameLayout {
    // Splitter geometry.
    int outerCol0 = 0, outerCol1 = 0;
    int topRightCol0 = 0, topRightCol1 = 0;
    int rightRow0 = 0, rightRow1 = 0; // T and S

    // Full screen: only the live windows are placed, over FullScreenRect.
    bool fullScreen = false;

    RECT leftBar;       // 3-px bar along the image area
    RECT leftBarInner;  // its darker part, client coordinates
    RECT stripBar;      // 6-px bar above the thumbnail strip
    RECT livePreview;
    RECT liveOverlay;
    RECT comparisonPane;
    bool comparisonPaneMoved = false;
    RECT multiImage;
    bool multiImageMoved = false;
    RECT liveToolBar;
    RECT focusMeter;
};

constexpr int kControlPaneWidth = 220;
constexpr int kImageToolColumnWidth = 40;
constexpr int kThumbnailStripHeight = 164;

// The rectangle the live preview and its overlay cover in full-screen mode: the
// frame's whole window. The layout and the full-screen switch both use it, so the
// live windows never jump between two rectangles.
RECT FullScreenRect(const RECT& frameWindow);

FrameLayout ComputeFrameLayout(const FrameLayoutInput& in);
