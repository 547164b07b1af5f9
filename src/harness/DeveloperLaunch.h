#pragma once

namespace ph::app {
struct DeveloperHooks;
}

namespace ph::harness {

// Everything the developer build adds to the application: the preview boards
// of "--preview NAME", harness launches beside the user's copy under their own
// session, the recorder's self-test and the summaries' rewrite in place of the
// normal start, and the harnesses that start with the normal launch.
// parleyhound-developer and the tests that start the whole application hand
// these to app::run; the user application links none of it.
const app::DeveloperHooks &developerHooks();

} // namespace ph::harness
