#include "core/Clock.h"
#include "shell/Sequences.h"

#include <QTest>

using namespace std::chrono_literals;
using ph::ManualClock;
using ph::shell::LaunchPhase;
using ph::shell::LaunchSequence;
using ph::shell::TerminatePhase;
using ph::shell::TerminateSequence;

class TestSequences : public QObject
{
    Q_OBJECT

private slots:
    void launchRunsByPhaseThenByOrderAdded()
    {
        LaunchSequence launch;
        QStringList ran;
        auto step = [&ran](const QString &name) {
            return [&ran, name] {
                ran.append(name);
            };
        };
        launch.add(LaunchPhase::Dictation, QStringLiteral("dictation"), step(QStringLiteral("dictation")));
        launch.add(LaunchPhase::MeetingServices, QStringLiteral("monitor"), step(QStringLiteral("monitor")));
        launch.add(LaunchPhase::CrashReporting, QStringLiteral("crash"), step(QStringLiteral("crash")));
        launch.add(LaunchPhase::MeetingServices, QStringLiteral("prewarm"), step(QStringLiteral("prewarm")));
        QVERIFY(launch.run());
        const QStringList expected = {"crash", "monitor", "prewarm", "dictation"};
        QCOMPARE(ran, expected);
        QCOMPARE(launch.stepNames(), expected);
    }

    void aGateEndsTheLaunch()
    {
        LaunchSequence launch;
        QStringList ran;
        launch.add(LaunchPhase::Telemetry, QStringLiteral("telemetry"), [&] { ran.append("telemetry"); });
        launch.addGate(LaunchPhase::SingleInstance, QStringLiteral("single-instance"), [&] {
            ran.append("single-instance");
            return LaunchSequence::Outcome::Stop;
        });
        launch.add(LaunchPhase::Defaults, QStringLiteral("defaults"), [&] { ran.append("defaults"); });
        QVERIFY(!launch.run());
        QCOMPARE(ran, QStringList({"telemetry", "single-instance"}));
    }

    void terminateWaitsForEachStepInOrder()
    {
        ManualClock clock;
        TerminateSequence terminate;
        QStringList ran;
        TerminateSequence::Done saveDone;
        terminate.add(TerminatePhase::Flush, QStringLiteral("flush"), [&] { ran.append("flush"); });
        terminate.addAsync(TerminatePhase::StopCalls, QStringLiteral("save"), [&](TerminateSequence::Done done) {
            ran.append("save started");
            saveDone = std::move(done);
        });
        terminate.add(TerminatePhase::StopCalls, QStringLiteral("monitoring"), [&] { ran.append("monitoring"); });

        std::optional<bool> completed;
        terminate.run(
            2s, [&](bool c) { completed = c; }, clock);
        QCOMPARE(ran, QStringList({"save started"}));
        QVERIFY(!completed);
        clock.advance(1s);
        saveDone();
        saveDone(); // a second call changes nothing
        QCOMPARE(ran, QStringList({"save started", "monitoring", "flush"}));
        QCOMPARE(completed, std::optional<bool>(true));
        clock.advance(5s); // the bound passing later changes nothing
        QCOMPARE(completed, std::optional<bool>(true));
    }

    void terminateGivesUpAfterTheBound()
    {
        ManualClock clock;
        TerminateSequence terminate;
        QStringList ran;
        TerminateSequence::Done hung;
        terminate.addAsync(TerminatePhase::StopCalls, QStringLiteral("save"),
                           [&](TerminateSequence::Done done) { hung = std::move(done); });
        terminate.add(TerminatePhase::Flush, QStringLiteral("flush"), [&] { ran.append("flush"); });
        int finishedCalls = 0;
        std::optional<bool> completed;
        terminate.run(
            2s, [&](bool c) { completed = c, ++finishedCalls; }, clock);
        clock.advance(1999ms);
        QVERIFY(!completed);
        clock.advance(1ms);
        QCOMPARE(completed, std::optional<bool>(false));
        // A step finishing late runs nothing more, and a second run does nothing.
        hung();
        terminate.run(
            2s, [&](bool) { ++finishedCalls; }, clock);
        QVERIFY(ran.isEmpty());
        QCOMPARE(finishedCalls, 1);
    }
};

QTEST_GUILESS_MAIN(TestSequences)
#include "tst_sequences.moc"
