/*
 * Types keys through the XTEST extension, over a connection opened on first use. Both senders
 * check ensure(), translate keysyms to keycodes, queue the fake events and flush. When a needed
 * key has no keycode they send nothing and return false.
 */
#include "platform/x11/KeyInjector.h"

#include "platform/x11/XcbEvents.h"

#include <xcb/xtest.h>

#include <cstdlib>
#include <utility>

namespace ph::platform::x11 {
namespace {

constexpr quint32 XK_v = 0x76;
constexpr quint32 XK_Insert = 0xff63;
// Rows of the X modifier map, which begins Shift, Lock, Control.
constexpr int kShiftIndex = 0;
constexpr int kControlIndex = 2;

class UnavailableKeyInjector final : public KeyInjector
{
public:
    bool isAvailable() override { return false; }
    bool sendPaste(PasteChord) override { return false; }
    bool sendKey(quint32, bool) override { return false; }
};

class XTestKeyInjector final : public KeyInjector
{
public:
    ~XTestKeyInjector() override
    {
        if (m_connection)
            xcb_disconnect(m_connection);
    }

    bool isAvailable() override { return ensure(); }

    bool sendPaste(PasteChord chord) override
    {
        if (!ensure())
            return false;
        // CtrlV gives Control and v, ShiftInsert gives Shift and Insert; a chord that is neither
        // gives Control, Shift and v.
        const bool control = chord != PasteChord::ShiftInsert;
        const bool shift = chord != PasteChord::CtrlV;
        const QList<xcb_keycode_t> key
            = keycodesForKeysym(m_connection, chord == PasteChord::ShiftInsert ? XK_Insert : XK_v);
        QList<xcb_keycode_t> modifiers;
        for (const auto &[wanted, index] : {std::pair {control, kControlIndex}, std::pair {shift, kShiftIndex}}) {
            if (!wanted)
                continue;
            const QList<xcb_keycode_t> codes = modifierKeycodes(m_connection, index);
            if (codes.isEmpty())
                return false;
            modifiers << codes.first();
        }
        // The lookups are finished before the first event goes out, so a missing key cannot leave
        // a modifier pressed.
        if (key.isEmpty())
            return false;
        for (xcb_keycode_t modifier : std::as_const(modifiers))
            fake(XCB_KEY_PRESS, modifier);
        fake(XCB_KEY_PRESS, key.first());
        fake(XCB_KEY_RELEASE, key.first());
        // Released in reverse order: Control down, Shift down, v down, v up, Shift up, Control up.
        for (auto it = modifiers.crbegin(); it != modifiers.crend(); ++it)
            fake(XCB_KEY_RELEASE, *it);
        xcb_flush(m_connection);
        // True says the events were sent, not that a window pasted anything.
        return !xcb_connection_has_error(m_connection);
    }

    bool sendKey(quint32 keysym, bool down) override
    {
        if (!ensure())
            return false;
        const QList<xcb_keycode_t> codes = keycodesForKeysym(m_connection, keysym);
        if (codes.isEmpty())
            return false;
        // Nothing here remembers which keys are down; the caller has to send the matching up for
        // the same keysym.
        fake(down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, codes.first());
        xcb_flush(m_connection);
        return !xcb_connection_has_error(m_connection);
    }

private:
    bool ensure()
    {
        if (m_connection && !xcb_connection_has_error(m_connection))
            return true;
        if (m_connection)
            xcb_disconnect(m_connection);
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection)) {
            xcb_disconnect(m_connection);
            m_connection = nullptr;
            return false;
        }
        // This reply is cached in the connection and owned by it, so it is not freed here.
        const xcb_query_extension_reply_t *extension = xcb_get_extension_data(m_connection, &xcb_test_id);
        if (!extension || !extension->present) {
            xcb_disconnect(m_connection);
            m_connection = nullptr;
            return false;
        }
        return true;
    }

    void fake(uint8_t type, xcb_keycode_t keycode)
    {
        // The zero time asks for no delay, and the root window and coordinates have no meaning for
        // key events.
        xcb_test_fake_input(m_connection, type, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }

    xcb_connection_t *m_connection = nullptr;
};

} // namespace

std::unique_ptr<KeyInjector> KeyInjector::create()
{
    if (!std::getenv("DISPLAY"))
        return std::make_unique<UnavailableKeyInjector>();
    return std::make_unique<XTestKeyInjector>();
}

} // namespace ph::platform::x11
