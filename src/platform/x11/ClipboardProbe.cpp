/*
 * Opens a short-lived connection, asks the selection's owner for its TARGETS from a window of its
 * own, and waits for a notification until the limit passes. The list itself is not read; that the
 * owner reacted is the result.
 */
#include "platform/x11/ClipboardProbe.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace ph::platform::x11 {

namespace {

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply
        = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return value;
}

} // namespace

bool clipboardOwnerAnswers(std::chrono::milliseconds limit, SelectionName selection)
{
    if (!std::getenv("DISPLAY"))
        return false;
    int screenNumber = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screenNumber);
    // xcb_connect gives back an object even on failure, and that object must still be released.
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    const xcb_atom_t clipboard
        = selection == SelectionName::Primary ? xcb_atom_t(XCB_ATOM_PRIMARY) : atom(c, "CLIPBOARD");
    const xcb_atom_t targets = atom(c, "TARGETS");
    const xcb_atom_t property = atom(c, "PH_CLIPBOARD_PROBE");
    xcb_get_selection_owner_reply_t *owner
        = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr);
    const bool owned = owner && owner->owner != XCB_NONE;
    free(owner);
    if (!owned) {
        xcb_disconnect(c);
        return true;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    // The owner's answer is an event sent to the requesting window, so one has to exist; it is not
    // mapped.
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screens.data->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_convert_selection(c, window, clipboard, targets, property, XCB_CURRENT_TIME);
    xcb_flush(c);

    bool answered = false;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!answered) {
        // Events xcb has already read are drained before polling: poll() sees only the socket and
        // would wait for an event that is sitting in memory.
        while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
            // A refusal also arrives as a SelectionNotify, so an owner that cannot list its
            // formats still counts as answering.
            answered = answered || (event->response_type & 0x7f) == XCB_SELECTION_NOTIFY;
            free(event);
        }
        // The time left is worked out against a fixed deadline, so wake-ups for other events do
        // not extend the limit.
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (answered || left.count() <= 0 || xcb_connection_has_error(c))
            break;
        pollfd descriptor {xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&descriptor, 1, int(left.count()));
    }
    xcb_disconnect(c); // the window goes with the connection
    return answered;
}

} // namespace ph::platform::x11
