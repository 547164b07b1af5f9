// A step change of the onboarding to the first frame that shows the new
// step's screen: the onboarding route's screen offscreen, 1200 wide, against
// the development backend on loopback. Each round sets the state's step
// (cycling through the website, analysis, product buckets and company sizes
// screens) and times until the frame holding the new screen is drawn; the
// step's slide then runs on. Budget: p95 under 100 ms.

#include "capture/PermissionService.h"
#include "core/AppConfig.h"
#include "core/AuthManager.h"
#include "design/Theme.h"
#include "devserver/Backend.h"
#include "devserver/DevServer.h"
#include "onboarding/OnboardingFlow.h"
#include "platform/audio/FakeAudioServer.h"
#include "platform/UserDefaults.h"
#include "support/QuickItems.h"

#include "BenchSession.h"
#include "BenchTiming.h"
#include "OffscreenBenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <algorithm>
#include <array>
#include <vector>

namespace {

using namespace ph;
using Step = onboarding::OnboardingStep;

// Setup ends in an early return with an error at the first part that fails, so the timed loop runs
// only with a loaded screen and a flow that is done resuming. The view is declared after the
// session, permissions and defaults that the flow points to, so it is destroyed before them.
void BM_StepChangeToFirstFrame(benchmark::State &state)
{
    devserver::DevServer server;
    devserver::Backend backend(server);
    // Listening comes before baseUrl() is read below, so both configuration keys get the address
    // of a server that is already up.
    if (!server.listen()) {
        state.SkipWithError("the development backend could not listen");
        return;
    }
    AppConfig::setInfoDictionary(Json {{"API_BASE_URL", server.baseUrl().toString().toStdString()},
                                       {"DEVELOPMENT_BACKEND_URL", server.baseUrl().toString().toStdString()}});
    const QString email = QStringLiteral("fresh@parleyhound.dev");
    backend.addAccount(email, QStringLiteral("pw"), QStringLiteral("Fran"), true);
    backend.onboarding().setStatus(email, QStringLiteral("step_two"));
    bench::BenchSession signedIn;
    if (!signedIn.signIn(backend.issueTokens(email))) {
        state.SkipWithError("no session");
        return;
    }
    AuthManager &session = signedIn.session;
    platform::UserDefaults &defaults = signedIn.defaults;
    platform::audio::FakeAudioServer audio;
    capture::PermissionService permissions(audio, defaults);
    // The flow gets plain pointers to locals of this function. They are set before the QML loads,
    // because the loaded root already carries a flow.
    onboarding::OnboardingFlow::setEnvironment(&session, &permissions, &defaults);

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1200, 800);
    view.setSource(QUrl(QStringLiteral("qrc:/Parleyhound/Onboarding/OnboardingView.qml")));
    if (!view.rootObject()) {
        state.SkipWithError("the onboarding screen did not load");
        return;
    }
    view.show();
    auto *flow = view.rootObject()->property("flow").value<onboarding::OnboardingFlow *>();
    // The wait keeps the event loop running, for up to 15 s, and keeps the work of resuming out of
    // the timed rounds.
    if (!QTest::qWaitFor([&] { return !flow->isResuming(); }, 15000)) {
        state.SkipWithError("never resumed");
        return;
    }

    const std::array<std::pair<Step, const char *>, 4> steps {{
        {Step::UrlEntry, "onboardingURLView"},
        {Step::Analysis, "onboardingAnalyzingView"},
        {Step::ProductBuckets, "onboardingProductBucketsView"},
        {Step::WhoYouSellTo, "onboardingWhoYouSellToView"},
    }};
    std::vector<double> milliseconds;
    // Starting at 1 makes the first round go to Analysis; UrlEntry comes in the fourth, as 4 % 4 =
    // 0.
    size_t next = 1;
    for (auto _ : state) {
        const auto [step, screen] = steps.at(next % steps.size());
        ++next;
        QTest::qWait(500); // the last slide has ended
        bool drawn = false;
        bool shown = false;
        // A swap counts only once the new screen has been found, so a late frame of the old step
        // cannot end the round. With the view as context, the lambda runs on the view's thread
        // even if a render thread emits the signal.
        auto frames = QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
            if (shown)
                drawn = true;
        });
        QElapsedTimer clock;
        clock.start();
        flow->state()->setStep(step);
        // The lookup latches shown before drawn is returned, so the wait ends at a swap handled
        // after the screen was found visible.
        const bool done = QTest::qWaitFor(
            [&] {
                shown = shown || ph::test::findVisibleItem(view.contentItem(), QString::fromLatin1(screen)) != nullptr;
                return drawn;
            },
            10000);
        const double elapsed = double(clock.nsecsElapsed()) / 1e6;
        // The lambda refers to this round's locals, so it is disconnected before they go out of
        // scope.
        QObject::disconnect(frames);
        if (!done) {
            state.SkipWithError("the new step was never drawn");
            return;
        }
        // The library takes seconds: 45 ms is passed as 0.045.
        state.SetIterationTime(elapsed / 1000.0);
        milliseconds.push_back(elapsed);
    }
    ph::bench::reportPercentiles(state, std::move(milliseconds), 100);
    AppConfig::resetInfoDictionary();
}

} // namespace

// Manual time leaves the 500 ms waits out of the result. Forty rounds give each of the four steps
// ten samples.
BENCHMARK(BM_StepChangeToFirstFrame)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return ph::bench::runOffscreenBenchmarks(argc, argv,
                                             {.prepare = ph::design::registerBundledFonts, .softwareRenderer = false});
}
