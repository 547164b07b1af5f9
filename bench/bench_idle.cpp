// The application left alone: its share of a core over 10 s on every tab,
// settings pane, the recorder widget, the minimised window and a recorded
// meeting with its player at rest (shown and minimised), in each state
// where it waits for something (no speech model, its download running or
// failed, a recording kept for the model, the backend gone). The real
// application in this process, signed in against the development backend on
// loopback, with the software renderer; offscreen, and beside it, in a second
// process, on the test services' X server when there is one (some 20 minutes
// for both). Each screen first gets the seconds a
// wait may move (WaitMotion's limit), then is measured. Budget: under 1 % of
// a core (user and system time of the whole process) on every screen. Each
// screen also reports the process's resident memory at its end.
//
// PH_IDLE_SECONDS sets the measured seconds (10).

#include "support/IdleRig.h"

#include "Resident.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <ctime>
#include <iostream>
#include <string>

namespace {

constexpr double kBudgetPercent = 1.0;

ph::test::IdleRig *rig = nullptr;
bool started = false;

double cpuSeconds(clockid_t clock)
{
    timespec now {};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The event loop runs as the application's own does: QTest::qWait would
// wake this thread every 10 ms.
void leaveAlone(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

int measuredSeconds()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("PH_IDLE_SECONDS", &ok);
    return ok && seconds > 0 ? seconds : 10;
}

void BM_Idle(benchmark::State &state, ph::test::WaitState wait, const ph::test::IdleScreen &screen)
{
    if (!started) {
        state.SkipWithError("the application did not reach the dashboard signed in");
        return;
    }
    if (!rig->enter(wait)) {
        state.SkipWithError("the application did not reach the state");
        return;
    }
    if (!rig->show(screen)) {
        state.SkipWithError("the screen did not show");
        return;
    }
    leaveAlone(ph::design::WaitMotion::kDefaultLimit + 1000);

    int frames = 0;
    QList<QMetaObject::Connection> counting;
    for (QQuickWindow *window : ph::test::shownWindows())
        counting << QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { ++frames; });
    double percent = 0;
    double mainPercent = 0;
    for (auto _ : state) {
        const auto wall = std::chrono::steady_clock::now();
        const double process = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const double main = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        leaveAlone(measuredSeconds() * 1000);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
        percent = 100 * (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process) / seconds;
        mainPercent = 100 * (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - main) / seconds;
        state.SetIterationTime(seconds);
    }
    for (const auto &connection : counting)
        QObject::disconnect(connection);
    const QStringList moving = rig->runningMotion();
    state.counters["cpu_pct"] = percent;
    state.counters["main_thread_pct"] = mainPercent;
    state.counters["frames"] = frames;
    state.counters["moving"] = double(moving.size());
    state.counters["rss_MB"] = ph::bench::residentMegabytes();
    if (!moving.isEmpty())
        std::cerr << "still moving: " << moving.join(QStringLiteral("; ")).toStdString() << '\n';
    if (percent >= kBudgetPercent)
        state.SkipWithError(
            ("over budget: " + std::to_string(percent) + " % of a core, " + std::to_string(frames) + " frames")
                .c_str());
}

// The same selection on the X server, in a process of its own (the platform
// is chosen once per process) that runs beside the offscreen one: both only
// wait, and the whole takes half as long. Its lines follow the offscreen run's.
std::unique_ptr<QProcess> startOnXServer(const QString &program, const QStringList &arguments)
{
    auto child = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    child->setProcessEnvironment(environment);
    child->setProcessChannelMode(QProcess::MergedChannels);
    child->start(program, arguments);
    return child;
}

} // namespace

int main(int argc, char **argv)
{
    const bool offscreen = qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")
        || qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("offscreen");
    qputenv("QT_QPA_PLATFORM", offscreen ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    // Google Benchmark takes its own flags out of argv.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const QString program = QString::fromLocal8Bit(argv[0]);
    int status = 0;
    {
        QApplication application(argc, argv);
        std::unique_ptr<QProcess> onXServer;
        if (offscreen && !qEnvironmentVariableIsEmpty("DISPLAY"))
            onXServer = startOnXServer(program, arguments);
        ph::test::IdleRig idle;
        rig = &idle;
        started = idle.start();
        const std::string platform = offscreen ? "offscreen" : "xserver";
        for (ph::test::WaitState wait : ph::test::waitStates()) {
            for (const ph::test::IdleScreen &screen : ph::test::idleScreens()) {
                benchmark::RegisterBenchmark(
                    ("BM_Idle/" + platform + "/" + ph::test::waitStateName(wait) + "/" + screen.name).c_str(), BM_Idle,
                    wait, screen)
                    ->UseManualTime()
                    ->Iterations(1)
                    ->Unit(benchmark::kSecond);
            }
        }
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        rig = nullptr;
        if (onXServer) {
            onXServer->waitForFinished(-1);
            std::cout << onXServer->readAll().toStdString() << std::flush;
            status = onXServer->exitCode();
        }
    }
    return status;
}
