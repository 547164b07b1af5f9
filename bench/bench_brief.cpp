// The pre-call brief and the home panel, offscreen with the software
// renderer against the development backend on loopback.
// - From selecting a call to the first frame that shows its whole brief (the
//   request, decoding, the sections and their cards): p95 under 150 ms.
// - The home panel with 40 meetings, from a change of one meeting's status to
//   its sections and cards recomputed and their rows updated (what a redraw
//   reads; the frame itself is not timed): under 4 ms.
// - The home panel over a busy calendar, 1,500 meetings today and 1,500
//   tomorrow: the minute tick (a meeting ends, one more starts) and a change
//   of one meeting's status, each to its rows updated, and how many times a
//   list was reset on the way (none: rows are found by their keys).
// - The panel on screen over this computer's busy calendar (the tests'
//   fixture: 8,000 or 45,000 meetings in a month, 5.4 or 30 MB), read as the
//   application reads it: the time until its cards are listed, this
//   process's peak and resident memory then, the longest the main thread
//   went without its event loop over each of ten minute ticks after that
//   (what a click waits for at most), the resident memory after them, and
//   how long a query takes to end once the store is stopped during a read.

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
#include "integrations/IntegrationManager.h"
#include "meetings/OrvoCalendarService.h"
#include "platform/calendar/CalendarStore.h"
#include "platform/MemoryKeychain.h"
#include "platform/UserDefaults.h"
#include "records/CalendarEvent.h"
#include "shell/FeatureContext.h"
#include "shell/MonitoringHooks.h"
#include "shell/ScreenRegistry.h"
#include "shell/Sequences.h"
#include "support/BusyCalendar.h"
#include "support/QuickItems.h"

#include "BenchTiming.h"
#include "OffscreenBenchmarkMain.h"
#include "Resident.h"
#include "TickGap.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sys/resource.h>

#include <algorithm>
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

// The brief's services with only the day model, for as long as it lives.
class CalendarServices
{
public:
    explicit CalendarServices(integrations::CalendarViewModel &calendar)
    {
        brief::BriefServices services;
        services.calendar = [&calendar] {
            return &calendar;
        };
        brief::BriefServices::set(services);
    }
    ~CalendarServices() { brief::BriefServices::set({}); }
    CalendarServices(const CalendarServices &) = delete;
    CalendarServices &operator=(const CalendarServices &) = delete;
};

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
    const CalendarServices services(calendar);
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
    Clock::setShared(nullptr);
}

// The panel's model over a day model with 3,000 meetings, one every 57 s from
// the start of today; a round is one minute of ph::Clock and one meeting's
// status changed.
void BM_PanelBusyDay(benchmark::State &state)
{
    const QDateTime midnight(QDate(2025, 3, 4), QTime(0, 0), QTimeZone::systemTimeZone());
    ManualClock clock(midnight.addSecs(9 * 3600));
    Clock::setShared(&clock);
    integrations::CalendarViewModel calendar(&clock);
    QList<records::CalendarEvent> events;
    for (int i = 0; i < 3'000; ++i) {
        records::CalendarEvent event = meeting(i, midnight);
        const QDateTime start = midnight.addSecs(i * 57); // two days, one after another
        event.start_time = start.toString(Qt::ISODate);
        event.end_time = start.addSecs(1800).toString(Qt::ISODate);
        events.append(event);
    }
    const CalendarServices services(calendar);
    platform::UserDefaults defaults {platform::UserDefaults::memoryStore()};
    brief::HomePanelModel panel(&clock, &defaults);
    QElapsedTimer listed;
    listed.start();
    calendar.setEvents(events);
    state.counters["first_listing_ms"] = double(listed.nsecsElapsed()) / 1e6;
    int resets = 0;
    const auto countResets = [&](QAbstractItemModel *model) {
        QObject::connect(model, &QAbstractItemModel::modelReset, model, [&] { ++resets; });
    };
    countResets(panel.sections());
    for (int row = 0; row < panel.sections()->count(); ++row)
        countResets(qobject_cast<QAbstractItemModel *>(
            panel.sections()->get(row).value(QStringLiteral("cards")).value<QObject *>()));
    std::vector<double> ticks;
    std::vector<double> changes;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        clock.advance(std::chrono::minutes(1));
        const double tick = double(timer.nsecsElapsed()) / 1e6;
        timer.restart();
        const int which = 600 + int(state.iterations() % 100);
        events[which].parley_hound_call = records::ParleyhoundCallEnvelope {
            which, state.iterations() % 2 ? QStringLiteral("failed") : QStringLiteral("s1_preparing_context"), false};
        calendar.setEvents(events);
        const double change = double(timer.nsecsElapsed()) / 1e6;
        benchmark::DoNotOptimize(panel.sections()->count());
        state.SetIterationTime((tick + change) / 1000.0);
        ticks.push_back(tick);
        changes.push_back(change);
    }
    std::sort(ticks.begin(), ticks.end());
    std::sort(changes.begin(), changes.end());
    state.counters["tick_median_ms"] = ticks.at(ticks.size() / 2);
    state.counters["tick_max_ms"] = ticks.back();
    state.counters["change_median_ms"] = changes.at(changes.size() / 2);
    state.counters["change_max_ms"] = changes.back();
    state.counters["resets"] = resets;
    Clock::setShared(nullptr);
}

double peakMegabytes()
{
    rusage used {};
    ::getrusage(RUSAGE_SELF, &used);
    return double(used.ru_maxrss) / 1024;
}

void BM_PanelBusyCalendar(benchmark::State &state)
{
    const QDate month(2025, 3, 1);
    QTemporaryDir folder;
    if (!ph::test::writeBusyCalendar(folder.filePath(QStringLiteral("busy.ics")), month, 30, int(state.range(0)))) {
        state.SkipWithError("the calendar could not be written");
        return;
    }
    ManualClock clock(QDateTime(month.addDays(9), QTime(9, 0), QTimeZone::systemTimeZone()));
    Clock::setShared(&clock);
    Session session;
    if (!session.start()) {
        state.SkipWithError("no session");
        return;
    }
    registerScreens(session.auth);
    // The shared service's store: a query waits 5 s at most for a file
    // being read, and a read file has the day read again.
    const auto read = [&] {
        return QStringList {folder.path()};
    };
    auto store = std::make_shared<platform::calendar::IcsCalendarStore>(read, [] { return QStringList(); });
    store->waitForReadingAtMost(meetings::OrvoCalendarService::kReadingPatience);
    store->onRead([] { meetings::OrvoCalendarService::reads().readingEnded(); });
    const meetings::OrvoCalendarService local(store, &clock);
    integrations::CalendarViewModel calendar(&clock);
    calendar.setLocalCalendar(&local);
    const CalendarServices services(calendar);
    dashboard::AppShell appShell(false, &session.auth, shell::MonitoringHooks {});
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQuickView view(&engine, nullptr);
    view.setInitialProperties({{QStringLiteral("shell"), QVariant::fromValue(&appShell)}});
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(420, 800);
    view.setSource(QUrl(QStringLiteral("qrc:/Parleyhound/Brief/UpcomingActivitiesPanel.qml")));
    view.show();
    auto *panel = view.rootObject() ? view.rootObject()->findChild<brief::HomePanelModel *>() : nullptr;
    integrations::IntegrationManager manager(&clock);
    const NetworkClient client(session.auth);
    manager.configure(client);
    bool answered = false;
    manager.fetchStatuses([&] { answered = true; });
    if (!panel || !QTest::qWaitForWindowExposed(&view) || !QTest::qWaitFor([&] { return answered; }, 10'000)) {
        state.SkipWithError("no panel");
        return;
    }
    for (auto _ : state) {
        QElapsedTimer clockOn;
        clockOn.start();
        calendar.configure(client, &manager); // nothing linked: this computer's calendar is read
        if (!QTest::qWaitFor([&] { return panel->state() == u"timeline"; }, 600'000)) {
            state.SkipWithError("the meetings were never listed");
            break;
        }
        QTest::qWait(100);
        state.counters["listed_s"] = double(clockOn.nsecsElapsed()) / 1e9;
        state.counters["meetings"] = double(calendar.events().size());
        state.counters["peak_MB"] = peakMegabytes();
        state.counters["listed_MB"] = ph::bench::residentMegabytes();
        double longest = 0;
        for (int minute = 0; minute < 10; ++minute) {
            longest = std::max(longest, ph::bench::longestTickGap([&] {
                                   clock.advance(std::chrono::minutes(1));
                                   QTest::qWait(200);
                               }));
        }
        state.counters["tick_stall_max_ms"] = longest;
        state.counters["after_ticks_MB"] = ph::bench::residentMegabytes();
    }
    // A query that waits for the file being read ends once the store stops.
    auto fresh = std::make_shared<platform::calendar::IcsCalendarStore>(read, [] { return QStringList(); });
    QElapsedTimer stopped;
    QThread *query = QThread::create(
        [&] { fresh->events(QDateTime(month.addDays(9), QTime(0, 0)), QDateTime(month.addDays(11), QTime(0, 0))); });
    query->start();
    QTest::qWait(500);
    stopped.start();
    fresh->stop();
    query->wait();
    state.counters["stop_ms"] = double(stopped.nsecsElapsed()) / 1e6;
    delete query;
    Clock::setShared(nullptr);
}

} // namespace

BENCHMARK(BM_BriefFirstFullFrame)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanelRedraw40Meetings)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanelBusyDay)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanelBusyCalendar)
    ->ArgName("meetings_a_day")
    ->Arg(267)
    ->Arg(1'500)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    return ph::bench::runOffscreenBenchmarks(argc, argv, {.prepare = ph::design::registerBundledFonts});
}
