#include "platform/x11/XcbEvents.h"

#include <QSocketNotifier>

#include <xcb/xcb_keysyms.h>

#include <cstdlib>

namespace ph::platform::x11 {

XcbEventConnection::XcbEventConnection(QObject *parent)
    : QObject(parent)
{ }

XcbEventConnection::~XcbEventConnection()
{
    m_notifier.reset();
    if (m_connection)
        xcb_disconnect(m_connection);
}

bool XcbEventConnection::open()
{
    if (m_connection && !xcb_connection_has_error(m_connection))
        return true;
    m_notifier.reset();
    if (m_connection)
        xcb_disconnect(m_connection);
    m_connection = nullptr;
    if (!std::getenv("DISPLAY"))
        return false;
    int screenNumber = 0;
    m_connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(m_connection)) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
        return false;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    m_root = screens.data ? screens.data->root : 0;
    m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &XcbEventConnection::drain);
    return true;
}

void XcbEventConnection::drain()
{
    if (!m_connection)
        return;
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        if (m_handler)
            m_handler(event);
        free(event);
    }
    // A dropped server: stop listening until open() is called again.
    if (xcb_connection_has_error(m_connection) && m_notifier)
        m_notifier->setEnabled(false);
}

QList<xcb_keycode_t> keycodesForKeysym(xcb_connection_t *connection, quint32 keysym)
{
    QList<xcb_keycode_t> keycodes;
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(connection);
    if (!symbols)
        return keycodes;
    if (xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, keysym)) {
        for (xcb_keycode_t *code = codes; *code != XCB_NO_SYMBOL; ++code)
            if (!keycodes.contains(*code))
                keycodes.append(*code);
        free(codes);
    }
    xcb_key_symbols_free(symbols);
    return keycodes;
}

quint32 keysymForKeycode(xcb_connection_t *connection, xcb_keycode_t keycode)
{
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(connection);
    if (!symbols)
        return 0;
    const xcb_keysym_t keysym = xcb_key_symbols_get_keysym(symbols, keycode, 0);
    xcb_key_symbols_free(symbols);
    return keysym;
}

QList<xcb_keycode_t> modifierKeycodes(xcb_connection_t *connection, int modifierIndex)
{
    QList<xcb_keycode_t> keycodes;
    xcb_get_modifier_mapping_reply_t *reply
        = xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr);
    if (!reply)
        return keycodes;
    const int perModifier = reply->keycodes_per_modifier;
    const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(reply);
    if (modifierIndex >= 0 && modifierIndex < 8)
        for (int i = 0; i < perModifier; ++i)
            if (const xcb_keycode_t code = codes[modifierIndex * perModifier + i])
                keycodes.append(code);
    free(reply);
    return keycodes;
}

quint16 numLockMask(xcb_connection_t *connection)
{
    constexpr quint32 XK_Num_Lock = 0xff7f;
    const QList<xcb_keycode_t> numLock = keycodesForKeysym(connection, XK_Num_Lock);
    if (numLock.isEmpty())
        return 0;
    for (int index = 3; index < 8; ++index) // Mod1 ... Mod5
        for (const xcb_keycode_t code : modifierKeycodes(connection, index))
            if (numLock.contains(code))
                return quint16(1 << index);
    return 0;
}

} // namespace ph::platform::x11

#include "moc_XcbEvents.cpp"
