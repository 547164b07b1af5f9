/*
 * Derives the window's route from the session's flags and owns the controllers behind the current
 * screen. Session signals lead to update(), which stops monitoring when a flag is lost, computes
 * the route with routeFor() and calls enter() if it differs. enter() swaps the controllers, raises
 * the generation and announces the new screen. The remaining methods pass user actions to the
 * session, the current shell, the hooks or the application-wide events.
 */
#include "app/RootRouter.h"

#include "app/MainAppGate.h"
#include "core/AuthManager.h"
#include "dashboard/AppShell.h"
#include "shell/AppEvents.h"

namespace ph::app {

Route routeFor(const SessionFlags &flags)
{
    // Tested before sign-in, so a reset link wins even for a signed-in user: with restoring false
    // and a token present the result is PasswordReset whatever the other three flags say. While
    // restoring is true the link waits.
    if (flags.hasResetToken)
        return flags.isRestoringSession ? Route::Restoring : Route::PasswordReset;
    if (flags.isRestoringSession)
        return Route::Restoring;
    if (!flags.isAuthenticated)
        return Route::SignedOut;
    if (!flags.isEmailVerified)
        return Route::EmailVerification;
    if (!flags.isOnboardingComplete)
        return Route::Onboarding;
    return Route::Main;
}

QString routeKey(Route route)
{
    switch (route) {
    case Route::Restoring: return QStringLiteral("restoring");
    case Route::PasswordReset: return QStringLiteral("password-reset");
    case Route::SignedOut: return QStringLiteral("signed-out");
    case Route::EmailVerification: return QStringLiteral("email-verification");
    case Route::Onboarding: return QStringLiteral("onboarding");
    case Route::Main: return QStringLiteral("main");
    }
    // Reached only by a value outside the enumeration; the switch has no default, so a compiler
    // warning can point out a route added without a key.
    return {};
}

RootRouter::RootRouter(AuthManager &session, ph::shell::MonitoringHooks hooks, QObject *parent)
    : QObject(parent)
    , m_session(&session)
    , m_hooks(std::move(hooks))
    , m_wasAuthenticated(session.isAuthenticated())
    , m_wasOnboardingComplete(session.isOnboardingComplete())
{
    // These are the five inputs of routeFor(); a new flag there needs its change signal in this
    // list, or the route goes stale.
    for (auto changed : {&AuthManager::isRestoringSessionChanged, &AuthManager::deepLinkResetTokenChanged,
                         &AuthManager::isAuthenticatedChanged, &AuthManager::isEmailVerifiedChanged,
                         &AuthManager::isOnboardingCompleteChanged})
        connect(&session, changed, this, &RootRouter::update);
    // The e-mail shown for verification is announced by routeChanged, so new user data must raise
    // it even when the route stays the same.
    connect(&session, &AuthManager::userDataChanged, this, &RootRouter::routeChanged);
    connect(&ph::shell::AppEvents::instance(), &ph::shell::AppEvents::posted, this, [this](const QString &name) {
        if (name == ph::shell::AppEvents::openSignIn && m_session && !m_session->isAuthenticated())
            setShowingAuth(true);
    });
    // Default flags have isRestoringSession true, so this gives Restoring. If the session is still
    // restoring, update() finds no difference, enter() is not called and the generation stays 0.
    m_route = routeFor({});
    update();
}

RootRouter::~RootRouter() = default;

dashboard::AppShell *RootRouter::shell() const
{
    // At most one of the two controllers exists, because enter() empties both before building one.
    if (m_signedOutShell)
        return m_signedOutShell.get();
    return m_gate ? m_gate->shell() : nullptr;
}

QVariantMap RootRouter::screen() const
{
    return {
        {QStringLiteral("route"), routeKey(m_route)},
        {QStringLiteral("generation"), m_generation},
        {QStringLiteral("shell"), QVariant::fromValue(shell())},
        {QStringLiteral("gate"), QVariant::fromValue(m_gate.get())},
    };
}

QString RootRouter::verificationEmail() const
{
    return m_session ? m_session->email() : QString();
}

void RootRouter::setShowingAuth(bool showing)
{
    if (m_showingAuth == showing)
        return;
    m_showingAuth = showing;
    emit showingAuthChanged();
}

void RootRouter::verificationBack()
{
    // The route is not set here: it follows from the session's change signals through update().
    if (m_session)
        m_session->logout();
}

void RootRouter::verificationDone()
{
    if (m_session)
        m_session->markEmailVerified();
}

void RootRouter::dismissSessionExpired()
{
    if (m_session)
        m_session->setSessionExpired(false);
}

void RootRouter::reload()
{
    // Calls enter() directly, because update() skips a route that has not changed. If restoring
    // then changes the flags, update() may enter another route and raise the generation again.
    enter(m_route);
    if (m_session)
        m_session->restoreSession();
}

void RootRouter::openMeetings()
{
    // Routes without a shell skip the call, but the request to open the main window is still
    // posted.
    if (dashboard::AppShell *current = shell())
        current->openMeetings();
    ph::shell::AppEvents::instance().post(ph::shell::AppEvents::openMainWindow);
}

void RootRouter::openCall(qint64 callId)
{
    if (dashboard::AppShell *current = shell())
        current->openCall(callId);
    ph::shell::AppEvents::instance().post(ph::shell::AppEvents::openMainWindow);
}

void RootRouter::toggleWidget()
{
    // This hook may be unset, so it is tested first; stop and updateReadiness are called without a
    // test and must be set.
    if (m_hooks.toggleWidget)
        m_hooks.toggleWidget();
}

void RootRouter::toggleLiveCanvas()
{
    if (m_hooks.toggleLiveCanvas)
        m_hooks.toggleLiveCanvas();
}

void RootRouter::update()
{
    if (!m_session)
        return;
    const AuthManager &session = *m_session;

    // Changes of the two flags, not their first values, stop the monitoring.
    const bool authenticated = session.isAuthenticated();
    const bool onboarded = session.isOnboardingComplete();
    // The constructor stored the starting values, so a session that begins signed out does not
    // count as a sign-out here. The stored value is renewed before acting on the change.
    if (authenticated != m_wasAuthenticated) {
        m_wasAuthenticated = authenticated;
        if (authenticated)
            setShowingAuth(false); // a successful sign-in closes the sheet
        else
            m_hooks.stop();
    }
    if (onboarded != m_wasOnboardingComplete) {
        m_wasOnboardingComplete = onboarded;
        if (!onboarded)
            m_hooks.stop();
    }

    const Route route = routeFor({session.isRestoringSession(), !session.deepLinkResetToken().isEmpty(), authenticated,
                                  session.isEmailVerified(), onboarded});
    if (route != m_route)
        enter(route);
}

void RootRouter::enter(Route route)
{
    m_route = route;
    ++m_generation;
    // Each route's screen starts afresh: controllers of the route left go.
    std::unique_ptr<dashboard::AppShell> oldShell = std::move(m_signedOutShell);
    // Moving both out first leaves the members empty, so a route without a controller reports
    // none. The old gate must also survive this call, which can be reached from its own reply
    // handler when that clears the onboarding flag.
    std::unique_ptr<MainAppGate> oldGate = std::move(m_gate);
    if (route == Route::SignedOut) {
        m_signedOutShell = std::make_unique<dashboard::AppShell>(false, m_session.data(), m_hooks);
        m_hooks.updateReadiness();
    } else if (route == Route::Main) {
        m_gate = std::make_unique<MainAppGate>(*m_session, m_hooks);
    }
    // Route, generation and controllers are all in place by now, so a view reading them from
    // either signal gets one consistent set.
    emit routeChanged();
    emit screenChanged();
    // The views let go of the old controllers on routeChanged; delete them after.
    if (oldShell)
        oldShell.release()->deleteLater();
    if (oldGate)
        oldGate.release()->deleteLater();
}

} // namespace ph::app

#include "moc_RootRouter.cpp"
