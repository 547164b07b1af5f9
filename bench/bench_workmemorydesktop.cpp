// Work memory on the test services' X server and accessibility bus, with
// the fixture applications of the work-memory tests:
// - typing 8 keys a second for 60 s (xdotool) into a text edit while capture
//   runs over the real bus and the real active window: this process (the
//   coordinator, its reading thread, the bus's events) uses under 2 % of one
//   core (utime + stime from /proc/self/stat), and the coordinator's ticks
//   take under 20 µs (the median: a preempted tick is the machine's load);
// - one read of a window of 2,000 labels: how many elements the read gets
//   within its 3 s limit, and the whole window's read time (on a clock that
//   stands still, so the limit never cuts it).

#include "core/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/x11/ActiveWindow.h"
#include "support/AccessibilityBus.h"
#include "workmemory/LocalWorkMemoryStore.h"
#include "workmemory/WindowFixture.h"
#include "workmemory/WorkMemoryAccessibilitySource.h"
#include "workmemory/WorkMemoryCoordinator.h"
#include "workmemory/WorkMemoryFrontApplication.h"

#include "BenchTiming.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <future>
#include <unistd.h>

using namespace ph::workmemory;
using ph::test::WindowFixture;

namespace {

// Runs the event loop (sleeping between events, so the wait itself costs no
// CPU time) until `done` holds; false after `timeoutMs`.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 20000)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    QElapsedTimer timer;
    timer.start();
    bool held = false;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        held = done();
        if (held || timer.elapsed() > timeoutMs)
            loop.quit();
    });
    poll.start(50);
    loop.exec();
    return held;
}

// CPU seconds this process has used (user and system).
double cpuSeconds()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // Fields after the command's closing parenthesis; utime and stime are
    // the 14th and 15th of the line.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble();
    return ticks / double(sysconf(_SC_CLK_TCK));
}

// The system clock, whose timers time each of their firings (the
// coordinator's tick runs inside the emission).
class TimedClock final : public ph::Clock
{
public:
    QDateTime now() const override { return ph::Clock::system().now(); }
    std::chrono::milliseconds elapsed() const override { return ph::Clock::system().elapsed(); }
    std::unique_ptr<ph::Timer> createTimer() override { return std::make_unique<TimedTimer>(*this); }

    std::vector<double> firingsMicroseconds;

private:
    class TimedTimer final : public ph::Timer
    {
    public:
        explicit TimedTimer(TimedClock &owner)
            : m_owner(owner)
            , m_inner(ph::Clock::system().createTimer())
        {
            connect(m_inner.get(), &ph::Timer::timeout, this, [this] {
                QElapsedTimer timer;
                timer.start();
                emit timeout();
                m_owner.firingsMicroseconds.push_back(double(timer.nsecsElapsed()) / 1000.0);
            });
        }
        void start(std::chrono::milliseconds interval) override
        {
            m_inner->setSingleShot(isSingleShot());
            m_inner->start(interval);
        }
        void stop() override { m_inner->stop(); }
        bool isActive() const override { return m_inner->isActive(); }

    private:
        TimedClock &m_owner;
        std::unique_ptr<ph::Timer> m_inner;
    };
};

void BM_TypingWhileCapturing(benchmark::State &state)
{
    if (!ph::test::setAccessibilityEnabled(true)) {
        state.SkipWithError("no accessibility bus: run under tools/test-services");
        return;
    }
    for (auto _ : state) {
        QTemporaryDir dir;
        LocalWorkMemoryStore store(dir.path());
        ph::platform::UserDefaults defaults {ph::platform::UserDefaults::memoryStore()};
        defaults.set(QStringLiteral("workMemoryEnabled"), true);
        TimedClock clock;
        std::unique_ptr<ph::platform::x11::ActiveWindow> desktop = ph::platform::x11::ActiveWindow::create();
        DesktopFrontApplication front(*desktop);
        std::unique_ptr<WorkMemoryAccessibilitySource> windows = WorkMemoryAccessibilitySource::create();
        WorkMemoryCoordinator::Services services;
        services.store = &store;
        services.windows = windows.get();
        services.front = &front;
        services.defaults = &defaults;
        services.clock = &clock;
        WorkMemoryCoordinator coordinator(services);
        coordinator.attach();

        WindowFixture editor({QStringLiteral("text"), QString()});
        if (!editor.waitReady() || !waitUntil([&] { return windows->isTrusted(); })) {
            state.SkipWithError("the fixture or the accessibility bus did not come up");
            return;
        }
        editor.activate();
        waitUntil([&] { return coordinator.capturedThisSession() > 0; }, 5000);

        // 480 keys, one every 125 ms: an xdotool script of one key and one
        // pause per line pair (its own --delay is not kept to on this server).
        QString keys;
        for (int i = 0; keys.size() < 480; ++i)
            keys += QStringLiteral("note %1 ").arg(i);
        keys.truncate(480);
        QFile script(dir.filePath(QStringLiteral("typing.xdo")));
        if (!script.open(QIODevice::WriteOnly)) {
            state.SkipWithError("the typing script could not be written");
            return;
        }
        for (const QChar key : std::as_const(keys)) {
            script.write(key == u' ' ? "key space\n" : "type " + QString(key).toLatin1() + "\n");
            script.write("sleep 0.125\n");
        }
        script.close();
        clock.firingsMicroseconds.clear();
        const qint64 capturedBefore = coordinator.capturedThisSession() + coordinator.collapsedThisSession();
        QProcess typing;
        typing.start(QStringLiteral("xdotool"), {script.fileName()});
        const double cpuBefore = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        if (!waitUntil([&] { return typing.state() == QProcess::NotRunning; }, 120000)) {
            state.SkipWithError("xdotool did not finish");
            return;
        }
        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        const double cpu = cpuSeconds() - cpuBefore;
        const double percent = 100.0 * cpu / seconds;
        std::vector<double> ticks = clock.firingsMicroseconds;
        std::sort(ticks.begin(), ticks.end());
        const auto at = [&ticks](double share) {
            return ticks.empty() ? 0.0 : ticks[std::min(ticks.size() - 1, size_t(share * double(ticks.size())))];
        };
        const double median = at(0.5);
        const qint64 captures = coordinator.capturedThisSession() + coordinator.collapsedThisSession() - capturedBefore;
        state.counters["typing_s"] = seconds;
        state.counters["cpu_percent"] = percent;
        state.counters["ticks"] = double(ticks.size());
        state.counters["tick_p50_us"] = median;
        state.counters["tick_p99_us"] = at(0.99);
        state.counters["tick_max_us"] = ticks.empty() ? 0 : ticks.back();
        state.counters["captures"] = double(captures);
        state.SetIterationTime(seconds);
        // Counters are not printed for a failed run: the figures go to the
        // log as well.
        std::fprintf(stderr,
                     "typing %.1f s, CPU %.2f %% of a core, %zu ticks: p50 %.1f us, p99 %.1f us, max %.1f us, "
                     "%lld captures\n",
                     seconds, percent, ticks.size(), median, at(0.99), ticks.empty() ? 0 : ticks.back(),
                     static_cast<long long>(captures));
        // The median: a tick preempted on a loaded machine is the machine's
        // time, not the tick's.
        if (captures == 0)
            state.SkipWithError("nothing was captured while typing");
        else if (percent > 2.0)
            state.SkipWithError(("the capture used " + std::to_string(percent) + " % of a core").c_str());
        else if (median > 20.0)
            state.SkipWithError(("a tick took " + std::to_string(median) + " µs (median)").c_str());
        coordinator.detach();
    }
}
BENCHMARK(BM_TypingWhileCapturing)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// One read of the 2,000-label window, off the main thread as the capture
// thread reads: within the read's limits (`elements` is what it reached in
// 3 s), and whole on a clock that stands still.
void BM_ReadTwoThousandLabels(benchmark::State &state)
{
    const bool limited = state.range(0) != 0;
    if (!ph::test::setAccessibilityEnabled(true)) {
        state.SkipWithError("no accessibility bus: run under tools/test-services");
        return;
    }
    WindowFixture window({QStringLiteral("many"), QStringLiteral("2000")});
    if (!window.waitReady()) {
        state.SkipWithError("the fixture did not come up");
        return;
    }
    std::unique_ptr<ph::platform::accessibility::Accessibility> accessibility
        = ph::platform::accessibility::Accessibility::create();
    ph::ManualClock stopped;
    const ph::Clock &clock = limited ? ph::Clock::system() : static_cast<const ph::Clock &>(stopped);
    std::vector<double> rounds;
    qint64 elements = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const auto reading
            = std::async(std::launch::async, [&] {
                  return WorkMemoryAXReader::readFocusedWindow(window.application(), *accessibility, clock);
              }).get();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (!reading) {
            state.SkipWithError("nothing was read");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
        rounds.push_back(ms);
        elements = reading->stats.nodes;
    }
    state.counters["elements"] = double(elements);
    double total = 0;
    for (double ms : rounds)
        total += ms;
    state.counters["us_per_element"] = elements ? 1000.0 * total / double(rounds.size()) / double(elements) : 0;
}
BENCHMARK(BM_ReadTwoThousandLabels)
    ->ArgName("limited")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
