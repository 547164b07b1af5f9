#pragma once

#include "onboarding/OnboardingState.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <QVariant>

#include <chrono>

#include <memory>

namespace ph {
class AuthManager;
class NetworkClient;
class Timer;
} // namespace ph

namespace ph::onboarding {

// The onboarding screen's controller: builds one OnboardingState on a new
// REST client, resumes it, and hands its outcomes to the session: an expired
// session is ended (AuthManager::expireSession), a completed onboarding is
// marked complete (AuthManager::markOnboardingComplete). Created by the
// screen; the session and settings come from the feature's registration.
//
// It also keeps what the screen shows around the steps: the waiting screen
// while resuming, and the ending half a second into the proof step (the
// header fades and the ground widens), called off when the step is left
// before it plays.
class OnboardingFlow : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ph::onboarding::OnboardingState *state READ state CONSTANT)
    Q_PROPERTY(bool resuming READ isResuming NOTIFY resumingChanged)
    Q_PROPERTY(bool endingPlayed READ endingPlayed NOTIFY endingPlayedChanged)
    // The report the screens show (records::OnboardingReport), or nothing.
    Q_PROPERTY(QVariant shownReport READ shownReport NOTIFY shownReportChanged)
    // The signed-in user's first name (empty when unknown): the voice
    // enrolment's lines greet with it.
    Q_PROPERTY(QString firstName READ firstName NOTIFY firstNameChanged)
public:
    static constexpr std::chrono::milliseconds kEndingDelay {500};

    // With the session, permissions and settings the application registered.
    explicit OnboardingFlow(QObject *parent = nullptr);
    OnboardingFlow(AuthManager &session, capture::PermissionService &permissions, platform::UserDefaults &defaults,
                   Clock *clock = nullptr, QObject *parent = nullptr);
    ~OnboardingFlow() override;

    // What the parameterless constructor uses (the feature's registration).
    static void setEnvironment(AuthManager *session, capture::PermissionService *permissions,
                               platform::UserDefaults *defaults);

    OnboardingState *state() const { return m_state; }
    platform::UserDefaults &defaults() const { return m_defaults; }
    bool isResuming() const { return m_resuming; }
    bool endingPlayed() const { return m_endingPlayed; }
    QVariant shownReport() const;
    // The signed-in session the flow's screens build their clients on.
    AuthManager *session() const;
    QString firstName() const;

    // Resumes the state (the screen's start task); the waiting screen shows
    // until the resume has chosen the step.
    Q_INVOKABLE void start();
    Q_INVOKABLE void signOut();
    // The permissions step's way on: skipped when both are granted, else on to the enrolment.
    Q_INVOKABLE void continueFromPermissions();
    // The enrolment step's way on without recording the voice.
    Q_INVOKABLE void skipEnrollment();

signals:
    void resumingChanged();
    void endingPlayedChanged();
    void shownReportChanged();
    void firstNameChanged();

private:
    void hookSession();
    void stepChanged();
    void setEndingPlayed(bool played);

    QPointer<AuthManager> m_session;
    platform::UserDefaults &m_defaults;
    std::unique_ptr<NetworkClient> m_client;
    OnboardingState *m_state = nullptr;
    std::unique_ptr<Timer> m_ending;
    bool m_resuming = true;
    bool m_endingPlayed = false;
};

} // namespace ph::onboarding
