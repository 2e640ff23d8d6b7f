// What the engine tests share: an engine of the test's own, destroyed with it, and
// a scroll view of a fixed client size that records what the engine does to it.
#pragma once

#include "engine/ImageEngine.h"

#include <memory>
#include <vector>

namespace enginetest {

struct EngineDeleter {
    void operator()(CImageEngine* e) const { CImageEngine::Destroy(e); }
};
using EnginePtr = std::unique_ptr<CImageEngine, EngineDeleter>;

class FakeView : public IScrollView {
public:
    FakeView(int cw, int ch) : client{0, 0, cw, ch} {}
    RECT GetViewClientRect() const override { return client; }
    POINT GetViewScrollPosition() const override { return scroll; }
    SIZE GetViewTotalSize() const override { return total; }
    void SetViewScrollPosition(POINT pos) override
    {
        scroll = pos;
        ++scrollSets;
    }
    void SetPanCursor() override { ++cursorSets; }
    // The crop tracker answers `result` unless the test cancels it.
    BOOL TrackCropRect(POINT start, RECT& rect, int hit) override
    {
        tracks.push_back({start, rect, hit});
        if (cancel) return FALSE;
        rect = result;
        return TRUE;
    }

    struct Track {
        POINT start;
        RECT rect;
        int hit;
    };
    RECT client;
    POINT scroll{};
    SIZE total{};
    int scrollSets = 0;
    int cursorSets = 0;
    bool cancel = false;
    RECT result{};
    std::vector<Track> tracks;
};

} // namespace enginetest
