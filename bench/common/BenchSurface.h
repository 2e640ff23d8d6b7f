// A drawing surface for the benchmarks: keeps the newest presented frame and counts
// them, as the preview does, without painting.
#pragma once

#include "platform/WindowInterfaces.h"
#include "platform/WindowRegistry.h"

#include <QImage>
#include <QObject>
#include <atomic>
#include <mutex>

class BenchSurface : public QObject, public MessageReceiver, public IDrawSurface {
public:
    BenchSurface(int w, int h) : MessageReceiver(this), m_rect{0, 0, w, h} {}
    ~BenchSurface() override { DestroyWindowHandle(); }
    void present(const QImage& frame) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_frame = frame;
        ++presented;
    }
    RECT surfaceClientRect() const override { return m_rect; }
    std::atomic<long> presented{0};

private:
    std::mutex m_mutex;
    RECT m_rect;
    QImage m_frame;
};
