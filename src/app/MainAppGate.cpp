/*
 * Asks the backend for the onboarding status, then opens the dashboard or sends the user back to
 * onboarding. verify() sends the request and its reply handler decides: "completed" and a failed
 * request both lead to proceed(), while another status clears the session's flag. proceed() tests
 * the session again, starts monitoring, builds the shell and reports through verified().
 */
#include "app/MainAppGate.h"

#include "core/AuthManager.h"
#include "core/NetworkClient.h"
#include "dashboard/AppShell.h"
#include "records/OnboardingEndpoints.h"

#include <QLoggingCategory>

namespace ph::app {
namespace {

Q_LOGGING_CATEGORY(lcMainApp, "com.Tarnwick.Mirel.app.MainAppGate", QtInfoMsg)

} // namespace

MainAppGate::MainAppGate(AuthManager &session, ph::shell::MonitoringHooks hooks, QObject *parent)
    : QObject(parent)
    , m_session(&session)
    , m_hooks(std::move(hooks))
{ }

MainAppGate::~MainAppGate() = default;

void MainAppGate::verify()
{
    if (!m_session || !m_session->isAuthenticated() || !m_session->isOnboardingComplete())
        return;
    // Kept as a member because the reply handler still needs it: proceed() passes this same client
    // to the monitoring hooks.
    m_client = std::make_unique<NetworkClient>(*m_session);
    using records::OnboardingStatusResponse;
    m_client->request<OnboardingStatusResponse>(
        records::OnboardingEndpoints::status(), this, [this](const APIResult<OnboardingStatusResponse> &reply) {
            if (!reply) {
                qCWarning(lcMainApp, "Onboarding status check failed — trusting local cache: %s",
                          qUtf8Printable(reply.error().description()));
                proceed();
                return;
            }
            const QString &status = reply.value().status;
            if (status == QLatin1String("completed")) {
                proceed();
                return;
            }
            qCInfo(lcMainApp, "Backend onboarding status=%s — routing to OnboardingView", qUtf8Printable(status));
            // Cleared before the signal, so a listener to verified(false) reads the session after
            // the change.
            if (m_session)
                m_session->clearOnboardingComplete();
            emit verified(false);
        });
}

void MainAppGate::proceed()
{
    // The request may have ended the session (a refused token refresh) or
    // cleared onboarding meanwhile: monitoring is for a valid session only.
    if (!m_session || !m_session->isAuthenticated() || !m_session->isOnboardingComplete()) {
        qCInfo(lcMainApp, "The session ended during the onboarding check; the dashboard stays closed");
        emit verified(false);
        return;
    }
    m_hooks.start(*m_client);
    m_hooks.updateReadiness();
    // A repeated check keeps the shell already built; only the two hooks above run again.
    if (!m_shell)
        m_shell = std::make_unique<dashboard::AppShell>(true, m_session.data(), m_hooks);
    // The shell must exist by now, since its property is announced by this same signal. Nothing
    // sets m_verifying back to true, so the signal fires once per gate.
    if (m_verifying) {
        m_verifying = false;
        emit verifyingOnboardingChanged();
    }
    emit verified(true);
    // The integration statuses are read by the application's integration
    // manager, which monitoring's start configures and polls.
}

} // namespace ph::app

#include "moc_MainAppGate.cpp"
