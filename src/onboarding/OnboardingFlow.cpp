/*
 * Builds the onboarding state for the signed-in session and hands its outcomes back to that
 * session. The session, permissions and settings sit in one process-wide record that
 * setEnvironment() fills and the constructor without services reads, so registration has to come
 * first. After start() has resumed the state, the state's signals drive the rest: a step change
 * arms or cancels the ending's timer, an expiry ends the session, a completion marks it. The
 * session is held weakly and checked before calls made after construction.
 */
#include "onboarding/OnboardingFlow.h"

#include "capture/PermissionService.h"
#include "core/AuthManager.h"
#include "core/Clock.h"
#include "core/NetworkClient.h"
#include "platform/audio/AudioServer.h"
#include "platform/UserDefaults.h"

#include <QLoggingCategory>

namespace ph::onboarding {
namespace {

Q_LOGGING_CATEGORY(lcOnboardingFlow, "com.Tarnwick.Mirel.onboarding.OnboardingFlow", QtInfoMsg)

struct Environment
{
    // Session and permissions turn null by themselves when their object is destroyed. The settings
    // are a plain pointer, so whoever registers them has to keep them alive while a flow uses
    // them.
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
    // Null means never registered or already destroyed. qFatal ends the process, so the
    // dereference below is not reached with null.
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
    // A service made here goes into the shared record, so later flows get the same one. One given
    // to setEnvironment() is used instead.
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
    // Flows already built keep the objects they were given; only flows made later see the new
    // record.
    environment() = {session, permissions, defaults};
}

OnboardingFlow::OnboardingFlow(QObject *parent)
    : OnboardingFlow(registeredSession(), registeredPermissions(), registeredDefaults(), nullptr, parent)
{ }

// The client has to exist before the state, whose service is built on it; the members are declared
// in that order. A null clock means the shared one for the ending's timer.
OnboardingFlow::OnboardingFlow(AuthManager &session, capture::PermissionService &permissions,
                               platform::UserDefaults &defaults, Clock *clock, QObject *parent)
    : QObject(parent)
    , m_session(&session)
    , m_defaults(defaults)
    , m_client(std::make_unique<NetworkClient>(session))
    , m_state(new OnboardingState(records::OnboardingService(*m_client), permissions, defaults, clock, this))
    , m_ending((clock ? *clock : Clock::shared()).createTimer())
{
    hookSession();
    m_ending->setSingleShot(true);
    connect(m_ending.get(), &Timer::timeout, this, [this] { setEndingPlayed(true); });
    connect(m_state, &OnboardingState::stepChanged, this, &OnboardingFlow::stepChanged);
    connect(m_state, &OnboardingState::reportChanged, this, &OnboardingFlow::shownReportChanged);
    connect(m_state, &OnboardingState::awaitingFullReportChanged, this, &OnboardingFlow::shownReportChanged);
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
        // The last check keeps a session that is already complete from being marked a second time.
        if (m_state->onboardingCompleted() && m_session && !m_session->isOnboardingComplete()) {
            qCInfo(lcOnboardingFlow, "Onboarding complete");
            m_session->markOnboardingComplete();
        }
    });
}

AuthManager *OnboardingFlow::session() const
{
    return m_session;
}

void OnboardingFlow::start()
{
    m_state->resume([this] {
        // A completed onboarding was handed to the session as it turned so
        // (hookSession), before the waiting screen goes.
        if (m_resuming) {
            // The flag starts true and is only ever cleared, so a second start() resumes the state
            // again without bringing back the waiting screen.
            m_resuming = false;
            emit resumingChanged();
        }
    });
}

QVariant OnboardingFlow::shownReport() const
{
    const std::optional<records::OnboardingReport> report = m_state->shownReport();
    return report ? QVariant::fromValue(*report) : QVariant();
}

void OnboardingFlow::stepChanged()
{
    // Every arrival at the proof step plays the ending anew; any other step
    // calls off one still waiting and takes a played one back at once.
    if (m_state->step() == OnboardingStep::Prove) {
        // Arriving at 2.0 s plays the ending at 2.5 s; leaving at 2.3 s stops the timer, and
        // endingPlayed never turns true.
        m_ending->start(kEndingDelay);
        return;
    }
    m_ending->stop();
    setEndingPlayed(false);
}

void OnboardingFlow::setEndingPlayed(bool played)
{
    if (m_endingPlayed == played)
        return;
    m_endingPlayed = played;
    emit endingPlayedChanged();
}

void OnboardingFlow::signOut()
{
    if (m_session)
        m_session->logout();
}

void OnboardingFlow::continueFromPermissions()
{
    // A true result means the state has already moved on, so setting the step as well would
    // override its choice.
    if (!m_state->skipPermissionsIfGranted())
        m_state->setStep(OnboardingStep::Enrollment);
}

void OnboardingFlow::skipEnrollment()
{
    m_state->completeEnrollment(false);
}

} // namespace ph::onboarding

#include "moc_OnboardingFlow.cpp"
