/*
 * Gives receivers numeric window handles and carries messages to them by handle. PostMessage wraps
 * a message in a Qt event for the window object; the filter installed there looks the handle up
 * again and calls OnWindowMessage. SendMessage calls the receiver directly on the GUI thread and
 * falls back to posting elsewhere. Observers are told of a message before it is delivered. Handles
 * and observers have separate mutexes.
 */
#include "platform/WindowRegistry.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <atomic>
#include <map>
#include <mutex>

namespace {

struct Registry {
    // Recursive because VisitWindow runs its callback with the mutex held, and that callback may
    // call other registry functions.
    std::recursive_mutex mutex;
    std::map<std::uintptr_t, MessageReceiver*> windows;
    std::uintptr_t next = 0x10000; // never 0, never a small integer
    std::mutex observerMutex;
    std::map<int, MessageObserver> observers;
    int nextObserver = 1;
    std::atomic<bool> hasObservers{false};
};

Registry& registry()
{
    static Registry r;
    return r;
}

void notifyObservers(HWND h, UINT msg, WPARAM w, LPARAM l, bool sent)
{
    Registry& r = registry();
    // Spares messages the observer lock while nobody is observing.
    if (!r.hasObservers.load(std::memory_order_acquire)) return;
    std::vector<MessageObserver> copy;
    {
        std::lock_guard<std::mutex> lock(r.observerMutex);
        // Observers are called from a copy, outside the lock, so they may add or remove observers
        // themselves. One removed during the round can still be called once.
        for (auto& [id, fn] : r.observers) copy.push_back(fn);
    }
    for (auto& fn : copy) fn(h, msg, w, l, sent);
}

// Delivers WindowMessage events to the receiver; lives in the window's thread.
class MessageFilter : public QObject {
public:
    // As a child of the window object, the filter is deleted along with it.
    MessageFilter(QObject* parent, HWND hwnd) : QObject(parent), m_hwnd(hwnd) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The type is checked before the cast, since every event of the window passes through
        // here.
        if (event->type() == WindowMessage::eventType() && watched == parent()) {
            auto* m = static_cast<WindowMessage*>(event);
            // Looked up afresh: a message posted before the handle was destroyed is dropped.
            if (MessageReceiver* r = FindWindowReceiver(m_hwnd)) r->OnWindowMessage(m->message, m->wParam, m->lParam);
            // Handled even if the receiver is gone, so the window's own event code does not see
            // the message.
            return true;
        }
        return false;
    }

private:
    HWND m_hwnd;
};

} // namespace

WindowMessage::WindowMessage(UINT msg, WPARAM w, LPARAM l) : QEvent(eventType()), message(msg), wParam(w), lParam(l) {}

QEvent::Type WindowMessage::eventType()
{
    // registerEventType returns a new number at each call, so the result is kept for the whole
    // run.
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

MessageReceiver::MessageReceiver(QObject* window) : m_window(window), m_hwnd(nullptr), m_filter(nullptr)
{
    Registry& r = registry();
    {
        std::lock_guard<std::recursive_mutex> lock(r.mutex);
        const std::uintptr_t id = r.next;
        // Handles only count upwards (0x10000, 0x10010 and so on), so an old handle does not come
        // to mean a newer window.
        r.next += 0x10;
        r.windows[id] = this;
        m_hwnd = reinterpret_cast<HWND>(id);
    }
    // The filter needs the handle assigned above. A receiver without a window object still gets a
    // handle and can be sent messages, but posting to it fails.
    if (m_window) {
        m_filter = new MessageFilter(m_window, m_hwnd);
        m_window->installEventFilter(m_filter);
    }
}

MessageReceiver::~MessageReceiver()
{
    DestroyWindowHandle();
}

void MessageReceiver::DestroyWindowHandle()
{
    Registry& r = registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    // A repeated call does nothing, so the destructor may follow an explicit one.
    if (!m_hwnd) return;
    r.windows.erase(reinterpret_cast<std::uintptr_t>(m_hwnd));
    m_hwnd = nullptr;
}

LRESULT MessageReceiver::OnWindowMessage(UINT, WPARAM, LPARAM)
{
    return 0;
}

BOOL IsWindow(HWND hwnd)
{
    if (!hwnd) return FALSE;
    Registry& r = registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    return r.windows.count(reinterpret_cast<std::uintptr_t>(hwnd)) ? TRUE : FALSE;
}

bool IsGuiThread()
{
    auto* app = QCoreApplication::instance();
    // Without an application object no thread counts as the GUI thread.
    return app && QThread::currentThread() == app->thread();
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Observers also hear of messages to null or unknown handles, and run on the posting thread
    // before any lock is taken.
    notifyObservers(hwnd, message, wParam, lParam, false);
    if (!hwnd) return FALSE;
    Registry& r = registry();
    // Held until the event is posted, so the handle cannot be removed between lookup and posting.
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    auto it = r.windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
    if (it == r.windows.end() || !it->second->WindowObject()) return FALSE;
    // postEvent is thread-safe; Qt drops the event if the object is deleted first.
    QCoreApplication::postEvent(it->second->WindowObject(), new WindowMessage(message, wParam, lParam));
    return TRUE;
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!IsGuiThread()) {
        // A worker never blocks on the GUI thread.
        PostMessage(hwnd, message, wParam, lParam);
        return 0;
    }
    // Comes after the worker branch because PostMessage has already notified the observers there;
    // each message is reported once.
    notifyObservers(hwnd, message, wParam, lParam, true);
    MessageReceiver* receiver = FindWindowReceiver(hwnd);
    return receiver ? receiver->OnWindowMessage(message, wParam, lParam) : 0;
}

MessageReceiver* FindWindowReceiver(HWND hwnd)
{
    if (!hwnd) return nullptr;
    Registry& r = registry();
    // The lock ends with this call, so the returned pointer is good only while the receiver cannot
    // be destroyed. VisitWindow keeps the lock during use.
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    auto it = r.windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
    return it == r.windows.end() ? nullptr : it->second;
}

bool VisitWindow(HWND hwnd, const std::function<void(MessageReceiver&)>& fn)
{
    if (!hwnd) return false;
    Registry& r = registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    auto it = r.windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
    if (it == r.windows.end()) return false;
    // Another thread destroying this handle waits until the callback returns, so the callback must
    // not wait for such a thread.
    fn(*it->second);
    return true;
}

int AddMessageObserver(MessageObserver observer)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.observerMutex);
    // Ids start at 1 and are not reused, so removing an old id cannot hit a newer observer.
    const int id = r.nextObserver++;
    r.observers[id] = std::move(observer);
    r.hasObservers.store(true, std::memory_order_release);
    return id;
}

void RemoveMessageObserver(int id)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.observerMutex);
    r.observers.erase(id);
    r.hasObservers.store(!r.observers.empty(), std::memory_order_release);
}
