#pragma once

// A launch-time check of the Ask overlay's window for developers and
// automated runs ("PH_ASK_PROBE=1"): it arms the overlay, opens it, checks
// the panel's size, that it stays above other windows on every desktop and
// that it stays open on its own, prints one line per check on standard
// output and ends the process: status 0 when every check passed, else 1.
// X11 cannot keep a window out of screen capture: that check is printed as
// unsupported and not counted.

#include <functional>

namespace ph {
class AuthManager;
}

namespace ph::ask {
class AskOverlayController;
}

namespace ph::harness {

namespace AskOverlayProbe {

// "PH_ASK_PROBE" is "1" in a developer build.
bool isRequested();

// Runs the probe on `controller`, armed with `auth`; `exit` ends the
// process with a status. Returns at once; the checks finish about 2.2 s
// later.
void run(ask::AskOverlayController &controller, AuthManager &auth, std::function<void(int status)> exit);

} // namespace AskOverlayProbe

} // namespace ph::harness
