// The Accounts tab (offscreen) over 1,000 stored meetings of 200 companies
// and 2,000 commitment threads (ten to a company): the time from loading the screen to its first
// drawn frame with every row, and from "Mark handled" to the frame that shows
// the account's row and detail without the commitment.

#include "accounts/Fixtures.h"

#include "accounts/AccountsViewState.h"
#include "design/Theme.h"
#include "recorder/OrvoHistoryStore.h"
#include "recorder/OrvoStores.h"
#include "support/QuickItems.h"

#include "BenchTiming.h"
#include "OffscreenBenchmarkMain.h"
#include "ViewFrames.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

using namespace ph;
using namespace ph::test::accounts;

namespace {

// Indexes wrap with i % kCompanies, so the counts divide evenly: each company gets 1000 / 200 = 5
// meetings and 2000 / 200 = 10 threads.
constexpr int kCompanies = 200;
constexpr int kMeetings = 1000;
constexpr int kThreads = 2000;

// Owns the folder, the two stores over it and the view. Member order matters: members are
// destroyed in reverse, so the folder outlasts the stores that were given paths inside it.
struct AccountsTab
{
    QTemporaryDir folder;
    std::unique_ptr<recorder::OrvoHistoryStore> history;
    std::unique_ptr<recorder::OrvoThreadStore> threads;
    std::unique_ptr<QQuickView> view;
    QStringList newestAccountThreads; // the open ones of the account shown first

    AccountsTab()
    {
        {
            // The writer lives only in this block, so `history` below is a second store opened
            // over the finished folder, not the object that did the saving.
            recorder::OrvoHistoryStore writer(folder.filePath(QStringLiteral("Meetings")));
            const QDateTime now = QDateTime::currentDateTimeUtc();
            for (int i = 0; i < kMeetings; ++i) {
                const int company = i % kCompanies;
                // Meeting i lies i + 1 hours back. Company 0 has the newest (i = 0, one hour ago)
                // and its next at i = 200, 201 hours ago, so it leads by date.
                writer.save(meeting(QStringLiteral("company%1.com").arg(company),
                                    QStringLiteral("Company %1").arg(company), now.addSecs(-3600LL * (i + 1)),
                                    QStringLiteral("Meeting %1").arg(i),
                                    {person(QStringLiteral("Person %1").arg(company), QStringLiteral("Buyer")),
                                     person(QStringLiteral("Person %1b").arg(company))}));
            }
        }
        history = std::make_unique<recorder::OrvoHistoryStore>(folder.filePath(QStringLiteral("Meetings")));
        threads = std::make_unique<recorder::OrvoThreadStore>(folder.filePath(QStringLiteral("Memory")));
        QList<recorder::OrvoThread> all;
        for (int i = 0; i < kThreads; ++i) {
            const int company = i % kCompanies;
            const Owner owner = i % 3 == 0 ? Owner::You : (i % 3 == 1 ? Owner::Them : Owner::Unknown);
            const State state = i % 7 == 0 ? State::Resolved : State::Open;
            all.append(commitment(QStringLiteral("company%1.com").arg(company),
                                  QStringLiteral("Commitment number %1 about the next step").arg(i), owner, state));
            // Company 0 gets i = 0, 200, ..., 1800. Of these 0 and 1400 are multiples of 7 and so
            // resolved, which leaves 8 open ids: three You, three Them, two Unknown. The ids are
            // later used on the merged store and must stay valid there.
            if (company == 0 && state == State::Open)
                newestAccountThreads.append(all.last().id);
        }
        threads->merge(all);
        accounts::AccountsViewState::setDefaultStores(history.get(), threads.get());
    }
    ~AccountsTab()
    {
        // The view goes first, while the default stores still exist; then the raw pointers are
        // cleared before the members they point to are freed.
        view.reset();
        accounts::AccountsViewState::setDefaultStores(nullptr, nullptr);
    }

    // Dereferences the view and its root object unchecked, so call it only after show() has
    // succeeded.
    accounts::AccountsViewState *state() const
    {
        return view->rootObject()->property("viewState").value<accounts::AccountsViewState *>();
    }

    // Loads the screen and returns once `drawn` holds at a swapped frame.
    bool show(const std::function<bool()> &drawn)
    {
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/"));
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->resize(1100, 720);
        return bench::showUntilDrawn(*view, QUrl(QStringLiteral("qrc:/Parleyhound/Accounts/AccountsRootView.qml")),
                                     drawn);
    }

    // Runs `change` and waits for the frame drawn once `drawn` holds; its time in ms.
    double timeToFrame(const std::function<void()> &change, const std::function<bool()> &drawn)
    {
        // Set by the frameSwapped handler, which tests `drawn` at each swap and, until it holds,
        // requests another frame so that there is a next one to test.
        bool swapped = false;
        QEventLoop loop;
        const auto connection = QObject::connect(view.get(), &QQuickWindow::frameSwapped, &loop, [&] {
            if (!swapped && drawn()) {
                swapped = true;
                loop.quit();
            }
            view->requestUpdate();
        });
        // Bounds the wait: after 10 s the loop quits with `swapped` still false and the result is
        // -1, which no measured time can be.
        QTimer::singleShot(10'000, &loop, &QEventLoop::quit);
        QElapsedTimer timer;
        timer.start();
        change();
        view->requestUpdate();
        // A frame may already have matched while `change` ran. A quit() before exec() has no
        // effect, so entering the loop then would sit out the whole timeout.
        if (!swapped)
            loop.exec();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        QObject::disconnect(connection);
        return swapped ? ms : -1;
    }
};

// Made by the first benchmark and ended by main() while the application
// object still lives.
std::unique_ptr<AccountsTab> g_tab;

AccountsTab &tab()
{
    if (!g_tab)
        g_tab = std::make_unique<AccountsTab>();
    return *g_tab;
}

} // namespace

static void BM_AccountsFirstFrame(benchmark::State &state)
{
    AccountsTab &t = tab();
    std::vector<double> times;
    for (auto _ : state) {
        // The old view is torn down before the clock starts. Its QML engine goes with it, so each
        // round loads the screen into a new engine, while the stores stay the same.
        t.view.reset();
        QElapsedTimer timer;
        timer.start();
        const bool shown = t.show([&] {
            QQuickItem *list = ph::test::findItem(t.view->contentItem(), QStringLiteral("accountsList"));
            return list && list->property("count").toInt() == kCompanies;
        });
        if (!shown)
            return state.SkipWithError("the list never drew");
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        // Google Benchmark takes seconds here: 120 ms is passed as 0.12.
        state.SetIterationTime(times.back() / 1e3);
    }
    // With ten rounds the p95 index is size_t(0.95 * 10) = 9, the slowest round. The 150 is only
    // reported beside it; exceeding it fails nothing.
    bench::reportPercentiles(state, times, 150);
}
BENCHMARK(BM_AccountsFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

static void BM_AccountsMarkHandledToRedrawnRow(benchmark::State &state)
{
    AccountsTab &t = tab();
    // The view is left over from the first-frame benchmark; when a filter skipped that one, any
    // first swapped frame will do here.
    if (!t.view && !t.show([] { return true; }))
        return state.SkipWithError("the list never drew");
    accounts::AccountDetail *detail = t.state()->detail();
    std::vector<double> times;
    qsizetype next = 0;
    for (auto _ : state) {
        // Each round marks one of the account's open commitments handled,
        // then (untimed) opens it again.
        const QString id = t.newestAccountThreads.at(next++ % t.newestAccountThreads.size());
        // A commitment sits in one of three lists by its owner, so only their sum drops by one
        // whichever id is marked.
        const auto open = [&] {
            return detail->owedByYou()->rowCount() + detail->owedByThem()->rowCount()
                + detail->unassigned()->rowCount();
        };
        const int before = open();
        const QString rowBefore = t.state()->accounts()->rows().first().openText;
        // Both conditions must hold at the same swap: the detail has lost one commitment and the
        // first account's row has new text. Either alone could be met before the other part has
        // caught up.
        const double ms = t.timeToFrame(
            [&] { detail->markHandled(id); },
            [&] { return open() == before - 1 && t.state()->accounts()->rows().first().openText != rowBefore; });
        if (ms < 0)
            return state.SkipWithError("the row never redrew");
        times.push_back(ms);
        state.SetIterationTime(ms / 1e3);
        // Reopened through the store, not the detail, and outside the measured time. Pending
        // events then run before the next round reads its `before` values.
        t.threads->setState(id, State::Open);
        QCoreApplication::processEvents();
    }
    bench::reportPercentiles(state, times, 50);
}
// Manual time leaves the reopening out of the result. Over 30 rounds p95 is index 28, the second
// slowest.
BENCHMARK(BM_AccountsMarkHandledToRedrawnRow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

int main(int argc, char **argv)
{
    return ph::bench::runOffscreenBenchmarks(argc, argv, {.prepare = ph::design::registerBundledFonts, .finish = [] {
                                                              g_tab.reset();
                                                          }});
}
