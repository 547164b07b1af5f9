/*
 * Shows a single onboarding step in a window of its own, without the steps before it. show()
 * parses the route, builds a harness session, a permission service and the preview object, then
 * hands that object to the QML view as its `preview` property. The preview object owns a real
 * onboarding flow and puts its state where the route asks. Session, permissions, preview and view
 * sit in one static holder, because the later ones refer to the earlier ones.
 */
#include "harness/preview/OnboardingStepPreview.h"

#include "capture/PermissionService.h"
#include "core/AuthManager.h"
#include "harness/Env.h"
#include "harness/HarnessSession.h"
#include "harness/preview/FixtureRouteHost.h"
#include "onboarding/OnboardingFlow.h"
#include "onboarding/OnboardingState.h"
#include "platform/audio/AudioServer.h"
#include "platform/UserDefaults.h"
#include "records/OnboardingReport.h"

#include <QQuickView>

#include <nlohmann/json.hpp>

namespace ph::harness {

namespace {

// A finished analysis of a made-up company, written as the backend writes
// it and read by the report's own decoder.
records::OnboardingReport fixtureReport()
{
    // Braces whose entries are all pairs led by a string become a JSON object, as the outer list
    // and each bucket do. json::array says outright that the others are lists, even with one entry
    // as in "how_it_helps".
    const nlohmann::json report {
        {"status", "completed"},
        {"product_or_service_url", "https://harbourline.invalid"},
        {"company_name", "Harbourline"},
        {"company_overview",
         "Harbourline schedules dock crews and berths for mid-sized ports, so ships turn around in hours, not days."},
        {"product_buckets",
         nlohmann::json::array({
             {{"bucket_name", "Berth Planner"}, {"description", "Plans berths a week ahead from arrival notices."}},
             {{"bucket_name", "Crew Rota"}, {"description", "Builds dock crew shifts around tides and cargo."}},
             {{"bucket_name", "Turnaround Insights"}, {"description", "Shows where each ship lost its hours."}},
         })},
        {"main_competitors", nlohmann::json::array({"Quaywise", "Tidemark Systems"})},
        {"key_features",
         nlohmann::json::array({"Berth plans from arrival notices", "Shift rotas that follow the tides"})},
        {"how_it_helps",
         nlohmann::json::array({
             {{"challenge", "Ships wait at anchor while berths sit idle"},
              {"solution", "A berth plan that moves as arrival times change"}},
         })},
        {"sell_to_company", nlohmann::json::array({"small", "medium"})},
    };
    return records::OnboardingReport::fromJson(report);
}

// The order matters at destruction, which runs from the last member to the first: the view goes
// before the preview it shows, and the preview before the session and permissions it was given by
// reference.
struct PreviewWindow
{
    std::unique_ptr<AuthManager> session;
    std::unique_ptr<capture::PermissionService> permissions;
    std::unique_ptr<OnboardingStepPreview> preview;
    std::unique_ptr<QQuickView> view;
};

PreviewWindow &previewWindow()
{
    static PreviewWindow window;
    return window;
}

} // namespace

// The flow gets settings kept in memory, so what it stores there stays out of the user's own
// defaults. The settings are initialised before the flow because the flow's constructor takes a
// reference to them. The flow is a child of this object, which is why `m_flow` is a plain pointer.
OnboardingStepPreview::OnboardingStepPreview(const OnboardingRoute &route, AuthManager &session,
                                             capture::PermissionService &permissions, Clock *clock, QObject *parent)
    : QObject(parent)
    , m_forceEnded(route.ended)
    , m_settings(std::make_unique<platform::UserDefaults>(platform::UserDefaults::memoryStore()))
    , m_flow(new onboarding::OnboardingFlow(session, permissions, *m_settings, clock, this))
{
    // With "-ended" endingShown() is true from the start and stays so, and the flow's own change
    // would announce nothing new. The connection is made before the step is set, so no change that
    // follows is missed.
    connect(m_flow, &onboarding::OnboardingFlow::endingPlayedChanged, this, [this] {
        if (!m_forceEnded)
            emit endingShownChanged();
    });
    onboarding::OnboardingState &shown = *m_flow->state();
    // The report and the cue go in before the step is set, so the step arrives on a state that is
    // already prepared.
    if (route.filled)
        shown.takeReport(fixtureReport());
    if (route.fired)
        shown.revealCue();
    // The proof step's ending is timed from here, as the onboarding times it
    // from the step's arrival.
    shown.setStep(route.step.value_or(onboarding::OnboardingStep::UrlEntry));
}

// Defaulted here and not in the header, which only forward-declares UserDefaults: unique_ptr needs
// the complete type to delete it.
OnboardingStepPreview::~OnboardingStepPreview() = default;

onboarding::OnboardingState *OnboardingStepPreview::state() const
{
    return m_flow->state();
}

bool OnboardingStepPreview::endingShown() const
{
    return m_forceEnded || m_flow->endingPlayed();
}

bool OnboardingStepPreview::show(const QString &route)
{
    const std::optional<OnboardingRoute> parsed = FixtureRoutes::onboardingRoute(route);
    // Leaves before touching the static holder, so a route without a step builds nothing.
    if (!parsed || !parsed->step)
        return false;
    PreviewWindow &window = previewWindow();
    window.session.reset(makeHarnessSession(nullptr));
    // The permissions as this computer remembers them, or both missing with
    // "-ungranted" (the preview's permission override).
    window.permissions = std::make_unique<capture::PermissionService>(platform::audio::AudioServer::shared(),
                                                                      platform::UserDefaults::standard());
    window.preview = std::make_unique<OnboardingStepPreview>(*parsed, *window.session, *window.permissions);
    window.view = FixtureRouteHost::makeWindow(route);
    // The root object is created by setSource(), so the property has to be set first. The view
    // gets a plain pointer; the holder keeps ownership.
    window.view->setInitialProperties({{QStringLiteral("preview"), QVariant::fromValue(window.preview.get())}});
    window.view->setSource(QUrl(QStringLiteral("qrc:/Parleyhound/Harness/OnboardingStepPreviewView.qml")));
    FixtureRouteHost::present(*window.view);
    return true;
}

} // namespace ph::harness

#include "moc_OnboardingStepPreview.cpp"
