/*
 * Grabs keys on the X11 root window, so they work while another program has the focus, and calls
 * the handler with the id of the key pressed. Register turns a keysym into a keycode, grabs it and
 * records it in m_grabs; the native event filter looks each key press up in that list. Without an
 * X11 connection Register returns false and nothing is grabbed.
 */
#include "GlobalHotKeys.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

// The lock modifiers a user may have on (Caps Lock, Num Lock as Mod2): the key
// is grabbed under each combination, so it acts whatever they are.
const uint16_t kLockCombinations[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

// Null without a GUI application or when Qt runs on another platform such as Wayland. The
// connection belongs to Qt and is not closed here.
xcb_connection_t* X11Connection()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) return nullptr;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The keycode that gives the keysym without modifiers; 0 when the keyboard has none.
xcb_keycode_t KeycodeOf(xcb_connection_t* c, unsigned keysym)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    const xcb_keycode_t first = setup->min_keycode;
    // Both ends count: keycodes 8 to 255 make 248.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* reply =
        xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, first, static_cast<uint8_t>(count)), nullptr);
    if (!reply) return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
    const int perCode = reply->keysyms_per_keycode;
    xcb_keycode_t found = 0;
    // The reply holds perCode keysyms for each keycode in turn, the first being the one without
    // modifiers. With 7 per code, index 14 belongs to first + 2.
    for (int i = 0; i < count && perCode > 0 && !found; ++i)
        if (syms[i * perCode] == keysym) found = static_cast<xcb_keycode_t>(first + i);
    std::free(reply);
    return found;
}

} // namespace

CGlobalHotKeys::CGlobalHotKeys(std::function<void(int id)> handler) : m_handler(std::move(handler))
{
    xcb_connection_t* c = X11Connection();
    if (!c || xcb_connection_has_error(c)) return;
    m_connection = c;
    // The root window of the first screen, used for grabbing, releasing and matching events.
    m_root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

CGlobalHotKeys::~CGlobalHotKeys()
{
    UnregisterAll();
}

bool CGlobalHotKeys::Register(const Key& key)
{
    auto* c = static_cast<xcb_connection_t*>(m_connection);
    if (!c) return false;
    const xcb_keycode_t code = KeycodeOf(c, key.keysym);
    if (!code) return false;
    bool ok = true;
    for (uint16_t mods : kLockCombinations) {
        // The checked request waits for the server's answer, so a refused grab is known at once.
        xcb_generic_error_t* error = xcb_request_check(
            c, xcb_grab_key_checked(c, 1, m_root, mods, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        if (error) {
            ok = false; // another program holds it
            std::free(error);
        }
    }
    if (!ok) {
        // A key is held under all four combinations or not at all. Releasing one that was refused
        // has no effect on the program that holds it.
        for (uint16_t mods : kLockCombinations) xcb_ungrab_key(c, code, m_root, mods);
        xcb_flush(c);
        return false;
    }
    m_grabs.push_back({code, key.id});
    // Installed with the first successful key and only once, however many keys follow.
    if (!m_filterInstalled) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        m_filterInstalled = true;
    }
    return true;
}

void CGlobalHotKeys::UnregisterAll()
{
    // The application object may already be gone when the destructor gets here.
    if (m_filterInstalled && QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
    m_filterInstalled = false;
    auto* c = static_cast<xcb_connection_t*>(m_connection);
    if (c && !m_grabs.empty()) {
        for (const Grab& g : m_grabs)
            for (uint16_t mods : kLockCombinations) xcb_ungrab_key(c, g.keycode, m_root, mods);
        xcb_flush(c);
    }
    m_grabs.clear();
}

bool CGlobalHotKeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || !message) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit only marks events sent by another client, so it is masked off before comparing
    // the type.
    if ((event->response_type & 0x7F) != XCB_KEY_PRESS) return false;
    // The 0xFF mask leaves out the mouse button bits. Num Lock alone leaves 0 and passes, while
    // Control leaves 4 and is refused.
    const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event);
    // Only what the grabs deliver: on the root window, no modifier beyond the locks.
    if (press->event != m_root || (press->state & ~(XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2) & 0xFF) != 0) return false;
    for (const Grab& g : m_grabs) {
        if (g.keycode != press->detail) continue;
        if (m_handler) m_handler(g.id);
        return true; // ours: no window of Lumiqo sees it as well
    }
    // Returning false lets Qt handle the event as usual.
    return false;
}
