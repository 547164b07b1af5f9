#include "platform/x11/RawKeyMonitor.h"

#include "platform/x11/XcbEvents.h"

#include <QLoggingCategory>

#include <xcb/xinput.h>

#include <cstdlib>

Q_LOGGING_CATEGORY(lcRawKeys, "com.Tarnwick.Mirel.platform.X11.raw", QtInfoMsg)

namespace ph::platform::x11 {
namespace {

class UnavailableRawKeyMonitor final : public RawKeyMonitor
{
public:
    using RawKeyMonitor::RawKeyMonitor;
    bool start() override { return false; }
    void stop() override { }
    bool isRunning() const override { return false; }
    QList<quint32> keycodesForKeysym(quint32) override { return {}; }
};

class X11RawKeyMonitor final : public RawKeyMonitor
{
public:
    explicit X11RawKeyMonitor(QObject *parent)
        : RawKeyMonitor(parent)
    {
        m_x.setHandler([this](xcb_generic_event_t *event) { handle(event); });
    }

    ~X11RawKeyMonitor() override { stop(); }

    bool start() override
    {
        if (m_running)
            return true;
        if (!m_x.open())
            return false;
        xcb_connection_t *c = m_x.connection();
        const xcb_query_extension_reply_t *extension = xcb_get_extension_data(c, &xcb_input_id);
        if (!extension || !extension->present) {
            qCWarning(lcRawKeys) << "The X server has no XInput extension";
            return false;
        }
        m_opcode = extension->major_opcode;
        // Announcing 2.2: from 2.1 on, raw events arrive while another client
        // holds a grab too.
        xcb_input_xi_query_version_reply_t *version
            = xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr);
        const bool xi2 = version && version->major_version >= 2;
        free(version);
        if (!xi2) {
            qCWarning(lcRawKeys) << "The X server has no XInput 2";
            return false;
        }
        if (!select(XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE
                    | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS)) {
            qCWarning(lcRawKeys) << "The X server refused the raw key events";
            return false;
        }
        m_running = true;
        return true;
    }

    void stop() override
    {
        if (!m_running)
            return;
        m_running = false;
        select(0);
    }

    bool isRunning() const override { return m_running; }

    QList<quint32> keycodesForKeysym(quint32 keysym) override
    {
        QList<quint32> codes;
        if (!m_x.open())
            return codes;
        for (const xcb_keycode_t code : x11::keycodesForKeysym(m_x.connection(), keysym))
            codes << code;
        return codes;
    }

private:
    bool select(quint32 mask)
    {
        struct
        {
            xcb_input_event_mask_t head;
            uint32_t mask;
        } selection {{XCB_INPUT_DEVICE_ALL_MASTER, 1}, mask};
        xcb_connection_t *c = m_x.connection();
        if (!c)
            return false;
        xcb_generic_error_t *error
            = xcb_request_check(c, xcb_input_xi_select_events_checked(c, m_x.root(), 1, &selection.head));
        const bool accepted = error == nullptr;
        free(error);
        xcb_flush(c);
        return accepted;
    }

    void handle(xcb_generic_event_t *event)
    {
        if ((event->response_type & 0x7f) != XCB_GE_GENERIC || !m_running)
            return;
        auto *generic = reinterpret_cast<xcb_ge_generic_event_t *>(event);
        if (generic->extension != m_opcode)
            return;
        // The three raw events share one layout.
        auto *raw = reinterpret_cast<xcb_input_raw_key_press_event_t *>(event);
        switch (generic->event_type) {
        case XCB_INPUT_RAW_KEY_PRESS: emit keyPressed(raw->detail, raw->time); break;
        case XCB_INPUT_RAW_KEY_RELEASE: emit keyReleased(raw->detail, raw->time); break;
        case XCB_INPUT_RAW_BUTTON_PRESS: emit buttonPressed(raw->detail, raw->time); break;
        default: break;
        }
    }

    XcbEventConnection m_x;
    uint8_t m_opcode = 0;
    bool m_running = false;
};

} // namespace

std::unique_ptr<RawKeyMonitor> RawKeyMonitor::create(QObject *parent)
{
    if (!std::getenv("DISPLAY"))
        return std::make_unique<UnavailableRawKeyMonitor>(parent);
    return std::make_unique<X11RawKeyMonitor>(parent);
}

} // namespace ph::platform::x11

#include "moc_RawKeyMonitor.cpp"
