// The Calls tab (offscreen) against the development backend on loopback:
// with 1,000 rows (500 team calls paged in, 500 stored meetings), the time
// from loading the screen to its first drawn frame, the frame times while the
// list scrolls from top to bottom, and a keystroke's narrowing up to its drawn
// frame; then a call with a 2,000-line transcript: from selecting it to the
// first frame drawn with every part applied, and a jump to a line on page 20
// up to the frame that shows its card.

#include "calls/BackendCallDetail.h"
#include "calls/CallsViewState.h"
#include "calls/MemoryMeetingSource.h"
#include "core/AppConfig.h"
#include "core/AuthManager.h"
#include "core/AuthRecords.h"
#include "dashboard/AppShell.h"
#include "dashboard/DashboardState.h"
#include "design/Theme.h"
#include "devserver/Backend.h"
#include "devserver/CallsRoutes.h"
#include "devserver/DevServer.h"
#include "platform/MemoryKeychain.h"
#include "platform/UserDefaults.h"
#include "support/QuickItems.h"

#include "OffscreenBenchmarkMain.h"
#include "ViewFrames.h"

#include <benchmark/benchmark.h>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

using namespace ph;
using namespace ph::calls;
using devserver::CallsRoutes;

namespace {

// The constructor compares the loaded list with this count, and the first-frame benchmark waits
// for the sum with the stored meetings, 1,000.
constexpr int kTeamCalls = 500;
constexpr int kStoredMeetings = 500;
constexpr qint64 kLongCall = 12; // its transcript: 2,000 lines, 40 pages

// Taken by value, so the sort leaves the caller's samples in their order. The index is cut down to
// a whole number and held inside the vector: 70 samples at p = 99 give 70 * 99 / 100 = 69, the
// slowest one. Up to 100 samples the 99th percentile is therefore the maximum; 200 samples give
// index 198, the second slowest.
double percentile(std::vector<double> samples, int p)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, samples.size() * size_t(p) / 100)];
}

// A signed-in dashboard over the development backend's generated calls, all
// pages loaded, and a meeting source with the stored meetings.
struct CallsTab
{
    // Members are destroyed from the last to the first, so the order here matters: the routes hold
    // the server, the sign-in is built on the keychain and the defaults, and the shell gets the
    // sign-in's raw pointer. Keep whatever is referred to above its users.
    devserver::DevServer server;
    std::unique_ptr<devserver::Backend> backend;
    std::unique_ptr<CallsRoutes> calls;
    std::unique_ptr<platform::MemoryKeychain> keychain = std::make_unique<platform::MemoryKeychain>();
    platform::UserDefaults defaults {platform::UserDefaults::memoryStore()};
    std::unique_ptr<AuthManager> auth;
    MemoryMeetingSource meetings;
    std::unique_ptr<dashboard::AppShell> shell;
    std::unique_ptr<QQuickView> view;
    // Empty means the tab is usable. The constructor reports failure only here and may return
    // early with the later members still null, so the benchmarks test it before they touch the
    // shell or the view.
    QString error;

    CallsTab()
    {
        if (!server.listen()) {
            error = QStringLiteral("the devserver cannot listen");
            return;
        }
        backend = std::make_unique<devserver::Backend>(server);
        calls = std::make_unique<CallsRoutes>(server, kTeamCalls);
        calls->setTranscriptLength(kLongCall, 2000);
        // Both addresses lead to the loopback server, and they are set before the default service
        // and the shell are made. The destructor takes the dictionary back.
        AppConfig::setInfoDictionary(Json {{"API_BASE_URL", server.baseUrl().toString().toStdString()},
                                           {"DEVELOPMENT_BACKEND_URL", server.baseUrl().toString().toStdString()}});
        defaults.set(QStringLiteral("ph_onboarding_complete"), true);
        auth = std::make_unique<AuthManager>(AuthManager::defaultService(), *keychain, defaults);
        const auto tokens = backend->issueTokens(QString::fromLatin1(devserver::Backend::kDemoEmail));
        // The save answers through a callback, so the event loop has to run until `done` is set,
        // for ten seconds at most. The callback writes to this local, which lives until the
        // constructor returns.
        bool done = false;
        auth->saveAuthResponse(AuthResponse {tokens.access, tokens.refresh, std::nullopt},
                               [&](const APIResult<void> &) { done = true; });
        (void)QTest::qWaitFor([&] { return done; }, 10'000);
        auth->markEmailVerified();
        auth->markOnboardingComplete();

        QList<MemoryMeetingSource::Entry> entries;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (int i = 0; i < kStoredMeetings; ++i) {
            LocalMeeting m;
            m.id = QUuid::createUuid();
            // Spreads the meetings evenly over the last 90 days, the newest half an hour old. One
            // step is 7,776,000 / 500 = 15,552 s, about 4.3 hours, so meeting 1 began 17,352 s
            // ago. The product is taken before the division and needs the 64-bit type: from i =
            // 277 on it would overflow a 32-bit int.
            m.startedAt = now.addSecs(-qint64(i) * 90 * 24 * 3600 / kStoredMeetings - 1800);
            m.title = QStringLiteral("Recorded meeting %1").arg(i);
            m.durationText = QStringLiteral("%1m 07s").arg(10 + i % 50);
            // The remainders vary the rows: 0 to 3 action items, no summary on every third
            // meeting, 40 companies and 70 people shared among the 500.
            m.actionItemCount = i % 4;
            m.hasSummary = i % 3 != 0;
            m.companyName = QStringLiteral("Company %1").arg(i % 40);
            m.people = {QStringLiteral("Person %1").arg(i % 70)};
            // Every meeting carries "pricing" here, the word the keystroke benchmark types, and a
            // number that makes the text its own.
            m.searchTexts = {QStringLiteral("zoom"), QStringLiteral("line %1 about pricing and the pilot").arg(i)};
            entries.append({m, QString(), QString()});
        }
        meetings.setEntries(entries);
        // The source is registered as a raw pointer before the shell is made. The destructor must
        // clear it again, since `meetings` ends with this object.
        CallsViewState::setDefaultMeetingSource(&meetings);

        shell = std::make_unique<dashboard::AppShell>(true, auth.get(), shell::MonitoringHooks {});
        shell->appeared();
        dashboard::CallListModel *list = shell->dashState()->calls();
        list->load(true);
        // The count is tested too, because a list that has not begun to load is also not loading.
        if (!QTest::qWaitFor([&] { return !list->isLoading() && list->count() > 0; }, 10'000)) {
            error = QStringLiteral("the first page never came");
            return;
        }
        // Asks for one page at a time and waits until the list has grown past `before`. A page
        // that does not come within ten seconds ends the loop, and the count below then turns the
        // shortfall into an error.
        while (list->hasMore()) {
            const int before = list->count();
            list->loadMore();
            if (!QTest::qWaitFor([&] { return !list->isLoading() && list->count() > before; }, 10'000)) {
                break;
            }
        }
        // Less than the full count would make the results incomparable, and the first-frame
        // benchmark would wait for a row count that cannot be reached.
        if (list->count() != kTeamCalls)
            error = QStringLiteral("%1 team calls loaded").arg(list->count());
    }

    ~CallsTab()
    {
        // The view goes first because its root object was given the shell's pointer as a property.
        // The meeting source is cleared while `meetings` still exists, as members are destroyed
        // only after this body.
        view.reset();
        shell.reset();
        CallsViewState::setDefaultMeetingSource(nullptr);
        AppConfig::resetInfoDictionary();
    }

    // Loads the screen and returns once `drawn` holds at a swapped frame.
    bool show(const std::function<bool()> &drawn)
    {
        // Replaces an earlier view, if there is one. The import path and the initial properties
        // have to be in place before the QML is loaded, which is left to the last call.
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/"));
        view->setInitialProperties({{QStringLiteral("shell"), QVariant::fromValue(shell.get())}});
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->resize(1100, 720);
        return bench::showUntilDrawn(*view, QUrl(QStringLiteral("qrc:/Parleyhound/Calls/CallsView.qml")), drawn);
    }

    // Goes through the root object, so it needs a view whose QML has loaded. A pointer got here
    // must not be kept across show(), which replaces the view.
    CallsViewState *state() const { return view->rootObject()->property("viewState").value<CallsViewState *>(); }
    // Searches the item tree anew on each call, so a row or list that is created later is found by
    // a later frame's check.
    QQuickItem *item(const QString &name) const { return ph::test::findItem(view->contentItem(), name); }

    // Runs `change` and waits for the frame drawn after it; its time in ms.
    // The event loop alone runs meanwhile (no polling pauses in the time).
    double timeToFrame(
        const std::function<void()> &change, const std::function<bool()> &drawn = [] { return true; })
    {
        // Connected before `change` runs, so a frame swapped during it is not missed. With the
        // loop as context object, the handler runs in the loop's thread even if the render thread
        // emits the signal.
        bool swapped = false;
        QEventLoop loop;
        const auto connection = QObject::connect(view.get(), &QQuickWindow::frameSwapped, &loop, [&] {
            if (!swapped && drawn()) {
                swapped = true;
                loop.quit();
            }
        });
        // Ends a wait whose condition never holds. The result is then about 10,000 ms and looks
        // like any other time, so only the caller's own check can tell the two apart. The loop is
        // the timer's context, so a timer left over from an earlier call does nothing.
        QTimer::singleShot(10'000, &loop, &QEventLoop::quit);
        QElapsedTimer timer;
        timer.start();
        change();
        // Asks for a frame even when the change left nothing to redraw; without it such a change
        // would wait for the ten seconds.
        view->requestUpdate();
        // quit() has no effect on a loop that is not running yet, so a frame that was already seen
        // must skip exec().
        if (!swapped)
            loop.exec();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        QObject::disconnect(connection);
        return ms;
    }
};

// Made by the first benchmark and ended by main() while the application
// object still lives: a view, an engine and a shell left to the exit
// handlers would be destroyed after it (the crash at exit).
std::unique_ptr<CallsTab> g_tab;

CallsTab &tab()
{
    // A tab whose set-up failed is kept as well, so later benchmarks report the same error without
    // going through the waits again.
    if (!g_tab)
        g_tab = std::make_unique<CallsTab>();
    return *g_tab;
}

// The tab with its list drawn; none (and the benchmark skipped) when the
// devserver or the list failed.
CallsTab *shownTab(benchmark::State &state)
{
    CallsTab &t = tab();
    if (!t.error.isEmpty()) {
        state.SkipWithError(qPrintable(t.error));
        return nullptr;
    }
    // The view is shared by the benchmarks that follow one another and is made here only if none
    // exists, which lets each of them run alone under a filter. The first swapped frame is enough.
    if (!t.view && !t.show([] { return true; })) {
        state.SkipWithError("the list never drew");
        return nullptr;
    }
    return &t;
}

} // namespace

static void BM_CallsListFirstFrame1000Rows(benchmark::State &state)
{
    CallsTab &t = tab();
    if (!t.error.isEmpty())
        return state.SkipWithError(qPrintable(t.error));
    for (auto _ : state) {
        // The old view is destroyed before the timer starts, so only creating, loading and drawing
        // the new one is timed. The sign-in and the paging were done in tab().
        t.view.reset();
        QElapsedTimer timer;
        timer.start();
        // Frames drawn before both sources have filled the list are passed over: 500 rows alone do
        // not end the wait.
        const bool shown = t.show([&] {
            QQuickItem *list = t.item(QStringLiteral("callsList"));
            return list && list->property("count").toInt() == kTeamCalls + kStoredMeetings;
        });
        if (!shown)
            return state.SkipWithError("the list never drew");
        // Manual time is given in seconds, hence the division of nanoseconds by 1e9.
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    state.counters["rows"] = t.state()->rows()->rowCount();
}
BENCHMARK(BM_CallsListFirstFrame1000Rows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

static void BM_CallsListScrollFrames(benchmark::State &state)
{
    CallsTab *shown = shownTab(state);
    if (!shown)
        return;
    CallsTab &t = *shown;
    QQuickItem *list = t.item(QStringLiteral("callsList"));
    std::vector<double> frames;
    for (auto _ : state) {
        // The top of a ListView is its originY, which need not be 0. The pause lets the jump back
        // to the top be drawn before the timing begins.
        list->setProperty("contentY", list->property("originY"));
        QTest::qWait(50);
        QElapsedTimer whole;
        whole.start();
        // 40 px a frame, as a quick wheel moves it, top to bottom.
        for (int step = 0; step < 2000; ++step) {
            // Worked out again at each step, because a ListView estimates its content height from
            // the rows created so far and corrects it, and its origin, while it scrolls. The last
            // step is cut to `end`, and the pixel of tolerance below keeps rounding from adding
            // steps. The step limit bounds a pass at 80,000 px.
            const qreal end
                = list->property("originY").toReal() + list->property("contentHeight").toReal() - list->height();
            const qreal y = list->property("contentY").toReal();
            if (y >= end - 1)
                break;
            frames.push_back(t.timeToFrame([&] { list->setProperty("contentY", std::min(end, y + 40)); }));
        }
        // The iteration's time is the whole pass; the single frames of all passes are pooled in
        // the counters.
        state.SetIterationTime(double(whole.nsecsElapsed()) / 1e9);
    }
    state.counters["p99_frame_ms"] = percentile(frames, 99);
    // max_element on an empty vector returns its end, which must not be read.
    state.counters["max_frame_ms"] = frames.empty() ? 0 : *std::max_element(frames.begin(), frames.end());
    state.counters["frames"] = double(frames.size());
}
BENCHMARK(BM_CallsListScrollFrames)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_CallsListKeystrokeNarrowing(benchmark::State &state)
{
    CallsTab *shown = shownTab(state);
    if (!shown)
        return;
    CallsTab &t = *shown;
    CallsViewState *calls = t.state();
    QQuickItem *list = t.item(QStringLiteral("callsList"));
    // The scroll benchmark uses the same view and leaves it at the bottom.
    list->setProperty("contentY", list->property("originY"));
    // Typed one key at a time, then taken back one key at a time; each
    // change runs the list's narrowing and draws its frame.
    const QString word = QStringLiteral("pricing");
    std::vector<double> keys;
    int step = 0;
    for (auto _ : state) {
        // One round has 14 steps for the seven letters. Steps 0 to 6 give "p" up to "pricing",
        // step 7 gives left(14 - 7 - 1), which is "pricin", and step 13 the empty text. The 70
        // iterations make five whole rounds.
        const int at = step % (2 * int(word.size()));
        const QString text = at < word.size() ? word.left(at + 1) : word.left(2 * int(word.size()) - at - 1);
        ++step;
        const double ms = t.timeToFrame([&] { calls->setQuery(text); });
        keys.push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
    // The view is used by later benchmarks, so no narrowing may remain, whatever step the loop
    // ended on.
    calls->setQuery(QString());
    state.counters["p99_ms"] = percentile(keys, 99);
}
BENCHMARK(BM_CallsListKeystrokeNarrowing)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(70);

static void BM_CallDetailOpenToFirstFullFrame(benchmark::State &state)
{
    CallsTab *shown = shownTab(state);
    if (!shown)
        return;
    CallsTab &t = *shown;
    CallsViewState *calls = t.state();
    for (auto _ : state) {
        state.PauseTiming();
        // Another call is selected first, so that each iteration really changes to the long one.
        // Its loading and its frames are waited out, or they would fall into the measured time.
        calls->select(QStringLiteral("backend-1"));
        (void)QTest::qWaitFor([&] { return calls->backendDetail() && !calls->backendDetail()->isLoading(); }, 10'000);
        QTest::qWait(30);
        state.ResumeTiming();
        const double ms = t.timeToFrame([&] { calls->select(QStringLiteral("backend-%1").arg(kLongCall)); },
                                        [&] {
                                            // Read again at each frame, since the selection
                                            // changes the detail during the wait. A frame counts
                                            // only when loading has ended and the visible list has
                                            // rows, so one drawn with a loading state does not
                                            // stop the clock.
                                            BackendCallDetail *detail = calls->backendDetail();
                                            QQuickItem *lines = t.item(QStringLiteral("callDetailList"));
                                            return detail && !detail->isLoading() && lines && lines->isVisible()
                                                && lines->property("count").toInt() > 0;
                                        });
        state.SetIterationTime(ms / 1000);
    }
}
BENCHMARK(BM_CallDetailOpenToFirstFullFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

static void BM_CallDetailJumpToPage20(benchmark::State &state)
{
    CallsTab *shown = shownTab(state);
    if (!shown)
        return;
    CallsTab &t = *shown;
    CallsViewState *calls = t.state();
    // 974 / 50 is 19 with 24 over, so 19 whole pages lie before it.
    const qint64 line = CallsRoutes::lineId(kLongCall, 974); // a guided line on page 20 of 50-line pages
    for (auto _ : state) {
        state.PauseTiming();
        // Going to call 1 and back gives each jump a newly selected call instead of the place the
        // last jump left. The first wait checks the call's id, so the second selection is not made
        // before the first has taken effect.
        calls->select(QStringLiteral("backend-1"));
        (void)QTest::qWaitFor([&] { return calls->backendDetail() && calls->backendDetail()->callId() == 1; }, 10'000);
        calls->select(QStringLiteral("backend-%1").arg(kLongCall));
        // Fetched after the second selection and used until the iteration ends; nothing selects
        // another call in between.
        BackendCallDetail *detail = calls->backendDetail();
        (void)QTest::qWaitFor([&] { return !detail->isLoading(); }, 10'000);
        QTest::qWait(30);
        state.ResumeTiming();
        const QString card = QStringLiteral("detailRow:guidance-%1").arg(line);
        // The highlight alone is not enough: the card's item must also exist and be visible when
        // the frame is swapped.
        const double ms
            = t.timeToFrame([&] { detail->jumpToTranscriptMoment(line); },
                            [&] {
                                QQuickItem *shown = t.item(card);
                                return detail->highlightedGuidanceId() == line && shown && shown->isVisible();
                            });
        // timeToFrame() also returns when its time has run out, so a jump that never reached the
        // line is caught here and not recorded as a slow one.
        if (detail->highlightedGuidanceId() != line)
            return state.SkipWithError("the line was never highlighted");
        state.SetIterationTime(ms / 1000);
    }
}
BENCHMARK(BM_CallDetailJumpToPage20)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char **argv)
{
    // Resetting the tab runs its destructor, which also clears the meeting source and the
    // configuration. If a filter ran no benchmark that made the tab, this does nothing.
    return ph::bench::runOffscreenBenchmarks(argc, argv, {.prepare = ph::design::registerBundledFonts, .finish = [] {
                                                              g_tab.reset();
                                                          }});
}
