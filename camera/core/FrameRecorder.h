// What the live pipeline hands to a running recording: every frame the display
// thread has decoded, right after it was presented. The AVI recorder implements
// it; the pipeline feeds whichever recorder is attached (none outside a
// recording).
#pragma once

#include "DecodedFrame.h"

#include <cstddef>

struct LiveFrame {
    // The decoded picture (for a frame decoded but not shown, the last shown one).
    const DecodedFrame& picture;
    // The shown part of the picture in frame pixels, top row first: the region of
    // interest, or the whole frame.
    RECT region;
    // Room for the region at 6 bytes a pixel (made by the region of interest), or
    // null without one; the recorder may crop into it.
    BYTE* regionBuffer;
    std::size_t regionBufferBytes;
};

class IFrameRecorder {
public:
    virtual ~IFrameRecorder() = default;
    // Called on the display thread under the pipeline's decode lock: the frame is
    // valid only during the call. Ending the recording from here must go through
    // another thread, since detaching waits for the feed to return.
    virtual void OnLiveFrame(const LiveFrame& frame) = 0;
};
