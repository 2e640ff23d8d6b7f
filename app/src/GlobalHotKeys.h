// F9, F10 and F11 for the whole display: on X11 the keys are grabbed on the root
// window, so they act while any program has the focus; the grabs end with this
// object (and with the connection at exit). Where the display server allows no
// such grab (Wayland, offscreen) nothing is grabbed and the caller keeps its
// window shortcuts.
#pragma once

#include <QAbstractNativeEventFilter>
#include <functional>
#include <vector>

class CGlobalHotKeys : public QAbstractNativeEventFilter {
public:
    struct Key {
        int qtKey;          // Qt::Key_F9 ...
        unsigned keysym;    // X keysym of the key
        int id;             // hot-key id handed to the handler
    };

    explicit CGlobalHotKeys(std::function<void(int id)> handler);
    ~CGlobalHotKeys() override;
    CGlobalHotKeys(const CGlobalHotKeys&) = delete;
    CGlobalHotKeys& operator=(const CGlobalHotKeys&) = delete;

    // Grabs each key for the whole display; true for a key that is now grabbed
    // (another program may own it, or the platform has no display-wide grabs).
    bool Register(const Key& key);
    void UnregisterAll();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    struct Grab {
        unsigned char keycode;
        int id;
    };

    std::function<void(int)> m_handler;
    void* m_connection = nullptr; // xcb_connection_t of the X11 platform, else null
    unsigned m_root = 0;
    std::vector<Grab> m_grabs;
    bool m_filterInstalled = false;
};
