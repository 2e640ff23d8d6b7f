/*
 * Records window messages in arrival order so that a test can wait for them and inspect them. A
 * spy either owns a window whose handler stores what it receives, or watches an existing handle
 * through a message observer; both routes end in Impl::Add. Readers work on copies taken under the
 * same mutex, and waiting runs the event loop through WaitUntil until enough matching messages are
 * stored.
 */
#include "testsupport/TestSupport.h"

#include <QObject>

namespace testsupport {

namespace {

class SpyWindow : public QObject, public MessageReceiver {
public:
    explicit SpyWindow(std::function<void(RecordedMessage)> sink) : MessageReceiver(this), m_sink(std::move(sink)) {}
    // Done here, while m_sink still exists, so a message delivered during the teardown can still
    // be recorded.
    ~SpyWindow() override { DestroyWindowHandle(); }
    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        m_sink({GetSafeHwnd(), message, wParam, lParam, false});
        return 0;
    }

private:
    std::function<void(RecordedMessage)> m_sink;
};

} // namespace

struct MessageSpy::Impl {
    mutable std::mutex mutex;
    std::vector<RecordedMessage> messages;
    // Declared after mutex and messages, so it is destroyed before them and its sink never writes
    // to a dead list.
    std::unique_ptr<SpyWindow> window;
    HWND watched = nullptr;
    int observer = 0;

    void Add(RecordedMessage m)
    {
        std::lock_guard<std::mutex> lock(mutex);
        messages.push_back(m);
    }
};

MessageSpy::MessageSpy() : d(std::make_unique<Impl>())
{
    d->window = std::make_unique<SpyWindow>([impl = d.get()](RecordedMessage m) { impl->Add(m); });
}

MessageSpy::MessageSpy(HWND watched) : d(std::make_unique<Impl>())
{
    d->watched = watched;
    d->observer = AddMessageObserver([impl = d.get(), watched](HWND h, UINT msg, WPARAM w, LPARAM l, bool sent) {
        if (h == watched) impl->Add({h, msg, w, l, sent});
    });
}

MessageSpy::~MessageSpy()
{
    // Must precede the release of d, because the observer's callback holds a raw pointer to it.
    if (d->observer) RemoveMessageObserver(d->observer);
}

HWND MessageSpy::GetSafeHwnd() const
{
    return d->window ? d->window->GetSafeHwnd() : d->watched;
}

std::vector<RecordedMessage> MessageSpy::Messages() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->messages;
}

std::vector<RecordedMessage> MessageSpy::MessagesOf(UINT message) const
{
    std::vector<RecordedMessage> out;
    // Messages() takes the mutex itself, and std::mutex is not recursive, so no lock may be held
    // here.
    for (const auto& m : Messages())
        if (m.message == message) out.push_back(m);
    return out;
}

int MessageSpy::Count(UINT message) const
{
    return static_cast<int>(MessagesOf(message).size());
}

// Counts everything stored since the last Clear(), so messages that arrived before the call can
// satisfy it at once.
bool MessageSpy::WaitFor(UINT message, int count, int timeoutMs)
{
    return WaitUntil([&] { return Count(message) >= count; }, timeoutMs);
}

void MessageSpy::Clear()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->messages.clear();
}

} // namespace testsupport
