// The integrations pane to its first frame with its seventeen cards: each
// round makes the pane afresh offscreen, 1100 × 740, over the application's
// integration manager with statuses loaded from the development backend on
// loopback (three connectors linked), and times from loading the pane until
// the frame that shows every card is drawn. The logo tiles ask the
// development backend for their icons. Budget: p95 under 150 ms.

#include "core/AppConfig.h"
#include "core/AuthManager.h"
#include "core/NetworkClient.h"
#include "devserver/Backend.h"
#include "devserver/DevServer.h"
#include "devserver/IntegrationRoutes.h"
#include "integrations/IntegrationManager.h"
#include "platform/UserDefaults.h"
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

int shownCards(QQuickItem *root)
{
    int count = 0;
    for (const records::IntegrationProvider provider : records::kAllIntegrationProviders) {
        if (ph::test::findVisibleItem(root, QStringLiteral("card_") + records::rawValue(provider)))
            ++count;
    }
    return count;
}

void BM_IntegrationsPaneFirstFrame(benchmark::State &state)
{
    devserver::DevServer server;
    devserver::Backend backend(server);
    if (!server.listen()) {
        state.SkipWithError("the development backend could not listen");
        return;
    }
    const std::string base = server.baseUrl().toString().toStdString();
    AppConfig::setInfoDictionary(Json {{"API_BASE_URL", base}, {"DEVELOPMENT_BACKEND_URL", base}});
    for (const char *type : {"google_calendar", "hubspot", "salesforce"})
        backend.integrations().setConnected(QString::fromLatin1(type), true);

    bench::BenchSession signedIn;
    if (!signedIn.signIn(backend.issueTokens(QString::fromLatin1(devserver::Backend::kDemoEmail)))) {
        state.SkipWithError("no session");
        return;
    }
    AuthManager &session = signedIn.session;
    integrations::IntegrationManager manager;
    manager.configure(NetworkClient(session));
    bool loaded = false;
    manager.fetchStatuses([&] { loaded = true; });
    if (!QTest::qWaitFor([&] { return loaded; }, 10000) || manager.connectedProviders().size() != 3) {
        state.SkipWithError("no statuses");
        return;
    }
    integrations::IntegrationManager::setShared(&manager);

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    std::vector<double> milliseconds;
    bool warm = false;
    for (auto _ : state) {
        QQuickView view(&engine, nullptr);
        QElapsedTimer clock;
        clock.start();
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(1100, 740);
        bool drawn = false;
        bool shown = false;
        QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
            if (shown)
                drawn = true;
        });
        view.setSource(QUrl(QStringLiteral("qrc:/Parleyhound/IntegrationsUI/IntegrationSettingsView.qml")));
        view.show();
        const bool done = QTest::qWaitFor(
            [&] {
                shown = shown || shownCards(view.contentItem()) == 17;
                return drawn;
            },
            10000);
        const double elapsed = double(clock.nsecsElapsed()) / 1e6;
        if (!done) {
            state.SkipWithError("the cards were never drawn");
            break;
        }
        state.SetIterationTime(elapsed / 1000.0);
        // The first round pays for the QML types' first load.
        if (warm)
            milliseconds.push_back(elapsed);
        warm = true;
    }
    ph::bench::reportPercentiles(state, std::move(milliseconds), 150);
    integrations::IntegrationManager::setShared(nullptr);
    AppConfig::resetInfoDictionary();
}

} // namespace

BENCHMARK(BM_IntegrationsPaneFirstFrame)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return ph::bench::runOffscreenBenchmarks(argc, argv);
}
