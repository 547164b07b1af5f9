#include "onboarding/OnboardingFlow.h"

#include "capture/PermissionService.h"
#include "core/AuthManager.h"
#include "core/NetworkClient.h"
#include "platform/audio/AudioServer.h"
#include "platform/UserDefaults.h"

#include <QLoggingCategory>

namespace ph::onboarding {
namespace {

Q_LOGGING_CATEGORY(lcOnboardingFlow, "com.Tarnwick.Mirel.onboarding.OnboardingFlow", QtInfoMsg)

struct Environment
{
    QPointer<AuthManager> session;
    QPointer<capture::PermissionService> permissions;
    platform::UserDefaults *defaults = nullptr;
};

Environment &environment()
{
    static Environment env;
    return env;
}

AuthManager &registeredSession()
{
    if (!environment().session)
        qFatal("The onboarding screen was created before the onboarding feature was registered");
    return *environment().session;
}

platform::UserDefaults &registeredDefaults()
{
    return environment().defaults ? *environment().defaults : platform::UserDefaults::standard();
}

// Made on first use: reading the permissions needs the sound server only then.
capture::PermissionService &registeredPermissions()
{
    Environment &env = environment();
    if (!env.permissions)
        env.permissions
            = new capture::PermissionService(platform::audio::AudioServer::shared(), registeredDefaults(), env.session);
    return *env.permissions;
}

} // namespace

void OnboardingFlow::setEnvironment(AuthManager *session, capture::PermissionService *permissions,
                                    platform::UserDefaults *defaults)
{
    environment() = {session, permissions, defaults};
}

OnboardingFlow::OnboardingFlow(QObject *parent)
    : OnboardingFlow(registeredSession(), registeredPermissions(), registeredDefaults(), nullptr, parent)
{ }

OnboardingFlow::OnboardingFlow(AuthManager &session, capture::PermissionService &permissions,
                               platform::UserDefaults &defaults, Clock *clock, QObject *parent)
    : QObject(parent)
    , m_session(&session)
    , m_client(std::make_unique<NetworkClient>(session))
    , m_state(new OnboardingState(records::OnboardingService(*m_client), permissions, defaults, clock, this))
{
    hookSession();
}

OnboardingFlow::~OnboardingFlow() = default;

QString OnboardingFlow::firstName() const
{
    return m_session ? m_session->firstName().trimmed() : QString();
}

void OnboardingFlow::hookSession()
{
    connect(m_session, &AuthManager::userDataChanged, this, &OnboardingFlow::firstNameChanged);
    connect(m_state, &OnboardingState::sessionExpiredChanged, this, [this] {
        if (m_state->sessionExpired() && m_session)
            m_session->expireSession(std::nullopt);
    });
    connect(m_state, &OnboardingState::onboardingCompletedChanged, this, [this] {
        if (m_state->onboardingCompleted() && m_session && !m_session->isOnboardingComplete()) {
            qCInfo(lcOnboardingFlow, "Onboarding complete");
            m_session->markOnboardingComplete();
        }
    });
}

void OnboardingFlow::start()
{
    m_state->resume();
}

void OnboardingFlow::signOut()
{
    if (m_session)
        m_session->logout();
}

void OnboardingFlow::continueFromPermissions()
{
    if (!m_state->skipPermissionsIfGranted())
        m_state->setStep(OnboardingStep::Enrollment);
}

void OnboardingFlow::skipEnrollment()
{
    m_state->completeEnrollment(false);
}

} // namespace ph::onboarding
