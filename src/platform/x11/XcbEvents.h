#pragma once

// Internal to the X11 layer: a connection of its own to the X server of
// $DISPLAY whose events are read on the main thread's event loop, and the
// keymap look-ups the key classes share.

#include <QList>
#include <QObject>

#include <xcb/xcb.h>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace ph::platform::x11 {

class XcbEventConnection : public QObject
{
    Q_OBJECT
public:
    using EventHandler = std::function<void(xcb_generic_event_t *event)>;

    explicit XcbEventConnection(QObject *parent = nullptr);
    ~XcbEventConnection() override;

    // Connected; false when $DISPLAY is unset or the server cannot be reached.
    bool open();
    xcb_connection_t *connection() const { return m_connection; }
    xcb_window_t root() const { return m_root; }
    // Every event read from now on (errors included), on the main thread.
    void setHandler(EventHandler handler) { m_handler = std::move(handler); }
    // Reads what has arrived and hands it to the handler.
    void drain();

private:
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
    EventHandler m_handler;
};

// Every keycode the current keymap gives `keysym` (either column of a
// letter); empty when none does.
QList<xcb_keycode_t> keycodesForKeysym(xcb_connection_t *connection, quint32 keysym);
// The first keysym of a keycode in the current keymap, 0 when none.
quint32 keysymForKeycode(xcb_connection_t *connection, xcb_keycode_t keycode);
// The keycodes of one modifier (0 Shift, 1 Lock, 2 Control, 3 Mod1 ... 7
// Mod5) in the current modifier map.
QList<xcb_keycode_t> modifierKeycodes(xcb_connection_t *connection, int modifierIndex);
// The modifier mask Num_Lock sits on (Mod2 on most keymaps), 0 when none.
quint16 numLockMask(xcb_connection_t *connection);

} // namespace ph::platform::x11
