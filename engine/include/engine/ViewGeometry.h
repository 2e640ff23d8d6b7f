// What the engine needs of a scroll view to map, pan and crop: the main image view
// implements this next to its MessageReceiver. All points are the view's client
// pixels unless said otherwise; the document (scrolled) coordinates of a client
// point are the point plus the scroll position.
#pragma once

#include "platform/WinCompat.h"

class IScrollView {
public:
    virtual ~IScrollView() = default;

    // Client rectangle (left and top 0).
    virtual RECT GetViewClientRect() const = 0;
    // Current scroll position in pixels.
    virtual POINT GetViewScrollPosition() const = 0;
    // Total scroll size (the image size x zoom once the view has updated it).
    virtual SIZE GetViewTotalSize() const = 0;
    // Scrolls to pos (already within 0 .. total - client) and redraws.
    virtual void SetViewScrollPosition(POINT pos) = 0;
    // The four-way "move" cursor shown while panning.
    virtual void SetPanCursor() = 0;
    // Runs the interactive rectangle gesture from the pressed point `start` until the
    // button is released (a local event loop, as a modal tracker does). A view whose
    // tracker is event-driven does not call CImageEngine::TrackSelection: it hit-tests
    // CImageEngine::GetCropRect with CropTrackerHitTest, runs its gesture and hands
    // the outcome to CImageEngine::FinishSelectionTrack. hit < 0: a fresh rubber band, rect receives it. Otherwise
    // rect is the crop rectangle and hit the part grabbed (CropTrackerHit) that moves
    // or resizes it. FALSE when the user cancelled (Escape, or a band of no size).
    virtual BOOL TrackCropRect(POINT start, RECT& rect, int hit) = 0;
};

// Parts of the crop tracker. Its handles lie outside the rectangle.
enum CropTrackerHit {
    TRACKER_HIT_NOTHING = -1,
    TRACKER_HIT_TOP_LEFT = 0,
    TRACKER_HIT_TOP_RIGHT = 1,
    TRACKER_HIT_BOTTOM_RIGHT = 2,
    TRACKER_HIT_BOTTOM_LEFT = 3,
    TRACKER_HIT_TOP = 4,
    TRACKER_HIT_RIGHT = 5,
    TRACKER_HIT_BOTTOM = 6,
    TRACKER_HIT_LEFT = 7,
    TRACKER_HIT_MIDDLE = 8,
};

// Side of the square tracker handles in pixels (the platform's default tracker
// handle, as the skin's area tracker uses without a user setting).
constexpr int kCropTrackerHandleSize = 4;

// Which part of the crop tracker around rect the point hits; TRACKER_HIT_NOTHING
// for an empty rectangle.
int CropTrackerHitTest(const RECT& rect, POINT point);
