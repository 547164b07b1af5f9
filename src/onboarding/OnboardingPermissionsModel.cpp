/*
 * Runs the step that asks for the microphone and the computer's sound and shows a live level for
 * each. Permission answers, window focus and the step being shown or left lead to updateMeter(),
 * which opens or closes both meters from the current flags, so a flag has to change before that
 * call. Captions, button labels and levels are worked out from the same flags when read, and
 * changed() tells the screen to read them again. Answers and sound levels may arrive after the
 * model is gone, so their callbacks hold it weakly.
 */
#include "onboarding/OnboardingPermissionsModel.h"

#include "capture/PermissionService.h"
#include "onboarding/FollowState.h"
#include "onboarding/OnboardingFlow.h"
#include "onboarding/OnboardingMicMeter.h"
#include "onboarding/OnboardingState.h"
#include "onboarding/SetupServices.h"
#include "speech/OrvoSystemAudioTap.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

namespace ph::onboarding {
namespace {

Q_LOGGING_CATEGORY(lcPermissionsModel, "com.Tarnwick.Mirel.onboarding.OnboardingPermissionsModel", QtInfoMsg)

} // namespace

const QList<double> &OnboardingPermissionsModel::factors()
{
    static const QList<double> list {0.30, 0.62, 0.44, 0.86, 0.52, 0.72, 0.34, 0.58,
                                     0.78, 0.40, 0.66, 0.28, 0.50, 0.70, 0.36};
    return list;
}

// The inner maximum keeps a quiet but live source at the resting level; the outer one keeps a
// small factor from pushing the bar below kLowestBar. Level 0.5, factor 0.62 and height 40 give
// 12.4, if the resting level is under 0.5 and the lowest bar under 12.4.
double OnboardingPermissionsModel::barHeight(bool live, double level, double factor, double height)
{
    if (!live)
        return kLowestBar;
    return std::max(std::max(level, kRestingLevel) * factor * height, kLowestBar);
}

// The permission service is the model's own, not the one the flow gives its state. begin() asks
// the state whether to skip the step; the captions and meters here go by this service.
OnboardingPermissionsModel::OnboardingPermissionsModel(QObject *parent)
    : QObject(parent)
    , m_permissions(std::make_unique<capture::PermissionService>(SetupServices::current().audioServer(),
                                                                 SetupServices::current().settings()))
    , m_meter(new OnboardingMicMeter({}, this))
{
    connect(m_permissions.get(), &capture::PermissionService::hasMicPermissionChanged, this, [this] {
        emit changed();
        // micLevel() reads 0 without the permission, so a permission change can alter it even when
        // the meter reports nothing new.
        emit micLevelChanged();
        updateMeter();
    });
    connect(m_permissions.get(), &capture::PermissionService::hasAudioCapturePermissionChanged, this,
            &OnboardingPermissionsModel::changed);
    connect(m_meter, &OnboardingMicMeter::stateChanged, this, &OnboardingPermissionsModel::changed);
    connect(m_meter, &OnboardingMicMeter::heardAnythingChanged, this, &OnboardingPermissionsModel::changed);
    connect(m_meter, &OnboardingMicMeter::levelChanged, this, &OnboardingPermissionsModel::micLevelChanged);
}

OnboardingPermissionsModel::~OnboardingPermissionsModel()
{
    // The meter is a child object that QObject's destructor deletes only after this class's
    // members are gone. Stopping it here closes the microphone while m_permissions, which readers
    // of changed() need, still exists.
    m_meter->stop();
    if (m_soundTap)
        m_soundTap->stop();
}

void OnboardingPermissionsModel::setOnboarding(OnboardingState *onboarding)
{
    // finishing() and error() read the loading flag and the error text, and canContinue() and
    // continueLabel() build on finishing(), so both signals have to reach changed().
    if (!followState(m_onboarding, onboarding, this,
                     {&OnboardingState::isLoadingChanged, &OnboardingState::errorChanged},
                     &OnboardingPermissionsModel::changed))
        return;
    emit onboardingChanged();
    emit changed();
}

void OnboardingPermissionsModel::setFlow(OnboardingFlow *flow)
{
    if (m_flow == flow)
        return;
    m_flow = flow;
    emit flowChanged();
}

bool OnboardingPermissionsModel::micLive() const
{
    return m_permissions->hasMicPermission();
}

bool OnboardingPermissionsModel::systemLive() const
{
    return m_permissions->hasAudioCapturePermission();
}

double OnboardingPermissionsModel::micLevel() const
{
    return micLive() ? m_meter->level() : 0.0;
}

bool OnboardingPermissionsModel::micTrouble() const
{
    // With the permission, only the meter's failure counts; without it, only the last request's.
    // An old refusal therefore stops showing once the permission is there.
    return micLive() ? m_meter->hasFailed() : m_micProblem;
}

QString OnboardingPermissionsModel::micCaption() const
{
    // Trouble comes first because a failed meter is also a stopped one, and would otherwise be
    // described as waiting for the user to come back to the window.
    if (micTrouble())
        return tr("We could not open your microphone. Check that it is connected and not muted in your sound "
                  "settings.");
    if (!micLive())
        return m_micProbing ? tr("Opening your microphone…") : tr("Nothing yet. Your microphone is off.");
    // Only a level that arrived says the microphone is heard; a meter that is
    // still opening or stopped has heard nothing.
    if (m_meter->heardAnything())
        return tr("We can hear your side.");
    if (m_meter->isRunning())
        return tr("Listening. Say something and you will see it move.");
    if (m_meter->isStarting())
        return tr("Opening your microphone…");
    return tr("Your microphone is on. Come back to this window to see it move.");
}

QString OnboardingPermissionsModel::micAction() const
{
    if (micLive())
        return m_meter->hasFailed() ? tr("Try again") : QString();
    return m_micProblem ? tr("Try again") : tr("Turn on my mic");
}

QString OnboardingPermissionsModel::systemCaption() const
{
    if (systemLive())
        return tr("We can hear the prospect too.");
    // Probing is tested before the problem because the problem flag of an earlier try stays set
    // until the new answer arrives.
    if (m_systemProbing)
        return tr("Listening to this computer's sound…");
    if (m_systemProblem)
        return tr("We could not record this computer's sound. Check that an output device is connected and not "
                  "muted in your sound settings.");
    return tr("Silent. Without this, half of every call is missing.");
}

QString OnboardingPermissionsModel::systemAction() const
{
    if (systemLive())
        return {};
    return m_systemProblem ? tr("Try again") : tr("Let it hear them");
}

bool OnboardingPermissionsModel::canContinue() const
{
    return micLive() && systemLive() && !finishing();
}

bool OnboardingPermissionsModel::finishing() const
{
    // Without an onboarding state nothing counts as loading, so the step can still be continued.
    return m_onboarding && m_onboarding->isLoading();
}

QString OnboardingPermissionsModel::continueLabel() const
{
    return finishing() ? tr("Finishing…") : tr("Continue");
}

QString OnboardingPermissionsModel::error() const
{
    return m_onboarding ? m_onboarding->errorText() : QString();
}

void OnboardingPermissionsModel::begin()
{
    m_shown = true;
    if (m_onboarding && m_onboarding->skipPermissionsIfGranted())
        return; // the onboarding moved on
    m_permissions->refresh();
    if (m_checking) {
        // While this flag is set, updateMeter() opens neither meter. It is cleared after the
        // refresh, so the call at the end decides on fresh permissions.
        m_checking = false;
        emit changed();
    }
    warmUpRecorder();
    updateMeter();
}

void OnboardingPermissionsModel::leave()
{
    // Cleared first, so a permission answer that arrives later finds the step hidden and
    // updateMeter() leaves both meters closed.
    m_shown = false;
    m_meter->stop();
    stopSoundMeter();
}

void OnboardingPermissionsModel::setWindowActive(bool active)
{
    if (m_windowActive == active)
        return;
    m_windowActive = active;
    if (active && m_shown) {
        // Permissions are read again on return, so a change made while the window was inactive
        // counts before the meters are decided.
        m_permissions->refresh();
        warmUpRecorder();
    }
    updateMeter();
}

void OnboardingPermissionsModel::turnOnMic()
{
    // A live microphone whose meter failed tries the meter again.
    if (micLive()) {
        if (m_meter->hasFailed()) {
            // A failed meter is back in its stopped state, so this start is not ignored; it also
            // clears the failure.
            m_meter->start();
        }
        return;
    }
    if (m_micProbing)
        return;
    // Set before the request, so that even an answer given at once clears it afterwards. Set
    // later, it could stay true and block every further try.
    m_micProbing = true;
    emit changed();
    QPointer<OnboardingPermissionsModel> self(this);
    m_permissions->requestMicPermission([self](const capture::PermissionService::Grant &grant) {
        if (!self)
            return;
        self->m_micProbing = false;
        self->m_micProblem = !grant.ok();
        emit self->changed();
        if (grant)
            self->warmUpRecorder();
        self->updateMeter();
    });
}

void OnboardingPermissionsModel::letItHearThem()
{
    // A second press during a probe is ignored, so two probes never run together from here.
    if (systemLive() || m_systemProbing)
        return;
    m_systemProbing = true;
    emit changed();
    QPointer<OnboardingPermissionsModel> self(this);
    m_permissions->probeSystemAudio([self](const capture::PermissionService::Grant &grant) {
        if (!self)
            return;
        self->m_systemProbing = false;
        self->m_systemProblem = !grant.ok();
        emit self->changed();
        // After a grant this opens the sound meter, provided the step is shown and the window
        // active.
        self->updateMeter();
    });
}

void OnboardingPermissionsModel::continueToEnrollment()
{
    if (finishing())
        return;
    // Both meters close before the step changes, so they do not overlap with the enrolment's own
    // recording.
    m_meter->stop();
    stopSoundMeter();
    if (m_flow)
        m_flow->continueFromPermissions();
    else if (m_onboarding)
        m_onboarding->setStep(OnboardingStep::Enrollment);
}

void OnboardingPermissionsModel::warmUpRecorder()
{
    if (!micLive())
        return;
    // The hook may be unset, and then nothing is warmed up. It can run several times: on showing
    // the step, on each return to the window and after a grant.
    if (const auto &warmUp = SetupServices::current().warmUpRecorder)
        warmUp();
}

// Can be called at any time: starting a meter that already runs and stopping one that is closed
// change nothing. The two are decided separately, so either source shows its level without the
// other's permission.
void OnboardingPermissionsModel::updateMeter()
{
    if (m_shown && m_windowActive && micLive() && !m_checking)
        m_meter->start();
    else
        m_meter->stop();
    if (m_shown && m_windowActive && systemLive() && !m_checking)
        startSoundMeter();
    else
        stopSoundMeter();
}

// Root mean square of the block, times five, capped at 1. Samples all at 0.1 or -0.1 give 0.5, and
// from 0.2 upwards the level is full. An empty block returns 0 before the division by its count.
double OnboardingPermissionsModel::levelOf(const float *samples, size_t count)
{
    if (count == 0)
        return 0;
    double sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum += double(samples[i]) * double(samples[i]);
    return std::min(std::sqrt(sum / double(count)) * 5.0, 1.0);
}

void OnboardingPermissionsModel::startSoundMeter()
{
    if (m_soundTap)
        return;
    m_soundTap = std::make_unique<speech::OrvoSystemAudioTap>(false, SetupServices::current().audioServer());
    QPointer<OnboardingPermissionsModel> self(this);
    m_soundTap->setOnSamples([self](const float *samples, size_t count, double) {
        // The sound server's thread: hand the level over and touch nothing else.
        const double level = levelOf(samples, count);
        // Only the finished number is queued, so the sample buffer need not outlive this callback.
        QMetaObject::invokeMethod(
            self.data(),
            [self, level] {
                if (self)
                    self->takeSystemLevel(level);
            },
            Qt::QueuedConnection);
    });
    if (const auto started = m_soundTap->begin(); !started) {
        qCWarning(lcPermissionsModel, "The computer's sound meter could not start: %s",
                  qUtf8Printable(started.error().text()));
        // Dropping the tap lets a later updateMeter() try again; a kept one would make
        // startSoundMeter() return at its first check.
        m_soundTap.reset();
    }
}

void OnboardingPermissionsModel::stopSoundMeter()
{
    if (m_soundTap) {
        m_soundTap->stop();
        // The tap has to be gone before the level is reset, because takeSystemLevel() tells a
        // stopped meter by the null pointer and turns late levels into 0.
        m_soundTap.reset();
    }
    takeSystemLevel(0);
}

void OnboardingPermissionsModel::takeSystemLevel(double level)
{
    // Levels still queued from a meter that stopped are dropped.
    if (!m_soundTap)
        level = 0;
    // Equal levels are not reported again, so repeated stops or steady silence send no signals.
    if (m_systemLevel == level)
        return;
    m_systemLevel = level;
    emit systemLevelChanged();
}

} // namespace ph::onboarding

#include "moc_OnboardingPermissionsModel.cpp"
