// Window handles and window messages.
//
// Every window that something may post to, draw into or fill registers here and
// receives an opaque HWND. PostMessage is safe from any thread: under the registry
// lock it finds the window and queues a WindowMessage event to it; a handle whose
// window is gone drops the message, as Win32 does. SendMessage is a synchronous
// dispatch and only allowed on the GUI thread.
#pragma once

#include "platform/PlatformExport.h"
#include "platform/WinCompat.h"

#include <QEvent>
#include <QObject>
#include <functional>

class LUMIQO_PLATFORM_EXPORT WindowMessage : public QEvent {
public:
    WindowMessage(UINT message, WPARAM wParam, LPARAM lParam);
    static QEvent::Type eventType();

    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Mixin for any QObject-based window that receives window messages. Register by
// constructing with the QObject that represents the window (usually `this`).
// Classes whose members are used through the handle from other threads (drawing
// surfaces) call DestroyWindowHandle() first thing in their own destructor, so no
// thread can reach a half-destroyed object.
class LUMIQO_PLATFORM_EXPORT MessageReceiver {
public:
    explicit MessageReceiver(QObject* window);
    virtual ~MessageReceiver();
    MessageReceiver(const MessageReceiver&) = delete;
    MessageReceiver& operator=(const MessageReceiver&) = delete;

    HWND GetSafeHwnd() const { return m_hwnd; }
    QObject* WindowObject() const { return m_window; }

    // Dispatch by message id; the default answers 0.
    virtual LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // Unregister now (idempotent). Messages posted afterwards are dropped.
    void DestroyWindowHandle();

private:
    QObject* m_window;
    HWND m_hwnd;
    QObject* m_filter;
};

LUMIQO_PLATFORM_EXPORT BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// GUI thread only. From another thread it does not block: it posts and returns 0.
LUMIQO_PLATFORM_EXPORT LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LUMIQO_PLATFORM_EXPORT BOOL IsWindow(HWND hwnd);
LUMIQO_PLATFORM_EXPORT bool IsGuiThread();

// Runs fn with the receiver behind hwnd while holding the registry lock, so the
// window cannot be unregistered meanwhile. Keep fn short; never send messages or
// wait on the GUI thread inside it. Returns false when the handle is stale.
LUMIQO_PLATFORM_EXPORT bool VisitWindow(HWND hwnd, const std::function<void(MessageReceiver&)>& fn);

// Typed access to an interface the window implements (see WindowInterfaces.h).
template <class Interface>
bool VisitWindowAs(HWND hwnd, const std::function<void(Interface&)>& fn)
{
    bool found = false;
    VisitWindow(hwnd, [&](MessageReceiver& r) {
        if (auto* i = dynamic_cast<Interface*>(&r)) {
            found = true;
            fn(*i);
        }
    });
    return found;
}

// Looks the receiver up on the GUI thread (for synchronous GUI-thread calls such as
// filling a combo box through its handle). nullptr when stale.
LUMIQO_PLATFORM_EXPORT MessageReceiver* FindWindowReceiver(HWND hwnd);

template <class Interface>
Interface* FindWindowAs(HWND hwnd)
{
    return dynamic_cast<Interface*>(FindWindowReceiver(hwnd));
}

// Observers see every PostMessage/SendMessage call (tests' message spy). They run on
// the caller's thread, outside the registry lock.
using MessageObserver = std::function<void(HWND, UINT, WPARAM, LPARAM, bool sent)>;
LUMIQO_PLATFORM_EXPORT int AddMessageObserver(MessageObserver observer);
LUMIQO_PLATFORM_EXPORT void RemoveMessageObserver(int id);
