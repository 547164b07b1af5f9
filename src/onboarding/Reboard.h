#pragma once

#include "core/APIError.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace ph {
class AuthManager;
namespace platform {
class UserDefaults;
}
} // namespace ph

namespace ph::onboarding {

// Sends the signed-in account back to onboarding to analyse its website
// again: keeps the website for onboarding's website step under
// "ph_reboard_company_url", resets the backend's onboarding status to
// "not_started" and, once the backend agrees, clears the session's
// onboarding-complete flag, so the shell shows onboarding again.
//
// One run at a time in the whole application. A run outlives the screen
// that started it and acts only on the account that started it: when another
// account (or none) is signed in by the time the reply comes, that session
// is left as it is. When the status change fails, the kept website is taken
// back to what it was, where that account's settings are now. Main thread.
class Reboard : public QObject
{
    Q_OBJECT
public:
    static constexpr char kReboardUrlKey[] = "ph_reboard_company_url";
    // The failure, none on success.
    using Done = std::function<void(const std::optional<APIError> &error)>;

    static Reboard &instance();

    bool isRunning() const { return m_running; }

    // Starts a run for `session`'s account; `website` is kept for the
    // website step when present and not empty. `done` is called once when
    // the run ends, unless `context` has gone by then. Returns false, and
    // sends nothing, while a run is going or without a signed-in session.
    bool start(AuthManager &session, platform::UserDefaults &defaults, const std::optional<QString> &website,
               QObject *context, Done done);

signals:
    void runningChanged();

private:
    struct Run;
    void finish(const Run &run, const std::optional<APIError> &error);

    void setRunning(bool running);

    bool m_running = false;
    // A session that goes away takes its run's reply with it.
    QMetaObject::Connection m_sessionGone;
};

} // namespace ph::onboarding
