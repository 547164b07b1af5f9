#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace ph {
class Clock;
}

namespace ph::shell {

// Where a launch step runs. Every subsystem adds its own start step to the
// phase it belongs in; within a phase steps run in the order they were added.
enum class LaunchPhase {
    CrashReporting, // the crash reporter, first of all
    Telemetry, // "app_launch"
    SingleInstance, // a second copy hands over and quits here
    Fonts,
    Defaults, // registered user defaults
    Harness, // a developer harness may take over the launch here
    MeetingServices, // recorder auto-start, upcoming-meeting monitor, speech model prewarm
    WorkMemory,
    Dictation,
    HarnessHooks, // preview boards and probes that test their own switches
};

// The ordered start steps of the application.
class LaunchSequence
{
public:
    enum class Outcome { Continue, Stop };
    using Step = std::function<Outcome()>;

    void add(LaunchPhase phase, const QString &name, std::function<void()> step);
    // A step that may end the launch (the single-instance rule, a harness).
    void addGate(LaunchPhase phase, const QString &name, Step step);

    // Takes the named steps out of the launch (a developer harness's launch
    // leaves out what records or writes the user's stores).
    void remove(const QStringList &names);

    // Runs the steps in order. False when a gate stopped the launch.
    bool run();
    QStringList stepNames() const;

private:
    struct Entry
    {
        LaunchPhase phase;
        QString name;
        Step step;
    };
    std::vector<Entry> m_steps;
};

// Where a terminate step runs.
enum class TerminatePhase {
    StopCalls, // meeting monitoring, live sessions, an open recording stopped and saved
    Flush, // telemetry and logs
};

// The ordered stop steps. Each step may finish later (a recording being
// saved); the whole list gets a short bound, after which the application
// exits anyway.
class TerminateSequence : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void()>;
    using AsyncStep = std::function<void(Done done)>;

    explicit TerminateSequence(QObject *parent = nullptr);
    ~TerminateSequence() override;

    void add(TerminatePhase phase, const QString &name, std::function<void()> step);
    // The step calls `done` once it has finished, on the main thread.
    void addAsync(TerminatePhase phase, const QString &name, AsyncStep step);

    // Runs the steps one after another. `finished(true)` once every step is
    // done, `finished(false)` when `bound` ran out first (the steps still
    // running are named in the log). Runs once; later calls do nothing.
    void run(std::chrono::milliseconds bound, std::function<void(bool completed)> finished, Clock &clock);
    bool isRunning() const { return m_running; }
    QStringList stepNames() const;

private:
    struct Entry
    {
        TerminatePhase phase;
        QString name;
        AsyncStep step;
    };
    void runNext();
    void finish(bool completed);

    std::vector<Entry> m_steps;
    std::size_t m_next = 0;
    bool m_running = false;
    bool m_finished = false;
    std::function<void(bool)> m_finishedCallback;
    std::shared_ptr<int> m_generation; // identifies this run for late `done` calls
};

} // namespace ph::shell
