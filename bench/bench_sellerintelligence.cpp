// The seller-intelligence view's domain switch with a report of about 1 MB
// (long texts and lists in every domain): the view is made once offscreen,
// 1100 wide, against the development backend on loopback and loaded; each
// round then picks the next domain and times from the pick until the frame
// that shows that domain's content is drawn (the domain's cards made from
// the lists already held, the layout, the frame). Budget: p95 under 50 ms.
// Part of it: the reply's text to the view's lists.

#include "core/AppConfig.h"
#include "core/AuthManager.h"
#include "core/NetworkClient.h"
#include "dashboard/AppShell.h"
#include "devserver/Backend.h"
#include "devserver/DevServer.h"
#include "knowledge/SellerIntelligenceController.h"
#include "platform/UserDefaults.h"
#include "shell/MonitoringHooks.h"
#include "support/QuickItems.h"

#include "BenchSession.h"
#include "BenchTiming.h"
#include "OffscreenBenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <vector>

namespace {

using namespace ph;
using json = nlohmann::json;

// A report of at least `bytes` of JSON with something in every domain.
json largeReport(size_t bytes)
{
    // Starts from the sample report, so fields not replaced below keep their sample values.
    json report = devserver::OnboardingRoutes::sampleReport();
    const std::string sentence = "Revenue leaders want a forecast they can defend when the quarter is on the line. ";
    std::string paragraph;
    // Twelve copies of an 81-character sentence make a paragraph of 972 characters.
    for (int i = 0; i < 12; ++i)
        paragraph += sentence;
    report["company_overview"] = paragraph;
    report["ideal_customer"] = paragraph;
    json mappings = json::array();
    json industries = json::array();
    json cells = json::array();
    json jargon = json::array();
    json rivals = json::array();
    json helps = json::array();
    // The size is measured by serialising again on each pass, which is slow but happens only in
    // setup. Glossary terms, rivals and challenges are not counted, so they come on top of the
    // target.
    for (int i = 0;
         report.dump().size() + mappings.dump().size() + industries.dump().size() + cells.dump().size() < bytes; ++i) {
        const std::string n = std::to_string(i);
        json pains = json::array();
        for (int p = 0; p < 6; ++p)
            pains.push_back("Pain " + std::to_string(p) + ": " + sentence);
        mappings.push_back({{"product_name", "Product " + n},
                            {"plain_summary", paragraph},
                            {"top_pain_points", pains},
                            {"outcomes", pains}});
        industries.push_back({{"industry_name", "Industry " + n},
                              {"roles", json::array({"CRO", "VP Sales"})},
                              {"pain_points", pains},
                              {"outcomes", pains}});
        cells.push_back({{"role", "Role " + n},
                         {"industry", "Industry " + n},
                         {"call_opener", sentence},
                         {"pain_points", pains},
                         {"sell_strategy", paragraph}});
        jargon.push_back({{"term", "Term " + n}, {"gloss", paragraph}});
        rivals.push_back({{"name", "Rival " + n}, {"why_they_appear", sentence}, {"our_angle_seed", sentence + n}});
        helps.push_back({{"challenge", "Challenge " + n}, {"solution", sentence}});
    }
    report["product_mappings"] = mappings;
    report["served_industries"] = industries;
    report["icp_matrix"] = cells;
    report["how_it_helps"] = helps;
    // Only these two keys of seller_knowledge are replaced; its other entries stay as the sample
    // has them.
    report["seller_knowledge"]["jargon"] = jargon;
    report["seller_knowledge"]["competitors"] = rivals;
    return report;
}

void BM_DomainSwitchFirstFrame(benchmark::State &state)
{
    // This server runs on the benchmark's own thread, so it answers only while events are being
    // processed, as in the waits below.
    devserver::DevServer server;
    devserver::Backend backend(server);
    if (!server.listen()) {
        state.SkipWithError("the development backend could not listen");
        return;
    }
    const std::string base = server.baseUrl().toString().toStdString();
    // Process-wide settings, pointed at the server's address before the session and shell are
    // made, and reset at the end.
    AppConfig::setInfoDictionary(Json {{"API_BASE_URL", base}, {"DEVELOPMENT_BACKEND_URL", base}});
    const QString email = QString::fromLatin1(devserver::Backend::kDemoEmail);
    const json report = largeReport(1 << 20);
    backend.onboarding().setReport(email, report);
    state.counters["report_bytes"] = double(report.dump().size());

    bench::BenchSession signedIn;
    if (!signedIn.signIn(backend.issueTokens(email))) {
        state.SkipWithError("no session");
        return;
    }
    AuthManager &session = signedIn.session;
    platform::UserDefaults &defaults = signedIn.defaults;
    // The controller is made by the QML, so it gets its defaults through this static setter, which
    // has to be called before the view is loaded.
    knowledge::SellerIntelligenceController::setDefaults(&defaults);
    shell::MonitoringHooks hooks;
    dashboard::AppShell appShell(true, &session, hooks);

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQuickView view(&engine, nullptr);
    // Initial properties are applied while the root object is created, so they must be set before
    // setSource().
    view.setInitialProperties({{QStringLiteral("shell"), QVariant::fromValue(&appShell)}});
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1100, 740);
    view.setSource(QUrl(QStringLiteral("qrc:/Parleyhound/Knowledge/SalesKnowledgeIntelligenceView.qml")));
    view.show();
    QObject *controller = view.rootObject()->findChild<QObject *>(QStringLiteral("sellerIntelligence"));
    // The report is fetched after the view loads; waiting for the content state keeps the fetch
    // and the first decoding out of the rounds.
    if (!controller
        || !QTest::qWaitFor([&] { return controller->property("state").toString() == QLatin1String("content"); },
                            20000)) {
        state.SkipWithError("the report was never shown");
        return;
    }

    // Neighbours in this list differ, also from the last back to the first, so each round after
    // the first leaves a different domain from the one it picks.
    const QStringList domains {"products", "buyers", "markets", "competitors", "glossary", "howYouWin", "overview"};
    std::vector<double> milliseconds;
    int round = 0;
    for (auto _ : state) {
        const QString domain = domains[round % domains.size()];
        const QString shownName = domain + QStringLiteral("Domain");
        // Two flags are needed because a frame may be swapped before the new domain is there. Only
        // a swap that comes after its item was found visible sets drawn and ends the round.
        bool shown = false;
        bool drawn = false;
        QElapsedTimer clock;
        clock.start();
        const auto connection = QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
            if (shown)
                drawn = true;
        });
        // Called by name because the controller is held as a plain QObject. It lives on this
        // thread, so the call runs directly and its work falls inside the measured time.
        QMetaObject::invokeMethod(controller, "selectDomain", Q_ARG(QString, domain));
        const bool done = QTest::qWaitFor(
            [&] {
                // Stays true once set, and looks for an item named after the domain, such as
                // "productsDomain".
                shown = shown || ph::test::findVisibleItem(view.contentItem(), shownName) != nullptr;
                return drawn;
            },
            10000);
        const double elapsed = double(clock.nsecsElapsed()) / 1e6;
        QObject::disconnect(connection);
        if (!done) {
            state.SkipWithError("the domain was never drawn");
            return;
        }
        // Manual time is given in seconds. The first pass counts here, though it is kept out of
        // the percentiles.
        state.SetIterationTime(elapsed / 1000.0);
        // The first round of each domain pays for its QML types' first load.
        if (round >= domains.size())
            milliseconds.push_back(elapsed);
        ++round;
    }
    ph::bench::reportPercentiles(state, std::move(milliseconds), 50);
    // The defaults belong to signedIn, a local of this function, so the static pointer is cleared
    // before they are destroyed.
    knowledge::SellerIntelligenceController::setDefaults(nullptr);
    AppConfig::resetInfoDictionary();
}

// Part of the above, before any frame: the reply's text to the view's lists.
void BM_ReportToLists(benchmark::State &state)
{
    // Serialised once, outside the loop, so that the rounds time only the decoding and the filling
    // of the lists.
    const QByteArray body = QByteArray::fromStdString(largeReport(1 << 20).dump());
    knowledge::SellerIntelligenceController controller;
    for (auto _ : state) {
        const auto report = NetworkClient::decode<records::OnboardingReport>(body);
        // Clears the previous round's report, so each round sets its report on a controller that
        // holds none.
        controller.setReport(std::nullopt);
        controller.setReport(report.value());
        // Uses the result, so that the compiler cannot drop the work as unused.
        benchmark::DoNotOptimize(controller.products()->count());
    }
}

} // namespace

BENCHMARK(BM_ReportToLists)->Unit(benchmark::kMillisecond);
// 42 rounds are six passes over the seven domains. The first pass is left out of the percentiles,
// so they rest on 35 samples, five for each domain; a count that is not a multiple of seven would
// weigh some domains more.
BENCHMARK(BM_DomainSwitchFirstFrame)->UseManualTime()->Iterations(42)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return ph::bench::runOffscreenBenchmarks(argc, argv);
}
