#pragma once

// The onboarding routes' window ("onboarding-<step>" with "-filled",
// "-ungranted", "-fired", "-ended"): one onboarding step shown as the
// onboarding lays it out, over a state prepared here, without walking the
// flow. "-filled" gives the state the fixture report, "-fired" reveals the
// cue, "-ended" shows the proof step's ending from the first frame; on the
// proof step it otherwise plays half a second in (the onboarding's own
// ending, on ph::Clock). The state sends nothing unless someone acts on a
// screen, and then as a harness session that is signed out.

#include "harness/preview/FixtureRoutes.h"
#include "onboarding/OnboardingFlow.h"
#include "onboarding/OnboardingState.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace ph {
class AuthManager;
class Clock;
namespace capture {
class PermissionService;
}
namespace platform {
class UserDefaults;
}
} // namespace ph

namespace ph::harness {

class OnboardingStepPreview : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the fixture-route host")
    Q_PROPERTY(ph::onboarding::OnboardingState *onboarding READ state CONSTANT)
    Q_PROPERTY(ph::onboarding::OnboardingFlow *flow READ flow CONSTANT)
    Q_PROPERTY(bool endingShown READ endingShown NOTIFY endingShownChanged)
public:
    // `route` names a step. `clock`: Clock::shared() unless given.
    OnboardingStepPreview(const OnboardingRoute &route, AuthManager &session, capture::PermissionService &permissions,
                          Clock *clock = nullptr, QObject *parent = nullptr);
    ~OnboardingStepPreview() override;

    onboarding::OnboardingState *state() const;
    onboarding::OnboardingFlow *flow() const { return m_flow; }
    // "-ended", or the ending has played.
    bool endingShown() const;

    // The window of an onboarding route; false for a route that names no step.
    static bool show(const QString &route);

signals:
    void endingShownChanged();

private:
    bool m_forceEnded = false;
    std::unique_ptr<platform::UserDefaults> m_settings;
    onboarding::OnboardingFlow *m_flow = nullptr;
};

} // namespace ph::harness
