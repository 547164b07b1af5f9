/*
 * Turns passive key grabs on the root window into one pressed and one released signal per hold.
 * grab() drops the old combination, finds the keycodes for the keysym and grabs each one under
 * each state of the locks, all or nothing. Key events come back through the handler, which checks
 * them against the accepted keycodes and uses m_down to swallow repeats. The in-memory version
 * goes through the same states without a server.
 */
#include "platform/x11/GlobalKeyGrab.h"

#include "platform/x11/XcbEvents.h"

#include <QLoggingCategory>

// xkb.h names a field "explicit"; renamed while it is read.
#define explicit xkb_explicit
#include <xcb/xkb.h>
#undef explicit

#include <cstdlib>

Q_LOGGING_CATEGORY(lcKeyGrab, "com.Tarnwick.Mirel.platform.X11.keys", QtInfoMsg)

namespace ph::platform::x11 {
namespace {

constexpr quint16 kLockMask = XCB_MOD_MASK_LOCK;
constexpr uint8_t kBadAccess = 10;

class UnavailableKeyGrab final : public GlobalKeyGrab
{
public:
    using GlobalKeyGrab::GlobalKeyGrab;
    Result grab(quint32, quint16) override { return Result::Unavailable; }
    void ungrab() override { }
};

class X11KeyGrab final : public GlobalKeyGrab
{
public:
    explicit X11KeyGrab(QObject *parent)
        : GlobalKeyGrab(parent)
    {
        m_x.setHandler([this](xcb_generic_event_t *event) { handle(event); });
    }

    ~X11KeyGrab() override
    {
        m_down = false; // no signal while going away
        ungrab();
    }

    Result grab(quint32 keysym, quint16 modifiers) override
    {
        // Done before any check, so the old combination is gone even when the new one is refused
        // or unavailable.
        ungrab();
        if (!m_x.open())
            return Result::Unavailable;
        xcb_connection_t *c = m_x.connection();
        enableDetectableAutoRepeat();
        const QList<xcb_keycode_t> keycodes = keycodesForKeysym(c, keysym);
        if (keycodes.isEmpty())
            return Result::Unavailable;
        // One grab for each state of the locks, so Caps Lock and Num Lock
        // held on do not hide the key.
        const quint16 numLock = numLockMask(c);
        // With Control (4) as the modifier, Caps Lock as 2 and Num Lock as 16, the masks grabbed
        // for each keycode are 4, 6, 20 and 22; without a Num Lock modifier, just 4 and 6.
        QList<quint16> variants {0, kLockMask};
        if (numLock)
            variants << numLock << quint16(numLock | kLockMask);
        QList<xcb_void_cookie_t> cookies;
        for (const xcb_keycode_t keycode : keycodes)
            for (const quint16 locks : variants) {
                cookies << xcb_grab_key_checked(c, 0, m_x.root(), quint16(modifiers | locks), keycode,
                                                XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
                // Recorded before the server's verdict is known, so that ungrab() can undo the
                // ones that succeeded; ungrabbing one that was refused has no effect.
                m_grabs << Grab {keycode, quint16(modifiers | locks)};
            }
        bool refused = false;
        for (const xcb_void_cookie_t cookie : cookies) {
            // Null means the grab was accepted. The errors are collected in a second pass, after
            // the requests have all been issued.
            if (xcb_generic_error_t *error = xcb_request_check(c, cookie)) {
                // BadAccess: another client holds it; anything else also
                // leaves the combination unusable.
                if (error->error_code != kBadAccess)
                    qCWarning(lcKeyGrab) << "Key grab failed with X error" << error->error_code;
                free(error);
                refused = true;
            }
        }
        if (refused) {
            // Release what we did get: half a combination is none.
            ungrab();
            return Result::Refused;
        }
        // handle() ignores keys outside this list, so it is filled only after the whole set was
        // accepted.
        m_keycodes = keycodes;
        xcb_flush(c);
        return Result::Grabbed;
    }

    void ungrab() override
    {
        if (m_grabs.isEmpty() || !m_x.connection())
            return;
        for (const Grab &grab : std::as_const(m_grabs))
            xcb_ungrab_key(m_x.connection(), grab.keycode, m_x.root(), grab.modifiers);
        xcb_flush(m_x.connection());
        m_grabs.clear();
        m_keycodes.clear();
        // A key still held gets its release now, with time 0 because no event caused it. m_down is
        // cleared first, so a slot that calls ungrab() again cannot cause a second release.
        if (m_down) {
            m_down = false;
            emit released(0);
        }
    }

private:
    struct Grab
    {
        xcb_keycode_t keycode;
        quint16 modifiers;
    };

    void enableDetectableAutoRepeat()
    {
        if (m_xkbTried)
            return;
        m_xkbTried = true;
        xcb_connection_t *c = m_x.connection();
        // The server expects this exchange before other XKB requests on the same connection.
        xcb_xkb_use_extension_reply_t *use = xcb_xkb_use_extension_reply(c, xcb_xkb_use_extension(c, 1, 0), nullptr);
        const bool supported = use && use->supported;
        free(use);
        if (!supported)
            return;
        // By default a held key repeats as pairs of release and press, which would look like
        // several presses. With this flag only the presses repeat, and m_down filters those.
        xcb_xkb_per_client_flags_reply_t *flags = xcb_xkb_per_client_flags_reply(
            c,
            xcb_xkb_per_client_flags(c, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT,
                                     XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT, 0, 0, 0),
            nullptr);
        free(flags);
    }

    void handle(xcb_generic_event_t *event)
    {
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_KEY_PRESS) {
            auto *key = reinterpret_cast<xcb_key_press_event_t *>(event);
            if (!m_keycodes.contains(key->detail) || m_down)
                return; // auto-repeat of the held key
            m_down = true;
            emit pressed(key->time);
        } else if (type == XCB_KEY_RELEASE) {
            auto *key = reinterpret_cast<xcb_key_release_event_t *>(event);
            // The modifiers are not compared: once active, the grab lasts until the key itself
            // goes up, even if the modifiers were let go earlier.
            if (!m_keycodes.contains(key->detail) || !m_down)
                return;
            m_down = false;
            emit released(key->time);
        }
    }

    XcbEventConnection m_x;
    QList<Grab> m_grabs;
    QList<xcb_keycode_t> m_keycodes;
    bool m_down = false;
    bool m_xkbTried = false;
};

} // namespace

std::unique_ptr<GlobalKeyGrab> GlobalKeyGrab::create(QObject *parent)
{
    if (!std::getenv("DISPLAY"))
        return std::make_unique<UnavailableKeyGrab>(parent);
    return std::make_unique<X11KeyGrab>(parent);
}

// As on X, the previous combination is dropped first, even if the new one is then refused. Only an
// exact match with the one held elsewhere is refused, and a refusal does not raise m_grabCount.
GlobalKeyGrab::Result MemoryGlobalKeyGrab::grab(quint32 keysym, quint16 modifiers)
{
    ungrab();
    if (m_elsewhere && m_elsewhere->keysym == keysym && m_elsewhere->modifiers == modifiers)
        return Result::Refused;
    m_grabbed = true;
    m_keysym = keysym;
    m_modifiers = modifiers;
    ++m_grabCount;
    return Result::Grabbed;
}

void MemoryGlobalKeyGrab::ungrab()
{
    m_grabbed = false;
    if (m_down) {
        m_down = false;
        emit released(0);
    }
}

void MemoryGlobalKeyGrab::press(quint32 time)
{
    // A press without a grab would belong to other windows, and a second press while held is
    // auto-repeat; neither gives a signal.
    if (!m_grabbed || m_down)
        return;
    m_down = true;
    emit pressed(time);
}

void MemoryGlobalKeyGrab::release(quint32 time)
{
    if (!m_grabbed || !m_down)
        return;
    m_down = false;
    emit released(time);
}

} // namespace ph::platform::x11

#include "moc_GlobalKeyGrab.cpp"
