// The pre-call brief and the home panel, offscreen with the software
// renderer against the development backend on loopback.
// - From selecting a call to the first frame that shows its whole brief (the
//   request, decoding, the sections and their cards): p95 under 150 ms.
// - The home panel with 40 meetings, from a change of one meeting's status to
//   its sections and cards recomputed and their rows updated (what a redraw
//   reads; the frame itself is not timed): under 4 ms.

#include "brief/BriefFixture.h"
#include "brief/BriefServices.h"
#include "brief/Feature.h"
#include "brief/HomePanelModel.h"
#include "core/AppConfig.h"
#include "core/AuthManager.h"
#include "core/AuthRecords.h"
#include "core/Clock.h"
#include "dashboard/AppShell.h"
#include "dashboard/DashboardState.h"
#include "design/Theme.h"
#include "devserver/Backend.h"
#include "devserver/DevServer.h"
#include "integrations/CalendarViewModel.h"
#include "platform/MemoryKeychain.h"
#include "platform/UserDefaults.h"
#include "records/CalendarEvent.h"
#include "shell/FeatureContext.h"
#include "shell/MonitoringHooks.h"
#include "shell/ScreenRegistry.h"
#include "shell/Sequences.h"
#include "support/QuickItems.h"

#include "BenchTiming.h"
#include "OffscreenBenchmarkMain.h"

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

struct Session
{
    devserver::DevServer server;
    devserver::Backend backend {server};
    std::unique_ptr<platform::MemoryKeychain> keychain = std::make_unique<platform::MemoryKeychain>();
    platform::UserDefaults defaults {platform::UserDefaults::memoryStore()};
    AuthManager auth {AuthManager::defaultService(), *keychain, defaults};

    bool start()
    {
        if (!server.listen())
            return false;
        const std::string base = server.baseUrl().toString().toStdString();
        AppConfig::setInfoDictionary(Json {{"API_BASE_URL", base}, {"DEVELOPMENT_BACKEND_URL", base}});
        const auto tokens = backend.issueTokens(QString::fromLatin1(devserver::Backend::kDemoEmail));
        bool saved = false;
        auth.saveAuthResponse(AuthResponse {tokens.access, tokens.refresh, std::nullopt},
                              [&](const APIResult<void> &) { saved = true; });
        return QTest::qWaitFor([&] { return saved; }, 10000);
    }
    ~Session() { AppConfig::resetInfoDictionary(); }
};

void registerScreens(AuthManager &auth)
{
    static bool done = false;
    if (done)
        return;
    done = true;
    shell::LaunchSequence launch;
    shell::TerminateSequence terminate;
    shell::MonitoringHooks hooks;
    shell::FeatureContext context {auth, launch, terminate, hooks, shell::ScreenRegistry::instance()};
    brief::registerFeature(context);
}

void BM_BriefFirstFullFrame(benchmark::State &state)
{
    Session session;
    if (!session.start()) {
        state.SkipWithError("no session");
        return;
    }
    registerScreens(session.auth);
    session.server.route("GET", QStringLiteral("/api/calls/101/brief/"),
                         devserver::Reply::json(200, ph::test::fullBrief()));
    dashboard::AppShell appShell(false, &session.auth, shell::MonitoringHooks {});
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQuickView view(&engine, nullptr);
    view.setInitialProperties({{QStringLiteral("shell"), QVariant::fromValue(&appShell)}});
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1200, 800);
    view.setSource(QUrl(QStringLiteral("qrc:/Parleyhound/Dashboard/DetailContent.qml")));
    view.show();
    if (!QTest::qWaitForWindowExposed(&view)) {
        state.SkipWithError("no window");
        return;
    }
    std::vector<double> milliseconds;
    bool warm = false;
    for (auto _ : state) {
        appShell.dashState()->setSelectedBriefCallId(std::nullopt);
        QTest::qWait(20);
        bool shown = false;
        bool drawn = false;
        const auto connection = QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
            if (shown)
                drawn = true;
        });
        QElapsedTimer clock;
        clock.start();
        appShell.dashState()->setSelectedBriefCallId(101);
        const bool done = QTest::qWaitFor(
            [&] {
                shown = shown || ph::test::findVisibleItem(view.contentItem(), QStringLiteral("sourcesSection"));
                return drawn;
            },
            10000);
        const double elapsed = double(clock.nsecsElapsed()) / 1e6;
        QObject::disconnect(connection);
        if (!done) {
            state.SkipWithError("the brief was never drawn");
            return;
        }
        state.SetIterationTime(elapsed / 1000.0);
        if (warm)
            milliseconds.push_back(elapsed);
        warm = true;
    }
    ph::bench::reportPercentiles(state, std::move(milliseconds), 150);
}

records::CalendarEvent meeting(int i, const QDateTime &now)
{
    records::CalendarEvent event;
    event.event_id = QStringLiteral("e%1").arg(i);
    event.title = QStringLiteral("Meeting %1 with a prospect").arg(i);
    const QDateTime start = now.addSecs(600 + i * 1200);
    event.start_time = start.toString(Qt::ISODate);
    event.end_time = start.addSecs(1800).toString(Qt::ISODate);
    event.source = QStringLiteral("google");
    event.meeting_link = QStringLiteral("https://zoom.us/j/%1").arg(i);
    event.organizer = records::EventOrganizer {QStringLiteral("Dana Lee"), std::nullopt};
    if (i % 3 == 0)
        event.parley_hound_call
            = records::ParleyhoundCallEnvelope {i, QStringLiteral("s3_preparation_complete"), false};
    return event;
}

// The panel's model over a day model that holds 40 meetings; a round changes
// one meeting's status.
void BM_PanelRedraw40Meetings(benchmark::State &state)
{
    ManualClock clock(QDateTime(QDate(2025, 3, 4), QTime(0, 10), QTimeZone::systemTimeZone()));
    Clock::setShared(&clock);
    integrations::CalendarViewModel calendar(&clock);
    QList<records::CalendarEvent> events;
    for (int i = 0; i < 40; ++i)
        events.append(meeting(i, clock.now()));
    calendar.setEvents(events);
    brief::BriefServices services;
    services.calendar = [&] {
        return &calendar;
    };
    brief::BriefServices::set(services);
    platform::UserDefaults defaults {platform::UserDefaults::memoryStore()};
    brief::HomePanelModel panel(&clock, &defaults);
    std::vector<double> milliseconds;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        events[5].parley_hound_call = records::ParleyhoundCallEnvelope {
            5, state.iterations() % 2 ? QStringLiteral("failed") : QStringLiteral("s1_preparing_context"), false};
        calendar.setEvents(events);
        const double elapsed = double(timer.nsecsElapsed()) / 1e6;
        benchmark::DoNotOptimize(panel.sections()->count());
        state.SetIterationTime(elapsed / 1000.0);
        milliseconds.push_back(elapsed);
    }
    ph::bench::reportPercentiles(state, std::move(milliseconds), 4);
    brief::BriefServices::set({});
    Clock::setShared(nullptr);
}

} // namespace

BENCHMARK(BM_BriefFirstFullFrame)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanelRedraw40Meetings)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return ph::bench::runOffscreenBenchmarks(argc, argv, {.prepare = ph::design::registerBundledFonts});
}
