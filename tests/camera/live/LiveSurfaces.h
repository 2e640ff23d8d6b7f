// The main program's side of the live picture for tests.
#pragma once

#include "platform/WindowInterfaces.h"
#include "platform/WindowRegistry.h"

#include <QImage>
#include <QMetaObject>
#include <QPainter>
#include <QWidget>

#include <atomic>
#include <mutex>

// The main program's side: a window that receives the status messages and a
// drawing surface inside it that keeps the newest frame and paints it.
class ParentWindow : public QWidget, public MessageReceiver {
public:
    ParentWindow() : MessageReceiver(this) { resize(400, 300); }
    ~ParentWindow() override { DestroyWindowHandle(); }
};

class SurfaceWidget : public QWidget, public MessageReceiver, public IDrawSurface {
public:
    SurfaceWidget(QWidget* parent, int w, int h) : QWidget(parent), MessageReceiver(this), m_rect{0, 0, w, h}
    {
        resize(w, h);
    }
    ~SurfaceWidget() override { DestroyWindowHandle(); }

    void present(const QImage& frame) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_frame = frame;
        }
        ++presented;
        QMetaObject::invokeMethod(this, "update", Qt::QueuedConnection);
    }
    RECT surfaceClientRect() const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_rect;
    }
    void SetClientRect(const RECT& r)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_rect = r;
    }
    QImage Frame() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frame;
    }

    std::atomic<int> presented{0};

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QImage frame = Frame();
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        if (!frame.isNull())
            p.drawImage(QPoint(0, 0), frame);
    }

private:
    mutable std::mutex m_mutex;
    RECT m_rect;
    QImage m_frame;
};

