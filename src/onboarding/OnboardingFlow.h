#pragma once

#include "onboarding/OnboardingState.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace ph {
class AuthManager;
class NetworkClient;
} // namespace ph

namespace ph::onboarding {

// The onboarding screen's controller: builds one OnboardingState on a new
// REST client, resumes it, and hands its outcomes to the session: an expired
// session is ended (AuthManager::expireSession), a completed onboarding is
// marked complete (AuthManager::markOnboardingComplete). Created by the
// screen; the session and settings come from the feature's registration.
class OnboardingFlow : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ph::onboarding::OnboardingState *state READ state CONSTANT)
    // The signed-in user's first name (empty when unknown): the voice
    // enrolment's lines greet with it.
    Q_PROPERTY(QString firstName READ firstName NOTIFY firstNameChanged)
public:
    // With the session, permissions and settings the application registered.
    explicit OnboardingFlow(QObject *parent = nullptr);
    OnboardingFlow(AuthManager &session, capture::PermissionService &permissions, platform::UserDefaults &defaults,
                   Clock *clock = nullptr, QObject *parent = nullptr);
    ~OnboardingFlow() override;

    // What the parameterless constructor uses (the feature's registration).
    static void setEnvironment(AuthManager *session, capture::PermissionService *permissions,
                               platform::UserDefaults *defaults);

    OnboardingState *state() const { return m_state; }
    QString firstName() const;

    // Resumes the state (the screen's start task).
    Q_INVOKABLE void start();
    Q_INVOKABLE void signOut();
    // The permissions step's way on: skipped when both are granted, else on to the enrolment.
    Q_INVOKABLE void continueFromPermissions();
    // The enrolment step's way on without recording the voice.
    Q_INVOKABLE void skipEnrollment();

signals:
    void firstNameChanged();

private:
    void hookSession();

    QPointer<AuthManager> m_session;
    std::unique_ptr<NetworkClient> m_client;
    OnboardingState *m_state = nullptr;
};

} // namespace ph::onboarding
