#pragma once

#include "dashboard/AppShell.h"
#include "shell/MonitoringHooks.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace ph {
class AuthManager;
class NetworkClient;
} // namespace ph

namespace ph::app {

// The signed-in main view: before the dashboard opens it asks the backend
// whether onboarding is really finished. Anything but "completed" clears the
// local flag (the router then shows onboarding); an unreachable backend is not
// held against the user. Meeting monitoring starts only when the session is
// still signed in with onboarding complete once the answer is in, so a refused
// token refresh never starts it for a user who is being signed out.
class MainAppGate : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the root router")
    Q_PROPERTY(bool verifyingOnboarding READ verifyingOnboarding NOTIFY verifyingOnboardingChanged)
    Q_PROPERTY(ph::dashboard::AppShell *shell READ shell NOTIFY verifyingOnboardingChanged)
public:
    MainAppGate(AuthManager &session, ph::shell::MonitoringHooks hooks, QObject *parent = nullptr);
    ~MainAppGate() override;

    bool verifyingOnboarding() const { return m_verifying; }
    // The signed-in dashboard, once the check let it through.
    dashboard::AppShell *shell() const { return m_shell.get(); }

    // The view's start task; runs each time the view is shown.
    Q_INVOKABLE void verify();

signals:
    void verifyingOnboardingChanged();
    // The check ended: true when the dashboard opened.
    void verified(bool dashboardOpened);

private:
    void proceed();

    QPointer<AuthManager> m_session;
    ph::shell::MonitoringHooks m_hooks;
    std::unique_ptr<NetworkClient> m_client;
    std::unique_ptr<dashboard::AppShell> m_shell;
    bool m_verifying = true;
};

} // namespace ph::app
