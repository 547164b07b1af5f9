// The settings page to its first frame with the seller profile drawn, for a
// report of about 1 MB (long texts and lists, most of them beyond what the
// page shows at first): each round makes the settings tab afresh offscreen,
// 1100 wide, against the development backend on loopback, and times from
// loading the tab until the frame that shows the profile's content is drawn
// (the report's request, decoding, the lists and their cards, the frame).
// Budget: p95 under 100 ms.

#include "core/AppConfig.h"
#include "core/AuthManager.h"
#include "core/AuthRecords.h"
#include "core/NetworkClient.h"
#include "dashboard/AppShell.h"
#include "dashboard/DashboardState.h"
#include "design/Theme.h"
#include "devserver/Backend.h"
#include "devserver/DevServer.h"
#include "platform/Keychain.h"
#include "platform/UserDefaults.h"
#include "settings/Feature.h"
#include "settings/SellerProfileModels.h"
#include "settings/SettingsPageController.h"
#include "shell/FeatureContext.h"
#include "shell/MonitoringHooks.h"
#include "shell/ScreenRegistry.h"
#include "shell/Sequences.h"
#include "support/QuickItems.h"

#include "BenchTiming.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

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

void BM_SettingsPageFirstFrame(benchmark::State &state)
{
    devserver::DevServer server;
    devserver::Backend backend(server);
    if (!server.listen()) {
        state.SkipWithError("the development backend could not listen");
        return;
    }
    const std::string base = server.baseUrl().toString().toStdString();
    AppConfig::setInfoDictionary(Json {{"API_BASE_URL", base}, {"DEVELOPMENT_BACKEND_URL", base}});
    const QString email = QString::fromLatin1(devserver::Backend::kDemoEmail);
    const json report = largeReport(1 << 20);
    backend.onboarding().setReport(email, report);
    state.counters["report_bytes"] = double(report.dump().size());

    auto keychain = platform::Keychain::memory();
    platform::UserDefaults defaults {platform::UserDefaults::memoryStore()};
    AuthManager session(AuthManager::defaultService(), *keychain, defaults);
    const auto tokens = backend.issueTokens(email);
    bool saved = false;
    session.saveAuthResponse(AuthResponse {tokens.access, tokens.refresh, std::nullopt},
                             [&](const APIResult<void> &) { saved = true; });
    if (!QTest::qWaitFor([&] { return saved; }, 10000)) {
        state.SkipWithError("no session");
        return;
    }
    settings::SettingsPageController::setEnvironment(&defaults, nullptr);
    shell::LaunchSequence launch;
    shell::TerminateSequence terminate;
    shell::MonitoringHooks hooks;
    shell::FeatureContext context {session, launch, terminate, hooks, shell::ScreenRegistry::instance()};
    settings::registerFeature(context);
    dashboard::AppShell appShell(true, &session, hooks);
    appShell.dashState()->setTab(dashboard::DashboardTab::Settings);

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    std::vector<double> milliseconds;
    bool warm = false;
    double pageTotal = 0; // to the first frame of the page while the profile loads
    for (auto _ : state) {
        QQuickView view(&engine, nullptr);
        QElapsedTimer clock;
        clock.start();
        view.setInitialProperties({{QStringLiteral("shell"), QVariant::fromValue(&appShell)}});
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(1100, 740);
        bool drawn = false;
        bool shown = false;
        double pageMs = 0;
        QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
            if (shown)
                drawn = true;
            else if (pageMs == 0)
                pageMs = double(clock.nsecsElapsed()) / 1e6;
        });
        view.setSource(QUrl(QStringLiteral("qrc:/Parleyhound/Dashboard/SettingsTab.qml")));
        view.show();
        const bool done = QTest::qWaitFor(
            [&] {
                shown = shown
                    || ph::test::findVisibleItem(view.contentItem(), QStringLiteral("profileContent")) != nullptr;
                return drawn;
            },
            10000);
        const double elapsed = double(clock.nsecsElapsed()) / 1e6;
        if (!done) {
            state.SkipWithError("the profile was never drawn");
            return;
        }
        state.SetIterationTime(elapsed / 1000.0);
        // The first round pays for the QML types' first load; it is kept
        // out of the figures.
        if (warm) {
            milliseconds.push_back(elapsed);
            pageTotal += pageMs;
        }
        warm = true;
    }
    if (!milliseconds.empty())
        state.counters["page_frame_mean_ms"] = pageTotal / double(milliseconds.size());
    ph::bench::reportPercentiles(state, std::move(milliseconds), 100);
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    ph::design::registerBundledFonts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
