// The settings page to its first frame with the seller profile drawn, for a
// report of about 1 MB (long texts and lists, most of them beyond what the
// page shows at first): each round puts the settings tab afresh into a window
// that stays up (offscreen, 1100 by 740), against the development backend on
// loopback, and times from choosing the tab until the page's first frame with
// the profile ready in it. The profile's content, below that first screen,
// follows in the next frames: profile_p50_ms says when it is all drawn.
// Budget: p95 under 100 ms.

#include "core/AppConfig.h"
#include "core/AuthManager.h"
#include "core/NetworkClient.h"
#include "dashboard/AppShell.h"
#include "dashboard/DashboardState.h"
#include "design/Theme.h"
#include "devserver/Backend.h"
#include "devserver/DevServer.h"
#include "platform/UserDefaults.h"
#include "settings/Feature.h"
#include "settings/SellerProfileModels.h"
#include "settings/SettingsPageController.h"
#include "shell/FeatureContext.h"
#include "shell/MonitoringHooks.h"
#include "shell/ScreenRegistry.h"
#include "shell/Sequences.h"
#include "support/QuickItems.h"

#include "BenchSession.h"
#include "BenchTiming.h"
#include "OffscreenBenchmarkMain.h"
#include "ThreadedDevServer.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <algorithm>
#include <vector>

namespace {

using namespace ph;
using json = nlohmann::json;

// A report of at least `bytes` of JSON.
json largeReport(size_t bytes)
{
    json report = devserver::OnboardingRoutes::sampleReport();
    const std::string sentence = "Buyers who run revenue teams ask for forecasts they can defend in the board room. ";
    std::string overview;
    for (int i = 0; i < 20; ++i)
        overview += sentence;
    report["company_overview"] = overview;
    report["average_deal_size"] = "$40,000";
    report["ideal_customer"] = overview;
    report["sell_to_company"] = json::array({"B2B software", "Fintech", "Marketplaces"});
    report["sell_to_company_size"] = json::array({"51-200", "201-1000"});
    json mappings = json::array();
    json industries = json::array();
    json personas = json::array();
    json helps = json::array();
    for (int i = 0; report.dump().size() + mappings.dump().size() + industries.dump().size() < bytes; ++i) {
        const std::string n = std::to_string(i);
        json pains = json::array();
        for (int p = 0; p < 8; ++p)
            pains.push_back("Pain " + std::to_string(p) + ": " + sentence);
        mappings.push_back({{"product_name", "Product " + n},
                            {"plain_summary", overview},
                            {"top_pain_points", pains},
                            {"outcomes", pains}});
        industries.push_back({{"industry_name", "Industry " + n},
                              {"roles", json::array({"CRO", "VP Sales", "RevOps"})},
                              {"pain_points", pains},
                              {"outcomes", pains}});
        if (personas.size() < 12)
            personas.push_back(
                {{"persona_story", {{"name", "Persona " + n}, {"description", overview}}},
                 {"persona_example", {{"role", "VP Sales"}, {"department", "Sales"}, {"industry", "Software"}}},
                 {"top_pain_points", pains},
                 {"value_proposition", sentence}});
        helps.push_back({{"challenge", "Challenge " + n}, {"solution", sentence}});
    }
    report["product_mappings"] = mappings;
    report["served_industries"] = industries;
    report["personas"] = personas;
    report["how_it_helps"] = helps;
    return report;
}

// The window's content: where the tab goes.
const char kHost[] = R"(
import QtQuick

Item {
    Loader {
        id: tab
        objectName: "tab"
        anchors.fill: parent

        function open(shell) {
            setSource("qrc:/Parleyhound/Dashboard/SettingsTab.qml", { shell: shell });
        }
        function close() {
            source = "";
        }
    }
}
)";

void BM_SettingsPageFirstFrame(benchmark::State &state)
{
    const QString email = QString::fromLatin1(devserver::Backend::kDemoEmail);
    const json report = largeReport(1 << 20);
    state.counters["report_bytes"] = double(report.dump().size());
    devserver::Backend::Tokens tokens;
    bench::ThreadedDevServer server([&](devserver::DevServer &, devserver::Backend &backend) {
        backend.onboarding().setReport(email, report);
        tokens = backend.issueTokens(email);
    });
    if (!server.listening()) {
        state.SkipWithError("the development backend could not listen");
        return;
    }
    const std::string base = server.baseUrl().toString().toStdString();
    AppConfig::setInfoDictionary(Json {{"API_BASE_URL", base}, {"DEVELOPMENT_BACKEND_URL", base}});

    bench::BenchSession signedIn;
    if (!signedIn.signIn(tokens)) {
        state.SkipWithError("no session");
        return;
    }
    AuthManager &session = signedIn.session;
    platform::UserDefaults &defaults = signedIn.defaults;
    settings::SettingsPageController::setEnvironment(&defaults, nullptr);
    shell::LaunchSequence launch;
    shell::TerminateSequence terminate;
    shell::MonitoringHooks hooks;
    shell::FeatureContext context {session, launch, terminate, hooks, shell::ScreenRegistry::instance()};
    settings::registerFeature(context);
    dashboard::AppShell appShell(true, &session, hooks);
    appShell.dashState()->setTab(dashboard::DashboardTab::Settings);

    // The main window stays up, as in the application: each round puts the
    // settings tab into it afresh, the way choosing the tab does, and takes
    // it out again after the profile's frame.
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1100, 740);
    QQmlComponent host(view.engine());
    host.setData(kHost, QUrl(QStringLiteral("file:bench.qml")));
    QObject *root = host.create();
    if (!root) {
        state.SkipWithError(qPrintable(host.errorString()));
        return;
    }
    view.setContent(QUrl(), &host, root);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view)) {
        state.SkipWithError("the window did not show");
        return;
    }
    auto *tab = root->findChild<QQuickItem *>(QStringLiteral("tab"));

    std::vector<double> pageFrames; // to the page's first frame, the profile ready in it
    std::vector<double> profileFrames; // to the frame that also has the profile's content
    bool warm = false;
    for (auto _ : state) {
        double pageMs = 0;
        double profileMs = 0;
        QElapsedTimer clock;
        const auto frames = QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
            const double now = double(clock.nsecsElapsed()) / 1e6;
            if (pageMs == 0 && ph::test::findVisibleItem(tab, QStringLiteral("profileHero")))
                pageMs = now;
            if (profileMs == 0 && ph::test::findVisibleItem(tab, QStringLiteral("profileContent")))
                profileMs = now;
        });
        clock.start();
        QMetaObject::invokeMethod(tab, "open", Q_ARG(QVariant, QVariant::fromValue<QObject *>(&appShell)));
        const bool done = QTest::qWaitFor([&] { return pageMs > 0 && profileMs > 0; }, 10000);
        QObject::disconnect(frames);
        if (!done) {
            state.SkipWithError("the profile was never drawn");
            return;
        }
        state.SetIterationTime(pageMs / 1000.0);
        // The first round pays for the QML types' first load and the
        // report's first fetch; it is kept out of the figures.
        if (warm) {
            pageFrames.push_back(pageMs);
            profileFrames.push_back(profileMs);
        }
        warm = true;
        QMetaObject::invokeMethod(tab, "close");
        QTest::qWait(20);
    }
    if (!profileFrames.empty()) {
        std::sort(profileFrames.begin(), profileFrames.end());
        state.counters["profile_p50_ms"] = profileFrames[profileFrames.size() / 2];
    }
    ph::bench::reportPercentiles(state, std::move(pageFrames), 100);
    settings::SettingsPageController::setEnvironment(nullptr, nullptr);
    AppConfig::resetInfoDictionary();
}

// Part of the above: the reply's text to the profile's models.
void BM_ReportToModels(benchmark::State &state)
{
    const QByteArray body = QByteArray::fromStdString(largeReport(1 << 20).dump());
    settings::SellerProfile profile;
    for (auto _ : state) {
        const auto report = NetworkClient::decode<records::OnboardingReport>(body);
        profile.show(report.value(), {});
        benchmark::DoNotOptimize(profile.products()->count());
    }
}

} // namespace

BENCHMARK(BM_ReportToModels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SettingsPageFirstFrame)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return ph::bench::runOffscreenBenchmarks(argc, argv, {.prepare = ph::design::registerBundledFonts});
}
