// The main frame's layout as a pure function of its sizes and display flags: the
// splitter columns and rows and the places of the windows laid over the image area.
// All rectangles are screen coordinates with exclusive right/bottom.
#pragma once

#include "platform/WinCompat.h"

struct FrameLayoutInput {
    RECT frameWindow;         // the frame's window rectangle
    int sizingFrame = 0;      // width of the sizing frame on every side
    POINT rightSplitterPos;   // right splitter's top-left in the frame's client coordinates
    // Where the splitters put the image view and the image tool-bar view, in the same
    // coordinates as frameWindow: the live windows lie over the one and the live tool
    // bar inside the other, so nothing covers a neighbouring column.
    RECT imageArea;
    RECT toolColumn;
    bool stripExpanded = false;
    bool fullScreen = false;
    bool comparisonMode = false;
};

struct FrameLayout {
    // Splitter geometry: the control pane's column and the rest; the image tool-bar
    // column and the thumbnail strip's row (S), whose neighbours get what is left
    // (LeadingExtent).
    int outerCol0 = 0, outerCol1 = 0;
    int topRightCol1 = 0;
    int rightRow1 = 0;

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

// The first pane's size in a splitter whose last pane must get `trailing` exactly:
// the splitter's inner extent less the gap and the last pane (0 when it does not fit).
// The splitters' borders then come off the image view, never off the tool-bar column
// or the thumbnail strip.
int LeadingExtent(int inner, int gap, int trailing);

FrameLayout ComputeFrameLayout(const FrameLayoutInput& in);
