/*
 * Decides what the last onboarding step shows: a sample cue, a notice that one is being built, or
 * a plain closing text. The texts are worked out from the onboarding state at each read, with a
 * cue taking precedence over a running analysis. Meanwhile a single-shot timer and the report
 * refresh take turns: startWaiting() starts the timer, waitRound() asks for a refresh, and its
 * reply restarts the timer or ends the wait. m_waiting and m_waitRun let late replies be told
 * apart from current ones.
 */
#include "onboarding/ProveViewModel.h"

#include "core/Clock.h"
#include "livecoach/Decode.h"
#include "onboarding/OnboardingCueTrigger.h"

#include <QLoggingCategory>

namespace ph::onboarding {

Q_LOGGING_CATEGORY(lcProveStep, "com.Tarnwick.Mirel.onboarding.ProveViewModel", QtInfoMsg)

ProveViewModel::ProveViewModel(QObject *parent)
    : QObject(parent)
{ }

ProveViewModel::~ProveViewModel() = default;

void ProveViewModel::setClock(Clock *clock)
{
    // The clock is read when the timer is first created, so it has to be set before the first
    // wait.
    m_clock = clock;
}

void ProveViewModel::setOnboarding(OnboardingState *state)
{
    if (m_state == state)
        return;
    // The wait on the old state ends before the switch, and disconnecting by receiver also removes
    // the lambda below, as this model is its context object.
    stopWaiting();
    if (m_state)
        m_state->disconnect(this);
    m_state = state;
    if (m_state) {
        for (const auto signal : {&OnboardingState::reportChanged, &OnboardingState::awaitingFullReportChanged,
                                  &OnboardingState::isLoadingChanged})
            connect(m_state, signal, this, &ProveViewModel::changed);
        connect(m_state, &OnboardingState::stepChanged, this, [this] {
            if (m_state->step() != OnboardingStep::Prove)
                stopWaiting();
        });
    }
    emit onboardingChanged();
    emit changed();
    startWaiting();
}

std::optional<livecoach::CueFrame> ProveViewModel::demoCue() const
{
    if (!m_state || !m_state->report())
        return std::nullopt;
    return OnboardingCueTrigger::demoCue(*m_state->shownReport());
}

bool ProveViewModel::analysisRunning() const
{
    if (!m_state)
        return false;
    // An awaited full report is enough by itself; otherwise there must be a report whose status is
    // still "queued" or "in_progress".
    if (m_state->awaitingFullReport())
        return true;
    const QString status = m_state->reportStatus();
    return m_state->hasReport() && (status == QLatin1String("queued") || status == QLatin1String("in_progress"));
}

bool ProveViewModel::isBuildingCue() const
{
    // After giving up, the building notice stays away even if the analysis is still running.
    return !demoCue() && !m_gaveUp && analysisRunning();
}

QString ProveViewModel::face() const
{
    if (demoCue())
        return QStringLiteral("preview");
    return isBuildingCue() ? QStringLiteral("building") : QStringLiteral("setUp");
}

QString ProveViewModel::title() const
{
    if (demoCue())
        return QStringLiteral("This is what you would have seen");
    return isBuildingCue() ? QStringLiteral("Building your first cue") : QStringLiteral("You are set up");
}

QString ProveViewModel::subtitle() const
{
    if (const auto cue = demoCue()) {
        if (cue->cueType == QStringLiteral("competitor"))
            return QStringLiteral("If this had come up on a live call, this is the cue you would have got. Built "
                                  "from your own site, not ours.");
        if (cue->cueType == QStringLiteral("signal"))
            return QStringLiteral("A prospect saying this is a moment worth catching. Here is how it would reach you.");
        return QStringLiteral(
            "Here is the kind of prompt you would get, built from what we learned about your buyers.");
    }
    if (isBuildingCue())
        return QStringLiteral("We are still reading your buyers and your rivals. This lands in a moment, and it "
                              "lands whether you wait here or not.");
    return QStringLiteral("Your aide is armed with what we found. It sharpens every call you take from here.");
}

QVariant ProveViewModel::cuePill() const
{
    return OnboardingCueTrigger::cuePill(demoCue(), true);
}

bool ProveViewModel::isWaiting() const
{
    return m_waiting;
}

QString ProveViewModel::finishLabel() const
{
    return m_state && m_state->isLoading() ? QStringLiteral("Finishing\u2026") : QStringLiteral("Take me in");
}

bool ProveViewModel::canFinish() const
{
    // A running wait does not hold the user back; only the state's loading does.
    return m_state && !m_state->isLoading();
}

void ProveViewModel::finish()
{
    if (canFinish())
        m_state->leaveOnboarding();
}

// The wait for a first cue: while the analysis runs and no cue can be built,
// a refresh every 3 s, at most 20; it ends early once either changes.
void ProveViewModel::startWaiting()
{
    if (!m_state || m_state->step() != OnboardingStep::Prove)
        return;
    m_refreshes = 0;
    // With nothing to wait for, this goes straight to endWaiting(), which also records giving up
    // if there is no cue.
    if (!analysisRunning() || demoCue())
        return endWaiting();
    if (!m_pause) {
        m_pause = (m_clock ? *m_clock : Clock::shared()).createTimer();
        // Single shot, so the next pause begins only after a reply and refreshes from one wait
        // never overlap.
        m_pause->setSingleShot(true);
        connect(m_pause.get(), &Timer::timeout, this, &ProveViewModel::waitRound);
    }
    m_waiting = true;
    ++m_waitRun;
    m_pause->start(kWaitPause);
    emit changed();
}

void ProveViewModel::waitRound()
{
    if (!m_waiting || !m_state)
        return;
    // The reply may arrive after this model is gone, hence the QPointer, or after a stop and a new
    // start, when m_waiting is true again. A request from run 4 then meets run 6, as stopping and
    // starting each add one, and is dropped.
    const int run = m_waitRun;
    ++m_refreshes;
    QPointer<ProveViewModel> self(this);
    m_state->refreshReport([self, run] {
        if (!self || !self->m_waiting || run != self->m_waitRun)
            return;
        // The refresh was counted before it was sent, so the reply to number kMostRefreshes ends
        // the wait and no further one goes out.
        if (!self->analysisRunning() || self->demoCue() || self->m_refreshes >= kMostRefreshes)
            return self->endWaiting();
        self->m_pause->start(kWaitPause);
    });
}

void ProveViewModel::endWaiting()
{
    m_waiting = false;
    if (m_pause)
        m_pause->stop();
    // Only a wait that ends without a cue counts as given up; stopWaiting() leaves m_gaveUp
    // untouched because the step was merely left or the state replaced.
    if (!demoCue()) {
        qCInfo(lcProveStep, "No first cue after %d refreshes", m_refreshes);
        m_gaveUp = true;
    }
    emit changed();
}

void ProveViewModel::stopWaiting()
{
    if (!m_waiting)
        return;
    m_waiting = false;
    // Makes the reply to a refresh already sent out of date.
    ++m_waitRun;
    if (m_pause)
        m_pause->stop();
    emit changed();
}

} // namespace ph::onboarding

#include "moc_ProveViewModel.cpp"
