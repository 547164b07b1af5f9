#pragma once

// What a developer build adds to the application. The harnesses (launch
// switches, probes, self-tests, preview boards) live in their own library,
// which only the developer executable and the tests link; they reach the
// application through these functions. The user build passes none.

#include <functional>
#include <memory>

class QString;

namespace ph {
class AuthManager;
}

namespace ph::shell {
struct FeatureContext;
}

namespace ph::app {

class Application;

struct DeveloperHooks
{
    // A "--preview NAME" start: shows the board in place of the application
    // and returns the process's exit status.
    std::function<int(const QString &name)> runPreview;
    // This start is a harness launch: it runs beside the user's copy, under
    // the session makeHarnessSession gives, and starts nothing that records
    // or writes the user's stores.
    std::function<bool()> isHarnessLaunch;
    std::function<std::unique_ptr<AuthManager>()> makeHarnessSession;
    // Adds the harnesses' launch steps and gates, after the features have
    // added theirs.
    std::function<void(Application &, shell::FeatureContext &)> registerHarnesses;
};

} // namespace ph::app
