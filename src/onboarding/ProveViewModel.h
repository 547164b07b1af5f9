#pragma once

#include "livecoach/Cue.h"
#include "onboarding/OnboardingState.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <QVariant>

#include <memory>

namespace ph {
class Clock;
class Timer;
} // namespace ph

namespace ph::onboarding {

// The proof step: a sample cue built from the seller's own report, shown
// with the live call's cue pill and card. While the analysis still runs and
// no cue can be built, it refreshes the report every 3 s, 20 times at most,
// and only while the step is showing: leaving the step (or the screen going
// away) stops the wait. "Take me in" leaves onboarding.
class ProveViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ph::onboarding::OnboardingState *onboarding READ onboarding WRITE setOnboarding NOTIFY onboardingChanged)
    // "preview", "building" or "setUp".
    Q_PROPERTY(QString face READ face NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    // {frame, shownAt, expanded: true} for the cue views; undefined without a cue.
    Q_PROPERTY(QVariant cuePill READ cuePill NOTIFY changed)
    Q_PROPERTY(bool isWaiting READ isWaiting NOTIFY changed)
    Q_PROPERTY(QString finishLabel READ finishLabel NOTIFY changed)
    Q_PROPERTY(bool canFinish READ canFinish NOTIFY changed)
public:
    static constexpr std::chrono::seconds kWaitPause {3};
    static constexpr int kMostRefreshes = 20;

    // `clock`: Clock::shared() unless given (tests set it before the state).
    explicit ProveViewModel(QObject *parent = nullptr);
    ~ProveViewModel() override;
    void setClock(Clock *clock);

    OnboardingState *onboarding() const { return m_state; }
    void setOnboarding(OnboardingState *state);

    // The cue the step shows: from the shown report, the competitor cue, else
    // the problem cue, else the cost question.
    std::optional<livecoach::CueFrame> demoCue() const;
    bool isBuildingCue() const;
    bool analysisRunning() const;
    QString face() const;
    QString title() const;
    QString subtitle() const;
    QVariant cuePill() const;
    bool isWaiting() const;
    bool gaveUpWaiting() const { return m_gaveUp; }
    int refreshes() const { return m_refreshes; }
    QString finishLabel() const;
    bool canFinish() const;

    Q_INVOKABLE void finish();

signals:
    void onboardingChanged();
    void changed();

private:
    void startWaiting();
    void stopWaiting();
    void waitRound();
    void endWaiting();

    Clock *m_clock = nullptr;
    QPointer<OnboardingState> m_state;
    std::unique_ptr<Timer> m_pause;
    bool m_waiting = false;
    bool m_gaveUp = false;
    int m_refreshes = 0;
    // Each wait is numbered; a refresh of a stopped wait is not followed up.
    int m_waitRun = 0;
};

} // namespace ph::onboarding
